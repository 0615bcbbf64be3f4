// Reads arbitrary bytes as a user dictionary file: the folder scan's header probe, the reader,
// the listing and a save of what was read.
#include <lingu/lingubase.hxx>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const std::string& Folder()
{
    static const std::string aFolder = [] {
        char aTemplate[] = "/tmp/dicfuzz-XXXXXX";
        const char* p = mkdtemp(aTemplate);
        if (!p)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return std::string(p);
    }();
    return aFolder;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string aPath = Folder() + "/fuzz.dic";
    if (FILE* f = std::fopen(aPath.c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, f);
        std::fclose(f);
    }
    LinguBase aBase{DirEntry(Folder().c_str()), DirEntry(Folder().c_str())};
    aBase.ScanDics();
    for (uint16_t n = 0; n < aBase.GetDicList().Count(); ++n)
    {
        if (aBase.OpenRead(n))
        {
            for (int i = 0; i < 1000 && aBase.GetNextWord(n).Len(); ++i)
            {
            }
            aBase.CloseRead(n);
        }
        aBase.AddWord(n, "fuzz");
    }
    aBase.SaveDics();
    return 0;
}
