// The RPC side of the event daemon: the dispatcher of VELKVIEW version 1 and the server loop
// that watches the RPC sockets together with every connection's request FIFO.
#ifndef EVENTD_DISPATCH_HXX
#define EVENTD_DISPATCH_HXX

#include <rpc/rpc.h>
#include <cstdint>

class RpcServer;

extern "C" void velkview_1(struct svc_req* pRequest, SVCXPRT* pTransport);

// The process's server, set up to watch the request FIFOs before the RPC sockets.
RpcServer& eventd_server();

// The largest call the daemon takes over TCP.
uint32_t eventd_max_record();
// Serves one pass of the loop: at most one request FIFO, else the ready RPC sockets.
// Answers false when select failed for good.
bool eventd_serve_once(int nWidth, const struct timeval* pTimeout);
// select's width: the descriptor table size, never more than an fd_set holds.
int eventd_select_width();
// The loop of the running daemon: forwards to other hosts go to child processes.
void eventd_serve_forever();

#endif
