// Storage files come from anywhere a user opens them.
#include <hox/storage.hxx>

#include <cstddef>
#include <cstdint>

// Loads arbitrary bytes and, if they are accepted, opens each element by name. Nothing is
// compared; a crash or a sanitizer report is the failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QelMemoryStream aStream;
    if (nSize)
        aStream.Write(pData, uint32_t(nSize));
    aStream.Seek(0);
    QelStorage aStorage;
    if (aStorage.Load(aStream) == ERRCODE_NONE)
        for (uint16_t n = 0; n < aStorage.GetElementCount(); ++n)
            aStorage.OpenStream(aStorage.GetElementName(n));
    return 0;
}
