/*
 * Implements the plug-in side of NPAPI: each embedded object gets a _PluginInstance, kept in the
 * browser's pdata from NPP_New to NPP_Destroy. A new stream starts the application chosen by the
 * URL's extension or the "useapp" attribute, and the browser is asked to deliver the document as a
 * file. Window and file may arrive in either order; when the file comes first and the client is
 * connected, the document is kept until NPP_SetWindow.
 */
#include "npshell.hxx"

#include <strings.h>

#include <cstring>
#include <new>

#include <qel/ipc/ipcclient.hxx>
#include <qel/ipc/shmstream.hxx>
#include <tulk/string.hxx>
#include <tulk/urlobj.hxx>

#include "plugserv.hxx"
#include "velkapp.hxx"
#include "velkplug.hxx"

static _PluginInstance* GetInstance(NPP pInstance)
{
    return static_cast<_PluginInstance*>(pInstance->pdata);
}

// At most PLUGIN_TEXT_MAX characters; the target holds PLUGIN_TEXT_MAX + 1 bytes.
static void CopyText(char* pTarget, const char* pSource)
{
    // strncpy writes no terminator when the source fills the limit, so the zeroed last byte has to
    // end the text.
    std::memset(pTarget, 0, PLUGIN_TEXT_MAX + 1);
    if (pSource)
        std::strncpy(pTarget, pSource, PLUGIN_TEXT_MAX);
}

static VelkApp AppForMimeType(const char* pType)
{
    if (!pType)
        return VELKAPP_UNKNOWN;
    // The comparison ignores case; null and other types give VELKAPP_UNKNOWN.
    if (strcasecmp(pType, "application/x-velkwriter") == 0)
        return VELKAPP_WRITER;
    if (strcasecmp(pType, "application/x-velkcalc") == 0)
        return VELKAPP_CALC;
    if (strcasecmp(pType, "application/x-velkdraw") == 0)
        return VELKAPP_DRAW;
    return VELKAPP_UNKNOWN;
}

