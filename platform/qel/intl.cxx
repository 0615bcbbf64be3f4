/*
 * Picks a language from the environment or the caller and writes dates and times in its style; it
 * also changes and tests the case of letters. The language affects only the order and separators
 * of dates and the mark before hundredths, all decided by GetDateOrder. Case works the same in
 * every language: the single-character methods know ASCII alone, while the string methods walk
 * UTF-8 characters and cover Latin-1 letters too.
 */
#include <qel/intl.hxx>

#include <tulk/datetime.hxx>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool IsLatin1Upper(unsigned char c)
{
    // Upper and lower ranges lie exactly 0x20 apart, which ChangeCase relies on. 0xD7 and 0xF7 are
    // the multiplication and division signs, and 0xDF and 0xFF stay out because neither has its
    // other case within Latin-1.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLatin1Lower(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

// Dates in month/day/year order are a US habit; British English writes day/month/year
// with slashes, and the rest of the languages we know use dots.
enum class DateOrder
{
    US,
    UK,
    Dotted
};

DateOrder GetDateOrder(LanguageType eLang)
{
    // Tested before the low ten bits below, so that US English keeps its own order whatever those
    // bits are. An unknown or system language is treated as US too.
    if (eLang == LANGUAGE_ENGLISH_US || eLang == LANGUAGE_SYSTEM || eLang == LANGUAGE_DONTKNOW)
        return DateOrder::US;
    if ((eLang & 0x3FF) == 0x09)
        return DateOrder::UK;
    return DateOrder::Dotted;
}
}

LanguageType GetLanguageFromLocale(const char* pLocale)
{
    if (!pLocale || !*pLocale)
        return LANGUAGE_ENGLISH_US;
    struct Entry
    {
        const char* pPrefix;
        LanguageType eLang;
    };
    // The first matching prefix wins, so the longer entries must stand before the shorter ones:
    // de_CH.UTF-8 finds Swiss German, de_LU falls through to plain German, and en_AU ends at US
    // English.
    static const Entry aTable[] = {
        {"de_CH", LANGUAGE_GERMAN_SWISS}, {"de_AT", LANGUAGE_GERMAN_AUSTRIAN}, {"de", LANGUAGE_GERMAN},
        {"en_GB", LANGUAGE_ENGLISH_UK},   {"en", LANGUAGE_ENGLISH_US},         {"fr", LANGUAGE_FRENCH},
        {"it", LANGUAGE_ITALIAN},         {"es", LANGUAGE_SPANISH},            {"nl", LANGUAGE_DUTCH},
    };
    for (const Entry& r : aTable)
        if (strncmp(pLocale, r.pPrefix, strlen(r.pPrefix)) == 0)
            return r.eLang;
    return LANGUAGE_ENGLISH_US;
}

International::International()
{
    const char* pLocale = getenv("LC_ALL");
    // An empty LC_ALL counts as unset. LANG may be missing as well, since GetLanguageFromLocale
    // accepts null.
    if (!pLocale || !*pLocale)
        pLocale = getenv("LANG");
    eLanguage = GetLanguageFromLocale(pLocale);
}

International::International(LanguageType eLang) : eLanguage(eLang)
{
}

// A single byte is a character only below 0x80: the bytes of a UTF-8 sequence are no letters.
char International::Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

char International::Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
}

bool International::IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool International::IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

namespace
{
// The text's characters with the Latin letters (ASCII and Latin-1) in the other case; other
// characters, and bytes that are no UTF-8, stay as they are.
String ChangeCase(const String& rText, bool bToUpper)
{
    std::string aResult;
    for (size_t i = 0; i < rText.Len();)
    {
        size_t nBytes = 0;
        uint32_t c = Utf8CharAt(rText.GetStr(), rText.Len(), i, nBytes);
        // Both forms of a letter take the same number of UTF-8 bytes, so the result is as long as
        // the input and its size still fits 16 bits. Going up, C3 A9 is 0xE9, becomes 0xC9 and is
        // written as C3 89.
        if (c <= 0xFF && (bToUpper ? IsLatin1Lower(static_cast<unsigned char>(c)) : IsLatin1Upper(static_cast<unsigned char>(c))))
            Utf8Append(aResult, bToUpper ? c - 0x20 : c + 0x20);
        else
            aResult.append(rText.GetStr() + i, nBytes);
        i += nBytes;
    }
    return String(aResult.c_str(), static_cast<uint16_t>(aResult.size()));
}
}

String International::Upper(const String& rText, CharSet) const
{
    return ChangeCase(rText, true);
}

String International::Lower(const String& rText, CharSet) const
{
    return ChangeCase(rText, false);
}

// Answers whether no lower-case letter occurs, so an empty text or "123" counts as upper case,
// whereas the single-character IsUpper is false for a digit.
bool International::IsUpper(const String& rText, CharSet) const
{
    for (size_t i = 0; i < rText.Len();)
    {
        size_t nBytes = 0;
        uint32_t c = Utf8CharAt(rText.GetStr(), rText.Len(), i, nBytes);
        if (c <= 0xFF && IsLatin1Lower(static_cast<unsigned char>(c)))
            return false;
        i += nBytes;
    }
    return true;
}

String International::GetDate(const Date& rDate) const
{
    char aBuf[32];
    unsigned nDay = rDate.GetDay(), nMonth = rDate.GetMonth(), nYear = rDate.GetYear();
    // The 7th of March 1998 reads 03/07/1998, 07/03/1998 or 07.03.1998. A new DateOrder needs its
    // case here, or aBuf is returned unwritten.
    switch (GetDateOrder(eLanguage))
    {
    case DateOrder::US: snprintf(aBuf, sizeof aBuf, "%02u/%02u/%04u", nMonth, nDay, nYear); break;
    case DateOrder::UK: snprintf(aBuf, sizeof aBuf, "%02u/%02u/%04u", nDay, nMonth, nYear); break;
    case DateOrder::Dotted: snprintf(aBuf, sizeof aBuf, "%02u.%02u.%04u", nDay, nMonth, nYear); break;
    }
    return String(aBuf);
}

String International::GetTime(const Time& rTime, bool bSec, bool b100Sec) const
{
    char aBuf[32];
    unsigned nHour = rTime.GetHour(), nMin = rTime.GetMin();
    int n = snprintf(aBuf, sizeof aBuf, "%02u:%02u", nHour, nMin);
    if (bSec)
    {
        // n moves on past the seconds so that the hundredths land behind them. They are written
        // only together with seconds: b100Sec alone still gives 09:05, and both flags give
        // 09:05:07,30 in German and 09:05:07.30 in English.
        n += snprintf(aBuf + n, sizeof aBuf - n, ":%02u", unsigned(rTime.GetSec()));
        if (b100Sec)
            snprintf(aBuf + n, sizeof aBuf - n, "%c%02u", GetDateOrder(eLanguage) == DateOrder::Dotted ? ',' : '.',
                     unsigned(rTime.Get100Sec()));
    }
    return String(aBuf);
}
