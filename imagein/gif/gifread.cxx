/*
 * Walks the blocks of a GIF, draws its images one after another onto a shared plane of palette
 * indexes, and at the end writes that plane as DIBs into a memory stream, from which ReadBitmap
 * builds the picture and, if transparency was seen, the mask. ReadHeader has to run first, as it
 * loads the global colours and allocates the map; ReadImage enlarges the map where an image
 * reaches past it, lets the LZW decoder fill a frame or the map itself, and stores the pixels row
 * by row. A second plane, the cover, tells drawn cells from undrawn and transparent ones and
 * exists only while that differs between cells. The steps share nStatus, where 1 means go on and 0
 * ends the reading loop. MakeQelBitmap works on the planes and the palette, so it runs before they
 * are released.
 */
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

// The rows of an image in the order of its data: top to bottom, or the four passes of an
// interlaced image, of which those of a picture lower than 8 rows may be empty.
class RowOrder
{
public:
    // Settling here matters for an image of 0 rows: the passes are used up at once and AtEnd holds
    // before any row is asked for.
    RowOrder(uint32_t nRows, bool bPasses) : nHeight(nRows), bInterlaced(bPasses) { Settle(); }
    bool AtEnd() const { return nRow >= nHeight; }
    uint32_t Row() const { return nRow; }
    void Next()
    {
        nRow += bInterlaced ? aPassStep[nPass] : 1;
        Settle();
    }

private:
    // Moves on to the next pass that has a row, skipping empty ones. With 3 interlaced rows: row
    // 0, then 8 is too far, pass 1 would start at 4 and is skipped, pass 2 gives row 2, pass 3 row
    // 1, so the order is 0, 2, 1.
    void Settle()
    {
        while (bInterlaced && nRow >= nHeight && nPass < 3)
            nRow = aPassStart[++nPass];
    }
    static constexpr uint8_t aPassStart[4] = {0, 4, 2, 1};
    static constexpr uint8_t aPassStep[4] = {8, 8, 4, 2};
    uint32_t nHeight = 0;
    bool bInterlaced = false;
    uint32_t nPass = 0;
    uint32_t nRow = 0;
};

// Room for nCells cells that the decoder can write into: the pointer is to the first cell.
uint8_t* NewDecoderPlane(size_t nCells)
{
    // The result points past the leading margin, not at the start of the allocation, so it must be
    // released with DeleteDecoderPlane and not with a plain delete[].
    uint8_t* p = new (std::nothrow) uint8_t[GIFLZW_FRAME_ROOTS + nCells + GIFLZW_FRAME_SLACK];
    return p != nullptr ? p + GIFLZW_FRAME_ROOTS : nullptr;
}

// Steps back over the margin to the address that new[] returned. Null is let through untouched,
// since there is no allocation to step back to.
void DeleteDecoderPlane(uint8_t* pCells)
{
    if (pCells != nullptr)
        delete[] (pCells - GIFLZW_FRAME_ROOTS);
}

// What the map and the two DIBs of a logical screen would cost.
uint64_t GIFPictureBytes(uint32_t nWidth, uint32_t nHeight)
{
    // Two bytes a pixel stand for the map and its cover plane. The picture is counted at 8 bits,
    // the deepest it can get, as later images may still add colours. The cast keeps 65535 * 65535
    // * 2 from wrapping in 32 bits.
    return uint64_t(nWidth) * nHeight * 2 + ImportDIBRowSize(nWidth, 8) * nHeight +
           ImportDIBRowSize(nWidth, 1) * nHeight;
}
}

