#ifndef QEL_INTL_HXX
#define QEL_INTL_HXX

#include <cstdint>
#include <tulk/string.hxx>

class Date;
class Time;

// A language is its Windows language identifier (primary language in the low 10 bits).
typedef uint16_t LanguageType;
constexpr LanguageType LANGUAGE_SYSTEM = 0x0000;
constexpr LanguageType LANGUAGE_DONTKNOW = 0x03FF;
constexpr LanguageType LANGUAGE_GERMAN = 0x0407;
constexpr LanguageType LANGUAGE_GERMAN_SWISS = 0x0807;
constexpr LanguageType LANGUAGE_GERMAN_AUSTRIAN = 0x0C07;
constexpr LanguageType LANGUAGE_ENGLISH_US = 0x0409;
constexpr LanguageType LANGUAGE_ENGLISH_UK = 0x0809;
constexpr LanguageType LANGUAGE_FRENCH = 0x040C;
constexpr LanguageType LANGUAGE_ITALIAN = 0x0410;
constexpr LanguageType LANGUAGE_SPANISH = 0x040A;
constexpr LanguageType LANGUAGE_DUTCH = 0x0413;

// Language-dependent texts and case rules for the Latin letters of ASCII and Latin-1, read as
// UTF-8 characters (the character set argument is not looked at; other characters, and bytes
// that are no UTF-8, keep their case and their bytes). Dates are written "12/18/2026" in US
// English, "18/12/2026" in British English and "18.12.2026" in German and the other European
// languages; times are always 24-hour, "21:05:09", with ",cc" (German) or ".cc" hundredths.
class International
{
public:
    International();   // the system language (from LANG), US English when unknown
    explicit International(LanguageType eLanguage);

    LanguageType GetLanguage() const { return eLanguage; }

    static char Upper(char c);
    static char Lower(char c);
    String Upper(const String& rText, CharSet nCharSet = CHARSET_ISO8859_1) const;
    String Lower(const String& rText, CharSet nCharSet = CHARSET_ISO8859_1) const;
    static bool IsUpper(char c);   // an upper-case letter
    // True when the text holds no lower-case letter (so digits and marks alone count as upper).
    bool IsUpper(const String& rText, CharSet nCharSet = CHARSET_ISO8859_1) const;
    static bool IsLower(char c);

    String GetDate(const Date& rDate) const;
    String GetTime(const Time& rTime, bool bSec = true, bool b100Sec = false) const;

    bool operator==(const International& r) const { return eLanguage == r.eLanguage; }
    bool operator!=(const International& r) const { return eLanguage != r.eLanguage; }

private:
    LanguageType eLanguage;
};

// The language named by a POSIX locale text such as "de_DE.UTF-8"; US English when unknown.
LanguageType GetLanguageFromLocale(const char* pLocale);

#endif
