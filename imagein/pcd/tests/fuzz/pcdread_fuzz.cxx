#include <imagein/pcd/pcdread.hxx>
#include <imagein/tests/fuzzentry.hxx>

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic, FilterProgressCallback pCallback,
                              void* pCallerData, Config* pConfig);

namespace
{
// The smallest resolution, whose data lies inside the smallest valid pack; kept for the whole
// run, its file removed at once.
Config* MakeConfig()
{
    char aName[] = "/tmp/pcdread-fuzz-XXXXXX";
    int nFd = mkstemp(aName);
    if (nFd < 0)
        return nullptr;
    close(nFd);
    Config* pConfig = new Config(String(aName));
    unlink(aName);
    pConfig->WriteKey(String(PCD_RESOLUTION_KEY), String("BASE/16"));
    return pConfig;
}
Config* pConfig = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pConfig = MakeConfig();
    return FuzzInitialize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    return FuzzImport(pData, nSize, &GraphicImport, pConfig);
}