// Answers 1 for success and 0 for failure. The members have no initializers, so a reader gets its
// whole state here and can be used for one file after another.
uint8_t GIFReader::ReadGIF(QelStream& rStream, Bitmap& rBitmap, Bitmap& rMask,
                           FilterProgressCallback pCall, void* pData)
{
    nStatus = 1;
    pCallback = pCall;
    pCallerData = pData;
    nLastPercent = 0;
    bCancelled = false;
    bTooLarge = false;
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
    pCover = nullptr;
    bMapCovered = false;
    pFrame = nullptr;
    nFrameCapacity = 0;
    nTransparentIndex = 0;

    rStream.Seek(STREAM_SEEK_TO_END);
    nStreamSize = rStream.Tell();
    rStream.Seek(0);
    // The parentheses zero the 256 entries, so an entry that no colour table fills is black.
    // aPalette owns the memory; pPalette only borrows it for the length of this call.
    std::unique_ptr<uint32_t[]> aPalette(new (std::nothrow) uint32_t[256]());
    pPalette = aPalette.get();
    if (pPalette == nullptr)
        return 0;
    uint16_t nOldFormat = rStream.GetNumberFormatInt();
    // GIF stores its 16-bit numbers low byte first. The stream belongs to the caller, so its own
    // setting is put back at the end.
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
            // A separator as the very last byte has no image behind it: reading ends with nStatus
            // still 1, and what was drawn before is kept.
            if (rStream.Tell() >= nStreamSize)
                break;
            bool bEndReached = ReadImage();
            // A graphic control extension applies to the one image after it, so its settings must
            // not carry over to the next.
            ClearImageExtensions();
            // A row cut short has set nStatus to 0 by now, which is why it is put back to 1 below.
            // The map is null if it had to be given up in ReadImage, and then the failure stands.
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
        // The low three bits give 2 to 256 entries: 0 means 1 << 1 = 2, and 7 means 1 << 8 = 256.
        uint16_t nCount = static_cast<uint16_t>(1u << ((nFlags & 7) + 1));
        ReadPaletteEntrys(0, nCount);
        nPaletteCount = nCount;
    }
    else
    {
        nPaletteCount = 0;
        // The background is an index into the global colour table, so without such a table the
        // file's value has no meaning and entry 0 is used.
        nBackgroundIndex = 0;
    }
    uint32_t nScreenWidth = nWidth, nScreenHeight = nHeight;
    // A screen without a width or height takes its size from the images instead.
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
        // Packed as 0x00RRGGBB: the bytes 0x12, 0x34, 0x56 become 0x00123456.
        pPalette[nStart + i] = (uint32_t(aRGB[0]) << 16) | (uint32_t(aRGB[1]) << 8) | aRGB[2];
        // The last black entry read wins; with none the index stays 0. ReplaceUncoveredCells gives
        // it to transparent cells.
        if (aRGB[0] == 0 && aRGB[1] == 0 && aRGB[2] == 0)
            nBlackIndex = static_cast<uint8_t>(nStart + i);
    }
}

// Steps over a chain of sub-blocks, each led by its size byte, up to the one of size 0. True only
// if that terminator was found, with the stream right behind it.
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
        // The position is checked as well, so a size that leads past the end of the file counts as
        // a failure even if the seek itself reports none.
        if (ImportStreamFailed(*pStream) || pStream->Tell() > nStreamSize)
            return false;
    }
}

// A dry run over all blocks up to the trailer, which decodes nothing and then returns the stream
// to where it was. The result is the rectangle from the origin that holds every image: one at left
// 10, width 20 and one at left 0, width 25 give a width of 30.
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
            // A local colour table takes 3 bytes an entry: low bits of 2 mean 8 entries, so 24
            // bytes are skipped to get to the minimum code size.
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
    if (rWidth == 0 || rHeight == 0)
        nStatus = 0;
    else if (rWidth > MAP_MAX_EDGE || rHeight > MAP_MAX_EDGE)
    {
        nStatus = 0;
        bTooLarge = true;
    }
}

