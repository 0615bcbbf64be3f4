/*
 * Finds, starts and talks to the external application that shows an instance's document.
 * StartApplication settles which application it is, looks up its program path, closes an earlier
 * one, connects a new client and reports the window. The three requests share one path: CanSend
 * checks that window, client and stream exist, BeginRequest empties the shared stream, the fields
 * are written in a fixed order, and EndRequest hands the stream to the client. The state between
 * calls lives in _PluginInstance: the connection, the geometry last sent, and a document kept
 * until it can be sent.
 */
#include "velkapp.hxx"

#include <cstring>
#include <new>

#include <qel/ipc/apptype.hxx>
#include <qel/ipc/ipcclient.hxx>
#include <qel/ipc/shmstream.hxx>
#include <tulk/config.hxx>

#include "npshell.hxx"
#include "plugserv.hxx"

// The name serves both as the file name that GetAppPath looks for and as the program name given to
// ApplicationType. Null for an undetermined application makes GetAppPath fail before the
// configuration is read.
const char* GetAppProgramName(VelkApp eApp)
{
    switch (eApp)
    {
        case VELKAPP_WRITER: return "vwriter3";
        case VELKAPP_CALC: return "vcalc3";
        case VELKAPP_DRAW: return "vdraw3";
        default: return nullptr;
    }
}

// The three ids differ only in their first number, which ends in DC2, DC3 and DC4.
// StartApplication passes the id to the client, so it must belong to the same application as the
// program path.
QelGlobalName GetAppClassId(VelkApp eApp)
{
    switch (eApp)
    {
        case VELKAPP_WRITER:
            return QelGlobalName(0xE90B3DC2, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
        case VELKAPP_CALC:
            return QelGlobalName(0xE90B3DC3, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
        case VELKAPP_DRAW:
            return QelGlobalName(0xE90B3DC4, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
        default:
            return QelGlobalName();
    }
}

// The browser keeps the window handle in a pointer-typed field, while requests carry it as a
// 32-bit number, so the upper bits of a wider pointer are dropped.
static int32_t WindowId(const NPWindow* pWindow)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pWindow->window));
}

// A request that fails this test is silently skipped. A window can arrive before the application
// is started, or the other way round, so callers need not know the order.
static bool CanSend(const _PluginInstance* pInst)
{
    return pInst && pInst->pWindow && pInst->pClient && pInst->pRequestStream;
}

// Every request starts an empty stream, so that no field of an earlier, longer request trails it.
static QelSharedMemoryStream& BeginRequest(_PluginInstance* pInst)
{
    pInst->pRequestStream->SetContents(nullptr, 0);
    return *pInst->pRequestStream;
}

// Writes a 32-bit length and then the text. Null and empty text both give just the length 0, so
// the reader must use the length to know whether text follows.
static void WriteText(QelSharedMemoryStream& rStream, const char* pText)
{
    size_t nLen = pText ? std::strlen(pText) : 0;
    rStream << static_cast<int32_t>(nLen);
    if (nLen)
        rStream << pText;
}

static void EndRequest(_PluginInstance* pInst, uint32_t nRequest)
{
    // Writing left the position at the end of the data, so it goes back to the start before the
    // stream is handed over.
    pInst->pRequestStream->Seek(0);
    pInst->pClient->Transact(nRequest, pInst->pRequestStream, nullptr);
}

