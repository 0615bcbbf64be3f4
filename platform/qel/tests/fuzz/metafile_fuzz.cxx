#include <qel/metafile.hxx>
#include <qel/virdev.hxx>

#include <cstddef>
#include <cstdint>
#include <vector>

// Text drawing opens fontconfig, which keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// A metafile pasted or dropped by another program, read and played as the toolkit would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    GDIMetaFile aMtf;
    if (!aMtf.Read(pData, nSize))
        return 0;
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(64, 48));
    aMtf.Play(aDev);
    std::vector<uint8_t> aAgain;
    if (!aMtf.Write(aAgain))
        __builtin_trap();
    return 0;
}
