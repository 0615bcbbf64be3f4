#include "textcodec.hxx"

#include <cstdint>
#include <tulk/utf8.hxx>

DecodeResult Utf8ToLatin1(const std::string& rUtf8, std::string& rLatin1, std::string& rOffending)
{
    rLatin1.clear();
    rOffending.clear();
    // The whole text is checked first, so that a byte sequence that is no UTF-8 is told
    // before a character Latin-1 lacks, wherever each stands.
    std::string aText;
    aText.reserve(rUtf8.size());
    size_t nBytes = 0;
    for (size_t i = 0; i < rUtf8.size(); i += nBytes)
    {
        const uint32_t nChar = Utf8CharAt(rUtf8.data(), rUtf8.size(), i, nBytes);
        if (Utf8IsStrayByte(nChar, nBytes))
            return DecodeResult::NotUtf8;
        if (nChar > 0xFF && rOffending.empty())
            rOffending = rUtf8.substr(i, nBytes);
        aText += static_cast<char>(nChar);
    }
    if (!rOffending.empty())
        return DecodeResult::OutsideLatin1;
    rLatin1 = std::move(aText);
    return DecodeResult::Ok;
}

std::string Latin1ToUtf8(const std::string& rLatin1)
{
    std::string aText;
    aText.reserve(rLatin1.size());
    for (char c : rLatin1)
        Utf8Append(aText, static_cast<unsigned char>(c));
    return aText;
}
