// Pictures named by resource files are XPM files beside them, which a user may replace: the
// bitmap a resource gives must come from any such file without a crash, sized as it says.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzzdir.hxx"
#include <qel/bitmap.hxx>
#include <qel/resmgr.hxx>

// libXpm loses a colour name of a table it gives up on.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libXpm.so\n";
}

// libXpm sizes its tables from the picture's values line before it reads them, so a few bytes
// can ask for gigabytes that are never touched (and are given back when the data runs out).
// That costs address space only; the fuzzer would take any single allocation over its memory
// limit for a fault, so it is allowed more here.
extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    static std::vector<char*> aArgs(*pArgv, *pArgv + *pArgc);
    static char aLimit[] = "-malloc_limit_mb=65536";
    aArgs.insert(aArgs.begin() + 1, aLimit);
    aArgs.push_back(nullptr);
    *pArgc = int(aArgs.size() - 1);
    *pArgv = aArgs.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 65536)
        return 0;
    FuzzWriteFile(FuzzDir() + "/picture.xpm", pData, nSize);

    std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgrFromText("bitmap 1 \"picture.xpm\"\n", FuzzDir()));
    Bitmap aBitmap{ResId(1, pMgr.get())};
    const Size aSize = aBitmap.GetSizePixel();
    if (aSize.Width() < 0 || aSize.Height() < 0)
        std::abort();
    if (aSize.Width() > 0 && aSize.Height() > 0)
        aBitmap.GetPixelValue(uint32_t(aSize.Width() - 1), uint32_t(aSize.Height() - 1));
    return 0;
}
