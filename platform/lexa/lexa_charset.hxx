// Character handling of the engine: its own one-byte set (ISO-8859-1, the set the suite's
// applications use), the conversion entry SLfchcnv works in, and the conversion to and from
// the encoding each dictionary is written in.
#ifndef LEXA_LEXA_CHARSET_HXX
#define LEXA_LEXA_CHARSET_HXX

#include <iconv.h>

#include <string>
#include <string_view>

// Letters and cases of ISO-8859-1; inline, as the engine asks them for every character.
inline bool LexaIsUpper(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

inline bool LexaIsLetter(unsigned char c)
{
    return LexaIsUpper(c) || (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7 && c != 0xFF);
}

inline unsigned char LexaToLower(unsigned char c)
{
    return LexaIsUpper(c) ? static_cast<unsigned char>(c + 0x20) : c;
}

inline unsigned char LexaToUpper(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

std::string LexaLower(std::string_view aText);

// Converts engine text to a dictionary's encoding and back. The name is the one the
// dictionary declares ("UTF-8", "ISO8859-1", ...); UTF-8 and ISO-8859-1 are converted
// directly, any other encoding through iconv.
class LexaEncoding
{
public:
    explicit LexaEncoding(const std::string& rName);
    ~LexaEncoding();
    LexaEncoding(const LexaEncoding&) = delete;
    LexaEncoding& operator=(const LexaEncoding&) = delete;

    bool IsValid() const { return m_eKind != KIND_INVALID; }
    // False when a character cannot be written in the dictionary's encoding. rOut keeps its
    // storage from call to call, so a caller that reuses it converts without allocating.
    bool FromEngine(std::string_view aText, std::string& rOut);
    // The same for the text in lower case; rOut must not hold aText.
    bool FromEngineLower(std::string_view aText, std::string& rOut);
    // False when the text is malformed or holds a character outside ISO-8859-1.
    bool ToEngine(std::string_view aText, std::string& rOut);

private:
    enum Kind { KIND_INVALID, KIND_LATIN1, KIND_UTF8, KIND_ICONV };
    static bool Run(iconv_t aConv, std::string_view aText, std::string& rOut);

    Kind        m_eKind;
    iconv_t     m_aToDict;
    iconv_t     m_aFromDict;
    std::string m_aLower;   // FromEngineLower's lower-cased text, kept for its storage
};

#endif
