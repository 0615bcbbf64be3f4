#include "xdrproc.hxx"
#include "dispatch.hxx"

#include "pipemsg.hxx"
#include "recordgate.hxx"
#include "registry.hxx"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

namespace
{
// The largest argument is an AppEvent: nine capped strings and four integers.
const uint32_t EVENTD_MAX_STRING_BYTES = 4 + ((VELK_MAXSTRING + 3u) & ~3u);
const uint32_t EVENTD_MAX_RECORD = RecordGateCallBound(9 * EVENTD_MAX_STRING_BYTES + 4 * 4);

// A descriptor in the set that was closed under us would make every select fail at once;
// it is taken out of the set instead of being retried for ever.
void DropClosedDescriptors()
{
    for (int fd = 0; fd < FD_SETSIZE; ++fd)
    {
        if (!FD_ISSET(fd, &svc_fdset) || fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        FD_CLR(fd, &svc_fdset);
        for (void* p = aApps.First(); p != nullptr; p = aApps.Next())
        {
            Connection* pConn = static_cast<Connection*>(p);
            if (pConn->sPipeFd == fd)
                pConn->sPipeFd = -1;
        }
        fprintf(stderr, "eventd: descriptor %d was closed; it is no longer watched\n", fd);
    }
}
} // namespace

extern "C" void velkview_1(struct svc_req* pRequest, SVCXPRT* pTransport)
{
    union
    {
        ConnectEvent localconnect_1_arg;
        int localdisconnect_1_arg;
        InfoEvent domainconnect_1_arg;
        DomainAddress domaindisconnect_1_arg;
        InfoEvent inforequest_1_arg;
        AppEvent sendappevent_1_arg;
    } aArgument;
    xdrproc_t pArgProc;
    xdrproc_t pResultProc;
    Procedure pLocal;

    switch (pRequest->rq_proc)
    {
    case NULLPROC:
        svc_sendreply(pTransport, XdrProc(xdr_void), nullptr);
        return;
    case LOCALCONNECT:
        pArgProc = XdrProc(xdr_ConnectEvent);
        pResultProc = XdrProc(xdr_ConnectReturnEvent);
        pLocal = reinterpret_cast<Procedure>(localconnect_1_svc);
        break;
    case LOCALDISCONNECT:
        pArgProc = XdrProc(xdr_int);
        pResultProc = XdrProc(xdr_void);
        pLocal = reinterpret_cast<Procedure>(localdisconnect_1_svc);
        break;
    case DOMAINCONNECT:
        pArgProc = XdrProc(xdr_InfoEvent);
        pResultProc = XdrProc(xdr_void);
        pLocal = reinterpret_cast<Procedure>(domainconnect_1_svc);
        break;
    case DOMAINDISCONNECT:
        pArgProc = XdrProc(xdr_DomainAddress);
        pResultProc = XdrProc(xdr_void);
        pLocal = reinterpret_cast<Procedure>(domaindisconnect_1_svc);
        break;
    case INFOREQUEST:
        pArgProc = XdrProc(xdr_InfoEvent);
        pResultProc = XdrProc(xdr_InfoEvent);
        pLocal = reinterpret_cast<Procedure>(inforequest_1_svc);
        break;
    case SENDAPPEVENT:
        pArgProc = XdrProc(xdr_AppEvent);
        pResultProc = XdrProc(xdr_bool);
        pLocal = reinterpret_cast<Procedure>(sendappevent_1_svc);
        break;
    default:
        svcerr_noproc(pTransport);
        return;
    }
    ServeCall(pTransport, pRequest, pArgProc, pResultProc, pLocal, &aArgument, sizeof aArgument);
}

int eventd_select_width()
{
    static int nWidth = 0;
    if (nWidth == 0)
    {
        nWidth = getdtablesize();
        if (nWidth > FD_SETSIZE || nWidth <= 0)
            nWidth = FD_SETSIZE;
    }
    return nWidth;
}

RecordGate& eventd_record_gate()
{
    static RecordGate aGate(EVENTD_MAX_RECORD, "eventd");
    return aGate;
}

bool eventd_serve_once(int nWidth, const struct timeval* pTimeout)
{
    RecordGate& rGate = eventd_record_gate();
    fd_set aReady = svc_fdset;
    struct timeval aTimeout{};
    bool bTimeout = pTimeout != nullptr;
    if (bTimeout)
        aTimeout = *pTimeout;
    // A held connection must be looked at again when it is due, even if nothing else happens.
    struct timeval aDue{};
    if (rGate.GetTimeout(aDue) && (!bTimeout || timercmp(&aDue, &aTimeout, <)))
    {
        aTimeout = aDue;
        bTimeout = true;
    }
    int n = select(nWidth, &aReady, nullptr, nullptr, bTimeout ? &aTimeout : nullptr);
    if (n < 0)
    {
        if (errno != EBADF)
            return false;
        DropClosedDescriptors();
        return true;
    }
    for (void* p = aApps.First(); p != nullptr; p = aApps.Next())
    {
        Connection* pConn = static_cast<Connection*>(p);
        if (pConn->sPipeFd != -1 && pConn->sPipeFd < FD_SETSIZE && FD_ISSET(pConn->sPipeFd, &aReady))
        {
            pipe_serve_request(pConn->sPipeFd, pConn->cRetPipeFd);
            return true;
        }
    }
    rGate.Filter(aReady, nWidth);
    svc_getreqset(&aReady);
    return true;
}

extern "C" void svc_run()
{
    int nWidth = eventd_select_width();
    while (eventd_serve_once(nWidth, nullptr))
    {
    }
}
