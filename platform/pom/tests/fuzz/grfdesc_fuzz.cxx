#include <pom/grfdesc.hxx>
#include <tulk/stream.hxx>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Detection must answer from any bytes and always hand the stream back where it found it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 1 << 16)
        return 0;
    QelMemoryStream aStream(uint32_t(nSize) + 8, 64);
    aStream.Write("pre", 3);
    aStream.Write(pData, uint32_t(nSize));
    aStream.Seek(3);
    GraphicDescriptor aDescriptor(aStream);
    aDescriptor.Detect(true);
    if (aStream.Tell() != 3 || aStream.GetError() != ERRCODE_NONE)
        std::abort();
    return 0;
}
