#ifndef IMAGEIN_IMPORTENTRY_HXX
#define IMAGEIN_IMPORTENTRY_HXX

// What every import module shares: the caller's progress callback, the rule by which readers
// report progress, the size limit for pictures and the writing of device-independent bitmaps.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

#include <tulk/stream.hxx>

class String;
class Graphic;
class Config;

// Answers 1 to ask for a cancel (xbmread: anything but 0).
typedef uint8_t (*FilterProgressCallback)(void* pCallerData, uint16_t nPercent);

// The entries as an outside caller looks them up with the name "GraphicImport".
typedef bool (*GraphicImportFunc)(const String& rPath, Graphic& rGraphic,
                                  FilterProgressCallback pCallback, void* pCallerData);
typedef bool (*GraphicImportConfigFunc)(const String& rPath, Graphic& rGraphic,
                                        FilterProgressCallback pCallback, void* pCallerData,
                                        Config* pConfig);

// Why an import failed, as the entry "GraphicImportReason" answers. Each module exports it
// beside GraphicImport, which answers only whether the import succeeded; it takes the same
// arguments for every module (the Config is used by the modules whose GraphicImport takes
// one, and may be null) and fills the graphic only on IMPORT_DONE.
constexpr uint16_t IMPORT_DONE = 0;
constexpr uint16_t IMPORT_NOT_FOUND = 1;     // the file does not exist
constexpr uint16_t IMPORT_NOT_READABLE = 2;  // it exists but cannot be opened for reading
constexpr uint16_t IMPORT_NOT_A_FILE = 3;    // a folder, FIFO, device or socket
constexpr uint16_t IMPORT_TOO_LARGE = 4;     // the picture is beyond the size limit below
// The data makes no picture: damaged, of another format, or the caller's callback asked to
// stop (the caller knows which of these).
constexpr uint16_t IMPORT_BAD_DATA = 5;

typedef uint16_t (*GraphicImportReasonFunc)(const String& rPath, Graphic& rGraphic,
                                            FilterProgressCallback pCallback, void* pCallerData,
                                            Config* pConfig);

// Whether the path names a file a module may open: IMPORT_DONE, or why not. For callers of a
// module that answers only whether it imported; the modules themselves learn why from their
// stream, which refuses a FIFO or a device at its open (ImportOpenReason).
inline uint16_t ImportCheckFile(const char* pPath)
{
    struct stat aStat;
    if (stat(pPath, &aStat) != 0)
        return errno == ENOENT || errno == ENOTDIR ? IMPORT_NOT_FOUND : IMPORT_NOT_READABLE;
    return S_ISREG(aStat.st_mode) ? IMPORT_DONE : IMPORT_NOT_A_FILE;
}

// Why the module's input stream did not open.
inline uint16_t ImportOpenReason(const QelStream& rStream)
{
    switch (rStream.GetError() & ERRCODE_ERROR_MASK)
    {
    case STREAM_ERROR_FILENOTFOUND:
        return IMPORT_NOT_FOUND;
    case STREAM_ERROR_ISDIRECTORY:
    case STREAM_ERROR_NOTAFILE:
        return IMPORT_NOT_A_FILE;
    default:
        return IMPORT_NOT_READABLE;
    }
}

// The stream error rule of the base tools: no error when the top bit is set or the low 30
// bits are all 0.
inline bool ImportStreamFailed(const QelStream& rStream)
{
    uint32_t nError = rStream.GetError();
    return (nError & 0x80000000u) == 0 && (nError & 0x3FFFFFFFu) != 0;
}

// The 3-percent rule. bCancelOnAny: every answer but 0 cancels, not only 1.
inline void ImportMayCallback(FilterProgressCallback pCallback, void* pCallerData,
                              uint32_t& rLastPercent, uint8_t& rStatus, uint32_t nPercent,
                              bool bCancelOnAny)
{
    if (nPercent < rLastPercent + 3)
        return;
    rLastPercent = nPercent;
    if (pCallback == nullptr || nPercent > 100 || rStatus == 0)
        return;
    if (!bCancelOnAny && rStatus != 1)
        return;
    uint8_t nAnswer = pCallback(pCallerData, static_cast<uint16_t>(nPercent));
    if (bCancelOnAny ? nAnswer != 0 : nAnswer == 1)
        rStatus = 0;
}

// Bytes of one DIB row: bits rounded up to bytes, then to a multiple of 4. 64-bit so that no
// header value can make it wrap.
inline uint64_t ImportDIBRowSize(uint64_t nWidth, uint32_t nBitCount)
{
    return ((nWidth * nBitCount + 7) / 8 + 3) & ~uint64_t(3);
}

// Default for the picture buffer limit; VELK_IMPORT_MAX_BYTES overrides it (up to 4 GiB).
constexpr uint64_t IMPORT_DEFAULT_MAX_BYTES = uint64_t(256) * 1024 * 1024;

// The largest number of bytes a module may spend on the buffers of one picture. A header can
// ask for pictures of many gigabytes; the readers refuse those before allocating anything.
inline uint64_t ImportMaxBytes()
{
    const char* pValue = std::getenv("VELK_IMPORT_MAX_BYTES");
    if (pValue == nullptr || *pValue == 0)
        return IMPORT_DEFAULT_MAX_BYTES;
    char* pEnd = nullptr;
    unsigned long long nValue = std::strtoull(pValue, &pEnd, 10);
    if (pEnd == pValue || *pEnd != 0)
        return IMPORT_DEFAULT_MAX_BYTES;
    // The memory stream that carries the bitmap has 32-bit positions.
    return nValue < 0xFFFFFFFFull ? nValue : 0xFFFFFFFFull;
}

// nReaderBytes: the reader's own buffers; the toolkit's bitmap adds 4 bytes a pixel.
inline bool ImportSizeAllowed(uint64_t nReaderBytes, uint64_t nWidth, uint64_t nHeight)
{
    return nReaderBytes + nWidth * nHeight * 4 <= ImportMaxBytes();
}

// The 40-byte information header; the stream must already be little-endian.
inline void ImportWriteDIBHeader(QelStream& rStream, uint32_t nWidth, uint32_t nHeight,
                                 uint16_t nBitCount)
{
    rStream << uint32_t(40) << nWidth << nHeight << uint16_t(1) << nBitCount;
    for (int i = 0; i < 6; i++)
        rStream << uint32_t(0);
}

// 2^nBitCount entries; those at or beyond nCount are 0.
inline void ImportWriteDIBColorTable(QelStream& rStream, const uint32_t* pPalette,
                                     uint32_t nCount, uint16_t nBitCount)
{
    uint32_t nEntries = uint32_t(1) << nBitCount;
    for (uint32_t i = 0; i < nEntries; i++)
        rStream << (i < nCount ? pPalette[i] : uint32_t(0));
}

#endif
