// A menu button on a real X server: a click from outside drops its menu down in a window of
// its own that shows the menu's raster, and a click there chooses the item.

#include "../x11/x11backend.hxx"
#include "../x11/tests/x11testkit.hxx"

#include <qel/dialog.hxx>
#include <qel/menubtn.hxx>
#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class SettingsDialog : public ModalDialog
{
public:
    // aSettings reads ResId(22) during member initialization, while the dialog's resource is still
    // open, so FreeResource() can only follow in the body.
    explicit SettingsDialog(ResMgr* pMgr) : ModalDialog(nullptr, ResId(33000, pMgr)), aSettings(this, ResId(22))
    {
        FreeResource();
        aSettings.SetSelectHdl(LINK(this, SettingsDialog, SettingsHdl));
    }

    DECLARE_LINK(SettingsHdl, Button*);

    MenuButton aSettings;
    uint16_t nChosen = 0;
};

// The cast holds because this link is set on aSettings alone, which is a MenuButton.
IMPLEMENT_LINK(SettingsDialog, SettingsHdl, Button*, pButton)
{
    nChosen = static_cast<MenuButton*>(pButton)->GetCurItemId();
    return 0;
}
}

TEST(ControlsOnX11, MenuButtonDropsItsMenuAndTakesAClickInIt)
{
    XvfbServer aServer;
    ASSERT_TRUE(aServer.Start()) << aServer.GetError();
    UseServerForToolkit(aServer);
    // This check must come before the cast to X11Backend, which is valid only for the backend of
    // that name.
    ASSERT_STREQ(GetDisplayBackend()->GetName(), "x11");
    X11Backend* pBackend = static_cast<X11Backend*>(GetDisplayBackend());
    std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgr(String("qelctrl312")));
    ASSERT_TRUE(pMgr);
    TempDir aTemp;

    SettingsDialog aDialog(pMgr.get());
    int nStage = 0;
    ToolRun aTool(aServer.GetDisplayName());
    // Starts at -1 so that a comparison that never ran cannot pass for 0 wrong pixels.
    int nWrong = -1;
    std::unique_ptr<Stepper> pStepper;
    DialogScript::OnDialog(33000, [&](ModalDialog& r) {
        // Each call does at most one stage's work and returns false to be called again; only the
        // last stage returns true.
        pStepper = std::make_unique<Stepper>(r, [&] {
            Window* pTop = WindowSystem::GetModal();
            switch (nStage)
            {
            case 0:   // click the menu button once the dialog is drawn
                if (!IsOnScreen(*pBackend, aDialog))
                    return false;
                aTool.Start(PointerAt(pBackend->GetAreaWindowId(aDialog.GetFrameId()),
                                      aDialog.aSettings.GetPosPixel() + Point(20, 12)));
                nStage = 1;
                return false;
            case 1:   // the menu's own window shows its raster; click the second item
            {
                // GetModal() still gives the dialog until the menu window opens, and aTool must
                // have ended before it is started again.
                if (!aTool.Ended() || pTop == &aDialog || !IsOnScreen(*pBackend, *pTop))
                    return false;
                RgbPicture aShot;
                if (!ShootWindow(*pBackend, aServer.GetDisplayName(), pBackend->GetAreaWindowId(pTop->GetFrameId()),
                                 aTemp.GetPath(), aShot))
                    return false;
                nWrong = CountWrongPixels(aShot, *pTop);
                // Leaves nStage at 1, so a menu caught half drawn is simply shot again on the next
                // call.
                if (nWrong)
                    return false;
                // Aims at the middle of the second row: with a text height of 14, nItem is 20 and
                // y is 1 + 20 + 10 = 31.
                int32_t nItem = pTop->GetTextHeight() + 6;
                aTool.Start(PointerAt(pBackend->GetAreaWindowId(pTop->GetFrameId()), Point(20, 1 + nItem + nItem / 2)));
                nStage = 2;
                return false;
            }
            default:
                if (!aTool.Ended() || pTop != &aDialog || !aDialog.nChosen)
                    return false;
                // 7 differs from the 1 and 0 of OK and Cancel, so the result shows that this stage
                // ended the dialog.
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
