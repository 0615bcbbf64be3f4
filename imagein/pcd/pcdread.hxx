/*
 * Declares a reader that turns a PhotoCD stream into a bitmap through ReadPCD, whose private steps
 * pass their results along in the members below.
 */
#ifndef IMAGEIN_PCD_PCDREAD_HXX
#define IMAGEIN_PCD_PCDREAD_HXX

#include <cstdint>

#include <imagein/importentry.hxx>

class Bitmap;
class Config;
class QelStream;

// The configuration key that chooses the resolution.
#define PCD_RESOLUTION_KEY "PCD-IMPORT-RESOLUTION"

class PCDReader
{
public:
    PCDReader() = default;
    // A copy would free the same row map twice, since the destructor frees it.
    PCDReader(const PCDReader&) = delete;
    PCDReader& operator=(const PCDReader&) = delete;
    ~PCDReader() { FreeBMPMap(); }

    uint8_t ReadPCD(QelStream& rStream, Bitmap& rBitmap, FilterProgressCallback pCallback,
                    void* pCallerData, Config* pConfig);
    void FreeBMPMap();

private:
    void MayCallback(uint32_t nPercent);
    void CheckPCDImagePacFile();
    void ReadOrientation();
    void AllocBMPMap();
    void ReadImage(uint32_t nStart, uint32_t nEnd);
    void MakeQelBitmap(Bitmap& rBitmap, uint32_t nStart, uint32_t nEnd);

    // 1 while the import may go on, 0 once a step has failed.
    uint8_t nStatus = 0;
    FilterProgressCallback pCallback = nullptr;
    void* pCallerData = nullptr;
    uint32_t nLastPercent = 0;
    QelStream* pStream = nullptr;
    uint8_t nOrientation = 0;
    uint8_t nResolution = 2;
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    uint32_t nImagePos = 0;
    uint32_t nBMPWidth = 0;
    uint32_t nBMPHeight = 0;
    uint32_t nRowSize = 0;
    // Owned; nBMPHeight rows of nRowSize bytes, top row first.
    uint8_t** pMap = nullptr;
};

#endif
