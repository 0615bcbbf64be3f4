#ifndef QEL_IPC_IPCSVC_HXX
#define QEL_IPC_IPCSVC_HXX

#include <cstdint>

#include <qel/ipc/globname.hxx>
#include <qel/ipc/shmstream.hxx>

class QelIPCService;

// Offers services that a connected application may ask for by identifier. A manager is known to
// the IPC layer from construction to destruction (see QelIPCClient::SetServiceMgr for how a
// connection picks its manager).
class QelIPCServiceMgr
{
public:
    QelIPCServiceMgr();
    virtual ~QelIPCServiceMgr();
    QelIPCServiceMgr(const QelIPCServiceMgr&) = delete;
    QelIPCServiceMgr& operator=(const QelIPCServiceMgr&) = delete;

    // The service with the identifier; null when this manager offers none by it.
    virtual QelIPCService* GetObject(const QelGlobalName& rId);

    // The service of the most recently made manager that offers one by the identifier.
    static QelIPCService* FindService(const QelGlobalName& rId);
};

// One service. Request serves request number nRequest, reading its fields from rIn (positioned
// at 0) and writing any answer into rOut; it answers 1 when the request was handled.
class QelIPCService
{
public:
    explicit QelIPCService(QelIPCServiceMgr* pMgr) : mpMgr(pMgr) {}
    virtual int32_t Request(uint32_t nRequest, QelSharedMemoryStream& rIn, QelSharedMemoryStream& rOut);
    virtual void NotifyLock(bool bLock);
    virtual ~QelIPCService();
    QelIPCService(const QelIPCService&) = delete;
    QelIPCService& operator=(const QelIPCService&) = delete;

    QelIPCServiceMgr* GetServiceMgr() const { return mpMgr; }

private:
    QelIPCServiceMgr* mpMgr;
};

#endif
