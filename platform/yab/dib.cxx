/*
 * Serialises a bitmap into an uncompressed BMP file in memory: file header, info header, palette
 * for up to 8 bits per pixel, then the rows from bottom to top. Put16 and Put32 emit the low byte
 * first whatever the host's byte order. An empty result means an empty bitmap or a file too large
 * for the header's 32-bit sizes.
 */
#include <yab/yabdoc.hxx>

#include <algorithm>

namespace
{
void Put16(std::vector<uint8_t>& r, uint16_t n)
{
    r.push_back(uint8_t(n));
    r.push_back(uint8_t(n >> 8));
}

void Put32(std::vector<uint8_t>& r, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        r.push_back(uint8_t(n >> (8 * i)));
}
}

std::vector<uint8_t> YabWriteDIB(const Bitmap& rBitmap)
{
    std::vector<uint8_t> aOut;
    if (rBitmap.IsEmpty())
        return aOut;
    const uint32_t nWidth = rBitmap.GetWidth();
    const uint32_t nHeight = rBitmap.GetHeight();
    const uint16_t nBits = rBitmap.GetBitCount();
    const uint32_t nColors = nBits <= 8 ? (1u << nBits) : 0;
    // Rows are padded to 4 bytes: 61 pixels at 8 bits are 488 bits, rounded up to 16 words or 64
    // bytes. The 64-bit arithmetic keeps wide pictures from wrapping.
    const uint64_t nRowBytes = ((uint64_t(nWidth) * nBits + 31) / 32) * 4;
    const uint64_t nDataSize = nRowBytes * nHeight;
    // With 8 bits the pixels start at 14 + 40 + 4 * 256 = 1078.
    const uint32_t nOffset = 14 + 40 + 4 * nColors;
    if (nDataSize + nOffset > 0xFFFFFFFFull)
        return aOut;

    aOut.reserve(size_t(nOffset + nDataSize));
    aOut.push_back('B');
    aOut.push_back('M');
    Put32(aOut, uint32_t(nOffset + nDataSize));
    Put32(aOut, 0);
    Put32(aOut, nOffset);
    Put32(aOut, 40);
    Put32(aOut, nWidth);
    Put32(aOut, nHeight);
    Put16(aOut, 1);
    Put16(aOut, nBits);
    Put32(aOut, 0);   // no compression
    Put32(aOut, uint32_t(nDataSize));
    Put32(aOut, 2835);   // 72 dpi
    Put32(aOut, 2835);
    Put32(aOut, nColors);
    Put32(aOut, 0);
    for (uint32_t n = 0; n < nColors; ++n)
    {
        const uint32_t nRGB = rBitmap.GetPaletteColor(n);
        aOut.push_back(uint8_t(nRGB));
        aOut.push_back(uint8_t(nRGB >> 8));
        aOut.push_back(uint8_t(nRGB >> 16));
        aOut.push_back(0);
    }
    std::vector<uint8_t> aRow(static_cast<size_t>(nRowBytes));
    for (uint32_t nRow = 0; nRow < nHeight; ++nRow)
    {
        // A positive height in the header means that the bottom row is stored first.
        const uint32_t y = nHeight - 1 - nRow;
        // Packed pixels are OR-ed in, so bits of the previous row must go; padding stays zero as
        // well.
        std::fill(aRow.begin(), aRow.end(), 0);
        for (uint32_t x = 0; x < nWidth; ++x)
        {
            const uint32_t v = rBitmap.GetPixelValue(x, y);
            switch (nBits)
            {
            case 1:
                // The leftmost pixel takes the highest bit: x = 10 lands in byte 1, shifted by 5.
                aRow[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
                break;
            case 4:
                aRow[x / 2] |= uint8_t((v & 0xF) << (x % 2 ? 0 : 4));
                break;
            case 8:
                aRow[x] = uint8_t(v);
                break;
            default:
                aRow[3 * x] = uint8_t(v);
                aRow[3 * x + 1] = uint8_t(v >> 8);
                aRow[3 * x + 2] = uint8_t(v >> 16);
                break;
            }
        }
        aOut.insert(aOut.end(), aRow.begin(), aRow.end());
    }
    return aOut;
}
