// Whole call messages served by the event daemon's dispatcher: its argument routines, its
// procedures on what they decoded and its result routines. Calls for other hosts reach no
// network, and connects make their FIFOs only under names no other process can have.
#include "call_transport.hxx"
#include "dispatch.hxx"
#include "forward.hxx"
#include "registry.hxx"
#include "velkview.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace
{
int32_t nPidMax = 4194304;

CLIENT* NoOtherHost(const char*)
{
    return nullptr;
}

// A connect names /tmp/<pid>.*: a pid another process may have becomes this process's own.
// Pids beyond the system's largest and below 1 stay, so that ended processes are purged too.
void OwnPidsOnly(rpcproc_t nProcedure, uint8_t* pArgs, size_t nSize)
{
    if (nProcedure != LOCALCONNECT || nSize < 4)
        return;
    uint32_t nWord = 0;
    memcpy(&nWord, pArgs, 4);
    int32_t nPid = static_cast<int32_t>(ntohl(nWord));
    if (nPid > 0 && nPid <= nPidMax)
    {
        nWord = htonl(static_cast<uint32_t>(getpid()));
        memcpy(pArgs, &nWord, 4);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::ifstream("/proc/sys/kernel/pid_max") >> nPidMax;
    forward_client = NoOtherHost;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CallTransport aTransport;
    aTransport.Serve(data, size, VELKVIEW, VELKVIEWVERS, velkview_1, OwnPidsOnly);
    // Every input starts from an empty registry.
    while (aApps.Count() > 0)
    {
        int nPid = static_cast<int>(aApps.GetKey(0));
        localdisconnect_1_svc(&nPid, nullptr);
    }
    return 0;
}
