/*
 * Joins the daemon's RPC procedures and its request FIFOs in one server loop. A call enters
 * through velkview_1, which finds the procedure's descriptor and hands it, with room for the
 * argument, to ServeCall; the handlers named there work on the registry. Two hooks let the same
 * loop serve FIFO requests and drop descriptors, both by walking the shared aApps table. The
 * running daemon switches forwarding to child processes on before it enters the loop.
 */
#include "xdrproc.hxx"
#include "dispatch.hxx"

#include "forward.hxx"
#include "pipemsg.hxx"
#include "registry.hxx"
#include "rpcserver.hxx"

namespace
{
// The largest argument is an AppEvent: nine capped strings and four integers.
const uint32_t EVENTD_MAX_STRING_BYTES = 4 + ((VELK_MAXSTRING + 3u) & ~3u);

char aNothing;   // what a void procedure answers

// The registry is about processes of this host: only local callers change it. A refused
// connect gets no reply, as a connect that fails here does.
const RpcProcedure* FindProcedure(rpcproc_t nProcedure)
{
    static const RpcProcedure aConnect{ XdrProc(xdr_ConnectEvent), XdrProc(xdr_ConnectReturnEvent),
                                        CallProcedure<localconnect_1_svc>, true, nullptr };
    static const RpcProcedure aDisconnect{ XdrProc(xdr_int), XdrProc(xdr_void),
                                           CallProcedure<localdisconnect_1_svc>, true, &aNothing };
    static const RpcProcedure aDomainConnect{ XdrProc(xdr_InfoEvent), XdrProc(xdr_void),
                                              CallProcedure<domainconnect_1_svc>, true, &aNothing };
    static const RpcProcedure aDomainDisconnect{ XdrProc(xdr_DomainAddress), XdrProc(xdr_void),
                                                 CallProcedure<domaindisconnect_1_svc>, true, &aNothing };
    // The last two carry no local-only flag: daemons on other hosts send exactly these when they
    // forward.
    static const RpcProcedure aInfo{ XdrProc(xdr_InfoEvent), XdrProc(xdr_InfoEvent),
                                     CallProcedure<inforequest_1_svc> };
    static const RpcProcedure aEvent{ XdrProc(xdr_AppEvent), XdrProc(xdr_bool),
                                      CallProcedure<sendappevent_1_svc> };
    switch (nProcedure)
    {
    case LOCALCONNECT: return &aConnect;
    case LOCALDISCONNECT: return &aDisconnect;
    case DOMAINCONNECT: return &aDomainConnect;
    case DOMAINDISCONNECT: return &aDomainDisconnect;
    case INFOREQUEST: return &aInfo;
    case SENDAPPEVENT: return &aEvent;
    default: return nullptr;
    }
}

// Request FIFOs go before RPC requests: one request from the first ready FIFO in table order.
bool ServeRequestFifo(const fd_set& rReady)
{
    for (void* p = aApps.First(); p != nullptr; p = aApps.Next())
    {
        Connection* pConn = static_cast<Connection*>(p);
        // The range is tested first because FD_ISSET would read outside the set for a larger
        // descriptor; -1 marks a FIFO that is not open.
        if (pConn->sPipeFd != -1 && pConn->sPipeFd < FD_SETSIZE && FD_ISSET(pConn->sPipeFd, &rReady))
        {
            // Serving a request may walk aApps again (find_target does) and move its cursor, so
            // this walk must end here.
            pipe_serve_request(pConn->sPipeFd, pConn->cRetPipeFd);
            return true;
        }
    }
    return false;
}

// Marks the FIFO as not open but keeps the connection. Without the mark, a reused descriptor
// number could be taken for this FIFO.
void ForgetRequestFifo(int fd)
{
    for (void* p = aApps.First(); p != nullptr; p = aApps.Next())
    {
        Connection* pConn = static_cast<Connection*>(p);
        if (pConn->sPipeFd == fd)
            pConn->sPipeFd = -1;
    }
}

} // namespace

RpcServer& eventd_server()
{
    RpcServer& rServer = rpc_server();
    ServerHooks aHooks;
    aHooks.pServeFirst = ServeRequestFifo;
    aHooks.pForget = ForgetRequestFifo;
    rServer.SetName("eventd");
    rServer.SetHooks(aHooks);
    return rServer;
}

extern "C" void velkview_1(struct svc_req* pRequest, SVCXPRT* pTransport)
{
    // One call is decoded at a time, so the argument types share storage as large as the biggest
    // of them.
    union
    {
        ConnectEvent localconnect_1_arg;
        int localdisconnect_1_arg;
        InfoEvent domainconnect_1_arg;
        DomainAddress domaindisconnect_1_arg;
        InfoEvent inforequest_1_arg;
        AppEvent sendappevent_1_arg;
    } aArgument;
    ServeCall(pTransport, pRequest, FindProcedure(pRequest->rq_proc), &aArgument, sizeof aArgument);
    // A forward's child has answered its one call.
    forward_finish();
}

uint32_t eventd_max_record()
{
    // XDR sends a string as a 4-byte length and its bytes padded to a multiple of 4: a cap of 10
    // would give 4 + 12 = 16.
    return RecordGateCallBound(9 * EVENTD_MAX_STRING_BYTES + 4 * 4);
}

int eventd_select_width()
{
    return eventd_server().Width();
}

bool eventd_serve_once(int, const struct timeval* pTimeout)
{
    return eventd_server().ServeOnce(pTimeout);
}

void eventd_serve_forever()
{
    // Has to precede Run, or a forward would hold up the whole loop.
    forward_in_children(true);
    eventd_server().Run();
}
