/*
 * Connects the browser and the plug-in through the NPAPI tables. NP_GetEntryPoints hands out the
 * NPP_ functions, NP_Initialize copies the browser's table, and the NPN_ wrappers call through
 * that copy. Between NP_Shutdown and the next NP_Initialize the wrappers fail quietly or return an
 * error.
 */
#include "npshell.hxx"

#include <algorithm>
#include <cstddef>
#include <cstring>

// The browser's table, kept between NP_Initialize and NP_Shutdown.
static NPNetscapeFuncs gBrowserFuncs;
static bool gbBrowserFuncs = false;

extern "C" {

NPError NP_GetEntryPoints(NPPluginFuncs* pFuncs)
{
    if (!pFuncs)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    // Entries not set below stay null.
    std::memset(pFuncs, 0, sizeof(NPPluginFuncs));
    pFuncs->size = sizeof(NPPluginFuncs);
    // Major version in the high byte, minor in the low one; NP_Initialize takes the browser's
    // version apart the same way.
    pFuncs->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    pFuncs->newp = NPP_New;
    pFuncs->destroy = NPP_Destroy;
    pFuncs->setwindow = NPP_SetWindow;
    pFuncs->newstream = NPP_NewStream;
    pFuncs->destroystream = NPP_DestroyStream;
    pFuncs->asfile = NPP_StreamAsFile;
    pFuncs->writeready = NPP_WriteReady;
    pFuncs->write = NPP_Write;
    pFuncs->print = NPP_Print;
    pFuncs->event = nullptr;
    return NPERR_NO_ERROR;
}

NPError NP_Initialize(NPNetscapeFuncs* pBrowserFuncs)
{
    if (!pBrowserFuncs)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    if ((pBrowserFuncs->version >> 8) > NP_VERSION_MAJOR)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    // The table must reach at least as far as the last entry the plug-in calls.
    if (pBrowserFuncs->size < offsetof(NPNetscapeFuncs, memfree) + sizeof(pBrowserFuncs->memfree))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    std::memset(&gBrowserFuncs, 0, sizeof(gBrowserFuncs));
    // Copies the smaller of both sizes: entries that a shorter table lacks stay null, and those
    // beyond this structure are dropped.
    std::memcpy(&gBrowserFuncs, pBrowserFuncs,
                std::min<size_t>(pBrowserFuncs->size, sizeof(gBrowserFuncs)));
    // Set before NPP_Initialize, so that the NPN_ wrappers already work inside it.
    gbBrowserFuncs = true;
    return NPP_Initialize();
}

NPError NP_Shutdown()
{
    // Called while the browser's table can still be used.
    NPP_Shutdown();
    std::memset(&gBrowserFuncs, 0, sizeof(gBrowserFuncs));
    gbBrowserFuncs = false;
    return NPERR_NO_ERROR;
}

void* GetDLLInstance()
{
    return nullptr;
}

void* NPN_MemAlloc(uint32_t nSize)
{
    // Null before NP_Initialize as well as when the browser has no memory; callers must check.
    return gbBrowserFuncs && gBrowserFuncs.memalloc ? gBrowserFuncs.memalloc(nSize) : nullptr;
}

void NPN_MemFree(void* p)
{
    if (p && gbBrowserFuncs && gBrowserFuncs.memfree)
        gBrowserFuncs.memfree(p);
}

NPError NPN_GetURL(NPP pInstance, const char* pURL, const char* pTarget)
{
    if (!gbBrowserFuncs || !gBrowserFuncs.geturl)
        return NPERR_GENERIC_ERROR;
    return gBrowserFuncs.geturl(pInstance, pURL, pTarget);
}
}
