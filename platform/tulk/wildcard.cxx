/*
 * Matches text against wildcard patterns on raw character ranges. Matches cuts the pattern at the
 * separator and gives each piece, with the whole text, to MatchOne until one fits.
 */
#include <tulk/wildcard.hxx>

namespace
{
    // Iterative match with one backtrack point: linear in practice, no recursion to exhaust.
    bool MatchOne(const char* p, const char* pEnd, const char* t, const char* tEnd)
    {
        const char* pStar = nullptr;
        const char* tStar = nullptr;
        while (t < tEnd)
        {
            if (p < pEnd && (*p == '?' || (*p != '*' && *p == *t)))
            {
                ++p;
                ++t;
            }
            else if (p < pEnd && *p == '*')
            {
                pStar = p++;
                tStar = t;
            }
            else if (pStar)
            {
                // The last star takes one more character and the pattern resumes behind it: "*ab"
                // on "aab" fails at the second 'a', then matches from there.
                p = pStar + 1;
                t = ++tStar;
            }
            else
                return false;
        }
        // The text is used up: leftover stars match nothing, any other leftover character is a
        // mismatch.
        while (p < pEnd && *p == '*')
            ++p;
        return p == pEnd;
    }
}

WildCard::WildCard() : maPattern("*") {}

WildCard::WildCard(const String& rPattern, char cSeparator) : maPattern(rPattern), mcSeparator(cSeparator) {}

void WildCard::SetWildCard(const String& rPattern, char cSeparator)
{
    maPattern = rPattern;
    mcSeparator = cSeparator;
}

bool WildCard::Matches(const String& rText) const
{
    const char* t = rText.GetStr();
    const char* tEnd = t + rText.Len();
    const char* p = maPattern.GetStr();
    const char* pEnd = p + maPattern.Len();
    if (!mcSeparator)
        return MatchOne(p, pEnd, t, tEnd);
    const char* pStart = p;
    for (const char* q = p;; ++q)
    {
        // The end closes the last alternative as a separator would, and is tested first so that *q
        // is not read there.
        if (q == pEnd || *q == mcSeparator)
        {
            if (MatchOne(pStart, q, t, tEnd))
                return true;
            if (q == pEnd)
                return false;
            pStart = q + 1;
        }
    }
}