// Makes the map at least this large, first from the header and later for images that reach outside
// it. The logical size and the allocated capacity are kept apart, so many enlargements need no new
// memory; rows lie nMapCellCapacity apart, not nMapWidth.
void GIFReader::CreateGlobalMap(uint32_t nWidth, uint32_t nHeight)
{
    if (nWidth > MAP_MAX_EDGE || nHeight > MAP_MAX_EDGE)
    {
        nStatus = 0;
        bTooLarge = true;
        return;
    }
    // Each direction only grows: a 100 x 50 map asked for 120 x 30 becomes 120 x 50.
    uint32_t nNewWidth = std::max<uint32_t>(nWidth, nMapWidth);
    uint32_t nNewHeight = std::max<uint32_t>(nHeight, nMapHeight);
    if (!ImportSizeAllowed(GIFPictureBytes(nNewWidth, nNewHeight), nNewWidth, nNewHeight))
    {
        nStatus = 0;
        bTooLarge = true;
        return;
    }

    // Growth by half again at least: a file of many images, each reaching a little further,
    // would otherwise copy the whole map once per image.
    auto Grown = [](uint32_t nNeeded, uint32_t nCapacity) {
        if (nNeeded <= nCapacity)
            return nCapacity;
        // The first allocation is exact, which lets a first full-screen image be decoded in place.
        // After that, a capacity of 100 asked for 110 becomes 150, and nothing goes beyond the
        // edge limit.
        return nCapacity == 0 ? nNeeded : std::min(MAP_MAX_EDGE, std::max(nNeeded, nCapacity + nCapacity / 2));
    };
    uint32_t nCellCapacity = Grown(nNewWidth, nMapCellCapacity);
    uint32_t nRowCapacity = Grown(nNewHeight, nMapRowCapacity);
    // The spare room is a convenience: if it would break the size limit, only what is needed is
    // allocated, rather than refusing a picture that fits.
    if (!ImportSizeAllowed(uint64_t(nCellCapacity) * nRowCapacity * 2 + GIFPictureBytes(nNewWidth, nNewHeight),
                           nNewWidth, nNewHeight))
    {
        nCellCapacity = std::max(nNewWidth, nMapCellCapacity);
        nRowCapacity = std::max(nNewHeight, nMapRowCapacity);
    }

    uint32_t nOldWidth = nMapWidth, nOldHeight = nMapHeight;
    if (nCellCapacity > nMapCellCapacity || nRowCapacity > nMapRowCapacity)
    {
        nCellCapacity = std::max(nCellCapacity, nMapCellCapacity);
        nRowCapacity = std::max(nRowCapacity, nMapRowCapacity);
        // The decoder can write the first image straight into the map.
        size_t nCells = size_t(nCellCapacity) * nRowCapacity;
        uint8_t* pNewMap = NewDecoderPlane(nCells);
        uint8_t* pNewCover = pNewMap != nullptr && pCover != nullptr ? new (std::nothrow) uint8_t[nCells] : nullptr;
        // Both new planes must exist before an old one is released, so a failed allocation leaves
        // the map usable as it was.
        if (pNewMap == nullptr || (pCover != nullptr && pNewCover == nullptr))
        {
            DeleteDecoderPlane(pNewMap);
            nStatus = 0;
            return; // the old sizes still describe the map
        }
        for (uint32_t y = 0; y < nOldHeight; y++)
        {
            // Copied row by row because the distance between rows may have changed. On the first
            // call there are no old rows and pMap is not touched.
            std::memcpy(pNewMap + size_t(y) * nCellCapacity, pMap + size_t(y) * nMapCellCapacity, nOldWidth);
            if (pNewCover != nullptr)
                std::memcpy(pNewCover + size_t(y) * nCellCapacity, pCover + size_t(y) * nMapCellCapacity, nOldWidth);
        }
        DeleteDecoderPlane(pMap);
        delete[] pCover;
        pMap = pNewMap;
        pCover = pNewCover;
        nMapCellCapacity = nCellCapacity;
        nMapRowCapacity = nRowCapacity;
    }
    nMapWidth = static_cast<uint16_t>(nNewWidth);
    nMapHeight = static_cast<uint16_t>(nNewHeight);

    // The new cells are uncovered. A map that no image has drawn on yet is all uncovered
    // without a cover plane.
    if (bMapCovered && (nNewWidth > nOldWidth || nNewHeight > nOldHeight))
    {
        // While the map was fully covered it had no cover plane, but now old and new cells differ.
        // Growing 100 x 50 to 120 x 50 marks the first 100 columns covered and the 20 new ones
        // uncovered. CreateCover sizes the plane by the capacities, so these have to be updated
        // before.
        bMapCovered = false;
        if (!CreateCover(nOldWidth, nOldHeight))
            nStatus = 0;
    }
    else if (pCover != nullptr)
    {
        // Marks the strip to the right of the old rows, then the new rows below. After a
        // reallocation these bytes are still uninitialized.
        for (uint32_t y = 0; y < nOldHeight; y++)
            std::memset(pCover + size_t(y) * nMapCellCapacity + nOldWidth, CELL_UNCOVERED, nNewWidth - nOldWidth);
        for (uint32_t y = nOldHeight; y < nNewHeight; y++)
            std::memset(pCover + size_t(y) * nMapCellCapacity, CELL_UNCOVERED, nNewWidth);
    }
}

