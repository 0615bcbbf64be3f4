/*
 * Drives the toolkit's timers, modal dialogs and event loop on a virtual clock, so that seconds of
 * waiting pass at once and firing times can be compared exactly. The fixture installs the clock
 * before each test and removes it afterwards. Time moves when a test advances the clock, or while
 * a running dialog or application loop waits for its next timer. Timer firings go through a probe
 * into a log owned by the test, and scripted handlers answer the dialogs that a test opens.
 */
#include <qel/app.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/headless.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class VirtualTime : public ::testing::Test
{
protected:
    void SetUp() override { SetTimerClock(&aClock); }
    void TearDown() override
    {
        SetTimerClock(nullptr);
        // Scripted handlers can hold references to a test's locals, so none may stay for the next
        // test.
        DialogScript::Clear();
    }
    // Time starts at 1000, so an expected stamp is 1000 plus the time elapsed: a timeout of 2500
    // started at once logs 3500.
    VirtualTimerClock aClock{1000};
};

// Records each firing as "<name>@<virtual ms>" and runs an optional action inside it.
class Probe
{
public:
    Probe(VirtualTimerClock& r, std::vector<std::string>& rLog) : rClock(r), rFired(rLog) {}
    // The timer's link points at this probe, which must therefore exist whenever the timer fires.
    // Without an action the function stays empty and a firing is only logged.
    void Attach(Timer& rTimer, const char* pName, std::function<void(Timer&)> aAction = nullptr)
    {
        aName = pName;
        aDo = std::move(aAction);
        rTimer.SetTimeoutHdl(LINK(this, Probe, Fired));
    }
    DECLARE_LINK(Fired, Timer*);

private:
    VirtualTimerClock& rClock;
    std::vector<std::string>& rFired;
    std::string aName;
    std::function<void(Timer&)> aDo;
};

IMPLEMENT_LINK(Probe, Fired, Timer*, pTimer)
{
    // Logged before the action runs, so an action that looks at the log's size already counts its
    // own firing. The action may delete the timer, so nothing here touches pTimer after it.
    rFired.push_back(aName + "@" + std::to_string(rClock.GetMilliseconds()));
    if (aDo)
        aDo(*pTimer);
    return 0;
}
}

TEST_F(VirtualTime, TimersFireAtTheirTimesInOrder)
{
    std::vector<std::string> aLog;
    Timer aOnce;
    AutoTimer aRepeat;
    Probe p1(aClock, aLog), p2(aClock, aLog);
    p1.Attach(aOnce, "once");
    p2.Attach(aRepeat, "auto");
    aOnce.SetTimeout(2500);
    aRepeat.SetTimeout(1000);
    aOnce.Start();
    aRepeat.Start();
    // Goes from 1000 to 4000 in one step, yet each handler sees the clock at its own due time, and
    // the two timers interleave by that time.
    aClock.Advance(3000);
    EXPECT_EQ(aLog, (std::vector<std::string>{"auto@2000", "auto@3000", "once@3500", "auto@4000"}));
    EXPECT_FALSE(aOnce.IsActive());
    EXPECT_TRUE(aRepeat.IsActive());
}

TEST_F(VirtualTime, StopInsideHandlerSticksAndSetTimeoutDoesNotStart)
{
    std::vector<std::string> aLog;
    AutoTimer aTimer;
    Probe p(aClock, aLog);
    int n = 0;
    // At 100 ms the timer could fire ten times in the first advance; stopping it in the second
    // firing leaves the log at two.
    p.Attach(aTimer, "t", [&n](Timer& r) {
        if (++n == 2)
            r.Stop();
    });
    aTimer.SetTimeout(100);
    aTimer.Start();
    aClock.Advance(1000);
    EXPECT_EQ(aLog.size(), 2u);
    aTimer.SetTimeout(50);
    EXPECT_FALSE(aTimer.IsActive());
    aClock.Advance(1000);
    EXPECT_EQ(aLog.size(), 2u);
}

TEST_F(VirtualTime, SetTimeoutOnRunningTimerRestartsIt)
{
    std::vector<std::string> aLog;
    Timer aTimer;
    Probe p(aClock, aLog);
    p.Attach(aTimer, "t");
    aTimer.SetTimeout(1000);
    aTimer.Start();
    aClock.Advance(600);
    // Called at 1600, this moves the due time from 2000 to 2600. The next advance, to 2200, passes
    // the old time with nothing logged.
    aTimer.SetTimeout(1000);
    aClock.Advance(600);
    EXPECT_TRUE(aLog.empty());
    aClock.Advance(400);
    EXPECT_EQ(aLog, (std::vector<std::string>{"t@2600"}));
}

