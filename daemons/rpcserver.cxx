#include "rpcserver.hxx"

#include "localpeer.hxx"
#include "xdrproc.hxx"

#include <rpc/pmap_clnt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// pName says which daemon failed: both may be started from one terminal.
[[noreturn]] void Fail(const char* pName, const char* pFormat, const char* pNames)
{
    fprintf(stderr, "%s: ", pName);
    fprintf(stderr, pFormat, pNames);
    fputc('\n', stderr);
    exit(1);
}

sockaddr_in Loopback(unsigned short nPort)
{
    sockaddr_in aAddress{};
    aAddress.sin_family = AF_INET;
    aAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    aAddress.sin_port = htons(nPort);
    return aAddress;
}

// The port this host's portmapper has for the program over nProtocol, 0 when none.
unsigned short RegisteredPort(rpcprog_t nProgram, rpcvers_t nVersion, int nProtocol)
{
    sockaddr_in aPortmapper = Loopback(0);
    return pmap_getport(&aPortmapper, nProgram, nVersion, nProtocol);
}

// Whether a server of the program answers its null procedure at nPort. Where a daemon that is
// gone left its registration, the connection is refused or the call times out.
bool AnswersAt(rpcprog_t nProgram, rpcvers_t nVersion, int nProtocol, unsigned short nPort)
{
    sockaddr_in aAddress = Loopback(nPort);
    int nSocket = RPC_ANYSOCK;
    // A running daemon may be busy with a forwarded call, which takes up to 25 seconds; over
    // UDP a server that is gone stays silent, so the wait there is short.
    struct timeval aWait{ nProtocol == IPPROTO_TCP ? 30 : 3, 0 };
    CLIENT* pClient = nProtocol == IPPROTO_TCP
                          ? clnttcp_create(&aAddress, nProgram, nVersion, &nSocket, 0, 0)
                          : clntudp_create(&aAddress, nProgram, nVersion, timeval{ 1, 0 }, &nSocket);
    if (pClient == nullptr)
        return false;
    const bool bAnswered = clnt_call(pClient, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void),
                                     nullptr, aWait)
                           == RPC_SUCCESS;
    if (pClient->cl_auth != nullptr)
        auth_destroy(pClient->cl_auth);
    clnt_destroy(pClient);
    return bAnswered;
}

bool AlreadyServed(rpcprog_t nProgram, rpcvers_t nVersion)
{
    for (int nProtocol : { IPPROTO_TCP, IPPROTO_UDP })
    {
        const unsigned short nPort = RegisteredPort(nProgram, nVersion, nProtocol);
        if (nPort != 0)
            return AnswersAt(nProgram, nVersion, nProtocol, nPort);
    }
    return false;
}
} // namespace

RpcServer& rpc_server()
{
    static RpcServer aServer;
    return aServer;
}

void ServeCall(SVCXPRT* pTransport, struct svc_req* pRequest, const RpcProcedure* pProcedure,
               void* pArgument, size_t nArgumentSize)
{
    if (pRequest->rq_proc == NULLPROC)
    {
        svc_sendreply(pTransport, XdrProc(xdr_void), nullptr);
        return;
    }
    if (pProcedure == nullptr)
    {
        svcerr_noproc(pTransport);
        return;
    }
    memset(pArgument, 0, nArgumentSize);
    if (!svc_getargs(pTransport, pProcedure->pArgProc, reinterpret_cast<caddr_t>(pArgument)))
    {
        svcerr_decode(pTransport);
        // Strings decoded before the failure would leak on every bad request.
        xdr_free(pProcedure->pArgProc, reinterpret_cast<char*>(pArgument));
        return;
    }
    char* pResult = nullptr;
    if (pProcedure->bLocalCallersOnly && !IsLocalCaller(pRequest))
    {
        fprintf(stderr, "%s: refused procedure %u from another host\n", rpc_server().Name(),
                unsigned(pRequest->rq_proc));
        pResult = pProcedure->pRefused;
    }
    else
        pResult = pProcedure->pLocal(reinterpret_cast<char*>(pArgument), pRequest);
    if (pResult != nullptr && !svc_sendreply(pTransport, pProcedure->pResultProc, pResult))
        svcerr_systemerr(pTransport);
    if (!svc_freeargs(pTransport, pProcedure->pArgProc, reinterpret_cast<caddr_t>(pArgument)))
    {
        fprintf(stderr, "%s: unable to free arguments\n", rpc_server().Name());
        exit(1);
    }
}