// The new plane is filled before the old one is released, so on failure the previous cover is
// still in place. The spare capacity is marked uncovered as well.
bool GIFReader::CreateCover(uint32_t nCoveredWidth, uint32_t nCoveredHeight)
{
    size_t nCells = size_t(nMapCellCapacity) * nMapRowCapacity;
    uint8_t* pNew = new (std::nothrow) uint8_t[nCells];
    if (pNew == nullptr)
        return false;
    std::memset(pNew, CELL_UNCOVERED, nCells);
    for (uint32_t y = 0; y < nCoveredHeight; y++)
        std::memset(pNew + size_t(y) * nMapCellCapacity, CELL_COVERED, nCoveredWidth);
    delete[] pCover;
    pCover = pNew;
    return true;
}

bool GIFReader::UncoverRest(uint32_t nRow, uint32_t nColumn, bool bInterlaced)
{
    if (!CreateCover(0, 0))
        return false;
    RowOrder aOrder(nMapHeight, bInterlaced);
    // nRow counts rows in the order of the data, not down the screen. For 10 interlaced rows
    // stopped at nRow 2, nColumn 5, rows 0 and 8 are covered whole and row 4 in its first 5 cells.
    for (uint32_t r = 0; r <= nRow && !aOrder.AtEnd(); r++, aOrder.Next())
        std::memset(pCover + size_t(aOrder.Row()) * nMapCellCapacity, CELL_COVERED, r < nRow ? nMapWidth : nColumn);
    return true;
}

// Reuses the frame of an earlier image if it is large enough. The old pixels are not kept, so the
// old frame is freed first and the two never take up memory together. The count fits 32 bits, as
// an image lies within the map and 65535 * 65535 is below 2^32.
bool GIFReader::ReserveFrame(uint64_t nPixels)
{
    if (pFrame != nullptr && nPixels <= nFrameCapacity)
        return true;
    DeleteDecoderPlane(pFrame);
    pFrame = NewDecoderPlane(size_t(nPixels));
    nFrameCapacity = pFrame != nullptr ? static_cast<uint32_t>(nPixels) : 0;
    return pFrame != nullptr;
}

// Also called in the middle of reading, when ReadImage gives up the map. The pointers are nulled
// so that the call at the end of ReadGIF frees nothing twice and the loop there can see that the
// map is gone.
void GIFReader::DestroyGlobalMap()
{
    DeleteDecoderPlane(pMap);
    delete[] pCover;
    DeleteDecoderPlane(pFrame);
    pMap = nullptr;
    pCover = nullptr;
    pFrame = nullptr;
    bMapCovered = false;
    nMapCellCapacity = 0;
    nMapRowCapacity = 0;
    nFrameCapacity = 0;
}

