/*
 * Decodes a PCX stream by building a little-endian DIB in memory, which ReadBitmap then turns into
 * the bitmap. ReadPCX resets the members, then runs header, DIB header and colour table, pixel
 * body and trailing palette in that order, since each step needs what the one before it left in
 * the members or in the stream position. The steps return no status: an error on the input stream
 * is the failure signal, and it is tested before going on.
 */
#include "pcxread.hxx"

#include <cstring>
#include <memory>
#include <new>

#include <qel/bitmap.hxx>
#include <qel/gen.hxx>
#include <qel/mapmode.hxx>
#include <tulk/stream.hxx>

// An error already on the stream is kept, so the first cause is the one reported.
void PCXReader::SetFailure()
{
    if (!ImportStreamFailed(*pPCX))
        pPCX->SetError(PCX_ERROR);
}

// Only a callback result of exactly 1 cancels. The cancel becomes a stream error, so the steps
// that follow are skipped like after bad data.
uint8_t PCXReader::Callback(uint32_t nPercent)
{
    if (pCallback != nullptr && pCallback(pCallerData, static_cast<uint16_t>(nPercent)) == 1)
    {
        SetFailure();
        return 1;
    }
    return 0;
}

void PCXReader::ReadPalette(uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount && i < 256; i++)
    {
        uint8_t aRGB[3] = {};
        pPCX->Read(aRGB, 3);
        // Entries are packed as 0xRRGGBB: the bytes 0x12, 0x34, 0x56 give 0x123456.
        pPalette[i] = (uint32_t(aRGB[0]) << 16) | (uint32_t(aRGB[1]) << 8) | aRGB[2];
    }
}

void PCXReader::ReadHeader()
{
    uint8_t nManufacturer = 0, nBits = 0, nReserved = 0, nPlaneCount = 0;
    uint16_t nMinX = 0, nMinY = 0, nMaxX = 0, nMaxY = 0, nDPIX = 0, nDPIY = 0, nBytes = 0;
    *pPCX >> nManufacturer >> nVersion >> nEncoding >> nBits;
    if (ImportStreamFailed(*pPCX))
        return;
    if (nManufacturer != 0x0A || (nVersion != 0 && nVersion != 2 && nVersion != 3 && nVersion != 5) ||
        nEncoding > 1)
    {
        SetFailure();
        return;
    }
    nBitsPerPlanePix = nBits;
    *pPCX >> nMinX >> nMinY >> nMaxX >> nMaxY;
    if (nMaxX < nMinX || nMaxY < nMinY)
    {
        SetFailure();
        return;
    }
    // The maxima are inclusive: 0 to 639 is 640 pixels. Widening before the subtraction keeps 0 to
    // 65535 as 65536 instead of wrapping to 0.
    nWidth = uint32_t(nMaxX) - nMinX + 1;
    nHeight = uint32_t(nMaxY) - nMinY + 1;
    *pPCX >> nDPIX >> nDPIY;
    // The resolution is kept only if it is equal on both axes and smaller than the picture's size
    // in pixels; otherwise zero tells ReadPCX to set no preferred size.
    if (nDPIX < nWidth && nDPIY < nHeight && nDPIX == nDPIY)
    {
        nResX = nDPIX;
        nResY = nDPIY;
    }
    else
        nResX = nResY = 0;
    ReadPalette(16);
    *pPCX >> nReserved >> nPlaneCount >> nBytes >> nPaletteInfo;
    // 70 bytes have been read by now, the 48 of the palette included; skipping 58 reaches the end
    // of the 128-byte header, where the pixel data starts.
    pPCX->SeekRel(58);
    if (ImportStreamFailed(*pPCX))
        return;
    nPlanes = nPlaneCount;
    nBytesPerPlaneLin = nBytes;

    uint32_t nDepth = nBitsPerPlanePix * nPlanes;
    // Three one-bit planes give a depth of 3, which is stored as 4 bits per pixel.
    if (nDepth == 2 || nDepth == 3)
        nDepth = 4;
    nDestBitsPerPixel = static_cast<uint16_t>(nDepth);
    // ReadWriteBody relies on these checks: it has four plane buffers, and it reads nWidth pixels
    // from each line without testing the line's length. A width of 10 at 1 bit needs (10 + 7) / 8
    // = 2 bytes per plane line.
    if ((nDepth != 1 && nDepth != 4 && nDepth != 8 && nDepth != 24) || nPlanes > 4 ||
        uint64_t(nBytesPerPlaneLin) < (uint64_t(nWidth) * nBitsPerPlanePix + 7) / 8)
    {
        SetFailure();
        return;
    }
    // For one-bit pictures the palette from the header is replaced: 0 is black and 1 is white.
    if (nPlanes == 1 && nBitsPerPlanePix == 1)
    {
        pPalette[0] = 0x000000;
        pPalette[1] = 0xFFFFFF;
    }
    // Counts the DIB's pixel rows plus one line of each plane, and is checked before ReadWriteBody
    // allocates them.
    uint64_t nBytesNeeded = ImportDIBRowSize(nWidth, nDestBitsPerPixel) * nHeight +
                            uint64_t(nBytesPerPlaneLin) * nPlanes;
    if (!ImportSizeAllowed(nBytesNeeded, nWidth, nHeight))
    {
        bTooLarge = true;
        SetFailure();
    }
}

