#ifndef IMAGEIN_XBM_XBMREAD_HXX
#define IMAGEIN_XBM_XBMREAD_HXX

#include <cstdint>

#include <imagein/importentry.hxx>
#include <tulk/string.hxx>

class Bitmap;
class Config;
class QelStream;

enum XBMFormat
{
    XBM10, // " short " values, 16 bits each
    XBM11  // " char " values, 8 bits each
};

// Digit values by character code: 0 to 15 for hex digits, -1 for the separators that end a
// value, 0 for everything else.
extern int16_t HexTable[256];
void InitHexTable();

class XBMReader
{
public:
    XBMReader() = default;
    XBMReader(const XBMReader&) = delete;
    XBMReader& operator=(const XBMReader&) = delete;
    ~XBMReader() { FreeBMPMap(); }

    uint8_t ReadXBM(QelStream& rStream, Bitmap& rBitmap, FilterProgressCallback pCallback,
                    void* pCallerData, Config* pConfig);
    void FreeBMPMap();
    // After ReadXBM failed: whether it was because the picture is beyond the size limit.
    bool IsTooLarge() const { return bTooLarge; }

private:
    String FindTokenLine(QelStream& rStream, const char* pTok1, const char* pTok2,
                         const char* pTok3);
    bool ScanDefine(const String& rLine, int32_t& rValue);
    void AllocBMPMap();
    void ParseData(QelStream& rStream, const String& rFirstLine, XBMFormat eFormat);
    void MakeQelBitmap(Bitmap& rBitmap);
    void MayCallback(uint32_t nPercent);

    FilterProgressCallback pCallback = nullptr;
    uint8_t** pMap = nullptr;
    void* pCallerData = nullptr;
    QelStream* pStream = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t nRowSize = 0;
    uint32_t nLastPercent = 0;
    uint8_t nStatus = 0;
    bool bTooLarge = false;
    uint32_t nMapRows = 0; // rows of pMap that exist, for freeing
};

#endif
