#ifndef IMAGEIN_TESTS_FUZZENTRY_HXX
#define IMAGEIN_TESTS_FUZZENTRY_HXX

// Runs a module's GraphicImport on fuzzer input, handed over as a file in memory.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include <imagein/importentry.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/string.hxx>

inline int FuzzInitialize()
{
    // Big enough for every seed, small enough that a header asking for a huge picture is
    // refused instead of filling the fuzzer's memory.
    setenv("VELK_IMPORT_MAX_BYTES", "4194304", 0);
    return 0;
}

inline uint8_t FuzzCallback(void*, uint16_t nPercent)
{
    if (nPercent > 100)
        std::abort();
    return 0;
}

// The path of a file that holds the input; null when that cannot be had.
inline const char* FuzzFile(const uint8_t* pData, size_t nSize)
{
    static int nFd = memfd_create("imagein-fuzz", 0);
    static char aPath[64];
    if (nFd < 0)
        return nullptr;
    std::snprintf(aPath, sizeof aPath, "/proc/self/fd/%d", nFd);
    if (ftruncate(nFd, 0) != 0 || pwrite(nFd, pData, nSize, 0) != ssize_t(nSize))
        return nullptr;
    return aPath;
}

inline int FuzzImport(const uint8_t* pData, size_t nSize, GraphicImportFunc pImport)
{
    if (const char* pPath = FuzzFile(pData, nSize))
    {
        Graphic aGraphic;
        pImport(String(pPath), aGraphic, FuzzCallback, nullptr);
    }
    return 0;
}

inline int FuzzImport(const uint8_t* pData, size_t nSize, GraphicImportConfigFunc pImport,
                      Config* pConfig = nullptr)
{
    if (const char* pPath = FuzzFile(pData, nSize))
    {
        Graphic aGraphic;
        pImport(String(pPath), aGraphic, FuzzCallback, nullptr, pConfig);
    }
    return 0;
}

#endif
