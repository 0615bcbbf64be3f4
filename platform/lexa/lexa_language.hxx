// One language opened in the engine, the state behind a LangBlock (ICspl): the hunspell
// dictionary and the libhyphen patterns of its dialect, and the last word verified.
#ifndef LEXA_LEXA_LANGUAGE_HXX
#define LEXA_LEXA_LANGUAGE_HXX

#include <memory>
#include <string>
#include <string_view>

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

    Verdict Judge(const std::string& rWord, const LangBlock& rBlock);
    Verdict JudgeDictionary(const std::string& rWord);
    bool HyphenateFromLists(const std::string& rCore, LangBlock& rBlock);

    std::unique_ptr<Hunspell>     m_pSpeller;
    std::unique_ptr<LexaEncoding> m_pSpellEncoding;
    _HyphenDict*                  m_pHyphen = nullptr;
    std::unique_ptr<LexaEncoding> m_pHyphEncoding;
    uint8_t                       m_nLanguage = 0;
    std::string                   m_aLastWord;        // core of the last verify
    bool                          m_bHasLastWord = false;
};

#endif
