// The URL request an embedded application sends back to the plug-in, from arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <qel/ipc/shmstream.hxx>

#include "npshell.hxx"
#include "plugserv.hxx"

namespace
{
void* MemAlloc(uint32_t nSize)
{
    return ::operator new(nSize);
}
void MemFree(void* p)
{
    ::operator delete(p);
}
// Called from inside Request, so a URL that slipped past the check stops the fuzzer on the input
// that caused it.
NPError GetURL(NPP, const char* pURL, const char*)
{
    // What reaches the browser must pass the plug-in's own check.
    if (!pURL || !*pURL || !PlugService::IsURLAllowed(String(pURL)))
        __builtin_trap();
    return NPERR_NO_ERROR;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static bool bInit = false;
    if (!bInit)
    {
        static NPNetscapeFuncs aFuncs{};
        aFuncs.size = sizeof(aFuncs);
        aFuncs.geturl = GetURL;
        aFuncs.memalloc = MemAlloc;
        aFuncs.memfree = MemFree;
        NP_Initialize(&aFuncs);
        bInit = true;
    }
    // Two fields of the greatest length take 2 * (4 + 65534) = 131076 bytes, so the limit leaves
    // room for both.
    if (nSize > 200000)
        return 0;
    NPP_t aInstance{};
    PlugServer aServer(VELKAPP_WRITER, false, &aInstance);
    QelIPCService* pService = aServer.GetObject(PlugServer::GetServiceId(VELKAPP_WRITER, false));
    if (!pService)
        __builtin_trap();
    QelSharedMemoryStream aIn(256, 256);
    QelSharedMemoryStream aOut(16, 16);
    // The first byte picks request 0, 1 or 2, of which 1 is PLUGREQ_LOADURL: a byte of 4 gives 1.
    // Empty input sends request 1 with no contents, which ends at the first length field.
    uint32_t nRequest = nSize ? pData[0] % 3 : 1;
    aIn.SetContents(nSize ? pData + 1 : pData, nSize ? static_cast<uint32_t>(nSize - 1) : 0);
    if (pService->Request(nRequest, aIn, aOut) != 1)
        __builtin_trap();
    return 0;
}
