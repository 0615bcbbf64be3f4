/*
 * Converts text between the engine's ISO-8859-1 and the encoding a dictionary declares. The
 * constructor settles once which of three ways a LexaEncoding works, and its conversions branch on
 * that choice, failing for an encoding iconv could not open. A conversion that answers false
 * leaves the caller's output as it was. The iconv descriptors and the lower-case buffer are reused
 * from call to call, so one object serves one conversion at a time.
 */
#include "lexa_charset.hxx"

#include <cerrno>
#include <cstring>
#include <functional>

#include "lexa.hxx"

std::string LexaLower(std::string_view aText)
{
    std::string aOut(aText);
    for (char& c : aOut)
        c = static_cast<char>(LexaToLower(static_cast<unsigned char>(c)));
    return aOut;
}

// True when aText lies in rOut's storage, which writing rOut would overwrite.
static bool Overlaps(std::string_view aText, const std::string& rOut)
{
    // std::less_equal orders pointers into unrelated storage too, where a plain <= promises
    // nothing. The end counts as inside, so an empty view there is also reported.
    const std::less_equal<const char*> aNotAfter;
    return aNotAfter(rOut.data(), aText.data()) && aNotAfter(aText.data(), rOut.data() + rOut.size());
}

// Writes aText, perhaps lower-cased, as UTF-8 over rOut, which must not hold aText.
static void WriteUtf8(std::string_view aText, bool bLower, std::string& rOut)
{
    // most words are plain ASCII, the same bytes in both sets; their bytes are tested eight at
    // a time
    uint64_t nAll = 0;
    size_t i = 0;
    for (; i + 8 <= aText.size(); i += 8)
    {
        uint64_t nWord;
        // The copy lets the text start at any address; a direct 64-bit read would need alignment.
        std::memcpy(&nWord, aText.data() + i, 8);
        nAll |= nWord;
    }
    for (; i < aText.size(); ++i)
        nAll |= static_cast<unsigned char>(aText[i]);
    // OR keeps any top bit seen, so one test covers the whole text, and byte order does not
    // matter. Ten characters take one 8-byte step and two single ones.
    if ((nAll & 0x8080808080808080ull) == 0)
    {
        rOut.assign(aText);
        if (bLower)
            for (char& c : rOut)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + ('a' - 'A'));
        return;
    }
    // No ISO-8859-1 character needs more than two bytes in UTF-8, so this is room enough; the last
    // resize cuts off what was not used.
    rOut.resize(aText.size() * 2);
    char* pOut = rOut.data();
    for (char ch : aText)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        if (bLower)
            c = LexaToLower(c);
        // For 0xE9 the two bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        if (c < 0x80)
            *pOut++ = static_cast<char>(c);
        else
        {
            *pOut++ = static_cast<char>(0xC0 | (c >> 6));
            *pOut++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    rOut.resize(static_cast<size_t>(pOut - rOut.data()));
}

// Makes spellings comparable: "iso-8859_1" and "ISO 8859-1" both give "ISO88591". The result
// serves only the comparison; iconv gets the name as declared.
static std::string NormalName(const std::string& rName)
{
    std::string aOut;
    for (char c : rName)
    {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        aOut += static_cast<char>(LexaToUpper(static_cast<unsigned char>(c)));
    }
    return aOut;
}

LexaEncoding::LexaEncoding(const std::string& rName)
    : m_eKind(KIND_INVALID)
    , m_aToDict(reinterpret_cast<iconv_t>(-1))
    , m_aFromDict(reinterpret_cast<iconv_t>(-1))
{
    const std::string aName = NormalName(rName);
    if (aName == "UTF8")
        m_eKind = KIND_UTF8;
    else if (aName == "ISO88591" || aName == "LATIN1")
        m_eKind = KIND_LATIN1;
    else
    {
        // Both directions must open. If only one does, the kind stays invalid, and the destructor
        // still closes the one that opened.
        m_aToDict = iconv_open(rName.c_str(), "ISO-8859-1");
        m_aFromDict = iconv_open("ISO-8859-1", rName.c_str());
        if (m_aToDict != reinterpret_cast<iconv_t>(-1) && m_aFromDict != reinterpret_cast<iconv_t>(-1))
            m_eKind = KIND_ICONV;
    }
}