TEST_F(VirtualTime, DeletedTimerUnregistersEvenFromItsHandler)
{
    std::vector<std::string> aLog;
    auto* pTimer = new AutoTimer;
    Probe p(aClock, aLog);
    // The handler frees the timer that is calling it, hence the plain new without a matching
    // delete. The 100 ms would hold ten periods, but one firing is logged.
    p.Attach(*pTimer, "t", [](Timer& r) { delete &r; });
    pTimer->SetTimeout(10);
    pTimer->Start();
    aClock.Advance(100);
    EXPECT_EQ(aLog.size(), 1u);

    // No probe is attached here, so the log cannot grow; the step runs the clock past the due time
    // of a timer already destroyed.
    auto* pOther = new Timer;
    pOther->SetTimeout(10);
    pOther->Start();
    delete pOther;
    aClock.Advance(100);
    EXPECT_EQ(aLog.size(), 1u);
}

TEST_F(VirtualTime, ZeroTimeoutAutoTimerDoesNotStarveTheLoop)
{
    AutoTimer aTimer;
    std::vector<std::string> aLog;
    Probe p(aClock, aLog);
    p.Attach(aTimer, "z");
    aTimer.SetTimeout(0);
    aTimer.Start();
    Application aApp;
    aApp.Reschedule();
    aApp.Reschedule();
    EXPECT_EQ(aLog.size(), 2u);   // once per pass, not forever within one
}

TEST_F(VirtualTime, ModalDialogRunsTimersAndEndsFromOne)
{
    // A dialog that closes itself on the eighth tick of a one-second timer, like an intro.
    ModalDialog aDialog(nullptr, WB_MOVEABLE);
    aDialog.SetSizePixel(Size(100, 50));
    AutoTimer aTimer;
    std::vector<std::string> aLog;
    Probe p(aClock, aLog);
    p.Attach(aTimer, "tick", [&aDialog, &aLog](Timer& r) {
        if (aLog.size() == 8)
        {
            r.Stop();
            aDialog.EndDialog(7);
        }
    });
    aTimer.SetTimeout(1000);
    aTimer.Start();
    // Nobody advances the clock here: the dialog's own loop does. Eight ticks of 1000 from a start
    // at 1000 end at 9000.
    EXPECT_EQ(aDialog.Execute(), 7);
    EXPECT_EQ(aLog.size(), 8u);
    EXPECT_EQ(aClock.GetMilliseconds(), 9000u);
    EXPECT_FALSE(aDialog.IsVisible());
}

TEST_F(VirtualTime, TimerDoesNotReenterItsHandlerThroughANestedDialog)
{
    ModalDialog aGameOver(nullptr, 0);
    AutoTimer aFall;
    int nEntered = 0, nDepth = 0, nMaxDepth = 0;
    std::vector<std::string> aLog;
    Probe p(aClock, aLog);
    p.Attach(aFall, "fall", [&](Timer&) {
        ++nEntered;
        // Depth rises on entry and falls on exit, so a firing inside the dialog opened below would
        // record 2.
        nMaxDepth = std::max(nMaxDepth, ++nDepth);
        if (nEntered == 1)
        {
            // Let the fall timer come due several times while the dialog runs.
            DialogScript::OnDialogOf<ModalDialog>([this](ModalDialog& r) {
                // Five periods pass while the first firing is still on the stack, waiting in
                // Execute.
                aClock.Advance(5000);
                r.EndDialog(1);
            });
            aGameOver.Execute();
        }
        --nDepth;
    });
    aFall.SetTimeout(1000);
    aFall.Start();
    aClock.Advance(1000);
    EXPECT_EQ(nMaxDepth, 1);
}

