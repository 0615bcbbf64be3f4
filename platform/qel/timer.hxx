#ifndef QEL_TIMER_HXX
#define QEL_TIMER_HXX

#include <cstdint>
#include <tulk/link.hxx>

// A one-shot timer: after Start it calls its handler once, from the event loop, when the
// timeout has passed. Start on a running timer starts the countdown again. SetTimeout on a
// running timer restarts it with the new timeout; on a stopped timer it only stores it.
// A timer never runs its handler again while the handler is still running (a modal dialog
// inside a handler does not re-enter it). Deleting a timer unregisters it, also from inside
// its own handler.
class Timer
{
public:
    Timer();
    Timer(const Timer& r);   // timeout and handler; the copy is stopped
    Timer& operator=(const Timer& r);
    virtual ~Timer();

    void SetTimeout(uint32_t nTimeoutMs);
    uint32_t GetTimeout() const { return nTimeout; }
    void SetTimeoutHdl(const Link& rLink) { aTimeoutHdl = rLink; }
    const Link& GetTimeoutHdl() const { return aTimeoutHdl; }

    void Start();
    void Stop();
    bool IsActive() const { return bActive; }

    // Called when the time is up; the default calls the handler with this timer.
    virtual void Timeout();

protected:
    bool bAuto = false;

private:
    friend class TimerScheduler;
    uint32_t nTimeout = 0;
    Link aTimeoutHdl;
    bool bActive = false;
    bool bInTimeout = false;
    uint64_t nDue = 0;
    uint64_t nSequence = 0;
};

// A timer that starts itself again each time it has run out, until stopped. Stop inside its
// handler keeps it stopped.
class AutoTimer : public Timer
{
public:
    AutoTimer() { bAuto = true; }
    AutoTimer(const AutoTimer& r) : Timer(r) { bAuto = true; }
};

// The clock the timers run on: milliseconds from any fixed start.
class TimerClock
{
public:
    virtual ~TimerClock() = default;
    virtual uint64_t GetMilliseconds() = 0;
};

// A clock that moves only when told, for tests. While it is installed, an idle event loop
// jumps it straight to the next timer instead of waiting.
class VirtualTimerClock : public TimerClock
{
public:
    explicit VirtualTimerClock(uint64_t nStart = 0) : nNow(nStart) {}
    uint64_t GetMilliseconds() override { return nNow; }
    // Moves forward by nMs, running every timer that falls due on the way at its own moment,
    // in order of due time (timers started by handlers on the way included).
    void Advance(uint64_t nMs);
    void SetMilliseconds(uint64_t n) { nNow = n; }

private:
    uint64_t nNow;
};

// Installs the clock of all timers; null goes back to the real monotonic clock. Running
// timers keep their due times, so install it before starting them.
void SetTimerClock(TimerClock* pClock);
TimerClock& GetTimerClock();
bool IsVirtualTimerClock();

// Internal to the toolkit's loop.
class TimerScheduler
{
public:
    // Runs the timers due now that were due when the call began; answers how many ran.
    static uint32_t FireDue();
    // Milliseconds until the next timer is due (0 when one is due), or -1 when none runs.
    static int64_t GetWaitTime();
    static uint64_t GetNextDue(bool& rAny);
};

#endif
