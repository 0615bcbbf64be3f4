#ifndef QEL_X11_TESTS_X11TESTKIT_HXX
#define QEL_X11_TESTS_X11TESTKIT_HXX

// What the toolkit's tests on a real X server share: a dialog driven step by step from its
// own loop, tools that run without blocking that loop, and the dialog's windows as the
// server shows them.

#include "../x11backend.hxx"
#include "xvfbserver.hxx"

#include <qel/dialog.hxx>
#include <qel/gen.hxx>
#include <qel/timer.hxx>
#include <qel/window.hxx>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Points the toolkit at the server. The toolkit chooses its display once, on first use, from
// the environment: call this before anything opens a window.
void UseServerForToolkit(const XvfbServer& rServer);

// Tests of the toolkit on one private server for the whole test program: the toolkit chooses
// its display once, on first use, and keeps it to the end of the process. A derived SetUp
// calls this one first and stops when it failed.
class ToolkitOnXvfb : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Fails when the server did not come up or the toolkit is not on it.
    void SetUp() override;
    static const std::string& Display();

    X11Backend* pBackend = nullptr;

private:
    static XvfbServer* pServer;
};

// Runs a step from the dialog's loop every 20 ms until it answers true; once the time is up
// it ends the dialog with -1, so that nothing hangs, after ending what is open above it (a
// dialog with -1, a menu with Escape). Timers run in nested loops too: the steps go on while a
// menu or another dialog is shown.
class Stepper : public AutoTimer
{
public:
    Stepper(ModalDialog& rDialog, std::function<bool()> aStep,
            std::chrono::seconds aLimit = std::chrono::seconds(15));
    void Timeout() override;

    bool bTimedOut = false;

private:
    ModalDialog& rDlg;
    std::function<bool()> aDo;
    std::chrono::steady_clock::time_point aDeadline;
    bool bEnding = false;
};

// A tool run without blocking the dialog's loop. A run that has not ended yet is waited for
// (see WaitTool) before the next one starts and when this goes.
class ToolRun
{
public:
    explicit ToolRun(const std::string& rDisplay) : aDisplay(rDisplay) {}
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    void Start(const std::vector<std::string>& rArgs);
    // Whether the last Start got the tool running.
    bool IsStarted() const { return nPid > 0; }
    bool Ended();
    bool EndedWell() { return Ended() && nStatus == 0; }

private:
    void WaitIfRunning();

    std::string aDisplay;
    std::string aName;  // the program of the last Start
    pid_t nPid = -1;
    bool bEnded = false;
    int nStatus = -1;
};

// True once the window's frame is on the server and drawn from its raster.
bool IsOnScreen(const X11Backend& rBackend, const Window& rWindow);

// A screenshot of a frame's shell or drawing area, taken after a round trip that lets the
// server finish the paints sent so far.
bool ShootWindow(X11Backend& rBackend, const std::string& rDisplay, uint32_t nWindowId,
                 const std::string& rWorkDir, RgbPicture& rShot);
// How many pixels of the screenshot differ from the window's raster; -1 when it is not the
// window's size.
int CountWrongPixels(const RgbPicture& rShot, const Window& rWindow);

// xdotool's arguments that move the pointer to a point of the window, in the window's
// pixels, and then do what follows.
std::vector<std::string> PointerAt(uint32_t nWindowId, const Point& rAt,
                                   const std::vector<std::string>& rThen = { "click", "1" });

// xdotool's search for windows whose title matches the pattern (only those shown, with
// bOnlyVisible); its exit status, 0 when it found one. pIds receives the ids it found.
int SearchWindows(const std::string& rDisplay, const std::string& rTitlePattern, const std::string& rWorkDir,
                  bool bOnlyVisible = false, std::vector<std::string>* pIds = nullptr);

#endif
