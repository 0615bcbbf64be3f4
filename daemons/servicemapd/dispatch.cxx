#include "xdrproc.hxx"
#include "dispatch.hxx"

#include "qelportmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void qelportmap_1(struct svc_req* pRequest, SVCXPRT* pTransport)
{
    union
    {
        ServiceData register_service_1_arg;
        ServiceData revoke_service_1_arg;
        ServiceRequestData get_service_1_arg;
        StartServiceData start_service_1_arg;
        int get_token_1_arg;
        int return_token_1_arg;
    } aArgument;
    xdrproc_t pArgProc;
    xdrproc_t pResultProc;
    Procedure pLocal;

    switch (pRequest->rq_proc)
    {
    case NULLPROC:
        svc_sendreply(pTransport, XdrProc(xdr_void), nullptr);
        return;
    case REGISTER_SERVICE:
        pArgProc = XdrProc(xdr_ServiceData);
        pResultProc = XdrProc(xdr_bool);
        pLocal = reinterpret_cast<Procedure>(register_service_1_svc);
        break;
    case REVOKE_SERVICE:
        pArgProc = XdrProc(xdr_ServiceData);
        pResultProc = XdrProc(xdr_bool);
        pLocal = reinterpret_cast<Procedure>(revoke_service_1_svc);
        break;
    case GET_SERVICE:
        pArgProc = XdrProc(xdr_ServiceRequestData);
        pResultProc = XdrProc(xdr_int);
        pLocal = reinterpret_cast<Procedure>(get_service_1_svc);
        break;
    case START_SERVICE:
        pArgProc = XdrProc(xdr_StartServiceData);
        pResultProc = XdrProc(xdr_bool);
        pLocal = reinterpret_cast<Procedure>(start_service_1_svc);
        break;
    case DUMP_TABLES:
        pArgProc = XdrProc(xdr_void);
        pResultProc = XdrProc(xdr_wrapstring);
        pLocal = reinterpret_cast<Procedure>(dump_tables_1_svc);
        break;
    case GET_TOKEN:
        pArgProc = XdrProc(xdr_int);
        pResultProc = XdrProc(xdr_bool);
        pLocal = reinterpret_cast<Procedure>(get_token_1_svc);
        break;
    case RETURN_TOKEN:
        pArgProc = XdrProc(xdr_int);
        pResultProc = XdrProc(xdr_int);
        pLocal = reinterpret_cast<Procedure>(return_token_1_svc);
        break;
    default:
        svcerr_noproc(pTransport);
        return;
    }
    ServeCall(pTransport, pRequest, pArgProc, pResultProc, pLocal, &aArgument, sizeof aArgument);
}
