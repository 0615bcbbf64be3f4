// Reads arbitrary bytes as a user dictionary file: the folder scan's header probe, the reader,
// the listing and a save of what was read.
#include <lingu/lingubase.hxx>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    char aTemplate[] = "/tmp/dicfuzz-XXXXXX";
    if (!mkdtemp(aTemplate))
        std::abort();
    const std::string aFolder = aTemplate;
    if (FILE* f = std::fopen((aFolder + "/fuzz.dic").c_str(), "wb"))
    {
        std::fwrite(pData, 1, nSize, f);
        std::fclose(f);
    }
    {
        LinguBase aBase{DirEntry(aFolder.c_str()), DirEntry(aFolder.c_str())};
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
    }
    std::filesystem::remove_all(aFolder);
    return 0;
}
