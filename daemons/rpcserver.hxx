// Start-up, dispatch and server loop shared by both daemons. TCP connections reach the RPC
// library through the record gate, which closes those that stall or bring no call; a connection
// is accepted only under a descriptor that select can watch.
#ifndef DAEMONS_RPCSERVER_HXX
#define DAEMONS_RPCSERVER_HXX

#include <rpc/rpc.h>

#include "recordgate.hxx"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/select.h>

typedef void (*Dispatcher)(struct svc_req*, SVCXPRT*);

// A server procedure in the generated shape: the decoded argument in, a pointer to a static
// result out (null sends no reply).
typedef char* (*Procedure)(char*, struct svc_req*);

// A procedure of the generated shape called as a Procedure, with its own argument type.
template <typename F> struct ProcedureCall;
template <typename R, typename A> struct ProcedureCall<R* (*)(A*, struct svc_req*)>
{
    template <R* (*F)(A*, struct svc_req*)> static char* Call(char* pArgument, struct svc_req* pRequest)
    {
        return reinterpret_cast<char*>(F(reinterpret_cast<A*>(pArgument), pRequest));
    }
};
template <auto F> char* CallProcedure(char* pArgument, struct svc_req* pRequest)
{
    return ProcedureCall<decltype(F)>::template Call<F>(pArgument, pRequest);
}

// One procedure as its dispatcher serves it.
struct RpcProcedure
{
    xdrproc_t pArgProc = nullptr;
    xdrproc_t pResultProc = nullptr;
    Procedure pLocal = nullptr;
    // The procedure changes what the daemon keeps about this host's processes: a caller from
    // another host gets pRefused (null: no reply) and the procedure does not run.
    bool bLocalCallersOnly = false;
    char* pRefused = nullptr;
};

// The whole of a dispatcher once it has found the procedure (null: none of that number):
// decode the argument into the caller's buffer, run the procedure, answer, free.
void ServeCall(SVCXPRT* pTransport, struct svc_req* pRequest, const RpcProcedure* pProcedure,
               void* pArgument, size_t nArgumentSize);

// What a daemon watches besides the RPC library's sockets.
struct ServerHooks
{
    // Serves what is ready of the daemon's own; true leaves the RPC sockets for the next pass.
    bool (*pServeFirst)(const fd_set& rReady) = nullptr;
    // A descriptor of the set was found closed under the loop.
    void (*pForget)(int fd) = nullptr;
};

class RpcServer
{
public:
    // pName prefixes the messages on standard error.
    void SetName(const char* pName) { mpName = pName; }
    const char* Name() const { return mpName; }
    void SetHooks(const ServerHooks& rHooks) { maHooks = rHooks; }

    // The start-up sequence: pmap_unset, then a UDP and a TCP transport on any free socket,
    // each registered with pDispatch. pNames names the program in the messages ("VELKVIEW,
    // VELKVIEWVERS"); every failure writes its message and ends the process with status 1.
    // TCP calls of more than nMaxRecord bytes are refused.
    void Start(rpcprog_t nProgram, rpcvers_t nVersion, Dispatcher pDispatch, const char* pNames,
               uint32_t nMaxRecord);

    // One pass: select (at most until pTimeout, when given), then the daemon's own descriptors
    // or the RPC sockets. Answers false when select failed for good.
    bool ServeOnce(const struct timeval* pTimeout);
    // Passes until select fails for good.
    void Run();

    // select's width: the descriptor table size, never more than an fd_set holds.
    int Width();

private:
    int LowestFree() const;
    void Accept();
    void ForgetClosed();

    const char* mpName = "rpc";
    ServerHooks maHooks{};
    int mnWidth = 0;
    int mnListener = -1;
    std::unique_ptr<RecordGate> mpGate;
};

// The one server of the process.
RpcServer& rpc_server();

#endif
