#include "textcodec.hxx"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <vector>

namespace
{
// One conversion descriptor, closed when it goes.
class Converter
{
public:
    Converter(const char* pTo, const char* pFrom) : mpCd(iconv_open(pTo, pFrom)) {}
    ~Converter()
    {
        if (mpCd != reinterpret_cast<iconv_t>(-1))
            iconv_close(mpCd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when the input holds a sequence the source encoding does not have (or the
    // conversion is not available).
    bool Convert(const std::string& rIn, std::string& rOut)
    {
        rOut.clear();
        if (mpCd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(mpCd, nullptr, nullptr, nullptr, nullptr);
        char* pIn = const_cast<char*>(rIn.data());
        size_t nIn = rIn.size();
        std::vector<char> aBuffer(4 * rIn.size() + 16);
        while (nIn > 0)
        {
            char* pOut = aBuffer.data();
            size_t nOut = aBuffer.size();
            size_t n = iconv(mpCd, &pIn, &nIn, &pOut, &nOut);
            rOut.append(aBuffer.data(), static_cast<size_t>(pOut - aBuffer.data()));
            if (n == static_cast<size_t>(-1) && errno != E2BIG)
                return false;    // EILSEQ, or EINVAL: a sequence cut off at the end
        }
        return true;
    }

private:
    iconv_t mpCd;
};
} // namespace

DecodeResult Utf8ToLatin1(const std::string& rUtf8, std::string& rLatin1, std::string& rOffending)
{
    rLatin1.clear();
    rOffending.clear();
    // Through UTF-32 first, so that a byte sequence that is no UTF-8 is told apart from a
    // character Latin-1 lacks.
    static Converter aDecoder("UTF-32LE", "UTF-8");
    std::string aWide;
    if (!aDecoder.Convert(rUtf8, aWide))
        return DecodeResult::NotUtf8;
    std::string aText;
    aText.reserve(aWide.size() / 4);
    for (size_t i = 0; i + 4 <= aWide.size(); i += 4)
    {
        const uint32_t nChar = static_cast<uint8_t>(aWide[i]) | static_cast<uint8_t>(aWide[i + 1]) << 8
                               | static_cast<uint8_t>(aWide[i + 2]) << 16
                               | static_cast<uint32_t>(static_cast<uint8_t>(aWide[i + 3])) << 24;
        if (nChar > 0xFF)
        {
            static Converter aEncoder("UTF-8", "UTF-32LE");
            aEncoder.Convert(aWide.substr(i, 4), rOffending);
            return DecodeResult::OutsideLatin1;
        }
        aText += static_cast<char>(nChar);
    }
    rLatin1 = std::move(aText);
    return DecodeResult::Ok;
}

std::string Latin1ToUtf8(const std::string& rLatin1)
{
    // Every byte is a Latin-1 character: this conversion cannot meet a bad sequence.
    static Converter aEncoder("UTF-8", "ISO-8859-1");
    std::string aText;
    aEncoder.Convert(rLatin1, aText);
    return aText;
}
