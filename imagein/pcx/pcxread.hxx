#ifndef IMAGEIN_PCX_PCXREAD_HXX
#define IMAGEIN_PCX_PCXREAD_HXX

#include <cstdint>

#include <imagein/importentry.hxx>

class Bitmap;
class QelStream;
class QelMemoryStream;

// Every failure, a cancel included, is left as an error of the input stream.
constexpr uint32_t PCX_ERROR = 0x0F15;

class PCXReader
{
public:
    void ReadPCX(QelStream& rStream, Bitmap& rBitmap, FilterProgressCallback pCallback,
                 void* pCallerData);
    // After ReadPCX failed: whether it was because the picture is beyond the size limit.
    bool IsTooLarge() const { return bTooLarge; }

private:
    uint8_t Callback(uint32_t nPercent);
    void ReadPalette(uint32_t nCount);
    void ReadHeader();
    void ReadWriteBody();
    void SetFailure();

    FilterProgressCallback pCallback;
    void* pCallerData;
    QelStream* pPCX;
    uint32_t nStartPos;
    uint16_t nStartFormat;
    QelMemoryStream* pDIB;
    uint8_t nVersion;
    uint8_t nEncoding;
    uint32_t nBitsPerPlanePix;
    uint32_t nPlanes;
    uint32_t nBytesPerPlaneLin;
    uint16_t nPaletteInfo;
    uint32_t nWidth;  // 32-bit: xmax - xmin + 1 reaches 65536
    uint32_t nHeight;
    uint16_t nResX;
    uint16_t nResY;
    uint16_t nDestBitsPerPixel;
    uint32_t pPalette[256];
    bool bTooLarge;
};

#endif
