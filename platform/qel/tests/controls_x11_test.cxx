// A menu button on a real X server: a click from outside drops its menu down in a window of
// its own that shows the menu's raster, and a click there chooses the item.

#include "../x11/x11backend.hxx"
#include "../x11/tests/xvfbserver.hxx"

#include <qel/dialog.hxx>
#include <qel/menubtn.hxx>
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
class SettingsDialog : public ModalDialog
{
public:
    explicit SettingsDialog(ResMgr* pMgr) : ModalDialog(nullptr, ResId(33000, pMgr)), aSettings(this, ResId(22))
    {
        FreeResource();
        aSettings.SetSelectHdl(LINK(this, SettingsDialog, SettingsHdl));
    }

    DECLARE_LINK(SettingsHdl, Button*);

    MenuButton aSettings;
    uint16_t nChosen = 0;
};

IMPLEMENT_LINK(SettingsDialog, SettingsHdl, Button*, pButton)
{
    nChosen = static_cast<MenuButton*>(pButton)->GetCurItemId();
    return 0;
}

// Runs a step from the loop every 20 ms until it answers true, or ends the dialog with -1
// after 15 seconds so that nothing hangs. Timers run in nested loops too: the steps go on
// while the menu is shown.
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
}

TEST(ControlsOnX11, MenuButtonDropsItsMenuAndTakesAClickInIt)
{
    XvfbServer aServer;
    ASSERT_TRUE(aServer.Start()) << aServer.GetError();
    setenv("DISPLAY", aServer.GetDisplayName().c_str(), 1);
    unsetenv("QEL_DISPLAY");
    ASSERT_STREQ(GetDisplayBackend()->GetName(), "x11");
    X11Backend* pBackend = static_cast<X11Backend*>(GetDisplayBackend());
    std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgr(String("qelctrl312")));
    ASSERT_TRUE(pMgr);
    TempDir aTemp;

    SettingsDialog aDialog(pMgr.get());
    int nStage = 0;
    pid_t nTool = -1;
    bool bToolEnded = false;
    int nWrong = -1;
    std::unique_ptr<Stepper> pStepper;
    auto Run = [&](std::vector<std::string> aArgs) {
        nTool = StartTool(aArgs, aServer.GetDisplayName());
        bToolEnded = false;
    };
    auto ToolDone = [&] {
        int nStatus = -1;
        if (!bToolEnded && nTool > 0)
            bToolEnded = ToolEnded(nTool, &nStatus);
        return bToolEnded;
    };
    DialogScript::OnDialog(33000, [&](ModalDialog& r) {
        pStepper = std::make_unique<Stepper>(r, [&] {
            Window* pTop = WindowSystem::GetModal();
            switch (nStage)
            {
            case 0:   // click the menu button once the dialog is drawn
                if (!aDialog.GetFrameId() || !pBackend->IsFrameExposed(aDialog.GetFrameId()))
                    return false;
                Run({"xdotool", "mousemove", "--window", std::to_string(pBackend->GetAreaWindowId(aDialog.GetFrameId())),
                     std::to_string(aDialog.aSettings.GetPosPixel().X() + 20),
                     std::to_string(aDialog.aSettings.GetPosPixel().Y() + 12), "click", "1"});
                nStage = 1;
                return false;
            case 1:   // the menu's own window shows its raster; click the second item
            {
                if (!ToolDone() || pTop == &aDialog || !pTop->GetFrameId() ||
                    !pBackend->IsFrameExposed(pTop->GetFrameId()))
                    return false;
                pBackend->Sync();
                RgbPicture aShot;
                if (!Screenshot(aServer.GetDisplayName(), pBackend->GetAreaWindowId(pTop->GetFrameId()), aTemp.GetPath(),
                                aShot))
                    return false;
                Size aSize = pTop->GetOutputSizePixel();
                if (aShot.nWidth != aSize.Width() || aShot.nHeight != aSize.Height())
                    return false;
                nWrong = 0;
                for (int32_t y = 0; y < aSize.Height(); ++y)
                    for (int32_t x = 0; x < aSize.Width(); ++x)
                        nWrong += aShot.Get(x, y) != pTop->GetPixelRGB(x, y);
                if (nWrong)
                    return false;
                int32_t nItem = pTop->GetTextHeight() + 6;
                Run({"xdotool", "mousemove", "--window", std::to_string(pBackend->GetAreaWindowId(pTop->GetFrameId())),
                     "20", std::to_string(1 + nItem + nItem / 2), "click", "1"});
                nStage = 2;
                return false;
            }
            default:
                if (!ToolDone() || pTop != &aDialog || !aDialog.nChosen)
                    return false;
                aDialog.EndDialog(7);
                return true;
            }
        });
    });
    EXPECT_EQ(aDialog.Execute(), 7);
    EXPECT_FALSE(pStepper->bTimedOut) << "stage " << nStage;
    EXPECT_EQ(nWrong, 0);
    EXPECT_EQ(aDialog.nChosen, 11);
    EXPECT_EQ(aDialog.aSettings.GetCurItemId(), 11);
    DialogScript::Clear();
}
