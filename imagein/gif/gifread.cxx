#include "gifread.hxx"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "giflzw.hxx"
#include <qel/bitmap.hxx>
#include <tulk/stream.hxx>

namespace
{
// An image may not reach past 65535 in either direction.
constexpr uint32_t MAP_MAX_EDGE = 65535;

// What a cell shows in the picture. Cells that were replaced already stay as they are.
inline uint16_t ShownCell(uint16_t nCell, uint16_t nBackground, uint16_t nBlack)
{
    return nCell == GIFReader::CELL_UNCOVERED ? nBackground : nCell == GIFReader::CELL_TRANSPARENT ? nBlack : nCell;
}

// What the map and the two DIBs of a logical screen would cost.
uint64_t GIFPictureBytes(uint32_t nWidth, uint32_t nHeight)
{
    return uint64_t(nWidth) * nHeight * 2 + ImportDIBRowSize(nWidth, 8) * nHeight +
           ImportDIBRowSize(nWidth, 1) * nHeight;
}
}

uint8_t GIFReader::ReadGIF(QelStream& rStream, Bitmap& rBitmap, Bitmap& rMask,
                           FilterProgressCallback pCall, void* pData)
{
    nStatus = 1;
    pCallback = pCall;
    pCallerData = pData;
    nLastPercent = 0;
    bCancelled = false;
    pStream = &rStream;
    nBlackIndex = 0;
    bTransparencySeen = false;
    nMapWidth = 0;
    nMapHeight = 0;
    nMapCellCapacity = 0;
    nMapRowCapacity = 0;
    nBackgroundIndex = 0;
    nPaletteCount = 0;
    pMap = nullptr;
    nTransparentIndex = 0;

    rStream.Seek(STREAM_SEEK_TO_END);
    nStreamSize = rStream.Tell();
    rStream.Seek(0);
    std::unique_ptr<uint32_t[]> aPalette(new (std::nothrow) uint32_t[256]());
    pPalette = aPalette.get();
    if (pPalette == nullptr)
        return 0;
    uint16_t nOldFormat = rStream.GetNumberFormatInt();
    rStream.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);

    ReadHeader();
    ClearImageExtensions();

    while (nStatus == 1)
    {
        MayCallback();
        if (nStatus != 1)
            break;
        uint8_t nBlock = 0;
        rStream >> nBlock;
        if (ImportStreamFailed(rStream))
        {
            nStatus = 0;
            break;
        }
        if (nBlock == ',')
        {
            if (rStream.Tell() >= nStreamSize)
                break;
            bool bEndReached = ReadImage();
            ClearImageExtensions();
            if (bEndReached)
            {
                // The data ran to the end of the file: keep what was decoded, unless the
                // user cancelled.
                if (!bCancelled && pMap != nullptr)
                    nStatus = 1;
                break;
            }
        }
        else if (nBlock == '!')
            ReadExtension();
        else if (nBlock == ';')
            break;
        else
            nStatus = 0;
    }

    if (nStatus == 1)
        MakeQelBitmap(rBitmap, rMask);

    DestroyGlobalMap();
    pPalette = nullptr;
    rStream.SetNumberFormatInt(nOldFormat);
    return nStatus;
}

void GIFReader::ReadHeader()
{
    char aSignature[6] = {};
    if (pStream->Read(aSignature, 6) != 6 ||
        (std::memcmp(aSignature, "GIF87a", 6) != 0 && std::memcmp(aSignature, "GIF89a", 6) != 0))
    {
        nStatus = 0;
        return;
    }
    uint16_t nWidth = 0, nHeight = 0;
    uint8_t nFlags = 0, nBackground = 0, nAspect = 0;
    *pStream >> nWidth >> nHeight >> nFlags >> nBackground >> nAspect;
    if (ImportStreamFailed(*pStream))
    {
        nStatus = 0;
        return;
    }
    nBackgroundIndex = nBackground;
    if (nFlags & 0x80)
    {
        uint16_t nCount = static_cast<uint16_t>(1u << ((nFlags & 7) + 1));
        ReadPaletteEntrys(0, nCount);
        nPaletteCount = nCount;
    }
    else
    {
        nPaletteCount = 0;
        nBackgroundIndex = 0;
    }
    uint32_t nScreenWidth = nWidth, nScreenHeight = nHeight;
    if (nScreenWidth == 0 || nScreenHeight == 0)
        CalculateGlobalSize(nScreenWidth, nScreenHeight);
    if (nStatus == 1)
        CreateGlobalMap(nScreenWidth, nScreenHeight);
}

