/*
 * Keeps a text in one std::string and adds 16-bit positions, clamped number reading and UTF-8
 * stepping on top. The constructors and the operations here that lengthen a text cut it to
 * STRING_MAXLEN, so Len() loses nothing in its 16-bit cast and no real position equals
 * STRING_NOTFOUND. Editing methods work in place and return the text itself, so calls can be
 * chained. Utf8CharAt is the one decoder: the letter tests, the position helpers and the validity
 * check all step by the byte count it reports.
 */
#include <tulk/string.hxx>

#include <climits>
#include <cstring>

namespace
{
    size_t CappedLen(size_t n) { return n > STRING_MAXLEN ? STRING_MAXLEN : n; }

    void CapTo(std::string& r)
    {
        if (r.size() > STRING_MAXLEN)
            r.resize(STRING_MAXLEN);
    }

    // 0xD7 and 0xF7 are the multiplication and division signs, which Latin-1 places among its
    // accented letters.
    bool IsLatin1Letter(unsigned char c)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }

    // Leading blanks, then an optional sign (when allowed), then digits; false when no digit.
    bool ParseDecimal(const std::string& r, bool bSigned, bool& rNegative, uint64_t& rValue,
                      uint64_t nLimit)
    {
        // On false rValue is left unset, so callers must test the result before reading it.
        size_t i = 0;
        while (i < r.size() && (r[i] == ' ' || r[i] == '\t'))
            ++i;
        rNegative = false;
        if (i < r.size() && (r[i] == '+' || r[i] == '-'))
        {
            if (!bSigned)
                return false;
            rNegative = r[i] == '-';
            ++i;
        }
        if (i >= r.size() || r[i] < '0' || r[i] > '9')
            return false;
        uint64_t n = 0;
        for (; i < r.size() && r[i] >= '0' && r[i] <= '9'; ++i)
        {
            // n is at most nLimit before each step, and the callers' limits fit in 32 bits, so the
            // multiplication cannot overflow 64 bits.
            n = n * 10 + static_cast<uint64_t>(r[i] - '0');
            if (n > nLimit)
            {
                // Further digits could only make the number larger, so the limit is final: with
                // 65535, "70000" stops at its fifth digit and gives 65535.
                n = nLimit;
                break;
            }
        }
        rValue = n;
        return true;
    }
}

uint32_t GetSystemCharSet()
{
    return CHARSET_ISO8859_1;
}

String::String() = default;
String::String(const String& rStr) = default;
String::String(String&& rStr) noexcept : maData(std::move(rStr.maData)) {}
String::~String() = default;

// The text ends at the first NUL; use the form with a length to keep NULs.
String::String(const char* pStr)
{
    if (pStr)
        maData.assign(pStr, CappedLen(std::strlen(pStr)));
}

String::String(const char* pStr, uint16_t nLen)
{
    if (pStr && nLen)
        maData.assign(pStr, CappedLen(nLen));
}

String::String(char c) : maData(1, c) {}
String::String(int32_t n) : maData(std::to_string(n)) {}
String::String(uint32_t n) : maData(std::to_string(n)) {}
String::String(uint16_t n) : maData(std::to_string(n)) {}
String::String(long n) : maData(std::to_string(n)) {}
String::String(unsigned long n) : maData(std::to_string(n)) {}

String& String::operator=(const String& rStr) = default;

String& String::operator=(String&& rStr) noexcept
{
    maData = std::move(rStr.maData);
    return *this;
}

// The new text is built before the old one is replaced, so pStr may point into this very text.
// Null empties it.
String& String::operator=(const char* pStr)
{
    *this = String(pStr);
    return *this;
}

String& String::operator=(char c)
{
    maData.assign(1, c);
    return *this;
}

char String::GetChar(uint16_t nIndex) const
{
    return nIndex < maData.size() ? maData[nIndex] : 0;
}

void String::SetChar(uint16_t nIndex, char c)
{
    if (nIndex < maData.size())
        maData[nIndex] = c;
}

// Unlike GetChar there is no range check, and the reference holds only until the text is next
// changed in length or replaced.
char& String::operator[](uint16_t nIndex)
{
    return maData[nIndex];
}

