#include "dispatch.hxx"
#include "recordgate.hxx"
#include "velkview.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int, char**)
{
    // A client that hangs up before its reply must not end the daemon.
    signal(SIGPIPE, SIG_IGN);
    // Room for the FIFOs of many connections; the select set itself stays at FD_SETSIZE.
    struct rlimit aLimit;
    if (getrlimit(RLIMIT_NOFILE, &aLimit) == 0 && aLimit.rlim_cur < aLimit.rlim_max)
    {
        aLimit.rlim_cur = aLimit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &aLimit);
    }

    pmap_unset(VELKVIEW, VELKVIEWVERS);

    SVCXPRT* pTransport = svcudp_create(RPC_ANYSOCK);
    if (pTransport == nullptr)
    {
        fprintf(stderr, "cannot create udp service.");
        exit(1);
    }
    if (!svc_register(pTransport, VELKVIEW, VELKVIEWVERS, velkview_1, IPPROTO_UDP))
    {
        fprintf(stderr, "unable to register (VELKVIEW, VELKVIEWVERS, udp).");
        exit(1);
    }
    pTransport = svctcp_create(RPC_ANYSOCK, 0, 0);
    if (pTransport == nullptr)
    {
        fprintf(stderr, "cannot create tcp service.");
        exit(1);
    }
    eventd_record_gate().PrepareListener(pTransport->xp_fd);
    if (!svc_register(pTransport, VELKVIEW, VELKVIEWVERS, velkview_1, IPPROTO_TCP))
    {
        fprintf(stderr, "unable to register (VELKVIEW, VELKVIEWVERS, tcp).");
        exit(1);
    }
    svc_run();
    fprintf(stderr, "svc_run returned");
    exit(1);
}