void GIFReader::ReadPaletteEntrys(uint16_t nStart, uint16_t nCount)
{
    for (uint16_t i = 0; i < nCount && nStart + i < 256; i++)
    {
        uint8_t aRGB[3] = {};
        pStream->Read(aRGB, 3);
        pPalette[nStart + i] = (uint32_t(aRGB[0]) << 16) | (uint32_t(aRGB[1]) << 8) | aRGB[2];
        if (aRGB[0] == 0 && aRGB[1] == 0 && aRGB[2] == 0)
            nBlackIndex = static_cast<uint8_t>(nStart + i);
    }
}

bool GIFReader::SkipSubBlocks()
{
    for (;;)
    {
        uint8_t nSize = 0;
        *pStream >> nSize;
        if (ImportStreamFailed(*pStream))
            return false;
        if (nSize == 0)
            return true;
        pStream->SeekRel(nSize);
        if (ImportStreamFailed(*pStream) || pStream->Tell() > nStreamSize)
            return false;
    }
}

void GIFReader::CalculateGlobalSize(uint32_t& rWidth, uint32_t& rHeight)
{
    rWidth = 0;
    rHeight = 0;
    uint32_t nPos = pStream->Tell();
    while (nStatus == 1)
    {
        uint8_t nBlock = 0;
        *pStream >> nBlock;
        if (ImportStreamFailed(*pStream))
        {
            nStatus = 0;
            break;
        }
        if (nBlock == ',')
        {
            uint16_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
            uint8_t nFlags = 0, nMinCodeSize = 0;
            *pStream >> nLeft >> nTop >> nWidth >> nHeight >> nFlags;
            if (nFlags & 0x80)
                pStream->SeekRel(3 * (1 << ((nFlags & 7) + 1)));
            // 32-bit sums: left + width may need 17 bits.
            rWidth = std::max(rWidth, uint32_t(nLeft) + nWidth);
            rHeight = std::max(rHeight, uint32_t(nTop) + nHeight);
            *pStream >> nMinCodeSize;
            if (ImportStreamFailed(*pStream) || !SkipSubBlocks())
                nStatus = 0;
        }
        else if (nBlock == '!')
        {
            uint8_t nLabel = 0;
            *pStream >> nLabel;
            if (ImportStreamFailed(*pStream) || !SkipSubBlocks())
                nStatus = 0;
        }
        else if (nBlock == ';')
            break;
        else
            nStatus = 0;
    }
    pStream->Seek(nPos);
    if (rWidth == 0 || rHeight == 0 || rWidth > MAP_MAX_EDGE || rHeight > MAP_MAX_EDGE)
        nStatus = 0;
}

