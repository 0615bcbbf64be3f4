#ifndef IMAGEIN_GIF_TESTS_GIFCODES_HXX
#define IMAGEIN_GIF_TESTS_GIFCODES_HXX

// Builds LZW code streams and GIF files by hand for the decoder and reader tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Packs codes least significant bit first, at the width an encoder would use: it grows when
// the next free code reaches 2^width (at most 12) and resets with the clear code.
class CodeWriter
{
public:
    explicit CodeWriter(uint8_t nMinSize) : nMin(nMinSize) { Reset(); }

    void Put(uint16_t nCode)
    {
        PutBits(nCode, nWidth);
        uint16_t nClear = uint16_t(1u << nMin);
        if (nCode == nClear)
        {
            Reset();
            return;
        }
        if (nCode == nClear + 1)
            return;
        if (bHavePrev && nNext < 4096)
        {
            nNext++;
            if (nNext == (1u << nWidth) && nWidth < 12)
                nWidth++;
        }
        bHavePrev = true;
    }
    // A code at a width of the caller's choosing, leaving the encoder state alone.
    void PutBits(uint32_t nCode, uint32_t nBits)
    {
        nBuf |= nCode << nBitCount;
        nBitCount += nBits;
        while (nBitCount >= 8)
        {
            aBytes.push_back(uint8_t(nBuf));
            nBuf >>= 8;
            nBitCount -= 8;
        }
    }
    uint32_t Width() const { return nWidth; }
    uint16_t NextFree() const { return nNext; }

    // The minimum code size byte, the sub-blocks (at most nBlock bytes each) and, unless
    // bTerminate is false, the zero-length sub-block.
    std::string Finish(bool bTerminate = true, size_t nBlock = 255)
    {
        if (nBitCount > 0)
            aBytes.push_back(uint8_t(nBuf));
        nBuf = 0;
        nBitCount = 0;
        std::string aOut(1, char(nMin));
        for (size_t i = 0; i < aBytes.size(); i += nBlock)
        {
            size_t n = std::min(nBlock, aBytes.size() - i);
            aOut.push_back(char(n));
            aOut.append(reinterpret_cast<const char*>(aBytes.data() + i), n);
        }
        if (bTerminate)
            aOut.push_back(char(0));
        return aOut;
    }

private:
    void Reset()
    {
        nWidth = nMin + 1u;
        nNext = uint16_t((1u << nMin) + 2);
        bHavePrev = false;
    }

    uint8_t nMin;
    uint32_t nWidth = 0;
    uint16_t nNext = 0;
    bool bHavePrev = false;
    std::vector<uint8_t> aBytes;
    uint32_t nBuf = 0;
    uint32_t nBitCount = 0;
};

// Pixels coded as literals only, with a clear code often enough that the width never grows.
inline std::string LiteralImageData(const std::vector<uint8_t>& rPixels, uint8_t nMinSize)
{
    CodeWriter aWriter(nMinSize);
    uint16_t nClear = uint16_t(1u << nMinSize);
    size_t nRoom = (size_t(1) << nMinSize) - 2;
    for (size_t i = 0; i < rPixels.size(); i++)
    {
        if (i % nRoom == 0)
            aWriter.Put(nClear);
        aWriter.Put(rPixels[i]);
    }
    aWriter.Put(nClear + 1);
    return aWriter.Finish();
}

inline void PutLE16(std::string& rOut, uint16_t n)
{
    rOut.push_back(char(n & 0xFF));
    rOut.push_back(char(n >> 8));
}

struct GIFImageSpec
{
    uint16_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    std::vector<uint32_t> aLocalPalette; // a power of two entries, or empty
    bool bInterlaced = false;
    std::vector<uint8_t> aPixels;        // rows top to bottom, in picture order
    int nTransparent = -1;               // a graphic control extension before the image
};

// Encodes a whole file: header, optional global table, the images, the trailer.
inline std::string MakeGIF(uint16_t nWidth, uint16_t nHeight, const std::vector<uint32_t>& rGlobal,
                           const std::vector<GIFImageSpec>& rImages, uint8_t nBackground = 0,
                           bool bTrailer = true)
{
    auto PaletteBits = [](size_t n) {
        uint8_t nBits = 0;
        while ((size_t(2) << nBits) < n)
            nBits++;
        return nBits;
    };
    auto PutPalette = [](std::string& rOut, const std::vector<uint32_t>& rPal) {
        for (uint32_t c : rPal)
        {
            rOut.push_back(char(c >> 16));
            rOut.push_back(char(c >> 8));
            rOut.push_back(char(c));
        }
    };
    std::string aOut = "GIF89a";
    PutLE16(aOut, nWidth);
    PutLE16(aOut, nHeight);
    aOut.push_back(char(rGlobal.empty() ? 0 : 0x80 | PaletteBits(rGlobal.size())));
    aOut.push_back(char(nBackground));
    aOut.push_back(0);
    PutPalette(aOut, rGlobal);
    for (const GIFImageSpec& rImage : rImages)
    {
        if (rImage.nTransparent >= 0)
        {
            aOut += "\x21\xF9\x04\x01";
            aOut += std::string("\0\0", 2);
            aOut.push_back(char(rImage.nTransparent));
            aOut.push_back(0);
        }
        aOut.push_back(',');
        PutLE16(aOut, rImage.nLeft);
        PutLE16(aOut, rImage.nTop);
        PutLE16(aOut, rImage.nWidth);
        PutLE16(aOut, rImage.nHeight);
        uint8_t nFlags = rImage.bInterlaced ? 0x40 : 0;
        if (!rImage.aLocalPalette.empty())
            nFlags |= 0x80 | PaletteBits(rImage.aLocalPalette.size());
        aOut.push_back(char(nFlags));
        PutPalette(aOut, rImage.aLocalPalette);
        std::vector<uint8_t> aCoded = rImage.aPixels;
        if (rImage.bInterlaced)
        {
            aCoded.clear();
            static const int aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; p++)
                for (int y = aStart[p]; y < rImage.nHeight; y += aStep[p])
                    aCoded.insert(aCoded.end(), rImage.aPixels.begin() + y * rImage.nWidth,
                                  rImage.aPixels.begin() + (y + 1) * rImage.nWidth);
        }
        aOut += LiteralImageData(aCoded, 8);
    }
    if (bTrailer)
        aOut.push_back(';');
    return aOut;
}

#endif
