#ifndef QEL_LOOP_HXX
#define QEL_LOOP_HXX

#include <functional>
#include <qel/displaybackend.hxx>

// The toolkit's one event loop, shared by Application::Execute, Reschedule and the nested
// loops of modal dialogs. Internal to the toolkit.
class EventLoop
{
public:
    // One pass: display events, due timers, posted calls, paints. With bWait and nothing done,
    // waits for the display or the next timer (on the virtual clock: jumps to it). Answers
    // whether anything was done.
    static bool ProcessOnce(bool bWait);
    // Runs passes until rDone becomes true.
    static void RunUntil(const bool& rDone);
    // Runs fn on the next pass, from the loop (not from inside the caller).
    static void PostCall(std::function<void()> fn);
    // The current nesting depth of RunUntil (0 outside every loop).
    static int GetDepth();
    // A descriptor the loop watches beside the display (the toolkit's IPC connections): fn runs
    // from the loop whenever nFd is readable or hung up, until UnwatchDescriptor. Watching a
    // descriptor again replaces its function.
    static void WatchDescriptor(int nFd, std::function<void()> fn);
    static void UnwatchDescriptor(int nFd);
};

// Provided by the window system: route one display event to its window; paint and present
// what is invalid; answer whether anything was painted.
void WindowSystemHandleEvent(const DisplayEvent& rEvent);
bool WindowSystemDoPaints();

#endif
