#ifndef PLUGIN_VELKAPP_HXX
#define PLUGIN_VELKAPP_HXX

#include <cstdint>

#include <qel/ipc/globname.hxx>
#include <tulk/string.hxx>

#include "velkplug.hxx"

// Requests to the embedded application.
constexpr uint32_t VELKREQ_WININFO = 0;
constexpr uint32_t VELKREQ_OPENDOC = 1;
constexpr uint32_t VELKREQ_CLOSE = 3;

constexpr uint16_t APP_PATH_MAX = 260;

// Chooses (when still undetermined), finds and starts the instance's application and connects
// to it. pExtension is null when the document has none. Answers 0 on success, 1 on failure.
int StartApplication(const char* pExtension, _PluginInstance* pInst);
// The program path of the instance's application from the suite configuration, into a buffer
// of APP_PATH_MAX bytes.
bool GetAppPath(char* pTarget, _PluginInstance* pInst);
void SendWinInfo(_PluginInstance* pInst);
void SendOpenDocument(_PluginInstance* pInst, const char* pFileName, const char* pURL);
void KillVelkViewWindow(_PluginInstance* pInst);
// Keeps a document that cannot be sent yet; sends a kept one when it can.
void KeepPendingDocument(_PluginInstance* pInst, const char* pFileName, const char* pURL);
void SendPendingDocument(_PluginInstance* pInst);
void DropPendingDocument(_PluginInstance* pInst);

const char* GetAppProgramName(VelkApp eApp);        // null for undetermined
QelGlobalName GetAppClassId(VelkApp eApp);

#endif
