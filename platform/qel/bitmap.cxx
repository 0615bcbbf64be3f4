/*
 * Keeps a picture's pixels in one of two vectors chosen by depth: a palette index in a byte each
 * up to 8 bits, a 0x00RRGGBB word each at 24. The constructor sizes the vectors once, and the
 * pixel and row methods reach them through row * width + column. The setters mask what they store
 * to the depth, which lets GetPixelRowRGB look colours up without a range check.
 */
#include <qel/bitmap.hxx>

#include <cstddef>
#include <cstring>

Bitmap::Bitmap(const Size& rSizePixel, uint16_t nBits)
{
    // Returning early leaves the members at their defaults, so a refused size or depth gives an
    // empty bitmap, never a half-built one.
    if (rSizePixel.Width() <= 0 || rSizePixel.Height() <= 0)
        return;
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24)
        return;
    nWidth = uint32_t(rSizePixel.Width());
    nHeight = uint32_t(rSizePixel.Height());
    nBitCount = nBits;
    if (nBits <= 8)
    {
        aPalette.assign(size_t(1) << nBits, 0);
        // The cast comes before the product, so it is computed in size_t and not in 32 bits.
        aIndexPixels.assign(size_t(nWidth) * nHeight, 0);
    }
    else
        aRGBPixels.assign(size_t(nWidth) * nHeight, 0);
}

uint32_t Bitmap::GetPaletteColor(uint32_t nIndex) const
{
    return nIndex < aPalette.size() ? aPalette[nIndex] : 0;
}

void Bitmap::SetPaletteColor(uint32_t nIndex, uint32_t nRGB)
{
    if (nIndex < aPalette.size())
        aPalette[nIndex] = nRGB & 0xFFFFFF;
}

uint32_t Bitmap::GetPixelValue(uint32_t x, uint32_t y) const
{
    if (x >= nWidth || y >= nHeight)
        return 0;
    // Rows have no padding: at width 10, pixel (3, 2) is element 23.
    size_t n = size_t(y) * nWidth + x;
    return nBitCount <= 8 ? aIndexPixels[n] : aRGBPixels[n];
}

void Bitmap::SetPixelValue(uint32_t x, uint32_t y, uint32_t nValue)
{
    if (x >= nWidth || y >= nHeight)
        return;
    size_t n = size_t(y) * nWidth + x;
    // Too large an index wraps and is not clamped: at 4 bits the mask is 15, so 18 is stored as 2.
    if (nBitCount <= 8)
        aIndexPixels[n] = uint8_t(nValue & ((1u << nBitCount) - 1));
    else
        aRGBPixels[n] = nValue & 0xFFFFFF;
}

void Bitmap::SetPixelRow(uint32_t y, const uint8_t* pValues)
{
    if (y >= nHeight || nBitCount > 8)
        return;
    uint8_t* pRow = aIndexPixels.data() + size_t(y) * nWidth;
    if (nBitCount == 8)
    {
        std::memcpy(pRow, pValues, nWidth);
        return;
    }
    // A local width: the compiler cannot tell that writing the row's bytes leaves it alone.
    const uint32_t nCount = nWidth;
    const uint8_t nMask = uint8_t((1u << nBitCount) - 1);
    for (uint32_t x = 0; x < nCount; x++)
        pRow[x] = pValues[x] & nMask;
}

void Bitmap::SetPixelRowRGB(uint32_t y, const uint32_t* pValues)
{
    if (y >= nHeight || nBitCount != 24)
        return;
    uint32_t* pRow = aRGBPixels.data() + size_t(y) * nWidth;
    const uint32_t nCount = nWidth;
    for (uint32_t x = 0; x < nCount; x++)
        pRow[x] = pValues[x] & 0xFFFFFF;
}

uint8_t* Bitmap::GetIndexRow(uint32_t y)
{
    return y < nHeight && nBitCount <= 8 ? aIndexPixels.data() + size_t(y) * nWidth : nullptr;
}

const uint8_t* Bitmap::GetIndexRow(uint32_t y) const
{
    return y < nHeight && nBitCount <= 8 ? aIndexPixels.data() + size_t(y) * nWidth : nullptr;
}

uint32_t Bitmap::GetPixelRGB(uint32_t x, uint32_t y) const
{
    // A position outside gives value 0, which at palette depths becomes the colour of entry 0, not
    // necessarily black.
    uint32_t nValue = GetPixelValue(x, y);
    return nBitCount <= 8 ? GetPaletteColor(nValue) : nValue;
}

void Bitmap::GetPixelRowRGB(uint32_t y, uint32_t* pRGB) const
{
    if (y >= nHeight)
        return;
    const uint32_t nCount = nWidth;
    if (nBitCount > 8)
    {
        std::memcpy(pRGB, aRGBPixels.data() + size_t(y) * nWidth, sizeof(uint32_t) * nCount);
        return;
    }
    // Stored values never exceed the palette, which always has 2^bit count entries.
    const uint8_t* pRow = aIndexPixels.data() + size_t(y) * nWidth;
    const uint32_t* pPalette = aPalette.data();
    // Four at a time: the loop's own steps cost as much as a look-up.
    uint32_t x = 0;
    // At width 10 this loop handles 0 to 7 and the next one 8 and 9.
    for (; x + 4 <= nCount; x += 4)
    {
        pRGB[x] = pPalette[pRow[x]];
        pRGB[x + 1] = pPalette[pRow[x + 1]];
        pRGB[x + 2] = pPalette[pRow[x + 2]];
        pRGB[x + 3] = pPalette[pRow[x + 3]];
    }
    for (; x < nCount; x++)
        pRGB[x] = pPalette[pRow[x]];
}

bool Bitmap::IsEqual(const Bitmap& r) const
{
    // Palettes are compared entry by entry, so pictures that look alike but order their colours
    // differently are unequal.
    return nWidth == r.nWidth && nHeight == r.nHeight && nBitCount == r.nBitCount && aPalette == r.aPalette &&
           aIndexPixels == r.aIndexPixels && aRGBPixels == r.aRGBPixels;
}