LexaEncoding::~LexaEncoding()
{
    if (m_aToDict != reinterpret_cast<iconv_t>(-1))
        iconv_close(m_aToDict);
    if (m_aFromDict != reinterpret_cast<iconv_t>(-1))
        iconv_close(m_aFromDict);
}

bool LexaEncoding::Run(iconv_t aConv, std::string_view aText, std::string& rOut)
{
    // Returns the descriptor to its initial state, so nothing is carried over from an earlier
    // text, even one that failed midway.
    iconv(aConv, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const input pointer. The copy also lets aText lie in rOut, which is
    // replaced only after success.
    std::string aIn(aText);
    char* pIn = aIn.data();
    size_t nIn = aIn.size();
    std::string aOut(aText.size() * 4 + 4, '\0');
    char* pOut = aOut.data();
    size_t nOut = aOut.size();
    if (iconv(aConv, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1))
        return false;
    aOut.resize(aOut.size() - nOut);
    rOut = std::move(aOut);
    return true;
}

bool LexaEncoding::FromEngine(std::string_view aText, std::string& rOut)
{
    switch (m_eKind)
    {
    case KIND_LATIN1:
        rOut.assign(aText);
        return true;
    case KIND_UTF8:
    {
        if (Overlaps(aText, rOut))
        {
            const std::string aCopy(aText);
            // The copy lies outside rOut, so this goes one level deep at most.
            return FromEngine(aCopy, rOut);
        }
        WriteUtf8(aText, false, rOut);
        return true;
    }
    case KIND_ICONV:
        return Run(m_aToDict, aText, rOut);
    default:
        return false;
    }
}

bool LexaEncoding::FromEngineLower(std::string_view aText, std::string& rOut)
{
    if (m_eKind == KIND_UTF8)
    {
        WriteUtf8(aText, true, rOut);
        return true;
    }
    // Lowering comes before conversion because LexaToLower knows only the codes of the engine's
    // set.
    m_aLower.assign(aText);
    for (char& c : m_aLower)
        c = static_cast<char>(LexaToLower(static_cast<unsigned char>(c)));
    return FromEngine(m_aLower, rOut);
}

bool LexaEncoding::ToEngine(std::string_view aText, std::string& rOut)
{
    switch (m_eKind)
    {
    case KIND_LATIN1:
        rOut.assign(aText);
        return true;
    case KIND_UTF8:
    {
        std::string aOut;
        for (size_t i = 0; i < aText.size(); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(aText[i]);
            if (c < 0x80)
                aOut += static_cast<char>(c);
            else if ((c == 0xC2 || c == 0xC3) && i + 1 < aText.size()
                     && (static_cast<unsigned char>(aText[i + 1]) & 0xC0) == 0x80)
            {
                aOut += static_cast<char>(((c & 0x03) << 6) | (aText[i + 1] & 0x3F));
                ++i;
            }
            else
                return false;
        }
        rOut = std::move(aOut);
        return true;
    }
    case KIND_ICONV:
        return Run(m_aFromDict, aText, rOut);
    default:
        return false;
    }
}

// The engine's set is the applications' set, so the conversion maps every byte to itself;
// it still copies between distinct buffers and always terminates the destination.
extern "C" void SLfchcnv(const char* pSrc, int16_t nLen, char* pDst, uint16_t nDirection, int nZero)
{
    (void)nDirection;
    (void)nZero;
    if (!pDst)
        return;
    // A null source or a length of zero or less yields an empty text. pDst needs room for n + 1
    // bytes.
    const size_t n = (pSrc && nLen > 0) ? static_cast<size_t>(nLen) : 0;
    if (n && pSrc != pDst)
        std::memmove(pDst, pSrc, n);
    pDst[n] = '\0';
}
