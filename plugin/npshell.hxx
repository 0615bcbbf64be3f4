/*
 * Declares both sides of the browser plug-in interface with C linkage, so that the exported
 * functions keep plain names the browser can look up. NP_Initialize takes the browser's table and
 * has to succeed before the forwarders have anything to call. NPP_New then opens an instance, and
 * the same NPP accompanies the window, stream and event calls until NPP_Destroy.
 */
#ifndef PLUGIN_NPSHELL_HXX
#define PLUGIN_NPSHELL_HXX

#include <npapi/npapi.hxx>

// The plug-in's side of the interface, called by the browser through the entry table, and the
// forwarders through which the plug-in calls the browser.
extern "C" {

NP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* pFuncs);
NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* pBrowserFuncs);
NP_EXPORT NPError NP_Shutdown();
NP_EXPORT void* GetDLLInstance();

NP_EXPORT NPError NPP_Initialize();
NP_EXPORT void NPP_Shutdown();
NP_EXPORT NPError NPP_New(NPMIMEType pPluginType, NPP pInstance, uint16_t nMode, int16_t nArgc,
                          char* pArgn[], char* pArgv[], NPSavedData* pSaved);
NP_EXPORT NPError NPP_Destroy(NPP pInstance, NPSavedData** ppSave);
NP_EXPORT NPError NPP_SetWindow(NPP pInstance, NPWindow* pWindow);
NP_EXPORT NPError NPP_NewStream(NPP pInstance, NPMIMEType pType, NPStream* pStream, NPBool bSeekable,
                                uint16_t* pStreamType);
NP_EXPORT NPError NPP_DestroyStream(NPP pInstance, NPStream* pStream, NPReason nReason);
NP_EXPORT void NPP_StreamAsFile(NPP pInstance, NPStream* pStream, const char* pFileName);
NP_EXPORT int32_t NPP_WriteReady(NPP pInstance, NPStream* pStream);
NP_EXPORT int32_t NPP_Write(NPP pInstance, NPStream* pStream, int32_t nOffset, int32_t nLen, void* pBuffer);
NP_EXPORT void NPP_Print(NPP pInstance, NPPrint* pPrint);
NP_EXPORT int16_t NPP_HandleEvent(NPP pInstance, void* pEvent);

// Gives null while no browser table is held, for example after NP_Initialize refused one. A block
// from here goes back through NPN_MemFree.
void* NPN_MemAlloc(uint32_t nSize);
void NPN_MemFree(void* p);
NPError NPN_GetURL(NPP pInstance, const char* pURL, const char* pTarget);
}

#endif
