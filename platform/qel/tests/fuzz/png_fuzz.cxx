#include <qel/bitmap.hxx>
#include <qel/pngio.hxx>

#include <cstddef>
#include <cstdint>

// A picture pasted or dropped by another program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Bitmap aBitmap;
    if (ReadPNG(pData, nSize, aBitmap))
        (void)aBitmap.GetPixelRGB(aBitmap.GetWidth() - 1, aBitmap.GetHeight() - 1);
    return 0;
}
