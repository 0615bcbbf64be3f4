// Plays the graphic filter of the toolkit: loads an import module by name, runs its
// GraphicImport and writes the picture it gives as a PAM file.
//
//   grfimport [--config FILE] MODULE INPUT OUTPUT
//   grfimport --config FILE --dialog MODULE
//
// MODULE is a module name (gifread: libgifread.so through the loader's search) or a path to
// the library. Exit status 0 when the import succeeded, else 1 with a reason on stderr: the
// file does not exist, cannot be read, is not a regular file, holds a picture beyond the
// import limits, or holds damaged data.
// --dialog shows the module's import options (its DoImportDialog) for the configuration
// instead, as the filter does when the user asks for them: 0 when they were confirmed.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <imagein/importentry.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/library.hxx>
#include <tulk/string.hxx>

namespace
{
int Fail(const std::string& rReason)
{
    std::fprintf(stderr, "grfimport: %s\n", rReason.c_str());
    return 1;
}

const char* ReasonText(uint16_t nReason)
{
    switch (nReason)
    {
    case IMPORT_NOT_FOUND:
        return "the file does not exist";
    case IMPORT_NOT_READABLE:
        return "the file cannot be read";
    case IMPORT_NOT_A_FILE:
        return "it is not a regular file";
    case IMPORT_TOO_LARGE:
        return "the picture is too large (beyond the import limits)";
    default:
        return "the data is damaged or not of the module's format";
    }
}

struct ProgressBar
{
    bool bShown = false;
};

uint8_t DrawProgress(void* pData, uint16_t nPercent)
{
    ProgressBar* pBar = static_cast<ProgressBar*>(pData);
    const int nCells = 40;
    int nFilled = nPercent * nCells / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3u%%", nFilled, "########################################",
                 nCells - nFilled, "", unsigned(nPercent));
    std::fflush(stderr);
    pBar->bShown = true;
    return 0;
}

// The library's file name and whether its entry takes the Config argument.
bool ResolveModule(const std::string& rModule, std::string& rLibrary, bool& rTakesConfig)
{
    std::string aBase;
    if (rModule.find('/') == std::string::npos)
    {
        aBase = rModule;
        rLibrary = "lib" + rModule + ".so";
    }
    else
    {
        // The loader refuses relative paths with a '/', so make it absolute here.
        char aPath[PATH_MAX];
        if (realpath(rModule.c_str(), aPath) == nullptr)
            return false;
        rLibrary = aPath;
        aBase = rLibrary.substr(rLibrary.rfind('/') + 1);
        if (aBase.compare(0, 3, "lib") == 0)
            aBase.erase(0, 3);
        size_t nDot = aBase.find('.');
        if (nDot != std::string::npos)
            aBase.erase(nDot);
    }
    rTakesConfig = aBase == "pcdread" || aBase == "xbmread";
    return true;
}

bool WritePAM(const Graphic& rGraphic, const char* pPath)
{
    const Bitmap& rBitmap = rGraphic.GetBitmap();
    bool bAlpha = rGraphic.IsTransparent();
    uint32_t nWidth = rBitmap.GetWidth(), nHeight = rBitmap.GetHeight();
    FILE* pFile = std::fopen(pPath, "wb");
    if (pFile == nullptr)
        return false;
    std::fprintf(pFile, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n",
                 nWidth, nHeight, bAlpha ? 4 : 3, bAlpha ? "RGB_ALPHA" : "RGB");
    // Whole rows: the colours of a row at once, the mask's beside them.
    const Bitmap& rMask = rGraphic.GetMask();
    std::vector<uint32_t> aColours(nWidth), aMaskColours(bAlpha ? std::max(nWidth, rMask.GetWidth()) : 0);
    const uint32_t nDepth = bAlpha ? 4 : 3;
    std::vector<uint8_t> aRow(size_t(nWidth) * nDepth);
    for (uint32_t y = 0; y < nHeight; y++)
    {
        rBitmap.GetPixelRowRGB(y, aColours.data());
        uint8_t* p = aRow.data();
        if (!bAlpha)
            for (uint32_t x = 0; x < nWidth; x++, p += 3)
            {
                p[0] = uint8_t(aColours[x] >> 16);
                p[1] = uint8_t(aColours[x] >> 8);
                p[2] = uint8_t(aColours[x]);
            }
        else
        {
            // Pixels beyond a smaller mask are opaque, as the graphic's own test answers.
            std::fill(aMaskColours.begin(), aMaskColours.end(), 0);
            rMask.GetPixelRowRGB(y, aMaskColours.data());
            for (uint32_t x = 0; x < nWidth; x++, p += 4)
            {
                p[0] = uint8_t(aColours[x] >> 16);
                p[1] = uint8_t(aColours[x] >> 8);
                p[2] = uint8_t(aColours[x]);
                p[3] = aMaskColours[x] != 0 ? 0 : 255;
            }
        }
        std::fwrite(aRow.data(), 1, aRow.size(), pFile);
    }
    bool bOk = std::ferror(pFile) == 0;
    return std::fclose(pFile) == 0 && bOk;
}
}