bool GetAppPath(char* pTarget, _PluginInstance* pInst)
{
    // The zero fill also ends the string: the copy below adds no terminator, and a path of at most
    // 259 characters leaves the last byte zero. On failure the caller gets an empty string.
    std::memset(pTarget, 0, APP_PATH_MAX);
    const char* pName = GetAppProgramName(pInst->eApp);
    if (!pName)
        return false;
    Config aConfig(Config::GetConfigName(Config::GetDefDirectory(), "hox"));
    aConfig.SetGroup("VelkIPC2");
    for (uint16_t i = 0, n = aConfig.GetKeyCount(); i < n; ++i)
    {
        // Only the part before the first ';' counts. From "/opt/velk/vwriter3;x" the path is
        // "/opt/velk/vwriter3", its last slash is at 9, and the file name compared is "vwriter3".
        String aPath = aConfig.ReadKey(i).GetToken(0, ';');
        // The program itself must carry the name: a folder or a neighbour named like it
        // ("vwriter3-docs", ".../vwriter3/vcalc3") would start the wrong program.
        uint16_t nSlash = aPath.SearchBackward('/');
        String aFile = nSlash == STRING_NOTFOUND ? aPath : aPath.Copy(static_cast<uint16_t>(nSlash + 1));
        // An entry that is too long is passed over rather than cut, and the search goes on with
        // the next key.
        if (aFile != pName || aPath.Len() > APP_PATH_MAX - 1)
            continue;
        std::memcpy(pTarget, aPath.GetStr(), aPath.Len());
        return true;
    }
    return false;
}

// An application started before for this instance is closed first, and the new one is told the
// window as if for the first time.
static void DropApplication(_PluginInstance* pInst)
{
    if (!pInst->pClient && !pInst->pRequestStream)
        return;
    // The close request needs the client and the stream, so it goes out before they are deleted.
    // Without a window nothing is sent, but both are still deleted.
    KillVelkViewWindow(pInst);
    delete pInst->pClient;
    pInst->pClient = nullptr;
    delete pInst->pRequestStream;
    pInst->pRequestStream = nullptr;
    pInst->bFirstWindow = true;
    pInst->nX = pInst->nY = pInst->nWidth = pInst->nHeight = 0;
}

int StartApplication(const char* pExtension, _PluginInstance* pInst)
{
    if (pInst->eApp == VELKAPP_UNKNOWN)
    {
        if (!pExtension)
            return 1;
        String aExt(pExtension);
        aExt.ToUpper();
        // The extension was turned to upper case, so "vkt" matches as well. HTML is recognised by
        // its MIME type, whatever its extension, and goes to the writer.
        if (aExt == "VKT" || std::strcmp(pInst->aMimeType, "text/html") == 0)
            pInst->eApp = VELKAPP_WRITER;
        else if (aExt == "VKG")
            pInst->eApp = VELKAPP_DRAW;
        else
            return 1;
        if (pInst->pServiceMgr)
            pInst->pServiceMgr->SetApplication(pInst->eApp);
    }

    char aPath[APP_PATH_MAX];
    // The path is looked up before the old application is dropped, so a failed lookup leaves a
    // running one connected.
    if (!GetAppPath(aPath, pInst))
        return 1;

    DropApplication(pInst);
    ApplicationType aType(String(aPath), String(GetAppProgramName(pInst->eApp)), String("/EMBEDDING"),
                          String(), String());
    pInst->pClient = new (std::nothrow) QelIPCClient(GetAppClassId(pInst->eApp), aType);
    pInst->pRequestStream = new (std::nothrow) QelSharedMemoryStream(4000, 4000);
    // If only one of the two was created, it stays in the instance, and the DropApplication of the
    // next start deletes it.
    if (!pInst->pClient || !pInst->pRequestStream)
        return 1;
    pInst->pClient->SetServiceMgr(pInst->pServiceMgr);
    if (!pInst->pClient->Connect())
        return 1;
    // A window that came before the application was connected has not been reported yet. Without a
    // window this does nothing, and the report waits for a later call.
    SendWinInfo(pInst);
    return 0;
}