void GIFReader::CreateGlobalMap(uint32_t nWidth, uint32_t nHeight)
{
    if (nWidth > MAP_MAX_EDGE || nHeight > MAP_MAX_EDGE)
    {
        nStatus = 0;
        return;
    }
    uint32_t nNewWidth = std::max<uint32_t>(nWidth, nMapWidth);
    uint32_t nNewHeight = std::max<uint32_t>(nHeight, nMapHeight);
    if (!ImportSizeAllowed(GIFPictureBytes(nNewWidth, nNewHeight), nNewWidth, nNewHeight))
    {
        nStatus = 0;
        return;
    }

    // Growth by half again at least: a file of many images, each reaching a little further,
    // would otherwise copy the whole map once per image.
    auto Grown = [](uint32_t nNeeded, uint32_t nCapacity) {
        if (nNeeded <= nCapacity)
            return nCapacity;
        return nCapacity == 0 ? nNeeded : std::min(MAP_MAX_EDGE, std::max(nNeeded, nCapacity + nCapacity / 2));
    };
    uint32_t nCellCapacity = Grown(nNewWidth, nMapCellCapacity);
    uint32_t nRowCapacity = Grown(nNewHeight, nMapRowCapacity);
    if (!ImportSizeAllowed(uint64_t(nCellCapacity) * nRowCapacity * 2 + GIFPictureBytes(nNewWidth, nNewHeight),
                           nNewWidth, nNewHeight))
    {
        nCellCapacity = std::max(nNewWidth, nMapCellCapacity);
        nRowCapacity = std::max(nNewHeight, nMapRowCapacity);
    }

    if (nRowCapacity > nMapRowCapacity)
    {
        // Every slot starts null so that a failure part-way leaves nothing dangling.
        uint16_t** pNewMap = new (std::nothrow) uint16_t*[nRowCapacity]();
        if (pNewMap == nullptr)
        {
            nStatus = 0;
            return;
        }
        for (uint32_t y = 0; y < nMapHeight; y++)
            pNewMap[y] = pMap[y];
        delete[] pMap;
        pMap = pNewMap;
        nMapRowCapacity = nRowCapacity;
    }

    // Cells beyond the map width are never written, so they stay uncovered; a wider map needs
    // new rows only when it outgrows what the rows hold.
    if (nCellCapacity > nMapCellCapacity)
    {
        for (uint32_t y = 0; y < nMapHeight && nStatus == 1; y++)
        {
            uint16_t* pRow = new (std::nothrow) uint16_t[nCellCapacity];
            if (pRow == nullptr)
            {
                nStatus = 0;
                break;
            }
            std::memcpy(pRow, pMap[y], sizeof(uint16_t) * nMapWidth);
            std::fill(pRow + nMapWidth, pRow + nCellCapacity, CELL_UNCOVERED);
            delete[] pMap[y];
            pMap[y] = pRow;
        }
        if (nStatus != 1)
            return; // the old sizes still describe every row
        nMapCellCapacity = nCellCapacity;
    }

    for (uint32_t y = nMapHeight; y < nNewHeight; y++)
    {
        uint16_t* pRow = new (std::nothrow) uint16_t[nMapCellCapacity];
        if (pRow == nullptr)
        {
            nStatus = 0;
            break;
        }
        std::fill(pRow, pRow + nMapCellCapacity, CELL_UNCOVERED);
        pMap[y] = pRow;
    }
    nMapWidth = static_cast<uint16_t>(nNewWidth);
    // Rows that could not be had stay null; the failed status keeps them from being used.
    nMapHeight = static_cast<uint16_t>(nNewHeight);
}

void GIFReader::DestroyGlobalMap()
{
    if (pMap == nullptr)
        return;
    for (uint32_t y = 0; y < nMapHeight; y++)
        delete[] pMap[y];
    delete[] pMap;
    pMap = nullptr;
    nMapCellCapacity = 0;
    nMapRowCapacity = 0;
}

bool GIFReader::ReadImage()
{
    GIFLZWDecompressor aDecompressor;
    uint16_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    uint8_t nFlags = 0;
    *pStream >> nLeft >> nTop >> nWidth >> nHeight >> nFlags;
    if (ImportStreamFailed(*pStream))
    {
        nStatus = 0;
        return false;
    }
    uint32_t nRight = uint32_t(nLeft) + nWidth;
    uint32_t nBottom = uint32_t(nTop) + nHeight;
    if (nRight > nMapWidth || nBottom > nMapHeight)
        CreateGlobalMap(nRight, nBottom);
    if (nStatus != 1)
        return false;

    bool bInterlaced = (nFlags & 0x40) != 0;
    uint16_t nOffset = 0;
    if (nFlags & 0x80)
    {
        uint16_t nCount = static_cast<uint16_t>(1u << ((nFlags & 7) + 1));
        if (nPaletteCount + nCount <= 256)
        {
            ReadPaletteEntrys(nPaletteCount, nCount);
            nOffset = nPaletteCount;
            nPaletteCount = static_cast<uint16_t>(nPaletteCount + nCount);
        }
        else
            pStream->SeekRel(3 * nCount);
    }

    aDecompressor.StartDecompression(*pStream, nStreamSize);

    bool bUseRowBuffer = bTransparencyFlag || nDisposalMethod > 1;
    std::unique_ptr<uint16_t[]> aRowBuffer;
    if (bUseRowBuffer && nWidth > 0)
    {
        aRowBuffer.reset(new (std::nothrow) uint16_t[nWidth]);
        if (!aRowBuffer)
        {
            nStatus = 0;
            return aDecompressor.EndDecompression();
        }
    }

    static const uint8_t aPassStart[4] = {0, 4, 2, 1};
    static const uint8_t aPassStep[4] = {8, 8, 4, 2};
    uint32_t nPass = 0;
    uint32_t nTarget = 0;
    for (uint32_t r = 0; r < nHeight; r++)
    {
        if (!bInterlaced)
            nTarget = r;
        // Interlaced pictures lower than 8 rows have empty passes, which are passed over.
        while (nTarget >= nHeight && nPass < 3)
            nTarget = aPassStart[++nPass];
        if (nTarget >= nHeight)
            break;
        uint16_t* pCells = pMap[nTop + nTarget] + nLeft;
        uint16_t* pPixels = bUseRowBuffer ? aRowBuffer.get() : pCells;
        if (aDecompressor.Decompress(pPixels, nWidth) != nWidth)
            nStatus = 0;
        else if (bTransparencyFlag)
        {
            for (uint32_t x = 0; x < nWidth; x++)
            {
                if (pPixels[x] == nTransparentIndex)
                {
                    if (pCells[x] == CELL_UNCOVERED)
                        pCells[x] = CELL_TRANSPARENT;
                }
                else
                    pCells[x] = static_cast<uint16_t>(nOffset + pPixels[x]);
            }
        }
        else if (nOffset != 0 || pPixels != pCells)
        {
            for (uint32_t x = 0; x < nWidth; x++)
                pCells[x] = static_cast<uint16_t>(nOffset + pPixels[x]);
        }
        if (bInterlaced)
            nTarget += aPassStep[nPass];
        MayCallback();
        if (nStatus != 1)
            break;
    }
    return aDecompressor.EndDecompression();
}

