// One language opened in the engine, the state behind a LangBlock (ICspl): the hunspell
// dictionary and the libhyphen patterns of its dialect, and the last word verified.
#ifndef LEXA_LEXA_LANGUAGE_HXX
#define LEXA_LEXA_LANGUAGE_HXX

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexa.hxx"
#include "lexa_charset.hxx"

class Hunspell;
struct _HyphenDict;

class LexaLanguage
{
public:
    // Runs the block's command.
    static uint16_t Command(char* pWord, LangBlock* pBlock);

    ~LexaLanguage();

private:
    enum Verdict { CORRECT, CORRECT_NOCACHE, CONDITIONAL, FLAGGED, WRONG };

    LexaLanguage() = default;
    static uint16_t Open(LangBlock& rBlock);
    static uint16_t Close(LangBlock& rBlock);
    uint16_t Verify(const char* pWord, LangBlock& rBlock);
    uint16_t Alternatives(LangBlock& rBlock);
    uint16_t Hyphenate(const char* pWord, LangBlock& rBlock);

    Verdict Judge(std::string_view aWord, const LangBlock& rBlock);
    Verdict JudgeDictionary(std::string_view aWord);
    bool HyphenateFromLists(std::string_view aCore, LangBlock& rBlock);
    const std::vector<std::string>& Suggest(const std::string& rEncoded);

    // What hunspell suggested for the last words asked, in the dictionary's encoding: running
    // text repeats its wrong words, and suggesting takes thousands of times longer than a
    // verdict. The dictionary never changes while the language is open, so neither do they.
    struct Suggested
    {
        std::string              aWord;
        std::vector<std::string> aList;
    };
    static constexpr size_t SUGGESTED_MAX = 64;

    std::unique_ptr<Hunspell>     m_pSpeller;
    std::unique_ptr<LexaEncoding> m_pSpellEncoding;
    _HyphenDict*                  m_pHyphen = nullptr;
    std::unique_ptr<LexaEncoding> m_pHyphEncoding;
    uint8_t                       m_nLanguage = 0;
    std::string                   m_aLastWord;        // core of the last verify
    bool                          m_bHasLastWord = false;
    std::vector<Suggested>        m_aSuggested;       // at most SUGGESTED_MAX, oldest replaced first
    size_t                        m_nOldestSuggested = 0;
    // kept for their storage, so that a verdict or a hyphenation allocates nothing
    std::string                   m_aEncoded;
    std::vector<char>             m_aHyphens;
};

#endif
