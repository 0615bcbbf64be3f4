#ifndef PLUGIN_PLUGSERV_HXX
#define PLUGIN_PLUGSERV_HXX

#include <npapi/npapi.hxx>
#include <qel/ipc/ipcsvc.hxx>
#include <tulk/string.hxx>

#include "velkplug.hxx"

class PlugService;

// The services an embedded application may ask an instance for: one, the loading of URLs.
class PlugServer : public QelIPCServiceMgr
{
public:
    PlugServer(VelkApp eApp, bool bUseApp, NPP pInstance);
    ~PlugServer() override;

    QelIPCService* GetObject(const QelGlobalName& rId) override;

    // The application chosen after construction (from the document's extension).
    void SetApplication(VelkApp eApp) { meApp = eApp; }

    // The identifier under which the instance offers its service; null when it offers none
    // (use-application with the application still undetermined).
    static QelGlobalName GetServiceId(VelkApp eApp, bool bUseApp);

private:
    VelkApp meApp;
    bool mbUseApp;
    PlugService* mpService;
};

class PlugService : public QelIPCService
{
public:
    PlugService(PlugServer* pMgr, NPP pInstance);
    int32_t Request(uint32_t nRequest, QelSharedMemoryStream& rIn, QelSharedMemoryStream& rOut) override;
    ~PlugService() override;

    // Whether a URL an application asks for may be handed to the browser: relative URLs and
    // those of the schemes http, https, ftp and mailto, without control characters.
    static bool IsURLAllowed(const String& rURL);
    static bool IsTargetAllowed(const String& rTarget);

private:
    NPP mpInstance;
};

constexpr uint32_t PLUGREQ_LOADURL = 1;

#endif
