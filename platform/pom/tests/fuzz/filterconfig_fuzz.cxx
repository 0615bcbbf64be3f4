// The filter's configuration file and the modules' settings file are edited by hand: any values
// in them must give a usable filter or a clear failure. The configuration's formats are looked
// up and their modules loaded; the settings go to an import through the shipped configuration,
// since a configuration's option letters are taken to tell what each module's entry takes.
// Input: the configuration text, a NUL byte, then the settings text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzdir.hxx"
#include <pom/grfilter.hxx>
#include <qel/graphic.hxx>
#include <tulk/library.hxx>

namespace
{
std::string WriteFile(const char* pName, const uint8_t* pData, size_t nSize)
{
    const std::string aPath = FuzzDir() + "/" + pName;
    FuzzWriteFile(aPath, pData, nSize);
    return aPath;
}

uint8_t Cancel(void* pData, uint16_t)
{
    return *static_cast<bool*>(pData) ? 1 : 0;
}

void LookUpFormats(GraphicFilter& rFilter)
{
    for (uint16_t n = 0; n < rFilter.GetImportFormatCount(); ++n)
    {
        if (rFilter.GetImportFormatNumber(rFilter.GetImportFormatName(n)) > n)
            std::abort();
        rFilter.GetImportFormatNumberForShortName(rFilter.GetImportFormatShortName(n));
        rFilter.GetImportFormatExtension(n);
        rFilter.HasImportDialog(n);
    }
    for (uint16_t n = 0; n < rFilter.GetExportFormatCount(); ++n)
    {
        if (rFilter.GetExportFormatNumber(rFilter.GetExportFormatName(n)) > n)
            std::abort();
        rFilter.GetExportFormatExtension(n);
        rFilter.HasExportDialog(n);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QEL_DISPLAY", "headless", 1);
    // The modules stay loaded, so that every run doesn't load and unload them again.
    static Library* aModules[4] = {};
    int n = 0;
    for (const char* pModule : {"gifread", "pcxread", "xbmread", "pcdread"})
        aModules[n++] = new Library(GraphicFilter::GetLibraryFolder() + String("/lib") + String(pModule) + String(".so"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 16384)
        return 0;
    size_t nSplit = 0;
    while (nSplit < nSize && pData[nSplit] != 0)
        ++nSplit;
    const std::string aConfig = WriteFile("grfilt312.cfg", pData, nSplit);
    const std::string aSettings =
        WriteFile("grfilter.cfg", pData + nSplit + (nSplit < nSize), nSize - nSplit - (nSplit < nSize));

    GraphicFilter aFilter{String(aConfig.c_str()), String(aSettings.c_str())};
    LookUpFormats(aFilter);

    // One picture a run, found from its bytes as the suite's import does.
    static const char* const aPictures[] = {PICTURES "/gif/tests/data/three.gif", PICTURES "/pcx/tests/data/mono.pcx",
                                            PICTURES "/xbm/tests/data/bits10.xbm", PICTURES "/pcd/tests/data/base16.pcd"};
    GraphicFilter aShipped{String(SHIPPED_CONFIG), String(aSettings.c_str())};
    Graphic aGraphic;
    bool bCancel = nSize % 7 == 0;
    const uint16_t nResult =
        aShipped.ImportGraphic(aGraphic, String(aPictures[nSize % 4]), GRFILTER_FORMAT_DONTKNOW, Cancel, &bCancel);
    if (nResult > GRFILTER_ABORT)
        std::abort();
    return 0;
}
