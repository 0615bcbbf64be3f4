// Whether a request comes from this host. Both daemons keep state about local processes
// (process ids checked against /proc, FIFOs in /tmp), so only local callers may change it.
#ifndef DAEMONS_LOCALPEER_HXX
#define DAEMONS_LOCALPEER_HXX

#include <rpc/rpc.h>
#include <sys/socket.h>

// True for a loopback address or an address of one of this host's interfaces.
bool IsLocalAddress(const struct sockaddr* pAddr);
// True for a direct call (no request) and for a request whose caller is local.
bool IsLocalCaller(const struct svc_req* pRequest);
// True when host resolves to an address of this host.
bool IsHostThisMachine(const char* pHost);

#endif
