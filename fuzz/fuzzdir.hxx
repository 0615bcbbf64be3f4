// A fuzz target's private folder for the files it writes, removed when the target ends. It is
// made in memory where the system has a memory file system: runs rewrite their files thousands
// of times a second, and a disk file system flushes some of those rewrites each time.
#ifndef FUZZ_FUZZDIR_HXX
#define FUZZ_FUZZDIR_HXX

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzDir()
{
    static const std::string aDir = [] {
        std::error_code aError;
        std::filesystem::path aBase = "/dev/shm";
        if (!std::filesystem::is_directory(aBase, aError) || access(aBase.c_str(), W_OK) != 0)
            aBase = std::filesystem::temp_directory_path();
        std::string aTemplate = (aBase / "velk-fuzz-XXXXXX").string();
        if (!mkdtemp(aTemplate.data()))
            std::abort();
        return aTemplate;
    }();
    static const bool bRemoveAtExit = [] {
        std::atexit([] {
            std::error_code aError;
            std::filesystem::remove_all(aDir, aError);
        });
        return true;
    }();
    (void)bRemoveAtExit;
    return aDir;
}

// Replaces the file with the bytes.
inline void FuzzWriteFile(const std::string& rPath, const uint8_t* pData, size_t nSize)
{
    FILE* pFile = std::fopen(rPath.c_str(), "wb");
    if (!pFile)
        std::abort();
    if (nSize && std::fwrite(pData, 1, nSize, pFile) != nSize)
        std::abort();
    std::fclose(pFile);
}

#endif
