#include <qel/app.hxx>
#include <qel/loop.hxx>
#include <qel/resmgr.hxx>
#include <qel/timer.hxx>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
class LoopSink : public DisplayEventSink
{
public:
    void DeliverDisplayEvent(const DisplayEvent& rEvent) override
    {
        ++nDelivered;
        WindowSystemHandleEvent(rEvent);
    }
    // A count, not a flag that each pass clears: a handler may run passes of its own (a
    // progress display), and the pass it was called from must still see that it ran, or it
    // would wait for more with nothing left that could bring it.
    uint64_t nDelivered = 0;
};

LoopSink aSink;
std::deque<std::function<void()>> aPosted;
struct DescriptorWatch
{
    int nFd = -1;
    std::function<void()> aOnReady;
};
std::vector<DescriptorWatch> aWatches;
// The display backends wait only for their own connection; while descriptors are watched, the
// loop waits in slices this long and looks at them in between.
constexpr int32_t WATCH_SLICE_MS = 10;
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
// Runs the function of every watched descriptor that is readable now; answers whether any ran.
bool ServeWatches()
{
    if (aWatches.empty())
        return false;
    std::vector<pollfd> aPoll;
    for (const DescriptorWatch& r : aWatches)
        aPoll.push_back(pollfd{r.nFd, POLLIN, 0});
    if (::poll(aPoll.data(), aPoll.size(), 0) <= 0)
        return false;
    bool bRan = false;
    for (const pollfd& r : aPoll)
    {
        if (!r.revents)
            continue;
        // An earlier function may have ended this watch.
        auto it = std::find_if(aWatches.begin(), aWatches.end(), [&r](const DescriptorWatch& w) { return w.nFd == r.fd; });
        if (it == aWatches.end())
            continue;
        std::function<void()> aOnReady = it->aOnReady;
        aOnReady();
        bRan = true;
    }
    return bRan;
}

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
    const uint64_t nBefore = aSink.nDelivered;
    pBackend->WaitForEvents(0);
    bool bDone = aSink.nDelivered != nBefore;
    if (ServeWatches())
        bDone = true;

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
    if (!aWatches.empty() && (nWait < 0 || nWait > WATCH_SLICE_MS))
        nWait = WATCH_SLICE_MS;
    const uint64_t nBeforeWait = aSink.nDelivered;
    pBackend->WaitForEvents(nWait > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(nWait));
    bool bDelivered = aSink.nDelivered != nBeforeWait;
    if (ServeWatches())
        bDelivered = true;
    if (!bDelivered && nWait < 0 && strcmp(pBackend->GetName(), "headless") == 0)
        NoteIdle();
    else
        nIdlePasses = 0;
    return bDelivered;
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

void EventLoop::WatchDescriptor(int nFd, std::function<void()> fn)
{
    UnwatchDescriptor(nFd);
    aWatches.push_back(DescriptorWatch{nFd, std::move(fn)});
}

void EventLoop::UnwatchDescriptor(int nFd)
{
    aWatches.erase(std::remove_if(aWatches.begin(), aWatches.end(), [nFd](const DescriptorWatch& w) { return w.nFd == nFd; }),
                   aWatches.end());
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
