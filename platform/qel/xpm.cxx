/*
 * Decodes an XPM file into plain RGB pixels without needing a display. ReadXPMPixels loads the
 * whole file, lets the Xpm library parse it from memory, turns each entry of the colour table into
 * a number through HexColour or NamedColour, and then looks every pixel up in that table. The
 * output arguments stay untouched until the parse has succeeded.
 */
#include <qel/xpmread.hxx>
#include <tulk/stream.hxx>

#include <X11/xpm.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
bool HexColour(const char* p, uint32_t& rRGB)
{
    size_t n = strlen(p);
    if (n != 3 && n != 6 && n != 12)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!isxdigit(static_cast<unsigned char>(p[i])))
            return false;
    size_t nDigits = n / 3;
    uint32_t aPart[3];
    for (int c = 0; c < 3; ++c)
    {
        char aBuf[5] = {};
        memcpy(aBuf, p + c * nDigits, nDigits);
        uint32_t v = uint32_t(strtoul(aBuf, nullptr, 16));
        // One digit is spread to eight bits, as 15 * 17 = 255, and four digits keep their upper
        // byte, as 0xFFFF >> 8 = 255; two are used as they are. So F80 becomes 0xFF8800.
        if (nDigits == 1)
            v *= 17;
        else if (nDigits == 4)
            v >>= 8;
        aPart[c] = v;
    }
    rRGB = (aPart[0] << 16) | (aPart[1] << 8) | aPart[2];
    return true;
}

// The few colour names our pictures may use; the X colour database needs a display.
bool NamedColour(const char* p, uint32_t& rRGB)
{
    static const struct
    {
        const char* pName;
        uint32_t nRGB;
    } aNames[] = {{"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},     {"green", 0x00FF00},
                  {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
                  {"gray", 0xBEBEBE},  {"grey", 0xBEBEBE},   {"darkgray", 0xA9A9A9}, {"lightgray", 0xD3D3D3}};
    for (const auto& r : aNames)
        if (strcasecmp(p, r.pName) == 0)
        {
            rRGB = r.nRGB;
            return true;
        }
    return false;
}
}

bool ReadXPMPixels(const char* pPath, uint32_t nNoneRGB, uint32_t& rWidth, uint32_t& rHeight,
                   std::vector<uint32_t>& rPixels)
{
    XpmImage aImage;
    XpmInfo aInfo;
    memset(&aImage, 0, sizeof aImage);
    memset(&aInfo, 0, sizeof aInfo);
    // Read here rather than by the library, which would wait for ever on a FIFO.
    QelFileStream aFile(String(pPath), STREAM_READ);
    if (!aFile.IsOpen())
        return false;
    const uint32_t nSize = aFile.Seek(STREAM_SEEK_TO_END);
    aFile.Seek(0);
    // The extra byte ends the text with a zero, as the library takes a C string.
    std::vector<char> aText(size_t(nSize) + 1, '\0');
    if (aFile.HasError() || aFile.Read(aText.data(), nSize) != nSize)
        return false;
    if (XpmCreateXpmImageFromBuffer(aText.data(), &aImage, &aInfo) != XpmSuccess)
        return false;
    std::vector<uint32_t> aColours(aImage.ncolors, 0);
    for (unsigned i = 0; i < aImage.ncolors; ++i)
    {
        const char* pSpec = aImage.colorTable[i].c_color;
        // Black stays for a colour that neither helper knows, since both leave nRGB alone when
        // they fail.
        uint32_t nRGB = 0;
        if (!pSpec || strcasecmp(pSpec, "None") == 0)
            nRGB = nNoneRGB;
        else if (pSpec[0] == '#')
            HexColour(pSpec + 1, nRGB);
        else
            NamedColour(pSpec, nRGB);
        aColours[i] = nRGB;
    }
    rWidth = aImage.width;
    rHeight = aImage.height;
    // The cast makes the product a size_t; two unsigned ints would wrap at 32 bits.
    rPixels.assign(size_t(aImage.width) * aImage.height, 0);
    for (size_t i = 0; i < rPixels.size(); ++i)
    {
        unsigned n = aImage.data[i];
        rPixels[i] = n < aColours.size() ? aColours[n] : 0;
    }
    XpmFreeXpmImage(&aImage);
    XpmFreeXpmInfo(&aInfo);
    return true;
}