// Works line by line: fills one buffer per plane, merges the planes into aRow, and writes that row
// to its place in the DIB.
void PCXReader::ReadWriteBody()
{
    // nLineSize covers the pixels alone, nRowSize is the DIB's row length. The buffer starts
    // zeroed and the merging stays within nLineSize, so the padding remains zero.
    uint64_t nLineSize = (uint64_t(nWidth) * nDestBitsPerPixel + 7) / 8;
    uint64_t nRowSize = ImportDIBRowSize(nWidth, nDestBitsPerPixel);
    std::unique_ptr<uint8_t[]> aPlanes[4];
    for (uint32_t i = 0; i < nPlanes; i++)
    {
        aPlanes[i].reset(new (std::nothrow) uint8_t[nBytesPerPlaneLin + 1]());
        if (!aPlanes[i])
        {
            SetFailure();
            return;
        }
    }
    std::unique_ptr<uint8_t[]> aRow(new (std::nothrow) uint8_t[nRowSize + 1]());
    if (!aRow)
    {
        SetFailure();
        return;
    }

    // Fills the whole pixel area first, because the first line decoded belongs at its far end and
    // the seeks below need rows that exist.
    uint64_t nFirstRowPos = pDIB->Tell();
    for (uint32_t j = 0; j < nHeight; j++)
        pDIB->Write(aRow.get(), static_cast<uint32_t>(nRowSize));
    if (ImportStreamFailed(*pDIB))
    {
        SetFailure();
        return;
    }

    // Run state lives outside the loops because a run may cross a plane or line end: a run of 10
    // with 4 bytes left fills those and leaves 6 for the next plane.
    uint32_t nRunCount = 0;
    uint8_t nRunValue = 0;
    uint32_t nLastPercent = 0;
    for (uint32_t j = 0; j < nHeight; j++)
    {
        uint32_t nPercent = static_cast<uint32_t>(uint64_t(j) * 60 / nHeight + 10);
        if (j == 0 || nPercent >= nLastPercent + 4)
        {
            nLastPercent = nPercent;
            if (Callback(nPercent) == 1)
                break;
        }
        for (uint32_t np = 0; np < nPlanes; np++)
        {
            uint8_t* pDest = aPlanes[np].get();
            if (nEncoding == 0)
                pPCX->Read(pDest, nBytesPerPlaneLin);
            else
            {
                uint32_t nFilled = 0;
                while (nFilled < nBytesPerPlaneLin)
                {
                    if (nRunCount > 0)
                    {
                        uint32_t n = std::min(nRunCount, nBytesPerPlaneLin - nFilled);
                        std::memset(pDest + nFilled, nRunValue, n);
                        nFilled += n;
                        nRunCount -= n;
                        continue;
                    }
                    uint8_t nByte = 0;
                    *pPCX >> nByte;
                    // A truncated file would otherwise feed zero-length runs for ever.
                    if (ImportStreamFailed(*pPCX))
                        break;
                    // Two set top bits mark a run: 0xC5 followed by 0x41 gives five bytes of 0x41.
                    // 0xC0 is a run of zero, which takes its value byte and fills nothing.
                    if ((nByte & 0xC0) == 0xC0)
                    {
                        nRunCount = nByte & 0x3F;
                        *pPCX >> nRunValue;
                    }
                    else
                        pDest[nFilled++] = nByte;
                }
            }
        }
        if (ImportStreamFailed(*pPCX))
            break;

        uint8_t* pRow = aRow.get();
        if (nPlanes == 1 && nBitsPerPlanePix == nDestBitsPerPixel)
            std::memcpy(pRow, aPlanes[0].get(), nLineSize);
        else if (nPlanes == 3 && nBitsPerPlanePix == 8)
        {
            // The planes come as red, green, blue, while a DIB pixel is stored as blue, green,
            // red.
            for (uint32_t x = 0; x < nWidth; x++)
            {
                pRow[3 * x] = aPlanes[2][x];
                pRow[3 * x + 1] = aPlanes[1][x];
                pRow[3 * x + 2] = aPlanes[0][x];
            }
        }
        else if (nBitsPerPlanePix == 1 && nPlanes >= 2 && nPlanes <= 4)
        {
            std::memset(pRow, 0, nLineSize);
            for (uint32_t x = 0; x < nWidth; x++)
            {
                uint8_t nValue = 0;
                // Plane 0 supplies the lowest bit: bits 1, 0, 1 in planes 0 to 2 build up as 1, 2,
                // 5. Even pixels go to the high nibble, and the row was cleared because the
                // nibbles are merged with OR.
                for (uint32_t np = nPlanes; np-- > 0;)
                    nValue = static_cast<uint8_t>((nValue << 1) | ((aPlanes[np][x / 8] >> (7 - x % 8)) & 1));
                pRow[x / 2] |= static_cast<uint8_t>(nValue << ((x & 1) ? 0 : 4));
            }
        }
        else
        {
            // Nothing can come of the remaining lines once the combination is known to be
            // unsupported.
            SetFailure();
            break;
        }
        pDIB->Seek(static_cast<uint32_t>(nFirstRowPos + uint64_t(nHeight - 1 - j) * nRowSize));
        pDIB->Write(pRow, static_cast<uint32_t>(nRowSize));
        if (ImportStreamFailed(*pDIB))
        {
            SetFailure();
            break;
        }
    }
}