// Expects the stream just behind the ',' separator. The answer is whether the end of the stream
// was met while finishing the data, not whether the image succeeded; that is in nStatus.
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
    // Must come before any cell address is taken, as growing can move both planes.
    if (nRight > nMapWidth || nBottom > nMapHeight)
        CreateGlobalMap(nRight, nBottom);
    if (nStatus != 1)
        return false;

    bool bInterlaced = (nFlags & 0x40) != 0;
    uint16_t nOffset = 0;
    if (nFlags & 0x80)
    {
        uint16_t nCount = static_cast<uint16_t>(1u << ((nFlags & 7) + 1));
        // A local table is appended behind the colours read so far, and the image's pixels are
        // shifted to match: after 16 entries, a table of 8 fills 16 to 23 and pixel value 3 is
        // stored as 19. If the sum would exceed 256, the table is skipped and the pixels refer to
        // the entries from 0 on.
        if (nPaletteCount + nCount <= 256)
        {
            ReadPaletteEntrys(nPaletteCount, nCount);
            nOffset = nPaletteCount;
            nPaletteCount = static_cast<uint16_t>(nPaletteCount + nCount);
        }
        else
            pStream->SeekRel(3 * nCount);
    }

    // The stream now stands on the minimum code size. From here on each way out goes through
    // EndDecompression, which skips the rest of the image's data.
    aDecompressor.StartDecompression(*pStream, nStreamSize);

    // The first image to cover the whole screen without transparency decides every cell, so no
    // cover plane is needed; without interlacing it is decoded straight into the map.
    bool bWhole = !bMapCovered && pCover == nullptr && nLeft == 0 && nTop == 0 && nWidth == nMapWidth &&
                  nHeight == nMapHeight && !bTransparencyFlag;
    // A first image that may leave cells undrawn needs the cover before its first row is stored;
    // all cells start as uncovered.
    if (!bMapCovered && pCover == nullptr && !bWhole && !CreateCover(0, 0))
    {
        nStatus = 0;
        return aDecompressor.EndDecompression();
    }
    // The decoder writes rows without gaps, so the map's rows must follow each other directly too:
    // an image 100 wide in a map with a capacity of 150 a row has to go through the frame.
    bool bInPlace = bWhole && !bInterlaced && nMapCellCapacity == nWidth;
    uint64_t nPixels = uint64_t(nWidth) * nHeight;
    if (!bInPlace && !ReserveFrame(nPixels))
    {
        nStatus = 0;
        return aDecompressor.EndDecompression();
    }
    uint8_t* pPixelBase = bInPlace ? pMap : pFrame;
    // Both planes come from NewDecoderPlane and so have the margins the decoder writes into.
    aDecompressor.SetFrame(pPixelBase, static_cast<uint32_t>(nPixels));
    // Without transparency and disposal the decoder's pixels go straight to the cells, so
    // what it delivered of a short row stays there, as it came.
    bool bDirect = !bTransparencyFlag && nDisposalMethod <= 1;

    uint32_t nRowsDone = 0, nShortKept = 0;
    RowOrder aOrder(nHeight, bInterlaced);
    // r is the row's place in the data and finds its pixels in the frame; aOrder.Row() is its
    // place in the image and finds its cells.
    for (uint32_t r = 0; r < nHeight && !aOrder.AtEnd(); r++, aOrder.Next())
    {
        size_t nCell = size_t(nTop + aOrder.Row()) * nMapCellCapacity + nLeft;
        uint8_t* pCells = pMap + nCell;
        uint8_t* pCoverRow = pCover != nullptr ? pCover + nCell : nullptr;
        const uint8_t* pPixels = pPixelBase + size_t(r) * nWidth;
        uint32_t nDelivered = aDecompressor.DecompressFrame(nWidth);
        if (nDelivered != nWidth)
        {
            nStatus = 0;
            nShortKept = bDirect ? nDelivered : 0;
            StoreRow(pPixels, nShortKept, 0, false, pCells, pCoverRow);
        }
        else
        {
            StoreRow(pPixels, nWidth, static_cast<uint8_t>(nOffset), bTransparencyFlag, pCells, pCoverRow);
            nRowsDone++;
        }
        MayCallback();
        if (nStatus != 1)
            break;
    }
    if (bWhole)
    {
        // A complete image needs no cover at all. After a partial one decoded in place, the map
        // may hold bytes beyond the pixels answered for; marking them uncovered makes
        // ReplaceUncoveredCells overwrite them with the background.
        if (nRowsDone == nHeight)
            bMapCovered = true;
        else if (!UncoverRest(nRowsDone, nShortKept, bInterlaced))
        {
            // Without a record of what is covered the map cannot be shown.
            nStatus = 0;
            DestroyGlobalMap();
        }
    }
    return aDecompressor.EndDecompression();
}

