#include "dispatch.hxx"
#include "qelportmap.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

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
    if (!svc_register(pTransport, QELPORTMAP, QELPORTMAPVERSION, qelportmap_1, IPPROTO_TCP))
    {
        fprintf(stderr, "unable to register (QELPORTMAP, QELPORTMAPVERSION, tcp).");
        exit(1);
    }
    svc_run();
    fprintf(stderr, "svc_run returned");
    exit(1);
}
