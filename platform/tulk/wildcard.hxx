#ifndef TULK_WILDCARD_HXX
#define TULK_WILDCARD_HXX

#include <tulk/string.hxx>

// A pattern of '*' (any run of characters, also none) and '?' (one character); every other
// character matches itself, case-sensitively. With a separator the pattern is a list of
// alternatives ("*.gif;*.pcx" with ';'), and a text matches when one alternative matches it
// whole; an empty alternative matches only the empty text. Without a separator (0) the whole
// pattern is one alternative.
class WildCard
{
public:
    WildCard();                                           // "*"
    WildCard(const String& rPattern, char cSeparator = 0);

    void SetWildCard(const String& rPattern, char cSeparator = 0);
    const String& GetWildCard() const { return maPattern; }
    bool Matches(const String& rText) const;

private:
    String maPattern;
    char mcSeparator = 0;
};

#endif