void GIFReader::ReadExtension()
{
    uint8_t nLabel = 0, nSize = 0;
    *pStream >> nLabel >> nSize;
    if (nLabel == 0xF9 && nSize == 4)
    {
        uint8_t nPacked = 0;
        uint16_t nDelay = 0;
        *pStream >> nPacked >> nDelay >> nTransparentIndex >> nSize;
        nDisposalMethod = (nPacked >> 2) & 7;
        bTransparencyFlag = (nPacked & 1) != 0;
        if (bTransparencyFlag)
            bTransparencySeen = true;
    }
    while (nSize != 0 && nStatus == 1)
    {
        if (ImportStreamFailed(*pStream))
            break;
        pStream->SeekRel(nSize);
        nSize = 0;
        *pStream >> nSize;
    }
    if (ImportStreamFailed(*pStream))
        nStatus = 0;
}

void GIFReader::ClearImageExtensions()
{
    nDisposalMethod = 0;
    bTransparencyFlag = false;
}

void GIFReader::MayCallback()
{
    // 64-bit: position × 100 wraps 32 bits in files above about 42 MB.
    uint64_t nPercent = nStreamSize == 0 ? 0 : uint64_t(pStream->Tell()) * 100 / nStreamSize;
    uint8_t nBefore = nStatus;
    ImportMayCallback(pCallback, pCallerData, nLastPercent, nStatus,
                      static_cast<uint32_t>(std::min<uint64_t>(nPercent, 0xFFFFFFFFu)), false);
    if (nBefore == 1 && nStatus == 0)
        bCancelled = true;
}

void GIFReader::ReplaceUncoveredCells(uint16_t* pCells, uint32_t nWidth, uint8_t* pMaskRow) const
{
    // Locals: the compiler cannot tell that writing the rows leaves the members alone.
    const uint16_t nBackground = nBackgroundIndex, nBlack = nBlackIndex;
    if (pMaskRow == nullptr)
    {
        for (uint32_t x = 0; x < nWidth; x++)
            pCells[x] = ShownCell(pCells[x], nBackground, nBlack);
        return;
    }
    // Whole mask bytes, eight cells each: the loops stay free of branches on the cells.
    uint32_t x = 0;
    for (; x + 8 <= nWidth; x += 8)
    {
        uint8_t nBits = 0;
        for (uint32_t i = 0; i < 8; i++)
        {
            nBits = static_cast<uint8_t>((nBits << 1) | (pCells[x + i] == CELL_TRANSPARENT));
            pCells[x + i] = ShownCell(pCells[x + i], nBackground, nBlack);
        }
        pMaskRow[x / 8] = nBits;
    }
    if (x < nWidth)
    {
        uint8_t nBits = 0;
        for (uint32_t i = 0; x + i < nWidth; i++)
        {
            nBits |= static_cast<uint8_t>((pCells[x + i] == CELL_TRANSPARENT) << (7 - i));
            pCells[x + i] = ShownCell(pCells[x + i], nBackground, nBlack);
        }
        pMaskRow[x / 8] = nBits;
    }
}

