// Plays the browser for a plug-in: loads it, checks its entry table, makes one instance with the
// given attributes, hands it a window and FILE as a stream, serves NPN_GetURL by printing what it
// was asked for, destroys the instance, shuts the plug-in down and reports the blocks the plug-in
// left allocated.
//
//   testbrowser PLUGIN FILE [--type MIME] [--attr name=value]... [--url URL]
//               [--window X,Y,W,H[@ID]]... [--stream-first] [--streams N] [--no-file]
//               [--loop MS] [--close-window] [--bare]
//
// The attributes follow the browser's own first one (src=FILE) unless --bare is given.
// Without --window the instance gets one window 0,0,400,300. Windows are given in order through
// one window record that the browser keeps, as browsers do. Each stream is offered with the URL
// (default: file:// and FILE's absolute path), written to the plug-in and handed over as FILE
// (no file name with --no-file). With --loop, once the windows and streams are handed over, the
// toolkit's event loop runs for MS milliseconds, as a browser's own loop would, so that what the
// plug-in watches from it (its applications' requests) is served; "event loop MS ms" follows.
// Every call and its answer is printed on a line of its own. When the plug-in starts no
// application for the stream, a line on standard error says what the configuration it reads
// the applications from (section [VelkIPC2] of hox.cfg) holds.
// Exit status: 0 all well, 1 FILE unreadable, a bad entry table or a failed load, 2 usage,
// 3 blocks left over.

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <npapi/npapi.hxx>
#include <qel/app.hxx>
#include <qel/timer.hxx>
#include <tulk/config.hxx>

namespace
{
std::set<void*> gLiveBlocks;

void* MemAlloc(uint32_t nSize)
{
    void* p = std::malloc(nSize ? nSize : 1);
    if (p)
        gLiveBlocks.insert(p);
    return p;
}

void MemFree(void* p)
{
    if (!p)
        return;
    if (gLiveBlocks.erase(p) == 0)
    {
        std::printf("NPN_MemFree of a block not allocated: %p\n", p);
        std::fflush(stdout);
        return;
    }
    std::free(p);
}

NPError GetURL(NPP, const char* pURL, const char* pTarget)
{
    std::printf("NPN_GetURL url=%s target=%s\n", pURL ? pURL : "(null)", pTarget ? pTarget : "(null)");
    std::fflush(stdout);
    return NPERR_NO_ERROR;
}

struct WindowSpec
{
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 400;
    uint32_t height = 300;
    uintptr_t id = 0x2A00001;
};

bool ParseWindow(const char* pText, WindowSpec& rSpec)
{
    long x, y, w, h;
    unsigned long id = rSpec.id;
    int n = std::sscanf(pText, "%ld,%ld,%ld,%ld@%lu", &x, &y, &w, &h, &id);
    if (n < 4 || w < 0 || h < 0)
        return false;
    rSpec.x = static_cast<int32_t>(x);
    rSpec.y = static_cast<int32_t>(y);
    rSpec.width = static_cast<uint32_t>(w);
    rSpec.height = static_cast<uint32_t>(h);
    rSpec.id = id;
    return true;
}

void Print(const char* pCall, int nResult)
{
    std::printf("%s -> %d\n", pCall, nResult);
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr, "usage: testbrowser PLUGIN FILE [--type MIME] [--attr name=value]... [--url URL]\n"
                         "       [--window X,Y,W,H[@ID]]... [--stream-first] [--streams N] [--no-file]\n"
                         "       [--loop MS] [--close-window] [--bare]\n");
    return 2;
}

class LoopEnd
{
public:
    explicit LoopEnd(Application& rApp) : mrApp(rApp) {}
    DECLARE_LINK(Ended, Timer*);

private:
    Application& mrApp;
};

IMPLEMENT_LINK(LoopEnd, Ended, Timer*, )
{
    mrApp.Quit();
    return 0;
}

void RunLoop(uint32_t nMs)
{
    Application aApp;
    LoopEnd aEnd(aApp);
    Timer aTimer;
    aTimer.SetTimeout(nMs);
    aTimer.SetTimeoutHdl(LINK(&aEnd, LoopEnd, Ended));
    aTimer.Start();
    aApp.Execute();
}

