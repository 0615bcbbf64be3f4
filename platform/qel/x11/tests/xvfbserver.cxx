/*
 * Starts a private Xvfb server and the outside tools the tests need as child processes, and talks
 * to the server over short-lived Xlib connections. The server is forked with a pipe through which
 * it reports its display number, and that name is what callers pass on to the tools and window
 * queries. Tools go through one spawn path, then are either waited for or polled. Waits for a
 * child to end have a deadline, after which it is killed and reaped. A screenshot chains two tools
 * through files and decodes the result into 8-bit RGB pixels.
 */
#include "xvfbserver.hxx"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace
{

// However loaded the machine, a tool or a server that has not ended by then never will: it is
// killed, so that its test fails with a message instead of running into the runner's time-out.
constexpr int TOOL_END_LIMIT_MS = 60000;
// The server puts off its end while it compiles its keymap, which is slow on a busy machine.
constexpr int SERVER_END_LIMIT_MS = 20000;
// Starting, the server compiles its keymap before it reports its display.
constexpr int SERVER_START_LIMIT_MS = 60000;

// Reaps the child once it has ended, waiting up to nLimitMs; false when it is still running.
bool ReapWithin(pid_t nPid, int nLimitMs, int& rStatus)
{
    const auto aEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    for (;;)
    {
        // The child is asked about before the clock is looked at, so even a limit of 0 reaps one
        // that has already ended.
        pid_t nDone = waitpid(nPid, &rStatus, WNOHANG);
        if (nDone == nPid)
            return true;
        if (nDone < 0 && errno != EINTR)
        {
            // Not our child, or reaped already: nothing is left to wait for.
            rStatus = -1;
            // The status of -1 does not count as a normal exit under WIFEXITED, so WaitTool
            // answers -1 for such a child.
            return true;
        }
        if (std::chrono::steady_clock::now() >= aEnd)
            return false;
        usleep(5000);
    }
}

// Reaps the child, killing it when it has not ended within nLimitMs; false then.
bool EndWithin(pid_t nPid, int nLimitMs, const char* pName, int& rStatus)
{
    if (ReapWithin(nPid, nLimitMs, rStatus))
        return true;
    fprintf(stderr, "%s (process %d) did not end within %d s; killed\n", pName ? pName : "a tool",
            static_cast<int>(nPid), nLimitMs / 1000);
    kill(nPid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait has no limit; it also keeps the child from
    // staying behind as a zombie.
    waitpid(nPid, &rStatus, 0);
    return false;
}

// The environment of this process with DISPLAY replaced.
std::vector<std::string> EnvironmentWith(const std::string& rDisplay)
{
    std::vector<std::string> aEnv;
    // The compared text includes the equals sign, so a variable whose name merely starts with
    // DISPLAY is kept. The old entry has to go, because a lookup commonly takes the first match
    // and would not see the one appended below.
    for (char** p = environ; *p; ++p)
        if (strncmp(*p, "DISPLAY=", 8) != 0)
            aEnv.emplace_back(*p);
    aEnv.push_back("DISPLAY=" + rDisplay);
    return aEnv;
}

// Builds the null-terminated array that the exec calls expect. The pointers lead into the strings
// of rTexts, so that vector must outlive the result and stay unchanged while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& rTexts)
{
    std::vector<char*> aResult;
    for (std::string& rText : rTexts)
        aResult.push_back(rText.data());
    aResult.push_back(nullptr);
    return aResult;
}

// Starts a tool found through PATH and returns its process id without waiting, or -1 when rArgs is
// empty or the spawn fails. Input comes from /dev/null; output goes to pOutput, emptied first, or
// is dropped when that is null. Error output stays that of the test program.
pid_t Spawn(const std::vector<std::string>& rArgs, const std::string& rDisplay, const char* pOutput)
{
    if (rArgs.empty())
        return -1;
    // Copies, because argv and envp take pointers to writable characters.
    std::vector<std::string> aArgs = rArgs;
    std::vector<std::string> aEnv = EnvironmentWith(rDisplay);
    std::vector<char*> aArgv = Pointers(aArgs);
    std::vector<char*> aEnvp = Pointers(aEnv);
    posix_spawn_file_actions_t aActions;
    posix_spawn_file_actions_init(&aActions);
    posix_spawn_file_actions_addopen(&aActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&aActions, STDOUT_FILENO, pOutput ? pOutput : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t nPid = -1;
    int nError = posix_spawnp(&nPid, aArgv[0], &aActions, nullptr, aArgv.data(), aEnvp.data());
    posix_spawn_file_actions_destroy(&aActions);
    return nError == 0 ? nPid : -1;
}

} // namespace

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Start(int nDepth, int nWidth, int nHeight)
{
    // A second Start on the same object replaces the running server instead of leaving it without
    // an owner.
    Stop();
    int aPipe[2];
    if (pipe(aPipe) != 0)
    {
        aError = "pipe failed";
        return false;
    }
    // The child inherits the pipe's write end across exec under the same number, so the number can
    // be handed over as text.
    std::string aFd = std::to_string(aPipe[1]);
    std::string aScreen = std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x" + std::to_string(nDepth);
    // The server's own built-in fonts are all Motif needs here (the toolkit draws its text
    // itself), so no font package is required.
    std::vector<std::string> aArgs = { "Xvfb", "-displayfd", aFd, "-screen", "0", aScreen, "-fp", "built-ins",
                                       "-nolisten", "tcp", "-noreset" };
    // Prepared before the fork, so that the child does not have to allocate memory between fork
    // and exec.
    std::vector<char*> aArgv = Pointers(aArgs);
    nPid = fork();
    if (nPid == 0)
    {
        // A test program that dies without its tear-down takes its server along.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The child keeps only the write end, which the server needs for its report.
        close(aPipe[0]);
        int nNull = open("/dev/null", O_RDWR);
        dup2(nNull, STDIN_FILENO);
        dup2(nNull, STDOUT_FILENO);
        dup2(nNull, STDERR_FILENO);
        execvp("Xvfb", aArgv.data());
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the test program; the closing pipe then ends the parent's read without a number.
        _exit(127);
    }
    // With the parent's copy closed, a server that dies early gives end of file below at once;
    // otherwise the read would wait out the whole limit.
    close(aPipe[1]);
    if (nPid < 0)
    {
        nPid = -1;
        close(aPipe[0]);
        aError = std::string("cannot start Xvfb: ") + strerror(errno);
        return false;
    }

    // The server writes its display number once it accepts connections.
    std::string aNumber;
    const auto aEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(SERVER_START_LIMIT_MS);
    for (;;)
    {
        // The limit covers the whole report, not each byte, so the time left is worked out anew on
        // every turn.
        const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(aEnd - std::chrono::steady_clock::now());
        pollfd aPoll { aPipe[0], POLLIN, 0 };
        if (nLeft.count() <= 0 || poll(&aPoll, 1, static_cast<int>(nLeft.count())) <= 0)
            break;
        char c = 0;
        // Reading byte by byte stops exactly at the newline: "99" and a newline give "99", and the
        // display becomes ":99". End of file stops it too.
        if (read(aPipe[0], &c, 1) != 1 || c == '\n')
            break;
        aNumber += c;
    }
    close(aPipe[0]);
    if (aNumber.empty())
    {
        aError = "Xvfb did not report a display (is it installed?)";
        // The child may still be running or may have exited unreaped; Stop deals with both.
        Stop();
        return false;
    }
    aDisplayName = ":" + aNumber;
    return true;
}

// Asks the server to end, and kills it after SERVER_END_LIMIT_MS. Calling it again, or with no
// server started, only clears the fields.
void XvfbServer::Stop()
{
    if (nPid > 0)
    {
        kill(nPid, SIGTERM);
        int nStatus = 0;
        EndWithin(nPid, SERVER_END_LIMIT_MS, "Xvfb", nStatus);
    }
    nPid = -1;
    aDisplayName.clear();
}

// Runs a tool to its end and gives its exit status, or -1 when it did not start, was killed or
// ended by a signal. An empty rArgs never gets as far as rArgs[0], since Spawn answers -1 for it.
int RunTool(const std::vector<std::string>& rArgs, const std::string& rDisplay, const char* pOutput)
{
    pid_t nPid = Spawn(rArgs, rDisplay, pOutput);
    return nPid < 0 ? -1 : WaitTool(nPid, rArgs[0].c_str());
}

int WaitTool(pid_t nPid, const char* pName)
{
    int nStatus = 0;
    if (!EndWithin(nPid, TOOL_END_LIMIT_MS, pName, nStatus) || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadTextFile(const std::string& rPath)
{
    std::ifstream aIn(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

pid_t StartTool(const std::vector<std::string>& rArgs, const std::string& rDisplay)
{
    return Spawn(rArgs, rDisplay, nullptr);
}

// Polls without blocking. True comes only once for a child: that call reaps it, and later ones
// answer false, so the caller must remember the answer and the status.
bool ToolEnded(pid_t nPid, int* pStatus)
{
    int nStatus = 0;
    if (waitpid(nPid, &nStatus, WNOHANG) != nPid)
        return false;
    if (pStatus)
        *pStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return true;
}

bool ReadPpm(const std::string& rPath, RgbPicture& rPicture)
{
    std::ifstream aFile(rPath, std::ios::binary);
    std::string aMagic;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nMax = 0;
    aFile >> aMagic >> nWidth >> nHeight >> nMax;
    if (!aFile || aMagic != "P6" || nWidth <= 0 || nHeight <= 0 || nMax <= 0 || nMax > 65535)
        return false;
    // Exactly one whitespace byte separates the header from the pixels; skipping more could
    // swallow pixel data that looks like a space.
    aFile.get();
    // Samples take two bytes, high byte first, when the maximum is above 255.
    const int nBytes = nMax > 255 ? 2 : 1;
    std::vector<unsigned char> aData(static_cast<size_t>(nWidth) * nHeight * 3 * nBytes);
    aFile.read(reinterpret_cast<char*>(aData.data()), static_cast<std::streamsize>(aData.size()));
    if (aFile.gcount() != static_cast<std::streamsize>(aData.size()))
        return false;
    // The caller's picture is changed only from here on, once all the pixel data has been read.
    rPicture.nWidth = nWidth;
    rPicture.nHeight = nHeight;
    rPicture.aPixels.assign(static_cast<size_t>(nWidth) * nHeight, 0);
    for (size_t i = 0; i < rPicture.aPixels.size(); ++i)
    {
        uint32_t nPixel = 0;
        for (int c = 0; c < 3; ++c)
        {
            const unsigned char* p = &aData[(i * 3 + c) * nBytes];
            uint32_t nValue = nBytes == 2 ? (p[0] << 8 | p[1]) : p[0];
            // Scales to 0..255 with rounding and packs as 0xRRGGBB. With a maximum of 31, a sample
            // of 15 gives (3825 + 15) / 31 = 123.
            nPixel = nPixel << 8 | ((nValue * 255 + nMax / 2) / nMax);
        }
        rPicture.aPixels[i] = nPixel;
    }
    return true;
}

// The file names are fixed, so each shot overwrites the last one in rWorkDir, and two at the same
// time need separate directories.
bool Screenshot(const std::string& rDisplay, uint32_t nWindowId, const std::string& rWorkDir,
                RgbPicture& rPicture)
{
    std::string aXwd = rWorkDir + "/shot.xwd";
    std::string aPpm = rWorkDir + "/shot.ppm";
    if (RunTool({ "xwd", "-silent", "-id", std::to_string(nWindowId), "-out", aXwd }, rDisplay) != 0)
        return false;
    if (RunTool({ "xwdtopnm", "-quiet", aXwd }, rDisplay, aPpm.c_str()) != 0)
        return false;
    return ReadPpm(aPpm, rPicture);
}

TempDir::TempDir()
{
    std::string aTemplate = (std::filesystem::temp_directory_path() / "qelx11-XXXXXX").string();
    // mkdtemp fills in the X's in place. When it fails, aPath stays empty and the destructor
    // removes nothing.
    if (mkdtemp(aTemplate.data()))
        aPath = aTemplate;
}

TempDir::~TempDir()
{
    if (!aPath.empty())
    {
        std::error_code aIgnored;
        std::filesystem::remove_all(aPath, aIgnored);
    }
}

bool SendDeleteWindow(const std::string& rDisplay, uint32_t nWindowId)
{
    Display* pX = XOpenDisplay(rDisplay.c_str());
    if (!pX)
        return false;
    XEvent aEvent {};
    aEvent.xclient.type = ClientMessage;
    aEvent.xclient.window = nWindowId;
    aEvent.xclient.message_type = XInternAtom(pX, "WM_PROTOCOLS", False);
    aEvent.xclient.format = 32;
    // Format 32 data is passed to Xlib as longs, even where a long has 64 bits.
    aEvent.xclient.data.l[0] = static_cast<long>(XInternAtom(pX, "WM_DELETE_WINDOW", False));
    aEvent.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client selected. A nonzero result says only that the event could be
    // encoded, not that it was handled.
    Status nSent = XSendEvent(pX, nWindowId, False, NoEventMask, &aEvent);
    XCloseDisplay(pX);
    return nSent != 0;
}

bool SetServerResources(const std::string& rDisplay, const std::string& rResources)
{
    Display* pX = XOpenDisplay(rDisplay.c_str());
    if (!pX)
        return false;
    // Replaces the whole property. Xlib reads it when a connection opens, so set it before the
    // program under test connects. It outlives this connection because Start passes -noreset;
    // otherwise the server would reset once its last client left.
    XChangeProperty(pX, DefaultRootWindow(pX), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(rResources.data()), static_cast<int>(rResources.size()));
    XCloseDisplay(pX);
    return true;
}

bool GetWindowName(const std::string& rDisplay, uint32_t nWindowId, std::string& rName)
{
    Display* pX = XOpenDisplay(rDisplay.c_str());
    if (!pX)
        return false;
    char* pName = nullptr;
    // XFetchName reads WM_NAME and fails when the window has none, in which case rName is left
    // alone.
    bool bFound = XFetchName(pX, nWindowId, &pName) && pName;
    if (bFound)
        rName = pName;
    if (pName)
        XFree(pName);
    XCloseDisplay(pX);
    return bFound;
}

bool GetWindowUtf8Name(const std::string& rDisplay, uint32_t nWindowId, std::string& rName)
{
    Display* pX = XOpenDisplay(rDisplay.c_str());
    if (!pX)
        return false;
    Atom nUtf8 = XInternAtom(pX, "UTF8_STRING", False);
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    // The length counts 32-bit units, so at most 4096 bytes of the title are read. A missing
    // property also returns Success, but with type None, which is why the type is checked.
    bool bFound = XGetWindowProperty(pX, nWindowId, XInternAtom(pX, "_NET_WM_NAME", False), 0, 1024, False,
                                     AnyPropertyType, &nType, &nFormat, &nItems, &nAfter, &pData) == Success &&
                  nType == nUtf8 && nFormat == 8;
    if (bFound)
        rName.assign(reinterpret_cast<const char*>(pData), nItems);
    if (pData)
        XFree(pData);
    XCloseDisplay(pX);
    return bFound;
}

bool GetWindowScreenPos(const std::string& rDisplay, uint32_t nWindowId, int& rX, int& rY)
{
    Display* pX = XOpenDisplay(rDisplay.c_str());
    if (!pX)
        return false;
    Window nChild = 0;
    // Translates the window's own origin to the root window, so the result is the corner of its
    // contents, inside any border.
    bool bDone = XTranslateCoordinates(pX, nWindowId, DefaultRootWindow(pX), 0, 0, &rX, &rY, &nChild);
    XCloseDisplay(pX);
    return bDone;
}

// Needs no display connection; an unknown name gives 0, which is NoSymbol.
uint32_t KeySymOf(const char* pName)
{
    return static_cast<uint32_t>(XStringToKeysym(pName));
}