extern "C" {

NPError NPP_Initialize()
{
    return NPERR_NO_ERROR;
}

void NPP_Shutdown() {}

NPError NPP_New(NPMIMEType pPluginType, NPP pInstance, uint16_t nMode, int16_t nArgc, char* pArgn[],
                char* pArgv[], NPSavedData*)
{
    if (!pInstance)
        return NPERR_INVALID_INSTANCE_ERROR;
    // The record comes from the browser's allocator and runs no constructor. The memset below
    // stands in for one, and the memory must go back through NPN_MemFree, not delete.
    _PluginInstance* pInst = static_cast<_PluginInstance*>(NPN_MemAlloc(sizeof(_PluginInstance)));
    if (!pInst)
        return NPERR_OUT_OF_MEMORY_ERROR;
    std::memset(pInst, 0, sizeof(_PluginInstance));
    pInst->nMode = nMode;
    CopyText(pInst->aMimeType, pPluginType);
    CopyText(pInst->aFilter, nullptr);
    pInst->eApp = VELKAPP_UNKNOWN;
    pInst->bUseApp = false;
    pInst->bFirstWindow = true;

    // The first attribute is the browser's own and is not looked at.
    for (int16_t i = 1; i < nArgc && pArgn && pArgv; ++i)
    {
        const char* pName = pArgn[i];
        const char* pValue = pArgv[i];
        if (!pName)
            continue;
        if (strcasecmp(pName, "filter") == 0)
        {
            // A filter that is too long is ignored as a whole instead of being cut, which leaves
            // aFilter empty.
            if (pValue && std::strlen(pValue) <= PLUGIN_TEXT_MAX)
                CopyText(pInst->aFilter, pValue);
        }
        else if (strcasecmp(pName, "useapp") == 0)
        {
            // The attribute's presence alone sets the flag; its value matters only when it is one
            // of the known MIME types.
            pInst->bUseApp = true;
            VelkApp eApp = AppForMimeType(pValue);
            if (eApp != VELKAPP_UNKNOWN)
                pInst->eApp = eApp;
        }
    }

    // Created after the attributes are read, because it takes eApp and bUseApp from them. The
    // nothrow form turns lack of memory into an error code for the browser; pdata is not set in
    // that case.
    pInst->pServiceMgr = new (std::nothrow) PlugServer(pInst->eApp, pInst->bUseApp, pInstance);
    if (!pInst->pServiceMgr)
    {
        NPN_MemFree(pInst);
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    pInstance->pdata = pInst;
    return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP pInstance, NPSavedData**)
{
    if (!pInstance)
        return NPERR_INVALID_INSTANCE_ERROR;
    _PluginInstance* pInst = GetInstance(pInstance);
    // No record is attached, for example after an earlier destroy, so there is nothing to release.
    if (!pInst)
        return NPERR_NO_ERROR;
    // Both helpers run while the record still has its client, stream and server object. The record
    // itself is freed last, and pdata is cleared so that later calls find no instance.
    KillVelkViewWindow(pInst);
    DropPendingDocument(pInst);
    delete pInst->pClient;
    pInst->pClient = nullptr;
    delete pInst->pRequestStream;
    pInst->pRequestStream = nullptr;
    delete pInst->pServiceMgr;
    pInst->pServiceMgr = nullptr;
    NPN_MemFree(pInst);
    pInstance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP pInstance, NPWindow* pWindow)
{
    if (!pInstance)
        return NPERR_INVALID_INSTANCE_ERROR;
    _PluginInstance* pInst = GetInstance(pInstance);
    if (!pWindow || !pInst)
        return NPERR_GENERIC_ERROR;
    // A null handle means that the browser has taken the window away; the view is killed only if a
    // window had been given before.
    if (!pWindow->window)
    {
        if (pInst->pWindow)
            KillVelkViewWindow(pInst);
        return NPERR_NO_ERROR;
    }
    // Stored before the helpers run, as they receive nothing but the record. SendPendingDocument
    // then handles a document that NPP_StreamAsFile had to keep.
    pInst->pWindow = pWindow;
    SendWinInfo(pInst);
    SendPendingDocument(pInst);
    return NPERR_NO_ERROR;
}

NPError NPP_NewStream(NPP pInstance, NPMIMEType, NPStream* pStream, NPBool, uint16_t* pStreamType)
{
    if (!pInstance || !GetInstance(pInstance))
        return NPERR_INVALID_INSTANCE_ERROR;
    // Asks the browser to save the stream to a file and report its name through NPP_StreamAsFile.
    if (pStreamType)
        *pStreamType = NP_ASFILE;
    _PluginInstance* pInst = GetInstance(pInstance);

    // A last name without a dot has no extension, like a URL without a last name: the
    // application then comes from "useapp" or not at all.
    String aExtension;
    bool bExtension = false;
    if (pStream && pStream->url)
    {
        INetURLObject aURL{String(pStream->url)};
        String aLastName = aURL.HasPath() ? aURL.GetLastName() : String();
        uint16_t nDot = aLastName.Len() ? aLastName.SearchBackward('.') : STRING_NOTFOUND;
        if (nDot != STRING_NOTFOUND)
        {
            // "report.v2.sdw" gives "sdw". A name ending in a dot gives an empty extension, which
            // is passed on as "" and not as null.
            aExtension = aLastName.Copy(static_cast<uint16_t>(nDot + 1));
            bExtension = true;
        }
    }
    // Any result but 0 refuses the stream.
    if (StartApplication(bExtension ? aExtension.GetStr() : nullptr, pInst) != 0)
        return NPERR_INVALID_INSTANCE_ERROR;
    return NPERR_NO_ERROR;
}

int32_t NPP_WriteReady(NPP, NPStream*)
{
    // A large fixed amount, so the browser need not hold data back.
    return 0x0FFFFFFF;
}

int32_t NPP_Write(NPP, NPStream*, int32_t, int32_t nLen, void*)
{
    // Claims all bytes as consumed without looking at them; the content is taken from the saved
    // file.
    return nLen;
}

NPError NPP_DestroyStream(NPP pInstance, NPStream*, NPReason)
{
    if (!pInstance)
        return NPERR_INVALID_INSTANCE_ERROR;
    return NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP pInstance, NPStream* pStream, const char* pFileName)
{
    if (!pInstance || !GetInstance(pInstance))
        return;
    _PluginInstance* pInst = GetInstance(pInstance);
    // Keeping the document makes sense only with a connected client. With a window, or without
    // such a client, it goes to SendOpenDocument at once.
    const char* pURL = pStream ? pStream->url : nullptr;
    // The browser may finish the stream before it gives the window; the document is opened
    // when the window comes rather than never.
    if (!pInst->pWindow && pInst->pClient && pInst->pClient->IsConnected())
        KeepPendingDocument(pInst, pFileName, pURL);
    else
        SendOpenDocument(pInst, pFileName, pURL);
}

void NPP_Print(NPP, NPPrint*) {}

int16_t NPP_HandleEvent(NPP, void*)
{
    // 0 tells the browser that the event was not handled.
    return 0;
}
}
