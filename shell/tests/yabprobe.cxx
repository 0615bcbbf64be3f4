// A stand-in image core for the loader's tests: it counts the calls of its entries in the
// test program's counters (found by name), so that they outlive the library's unloading.
#include <cstdint>
#include <dlfcn.h>

#include "yabprobe.hxx"

namespace
{
ProbeCounts* Counts()
{
    static ProbeCounts aNowhere;
    ProbeCounts* p = static_cast<ProbeCounts*>(dlsym(RTLD_DEFAULT, "aYabProbeCounts"));
    return p ? p : &aNowhere;
}
}

extern "C" {
void InitYabDll()
{
    ++Counts()->nInit;
}

#ifndef PROBE_WITHOUT_DEINIT
void DeInitYabDll()
{
    ++Counts()->nDeInit;
}
#endif

void* CreateYabDrawDocShellDll()
{
    ++Counts()->nCreate;
    return nullptr;
}

void* CreateObjYabDrawDocShellDll(int32_t nMode)
{
    ++Counts()->nCreateObj;
    Counts()->nLastMode = nMode;
    return nullptr;
}
}
