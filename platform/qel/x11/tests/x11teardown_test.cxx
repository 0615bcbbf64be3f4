// A window destroyed while the server still has events on their way to it: a dialog whose
// own click handler ends, hides and deletes it, and then keeps the program's windows served
// while it goes on working. Xt holds off destroying the widgets until the click's dispatch
// returns, and the server's answers to the hiding reach them before that.

#include "../x11backend.hxx"
#include "x11testkit.hxx"

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/fixed.hxx>
#include <qel/loop.hxx>
#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint16_t DLG_PROBE = 500;

class SelfClosingDialog : public ModalDialog
{
public:
    explicit SelfClosingDialog(ResMgr* pMgr)
        : ModalDialog(nullptr, ResId(DLG_PROBE, pMgr)), aText(this, ResId(1)), aPress(this, ResId(1)),
          aOK(this, ResId(1))
    {
        FreeResource();
        aPress.SetClickHdl(LINK(this, SelfClosingDialog, PressHdl));
    }

    DECLARE_LINK(PressHdl, PushButton*);

    FixedText aText;
    PushButton aPress;
    OKButton aOK;
    // Runs in the click handler once the dialog is deleted.
    std::function<void()> aAfterDelete;
};

IMPLEMENT_LINK(SelfClosingDialog, PressHdl, PushButton*, )
{
    EndDialog(42);
    Hide();
    std::function<void()> aThen = std::move(aAfterDelete);
    delete this;
    if (aThen)
        aThen();
    return 0;
}

TEST(X11TeardownTest, DialogDeletedByItsOwnClickHandler)
{
    XvfbServer aServer;
    ASSERT_TRUE(aServer.Start()) << aServer.GetError();
    UseServerForToolkit(aServer);
    ASSERT_STREQ(GetDisplayBackend()->GetName(), "x11");
    auto* pBackend = static_cast<X11Backend*>(GetDisplayBackend());
    std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgr(String("x11probe")));
    ASSERT_TRUE(pMgr);

    auto* pDialog = new SelfClosingDialog(pMgr.get());
    ToolRun aInput(aServer.GetDisplayName());
    std::unique_ptr<Stepper> pStepper;
    bool bDeleted = false;
    pDialog->aAfterDelete = [&] {
        bDeleted = true;
        pStepper.reset();
        // Work that keeps the windows served, as a progress display would.
        auto aEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < aEnd)
        {
            EventLoop::ProcessOnce(false);
            pBackend->Sync();
        }
    };
    DialogScript::OnDialog(DLG_PROBE, [&](ModalDialog& r) {
        pStepper = std::make_unique<Stepper>(r, [&] {
            if (!aInput.IsStarted() && IsOnScreen(*pBackend, *pDialog))
            {
                Point aAt = pDialog->aPress.GetPosPixel() + Point(45, 13);
                aInput.Start(PointerAt(pBackend->GetAreaWindowId(pDialog->GetFrameId()), aAt));
            }
            return false;
        });
    });
    // Deleted from inside its Execute, the dialog gives no answer.
    EXPECT_EQ(pDialog->Execute(), 0);
    EXPECT_TRUE(bDeleted);
    if (!bDeleted)
    {
        ADD_FAILURE() << "the click never reached the button: "
                      << (aInput.IsStarted() ? "xdotool ran" : "the dialog was never on screen");
        pStepper.reset();
        delete pDialog;
    }
    DialogScript::Clear();
}

} // namespace
