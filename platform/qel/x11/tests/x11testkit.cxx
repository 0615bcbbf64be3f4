/*
 * Drives a toolkit dialog from within its own event loop while outside programs act on it through
 * the X server. The suite's set-up starts the server and sets DISPLAY before the display backend
 * is first asked for, an order the tests depend on. From then on a 20 ms timer carries the test:
 * one tick starts a tool without waiting, and later ticks poll for its end or look at the window.
 * What the server shows is checked by comparing a screenshot with the window's own raster.
 */
#include "x11testkit.hxx"

#include <qel/displaybackend.hxx>
#include <qel/event.hxx>

#include <cstdlib>
#include <fstream>
#include <utility>

void UseServerForToolkit(const XvfbServer& rServer)
{
    // The final 1 replaces a DISPLAY inherited from the session that runs the tests; with 0 the
    // inherited one would stay.
    setenv("DISPLAY", rServer.GetDisplayName().c_str(), 1);
    unsetenv("QEL_DISPLAY");
}

XvfbServer* ToolkitOnXvfb::pServer = nullptr;

void ToolkitOnXvfb::SetUpTestSuite()
{
    pServer = new XvfbServer;
    // A failed start leaves the display name empty, which is what SetUp looks for in each test.
    if (pServer->Start())
        UseServerForToolkit(*pServer);
}

void ToolkitOnXvfb::TearDownTestSuite()
{
    delete pServer;
    pServer = nullptr;
}

void ToolkitOnXvfb::SetUp()
{
    ASSERT_FALSE(Display().empty()) << pServer->GetError();
    // The name is checked first because the static_cast below checks nothing at run time.
    ASSERT_STREQ(GetDisplayBackend()->GetName(), "x11");
    pBackend = static_cast<X11Backend*>(GetDisplayBackend());
}

const std::string& ToolkitOnXvfb::Display()
{
    return pServer->GetDisplayName();
}

Stepper::Stepper(ModalDialog& rDialog, std::function<bool()> aStep, std::chrono::seconds aLimit)
    : rDlg(rDialog), aDo(std::move(aStep)), aDeadline(std::chrono::steady_clock::now() + aLimit)
{
    SetTimeout(20);
    Start();
}

void Stepper::Timeout()
{
    // Once bEnding is set the step is not called again; the remaining ticks only close windows.
    if (!bEnding)
    {
        if (aDo())
        {
            Stop();
            return;
        }
        // The time is looked at after the step, so a late tick still gives the step its chance.
        if (std::chrono::steady_clock::now() <= aDeadline)
            return;
        bTimedOut = true;
        bEnding = true;
    }
    // One window above the dialog a tick: each one's loop has to return before the next.
    Window* pTop = WindowSystem::GetModal();
    if (pTop == nullptr || pTop == &rDlg)
    {
        Stop();
        rDlg.EndDialog(-1);
    }
    else if (ModalDialog* pAbove = dynamic_cast<ModalDialog*>(pTop))
        pAbove->EndDialog(-1);
    else
        WindowSystem::DispatchKey(pTop, KeyEvent(0, KeyCode(KEY_ESCAPE)));
}

ToolRun::~ToolRun()
{
    WaitIfRunning();
}

void ToolRun::WaitIfRunning()
{
    // A child that Ended has already reaped must not be waited for again.
    if (nPid > 0 && !bEnded)
        WaitTool(nPid, aName.c_str());
}

void ToolRun::Start(const std::vector<std::string>& rArgs)
{
    // Waits before nPid is overwritten, or the earlier child could no longer be reaped.
    WaitIfRunning();
    aName = rArgs.empty() ? std::string() : rArgs[0];
    nPid = StartTool(rArgs, aDisplay);
    bEnded = false;
    nStatus = -1;
}

bool ToolRun::Ended()
{
    // The answer is kept because waitpid reports a child's end only once; asked again, ToolEnded
    // would say false.
    if (!bEnded && nPid > 0)
        bEnded = ToolEnded(nPid, &nStatus);
    return bEnded;
}

bool IsOnScreen(const X11Backend& rBackend, const Window& rWindow)
{
    return rWindow.GetFrameId() && rBackend.IsFrameExposed(rWindow.GetFrameId());
}

bool ShootWindow(X11Backend& rBackend, const std::string& rDisplay, uint32_t nWindowId,
                 const std::string& rWorkDir, RgbPicture& rShot)
{
    rBackend.Sync();
    return Screenshot(rDisplay, nWindowId, rWorkDir, rShot);
}

int CountWrongPixels(const RgbPicture& rShot, const Window& rWindow)
{
    Size aSize = rWindow.GetOutputSizePixel();
    // Equal sizes also keep x and y within the screenshot, as Get does no bounds check.
    if (rShot.nWidth != aSize.Width() || rShot.nHeight != aSize.Height())
        return -1;
    int nWrong = 0;
    for (int32_t y = 0; y < aSize.Height(); ++y)
        for (int32_t x = 0; x < aSize.Width(); ++x)
            nWrong += rShot.Get(x, y) != rWindow.GetPixelRGB(x, y);
    return nWrong;
}

std::vector<std::string> PointerAt(uint32_t nWindowId, const Point& rAt, const std::vector<std::string>& rThen)
{
    std::vector<std::string> aArgs = { "xdotool", "mousemove", "--window", std::to_string(nWindowId),
                                       std::to_string(rAt.X()), std::to_string(rAt.Y()) };
    // xdotool runs chained commands in order: window 7, point (45, 13) and the default rThen give
    // "xdotool mousemove --window 7 45 13 click 1".
    aArgs.insert(aArgs.end(), rThen.begin(), rThen.end());
    return aArgs;
}

int SearchWindows(const std::string& rDisplay, const std::string& rTitlePattern, const std::string& rWorkDir,
                  bool bOnlyVisible, std::vector<std::string>* pIds)
{
    std::vector<std::string> aArgs = { "xdotool", "search" };
    if (bOnlyVisible)
        aArgs.push_back("--onlyvisible");
    aArgs.insert(aArgs.end(), { "--name", rTitlePattern });
    const std::string aIds = rWorkDir + "/ids";
    int nStatus = RunTool(aArgs, rDisplay, aIds.c_str());
    if (nStatus == 0 && pIds)
    {
        // The ids are appended, one per line of output; what pIds held before stays.
        std::ifstream aFile(aIds);
        for (std::string aLine; std::getline(aFile, aLine);)
            pIds->push_back(aLine);
    }
    return nStatus;
}
