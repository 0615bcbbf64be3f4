#include <qel/app.hxx>
#include <qel/loop.hxx>
#include <qel/resmgr.hxx>
#include <qel/timer.hxx>

#include <cstdio>
#include <cstring>
#include <deque>

namespace
{
class LoopSink : public DisplayEventSink
{
public:
    void DeliverDisplayEvent(const DisplayEvent& rEvent) override
    {
        bDelivered = true;
        WindowSystemHandleEvent(rEvent);
    }
    bool bDelivered = false;
};

LoopSink aSink;
std::deque<std::function<void()>> aPosted;
int nDepth = 0;
bool bAppQuit = false;
uint32_t nIdlePasses = 0;

// Without a screen, nothing but timers and posted events can wake the loop; a loop with none
// of them (a dialog that no script ends) would wait silently forever, so say so once.
void NoteIdle()
{
    // The headless backend sleeps 20 ms a pass: about ten seconds.
    if (++nIdlePasses == 500)
        fprintf(stderr, "qel: the event loop is waiting without a display, timers or events; nothing can end it\n");
}

// The sink goes in on every pass: a backend can be replaced by another one at the same
// address (a test's backend is a member of each test's fixture), so the address does not tell
// whether the backend in use already knows the sink.
DisplayBackend* Backend()
{
    DisplayBackend* p = GetDisplayBackend();
    p->SetEventSink(&aSink);
    return p;
}
}

bool EventLoop::ProcessOnce(bool bWait)
{
    DisplayBackend* pBackend = Backend();
    aSink.bDelivered = false;
    pBackend->WaitForEvents(0);
    bool bDone = aSink.bDelivered;

    if (TimerScheduler::FireDue())
        bDone = true;

    std::deque<std::function<void()>> aNow;
    aNow.swap(aPosted);
    for (auto& fn : aNow)
    {
        fn();
        bDone = true;
    }

    if (WindowSystemDoPaints())
        bDone = true;

    if (bDone || !bWait || !aPosted.empty())
        return bDone;

    int64_t nWait = TimerScheduler::GetWaitTime();
    if (IsVirtualTimerClock())
    {
        bool bAny;
        uint64_t nNext = TimerScheduler::GetNextDue(bAny);
        if (bAny)
        {
            // Nothing else to do: the next thing that can happen is that timer.
            auto& rClock = static_cast<VirtualTimerClock&>(GetTimerClock());
            if (nNext > rClock.GetMilliseconds())
                rClock.SetMilliseconds(nNext);
            return false;
        }
        nWait = -1;
    }
    aSink.bDelivered = false;
    pBackend->WaitForEvents(nWait > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(nWait));
    if (!aSink.bDelivered && nWait < 0 && strcmp(pBackend->GetName(), "headless") == 0)
        NoteIdle();
    else
        nIdlePasses = 0;
    return aSink.bDelivered;
}

void EventLoop::RunUntil(const bool& rDone)
{
    ++nDepth;
    while (!rDone)
        ProcessOnce(true);
    --nDepth;
}

void EventLoop::PostCall(std::function<void()> fn)
{
    aPosted.push_back(std::move(fn));
    Backend()->WakeUp();
}

int EventLoop::GetDepth()
{
    return nDepth;
}

void Application::Execute()
{
    bAppQuit = false;
    EventLoop::RunUntil(bAppQuit);
}

void Application::Quit()
{
    bAppQuit = true;
    Backend()->WakeUp();
}

void Application::Reschedule()
{
    EventLoop::ProcessOnce(false);
}

void Application::Yield()
{
    EventLoop::ProcessOnce(false);
}

ResMgr* Application::CreateResManager(const String& rBaseName)
{
    return ResMgr::CreateResMgr(rBaseName + String(uint32_t(312)), aInternational.GetLanguage());
}
