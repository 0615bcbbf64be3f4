#include "dispatch.hxx"
#include "qelportmap.h"
#include "recordgate.hxx"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

namespace
{
// The largest argument is a ServiceRequestData: five capped strings.
const uint32_t SERVICEMAPD_MAX_RECORD = RecordGateCallBound(5 * (4 + ((QELPORTMAP_MAXSTRING + 3u) & ~3u)));

RecordGate aGate(SERVICEMAPD_MAX_RECORD, "servicemapd");

// The library's own loop would hand a connection to its blocking read as soon as any byte of
// a call is there; this one lets the gate hold it back until the whole call has arrived.
void ServeForever()
{
    const int nWidth = std::min(getdtablesize(), int(FD_SETSIZE));
    for (;;)
    {
        fd_set aReady = svc_fdset;
        struct timeval aTimeout{};
        bool bTimeout = aGate.GetTimeout(aTimeout);
        if (select(nWidth, &aReady, nullptr, nullptr, bTimeout ? &aTimeout : nullptr) < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno != EBADF)
                return;
            // A descriptor closed under the library would fail every select at once.
            for (int fd = 0; fd < nWidth; ++fd)
                if (FD_ISSET(fd, &svc_fdset) && fcntl(fd, F_GETFD) == -1 && errno == EBADF)
                    FD_CLR(fd, &svc_fdset);
            continue;
        }
        aGate.Filter(aReady, nWidth);
        svc_getreqset(&aReady);
    }
}
} // namespace

int main(int, char**)
{
    // A client that hangs up before its reply must not end the daemon.
    signal(SIGPIPE, SIG_IGN);

    pmap_unset(QELPORTMAP, QELPORTMAPVERSION);

    SVCXPRT* pTransport = svcudp_create(RPC_ANYSOCK);
    if (pTransport == nullptr)
    {
        fprintf(stderr, "cannot create udp service.");
        exit(1);
    }
    if (!svc_register(pTransport, QELPORTMAP, QELPORTMAPVERSION, qelportmap_1, IPPROTO_UDP))
    {
        fprintf(stderr, "unable to register (QELPORTMAP, QELPORTMAPVERSION, udp).");
        exit(1);
    }
    pTransport = svctcp_create(RPC_ANYSOCK, 0, 0);
    if (pTransport == nullptr)
    {
        fprintf(stderr, "cannot create tcp service.");
        exit(1);
    }
    aGate.PrepareListener(pTransport->xp_fd);
    if (!svc_register(pTransport, QELPORTMAP, QELPORTMAPVERSION, qelportmap_1, IPPROTO_TCP))
    {
        fprintf(stderr, "unable to register (QELPORTMAP, QELPORTMAPVERSION, tcp).");
        exit(1);
    }
    ServeForever();
    fprintf(stderr, "svc_run returned");
    exit(1);
}
