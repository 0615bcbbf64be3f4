/*
 * Converts between PNG bytes in memory and Bitmap through libpng's simplified interface, with a
 * packed buffer of 8-bit RGB rows as the step between. Reading checks the input's size and
 * signature, then the dimensions in the header, before it allocates rows; the caller's bitmap is
 * assigned last, so a failure on the way leaves it as it was. Writing clears the output first and
 * leaves it empty on failure.
 */
#include <qel/pngio.hxx>

#include <png.h>

#include <cstring>

namespace
{
// libpng's simplified interface reports errors through the image, not through a jump.
class PngImage
{
public:
    PngImage()
    {
        // libpng wants the structure zeroed and the version set before its first call. The zeroed
        // control pointer also lets the destructor run when no read was begun.
        memset(&aImage, 0, sizeof aImage);
        aImage.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&aImage); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    png_image aImage;
};
}

bool ReadPNG(const uint8_t* pData, size_t nSize, Bitmap& rBitmap)
{
    if (!pData || nSize < 8 || nSize > PNG_MAX_BYTES || png_sig_cmp(pData, 0, 8) != 0)
        return false;
    PngImage aPng;
    png_image& r = aPng.aImage;
    if (!png_image_begin_read_from_memory(&r, pData, nSize))
        return false;
    // The product is taken in 64 bits; 16384 x 1024 is exactly PNG_MAX_PIXELS and still passes.
    if (r.width == 0 || r.height == 0 || r.width > PNG_MAX_SIDE || r.height > PNG_MAX_SIDE ||
        uint64_t(r.width) * r.height > PNG_MAX_PIXELS)
        return false;
    r.format = PNG_FORMAT_RGB;
    const png_color aWhite = { 0xFF, 0xFF, 0xFF };
    std::vector<uint8_t> aRows(size_t(r.width) * r.height * 3);
    // A row stride of 0 means tightly packed rows, which the offset y * width * 3 below relies on.
    if (!png_image_finish_read(&r, &aWhite, aRows.data(), 0, nullptr))
        return false;

    Bitmap aNew(Size(int32_t(r.width), int32_t(r.height)), 24);
    std::vector<uint32_t> aRow(r.width);
    for (uint32_t y = 0; y < r.height; ++y)
    {
        const uint8_t* p = aRows.data() + size_t(y) * r.width * 3;
        for (uint32_t x = 0; x < r.width; ++x, p += 3)
            aRow[x] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        aNew.SetPixelRowRGB(y, aRow.data());
    }
    rBitmap = std::move(aNew);
    return true;
}

bool WritePNG(const Bitmap& rBitmap, std::vector<uint8_t>& rData)
{
    rData.clear();
    if (rBitmap.IsEmpty())
        return false;
    const uint32_t nWidth = rBitmap.GetWidth();
    const uint32_t nHeight = rBitmap.GetHeight();
    std::vector<uint8_t> aRows(size_t(nWidth) * nHeight * 3);
    uint8_t* p = aRows.data();
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x, p += 3)
        {
            uint32_t nRGB = rBitmap.GetPixelRGB(x, y);
            p[0] = uint8_t(nRGB >> 16);
            p[1] = uint8_t(nRGB >> 8);
            p[2] = uint8_t(nRGB);
        }
    PngImage aPng;
    png_image& r = aPng.aImage;
    r.width = nWidth;
    r.height = nHeight;
    r.format = PNG_FORMAT_RGB;
    png_alloc_size_t nSize = 0;
    // Without a buffer the call just computes the size needed; the second call writes and sets
    // nSize to the bytes used.
    if (!png_image_write_to_memory(&r, nullptr, &nSize, 0, aRows.data(), 0, nullptr) || nSize == 0)
        return false;
    rData.resize(nSize);
    if (!png_image_write_to_memory(&r, rData.data(), &nSize, 0, aRows.data(), 0, nullptr))
    {
        rData.clear();
        return false;
    }
    rData.resize(nSize);
    return true;
}
