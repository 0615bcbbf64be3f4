// Whole call messages served by the service map daemon's dispatcher: its argument routines, its
// procedures on what they decoded and its result routines.
#include "call_transport.hxx"
#include "dispatch.hxx"
#include "qelportmap.h"
#include "services.hxx"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CallTransport aTransport;
    aTransport.Serve(data, size, QELPORTMAP, QELPORTMAPVERSION, qelportmap_1);
    // Every input starts from an empty list and a free token.
    while (aServiceDataList.Count() > 0)
    {
        const ServiceData* p = static_cast<const ServiceData*>(aServiceDataList.GetObject(0));
        std::string s1 = p->s1, s2 = p->s2, s3 = p->s3, s4 = p->s4;
        ServiceData aEntry{ s1.data(), s2.data(), s3.data(), s4.data(), p->number, p->pid };
        size_t nBefore = aServiceDataList.Count();
        if (!*revoke_service_1_svc(&aEntry, nullptr) && aServiceDataList.Count() == nBefore)
            __builtin_trap();   // an entry that its own fields do not revoke
    }
    int nHolder = nTransactingProcess;
    return_token_1_svc(&nHolder, nullptr);
    return 0;
}
