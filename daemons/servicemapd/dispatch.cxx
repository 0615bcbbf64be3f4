/*
 * Maps a QELPORTMAP version 1 procedure number to its handler and has the call served. The entry
 * point looks the number up in a set of static records, each pairing an argument filter and a
 * result filter with a handler, and hands the record to ServeCall together with storage for the
 * decoded argument. Records restricted to this host also carry the answer for a refused caller. An
 * unknown number yields nullptr in place of a record.
 */
#include "xdrproc.hxx"
#include "dispatch.hxx"

#include "qelportmap.h"
#include "rpcserver.hxx"

namespace
{
bool_t bRefused = FALSE;
int nRefused = 0;

// Registrations and the token are about processes of this host; other hosts may only look.
const RpcProcedure* FindProcedure(rpcproc_t nProcedure)
{
    // The records take the refused answer as a plain char pointer, so its real type must fit the
    // result filter beside it: bRefused with xdr_bool, nRefused with xdr_int.
    char* pFalse = reinterpret_cast<char*>(&bRefused);
    char* pZero = reinterpret_cast<char*>(&nRefused);
    // Static, because the caller gets the record's address and uses it after this function has
    // returned.
    static const RpcProcedure aRegister{ XdrProc(xdr_ServiceData), XdrProc(xdr_bool),
                                         CallProcedure<register_service_1_svc>, true, pFalse };
    static const RpcProcedure aRevoke{ XdrProc(xdr_ServiceData), XdrProc(xdr_bool),
                                       CallProcedure<revoke_service_1_svc>, true, pFalse };
    static const RpcProcedure aGet{ XdrProc(xdr_ServiceRequestData), XdrProc(xdr_int),
                                    CallProcedure<get_service_1_svc> };
    static const RpcProcedure aStart{ XdrProc(xdr_StartServiceData), XdrProc(xdr_bool),
                                      CallProcedure<start_service_1_svc> };
    static const RpcProcedure aDump{ XdrProc(xdr_void), XdrProc(xdr_wrapstring),
                                     CallProcedure<dump_tables_1_svc> };
    static const RpcProcedure aGetToken{ XdrProc(xdr_int), XdrProc(xdr_bool), CallProcedure<get_token_1_svc>,
                                         true, pFalse };
    static const RpcProcedure aReturnToken{ XdrProc(xdr_int), XdrProc(xdr_int),
                                            CallProcedure<return_token_1_svc>, true, pZero };
    switch (nProcedure)
    {
    case REGISTER_SERVICE: return &aRegister;
    case REVOKE_SERVICE: return &aRevoke;
    case GET_SERVICE: return &aGet;
    case START_SERVICE: return &aStart;
    case DUMP_TABLES: return &aDump;
    case GET_TOKEN: return &aGetToken;
    case RETURN_TOKEN: return &aReturnToken;
    default: return nullptr;
    }
}
} // namespace

extern "C" void qelportmap_1(struct svc_req* pRequest, SVCXPRT* pTransport)
{
    // One call decodes one argument, so the members can share storage sized for the largest.
    union
    {
        ServiceData register_service_1_arg;
        ServiceData revoke_service_1_arg;
        ServiceRequestData get_service_1_arg;
        StartServiceData start_service_1_arg;
        int get_token_1_arg;
        int return_token_1_arg;
    } aArgument;
    ServeCall(pTransport, pRequest, FindProcedure(pRequest->rq_proc), &aArgument, sizeof aArgument);
}
