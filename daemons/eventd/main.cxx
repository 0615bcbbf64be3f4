#include "dispatch.hxx"
#include "rpcserver.hxx"
#include "velkview.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

// In place of the library's loop: it watches the request FIFOs together with the RPC sockets.
extern "C" void svc_run()
{
    eventd_serve_forever();
}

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
    eventd_server().Start(VELKVIEW, VELKVIEWVERS, velkview_1, "VELKVIEW, VELKVIEWVERS",
                          eventd_max_record());
    svc_run();
    fprintf(stderr, "%s: svc_run returned\n", rpc_server().Name());
    exit(1);
}