TEST_F(VirtualTime, NestedDialogsWithScriptedAnswers)
{
    Application aApp;
    std::vector<std::string> aOrder;
    ModalDialog aOuter(nullptr, 0);
    ModalDialog aInner(&aOuter, 0);
    // Both dialogs have the same type, so each handler recognises its own by address. The inner
    // one ends with 4, and the outer adds one and ends with 5.
    DialogScript::AddHandler([&](ModalDialog& r) { return &r == &aOuter; },
                             [&](ModalDialog& r) {
                                 aOrder.push_back("outer");
                                 short n = aInner.Execute();
                                 aOrder.push_back("inner answered " + std::to_string(n));
                                 QueryBox aAsk(&r, WB_YES_NO, String("Really?"));
                                 aOrder.push_back("query answered " + std::to_string(aAsk.Execute()));
                                 r.EndDialog(short(n + 1));
                             });
    DialogScript::AddHandler([&](ModalDialog& r) { return &r == &aInner; },
                             [&](ModalDialog& r) {
                                 aOrder.push_back("inner");
                                 EXPECT_TRUE(aOuter.IsVisible());
                                 r.EndDialog(4);
                             });
    DialogScript::OnMessBox([](MessBox&) { return RET_YES; });
    EXPECT_EQ(aOuter.Execute(), 5);
    EXPECT_EQ(aOrder, (std::vector<std::string>{"outer", "inner", "inner answered 4", "query answered 2"}));
    EXPECT_EQ(DialogScript::GetMessBoxTexts(), (std::vector<std::string>{"Really?"}));
}

TEST_F(VirtualTime, DialogExecutesWhileItsParentIsHidden)
{
    WorkWindow aMain(nullptr);
    ModalDialog aIntro(&aMain, 0);
    DialogScript::OnDialogOf<ModalDialog>([](ModalDialog& r) { r.EndDialog(3); });
    EXPECT_EQ(aIntro.Execute(), 3);
    EXPECT_FALSE(aMain.IsVisible());
}

TEST_F(VirtualTime, ApplicationExecuteEndsOnQuit)
{
    Application aApp;
    Timer aTimer;
    std::vector<std::string> aLog;
    Probe p(aClock, aLog);
    p.Attach(aTimer, "quit", [&aApp](Timer&) { aApp.Quit(); });
    aTimer.SetTimeout(50000);
    aTimer.Start();
    aApp.Execute();
    EXPECT_EQ(aLog, (std::vector<std::string>{"quit@51000"}));
}

namespace
{
// Remembers how long the loop asked the display to wait, pass by pass.
class WaitRecorder : public HeadlessBackend
{
public:
    bool WaitForEvents(int32_t nTimeoutMs) override
    {
        // Notes the timeout and passes it on, so the headless display behaves as usual. A negative
        // value means a wait without limit.
        aWaits.push_back(nTimeoutMs);
        return HeadlessBackend::WaitForEvents(nTimeoutMs);
    }
    std::vector<int32_t> aWaits;
};

// Ends itself from its key handler and then keeps the program served, as a progress display
// would.
class EndOnKeyDialog : public ModalDialog
{
public:
    EndOnKeyDialog() : ModalDialog(nullptr, WB_MOVEABLE) { SetSizePixel(Size(100, 50)); }
    void KeyInput(const KeyEvent&) override
    {
        // The end is asked for first, so the nested pass runs with the dialog already ending;
        // Execute must still notice that once this handler returns.
        EndDialog(7);
        GetpApp()->Reschedule();
    }
};
}

TEST_F(VirtualTime, EventThatEndsTheLoopFromANestedPassEndsItWithoutWaiting)
{
    // Nothing but the display could wake a loop that waited on: no timer runs, and the
    // dialog's key is the last event that comes.
    WaitRecorder aBackend;
    SetDisplayBackend(&aBackend);
    Application aApp;
    EndOnKeyDialog aDialog;
    aDialog.Show();
    DisplayEvent aKey;
    aKey.eKind = DisplayEventKind::KeyInput;
    aKey.nFrame = aDialog.GetFrameId();
    aKey.nKeyCode = KEY_A;
    aKey.nChar = 'a';
    // Queued before Execute, so the key is already there when the dialog's loop starts.
    aBackend.PostEvent(aKey);
    EXPECT_EQ(aDialog.Execute(), 7);
    EXPECT_EQ(std::count_if(aBackend.aWaits.begin(), aBackend.aWaits.end(), [](int32_t n) { return n < 0; }), 0)
        << "the loop waited without limit after its end";
    // The backend is a local and the fixture resets only the clock and the scripts, so it is
    // unhooked here.
    SetDisplayBackend(nullptr);
}
