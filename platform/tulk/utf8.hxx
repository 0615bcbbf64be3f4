#ifndef TULK_UTF8_HXX
#define TULK_UTF8_HXX

// Kept apart from string.hxx so that code which cannot see String (the X11 backend, whose
// headers define a String of their own) reads and writes UTF-8 the same way.

#include <cstddef>
#include <cstdint>
#include <string>

// Text shown to the user, typed by the user, and file names are UTF-8. A byte that does not
// begin a valid sequence (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a value beyond U+10FFFF) counts as a character of its own that reads as
// UTF8_REPLACEMENT, so that any bytes, such as a file name made on another system, can be
// shown, measured and edited by characters without losing or changing one of them.
constexpr uint32_t UTF8_REPLACEMENT = 0xFFFD;

// The character that starts at byte nPos of the nLen bytes at pText: its code point, with
// rBytes set to its length (1 to 4). At or beyond the end: 0, rBytes 0.
uint32_t Utf8CharAt(const char* pText, size_t nLen, size_t nPos, size_t& rBytes);
// Whether what Utf8CharAt read is a byte that begins no character, rather than the
// replacement mark itself written out (three bytes).
inline bool Utf8IsStrayByte(uint32_t nChar, size_t nBytes)
{
    return nChar == UTF8_REPLACEMENT && nBytes == 1;
}
// Appends the UTF-8 form of a code point; surrogates and values beyond U+10FFFF append nothing.
void Utf8Append(std::string& rText, uint32_t nChar);

#endif
