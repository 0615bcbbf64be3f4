/*
 * Decodes XBM, a picture written as C source text, into a one-bit bitmap. ReadXBM looks for the
 * width, the height and the array declaration, allocates the rows, has ParseData fill them from
 * the hex values, and lets MakeQelBitmap copy them into an in-memory DIB for ReadBitmap. The steps
 * share nStatus, where 0 means failed, and each runs only while it is nonzero. InitHexTable must
 * have run first.
 */
#include "xbmread.hxx"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <qel/bitmap.hxx>
#include <tulk/memory.hxx>
#include <tulk/stream.hxx>

int16_t HexTable[256];

void InitHexTable()
{
    for (int i = 0; i < 10; i++)
        HexTable['0' + i] = static_cast<int16_t>(i);
    for (int i = 0; i < 6; i++)
    {
        HexTable['A' + i] = static_cast<int16_t>(10 + i);
        HexTable['a' + i] = static_cast<int16_t>(10 + i);
    }
    HexTable[static_cast<unsigned char>(' ')] = -1;
    HexTable[static_cast<unsigned char>(',')] = -1;
    HexTable[static_cast<unsigned char>('}')] = -1;
    HexTable[static_cast<unsigned char>('\n')] = -1;
    HexTable[static_cast<unsigned char>('\t')] = -1;
}

namespace
{
// HexTable alone cannot tell: it holds 0 both for the digit 0 and for characters such as "x" that
// are no digits.
bool IsHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Position of pText in rLine at or after nFrom, or STRING_NOTFOUND.
uint16_t FindFrom(const String& rLine, const char* pText, uint16_t nFrom)
{
    return rLine.Search(String(pText), nFrom);
}
}

// ParseData looks at nStatus again after this call to see whether it must stop.
void XBMReader::MayCallback(uint32_t nPercent)
{
    ImportMayCallback(pCallback, pCallerData, nLastPercent, nStatus, nPercent, true);
}

// Returns the first line holding the tokens in the given order, with nStatus 1; at the end of the
// stream nStatus is 0 and the returned line has no meaning. The second and third token may be
// null. The stream is left behind the line found, so a later search goes on from there.
String XBMReader::FindTokenLine(QelStream& rStream, const char* pTok1, const char* pTok2,
                                const char* pTok3)
{
    String aLine;
    nStatus = 0;
    while (rStream.ReadLine(aLine))
    {
        uint16_t nPos1 = FindFrom(aLine, pTok1, 0);
        if (nPos1 == STRING_NOTFOUND)
            continue;
        uint16_t nPos2 = nPos1;
        if (pTok2 != nullptr)
        {
            nPos2 = FindFrom(aLine, pTok2, static_cast<uint16_t>(nPos1 + 1));
            if (nPos2 == STRING_NOTFOUND)
                continue;
        }
        if (pTok3 != nullptr &&
            FindFrom(aLine, pTok3, static_cast<uint16_t>(nPos2 + 1)) == STRING_NOTFOUND)
            continue;
        nStatus = 1;
        break;
    }
    return aLine;
}

bool XBMReader::ScanDefine(const String& rLine, int32_t& rValue)
{
    // The name goes into a buffer that the field width cannot overrun, and the number is
    // range-checked instead of trusting %d with out-of-range text.
    char aName[256];
    char aNumber[32];
    if (std::sscanf(rLine.GetStr(), "#define %255s %31s", aName, aNumber) != 2)
        return false;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number. The comparison with the 32-bit limits matters where long is wider.
    errno = 0;
    char* pEnd = nullptr;
    long nValue = std::strtol(aNumber, &pEnd, 10);
    if (pEnd == aNumber || errno == ERANGE || nValue < INT32_MIN || nValue > INT32_MAX)
        return false;
    rValue = static_cast<int32_t>(nValue);
    return true;
}

// Needs a positive width and height, which ReadXBM checks before the call.
void XBMReader::AllocBMPMap()
{
    // Rows are rounded up to 4 bytes, as a DIB needs them, so they can be written out unchanged: a
    // width of 33 gives (33 + 31) / 32 = 2 words, or 8 bytes.
    nRowSize = static_cast<uint32_t>(((uint64_t(nWidth) + 31) / 32) * 4);
    // The rows count twice because the map still exists while MakeQelBitmap holds a second copy in
    // its stream; the last term is the array of row pointers.
    uint64_t nBytes = uint64_t(nRowSize) * uint64_t(nHeight) * 2 + uint64_t(nHeight) * sizeof(uint8_t*);
    if (!ImportSizeAllowed(nBytes, uint64_t(nWidth), uint64_t(nHeight)))
    {
        nStatus = 0;
        bTooLarge = true;
        return;
    }
    pMap = static_cast<uint8_t**>(QelMemAlloc(sizeof(uint8_t*) * uint32_t(nHeight), 1));
    if (pMap == nullptr)
    {
        nStatus = 0;
        return;
    }
    // Counts only rows that were allocated, so after a failure halfway FreeBMPMap does not touch
    // pointers that were never set.
    nMapRows = 0;
    for (int32_t y = 0; y < nHeight; y++)
    {
        pMap[y] = static_cast<uint8_t*>(QelMemAlloc(nRowSize, 1));
        if (pMap[y] == nullptr)
        {
            nStatus = 0;
            return;
        }
        nMapRows++;
    }
}

// May be called repeatedly: ReadXBM, the entry function and the destructor all do, and the null
// pointer left behind ends the later calls at once.
void XBMReader::FreeBMPMap()
{
    if (pMap == nullptr)
        return;
    for (uint32_t y = 0; y < nMapRows; y++)
        QelMemFree(pMap[y]);
    QelMemFree(pMap);
    pMap = nullptr;
    nMapRows = 0;
}

