#ifndef PLUGIN_VELKPLUG_HXX
#define PLUGIN_VELKPLUG_HXX

#include <cstdint>

#include <npapi/npapi.hxx>

class PlugServer;
class QelIPCClient;
class QelSharedMemoryStream;

enum VelkApp : uint16_t
{
    VELKAPP_WRITER = 1,
    VELKAPP_CALC = 2,
    VELKAPP_DRAW = 3,
    VELKAPP_UNKNOWN = 4
};

constexpr uint16_t PLUGIN_TEXT_MAX = 100;

// One plug-in instance; allocated and freed with the browser's allocator, so it holds only
// plain data and pointers to the objects it owns.
struct _PluginInstance
{
    NPWindow* pWindow;
    uint16_t nMode;
    char aMimeType[PLUGIN_TEXT_MAX + 1];
    char aFilter[PLUGIN_TEXT_MAX + 1];
    PlugServer* pServiceMgr;
    QelIPCClient* pClient;
    QelSharedMemoryStream* pRequestStream;
    VelkApp eApp;
    uint8_t bUseApp;
    uint8_t bFirstWindow;
    int32_t nX;
    int32_t nY;
    int32_t nWidth;
    int32_t nHeight;
    // A document handed over before the window was known: its file name and URL, from the
    // browser's allocator, sent once the window comes.
    char* pPendingFile;
    char* pPendingURL;
};

#endif
