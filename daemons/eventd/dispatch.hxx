// The RPC side of the event daemon: the dispatcher of VELKVIEW version 1 and the server loop
// that watches the RPC sockets together with every connection's request FIFO.
#ifndef EVENTD_DISPATCH_HXX
#define EVENTD_DISPATCH_HXX

#include <rpc/rpc.h>

class RecordGate;

extern "C" void velkview_1(struct svc_req* pRequest, SVCXPRT* pTransport);

// Serves one pass of the loop: at most one request FIFO, else the ready RPC sockets.
// Answers false when select failed for good.
bool eventd_serve_once(int nWidth, const struct timeval* pTimeout);
// The gate that keeps TCP connections from the library until their call has arrived.
RecordGate& eventd_record_gate();
// select's width: the descriptor table size, never more than an fd_set holds.
int eventd_select_width();

#endif
