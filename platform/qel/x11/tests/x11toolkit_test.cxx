// The toolkit on a real X server: a dialog from a resource file becomes a Motif window whose
// screenshot is its raster, a click from outside reaches its button's handler, and a window
// manager's close ends its Execute.

#include "../x11backend.hxx"
#include "x11testkit.hxx"

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/fixed.hxx>
#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint16_t DLG_PROBE = 500;

class ProbeDialog : public ModalDialog
{
public:
    explicit ProbeDialog(ResMgr* pMgr)
        : ModalDialog(nullptr, ResId(DLG_PROBE, pMgr)), aText(this, ResId(1)), aPress(this, ResId(1)),
          aOK(this, ResId(1))
    {
        FreeResource();
        aPress.SetClickHdl(LINK(this, ProbeDialog, PressHdl));
    }

    DECLARE_LINK(PressHdl, PushButton*);

    FixedText aText;
    PushButton aPress;
    OKButton aOK;
    int nPressed = 0;
};

IMPLEMENT_LINK(ProbeDialog, PressHdl, PushButton*, pButton)
{
    if (pButton == &aPress)
        ++nPressed;
    EndDialog(42);
    return 0;
}

class X11ToolkitTest : public ToolkitOnXvfb
{
protected:
    void SetUp() override
    {
        ToolkitOnXvfb::SetUp();
        if (HasFatalFailure())
            return;
        pMgr.reset(ResMgr::CreateResMgr(String("x11probe")));
        ASSERT_TRUE(pMgr);
        DialogScript::Clear();
    }
    void TearDown() override { DialogScript::Clear(); }

    std::unique_ptr<ResMgr> pMgr;
    TempDir aTemp;
};


TEST_F(X11ToolkitTest, DialogFromResourceIsARealWindowShowingItsRaster)
{
    ProbeDialog aDialog(pMgr.get());
    int nCompared = 0;
    int nWrong = -1;
    int nScreenX = -1;
    int nScreenY = -1;
    std::unique_ptr<Stepper> pStepper;
    DialogScript::OnDialog(DLG_PROBE, [&](ModalDialog& r) {
        pStepper = std::make_unique<Stepper>(r, [&] {
            if (!IsOnScreen(*pBackend, aDialog))
                return false;
            RgbPicture aShot;
            if (!ShootWindow(*pBackend, Display(), pBackend->GetShellWindowId(aDialog.GetFrameId()),
                             aTemp.GetPath(), aShot))
                return false;
            ++nCompared;
            nWrong = CountWrongPixels(aShot, aDialog);
            // A paint may still be on its way to the server: look again on the next step.
            if (nWrong != 0)
                return false;
            GetWindowScreenPos(Display(), pBackend->GetAreaWindowId(aDialog.GetFrameId()),
                               nScreenX, nScreenY);
            r.EndDialog(5);
            return true;
        });
    });
    EXPECT_EQ(aDialog.Execute(), 5);
    EXPECT_GT(nCompared, 0);
    EXPECT_EQ(nWrong, 0);
    EXPECT_EQ(aDialog.GetOutputSizePixel(), Size(220, 110));
    // Without a window manager nothing moves it from where its resource puts it.
    EXPECT_EQ(nScreenX, 30);
    EXPECT_EQ(nScreenY, 40);

    // The window was found by its title, as a user would see it.
    EXPECT_EQ(SearchWindows(Display(), "^X11 Probe$", aTemp.GetPath()), 0);
}

// Input from outside the process: a click on "Press" runs its handler; Return, typed with the
// pointer over the dialog, clicks the default button (OK, which ends the dialog with 1). The
// same dialog runs both times: shown again, it takes input again.
TEST_F(X11ToolkitTest, ClickAndKeyFromXdotoolReachTheButtons)
{
    struct Case
    {
        const char* pHow;
        bool bKey;
        short nResult;
        int nPressedSoFar;
    };
    const Case aCases[] = { { "click on Press", false, 42, 1 }, { "Return", true, 1, 1 } };
    ProbeDialog aDialog(pMgr.get());
    for (const Case& rCase : aCases)
    {
        SCOPED_TRACE(rCase.pHow);
        ToolRun aInput(Display());
        std::unique_ptr<Stepper> pStepper;
        DialogScript::OnDialog(DLG_PROBE, [&](ModalDialog& r) {
            pStepper = std::make_unique<Stepper>(r, [&] {
                if (!aInput.IsStarted() && IsOnScreen(*pBackend, aDialog))
                {
                    // The middle of "Press", in the dialog's pixels.
                    Point aAt = aDialog.aPress.GetPosPixel() + Point(45, 13);
                    std::vector<std::string> aThen = { "click", "1" };
                    if (rCase.bKey)
                        aThen = { "key", "Return" };
                    aInput.Start(PointerAt(pBackend->GetAreaWindowId(aDialog.GetFrameId()), aAt, aThen));
                }
                return aInput.IsStarted() && aInput.Ended();
            });
        });
        EXPECT_EQ(aDialog.Execute(), rCase.nResult);
        EXPECT_EQ(aDialog.nPressed, rCase.nPressedSoFar);
        EXPECT_FALSE(pStepper->bTimedOut);
        DialogScript::Clear();
    }
}

// The window manager's close, and a tool destroying the window outright, both end Execute.
TEST_F(X11ToolkitTest, WindowManagerCloseEndsExecute)
{
    struct Case
    {
        const char* pHow;
        bool bDestroy;
    };
    const Case aCases[] = { { "WM_DELETE_WINDOW", false }, { "xdotool windowclose", true } };
    for (const Case& rCase : aCases)
    {
        SCOPED_TRACE(rCase.pHow);
        ProbeDialog aDialog(pMgr.get());
        bool bSent = false;
        ToolRun aClose(Display());
        std::unique_ptr<Stepper> pStepper;
        DialogScript::OnDialog(DLG_PROBE, [&](ModalDialog& r) {
            pStepper = std::make_unique<Stepper>(r, [&] {
                if (bSent || !IsOnScreen(*pBackend, aDialog))
                    return bSent;
                uint32_t nShell = pBackend->GetShellWindowId(aDialog.GetFrameId());
                if (rCase.bDestroy)
                    aClose.Start({ "xdotool", "windowclose", std::to_string(nShell) });
                else
                    EXPECT_TRUE(SendDeleteWindow(Display(), nShell));
                bSent = true;
                return true;
            });
        });
        EXPECT_EQ(aDialog.Execute(), 0);
        EXPECT_TRUE(bSent);
        EXPECT_EQ(aDialog.nPressed, 0);
        EXPECT_FALSE(aDialog.IsVisible());
        DialogScript::Clear();
    }
}

} // namespace