int main(int argc, char** argv)
{
    const char* pConfigFile = nullptr;
    int nArg = 1;
    if (nArg + 1 < argc && std::strcmp(argv[nArg], "--config") == 0)
    {
        pConfigFile = argv[nArg + 1];
        nArg += 2;
    }
    bool bDialog = false;
    if (pConfigFile != nullptr && nArg < argc && std::strcmp(argv[nArg], "--dialog") == 0)
    {
        bDialog = true;
        nArg++;
    }
    if (argc - nArg != (bDialog ? 1 : 3))
        return Fail("usage: grfimport [--config FILE] MODULE INPUT OUTPUT"
                    " | grfimport --config FILE --dialog MODULE");
    const char* pModule = argv[nArg];
    const char* pInput = bDialog ? "" : argv[nArg + 1];
    const char* pOutput = bDialog ? "" : argv[nArg + 2];

    std::string aLibraryName;
    bool bTakesConfig = false;
    if (!ResolveModule(pModule, aLibraryName, bTakesConfig))
        return Fail(std::string("no module at ") + pModule);
    Library aLibrary(String(aLibraryName.c_str()));
    if (!aLibrary.ModulFound())
        return Fail("cannot load " + aLibraryName + ": " + aLibrary.GetErrorText().GetStr());
    if (bDialog)
    {
        typedef bool (*DoImportDialogFunc)(Window* pParent, Config* pConfig);
        void* pDialog = aLibrary.GetFunction(String("DoImportDialog"));
        if (pDialog == nullptr)
            return Fail(aLibraryName + " has no import options");
        // Without a display nobody could ever answer the dialog.
        if (!CanOpenDisplay() || std::strcmp(GetDisplayBackend()->GetName(), "headless") == 0)
            return Fail("no display to show the import options on (DISPLAY)");
        Config aConfig{String(pConfigFile)};
        WorkWindow aParent(nullptr);
        if (!reinterpret_cast<DoImportDialogFunc>(pDialog)(&aParent, &aConfig))
            return Fail("import options not confirmed");
        if (!aConfig.Flush())
            return Fail(std::string("cannot write the configuration ") + pConfigFile);
        return 0;
    }
    void* pEntry = aLibrary.GetFunction(String("GraphicImport"));
    if (pEntry == nullptr)
        return Fail(aLibraryName + " has no GraphicImport");

    std::unique_ptr<Config> pConfig;
    if (pConfigFile != nullptr)
    {
        if (access(pConfigFile, R_OK) != 0)
            return Fail(std::string("cannot read the configuration ") + pConfigFile);
        pConfig = std::make_unique<Config>(String(pConfigFile));
    }

    ProgressBar aBar;
    FilterProgressCallback pCallback = isatty(STDERR_FILENO) ? DrawProgress : nullptr;
    Graphic aGraphic;
    String aPath(pInput);
    // A module that tells why an import failed is asked that way; others only say whether,
    // so what can be known of the file beforehand is looked at here.
    uint16_t nReason = ImportCheckFile(pInput);
    if (nReason == IMPORT_DONE)
    {
        if (void* pReasonEntry = aLibrary.GetFunction(String("GraphicImportReason")))
            nReason = reinterpret_cast<GraphicImportReasonFunc>(pReasonEntry)(aPath, aGraphic, pCallback, &aBar,
                                                                              bTakesConfig ? pConfig.get() : nullptr);
        else if (bTakesConfig)
            nReason = reinterpret_cast<GraphicImportConfigFunc>(pEntry)(aPath, aGraphic, pCallback, &aBar, pConfig.get())
                          ? IMPORT_DONE
                          : IMPORT_BAD_DATA;
        else
            nReason = reinterpret_cast<GraphicImportFunc>(pEntry)(aPath, aGraphic, pCallback, &aBar) ? IMPORT_DONE
                                                                                                    : IMPORT_BAD_DATA;
    }
    if (aBar.bShown)
        std::fputc('\n', stderr);
    if (nReason != IMPORT_DONE)
        return Fail(std::string("cannot import ") + pInput + " with " + pModule + ": " + ReasonText(nReason));
    if (!WritePAM(aGraphic, pOutput))
        return Fail(std::string("cannot write ") + pOutput);
    return 0;
}
