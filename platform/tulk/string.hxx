#ifndef TULK_STRING_HXX
#define TULK_STRING_HXX

#include <cstdint>
#include <string>
#include <tulk/utf8.hxx>

class ResId;

// Lengths and positions are 16-bit; 0xFFFF means "to the end" as an argument and "not found"
// as an answer, so the longest text holds STRING_MAXLEN characters. Operations that would grow a
// text beyond that keep the first STRING_MAXLEN characters.
constexpr uint16_t STRING_LEN = 0xFFFF;
constexpr uint16_t STRING_NOTFOUND = 0xFFFF;
constexpr uint16_t STRING_MAXLEN = 0xFFFE;

typedef uint16_t StringCompare;
constexpr StringCompare COMPARE_EQUAL = 0;
constexpr StringCompare COMPARE_GREATER = 1;   // this text sorts after the argument
constexpr StringCompare COMPARE_LESS = 2;      // this text sorts before the argument

// The character set numbers the suite passes around; the system's own set is Latin-1.
typedef uint16_t CharSet;
constexpr CharSet CHARSET_DONTKNOW = 0;
constexpr CharSet CHARSET_ANSI = 1;
constexpr CharSet CHARSET_ISO8859_1 = 9;
uint32_t GetSystemCharSet();

// 8-bit text. Bytes are kept as given (a NUL inside the text is an ordinary byte); GetStr adds
// a terminating NUL after the last byte. Lengths and positions count bytes; what the user reads
// is UTF-8 (see the UTF-8 helpers below).
class String
{
public:
    String();
    String(const String& rStr);
    String(String&& rStr) noexcept;
    String(const char* pStr);                       // null gives the empty text
    String(const char* pStr, uint16_t nLen);        // nLen bytes, NULs included
    explicit String(char c);
    explicit String(int32_t n);                     // decimal
    explicit String(uint32_t n);
    explicit String(uint16_t n);
    explicit String(long n);
    explicit String(unsigned long n);
    String(const ResId& rResId);                    // a string resource; lives in libqel312
    ~String();

    String& operator=(const String& rStr);
    String& operator=(String&& rStr) noexcept;
    String& operator=(const char* pStr);
    String& operator=(char c);

    uint16_t Len() const { return static_cast<uint16_t>(maData.size()); }
    const char* GetStr() const { return maData.c_str(); }
    // Out-of-range positions read as 0 and write nothing.
    char GetChar(uint16_t nIndex) const;
    void SetChar(uint16_t nIndex, char c);
    char operator[](uint16_t nIndex) const { return GetChar(nIndex); }
    char& operator[](uint16_t nIndex);              // nIndex must be below Len()

    String Copy(uint16_t nIndex = 0, uint16_t nCount = STRING_LEN) const;
    String& Erase(uint16_t nIndex = 0, uint16_t nCount = STRING_LEN);
    String& Insert(const String& rStr, uint16_t nIndex = STRING_LEN);   // beyond Len appends
    String& Insert(char c, uint16_t nIndex = STRING_LEN);
    String& Append(const String& rStr);
    String& Append(const char* pStr, uint16_t nLen);
    String& Append(char c);
    uint16_t Search(const String& rStr, uint16_t nIndex = 0) const;
    uint16_t Search(char c, uint16_t nIndex = 0) const;
    // Last occurrence at or before nIndex (STRING_LEN: from the end).
    uint16_t SearchBackward(char c, uint16_t nIndex = STRING_LEN) const;

    // The empty text has no tokens; otherwise the count is the number of separators plus one,
    // so "a;;b" has three tokens, the middle one empty. A token beyond the count is empty.
    uint16_t GetTokenCount(char cTok = ';') const;
    String GetToken(uint16_t nToken, char cTok = ';') const;

    // ASCII letters only; other bytes stay as they are (locale-aware case is International's).
    String& ToUpper();
    String& ToLower();
    // Latin letters (A-Z, a-z, U+00C0 to U+00FF without U+00D7 and U+00F7, read as UTF-8
    // characters) and digits 0-9. The empty text answers true.
    bool IsAlpha() const;
    bool IsAlphaNumeric() const;

    String& EraseLeadingChars(char c = ' ');
    String& EraseTrailingChars(char c = ' ');
    String& EraseAllChars(char c = ' ');

    // Decimal, after optional leading blanks; the signed form takes one '+' or '-'. Reading stops
    // at the first non-digit; empty or non-numeric text gives 0; values out of range are clamped
    // to the type's limits (a '-' before an unsigned number is non-numeric: 0).
    int32_t ToInt32() const;
    uint32_t ToUInt32() const;
    uint16_t ToUInt16() const;

    String& operator+=(const String& rStr) { return Append(rStr); }
    String& operator+=(const char* pStr) { return Append(String(pStr)); }
    String& operator+=(char c) { return Append(c); }

    // Byte order (bytes compared unsigned); a text sorts before every longer text it begins.
    StringCompare Compare(const String& rStr) const;
    StringCompare Compare(const String& rStr, uint16_t nLen) const;   // first nLen bytes only
    bool Equals(const String& rStr) const { return maData == rStr.maData; }
    // The same as Equals(String(pStr)), without making the text first.
    bool Equals(const char* pStr) const;

private:
    std::string maData;
};

String operator+(const String& rA, const String& rB);
String operator+(const String& rA, const char* pB);
String operator+(const char* pA, const String& rB);
String operator+(const String& rA, char c);
String operator+(char c, const String& rB);

inline bool operator==(const String& rA, const String& rB) { return rA.Equals(rB); }
inline bool operator==(const String& rA, const char* pB) { return rA.Equals(pB); }
inline bool operator==(const char* pA, const String& rB) { return rB.Equals(pA); }
inline bool operator!=(const String& rA, const String& rB) { return !rA.Equals(rB); }
inline bool operator!=(const String& rA, const char* pB) { return !rA.Equals(pB); }
inline bool operator!=(const char* pA, const String& rB) { return !rB.Equals(pA); }
inline bool operator<(const String& rA, const String& rB) { return rA.Compare(rB) == COMPARE_LESS; }
inline bool operator>(const String& rA, const String& rB) { return rA.Compare(rB) == COMPARE_GREATER; }
inline bool operator<=(const String& rA, const String& rB) { return rA.Compare(rB) != COMPARE_GREATER; }
inline bool operator>=(const String& rA, const String& rB) { return rA.Compare(rB) != COMPARE_LESS; }

// UTF-8 by characters (tulk/utf8.hxx has the rules and the byte-level reading and writing).
// The position after the character at nPos (Len() at or beyond the end).
uint16_t Utf8NextPos(const String& rText, uint16_t nPos);
// The position of the character that ends at nPos (0 at the start).
uint16_t Utf8PrevPos(const String& rText, uint16_t nPos);
// Whether every byte belongs to a valid sequence.
bool Utf8IsValid(const String& rText);

// The value of a hexadecimal digit, either case; -1 for any other character.
inline int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

#endif
