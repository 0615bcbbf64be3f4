// Text conversions of the engine's thesaurus: the engine's one-byte set (through SLfchcnv),
// Latin-1 (the application's set, where the thesaurus does its splitting and case folding) and
// the encodings of the backing dictionaries.
#ifndef LEXA_THES_TEXT_HXX
#define LEXA_THES_TEXT_HXX

#include <string>

namespace ThesText
{
// Engine set to Latin-1 and back, one byte for one byte.
std::string EngineToLatin1(const std::string& rText);
std::string Latin1ToEngine(const std::string& rText);

// Latin-1 to UTF-8 and back; a character outside Latin-1 (or a broken sequence) becomes '?'.
std::string Latin1ToUtf8(const std::string& rText);
std::string Utf8ToLatin1(const std::string& rText);

// Latin-1 to a dictionary's encoding and back; bUtf8 false means the dictionary is Latin-1.
std::string ToDictionary(const std::string& rLatin1, bool bUtf8);
std::string FromDictionary(const std::string& rText, bool bUtf8);

// Lower case under Latin-1's rules (A-Z and the accented capitals; 0xD7 is not a letter).
std::string Latin1Lower(const std::string& rText);

// Whether a dictionary's encoding name means UTF-8 (anything else is taken as Latin-1).
bool IsUtf8Name(const char* pName);
}

#endif