void RpcServer::Start(rpcprog_t nProgram, rpcvers_t nVersion, Dispatcher pDispatch,
                      const char* pNames, uint32_t nMaxRecord)
{
    // Taking over the registration of a daemon that still serves would leave it running
    // unreachable; only a stale registration is replaced.
    if (AlreadyServed(nProgram, nVersion))
    {
        fprintf(stderr, "%s: already running (%s answers at its registered port)\n", mpName, pNames);
        exit(1);
    }
    pmap_unset(nProgram, nVersion);

    SVCXPRT* pTransport = svcudp_create(RPC_ANYSOCK);
    if (pTransport == nullptr)
        Fail(mpName, "cannot create udp service.", pNames);
    if (!svc_register(pTransport, nProgram, nVersion, pDispatch, IPPROTO_UDP))
        Fail(mpName, "unable to register (%s, udp).", pNames);

    pTransport = svctcp_create(RPC_ANYSOCK, 0, 0);
    if (pTransport == nullptr)
        Fail(mpName, "cannot create tcp service.", pNames);
    mpGate = std::make_unique<RecordGate>(nMaxRecord, mpName);
    mpGate->PrepareListener(pTransport->xp_fd);
    if (!svc_register(pTransport, nProgram, nVersion, pDispatch, IPPROTO_TCP))
        Fail(mpName, "unable to register (%s, tcp).", pNames);
    mnListener = pTransport->xp_fd;
}

int RpcServer::Width()
{
    if (mnWidth == 0)
    {
        mnWidth = getdtablesize();
        if (mnWidth > FD_SETSIZE || mnWidth <= 0)
            mnWidth = FD_SETSIZE;
    }
    return mnWidth;
}

int RpcServer::LowestFree() const
{
    int fd = fcntl(mnListener, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0)
        close(fd);
    return fd;
}

// A connection under a number that select cannot watch would never be read nor closed: it is
// refused. Nothing runs between finding the number and the library's accept, which takes it.
void RpcServer::Accept()
{
    int nFree = LowestFree();
    if (nFree < 0 || nFree >= FD_SETSIZE)
    {
        int fd = accept4(mnListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
        {
            fprintf(stderr, "%s: refused a TCP connection: no descriptor left that can be watched\n",
                    mpName);
            close(fd);
        }
        return;
    }
    fd_set aListener;
    FD_ZERO(&aListener);
    FD_SET(mnListener, &aListener);
    svc_getreqset(&aListener);
    if (FD_ISSET(nFree, &svc_fdset) && mpGate != nullptr)
        mpGate->Admit(nFree);
}

// A descriptor in the set that was closed under us would make every select fail at once; it is
// taken out of the set instead of being retried for ever.
void RpcServer::ForgetClosed()
{
    for (int fd = 0; fd < Width(); ++fd)
    {
        if (!FD_ISSET(fd, &svc_fdset) || fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        FD_CLR(fd, &svc_fdset);
        if (maHooks.pForget != nullptr)
            maHooks.pForget(fd);
        fprintf(stderr, "%s: descriptor %d was closed; it is no longer watched\n", mpName, fd);
    }
}

bool RpcServer::ServeOnce(const struct timeval* pTimeout)
{
    fd_set aReady = svc_fdset;
    struct timeval aTimeout{};
    bool bTimeout = pTimeout != nullptr;
    if (bTimeout)
        aTimeout = *pTimeout;
    // A connection must be looked at when it is due, even if nothing else happens.
    struct timeval aDue{};
    if (mpGate != nullptr && mpGate->GetTimeout(aDue) && (!bTimeout || timercmp(&aDue, &aTimeout, <)))
    {
        aTimeout = aDue;
        bTimeout = true;
    }
    if (select(Width(), &aReady, nullptr, nullptr, bTimeout ? &aTimeout : nullptr) < 0)
    {
        if (errno == EINTR)
            return true;
        if (errno != EBADF)
            return false;
        ForgetClosed();
        return true;
    }
    if (maHooks.pServeFirst != nullptr && maHooks.pServeFirst(aReady))
        return true;

    const bool bAccept = mnListener >= 0 && FD_ISSET(mnListener, &aReady);
    if (bAccept)
        FD_CLR(mnListener, &aReady);
    if (mpGate != nullptr)
    {
        mpGate->Filter(aReady, Width());
        // The newcomer gets the number of the connection that has been quiet longest, as the
        // library itself does when descriptors run out.
        int nFree = bAccept ? LowestFree() : 0;
        if (nFree < 0 || nFree >= FD_SETSIZE)
            mpGate->DropLeastActive(aReady);
    }
    svc_getreqset(&aReady);
    if (bAccept)
        Accept();
    return true;
}

void RpcServer::Run()
{
    while (ServeOnce(nullptr))
    {
    }
}
