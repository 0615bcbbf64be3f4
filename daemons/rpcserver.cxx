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
#include <sys/socket.h>
#include <unistd.h>

namespace
{
[[noreturn]] void Fail(const char* pFormat, const char* pNames)
{
    fprintf(stderr, pFormat, pNames);
    exit(1);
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
        fprintf(stderr, "unable to free arguments");
        exit(1);
    }
}

void RpcServer::Start(rpcprog_t nProgram, rpcvers_t nVersion, Dispatcher pDispatch,
                      const char* pNames, uint32_t nMaxRecord)
{
    pmap_unset(nProgram, nVersion);

    SVCXPRT* pTransport = svcudp_create(RPC_ANYSOCK);
    if (pTransport == nullptr)
        Fail("cannot create udp service.", pNames);
    if (!svc_register(pTransport, nProgram, nVersion, pDispatch, IPPROTO_UDP))
        Fail("unable to register (%s, udp).", pNames);

    pTransport = svctcp_create(RPC_ANYSOCK, 0, 0);
    if (pTransport == nullptr)
        Fail("cannot create tcp service.", pNames);
    mpGate = std::make_unique<RecordGate>(nMaxRecord, mpName);
    mpGate->PrepareListener(pTransport->xp_fd);
    if (!svc_register(pTransport, nProgram, nVersion, pDispatch, IPPROTO_TCP))
        Fail("unable to register (%s, tcp).", pNames);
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
