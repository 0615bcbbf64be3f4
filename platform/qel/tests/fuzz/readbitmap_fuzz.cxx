#include <qel/bitmap.hxx>
#include <tulk/stream.hxx>

#include <cstddef>
#include <cstdint>

// Two bitmaps in a row, as the GIF reader hands over its mask and picture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 1 << 20)
        return 0;
    QelMemoryStream aStream(uint32_t(nSize) + 1, 64);
    aStream.Write(pData, uint32_t(nSize));
    aStream.Seek(0);
    Bitmap aMask, aPicture;
    if (ReadBitmap(aStream, aMask, false, false))
        ReadBitmap(aStream, aPicture, false, false);
    (void)aPicture.GetPixelRGB(0, 0);
    return 0;
}
