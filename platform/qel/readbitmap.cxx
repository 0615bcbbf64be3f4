#include <qel/bitmap.hxx>

#include <tulk/stream.hxx>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t GetLE16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

bool ReadExact(QelStream& rStream, void* pBuf, uint32_t nCount)
{
    return rStream.Read(pBuf, nCount) == nCount;
}

bool Fail(QelStream& rStream)
{
    if (!IsStreamError(rStream.GetError()))
        rStream.SetError(STREAM_ERROR_FORMAT);
    return false;
}

// The leftmost pixel is the most significant bit, or nibble, of the first byte. The loops
// run over whole bytes, counted in bytes, which the compiler can vectorize.
void UnpackBits(const uint8_t* pPacked, uint32_t nWidth, uint8_t* pValues)
{
    uint32_t nBytes = nWidth / 8;
    for (uint32_t i = 0; i < nBytes; ++i)
        for (uint32_t b = 0; b < 8; ++b)
            pValues[8 * i + b] = (pPacked[i] >> (7 - b)) & 1;
    for (uint32_t x = 8 * nBytes; x < nWidth; ++x)
        pValues[x] = (pPacked[nBytes] >> (7 - x % 8)) & 1;
}

void UnpackNibbles(const uint8_t* pPacked, uint32_t nWidth, uint8_t* pValues)
{
    uint32_t nPairs = nWidth / 2;
    for (uint32_t i = 0; i < nPairs; ++i)
    {
        pValues[2 * i] = pPacked[i] >> 4;
        pValues[2 * i + 1] = pPacked[i] & 0x0F;
    }
    if (nWidth % 2 != 0)
        pValues[nWidth - 1] = pPacked[nPairs] >> 4;
}

// Bytes left between the position and the end, leaving the position where it was.
uint64_t Remaining(QelStream& rStream)
{
    uint32_t nPos = rStream.Tell();
    rStream.Seek(STREAM_SEEK_TO_END);
    uint32_t nEnd = rStream.Tell();
    rStream.Seek(nPos);
    return nEnd > nPos ? nEnd - nPos : 0;
}
}

bool ReadBitmap(QelStream& rStream, Bitmap& rBitmap, bool bFileHeader, bool /*bMSOFormat*/)
{
    uint32_t nFileOffset = 0;
    uint32_t nStart = rStream.Tell();
    if (bFileHeader)
    {
        uint8_t aFile[14];
        if (!ReadExact(rStream, aFile, sizeof aFile) || aFile[0] != 'B' || aFile[1] != 'M')
            return Fail(rStream);
        nFileOffset = GetLE32(aFile + 10);
    }

    uint8_t aHead[40];
    if (!ReadExact(rStream, aHead, sizeof aHead))
        return Fail(rStream);
    uint32_t nHeadSize = GetLE32(aHead);
    int32_t nWidth = int32_t(GetLE32(aHead + 4));
    int32_t nHeight = int32_t(GetLE32(aHead + 8));
    uint16_t nPlanes = GetLE16(aHead + 12);
    uint16_t nBits = GetLE16(aHead + 14);
    uint32_t nCompression = GetLE32(aHead + 16);
    uint32_t nColorsUsed = GetLE32(aHead + 32);

    if (nHeadSize < 40 || nHeadSize > 0x10000 || nPlanes != 1 || nCompression != 0)
        return Fail(rStream);
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24)
        return Fail(rStream);
    if (nWidth < 0 || nHeight == INT32_MIN)
        return Fail(rStream);
    bool bTopDown = nHeight < 0;
    uint32_t nW = uint32_t(nWidth);
    uint32_t nH = uint32_t(bTopDown ? -nHeight : nHeight);

    // Later header versions carry more fields; they mean nothing to us.
    for (uint32_t nSkip = nHeadSize - 40; nSkip > 0;)
    {
        uint8_t aBuf[256];
        uint32_t n = nSkip < sizeof aBuf ? nSkip : uint32_t(sizeof aBuf);
        if (!ReadExact(rStream, aBuf, n))
            return Fail(rStream);
        nSkip -= n;
    }

    std::vector<uint32_t> aPalette;
    if (nBits <= 8)
    {
        uint32_t nEntries = 1u << nBits;
        uint32_t nStored = nColorsUsed ? nColorsUsed : nEntries;
        if (nStored > nEntries)
            return Fail(rStream);
        aPalette.assign(nEntries, 0);
        for (uint32_t i = 0; i < nStored; ++i)
        {
            uint8_t aQuad[4];
            if (!ReadExact(rStream, aQuad, 4))
                return Fail(rStream);
            aPalette[i] = (uint32_t(aQuad[2]) << 16) | (uint32_t(aQuad[1]) << 8) | aQuad[0];
        }
    }

    if (bFileHeader && nFileOffset)
    {
        uint32_t nPixelsAt = nStart + nFileOffset;
        if (nPixelsAt < rStream.Tell())
            return Fail(rStream);
        rStream.Seek(nPixelsAt);
    }

    uint64_t nRowBytes = ((uint64_t(nW) * nBits + 31) / 32) * 4;
    uint64_t nDataBytes = nRowBytes * nH;
    // Check the size against the data before allocating, so that a header cannot ask for
    // gigabytes it doesn't carry.
    if ((nH && nRowBytes > 0xFFFFFFFFu) || nDataBytes > Remaining(rStream))
        return Fail(rStream);

    Bitmap aNew;
    if (nW && nH)
    {
        aNew = Bitmap(Size(int32_t(nW), int32_t(nH)), nBits);
        for (uint32_t i = 0; i < aPalette.size(); ++i)
            aNew.SetPaletteColor(i, aPalette[i]);
    }
    // A bitmap without width has rows of no bytes: nothing to read, however many.
    uint32_t nRows = nW ? nH : 0;
    // Packed and 24-bit rows go through a row buffer; 8-bit rows go straight to the bitmap,
    // and only their padding needs a place.
    std::vector<uint8_t> aRow(nRows && nBits != 8 ? static_cast<size_t>(nRowBytes) : 0);
    std::vector<uint32_t> aRGB(nRows && nBits == 24 ? nW : 0);
    const uint32_t nPadding = uint32_t(nRowBytes - (nBits == 8 ? nW : 0));
    for (uint32_t nRow = 0; nRow < nRows; ++nRow)
    {
        uint32_t y = bTopDown ? nRow : nH - 1 - nRow;
        if (nBits == 8)
        {
            uint8_t aPad[4];
            if (!ReadExact(rStream, aNew.GetIndexRow(y), nW) || !ReadExact(rStream, aPad, nPadding))
                return Fail(rStream);
            continue;
        }
        if (!ReadExact(rStream, aRow.data(), uint32_t(nRowBytes)))
            return Fail(rStream);
        const uint8_t* p = aRow.data();
        switch (nBits)
        {
        case 1:
            UnpackBits(p, nW, aNew.GetIndexRow(y));
            break;
        case 4:
            UnpackNibbles(p, nW, aNew.GetIndexRow(y));
            break;
        default:
            for (uint32_t x = 0; x < nW; ++x)
                aRGB[x] = (uint32_t(p[3 * x + 2]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x];
            aNew.SetPixelRowRGB(y, aRGB.data());
            break;
        }
    }
    if (IsStreamError(rStream.GetError()))
        return false;
    // A 0 by 0 bitmap is valid data and gives an empty bitmap.
    rBitmap = std::move(aNew);
    return true;
}