void XBMReader::ParseData(QelStream& rStream, const String& rFirstLine, XBMFormat eFormat)
{
    uint32_t nBits = eFormat == XBM10 ? 16 : 8;
    int32_t nRow = 0, nCol = 0;
    String aLine = rFirstLine;
    // Drops the declaration up to the brace. Left in, the letters a and c of "static" would count
    // as hex digits, and the blank after them would store 0xAC as a value.
    uint16_t nBrace = aLine.Search('{', 0);
    if (nBrace != STRING_NOTFOUND)
        aLine.Erase(0, static_cast<uint16_t>(nBrace + 1));

    bool bMore = true;
    while (bMore && nRow < nHeight && nStatus != 0)
    {
        const char* pText = aLine.GetStr();
        uint16_t nLen = aLine.Len();
        uint32_t nValue = 0;
        bool bDigits = false;
        for (uint16_t i = 0; i < nLen && nRow < nHeight; i++)
        {
            unsigned char c = static_cast<unsigned char>(pText[i]);
            // The "0" of "0x" adds nothing, and the "x" is no digit.
            if (c < 0x80 && IsHexDigit(c))
            {
                // Keeps the last four digits. For "0x1F," the value goes 0, 1, 0x1F, and the comma
                // then ends it.
                nValue = ((nValue << 4) + uint32_t(HexTable[c])) & 0xFFFF;
                bDigits = true;
                continue;
            }
            // Only a separator after at least one digit ends a value, so the blank behind a comma
            // stores nothing.
            if (HexTable[c] != -1 || !bDigits)
                continue;
            // The lowest bit is the leftmost pixel: 0x01 sets 0x80 in the row's byte. Bits beyond
            // the width are dropped, so each row starts with a new value: at width 10 with 8-bit
            // values, a row takes two values and uses 2 bits of the second.
            for (uint32_t b = 0; b < nBits && nCol < nWidth; b++)
            {
                uint8_t& rByte = pMap[nRow][nCol / 8];
                // Clears each byte when its first pixel arrives, since the set bits are merged
                // with OR.
                if (nCol % 8 == 0)
                    rByte = 0;
                if (nValue & (1u << b))
                    rByte |= static_cast<uint8_t>(0x80 >> (nCol % 8));
                nCol++;
            }
            if (nCol >= nWidth)
            {
                nCol = 0;
                nRow++;
                MayCallback(static_cast<uint32_t>(uint64_t(nRow) * 100 / uint64_t(nHeight)));
                if (nStatus == 0)
                    return;
            }
            nValue = 0;
            bDigits = false;
        }
        bMore = rStream.ReadLine(aLine);
    }
}

void XBMReader::MakeQelBitmap(Bitmap& rBitmap)
{
    QelMemoryStream aOut(0x10000, 0x10000);
    aOut.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    ImportWriteDIBHeader(aOut, static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight), 1);
    // A set bit is drawn black, a clear one white.
    const uint32_t aColors[2] = {0xFFFFFF, 0x000000};
    ImportWriteDIBColorTable(aOut, aColors, 2, 1);
    // Goes from the last row to the first, the order of a DIB. At height 0 the loop does not run,
    // so the null map of an empty picture is not touched.
    for (int32_t y = nHeight; y-- > 0;)
    {
        aOut.Write(pMap[y], nRowSize);
        if (ImportStreamFailed(aOut))
        {
            nStatus = 0;
            return;
        }
    }
    if (ImportStreamFailed(aOut))
    {
        nStatus = 0;
        return;
    }
    aOut.Seek(0);
    ReadBitmap(aOut, rBitmap, 0, 0);
    if (ImportStreamFailed(aOut))
        nStatus = 0;
}

uint8_t XBMReader::ReadXBM(QelStream& rStream, Bitmap& rBitmap, FilterProgressCallback pCall,
                           void* pData, Config* /*pConfig*/)
{
    nStatus = 0;
    bTooLarge = false;
    pCallback = pCall;
    pCallerData = pData;
    nLastPercent = 0;
    pStream = &rStream;
    nWidth = nHeight = 0;
    MayCallback(0);

    String aLine = FindTokenLine(rStream, "#define ", "_width ", nullptr);
    if (nStatus != 0 && !ScanDefine(aLine, nWidth))
        nStatus = 0;
    if (nStatus != 0)
    {
        // The height may come first in the file.
        rStream.Seek(0);
        aLine = FindTokenLine(rStream, "#define ", "_height ", nullptr);
        if (nStatus != 0 && !ScanDefine(aLine, nHeight))
            nStatus = 0;
    }
    XBMFormat eFormat = XBM11;
    if (nStatus != 0)
    {
        // The search goes on behind the height line, so the array must follow it; the width may
        // stand on either side of the height.
        aLine = FindTokenLine(rStream, "static ", "_bits", nullptr);
        if (nStatus != 0)
        {
            if (aLine.Search(String(" short "), 0) != STRING_NOTFOUND)
                eFormat = XBM10;
            else if (aLine.Search(String(" char "), 0) != STRING_NOTFOUND)
                eFormat = XBM11;
            else
                nStatus = 0;
        }
    }
    if (nStatus != 0)
    {
        // A height of 0 is accepted and skips both the map and the parsing; a width of 0 is
        // accepted only together with it.
        if (nWidth < 0 || nHeight < 0 || (nWidth == 0 && nHeight > 0))
            nStatus = 0;
        else if (nWidth > 0 && nHeight > 0)
        {
            AllocBMPMap();
            if (nStatus != 0)
                ParseData(rStream, aLine, eFormat);
        }
        if (nStatus != 0)
            MakeQelBitmap(rBitmap);
    }
    FreeBMPMap();
    MayCallback(100);
    return nStatus;
}