// The document is read as a browser would have fetched it; anything but a readable regular
// file would be handed to the application as a document of no bytes. Answers the reason, or
// an empty text.
std::string UnreadableReason(const std::string& rPath)
{
    // Not blocking: a FIFO would otherwise hold the browser before anything was said.
    int fd = ::open(rPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat aStat{};
    std::string aReason;
    if (::fstat(fd, &aStat) != 0)
        aReason = std::strerror(errno);
    else if (S_ISDIR(aStat.st_mode))
        aReason = "it is a folder";
    else if (!S_ISREG(aStat.st_mode))
        aReason = "it is not a regular file";
    ::close(fd);
    return aReason;
}

// Says why the plug-in may have started no application: the programs it looks for are the
// ones named in section [VelkIPC2] of hox.cfg in the configuration folder.
void ExplainNoApplication(const std::string& rDocument)
{
    const String aName = Config::GetConfigName(Config::GetDefDirectory(), "hox");
    const std::string aFile = aName.GetStr();
    if (::access(aFile.c_str(), R_OK) != 0)
    {
        std::fprintf(stderr, "testbrowser: no application is configured: %s %s\n", aFile.c_str(),
                     errno == ENOENT ? "does not exist" : "cannot be read");
        return;
    }
    Config aConfig(aName);
    aConfig.SetGroup("VelkIPC2");
    std::string aNamed;
    for (const char* pProgram : { "vwriter3", "vcalc3", "vdraw3" })
        for (uint16_t i = 0, n = aConfig.GetKeyCount(); i < n; ++i)
        {
            std::string aPath = aConfig.ReadKey(i).GetToken(0, ';').GetStr();
            if (aPath.substr(aPath.rfind('/') + 1) == pProgram)
            {
                aNamed += (aNamed.empty() ? "" : ", ") + std::string(pProgram);
                break;
            }
        }
    if (aNamed.empty())
        std::fprintf(stderr,
                     "testbrowser: no application is configured: section [VelkIPC2] of %s names none of "
                     "vwriter3, vcalc3, vdraw3\n",
                     aFile.c_str());
    else
        std::fprintf(stderr,
                     "testbrowser: the plug-in started no application for %s (section [VelkIPC2] of %s "
                     "names %s)\n",
                     rDocument.c_str(), aFile.c_str(), aNamed.c_str());
}

bool CheckTable(const NPPluginFuncs& r)
{
    bool bOk = r.size >= sizeof(NPPluginFuncs) && (r.version >> 8) == NP_VERSION_MAJOR && r.newp &&
               r.destroy && r.setwindow && r.newstream && r.destroystream && r.asfile && r.writeready &&
               r.write && r.print && !r.event;
    std::printf("table: %s (size %u, version %u.%u)\n", bOk ? "ok" : "bad", r.size, r.version >> 8, r.version & 0xFF);
    return bOk;
}

struct Browser
{
    NPPluginFuncs maFuncs{};
    NPP_t maInstance{};
    NPWindow maWindow{};
    std::string maFile;
    std::string maURL;
    bool mbNoFile = false;
    bool mbExplained = false;

    void GiveWindow(const WindowSpec& rSpec)
    {
        maWindow.window = reinterpret_cast<void*>(rSpec.id);
        maWindow.x = rSpec.x;
        maWindow.y = rSpec.y;
        maWindow.width = rSpec.width;
        maWindow.height = rSpec.height;
        char aCall[128];
        std::snprintf(aCall, sizeof(aCall), "NPP_SetWindow %d,%d,%u,%u@%lu", rSpec.x, rSpec.y, rSpec.width,
                      rSpec.height, static_cast<unsigned long>(rSpec.id));
        Print(aCall, maFuncs.setwindow(&maInstance, &maWindow));
    }

    void GiveStream()
    {
        NPStream aStream{};
        aStream.url = maURL.c_str();
        uint16_t nType = NP_NORMAL;
        char aType[] = "application/octet-stream";
        NPError nError = maFuncs.newstream(&maInstance, aType, &aStream, 0, &nType);
        std::printf("NPP_NewStream %s -> %d stype=%u\n", maURL.c_str(), nError, nType);
        std::fflush(stdout);
        if (nError != NPERR_NO_ERROR)
        {
            if (!mbExplained)
                ExplainNoApplication(maFile);
            mbExplained = true;
            return;
        }
        if (FILE* pFile = std::fopen(maFile.c_str(), "rb"))
        {
            char aBuf[4096];
            int32_t nOffset = 0;
            size_t n;
            while ((n = std::fread(aBuf, 1, sizeof(aBuf), pFile)) > 0)
            {
                if (maFuncs.writeready(&maInstance, &aStream) <= 0)
                    break;
                nOffset += maFuncs.write(&maInstance, &aStream, nOffset, static_cast<int32_t>(n), aBuf);
            }
            std::fclose(pFile);
        }
        if (nType == NP_ASFILE || nType == NP_ASFILEONLY)
        {
            maFuncs.asfile(&maInstance, &aStream, mbNoFile ? nullptr : maFile.c_str());
            std::printf("NPP_StreamAsFile %s\n", mbNoFile ? "(null)" : maFile.c_str());
            std::fflush(stdout);
        }
        Print("NPP_DestroyStream", maFuncs.destroystream(&maInstance, &aStream, NPRES_DONE));
    }
};
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const char* pPlugin = argv[1];
    Browser aBrowser;
    char aAbs[PATH_MAX];
    aBrowser.maFile = realpath(argv[2], aAbs) ? aAbs : argv[2];
    std::string aMime;
    bool bMime = false;
    std::vector<std::string> aNames{ "src" };
    std::vector<std::string> aValues{ aBrowser.maFile };
    std::vector<WindowSpec> aWindows;
    bool bStreamFirst = false;
    bool bCloseWindow = false;
    int nStreams = 1;
    bool bBare = false;
    long nLoopMs = -1;
    for (int i = 3; i < argc; ++i)
    {
        std::string aArg = argv[i];
        bool bHasValue = i + 1 < argc;
        if (aArg == "--type" && bHasValue)
        {
            aMime = argv[++i];
            bMime = true;
        }
        else if (aArg == "--attr" && bHasValue)
        {
            std::string aPair = argv[++i];
            size_t nEq = aPair.find('=');
            aNames.push_back(aPair.substr(0, nEq));
            aValues.push_back(nEq == std::string::npos ? std::string() : aPair.substr(nEq + 1));
        }
        else if (aArg == "--url" && bHasValue)
            aBrowser.maURL = argv[++i];
        else if (aArg == "--window" && bHasValue)
        {
            WindowSpec aSpec;
            if (!ParseWindow(argv[++i], aSpec))
                return Usage();
            aWindows.push_back(aSpec);
        }
        else if (aArg == "--streams" && bHasValue)
            nStreams = std::atoi(argv[++i]);
        else if (aArg == "--stream-first")
            bStreamFirst = true;
        else if (aArg == "--no-file")
            aBrowser.mbNoFile = true;
        else if (aArg == "--loop" && bHasValue)
        {
            char* pEnd = nullptr;
            nLoopMs = std::strtol(argv[++i], &pEnd, 10);
            if (*pEnd || nLoopMs < 0 || nLoopMs > 3600000)
                return Usage();
        }
        else if (aArg == "--close-window")
            bCloseWindow = true;
        else if (aArg == "--bare")
            bBare = true;
        else
            return Usage();
    }
    if (bBare)
    {
        aNames.erase(aNames.begin());
        aValues.erase(aValues.begin());
    }
    if (aWindows.empty())
        aWindows.push_back(WindowSpec());
    if (aBrowser.maURL.empty())
        aBrowser.maURL = "file://" + aBrowser.maFile;
    if (std::string aReason = UnreadableReason(aBrowser.maFile); !aReason.empty())
    {
        std::fprintf(stderr, "testbrowser: cannot read %s: %s\n", argv[2], aReason.c_str());
        return 1;
    }

    void* pLib = dlopen(pPlugin, RTLD_NOW | RTLD_LOCAL);
    if (!pLib)
    {
        std::printf("load failed: %s\n", dlerror());
        return 1;
    }
    auto pGetEntryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(dlsym(pLib, "NP_GetEntryPoints"));
    auto pInitialize = reinterpret_cast<NP_InitializeFunc>(dlsym(pLib, "NP_Initialize"));
    auto pShutdown = reinterpret_cast<NP_ShutdownFunc>(dlsym(pLib, "NP_Shutdown"));
    if (!pGetEntryPoints || !pInitialize || !pShutdown)
    {
        std::printf("entries missing\n");
        return 1;
    }
    aBrowser.maFuncs.size = sizeof(NPPluginFuncs);
    Print("NP_GetEntryPoints", pGetEntryPoints(&aBrowser.maFuncs));
    if (!CheckTable(aBrowser.maFuncs))
        return 1;

    NPNetscapeFuncs aBrowserFuncs{};
    aBrowserFuncs.size = sizeof(NPNetscapeFuncs);
    aBrowserFuncs.version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    aBrowserFuncs.geturl = GetURL;
    aBrowserFuncs.memalloc = MemAlloc;
    aBrowserFuncs.memfree = MemFree;
    Print("NP_Initialize", pInitialize(&aBrowserFuncs));

    std::vector<char*> aArgn;
    std::vector<char*> aArgv;
    for (size_t i = 0; i < aNames.size(); ++i)
    {
        aArgn.push_back(aNames[i].data());
        aArgv.push_back(aValues[i].data());
    }
    NPError nNew = aBrowser.maFuncs.newp(bMime ? aMime.data() : nullptr, &aBrowser.maInstance, NP_EMBED,
                                         static_cast<int16_t>(aArgn.size()), aArgn.data(), aArgv.data(), nullptr);
    Print("NPP_New", nNew);
    if (nNew == NPERR_NO_ERROR)
    {
        if (bStreamFirst)
            for (int i = 0; i < nStreams; ++i)
                aBrowser.GiveStream();
        for (const WindowSpec& rSpec : aWindows)
            aBrowser.GiveWindow(rSpec);
        if (!bStreamFirst)
            for (int i = 0; i < nStreams; ++i)
                aBrowser.GiveStream();
        if (nLoopMs >= 0)
        {
            RunLoop(static_cast<uint32_t>(nLoopMs));
            std::printf("event loop %ld ms\n", nLoopMs);
            std::fflush(stdout);
        }
        if (bCloseWindow)
        {
            WindowSpec aGone = aWindows.back();
            aGone.id = 0;
            aBrowser.GiveWindow(aGone);
        }
        Print("NPP_Destroy", aBrowser.maFuncs.destroy(&aBrowser.maInstance, nullptr));
    }
    Print("NP_Shutdown", pShutdown());
    std::printf("blocks left: %zu\n", gLiveBlocks.size());
    std::fflush(stdout);
    return gLiveBlocks.empty() ? 0 : 3;
}
