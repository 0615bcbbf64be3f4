#ifndef QEL_BITMAP_HXX
#define QEL_BITMAP_HXX

#include <cstdint>
#include <vector>
#include <qel/color.hxx>
#include <qel/gen.hxx>
#include <qel/mapmode.hxx>

class QelStream;
class ResId;

// A picture of 1, 4 or 8 bits per pixel with a palette of 2^bits 0x00RRGGBB entries, or of
// 24 bits per pixel holding 0x00RRGGBB values directly. Pixels are stored top row first.
// A default-built bitmap, or one of width or height 0, is empty (operator! answers true).
class Bitmap
{
public:
    Bitmap() = default;
    // Pixels start at index 0 (or black); the palette has 2^nBitCount entries, all black.
    // A bit count other than 1, 4, 8 or 24 gives an empty bitmap.
    Bitmap(const Size& rSizePixel, uint16_t nBitCount);
    // A picture resource (type 0x100); a missing resource or picture file gives an empty bitmap.
    explicit Bitmap(const ResId& rResId);

    bool operator!() const { return IsEmpty(); }
    bool IsEmpty() const { return nWidth == 0 || nHeight == 0; }
    void SetEmpty() { *this = Bitmap(); }

    uint32_t GetWidth() const { return nWidth; }
    uint32_t GetHeight() const { return nHeight; }
    Size GetSizePixel() const { return Size(int32_t(nWidth), int32_t(nHeight)); }
    uint16_t GetBitCount() const { return nBitCount; }

    uint32_t GetPaletteEntryCount() const { return uint32_t(aPalette.size()); }
    uint32_t GetPaletteColor(uint32_t nIndex) const;   // 0 past the palette
    void SetPaletteColor(uint32_t nIndex, uint32_t nRGB);

    // The stored value: the palette index, or 0x00RRGGBB at 24 bits. 0 outside the bitmap.
    uint32_t GetPixelValue(uint32_t x, uint32_t y) const;
    void SetPixelValue(uint32_t x, uint32_t y, uint32_t nValue);
    // A whole row y (top row 0) at once, for readers that fill a bitmap: nWidth values, each
    // stored as SetPixelValue would store it. SetPixelRow is for 1, 4 and 8 bits (one value a
    // byte), SetPixelRowRGB for 24 bits; a row outside the bitmap or the other depth does nothing.
    void SetPixelRow(uint32_t y, const uint8_t* pValues);
    void SetPixelRowRGB(uint32_t y, const uint32_t* pValues);
    // The stored values of row y in place, one byte a pixel at 1, 4 and 8 bits, for whole-row
    // readers and writers; what is written there must lie below 2^bit count. Null at 24 bits
    // or outside the bitmap.
    uint8_t* GetIndexRow(uint32_t y);
    const uint8_t* GetIndexRow(uint32_t y) const;
    // The colour of a pixel as 0x00RRGGBB, through the palette when there is one.
    uint32_t GetPixelRGB(uint32_t x, uint32_t y) const;
    // The colours of the whole row y, width values; a row outside the bitmap leaves pRGB alone.
    void GetPixelRowRGB(uint32_t y, uint32_t* pRGB) const;
    Color GetPixelColor(uint32_t x, uint32_t y) const { return Color::FromRGB(GetPixelRGB(x, y)); }

    const MapMode& GetPrefMapMode() const { return aPrefMapMode; }
    void SetPrefMapMode(const MapMode& r) { aPrefMapMode = r; }
    const Size& GetPrefSize() const { return aPrefSize; }
    void SetPrefSize(const Size& r) { aPrefSize = r; }

    // Same size, depth, palette and pixels (the preferred map mode and size are not compared).
    bool IsEqual(const Bitmap& rOther) const;

private:
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    uint16_t nBitCount = 0;
    std::vector<uint32_t> aPalette;
    std::vector<uint8_t> aIndexPixels;   // up to 8 bits per pixel
    std::vector<uint32_t> aRGBPixels;    // 24 bits per pixel
    MapMode aPrefMapMode;
    Size aPrefSize;
};

// Reads one device-independent bitmap at the stream's position: the 40-byte information
// header (preceded by the 14-byte "BM" file header when bFileHeader is true), the colour
// table and the bottom-up rows, all little-endian whatever the stream's number format.
// On success the stream stands just after the bitmap. On bad or truncated data the stream's
// error is set (STREAM_ERROR_FORMAT, unless it already holds one), the bitmap is left unchanged and the result is
// false. bMSOFormat is accepted for callers that pass it and has no effect.
bool ReadBitmap(QelStream& rStream, Bitmap& rBitmap, bool bFileHeader = false, bool bMSOFormat = false);

#endif