void PCXReader::ReadPCX(QelStream& rStream, Bitmap& rBitmap, FilterProgressCallback pCall,
                        void* pData)
{
    pCallback = pCall;
    pCallerData = pData;
    pPCX = &rStream;
    bTooLarge = false;
    nStartPos = rStream.Tell();
    nStartFormat = rStream.GetNumberFormatInt();
    rStream.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    nVersion = nEncoding = 0;
    nBitsPerPlanePix = nPlanes = nBytesPerPlaneLin = 0;
    nPaletteInfo = 0;
    nWidth = nHeight = 0;
    nResX = nResY = 0;
    nDestBitsPerPixel = 0;
    std::memset(pPalette, 0, sizeof(pPalette));

    std::unique_ptr<QelMemoryStream> aDIB(new QelMemoryStream(0x10000, 0x10000));
    pDIB = aDIB.get();
    pDIB->SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    pDIB->Seek(0);

    ReadHeader();
    if (!ImportStreamFailed(rStream))
    {
        ImportWriteDIBHeader(*pDIB, nWidth, nHeight, nDestBitsPerPixel);
        if (nDestBitsPerPixel <= 8)
            ImportWriteDIBColorTable(*pDIB, pPalette, 256, nDestBitsPerPixel);
    }
    if (!ImportStreamFailed(rStream))
        ReadWriteBody();
    // The 256-colour palette follows the pixel data, after one marker byte whose value is not
    // checked. It overwrites the table written earlier at offset 40, just behind the DIB header.
    if (nDestBitsPerPixel == 8 && !ImportStreamFailed(rStream))
    {
        uint8_t nMarker = 0;
        rStream >> nMarker;
        ReadPalette(256);
        pDIB->Seek(40);
        ImportWriteDIBColorTable(*pDIB, pPalette, 256, 8);
    }
    if (!ImportStreamFailed(rStream) && Callback(75) != 1)
    {
        pDIB->Seek(0);
        ReadBitmap(*pDIB, rBitmap, 0, 0);
        if (ImportStreamFailed(*pDIB))
            SetFailure();
    }
    // This call is made after a failure too, and a cancel here still fails the import although the
    // bitmap has been read.
    Callback(95);
    if (nResX != 0 && nResY != 0)
    {
        rBitmap.SetPrefMapMode(MapMode(MapUnit(7), Point(0, 0), Fraction(1, nResX), Fraction(1, nResY)));
        rBitmap.SetPrefSize(Size(nWidth, nHeight));
    }
    aDIB.reset();
    pDIB = nullptr;
    rStream.SetNumberFormatInt(nStartFormat);
    if (ImportStreamFailed(rStream))
    {
        // The caller judges the import by this error, so the seek must not lose it.
        uint32_t nError = rStream.GetError();
        rStream.Seek(nStartPos);
        if (!ImportStreamFailed(rStream))
            rStream.SetError(nError);
    }
}
