// Plays a suite application started for embedding ("NAME /EMBEDDING") by the toolkit's IPC
// client: it announces the class of the application that argv[0] names (vwriter3, vcalc3,
// vdraw3), serves the plug-in's requests until the client goes, and writes what it received, one
// line per event, to the file named by EMBEDAPP_LOG.
//
// Environment:
//   EMBEDAPP_LOG     the log file (appended to; nothing is logged without it)
//   EMBEDAPP_URLS    URLs to ask the plug-in to load when a document is opened: entries
//                    "url|target" (the target may be empty), one a line
//   EMBEDAPP_URL_DELAY  milliseconds: ask for the URLs that long after the open request was
//                    answered, on the application's own (as when the user clicks a link),
//                    instead of while handling the request
//   EMBEDAPP_MODE    "exit": end before announcing; "silent": never announce
//   EMBEDAPP_CLASS   announce this class identifier instead of the application's

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <qel/ipc/globname.hxx>
#include <qel/ipc/ipcserver.hxx>
#include <qel/ipc/shmstream.hxx>

namespace
{
FILE* gpLog = nullptr;

void Log(const std::string& rLine)
{
    if (!gpLog)
        return;
    std::fprintf(gpLog, "%s\n", rLine.c_str());
    std::fflush(gpLog);
}

bool ReadText(QelSharedMemoryStream& rIn, std::string& rText)
{
    int32_t nLen = -1;
    rIn >> nLen;
    if (rIn.HasError() || nLen < 0 || static_cast<uint32_t>(nLen) > rIn.GetSize() - rIn.Tell())
        return false;
    rText.assign(nLen, '\0');
    return rIn.Read(rText.data(), static_cast<uint32_t>(nLen)) == static_cast<uint32_t>(nLen);
}

void WriteText(QelSharedMemoryStream& rOut, const std::string& rText)
{
    rOut << static_cast<int32_t>(rText.size());
    rOut.Write(rText.data(), static_cast<uint32_t>(rText.size()));
}

void AskForURLs(QelIPCServer& rServer, const QelGlobalName& rService)
{
    const char* pList = std::getenv("EMBEDAPP_URLS");
    if (!pList)
        return;
    std::string aList = pList;
    size_t nStart = 0;
    while (nStart < aList.size())
    {
        size_t nEnd = aList.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = aList.size();
        std::string aEntry = aList.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        size_t nBar = aEntry.find('|');
        std::string aURL = aEntry.substr(0, nBar);
        std::string aTarget = nBar == std::string::npos ? std::string() : aEntry.substr(nBar + 1);
        QelSharedMemoryStream aIn(256, 256);
        WriteText(aIn, aURL);
        WriteText(aIn, aTarget);
        int32_t nResult = 0;
        bool bSent = rServer.CallService(rService, 1, aIn, nResult);
        Log("loadurl " + aURL + " -> " + (bSent ? std::to_string(nResult) : std::string("broken")));
    }
}

// The service to ask for URLs once the open request is answered, when they are asked later.
bool gbAskLater = false;
QelGlobalName gaLaterService;

int URLDelay()
{
    const char* pDelay = std::getenv("EMBEDAPP_URL_DELAY");
    return pDelay ? std::atoi(pDelay) : -1;
}

void OpenDocument(QelIPCServer& rServer, QelSharedMemoryStream& rIn)
{
    int32_t nWindow = 0;
    rIn >> nWindow;
    std::string aFile, aURL, aFilter;
    if (!ReadText(rIn, aFile) || !ReadText(rIn, aURL) || !ReadText(rIn, aFilter))
    {
        Log("open malformed");
        return;
    }
    std::string aService = "none";
    QelGlobalName aId;
    bool bService = rIn.GetSize() - rIn.Tell() >= 16;
    if (bService)
    {
        rIn >> aId;
        aService = aId.GetHexName().GetStr();
    }
    struct stat aStat;
    long nBytes = ::stat(aFile.c_str(), &aStat) == 0 ? static_cast<long>(aStat.st_size) : -1;
    Log("open win=" + std::to_string(nWindow) + " file=" + aFile + " url=" + aURL + " filter=" + aFilter +
        " service=" + aService + " bytes=" + std::to_string(nBytes));
    if (!bService)
        return;
    if (URLDelay() >= 0)
    {
        gbAskLater = true;
        gaLaterService = aId;
    }
    else
        AskForURLs(rServer, aId);
}
}

int main(int argc, char** argv)
{
    if (const char* pLog = std::getenv("EMBEDAPP_LOG"))
        gpLog = std::fopen(pLog, "a");
    std::string aName = argc > 0 ? argv[0] : "";
    std::string aLine = "start " + aName;
    bool bEmbedding = false;
    for (int i = 1; i < argc; ++i)
    {
        aLine += std::string(" ") + argv[i];
        bEmbedding = bEmbedding || std::strcmp(argv[i], "/EMBEDDING") == 0;
    }
    Log(aLine);
    if (!bEmbedding)
    {
        std::fprintf(stderr, "embedapp: runs only when started for embedding (/EMBEDDING)\n");
        return 2;
    }

    size_t nSlash = aName.rfind('/');
    std::string aBase = nSlash == std::string::npos ? aName : aName.substr(nSlash + 1);
    QelGlobalName aClass;
    if (aBase == "vwriter3")
        aClass = QelGlobalName(0xE90B3DC2, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
    else if (aBase == "vcalc3")
        aClass = QelGlobalName(0xE90B3DC3, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
    else if (aBase == "vdraw3")
        aClass = QelGlobalName(0xE90B3DC4, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
    if (const char* pClass = std::getenv("EMBEDAPP_CLASS"))
        aClass.MakeId(pClass);

    const char* pMode = std::getenv("EMBEDAPP_MODE");
    std::string aMode = pMode ? pMode : "";
    if (aMode == "exit")
        return 1;
    if (aMode == "silent")
    {
        ::pause();
        return 1;
    }

    QelIPCServer aServer(aClass);
    if (!aServer.Open())
    {
        std::fprintf(stderr, "embedapp: not started by an IPC client\n");
        return 1;
    }
    uint32_t nRequest = 0;
    QelSharedMemoryStream aIn(4000, 4000);
    while (aServer.WaitRequest(nRequest, aIn))
    {
        if (nRequest == 0)
        {
            int32_t nWindow = 0, nX = 0, nY = 0, nWidth = 0, nHeight = 0;
            aIn >> nWindow >> nX >> nY >> nWidth >> nHeight;
            Log("wininfo win=" + std::to_string(nWindow) + " x=" + std::to_string(nX) + " y=" + std::to_string(nY) +
                " w=" + std::to_string(nWidth) + " h=" + std::to_string(nHeight));
        }
        else if (nRequest == 1)
            OpenDocument(aServer, aIn);
        else if (nRequest == 3)
        {
            int32_t nWindow = 0;
            aIn >> nWindow;
            Log("close win=" + std::to_string(nWindow));
        }
        else
            Log("request " + std::to_string(nRequest));
        aServer.Answer(true);
        if (gbAskLater)
        {
            gbAskLater = false;
            ::usleep(static_cast<useconds_t>(URLDelay()) * 1000);
            AskForURLs(aServer, gaLaterService);
        }
    }
    Log("bye");
    if (gpLog)
        std::fclose(gpLog);
    return 0;
}
