#ifndef QEL_X11_TESTS_XVFBSERVER_HXX
#define QEL_X11_TESTS_XVFBSERVER_HXX

// A private virtual X server for one test program, and the outside tools the tests drive it
// with (xdotool, xwd, xwdtopnm). The server picks a free display number itself.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with one screen of the given depth; false (with the reason in GetError)
    // when it does not come up.
    bool Start(int nDepth = 24, int nWidth = 1024, int nHeight = 768);
    // Ends the server: with SIGTERM, and with SIGKILL when that has not ended it in 20 s.
    void Stop();
    // ":N", the value for DISPLAY.
    const std::string& GetDisplayName() const { return aDisplayName; }
    const std::string& GetError() const { return aError; }

private:
    pid_t nPid = -1;
    std::string aDisplayName;
    std::string aError;
};

// Runs a program found on PATH with the given arguments and DISPLAY set, output to
// pOutput (a file name) or discarded; answers its exit status, -1 when it could not run or
// did not end (see WaitTool).
int RunTool(const std::vector<std::string>& rArgs, const std::string& rDisplay,
            const char* pOutput = nullptr);
// The same without waiting; -1 when it could not start.
pid_t StartTool(const std::vector<std::string>& rArgs, const std::string& rDisplay);
// True once the tool has ended; *pStatus then holds its exit status.
bool ToolEnded(pid_t nPid, int* pStatus);
// Waits for the tool to end; its exit status, -1 when it did not exit normally. A tool that
// has not ended within a minute is hung: it is killed, and reported under pName on stderr.
int WaitTool(pid_t nPid, const char* pName = nullptr);
// The bytes of a file, such as a tool's output; empty when it can't be read.
std::string ReadTextFile(const std::string& rPath);

// A picture as a PPM (P6) file holds it, channels scaled to 0..255.
struct RgbPicture
{
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    std::vector<uint32_t> aPixels; // 0x00RRGGBB, row by row
    uint32_t Get(int32_t nX, int32_t nY) const { return aPixels[static_cast<size_t>(nY) * nWidth + nX]; }
};

bool ReadPpm(const std::string& rPath, RgbPicture& rPicture);

// xwd of the window with that id, converted by xwdtopnm; false when a tool fails.
bool Screenshot(const std::string& rDisplay, uint32_t nWindowId, const std::string& rWorkDir,
                RgbPicture& rPicture);

// Sends the client message a window manager sends when the user closes the window.
bool SendDeleteWindow(const std::string& rDisplay, uint32_t nWindowId);
// Replaces the server's resource database (the RESOURCE_MANAGER property), which clients
// read when they connect.
bool SetServerResources(const std::string& rDisplay, const std::string& rResources);
// The window's WM_NAME as its bytes, and where it is on the screen.
bool GetWindowName(const std::string& rDisplay, uint32_t nWindowId, std::string& rName);
// The window's _NET_WM_NAME, when it is set with the type UTF8_STRING.
bool GetWindowUtf8Name(const std::string& rDisplay, uint32_t nWindowId, std::string& rName);
bool GetWindowScreenPos(const std::string& rDisplay, uint32_t nWindowId, int& rX, int& rY);
// The X keysym of a key name ("Return", "A").
uint32_t KeySymOf(const char* pName);

// A fresh directory for a test's files, removed with its contents by the destructor.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& GetPath() const { return aPath; }

private:
    std::string aPath;
};

#endif
