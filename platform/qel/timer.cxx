#include <qel/timer.hxx>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
class SteadyClock : public TimerClock
{
public:
    uint64_t GetMilliseconds() override
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
};

SteadyClock aSteadyClock;
TimerClock* pClock = &aSteadyClock;
bool bVirtual = false;
// Never destroyed: timers that are globals of other libraries may stop after ours are gone.
std::vector<Timer*>& aActive = *new std::vector<Timer*>;
std::vector<Timer*>& aRunning = *new std::vector<Timer*>;   // timers inside their handler
uint64_t nNextSequence = 1;
}

void SetTimerClock(TimerClock* p)
{
    pClock = p ? p : &aSteadyClock;
    bVirtual = dynamic_cast<VirtualTimerClock*>(pClock) != nullptr;
}

TimerClock& GetTimerClock()
{
    return *pClock;
}

bool IsVirtualTimerClock()
{
    return bVirtual;
}

Timer::Timer() = default;

Timer::Timer(const Timer& r) : bAuto(r.bAuto), nTimeout(r.nTimeout), aTimeoutHdl(r.aTimeoutHdl)
{
}

Timer& Timer::operator=(const Timer& r)
{
    if (this != &r)
    {
        Stop();
        nTimeout = r.nTimeout;
        aTimeoutHdl = r.aTimeoutHdl;
    }
    return *this;
}

Timer::~Timer()
{
    Stop();
    aRunning.erase(std::remove(aRunning.begin(), aRunning.end(), this), aRunning.end());
}

void Timer::SetTimeout(uint32_t nTimeoutMs)
{
    nTimeout = nTimeoutMs;
    if (bActive)
        Start();
}

void Timer::Start()
{
    nDue = GetTimerClock().GetMilliseconds() + nTimeout;
    nSequence = nNextSequence++;
    if (!bActive)
    {
        bActive = true;
        aActive.push_back(this);
    }
}

void Timer::Stop()
{
    if (!bActive)
        return;
    bActive = false;
    aActive.erase(std::remove(aActive.begin(), aActive.end(), this), aActive.end());
}

void Timer::Timeout()
{
    aTimeoutHdl.Call(this);
}

uint32_t TimerScheduler::FireDue()
{
    uint64_t nNow = GetTimerClock().GetMilliseconds();
    // Take the due ones first: a handler that restarts a 0 ms timer must not starve the loop,
    // so it runs again on the next pass.
    std::vector<std::pair<uint64_t, Timer*>> aDue;
    for (Timer* p : aActive)
        if (p->nDue <= nNow && !p->bInTimeout)
            aDue.push_back({p->nSequence, p});
    std::sort(aDue.begin(), aDue.end(), [](const auto& a, const auto& b) {
        return a.second->nDue != b.second->nDue ? a.second->nDue < b.second->nDue : a.first < b.first;
    });
    uint32_t nRun = 0;
    for (auto& [nSeq, p] : aDue)
    {
        // An earlier handler may have deleted, stopped or restarted this one.
        if (std::find(aActive.begin(), aActive.end(), p) == aActive.end() || p->nSequence != nSeq ||
            p->bInTimeout)
            continue;
        if (p->bAuto)
        {
            p->nDue += p->nTimeout;
            if (p->nDue < nNow)   // fell behind (a long handler): no burst of catch-ups
                p->nDue = nNow + p->nTimeout;
            p->nSequence = nNextSequence++;
        }
        else
            p->Stop();
        p->bInTimeout = true;
        aRunning.push_back(p);
        p->Timeout();
        // The handler may have deleted the timer; its destructor then took it off aRunning.
        auto it = std::find(aRunning.begin(), aRunning.end(), p);
        if (it != aRunning.end())
        {
            aRunning.erase(it);
            p->bInTimeout = false;
        }
        ++nRun;
    }
    return nRun;
}

uint64_t TimerScheduler::GetNextDue(bool& rAny)
{
    rAny = false;
    uint64_t nNext = 0;
    for (Timer* p : aActive)
    {
        if (p->bInTimeout)
            continue;
        if (!rAny || p->nDue < nNext)
            nNext = p->nDue;
        rAny = true;
    }
    return nNext;
}

int64_t TimerScheduler::GetWaitTime()
{
    bool bAny;
    uint64_t nNext = GetNextDue(bAny);
    if (!bAny)
        return -1;
    uint64_t nNow = GetTimerClock().GetMilliseconds();
    return nNext <= nNow ? 0 : int64_t(nNext - nNow);
}

void VirtualTimerClock::Advance(uint64_t nMs)
{
    uint64_t nTarget = nNow + nMs;
    // A 0 ms auto timer would keep virtual time standing still; give up on the instant after
    // many rounds so that Advance always returns.
    uint32_t nRoundsAtInstant = 0;
    uint64_t nInstant = nNow;
    for (;;)
    {
        bool bAny;
        uint64_t nNext = TimerScheduler::GetNextDue(bAny);
        if (!bAny || nNext > nTarget)
            break;
        if (nNext > nNow)
            nNow = nNext;
        if (nNow != nInstant)
        {
            nInstant = nNow;
            nRoundsAtInstant = 0;
        }
        else if (++nRoundsAtInstant > 10000)
            break;
        if (TimerScheduler::FireDue() == 0)
            break;   // only timers whose handlers are running are due: they wait for them
    }
    nNow = nTarget;
}
