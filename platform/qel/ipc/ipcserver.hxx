#ifndef QEL_IPC_IPCSERVER_HXX
#define QEL_IPC_IPCSERVER_HXX

#include <cstdint>
#include <memory>
#include <vector>

#include <qel/ipc/globname.hxx>
#include <qel/ipc/shmstream.hxx>

class IPCConnection;

// The application's end of the wire (see ipcconn.hxx): an application started by a QelIPCClient
// opens it, announces its class, then serves requests one at a time.
class QelIPCServer
{
public:
    explicit QelIPCServer(const QelGlobalName& rClassId);
    ~QelIPCServer();
    QelIPCServer(const QelIPCServer&) = delete;
    QelIPCServer& operator=(const QelIPCServer&) = delete;

    // Takes the descriptor named by QEL_IPC_FD (and removes the variable, so that programs this
    // one starts don't inherit it) and sends HELLO. False when the process wasn't started by a
    // client.
    bool Open();
    bool IsOpen() const;

    // The next request: false when the client said BYE or the wire broke.
    bool WaitRequest(uint32_t& rRequest, QelSharedMemoryStream& rIn);
    bool Answer(bool bHandled, QelSharedMemoryStream* pOut = nullptr);

    // Asks the client's process for service rId to serve request nRequest; rResult is the
    // service's answer (0 when the client knows no such service). False when the wire broke.
    // The call may be made at any time: a request of the client's that crossed it on the wire
    // is kept for the next WaitRequest.
    bool CallService(const QelGlobalName& rId, uint32_t nRequest, QelSharedMemoryStream& rIn,
                     int32_t& rResult, QelSharedMemoryStream* pOut = nullptr);

private:
    QelGlobalName maClassId;
    std::unique_ptr<IPCConnection> mpConnection;
    std::vector<struct IPCFrame> maCrossed;   // oldest first
};

#endif
