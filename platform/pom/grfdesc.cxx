/*
 * Recognises a picture format from the first bytes of a stream and finds the number under which a
 * configuration lists it. Detect copies up to 2056 bytes into a probe, puts the stream's position
 * and error state back, and then decides from the copy alone. The tests form one chain from binary
 * signatures to a text search, and the first branch whose condition holds ends it.
 * GetImportFormatNumber goes from the format constant to its short name and lets a GraphicFilter
 * look that name up.
 */
#include <pom/grfdesc.hxx>

#include <cctype>
#include <cstring>
#include <vector>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>
#include <pom/grfilter.hxx>

namespace
{
// PhotoCD packs carry their signature at 2048; nothing else looks further.
constexpr uint32_t PCD_SIGNATURE_POS = 2048;
constexpr uint32_t PROBE_SIZE = PCD_SIGNATURE_POS + 8;

// Puts the bytes together by hand, so neither the host's byte order nor the stream's number format
// matters: 0x80 0x02 gives 0x0280, 640. Nothing checks n here; the caller must know that n + 1
// lies inside the probe.
uint16_t GetLE16(const std::vector<uint8_t>& r, size_t n)
{
    return uint16_t(r[n] | (r[n + 1] << 8));
}

uint32_t GetLE32(const std::vector<uint8_t>& r, size_t n)
{
    // Each byte is widened before its shift, because a plain byte would become a signed int and a
    // high bit shifted by 24 would reach the sign.
    return uint32_t(r[n]) | (uint32_t(r[n + 1]) << 8) | (uint32_t(r[n + 2]) << 16) | (uint32_t(r[n + 3]) << 24);
}

// "#define <name>_width <number>" at the start of a line in the probe.
bool HasWidthDefine(const std::vector<uint8_t>& r, uint32_t& rWidth)
{
    std::string aText(r.begin(), r.end());
    size_t nAt = 0;
    // nAt is moved past the keyword before any continue, so each pass searches further on and the
    // loop ends.
    while ((nAt = aText.find("#define", nAt)) != std::string::npos)
    {
        bool bLineStart = nAt == 0 || aText[nAt - 1] == '\n';
        size_t n = nAt + 7;
        nAt = n;
        // The blank after the keyword is required, so "#defined" does not count.
        if (!bLineStart || n >= aText.size() || (aText[n] != ' ' && aText[n] != '\t'))
            continue;
        while (n < aText.size() && (aText[n] == ' ' || aText[n] == '\t'))
            ++n;
        size_t nName = n;
        while (n < aText.size() && !std::isspace(static_cast<unsigned char>(aText[n])))
            ++n;
        std::string aName = aText.substr(nName, n - nName);
        // The length test comes first because size() - 6 would wrap around for a shorter name.
        if (aName.size() < 6 || aName.compare(aName.size() - 6, 6, "_width") != 0)
            continue;
        while (n < aText.size() && (aText[n] == ' ' || aText[n] == '\t'))
            ++n;
        // The blanks skipped above do not include a line break, so the number has to stand on the
        // same line as the name.
        if (n >= aText.size() || !std::isdigit(static_cast<unsigned char>(aText[n])))
            continue;
        // Reading stops once the value passes 32 bits, so the 64-bit sum cannot overflow;
        // 99999999999 stops at 9999999999 and is answered as 0xFFFFFFFF.
        uint64_t nValue = 0;
        while (n < aText.size() && std::isdigit(static_cast<unsigned char>(aText[n])) && nValue <= 0xFFFFFFFFu)
            nValue = nValue * 10 + uint64_t(aText[n++] - '0');
        rWidth = nValue <= 0xFFFFFFFFu ? uint32_t(nValue) : 0xFFFFFFFFu;
        return true;
    }
    return false;
}
}

// The stream is held by reference and must outlive the descriptor; the path is copied, and a null
// one leaves aPath empty.
GraphicDescriptor::GraphicDescriptor(QelStream& rInput, const String* pPath)
    : rStream(rInput), nStart(rInput.Tell())
{
    if (pPath != nullptr)
        aPath = *pPath;
}