// Takes the settings from a graphic control extension and skips the contents of any other. In both
// cases nSize then holds the size of the next sub-block to skip, normally 0 after a graphic
// control.
void GIFReader::ReadExtension()
{
    uint8_t nLabel = 0, nSize = 0;
    *pStream >> nLabel >> nSize;
    if (nLabel == 0xF9 && nSize == 4)
    {
        uint8_t nPacked = 0;
        uint16_t nDelay = 0;
        *pStream >> nPacked >> nDelay >> nTransparentIndex >> nSize;
        // Bits 2 to 4 are the disposal method and bit 0 the transparency flag: 0x09 gives disposal
        // 2 with transparency.
        nDisposalMethod = (nPacked >> 2) & 7;
        bTransparencyFlag = (nPacked & 1) != 0;
        // Unlike the flag, this one lasts for the whole file: it decides whether a mask is made.
        if (bTransparencyFlag)
            bTransparencySeen = true;
    }
    while (nSize != 0 && nStatus == 1)
    {
        if (ImportStreamFailed(*pStream))
            break;
        pStream->SeekRel(nSize);
        // Cleared before the read, so that the old size cannot cause another skip if no byte
        // arrives.
        nSize = 0;
        *pStream >> nSize;
    }
    if (ImportStreamFailed(*pStream))
        nStatus = 0;
}

// nTransparentIndex may keep its old value, as it is looked at only while the flag is set.
void GIFReader::ClearImageExtensions()
{
    nDisposalMethod = 0;
    bTransparencyFlag = false;
}

void GIFReader::MayCallback()
{
    // 64-bit: position × 100 wraps 32 bits in files above about 42 MB.
    uint64_t nPercent = nStreamSize == 0 ? 0 : uint64_t(pStream->Tell()) * 100 / nStreamSize;
    // Only a change from 1 to 0 during the callback is a cancel; a status that was 0 before is
    // some earlier failure.
    uint8_t nBefore = nStatus;
    ImportMayCallback(pCallback, pCallerData, nLastPercent, nStatus,
                      static_cast<uint32_t>(std::min<uint64_t>(nPercent, 0xFFFFFFFFu)), false);
    if (nBefore == 1 && nStatus == 0)
        bCancelled = true;
}

void GIFReader::StoreRow(const uint8_t* pPixels, uint32_t nCount, uint8_t nOffset, bool bTransparent,
                         uint8_t* pCells, uint8_t* pCoverRow) const
{
    if (!bTransparent)
    {
        // The sum is kept to 8 bits: 250 with an offset of 16 is stored as 10. With no offset and
        // pixels decoded in place, source and target are the same memory and nothing is copied.
        if (nOffset != 0)
            for (uint32_t x = 0; x < nCount; x++)
                pCells[x] = static_cast<uint8_t>(pPixels[x] + nOffset);
        else if (pPixels != pCells)
            std::memcpy(pCells, pPixels, nCount);
        if (pCoverRow != nullptr)
            std::memset(pCoverRow, CELL_COVERED, nCount);
        return;
    }
    // Selections rather than branches on the pixels, which the compiler can vectorize.
    const uint8_t nTransparent = nTransparentIndex;
    // Transparent images reach this branch once the map is fully covered: see-through pixels show
    // what lies below, and no cell changes its state.
    if (pCoverRow == nullptr)
    {
        for (uint32_t x = 0; x < nCount; x++)
            pCells[x] = pPixels[x] == nTransparent ? pCells[x] : static_cast<uint8_t>(pPixels[x] + nOffset);
        return;
    }
    for (uint32_t x = 0; x < nCount; x++)
    {
        // Compared before the offset is added, since the transparent index counts in the image's
        // own colours.
        bool bSeeThrough = pPixels[x] == nTransparent;
        uint8_t nCover = pCoverRow[x];
        pCells[x] = bSeeThrough ? pCells[x] : static_cast<uint8_t>(pPixels[x] + nOffset);
        // A see-through pixel turns an uncovered cell transparent but leaves a covered one
        // covered; a drawn pixel makes the cell covered whatever it was.
        pCoverRow[x] = bSeeThrough ? (nCover == CELL_UNCOVERED ? CELL_TRANSPARENT : nCover) : CELL_COVERED;
    }
}

