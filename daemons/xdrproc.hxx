// XDR routines travel as xdrproc_t, whose declared signature few routines share; the cast goes
// through a plain function pointer type so the compiler accepts it without complaint.
#ifndef DAEMONS_XDRPROC_HXX
#define DAEMONS_XDRPROC_HXX

#include <rpc/rpc.h>

template <typename F> inline xdrproc_t XdrProc(F pRoutine)
{
    return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(pRoutine));
}

#endif
