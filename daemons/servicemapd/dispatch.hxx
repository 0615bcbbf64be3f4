// The dispatcher of QELPORTMAP version 1.
#ifndef SERVICEMAPD_DISPATCH_HXX
#define SERVICEMAPD_DISPATCH_HXX

#include <rpc/rpc.h>

extern "C" void qelportmap_1(struct svc_req* pRequest, SVCXPRT* pTransport);

#endif
