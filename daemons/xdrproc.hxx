// XDR routines travel as xdrproc_t, whose declared signature few routines share; the cast goes
// through a plain function pointer type so the compiler accepts it without complaint.
#ifndef DAEMONS_XDRPROC_HXX
#define DAEMONS_XDRPROC_HXX

#include <rpc/rpc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

template <typename F> inline xdrproc_t XdrProc(F pRoutine)
{
    return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(pRoutine));
}

// A server procedure in the generated shape: the decoded argument in, a pointer to a static
// result out (null sends no reply).
typedef char* (*Procedure)(char*, struct svc_req*);

// The end of every dispatcher: decode the argument into the caller's buffer, run the procedure,
// send its result and free what decoding allocated.
inline void ServeCall(SVCXPRT* pTransport, struct svc_req* pRequest, xdrproc_t pArgProc,
                      xdrproc_t pResultProc, Procedure pLocal, void* pArgument, size_t nArgumentSize)
{
    memset(pArgument, 0, nArgumentSize);
    if (!svc_getargs(pTransport, pArgProc, reinterpret_cast<caddr_t>(pArgument)))
    {
        svcerr_decode(pTransport);
        // Strings decoded before the failure would leak on every bad request.
        xdr_free(pArgProc, reinterpret_cast<char*>(pArgument));
        return;
    }
    char* pResult = pLocal(reinterpret_cast<char*>(pArgument), pRequest);
    if (pResult != nullptr && !svc_sendreply(pTransport, pResultProc, pResult))
        svcerr_systemerr(pTransport);
    if (!svc_freeargs(pTransport, pArgProc, reinterpret_cast<caddr_t>(pArgument)))
    {
        fprintf(stderr, "unable to free arguments");
        exit(1);
    }
}

#endif
