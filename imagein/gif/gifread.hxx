#ifndef IMAGEIN_GIF_GIFREAD_HXX
#define IMAGEIN_GIF_GIFREAD_HXX

#include <cstdint>

#include <imagein/importentry.hxx>

class Bitmap;
class QelStream;

// Composites every image of a GIF file onto one logical screen and turns it into a picture
// bitmap and, when the file asks for transparency, a mask bitmap.
class GIFReader
{
public:
    uint8_t ReadGIF(QelStream& rStream, Bitmap& rBitmap, Bitmap& rMask,
                    FilterProgressCallback pCallback, void* pCallerData);
    // After ReadGIF failed: whether it was because the picture is beyond the size limit.
    bool IsTooLarge() const { return bTooLarge; }

    // What the cover plane says of a cell: drawn by an image, or not yet, or only by the
    // transparent pixels of images.
    static constexpr uint8_t CELL_COVERED = 0;
    static constexpr uint8_t CELL_UNCOVERED = 1;
    static constexpr uint8_t CELL_TRANSPARENT = 2;

private:
    void ReadHeader();
    void ReadPaletteEntrys(uint16_t nStart, uint16_t nCount);
    void CalculateGlobalSize(uint32_t& rWidth, uint32_t& rHeight);
    void CreateGlobalMap(uint32_t nWidth, uint32_t nHeight);
    void DestroyGlobalMap();
    bool ReadImage();
    void ReadExtension();
    void ClearImageExtensions();
    void MayCallback();
    void MakeQelBitmap(Bitmap& rBitmap, Bitmap& rMask);
    // Gives the cells a cover plane, all uncovered but for the covered rectangle of the first
    // nCoveredWidth columns and nCoveredHeight rows. False when it cannot be had.
    bool CreateCover(uint32_t nCoveredWidth, uint32_t nCoveredHeight);
    // After a first image that was to cover the whole screen stopped at row nRow, column nColumn:
    // cells it did not reach become uncovered. False when that cannot be recorded.
    bool UncoverRest(uint32_t nRow, uint32_t nColumn, bool bInterlaced);
    // Pixels of an image, shifted by nOffset, into cells and their cover (unless pCover is
    // null); with bTransparent, pixels of the transparent index leave the cells as they were.
    void StoreRow(const uint8_t* pPixels, uint32_t nCount, uint8_t nOffset, bool bTransparent,
                  uint8_t* pCells, uint8_t* pCover) const;
    // Room in the frame for nPixels; false when it cannot be had.
    bool ReserveFrame(uint64_t nPixels);
    // Background for uncovered cells, black for transparent ones, any other cell as it is;
    // the mask bytes (unless pMaskRow is null) get a set bit for each transparent cell.
    void ReplaceUncoveredCells(uint8_t* pCells, const uint8_t* pCover, uint32_t nWidth, uint8_t* pMaskRow) const;
    // The cells at the picture's depth, leftmost in the high bits of each byte.
    static void PackRow(const uint8_t* pCells, uint32_t nWidth, uint16_t nDepth, uint8_t* pRow);
    bool SkipSubBlocks();

    uint8_t nStatus;
    FilterProgressCallback pCallback;
    void* pCallerData;
    uint32_t nLastPercent;
    bool bCancelled; // a cancel must fail the import even when the data ended early
    bool bTooLarge;
    QelStream* pStream;
    uint32_t nStreamSize;
    uint8_t nBlackIndex;
    bool bTransparencySeen;
    uint16_t nMapWidth;
    uint16_t nMapHeight;
    uint32_t nMapCellCapacity; // cells allocated in each row, at least the map width
    uint32_t nMapRowCapacity;  // slots of the row array, at least the map height
    uint8_t nBackgroundIndex;
    uint32_t* pPalette;
    uint16_t nPaletteCount;
    // The logical screen, nMapCellCapacity cells a row: each cell's palette index, or rather its
    // low 8 bits, all that any depth of the picture takes.
    uint8_t* pMap;
    // Beside each cell, which CELL_ it is; null while every cell is covered (bMapCovered) or
    // while none is yet.
    uint8_t* pCover;
    bool bMapCovered;
    // An image's pixels in the order of its data, unless they go straight into the map.
    uint8_t* pFrame;
    uint32_t nFrameCapacity;
    uint8_t nDisposalMethod;
    bool bTransparencyFlag;
    uint8_t nTransparentIndex;
};

#endif
