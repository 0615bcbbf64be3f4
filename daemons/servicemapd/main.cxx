#include "dispatch.hxx"
#include "qelportmap.h"
#include "rpcserver.hxx"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace
{
// The largest argument is a ServiceRequestData: five capped strings.
const uint32_t SERVICEMAPD_MAX_RECORD = RecordGateCallBound(5 * (4 + ((QELPORTMAP_MAXSTRING + 3u) & ~3u)));
} // namespace

// In place of the library's loop, which leaves stalled and idle connections open for ever.
extern "C" void svc_run()
{
    rpc_server().Run();
}

int main(int, char**)
{
    // A client that hangs up before its reply must not end the daemon.
    signal(SIGPIPE, SIG_IGN);
    rpc_server().SetName("servicemapd");
    rpc_server().Start(QELPORTMAP, QELPORTMAPVERSION, qelportmap_1, "QELPORTMAP, QELPORTMAPVERSION",
                       SERVICEMAPD_MAX_RECORD);
    svc_run();
    fprintf(stderr, "%s: svc_run returned\n", rpc_server().Name());
    exit(1);
}
