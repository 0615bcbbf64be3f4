// The toolkit on a real X server: a dialog from a resource file becomes a Motif window whose
// screenshot is its raster, a click from outside reaches its button's handler, and a window
// manager's close ends its Execute.

#include "../x11backend.hxx"
#include "xvfbserver.hxx"

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/fixed.hxx>
#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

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

// Drives a running dialog from its own loop, a step every few milliseconds, until a step
// answers true or the time is up (then the dialog ends with -1, so that no test hangs).
class Stepper : public AutoTimer
{
public:
    Stepper(ModalDialog& rDialog, std::function<bool()> aStep)
        : rDlg(rDialog), aDo(std::move(aStep)), aDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(15))
    {
        SetTimeout(20);
        Start();
    }
    void Timeout() override
    {
        if (aDo())
            Stop();
        else if (std::chrono::steady_clock::now() > aDeadline)
        {
            Stop();
            bTimedOut = true;
            rDlg.EndDialog(-1);
        }
    }
    bool bTimedOut = false;

private:
    ModalDialog& rDlg;
    std::function<bool()> aDo;
    std::chrono::steady_clock::time_point aDeadline;
};

class X11ToolkitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pServer = new XvfbServer;
        if (!pServer->Start())
            FAIL() << pServer->GetError();
        // The toolkit chooses its display once, on first use, from the environment.
        setenv("DISPLAY", pServer->GetDisplayName().c_str(), 1);
        unsetenv("QEL_DISPLAY");
    }
    static void TearDownTestSuite()
    {
        delete pServer;
        pServer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(pServer->GetDisplayName().empty());
        ASSERT_STREQ(GetDisplayBackend()->GetName(), "x11");
        pBackend = static_cast<X11Backend*>(GetDisplayBackend());
        pMgr.reset(ResMgr::CreateResMgr(String("x11probe")));
        ASSERT_TRUE(pMgr);
        DialogScript::Clear();
    }
    void TearDown() override { DialogScript::Clear(); }

    // True once the dialog's window is on the server and drawn from its raster.
    bool IsOnScreen(ModalDialog& rDialog) const
    {
        return rDialog.GetFrameId() && pBackend->IsFrameExposed(rDialog.GetFrameId());
    }

    // Runs a tool without blocking the dialog's loop; true once it has ended well.
    class ToolRun
    {
    public:
        ~ToolRun()
        {
            if (bStarted && !bEnded)
                WaitTool(nPid);
        }
        void Start(const std::vector<std::string>& rArgs)
        {
            nPid = StartTool(rArgs, pServer->GetDisplayName());
            bStarted = nPid > 0;
        }
        bool IsStarted() const { return bStarted; }
        bool Ended()
        {
            if (!bEnded && bStarted)
                bEnded = ToolEnded(nPid, &nStatus);
            return bEnded;
        }
        int GetStatus() const { return nStatus; }

    private:
        pid_t nPid = -1;
        bool bStarted = false;
        bool bEnded = false;
        int nStatus = -1;
    };

    static XvfbServer* pServer;
    X11Backend* pBackend = nullptr;
    std::unique_ptr<ResMgr> pMgr;
    TempDir aTemp;
};

XvfbServer* X11ToolkitTest::pServer = nullptr;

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
            if (!IsOnScreen(aDialog))
                return false;
            pBackend->Sync();
            RgbPicture aShot;
            if (!Screenshot(pServer->GetDisplayName(), pBackend->GetShellWindowId(aDialog.GetFrameId()),
                            aTemp.GetPath(), aShot))
                return false;
            ++nCompared;
            Size aSize = aDialog.GetOutputSizePixel();
            if (aShot.nWidth != aSize.Width() || aShot.nHeight != aSize.Height())
                return false;
            nWrong = 0;
            for (int32_t y = 0; y < aSize.Height(); ++y)
                for (int32_t x = 0; x < aSize.Width(); ++x)
                    nWrong += aShot.Get(x, y) != aDialog.GetPixelRGB(x, y);
            // A paint may still be on its way to the server: look again on the next step.
            if (nWrong != 0)
                return false;
            GetWindowScreenPos(pServer->GetDisplayName(), pBackend->GetAreaWindowId(aDialog.GetFrameId()),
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
    std::string aIds = aTemp.GetPath() + "/ids";
    EXPECT_EQ(RunTool({ "xdotool", "search", "--name", "^X11 Probe$" }, pServer->GetDisplayName(), aIds.c_str()), 0);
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
        ToolRun aInput;
        std::unique_ptr<Stepper> pStepper;
        DialogScript::OnDialog(DLG_PROBE, [&](ModalDialog& r) {
            pStepper = std::make_unique<Stepper>(r, [&] {
                if (!aInput.IsStarted() && IsOnScreen(aDialog))
                {
                    // The middle of "Press", in the dialog's pixels.
                    Point aAt = aDialog.aPress.GetPosPixel() + Point(45, 13);
                    std::vector<std::string> aArgs = { "xdotool", "mousemove", "--window",
                                                       std::to_string(pBackend->GetAreaWindowId(aDialog.GetFrameId())),
                                                       std::to_string(aAt.X()), std::to_string(aAt.Y()) };
                    if (rCase.bKey)
                        aArgs.insert(aArgs.end(), { "key", "Return" });
                    else
                        aArgs.insert(aArgs.end(), { "click", "1" });
                    aInput.Start(aArgs);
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
        ToolRun aClose;
        std::unique_ptr<Stepper> pStepper;
        DialogScript::OnDialog(DLG_PROBE, [&](ModalDialog& r) {
            pStepper = std::make_unique<Stepper>(r, [&] {
                if (bSent || !IsOnScreen(aDialog))
                    return bSent;
                uint32_t nShell = pBackend->GetShellWindowId(aDialog.GetFrameId());
                if (rCase.bDestroy)
                    aClose.Start({ "xdotool", "windowclose", std::to_string(nShell) });
                else
                    EXPECT_TRUE(SendDeleteWindow(pServer->GetDisplayName(), nShell));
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