void GIFReader::ReplaceUncoveredCells(uint8_t* pCells, const uint8_t* pCoverRow, uint32_t nWidth,
                                      uint8_t* pMaskRow) const
{
    if (pCoverRow == nullptr)
    {
        // Every cell is covered: nothing to replace and nothing transparent.
        if (pMaskRow != nullptr)
            std::memset(pMaskRow, 0, (size_t(nWidth) + 7) / 8);
        return;
    }
    // Locals: the compiler cannot tell that writing the rows leaves the members alone.
    const uint8_t nBackground = nBackgroundIndex, nBlack = nBlackIndex;
    // Changes the map itself but not the cover, which the mask bits below are still taken from.
    for (uint32_t x = 0; x < nWidth; x++)
        pCells[x] = pCoverRow[x] == CELL_UNCOVERED ? nBackground : pCoverRow[x] == CELL_TRANSPARENT ? nBlack : pCells[x];
    if (pMaskRow == nullptr)
        return;
    // Whole mask bytes, eight cells each: the loops stay free of branches on the cells.
    uint32_t nBytes = nWidth / 8;
    for (uint32_t i = 0; i < nBytes; i++)
    {
        uint8_t nBits = 0;
        for (uint32_t b = 0; b < 8; b++)
            nBits = static_cast<uint8_t>((nBits << 1) | (pCoverRow[8 * i + b] == CELL_TRANSPARENT));
        // The first cell has been shifted up to the highest bit: with only cells 0 and 7
        // transparent the byte is 0x81.
        pMaskRow[i] = nBits;
    }
    if (nWidth % 8 != 0)
    {
        uint8_t nBits = 0;
        // The cells left over fill the last byte from the top: at a width of 10, cells 8 and 9 go
        // to bits 7 and 6 and the rest stays 0.
        for (uint32_t x = 8 * nBytes; x < nWidth; x++)
            nBits |= static_cast<uint8_t>((pCoverRow[x] == CELL_TRANSPARENT) << (7 - x % 8));
        pMaskRow[nBytes] = nBits;
    }
}

