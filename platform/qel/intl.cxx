/*
 * Turns a locale text into a language, which then chooses the order and marks of dates and the
 * separator before hundredths. A default-constructed object reads the environment once and goes by
 * the stored identifier from then on. Case conversion doesn't depend on the language: it works on
 * single Latin-1 bytes, and the String versions apply the char versions to each character.
 */
#include <qel/intl.hxx>

#include <tulk/datetime.hxx>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// 0xD7, the multiplication sign, sits in the middle of the capitals and is no letter.
bool IsLatin1Upper(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// 0xF7 is the division sign. 0xDF (sharp s) and 0xFF (y with diaeresis) are left out because
// Latin-1 has no capital for them, so Upper leaves them as they are.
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
    if (eLang == LANGUAGE_ENGLISH_US || eLang == LANGUAGE_SYSTEM || eLang == LANGUAGE_DONTKNOW)
        return DateOrder::US;
    // Masking leaves the primary language, 0x09 for English: 0x0809 & 0x3FF is 0x09. US English
    // was taken above, so every other English gets the British order.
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
    // The first matching prefix wins, so a regional entry must stand before its plain language:
    // with "de" in front, "de_AT" would give LANGUAGE_GERMAN. "en_AU.UTF-8" misses "en_GB",
    // matches "en" and gives US English.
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
    // An empty LC_ALL counts as unset. If LANG is missing too, the null pointer is passed on and
    // gives US English.
    if (!pLocale || !*pLocale)
        pLocale = getenv("LANG");
    eLanguage = GetLanguageFromLocale(pLocale);
}

International::International(LanguageType eLang) : eLanguage(eLang)
{
}

char International::Upper(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // Capital and small letters lie 0x20 apart in both ranges: 0x61 becomes 0x41 and 0xE4 becomes
    // 0xC4.
    return IsLatin1Lower(u) ? static_cast<char>(u - 0x20) : c;
}

char International::Lower(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return IsLatin1Upper(u) ? static_cast<char>(u + 0x20) : c;
}

bool International::IsUpper(char c)
{
    return IsLatin1Upper(static_cast<unsigned char>(c));
}

bool International::IsLower(char c)
{
    return IsLatin1Lower(static_cast<unsigned char>(c));
}

String International::Upper(const String& rText, CharSet) const
{
    String aResult(rText);
    for (uint16_t i = 0; i < aResult.Len(); ++i)
        aResult.SetChar(i, Upper(aResult.GetChar(i)));
    return aResult;
}

String International::Lower(const String& rText, CharSet) const
{
    String aResult(rText);
    for (uint16_t i = 0; i < aResult.Len(); ++i)
        aResult.SetChar(i, Lower(aResult.GetChar(i)));
    return aResult;
}

bool International::IsUpper(const String& rText, CharSet) const
{
    for (uint16_t i = 0; i < rText.Len(); ++i)
        if (IsLower(rText.GetChar(i)))
            return false;
    return true;
}

String International::GetDate(const Date& rDate) const
{
    char aBuf[32];
    unsigned nDay = rDate.GetDay(), nMonth = rDate.GetMonth(), nYear = rDate.GetYear();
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
    // n is the length so far, so each further part overwrites the previous terminating null.
    // Hundredths follow only after seconds: b100Sec without bSec still gives "21:05".
    int n = snprintf(aBuf, sizeof aBuf, "%02u:%02u", nHour, nMin);
    if (bSec)
    {
        n += snprintf(aBuf + n, sizeof aBuf - n, ":%02u", unsigned(rTime.GetSec()));
        if (b100Sec)
            snprintf(aBuf + n, sizeof aBuf - n, "%c%02u", GetDateOrder(eLanguage) == DateOrder::Dotted ? ',' : '.',
                     unsigned(rTime.Get100Sec()));
    }
    return String(aBuf);
}