bool GraphicDescriptor::Detect(bool bExtendedInfo)
{
    // Results of an earlier call are cleared first, so a failed Detect does not leave an old
    // format or size behind.
    nFormat = GFF_NOT;
    nWidth = nHeight = 0;
    ErrCode nOldError = rStream.GetError();
    nStart = rStream.Tell();
    std::vector<uint8_t> aProbe(PROBE_SIZE);
    uint32_t nRead = rStream.Read(aProbe.data(), PROBE_SIZE);
    // After this the probe's size is the number of bytes really read, and the length checks below
    // rely on it.
    aProbe.resize(nRead);
    // A short read is no fault of the data: put back the stream as it came.
    rStream.ResetError();
    if (nOldError != ERRCODE_NONE)
        rStream.SetError(nOldError);
    rStream.Seek(nStart);

    if (aProbe.size() >= PCD_SIGNATURE_POS + 7 && std::memcmp(&aProbe[PCD_SIGNATURE_POS], "PCD_IPI", 7) == 0)
    {
        nFormat = GFF_PCD;
        if (bExtendedInfo)
        {
            nWidth = 768;
            nHeight = 512;
        }
    }
    else if (aProbe.size() >= 30 && aProbe[0] == 'B' && aProbe[1] == 'M')
    {
        // "BM" alone could begin ordinary text, so the header size after the 14-byte file header
        // must also be a known one. Size 12 has 16-bit dimensions, the others 32-bit ones.
        uint32_t nHeader = GetLE32(aProbe, 14);
        if (nHeader == 12 || nHeader == 40 || nHeader == 64 || nHeader == 108 || nHeader == 124)
        {
            nFormat = GFF_BMP;
            if (bExtendedInfo && nHeader == 12)
            {
                nWidth = GetLE16(aProbe, 18);
                nHeight = GetLE16(aProbe, 20);
            }
            else if (bExtendedInfo && aProbe.size() >= 26)
            {
                nWidth = GetLE32(aProbe, 18);
                int32_t nSigned = int32_t(GetLE32(aProbe, 22));
                // A negative height marks rows stored from the top down. Negating it as unsigned
                // gives 480 for -480 and stays defined for the smallest int32_t, whose positive
                // value does not fit.
                nHeight = nSigned < 0 ? uint32_t(0) - uint32_t(nSigned) : uint32_t(nSigned);
            }
        }
    }
    else if (aProbe.size() >= 10 && (std::memcmp(aProbe.data(), "GIF87a", 6) == 0 ||
                                     std::memcmp(aProbe.data(), "GIF89a", 6) == 0))
    {
        nFormat = GFF_GIF;
        if (bExtendedInfo)
        {
            nWidth = GetLE16(aProbe, 6);
            nHeight = GetLE16(aProbe, 8);
        }
    }
    else if (aProbe.size() >= 128 && aProbe[0] == 0x0A &&
             (aProbe[1] == 0 || aProbe[1] == 2 || aProbe[1] == 3 || aProbe[1] == 4 || aProbe[1] == 5) &&
             aProbe[2] <= 1 && (aProbe[3] == 1 || aProbe[3] == 2 || aProbe[3] == 4 || aProbe[3] == 8) &&
             GetLE16(aProbe, 8) >= GetLE16(aProbe, 4) && GetLE16(aProbe, 10) >= GetLE16(aProbe, 6))
    {
        nFormat = GFF_PCX;
        if (bExtendedInfo)
        {
            // The window's corners are inclusive, so 0 to 639 is 640 pixels wide. The condition
            // above has already made sure that the right and lower edges are not below the left
            // and upper ones.
            nWidth = uint32_t(GetLE16(aProbe, 8) - GetLE16(aProbe, 4)) + 1;
            nHeight = uint32_t(GetLE16(aProbe, 10) - GetLE16(aProbe, 6)) + 1;
        }
    }
    else
    {
        uint32_t nXBMWidth = 0;
        if (HasWidthDefine(aProbe, nXBMWidth))
        {
            nFormat = GFF_XBM;
            if (bExtendedInfo)
                nWidth = nXBMWidth;
        }
    }
    return nFormat != GFF_NOT;
}

String GraphicDescriptor::GetFormatShortName(uint16_t nFileFormat)
{
    switch (nFileFormat)
    {
    case GFF_BMP: return String("BMP");
    case GFF_GIF: return String("GIF");
    case GFF_PCX: return String("PCX");
    case GFF_XBM: return String("XBM");
    case GFF_PCD: return String("PCD");
    default: return String();
    }
}

uint16_t GraphicDescriptor::GetImportFormatNumber(uint16_t nFileFormat, const String& rConfigPath)
{
    String aShort = GetFormatShortName(nFileFormat);
    // Without this an unknown format would match a configuration entry whose short name is empty.
    if (aShort.Len() == 0)
        return GRFILTER_FORMAT_NOTFOUND;
    // A filter is built for this one question and reads the configuration file anew; the process's
    // shared filter is not touched.
    GraphicFilter aFilter(rConfigPath);
    return aFilter.GetImportFormatNumberForShortName(aShort);
}