// Handles depth 4 and otherwise packs single bits; rows of depth 8 are written without it. Only
// the packed bytes are set, so the caller clears the padding.
void GIFReader::PackRow(const uint8_t* pCells, uint32_t nWidth, uint16_t nDepth, uint8_t* pRow)
{
    // Cells hold the low 8 bits of an offset plus a value, perhaps beyond the palette: only the
    // depth's bits go into the picture. Loops over whole bytes first, counted in bytes, which
    // the compiler can vectorize.
    if (nDepth == 4)
    {
        uint32_t nPairs = nWidth / 2;
        // The left cell takes the high half: 3 and 10 become 0x3A.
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
    // The smallest depth that holds all colours read, local tables included: 2 entries need 1 bit,
    // 5 need 4 and 17 need 8.
    uint16_t nDepth = nPaletteCount <= 2 ? 1 : nPaletteCount <= 16 ? 4 : 8;
    uint32_t nWidth = nMapWidth, nHeight = nMapHeight;
    uint64_t nMaskRowSize = ImportDIBRowSize(nWidth, 1);
    uint64_t nRowSize = ImportDIBRowSize(nWidth, nDepth);

    // One buffer serves both passes: a picture row is never shorter than a mask row, as its depth
    // is at least 1.
    std::unique_ptr<uint8_t[]> aRow(new (std::nothrow) uint8_t[std::max<uint64_t>(nRowSize, 4)]);
    if (!aRow)
    {
        nStatus = 0;
        return;
    }
    // No image drew on the map: every cell is uncovered and shows the background.
    if (!bMapCovered && pCover == nullptr)
    {
        // Needed because ReplaceUncoveredCells takes a missing cover to mean that all cells are
        // drawn, and would leave the map's uninitialized bytes in the picture.
        for (uint32_t y = 0; y < nHeight; y++)
            std::memset(pMap + size_t(y) * nMapCellCapacity, nBackgroundIndex, nWidth);
    }

    // Both bitmaps at once: the stream never has to grow.
    uint64_t nTotal = (bTransparencySeen ? 40 + 2 * 4 + nMaskRowSize * nHeight : 0) + 40 +
                      (uint64_t(4) << nDepth) + nRowSize * nHeight;
    // Each DIB is a 40-byte header, 4 bytes a colour and its padded rows: 10 x 10 at 4 bits
    // without a mask takes 40 + 64 + 10 * 8 = 184 bytes. A total that does not fit 32 bits starts
    // from 0x10000 instead.
    QelMemoryStream aOut(nTotal <= 0xFFFFFFFFu ? static_cast<uint32_t>(nTotal) : 0x10000, 0x10000);
    aOut.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);

    if (bTransparencySeen)
    {
        ImportWriteDIBHeader(aOut, nWidth, nHeight, 1);
        const uint32_t aMaskColors[2] = {0x000000, 0xFFFFFF};
        ImportWriteDIBColorTable(aOut, aMaskColors, 2, 1);
    }
    // The mask needs the cover as it is and is written first, so its pass replaces the cells
    // for the picture's pass; without a mask the picture's pass replaces them.
    uint64_t nMaskBytes = (uint64_t(nWidth) + 7) / 8;
    auto CoverRow = [&](uint32_t y) { return pCover != nullptr ? pCover + size_t(y) * nMapCellCapacity : nullptr; };
    // DIB rows are stored from the bottom up. The decrement sits in the condition, so the unsigned
    // y runs from nHeight - 1 down to 0 without wrapping inside the loop.
    for (uint32_t y = nHeight; bTransparencySeen && y-- > 0 && nStatus == 1;)
    {
        ReplaceUncoveredCells(pMap + size_t(y) * nMapCellCapacity, CoverRow(y), nWidth, aRow.get());
        // Rows are padded to 4 bytes, and the buffer is not initialized: at a width of 10, 2 mask
        // bytes are followed by 2 zeros.
        std::memset(aRow.get() + nMaskBytes, 0, nMaskRowSize - nMaskBytes);
        aOut.Write(aRow.get(), static_cast<uint32_t>(nMaskRowSize));
        if (ImportStreamFailed(aOut))
            nStatus = 0;
    }

    // 0 without a mask, otherwise just behind it; the picture is read back from here.
    uint32_t nPictureStart = aOut.Tell();
    ImportWriteDIBHeader(aOut, nWidth, nHeight, nDepth);
    ImportWriteDIBColorTable(aOut, pPalette, nPaletteCount, nDepth);
    uint64_t nPackedBytes = (uint64_t(nWidth) * nDepth + 7) / 8;
    const uint8_t aPadding[4] = {};
    for (uint32_t y = nHeight; y-- > 0 && nStatus == 1;)
    {
        uint8_t* pCells = pMap + size_t(y) * nMapCellCapacity;
        if (!bTransparencySeen)
            ReplaceUncoveredCells(pCells, CoverRow(y), nWidth, nullptr);
        if (nDepth == 8)
        {
            // The cells are the row.
            aOut.Write(pCells, nWidth);
            aOut.Write(aPadding, static_cast<uint32_t>(nRowSize - nWidth));
        }
        else
        {
            PackRow(pCells, nWidth, nDepth, aRow.get());
            std::memset(aRow.get() + nPackedBytes, 0, nRowSize - nPackedBytes);
            aOut.Write(aRow.get(), static_cast<uint32_t>(nRowSize));
        }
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
        // Reading the mask may leave the stream elsewhere than at its end, so the picture's start
        // is set explicitly.
        if (aOut.Tell() != nPictureStart)
            aOut.Seek(nPictureStart);
        ReadBitmap(aOut, rBitmap, 0, 0);
    }
    if (ImportStreamFailed(aOut))
        nStatus = 0;
}
