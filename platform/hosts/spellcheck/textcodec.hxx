// spellcheck's standard input, output and arguments are UTF-8; the linguistic services work
// in Latin-1, one byte a character. These convert at that boundary.
#ifndef HOSTS_SPELLCHECK_TEXTCODEC_HXX
#define HOSTS_SPELLCHECK_TEXTCODEC_HXX

#include <string>

enum class DecodeResult
{
    Ok,
    NotUtf8,          // a byte sequence that is no UTF-8 character
    OutsideLatin1,    // a character the services have no byte for
};

// rLatin1 receives the text when the result is Ok; on OutsideLatin1 rOffending receives the
// first such character (UTF-8).
DecodeResult Utf8ToLatin1(const std::string& rUtf8, std::string& rLatin1, std::string& rOffending);

std::string Latin1ToUtf8(const std::string& rLatin1);

#endif
