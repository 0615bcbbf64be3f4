/*
 * Converts text between the engine's set, Latin-1 and UTF-8, with Latin-1 as the middle step.
 * Engine text passes through SLfchcnv in pieces, while the UTF-8 conversions work on the bits
 * directly. ToDictionary and FromDictionary copy the text unchanged when the dictionary isn't
 * UTF-8.
 */
#include "thes_text.hxx"

#include <lexa/lexa.hxx>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace
{
std::string ConvertEngine(const std::string& rText, uint16_t nDirection)
{
    std::string aOut;
    // SLfchcnv takes a 16-bit length: convert longer texts piece by piece.
    const size_t nPiece = 0x4000;
    // A piece of 16384 bytes fits the signed 16-bit length, whose top is 32767. A text of 40000
    // bytes goes as 16384, 16384 and 7232.
    for (size_t nPos = 0; nPos < rText.size(); nPos += nPiece)
    {
        const size_t nLen = std::min(nPiece, rText.size() - nPos);
        std::string aBuf(nLen + 1, '\0');
        std::memcpy(aBuf.data(), rText.data() + nPos, nLen);
        SLfchcnv(aBuf.data(), static_cast<int16_t>(nLen), aBuf.data(), nDirection, 0);
        // Exactly nLen bytes are taken, which drops the closing zero of the buffer but keeps zeros
        // within the text.
        aOut.append(aBuf.data(), nLen);
    }
    return aOut;
}
}

namespace ThesText
{
std::string EngineToLatin1(const std::string& rText)
{
    return ConvertEngine(rText, LEXA_CONV_TO_APP);
}

std::string Latin1ToEngine(const std::string& rText)
{
    return ConvertEngine(rText, LEXA_CONV_TO_ENGINE);
}

std::string Latin1ToUtf8(const std::string& rText)
{
    std::string aOut;
    aOut.reserve(rText.size() * 2);
    for (unsigned char c : rText)
    {
        if (c < 0x80)
            aOut += static_cast<char>(c);
        else
        {
            // Two bytes are enough for Latin-1: 0xE9 becomes 0xC3 0xA9.
            aOut += static_cast<char>(0xC0 | (c >> 6));
            aOut += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return aOut;
}

std::string Utf8ToLatin1(const std::string& rText)
{
    std::string aOut;
    aOut.reserve(rText.size());
    size_t i = 0;
    while (i < rText.size())
    {
        const unsigned char c = static_cast<unsigned char>(rText[i]);
        if (c < 0x80)
        {
            aOut += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t nLen = 0;
        uint32_t nCode = 0;
        if ((c & 0xE0) == 0xC0) { nLen = 2; nCode = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { nLen = 3; nCode = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { nLen = 4; nCode = c & 0x07; }
        // The length is checked first, so a sequence cut off at the end of the text is never read
        // past it.
        bool bValid = nLen != 0 && i + nLen <= rText.size();
        for (size_t k = 1; bValid && k < nLen; ++k)
        {
            const unsigned char d = static_cast<unsigned char>(rText[i + k]);
            if ((d & 0xC0) != 0x80)
                bValid = false;
            else
                nCode = (nCode << 6) | (d & 0x3F);
        }
        if (!bValid)
        {
            // Just one byte is skipped, so a good character right after a broken lead byte is
            // still read. A well-formed character outside Latin-1 instead gives one '?' for its
            // whole length.
            aOut += '?';
            ++i;
            continue;
        }
        // C1 controls are the application's mark characters: never let text turn into them.
        aOut += (nCode >= 0xA0 && nCode <= 0xFF) ? static_cast<char>(nCode) : '?';
        i += nLen;
    }
    return aOut;
}

std::string ToDictionary(const std::string& rLatin1, bool bUtf8)
{
    return bUtf8 ? Latin1ToUtf8(rLatin1) : rLatin1;
}

std::string FromDictionary(const std::string& rText, bool bUtf8)
{
    return bUtf8 ? Utf8ToLatin1(rText) : rText;
}

std::string Latin1Lower(const std::string& rText)
{
    std::string aOut(rText);
    for (char& rc : aOut)
    {
        const unsigned char c = static_cast<unsigned char>(rc);
        // 0xDF is left out too: it is already a small letter, and adding 0x20 would turn it into
        // 0xFF.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            rc = static_cast<char>(c + 0x20);
    }
    return aOut;
}

bool IsUtf8Name(const char* pName)
{
    return pName && (strcasecmp(pName, "UTF-8") == 0 || strcasecmp(pName, "UTF8") == 0);
}
}