String String::Copy(uint16_t nIndex, uint16_t nCount) const
{
    String aResult;
    // substr throws when the start lies beyond the end; the test turns that case into an empty
    // result. A count that runs past the end just stops there.
    if (nIndex < maData.size())
        aResult.maData = maData.substr(nIndex, nCount == STRING_LEN ? std::string::npos : nCount);
    return aResult;
}

String& String::Erase(uint16_t nIndex, uint16_t nCount)
{
    if (nIndex < maData.size())
        maData.erase(nIndex, nCount == STRING_LEN ? std::string::npos : nCount);
    return *this;
}

String& String::Insert(const String& rStr, uint16_t nIndex)
{
    // A copy first: rStr may be this very text.
    std::string aIns = rStr.maData;
    // std::string::insert throws for a position beyond the end, so the default STRING_LEN is
    // brought down to the length and appends.
    if (nIndex > maData.size())
        nIndex = static_cast<uint16_t>(maData.size());
    maData.insert(nIndex, aIns);
    // The cut comes after the insertion, so in a full text the old tail is lost and not the
    // inserted part.
    CapTo(maData);
    return *this;
}

String& String::Insert(char c, uint16_t nIndex)
{
    return Insert(String(c), nIndex);
}

String& String::Append(const String& rStr)
{
    if (&rStr == this)
    {
        std::string aCopy = maData;
        maData += aCopy;
    }
    else
        maData += rStr.maData;
    CapTo(maData);
    return *this;
}

String& String::Append(const char* pStr, uint16_t nLen)
{
    // The temporary copies the bytes first, so pStr may point into this text even if appending
    // moves its buffer.
    if (pStr && nLen)
        Append(String(pStr, nLen));
    return *this;
}

String& String::Append(char c)
{
    if (maData.size() < STRING_MAXLEN)
        maData += c;
    return *this;
}

uint16_t String::Search(const String& rStr, uint16_t nIndex) const
{
    // std::string::find would report an empty search text as found at nIndex; here it is never
    // found.
    if (nIndex >= maData.size() || rStr.maData.empty())
        return STRING_NOTFOUND;
    size_t n = maData.find(rStr.maData, nIndex);
    return n == std::string::npos ? STRING_NOTFOUND : static_cast<uint16_t>(n);
}

uint16_t String::Search(char c, uint16_t nIndex) const
{
    if (nIndex >= maData.size())
        return STRING_NOTFOUND;
    size_t n = maData.find(c, nIndex);
    return n == std::string::npos ? STRING_NOTFOUND : static_cast<uint16_t>(n);
}

uint16_t String::SearchBackward(char c, uint16_t nIndex) const
{
    if (maData.empty())
        return STRING_NOTFOUND;
    // The empty text has returned already, so size() - 1 cannot wrap. In "a/b/c" a search for '/'
    // from 2 gives 1, and from 3 gives 3.
    size_t nFrom = nIndex >= maData.size() ? maData.size() - 1 : nIndex;
    size_t n = maData.rfind(c, nFrom);
    return n == std::string::npos ? STRING_NOTFOUND : static_cast<uint16_t>(n);
}

uint16_t String::GetTokenCount(char cTok) const
{
    if (maData.empty())
        return 0;
    uint32_t n = 1;
    for (char c : maData)
        if (c == cTok)
            ++n;
    // A text of 65534 separators would give 65535, the value of STRING_NOTFOUND, so the answer
    // stops at STRING_MAXLEN.
    return static_cast<uint16_t>(n > STRING_MAXLEN ? STRING_MAXLEN : n);
}

// Skips nToken separators, then takes everything up to the next one. In "a;;b" token 1 starts and
// ends at 2 and is empty; token 2 starts at 3 and runs to the end.
String String::GetToken(uint16_t nToken, char cTok) const
{
    size_t nStart = 0;
    for (uint16_t i = 0; i < nToken; ++i)
    {
        size_t n = maData.find(cTok, nStart);
        if (n == std::string::npos)
            return String();
        nStart = n + 1;
    }
    // After a trailing separator nStart equals the length, which find and substr both accept,
    // giving an empty token.
    size_t nEnd = maData.find(cTok, nStart);
    String aResult;
    aResult.maData = maData.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    return aResult;
}

