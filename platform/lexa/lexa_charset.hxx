// Character handling of the engine: its own one-byte set (ISO-8859-1, the set the suite's
// applications use), the conversion entry SLfchcnv works in, and the conversion to and from
// the encoding each dictionary is written in.
#ifndef LEXA_LEXA_CHARSET_HXX
#define LEXA_LEXA_CHARSET_HXX

#include <iconv.h>

#include <string>
#include <string_view>

// Letters and cases of ISO-8859-1.
bool LexaIsLetter(unsigned char c);
bool LexaIsUpper(unsigned char c);
unsigned char LexaToLower(unsigned char c);
unsigned char LexaToUpper(unsigned char c);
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
    // False when a character cannot be written in the dictionary's encoding.
    bool FromEngine(std::string_view aText, std::string& rOut);
    // False when the text is malformed or holds a character outside ISO-8859-1.
    bool ToEngine(std::string_view aText, std::string& rOut);

private:
    enum Kind { KIND_INVALID, KIND_LATIN1, KIND_UTF8, KIND_ICONV };
    static bool Run(iconv_t aConv, std::string_view aText, std::string& rOut);

    Kind    m_eKind;
    iconv_t m_aToDict;
    iconv_t m_aFromDict;
};

#endif
