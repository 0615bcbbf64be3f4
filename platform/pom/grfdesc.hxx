#ifndef POM_GRFDESC_HXX
#define POM_GRFDESC_HXX

#include <cstdint>
#include <tulk/string.hxx>

class QelStream;

// The picture formats the descriptor tells apart by their first bytes.
constexpr uint16_t GFF_NOT = 0;
constexpr uint16_t GFF_BMP = 1;   // a device-independent bitmap file ("BM" file header)
constexpr uint16_t GFF_GIF = 2;
constexpr uint16_t GFF_PCX = 3;
constexpr uint16_t GFF_XBM = 4;
constexpr uint16_t GFF_PCD = 5;   // a PhotoCD image pack

// Recognises the format of picture data at the stream's position. Detect reads what it needs
// and puts the stream back where it was, with the error state it had.
class GraphicDescriptor
{
public:
    explicit GraphicDescriptor(QelStream& rStream, const String* pPath = nullptr);

    // Whether the data is of a known format; GetFileFormat tells which. bExtendedInfo asks
    // for the pixel size too, for the formats whose header gives it.
    bool Detect(bool bExtendedInfo = false);
    uint16_t GetFileFormat() const { return nFormat; }
    uint32_t GetWidth() const { return nWidth; }
    uint32_t GetHeight() const { return nHeight; }
    const String& GetPath() const { return aPath; }

    // The short name of a format as the graphic filter's configuration names it ("GIF"...;
    // empty for GFF_NOT).
    static String GetFormatShortName(uint16_t nFormat);
    // The import format number under which the configuration file at rConfigPath lists the
    // format, or GRFILTER_FORMAT_NOTFOUND.
    static uint16_t GetImportFormatNumber(uint16_t nFormat, const String& rConfigPath);

private:
    bool IsBMP(bool bExtendedInfo);
    bool IsGIF(bool bExtendedInfo);
    bool IsPCX(bool bExtendedInfo);
    bool IsXBM(bool bExtendedInfo);
    bool IsPCD(bool bExtendedInfo);

    QelStream& rStream;
    uint32_t nStart;
    String aPath;
    uint16_t nFormat = GFF_NOT;
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
};

#endif