void SendWinInfo(_PluginInstance* pInst)
{
    if (!CanSend(pInst))
        return;
    const NPWindow* pWindow = pInst->pWindow;
    int32_t nX = pWindow->x;
    int32_t nY = pWindow->y;
    int32_t nWidth = static_cast<int32_t>(pWindow->width);
    int32_t nHeight = static_cast<int32_t>(pWindow->height);
    bool bSend;
    // The first report goes out even if the geometry equals the stored one, which is all zeros
    // after DropApplication. While the application is undetermined the flag stays set and only a
    // change of geometry counts.
    if (pInst->bFirstWindow && pInst->eApp != VELKAPP_UNKNOWN)
    {
        bSend = true;
        pInst->bFirstWindow = false;
    }
    else
        bSend = nX != pInst->nX || nY != pInst->nY || nWidth != pInst->nWidth || nHeight != pInst->nHeight;
    if (!bSend)
        return;
    QelSharedMemoryStream& rStream = BeginRequest(pInst);
    rStream << WindowId(pWindow) << nX << nY << nWidth << nHeight;
    EndRequest(pInst, VELKREQ_WININFO);
    // The geometry is stored only after sending, so it stays the one last reported and a repeated
    // call with the same values sends nothing.
    pInst->nX = nX;
    pInst->nY = nY;
    pInst->nWidth = nWidth;
    pInst->nHeight = nHeight;
}

void SendOpenDocument(_PluginInstance* pInst, const char* pFileName, const char* pURL)
{
    if (!CanSend(pInst))
        return;
    QelSharedMemoryStream& rStream = BeginRequest(pInst);
    rStream << WindowId(pInst->pWindow);
    // Without a local file the URL stands in for the file name, so the application then receives
    // the URL twice.
    WriteText(rStream, pFileName ? pFileName : pURL);
    WriteText(rStream, pURL);
    WriteText(rStream, pInst->aFilter);
    // The service id is the last field and is left out only when bUseApp is set and the
    // application is undetermined, so leaving it out does not shift the fields before it.
    if (!(pInst->bUseApp && pInst->eApp == VELKAPP_UNKNOWN))
        rStream << PlugServer::GetServiceId(pInst->eApp, pInst->bUseApp);
    EndRequest(pInst, VELKREQ_OPENDOC);
}

void KillVelkViewWindow(_PluginInstance* pInst)
{
    if (!CanSend(pInst))
        return;
    QelSharedMemoryStream& rStream = BeginRequest(pInst);
    rStream << WindowId(pInst->pWindow);
    EndRequest(pInst, VELKREQ_CLOSE);
    pInst->pClient->Disconnect();
    pInst->pClient->DeleteClient();
}

// Null stays null, and a failed allocation gives null too. The copy includes the terminator and
// must be released with NPN_MemFree.
static char* CopyToBrowserMemory(const char* pText)
{
    if (!pText)
        return nullptr;
    size_t nLen = std::strlen(pText);
    char* pCopy = static_cast<char*>(NPN_MemAlloc(static_cast<uint32_t>(nLen + 1)));
    if (pCopy)
        std::memcpy(pCopy, pText, nLen + 1);
    return pCopy;
}

void DropPendingDocument(_PluginInstance* pInst)
{
    NPN_MemFree(pInst->pPendingFile);
    NPN_MemFree(pInst->pPendingURL);
    // Cleared pointers keep a later drop from freeing the strings twice and tell
    // SendPendingDocument that nothing is kept.
    pInst->pPendingFile = nullptr;
    pInst->pPendingURL = nullptr;
}

void KeepPendingDocument(_PluginInstance* pInst, const char* pFileName, const char* pURL)
{
    // Only one document is kept, so a newer one replaces the older. The arguments must not be the
    // kept strings themselves, since these are freed before the copies are made.
    DropPendingDocument(pInst);
    pInst->pPendingFile = CopyToBrowserMemory(pFileName);
    pInst->pPendingURL = CopyToBrowserMemory(pURL);
}

void SendPendingDocument(_PluginInstance* pInst)
{
    if (!CanSend(pInst) || (!pInst->pPendingFile && !pInst->pPendingURL))
        return;
    SendOpenDocument(pInst, pInst->pPendingFile, pInst->pPendingURL);
    // Dropped once handed to SendOpenDocument, so a second call does not open the document again.
    // When sending is not possible the function returns earlier and the document stays kept.
    DropPendingDocument(pInst);
}