void GIFReader::PackRow(const uint16_t* pCells, uint32_t nWidth, uint16_t nDepth, uint8_t* pRow)
{
    // Cells can hold an offset plus a value beyond the palette: only the depth's bits go
    // into the picture.
    if (nDepth == 8)
    {
        for (uint32_t x = 0; x < nWidth; x++)
            pRow[x] = static_cast<uint8_t>(pCells[x]);
        return;
    }
    // Loops over whole bytes first, counted in bytes, which the compiler can vectorize.
    if (nDepth == 4)
    {
        uint32_t nPairs = nWidth / 2;
        for (uint32_t i = 0; i < nPairs; i++)
            pRow[i] = static_cast<uint8_t>(((pCells[2 * i] & 0x0F) << 4) | (pCells[2 * i + 1] & 0x0F));
        if (nWidth % 2 != 0)
            pRow[nPairs] = static_cast<uint8_t>((pCells[nWidth - 1] & 0x0F) << 4);
        return;
    }
    uint32_t nBytes = nWidth / 8;
    for (uint32_t i = 0; i < nBytes; i++)
    {
        uint8_t nBits = 0;
        for (uint32_t b = 0; b < 8; b++)
            nBits = static_cast<uint8_t>((nBits << 1) | (pCells[8 * i + b] & 1));
        pRow[i] = nBits;
    }
    if (nWidth % 8 != 0)
    {
        uint8_t nBits = 0;
        for (uint32_t x = 8 * nBytes; x < nWidth; x++)
            nBits |= static_cast<uint8_t>((pCells[x] & 1) << (7 - x % 8));
        pRow[nBytes] = nBits;
    }
}

void GIFReader::MakeQelBitmap(Bitmap& rBitmap, Bitmap& rMask)
{
    uint16_t nDepth = nPaletteCount <= 2 ? 1 : nPaletteCount <= 16 ? 4 : 8;
    uint32_t nWidth = nMapWidth, nHeight = nMapHeight;
    uint64_t nMaskRowSize = ImportDIBRowSize(nWidth, 1);
    uint64_t nRowSize = ImportDIBRowSize(nWidth, nDepth);

    std::unique_ptr<uint8_t[]> aRow(new (std::nothrow) uint8_t[std::max<uint64_t>(nRowSize, 4)]);
    if (!aRow)
    {
        nStatus = 0;
        return;
    }
    QelMemoryStream aOut(0x10000, 0x10000);
    aOut.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);

    if (bTransparencySeen)
    {
        ImportWriteDIBHeader(aOut, nWidth, nHeight, 1);
        const uint32_t aMaskColors[2] = {0x000000, 0xFFFFFF};
        ImportWriteDIBColorTable(aOut, aMaskColors, 2, 1);
    }
    // The mask needs the cells as they are and is written first, so its pass replaces them
    // for the picture's pass; without a mask the picture's pass replaces them.
    uint64_t nMaskBytes = (uint64_t(nWidth) + 7) / 8;
    for (uint32_t y = nHeight; bTransparencySeen && y-- > 0 && nStatus == 1;)
    {
        ReplaceUncoveredCells(pMap[y], nWidth, aRow.get());
        std::memset(aRow.get() + nMaskBytes, 0, nMaskRowSize - nMaskBytes);
        aOut.Write(aRow.get(), static_cast<uint32_t>(nMaskRowSize));
        if (ImportStreamFailed(aOut))
            nStatus = 0;
    }

    uint32_t nPictureStart = aOut.Tell();
    ImportWriteDIBHeader(aOut, nWidth, nHeight, nDepth);
    ImportWriteDIBColorTable(aOut, pPalette, nPaletteCount, nDepth);
    uint64_t nPackedBytes = (uint64_t(nWidth) * nDepth + 7) / 8;
    for (uint32_t y = nHeight; y-- > 0 && nStatus == 1;)
    {
        if (!bTransparencySeen)
            ReplaceUncoveredCells(pMap[y], nWidth, nullptr);
        PackRow(pMap[y], nWidth, nDepth, aRow.get());
        std::memset(aRow.get() + nPackedBytes, 0, nRowSize - nPackedBytes);
        delete[] pMap[y];
        pMap[y] = nullptr;
        aOut.Write(aRow.get(), static_cast<uint32_t>(nRowSize));
        if (ImportStreamFailed(aOut))
            nStatus = 0;
    }
    if (nStatus != 1)
        return;

    aOut.Seek(0);
    if (bTransparencySeen)
        ReadBitmap(aOut, rMask, 0, 0);
    if (!ImportStreamFailed(aOut))
    {
        if (aOut.Tell() != nPictureStart)
            aOut.Seek(nPictureStart);
        ReadBitmap(aOut, rBitmap, 0, 0);
    }
    if (ImportStreamFailed(aOut))
        nStatus = 0;
}
