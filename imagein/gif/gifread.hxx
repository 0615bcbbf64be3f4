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

    // Cells of the logical screen that hold no palette index.
    static constexpr uint16_t CELL_UNCOVERED = 0xFFFF;
    static constexpr uint16_t CELL_TRANSPARENT = 0xFFFE;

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
    // Background for uncovered cells, black for transparent ones, any other cell as it is;
    // the mask bytes (unless pMaskRow is null) get a set bit for each transparent cell.
    void ReplaceUncoveredCells(uint16_t* pCells, uint32_t nWidth, uint8_t* pMaskRow) const;
    // The cells at the picture's depth, leftmost in the high bits of each byte.
    static void PackRow(const uint16_t* pCells, uint32_t nWidth, uint16_t nDepth, uint8_t* pRow);
    bool SkipSubBlocks();

    uint8_t nStatus;
    FilterProgressCallback pCallback;
    void* pCallerData;
    uint32_t nLastPercent;
    bool bCancelled; // a cancel must fail the import even when the data ended early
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
    uint16_t** pMap;
    uint8_t nDisposalMethod;
    bool bTransparencyFlag;
    uint8_t nTransparentIndex;
};

#endif
