// A whole RPC call message, as a datagram carries it, served by a daemon's own dispatcher: the
// library's call header decoding, then a transport in memory whose argument decoding runs the
// dispatcher's XDR routines on the rest of the message and whose reply runs the result routines.
#ifndef DAEMONS_TESTS_FUZZ_CALL_TRANSPORT_HXX
#define DAEMONS_TESTS_FUZZ_CALL_TRANSPORT_HXX

#include <rpc/rpc.h>

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <type_traits>
#include <vector>

class CallTransport
{
public:
    typedef void (*Dispatcher)(struct svc_req*, SVCXPRT*);
    // May change the argument bytes of a decoded call before the dispatcher sees them.
    typedef void (*Adjust)(rpcproc_t nProcedure, uint8_t* pArgs, size_t nSize);

    CallTransport()
    {
        maOps.xp_getargs = GetArgs;
        maOps.xp_reply = Reply;
        maOps.xp_freeargs = FreeArgs;
        maTransport.xp_ops = &maOps;
        maTransport.xp_fd = -1;
        maTransport.xp_verf = _null_auth;
        maTransport.xp_p1 = this;
        maTransport.xp_rtaddr.buf = &maCaller;
        maTransport.xp_rtaddr.len = maTransport.xp_rtaddr.maxlen = sizeof maCaller;
        maCaller.sin_family = AF_INET;
        maReply.resize(1 << 20);
    }

    // Serves pData as one call of nProgram version nVersion; calls of other programs are left
    // to the library. Calls whose xid has its top bit set come from another host.
    void Serve(const uint8_t* pData, size_t nSize, rpcprog_t nProgram, rpcvers_t nVersion,
               Dispatcher pDispatch, Adjust pAdjust = nullptr)
    {
        maCall.assign(pData, pData + nSize);
        char aCred[2 * MAX_AUTH_BYTES];
        struct rpc_msg aMsg;
        memset(&aMsg, 0, sizeof aMsg);
        aMsg.rm_call.cb_cred.oa_base = aCred;
        aMsg.rm_call.cb_verf.oa_base = aCred + MAX_AUTH_BYTES;
        xdrmem_create(&maArgs, reinterpret_cast<char*>(maCall.data()), static_cast<u_int>(nSize),
                      XDR_DECODE);
        if (xdr_callmsg(&maArgs, &aMsg) && aMsg.rm_direction == CALL
            && aMsg.rm_call.cb_rpcvers == RPC_MSG_VERSION && aMsg.rm_call.cb_prog == nProgram
            && aMsg.rm_call.cb_vers == nVersion)
        {
            maCaller.sin_addr.s_addr = htonl((aMsg.rm_xid & 0x80000000u) ? 0xC0000201u : INADDR_LOOPBACK);
            struct svc_req aRequest;
            memset(&aRequest, 0, sizeof aRequest);
            aRequest.rq_prog = nProgram;
            aRequest.rq_vers = nVersion;
            aRequest.rq_proc = aMsg.rm_call.cb_proc;
            aRequest.rq_cred = aMsg.rm_call.cb_cred;
            aRequest.rq_xprt = &maTransport;
            size_t nAt = xdr_getpos(&maArgs);
            if (pAdjust != nullptr && nAt <= nSize)
                pAdjust(aRequest.rq_proc, maCall.data() + nAt, nSize - nAt);
            pDispatch(&aRequest, &maTransport);
        }
        xdr_destroy(&maArgs);
    }

private:
    static CallTransport* Of(SVCXPRT* pTransport) { return static_cast<CallTransport*>(pTransport->xp_p1); }

    static bool_t GetArgs(SVCXPRT* pTransport, xdrproc_t pProc, void* pArgs)
    {
        return pProc(&Of(pTransport)->maArgs, pArgs);
    }

    static bool_t Reply(SVCXPRT* pTransport, struct rpc_msg* pMsg)
    {
        CallTransport* pThis = Of(pTransport);
        XDR aOut;
        xdrmem_create(&aOut, pThis->maReply.data(), static_cast<u_int>(pThis->maReply.size()), XDR_ENCODE);
        bool_t bDone = xdr_replymsg(&aOut, pMsg);
        xdr_destroy(&aOut);
        return bDone;
    }

    static bool_t FreeArgs(SVCXPRT*, xdrproc_t pProc, void* pArgs)
    {
        XDR aFree;
        memset(&aFree, 0, sizeof aFree);
        aFree.x_op = XDR_FREE;
        return pProc(&aFree, pArgs);
    }

    // The operations table is declared inside the transport's struct.
    typedef std::remove_const_t<std::remove_pointer_t<decltype(SVCXPRT::xp_ops)>> Operations;

    Operations maOps{};
    SVCXPRT maTransport{};
    XDR maArgs{};
    sockaddr_in maCaller{};
    std::vector<uint8_t> maCall;   // a copy, so that reading past the message is caught
    std::vector<char> maReply;
};

#endif