String& String::ToUpper()
{
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so this never damages one.
    for (char& c : maData)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

String& String::ToLower()
{
    for (char& c : maData)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return *this;
}

// Letters are read as UTF-8 characters; a byte that is no UTF-8 is no letter.
bool String::IsAlpha() const
{
    size_t nBytes = 0;
    for (size_t i = 0; i < maData.size(); i += nBytes)
    {
        uint32_t c = Utf8CharAt(maData.data(), maData.size(), i, nBytes);
        // The range test must precede the cast: U+0141 would be cut to 0x41 and pass as 'A'.
        if (c > 0xFF || !IsLatin1Letter(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool String::IsAlphaNumeric() const
{
    size_t nBytes = 0;
    for (size_t i = 0; i < maData.size(); i += nBytes)
    {
        uint32_t c = Utf8CharAt(maData.data(), maData.size(), i, nBytes);
        if (c > 0xFF || !(IsLatin1Letter(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

String& String::EraseLeadingChars(char c)
{
    size_t n = 0;
    while (n < maData.size() && maData[n] == c)
        ++n;
    maData.erase(0, n);
    return *this;
}

String& String::EraseTrailingChars(char c)
{
    size_t n = maData.size();
    while (n > 0 && maData[n - 1] == c)
        --n;
    maData.resize(n);
    return *this;
}

String& String::EraseAllChars(char c)
{
    std::string aResult;
    aResult.reserve(maData.size());
    for (char ch : maData)
        if (ch != c)
            aResult += ch;
    maData.swap(aResult);
    return *this;
}

int32_t String::ToInt32() const
{
    bool bNeg;
    uint64_t n;
    // The limit is one above INT32_MAX because the negative range reaches one further; 2147483648
    // thus stands for "too large" when positive and for INT32_MIN when negative.
    if (!ParseDecimal(maData, true, bNeg, n, static_cast<uint64_t>(INT32_MAX) + 1))
        return 0;
    // INT32_MIN is returned directly, since its magnitude does not fit in an int32_t to be
    // negated.
    if (bNeg)
        return n > static_cast<uint64_t>(INT32_MAX) ? INT32_MIN : -static_cast<int32_t>(n);
    return n > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

uint32_t String::ToUInt32() const
{
    bool bNeg;
    uint64_t n;
    if (!ParseDecimal(maData, false, bNeg, n, UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(n);
}

uint16_t String::ToUInt16() const
{
    bool bNeg;
    uint64_t n;
    if (!ParseDecimal(maData, false, bNeg, n, UINT16_MAX))
        return 0;
    return static_cast<uint16_t>(n);
}

bool String::Equals(const char* pStr) const
{
    // The same cap as in the constructor keeps this equal to comparing with String(pStr). Null
    // counts as the empty text.
    size_t nLen = pStr ? CappedLen(std::strlen(pStr)) : 0;
    return maData.size() == nLen && std::memcmp(maData.data(), pStr ? pStr : "", nLen) == 0;
}

StringCompare String::Compare(const String& rStr) const
{
    int n = maData.compare(rStr.maData);   // std::string compares chars as unsigned bytes
    // The results are unsigned codes and not signs: "less" is 2, so callers must compare with the
    // constants.
    return n == 0 ? COMPARE_EQUAL : (n > 0 ? COMPARE_GREATER : COMPARE_LESS);
}

StringCompare String::Compare(const String& rStr, uint16_t nLen) const
{
    // Both sides are cut first, so "abc" and "abd" are equal for nLen 2, while a text shorter than
    // nLen still sorts before a longer one it begins.
    return Copy(0, nLen).Compare(rStr.Copy(0, nLen));
}

String operator+(const String& rA, const String& rB)
{
    String a(rA);
    a += rB;
    return a;
}

String operator+(const String& rA, const char* pB)
{
    String a(rA);
    a += pB;
    return a;
}

String operator+(const char* pA, const String& rB)
{
    String a(pA);
    a += rB;
    return a;
}

String operator+(const String& rA, char c)
{
    String a(rA);
    a += c;
    return a;
}

String operator+(char c, const String& rB)
{
    String a(c);
    a += rB;
    return a;
}

// Reads one character at nPos. rBytes is 0 only when there is nothing to read; a malformed
// sequence gives UTF8_REPLACEMENT and 1, so a loop adding rBytes always advances and tries again
// at the very next byte.
uint32_t Utf8CharAt(const char* pText, size_t nLen, size_t nPos, size_t& rBytes)
{
    rBytes = 0;
    if (!pText || nPos >= nLen)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(pText) + nPos;
    size_t nLeft = nLen - nPos;
    rBytes = 1;
    unsigned char c = p[0];
    if (c < 0x80)
        return c;
    size_t nFollow = 0;
    uint32_t nChar = 0;
    uint32_t nMin = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF)
    {
        nFollow = 1;
        nChar = c & 0x1F;
        nMin = 0x80;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        nFollow = 2;
        nChar = c & 0x0F;
        nMin = 0x800;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        nFollow = 3;
        nChar = c & 0x07;
        nMin = 0x10000;
    }
    else
        return UTF8_REPLACEMENT;
    // nLeft includes the lead byte, so it must exceed nFollow; this keeps the loop below from
    // reading past the end.
    if (nLeft <= nFollow)
        return UTF8_REPLACEMENT;
    for (size_t i = 1; i <= nFollow; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return UTF8_REPLACEMENT;
        // Each following byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        nChar = (nChar << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms (E0 9F BF gives 0x7FF, below 0x800), values past U+10FFFF and
    // surrogates.
    if (nChar < nMin || nChar > 0x10FFFF || (nChar >= 0xD800 && nChar <= 0xDFFF))
        return UTF8_REPLACEMENT;
    rBytes = nFollow + 1;
    return nChar;
}

// Surrogates and values above 0x10FFFF append nothing. U+20AC becomes E2 82 AC.
void Utf8Append(std::string& rText, uint32_t nChar)
{
    if (nChar < 0x80)
        rText += char(nChar);
    else if (nChar < 0x800)
    {
        rText += char(0xC0 | (nChar >> 6));
        rText += char(0x80 | (nChar & 0x3F));
    }
    else if (nChar < 0x10000)
    {
        if (nChar >= 0xD800 && nChar <= 0xDFFF)
            return;
        rText += char(0xE0 | (nChar >> 12));
        rText += char(0x80 | ((nChar >> 6) & 0x3F));
        rText += char(0x80 | (nChar & 0x3F));
    }
    else if (nChar <= 0x10FFFF)
    {
        rText += char(0xF0 | (nChar >> 18));
        rText += char(0x80 | ((nChar >> 12) & 0x3F));
        rText += char(0x80 | ((nChar >> 6) & 0x3F));
        rText += char(0x80 | (nChar & 0x3F));
    }
}

uint16_t Utf8NextPos(const String& rText, uint16_t nPos)
{
    if (nPos >= rText.Len())
        return rText.Len();
    size_t nBytes = 0;
    Utf8CharAt(rText.GetStr(), rText.Len(), nPos, nBytes);
    // The decoder never reports more bytes than remain, so the sum is at most Len() and fits.
    return uint16_t(nPos + nBytes);
}

uint16_t Utf8PrevPos(const String& rText, uint16_t nPos)
{
    if (nPos > rText.Len())
        nPos = rText.Len();
    if (nPos == 0)
        return 0;
    // A sequence is at most four bytes: the character before nPos starts at one of the four
    // bytes before it, and it is the one whose sequence ends exactly at nPos. When none does,
    // the byte before nPos is a character of its own.
    for (uint16_t nBack = 4; nBack >= 2; --nBack)
    {
        // Such a start would lie before the text.
        if (nBack > nPos)
            continue;
        size_t nBytes = 0;
        Utf8CharAt(rText.GetStr(), rText.Len(), nPos - nBack, nBytes);
        // For C3 A9 and nPos 2, only nBack 2 fits; it decodes two bytes and gives 0. For 'a'
        // followed by a lone A9, it decodes one byte, so the answer is 1.
        if (nBytes == nBack)
            return uint16_t(nPos - nBack);
    }
    return uint16_t(nPos - 1);
}

// The empty text is valid.
bool Utf8IsValid(const String& rText)
{
    for (size_t i = 0; i < rText.Len();)
    {
        size_t nBytes = 0;
        const uint32_t c = Utf8CharAt(rText.GetStr(), rText.Len(), i, nBytes);
        if (Utf8IsStrayByte(c, nBytes))
            return false;
        i += nBytes;
    }
    return true;
}
