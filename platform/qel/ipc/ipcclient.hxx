#ifndef QEL_IPC_IPCCLIENT_HXX
#define QEL_IPC_IPCCLIENT_HXX

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include <qel/ipc/apptype.hxx>
#include <qel/ipc/globname.hxx>
#include <qel/ipc/shmstream.hxx>

class IPCConnection;
class QelIPCServiceMgr;

// Starts an application and sends it requests (the wire is described in ipcconn.hxx).
//
// Connect starts the program at the application type's path with its program name as argv[0]
// and its arguments, hands it one end of a socketpair and waits for its HELLO; the connection
// stands when the application announces the class identifier this client was made with. A
// program that cannot be started, ends, stays silent for the connect timeout or announces
// another class fails the Connect (the program is stopped).
//
// While connected, the connection is watched from the toolkit's event loop: a SERVICE request
// that the application sends on its own, outside a Transact, is served when the loop runs.
//
// Every call is safe in every state: after a failed Connect, a Disconnect or a DeleteClient,
// Transact answers false and sends nothing, and Disconnect and DeleteClient do nothing more.
class QelIPCClient
{
public:
    QelIPCClient(const QelGlobalName& rClassId, const ApplicationType& rAppType);
    ~QelIPCClient();                       // DeleteClient
    QelIPCClient(const QelIPCClient&) = delete;
    QelIPCClient& operator=(const QelIPCClient&) = delete;

    bool Connect();
    bool IsConnected() const;
    // Sends request nRequest with the whole of pRequest (nothing when null) and waits for the
    // answer; the answer's bytes go into pAnswer (positioned at 0) when one is given. Answers
    // true when the application answered that it handled the request. An application that
    // breaks the wire or doesn't answer within the answer timeout is disconnected.
    bool Transact(uint32_t nRequest, QelSharedMemoryStream* pRequest, QelSharedMemoryStream* pAnswer = nullptr);
    // Tells the application to end and closes the wire.
    void Disconnect();
    // Disconnects, then waits a moment for the application to end and stops it if it doesn't.
    void DeleteClient();

    // The manager whose services the application may ask for over this connection; without one,
    // the most recent manager of the process that offers the identifier answers.
    void SetServiceMgr(QelIPCServiceMgr* pMgr) { mpServiceMgr = pMgr; }

    const QelGlobalName& GetClassId() const { return maClassId; }
    const ApplicationType& GetApplicationType() const { return maAppType; }
    pid_t GetProcessId() const { return mnPid; }

    // Milliseconds; for callers and tests that need other bounds than the defaults (10 s, 30 s).
    void SetTimeouts(int nConnectMs, int nAnswerMs);

private:
    bool Launch();
    void ServeService(const struct IPCFrame& rFrame);
    // From the event loop: the connection is readable outside a Transact.
    void ServeIncoming();
    void StopWatching();
    void Reap(bool bGrace);

    QelGlobalName maClassId;
    ApplicationType maAppType;
    std::unique_ptr<IPCConnection> mpConnection;
    QelIPCServiceMgr* mpServiceMgr = nullptr;
    pid_t mnPid = -1;
    bool mbConnected = false;
    // In a Transact or serving a service: a service must not transact on this connection then,
    // the application waits for its service answer.
    bool mbInTransact = false;
    int mnWatchedFd = -1;
    int mnConnectTimeout = 10000;
    int mnAnswerTimeout = 30000;
};

#endif
