/*
 * Runs the commands that reach a LangBlock: open, close, verify, alternatives and hyphenate. Open
 * builds a LexaLanguage from a hunspell dictionary and, if present, libhyphen patterns, then
 * stores its pointer in the block and in a registry, which the later commands ask before they
 * follow that pointer. Verify strips punctuation, consults the block's user lists before hunspell
 * and remembers the bare word, which Alternatives then works on, so a verify has to come first.
 * Hyphenate takes its own word and tries the user lists before the patterns. Words are converted
 * to each library's encoding, and answers go into the block's fixed-size fields.
 */
#include "lexa_language.hxx"

#include <hunspell.hxx>
#include <hyphen.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lexa_manifest.hxx"
#include "lexa_registry.hxx"
#include "lexa_userlist.hxx"

namespace
{
LexaRegistry& Languages()
{
    // never destroyed: a caller's static object may still close its block at exit
    static LexaRegistry* pLanguages = new LexaRegistry;
    return *pLanguages;
}

// One byte less than the field, so that the zero fill before each copy leaves a terminator.
constexpr size_t MAX_LEADING = sizeof(LangBlock::aLeading) - 1;
constexpr size_t MAX_TRAILING = sizeof(LangBlock::aTrailing) - 1;
constexpr size_t MAX_MAP = 64;

// Punctuation that running text puts before and after a word.
bool IsLeadMark(unsigned char c)
{
    return c == '"' || c == '\'' || c == '(' || c == '[' || c == '{' || c == '<'
        || c == 0xAB /* « */ || c == 0xBF /* ¿ */ || c == 0xA1 /* ¡ */;
}

bool IsTrailMark(unsigned char c)
{
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '"'
        || c == '\'' || c == ')' || c == ']' || c == '}' || c == '>' || c == 0xBB /* » */;
}

// The return value only says that the call failed; the reason is in nError, where it replaces
// earlier bits.
uint16_t Fail(LangBlock& rBlock, uint16_t nError)
{
    rBlock.nError = nError;
    return LEXA_FAILURE;
}

// Index 0 is the highest bit of the first word: index 33 sets 0x40000000 in pMap[1]. Indices from
// MAX_MAP on are dropped, so no more than two words are touched.
void SetBreak(uint32_t* pMap, size_t nIndex)
{
    if (nIndex < MAX_MAP)
        pMap[nIndex / 32] |= 0x80000000u >> (nIndex % 32);
}

bool HasBreak(const uint32_t* pMap, size_t nIndex)
{
    return nIndex < MAX_MAP && (pMap[nIndex / 32] & (0x80000000u >> (nIndex % 32))) != 0;
}

bool Readable(const std::string& rPath)
{
    return access(rPath.c_str(), R_OK) == 0;
}

std::string TrimName(const char* pName)
{
    // libhyphen takes this name from the first line of the pattern file, so a line end or blank
    // may still cling to it.
    std::string aName(pName);
    while (!aName.empty() && (aName.back() == '\n' || aName.back() == '\r' || aName.back() == ' '))
        aName.pop_back();
    return aName;
}

// Splits running-text punctuation off both ends of a word.
struct Split
{
    size_t nLead = 0;
    size_t nTrail = 0;
};

Split SplitWord(std::string_view rWord)
{
    Split aSplit;
    const size_t n = rWord.size();
    while (aSplit.nLead < n && aSplit.nLead < MAX_LEADING
           && IsLeadMark(static_cast<unsigned char>(rWord[aSplit.nLead])))
        ++aSplit.nLead;
    // Trailing marks are counted only in what the leading marks left, so the two never overlap and
    // a word of nothing but marks can't be counted twice. If the fields have room, (word). gives
    // nLead 1 and nTrail 2.
    while (aSplit.nTrail < n - aSplit.nLead && aSplit.nTrail < MAX_TRAILING
           && IsTrailMark(static_cast<unsigned char>(rWord[n - 1 - aSplit.nTrail])))
        ++aSplit.nTrail;
    return aSplit;
}
}

// Defined here because the header only declares Hunspell, and its unique_ptr needs the complete
// type to delete it. The patterns come from a C library and need its own release call.
LexaLanguage::~LexaLanguage()
{
    if (m_pHyphen)
        hnj_hyphen_free(m_pHyphen);
}

uint16_t LexaLanguage::Command(char* pWord, LangBlock* pBlock)
{
    if (!pBlock)
        return LEXA_FAILURE;
    LangBlock& rBlock = *pBlock;
    const char* pText = pWord ? pWord : "";
    // Open and close come before the registry check: a block being opened has no live state yet,
    // and Close makes the check itself.
    if (rBlock.nCommand == LEXA_CMD_OPEN)
        return Open(rBlock);
    if (rBlock.nCommand == LEXA_CMD_CLOSE)
        return Close(rBlock);
    if (!Languages().Contains(rBlock.pEngine))
        return Fail(rBlock, LEXA_ERR_NOTOPEN);
    LexaLanguage& rLanguage = *static_cast<LexaLanguage*>(rBlock.pEngine);
    switch (rBlock.nCommand)
    {
    case LEXA_CMD_VERIFY:
        return rLanguage.Verify(pText, rBlock);
    case LEXA_CMD_ALTERNATIVES:
        return rLanguage.Alternatives(rBlock);
    case LEXA_CMD_HYPHENATE:
        return rLanguage.Hyphenate(pText, rBlock);
    default:
        return Fail(rBlock, LEXA_ERR_BADCOMMAND);
    }
}

uint16_t LexaLanguage::Open(LangBlock& rBlock)
{
    // a block opened twice gives up its first state instead of leaking it
    if (Languages().Contains(rBlock.pEngine))
        Close(rBlock);
    // Cleared before anything can fail, so after a failed open the block holds null and later
    // commands answer LEXA_ERR_NOTOPEN.
    rBlock.pEngine = nullptr;
    rBlock.nError = 0;

    const std::string aSplPath = LexaJoinPath(rBlock.aSplFolder, sizeof(rBlock.aSplFolder),
                                              rBlock.aSplFile, sizeof(rBlock.aSplFile));
    LexaManifest aSpelling;
    if (aSplPath.empty() || !aSpelling.Read(aSplPath))
        return Fail(rBlock, LEXA_ERR_NOFILE);
    const std::string aBase = aSpelling.Find(rBlock.nDialect);
    // Tested here because hunspell's constructor gives no error back for a file it can't open.
    if (aBase.empty() || !Readable(aBase + ".aff") || !Readable(aBase + ".dic"))
        return Fail(rBlock, LEXA_ERR_NODICT);

    // The constructor is private, which rules out make_unique. The pointer owns the half-built
    // language, so each early return below frees it.
    std::unique_ptr<LexaLanguage> pLanguage(new LexaLanguage);
    pLanguage->m_pSpeller = std::make_unique<Hunspell>((aBase + ".aff").c_str(), (aBase + ".dic").c_str());
    pLanguage->m_pSpellEncoding = std::make_unique<LexaEncoding>(pLanguage->m_pSpeller->get_dict_encoding());
    if (!pLanguage->m_pSpellEncoding->IsValid())
        return Fail(rBlock, LEXA_ERR_NODICT);

    // Without patterns the language still spells; hyphenating it then fails.
    const std::string aHypPath = LexaJoinPath(rBlock.aHypFolder, sizeof(rBlock.aHypFolder),
                                              rBlock.aHypFile, sizeof(rBlock.aHypFile));
    LexaManifest aHyphenation;
    if (!aHypPath.empty() && aHyphenation.Read(aHypPath))
    {
        const std::string aPatterns = aHyphenation.Find(rBlock.nDialect);
        if (!aPatterns.empty() && Readable(aPatterns))
            pLanguage->m_pHyphen = hnj_hyphen_load(aPatterns.c_str());
        if (pLanguage->m_pHyphen)
        {
            pLanguage->m_pHyphEncoding = std::make_unique<LexaEncoding>(TrimName(pLanguage->m_pHyphen->cset));
            if (!pLanguage->m_pHyphEncoding->IsValid())
            {
                // Hyphenate tests only m_pHyphen, so patterns must not stay without a valid
                // encoding beside them.
                hnj_hyphen_free(pLanguage->m_pHyphen);
                pLanguage->m_pHyphen = nullptr;
            }
        }
    }
    pLanguage->m_nLanguage = rBlock.nLanguage;
    // From here the block owns the language, until Close deletes it. It is registered last, so a
    // failed open leaves no entry behind.
    rBlock.pEngine = pLanguage.release();
    Languages().Add(rBlock.pEngine);
    return LEXA_DONE;
}

uint16_t LexaLanguage::Close(LangBlock& rBlock)
{
    if (!Languages().Contains(rBlock.pEngine))
        return Fail(rBlock, LEXA_ERR_NOTOPEN);
    LexaLanguage* pLanguage = static_cast<LexaLanguage*>(rBlock.pEngine);
    // Removed before the delete, so the registry never lists a freed state.
    Languages().Remove(pLanguage);
    delete pLanguage;
    rBlock.pEngine = nullptr;
    rBlock.nError = 0;
    return LEXA_DONE;
}

LexaLanguage::Verdict LexaLanguage::JudgeDictionary(std::string_view aWord)
{
    // A word that the dictionary's encoding can't hold can't be in the dictionary either.
    if (!m_pSpellEncoding->FromEngine(aWord, m_aEncoded))
        return WRONG;
    int nInfo = 0;
    const bool bCorrect = m_pSpeller->spell(m_aEncoded, &nInfo);
    // Tested before the result, because hunspell also rejects a forbidden word and it would
    // otherwise pass for a merely unknown one.
    if (nInfo & SPELL_FORBIDDEN)
        return FLAGGED;
    if (bCorrect && (nInfo & SPELL_WARN))
        return CONDITIONAL;
    return bCorrect ? CORRECT : WRONG;
}

LexaLanguage::Verdict LexaLanguage::Judge(std::string_view aWord, const LangBlock& rBlock)
{
    bool bPositive = false;
    if (rBlock.pActiveDics)
    {
        // the buffer has 20 slots; a full one without its terminator is not read beyond them
        for (size_t i = 0; i < 20 && rBlock.pActiveDics[i]; ++i)
        {
            const LexaUserList* pList = LexaUserList::FromBlock(rBlock.pActiveDics[i]);
            const LexaUserList::Word* pEntry = pList ? pList->Find(aWord, m_nLanguage) : nullptr;
            if (!pEntry)
                continue;
            // A negative entry wins over a positive one in any other list, whatever their order.
            // That is why a positive hit only sets bPositive and the loop goes on. A positive
            // entry in turn overrules the dictionary.
            if (pEntry->bNegative)
                return FLAGGED;
            bPositive = true;
        }
    }
    // user lists change under the caller's cache, so their words are not to be cached
    if (bPositive)
        return CORRECT_NOCACHE;
    return JudgeDictionary(aWord);
}

uint16_t LexaLanguage::Verify(const char* pWord, LangBlock& rBlock)
{
    rBlock.nStatus = 0;
    rBlock.nError = 0;
    std::memset(rBlock.aLeading, 0, sizeof(rBlock.aLeading));
    std::memset(rBlock.aTrailing, 0, sizeof(rBlock.aTrailing));
    rBlock.nAlternatives = 0;
    std::memset(rBlock.aAltText, 0, sizeof(rBlock.aAltText));
    std::memset(rBlock.aAltOffset, 0, sizeof(rBlock.aAltOffset));
    // Forgotten before the early returns, so that after an overlong or punctuation-only word
    // Alternatives answers LEXA_ERR_NOWORD instead of serving an earlier word.
    m_bHasLastWord = false;

    // One more than the limit is enough to tell a word of exactly the maximum length from a longer
    // one, without running through unbounded text.
    const size_t nLen = strnlen(pWord, LEXA_MAX_VERIFY_LEN + 1);
    if (nLen > LEXA_MAX_VERIFY_LEN)
        return Fail(rBlock, LEXA_ERR_TOOLONG);
    const std::string_view aWord(pWord, nLen);
    Split aSplit = SplitWord(aWord);
    std::string_view aCore = aWord.substr(aSplit.nLead, nLen - aSplit.nLead - aSplit.nTrail);
    if (aCore.empty())
        return LEXA_VERIFY_CORRECT_NOCACHE;   // punctuation only: nothing to check

    Verdict eVerdict = Judge(aCore, rBlock);
    // an abbreviation keeps its full stop, the character that follows the core in the word
    if (eVerdict == WRONG && rBlock.bHasFullStop && aSplit.nTrail > 0 && aWord[aSplit.nLead + aCore.size()] == '.')
    {
        // For etc.) the core is etc and nTrail is 2. If only etc. with its stop is known, it
        // becomes the core and nTrail drops to 1, leaving the bracket alone in aTrailing. Any
        // verdict but WRONG counts, a forbidden dotted form too.
        const std::string_view aDotted = aWord.substr(aSplit.nLead, aCore.size() + 1);
        const Verdict eDotted = Judge(aDotted, rBlock);
        if (eDotted != WRONG)
        {
            eVerdict = eDotted;
            aCore = aDotted;
            --aSplit.nTrail;
        }
    }

    if (aSplit.nLead)
        std::memcpy(rBlock.aLeading, aWord.data(), aSplit.nLead);
    if (aSplit.nTrail)
        std::memcpy(rBlock.aTrailing, aWord.data() + nLen - aSplit.nTrail, aSplit.nTrail);
    // Stored after the full stop is settled and before the switch, since the conditional case
    // calls Alternatives, which reads it.
    m_aLastWord.assign(aCore);
    m_bHasLastWord = true;

    switch (eVerdict)
    {
    case CORRECT:
        return LEXA_VERIFY_CORRECT;
    case CORRECT_NOCACHE:
        return LEXA_VERIFY_CORRECT_NOCACHE;
    case CONDITIONAL:
        // a caller that does not accept conditional words offers the first alternative at once
        Alternatives(rBlock);
        rBlock.nError |= LEXA_ERR_CONDITIONAL;
        return LEXA_VERIFY_CONDITIONAL;
    case FLAGGED:
        rBlock.nError |= LEXA_ERR_FLAGGED;
        return LEXA_VERIFY_WRONG_ASK;
    default:
        return LEXA_VERIFY_WRONG_ASK;
    }
}

uint16_t LexaLanguage::Alternatives(LangBlock& rBlock)
{
    rBlock.nAlternatives = 0;
    std::memset(rBlock.aAltText, 0, sizeof(rBlock.aAltText));
    std::memset(rBlock.aAltOffset, 0, sizeof(rBlock.aAltOffset));
    if (!m_bHasLastWord)
        return Fail(rBlock, LEXA_ERR_NOWORD);

    std::string aEncoded;
    if (!m_pSpellEncoding->FromEngine(m_aLastWord, aEncoded))
        return LEXA_DONE;
    std::vector<std::string> aTaken;
    size_t nOffset = 0;
    // The list belongs to the m_aSuggested cache. It stays valid through the loop because Judge
    // never calls Suggest.
    for (const std::string& rSuggestion : Suggest(aEncoded))
    {
        if (aTaken.size() == LEXA_MAX_ALTERNATIVES)
            break;
        std::string aText;
        if (!m_pSpellEncoding->ToEngine(rSuggestion, aText) || aText.empty() || aText == m_aLastWord)
            continue;
        // A suggestion that doesn't fit is skipped, not the end of the list, as a shorter one may
        // still fit. Texts lie one after another with a zero between: cat and cart get offsets 0
        // and 4, and the next would start at 9.
        if (nOffset + aText.size() + 1 > sizeof(rBlock.aAltText))
            continue;
        bool bTaken = false;
        for (const std::string& r : aTaken)
            bTaken = bTaken || r == aText;
        // Judged again so that words the user lists or the dictionary forbid are not offered.
        if (bTaken || Judge(aText, rBlock) == FLAGGED)
            continue;
        std::memcpy(rBlock.aAltText + nOffset, aText.data(), aText.size());
        rBlock.aAltOffset[aTaken.size()] = static_cast<uint16_t>(nOffset);
        nOffset += aText.size() + 1;
        aTaken.push_back(aText);
    }
    rBlock.nAlternatives = static_cast<uint16_t>(aTaken.size());
    return LEXA_DONE;
}

// The reference holds only until the next call, which may move the slots or overwrite one. Once
// the cache is full the slots are reused in turn: the 65th different word replaces slot 0, the
// 66th slot 1. A hit does not make a slot younger.
const std::vector<std::string>& LexaLanguage::Suggest(const std::string& rEncoded)
{
    for (const Suggested& r : m_aSuggested)
        if (r.aWord == rEncoded)
            return r.aList;
    Suggested* pSlot;
    if (m_aSuggested.size() < SUGGESTED_MAX)
        pSlot = &m_aSuggested.emplace_back();
    else
    {
        pSlot = &m_aSuggested[m_nOldestSuggested];
        m_nOldestSuggested = (m_nOldestSuggested + 1) % SUGGESTED_MAX;
    }
    pSlot->aWord = rEncoded;
    pSlot->aList = m_pSpeller->suggest(rEncoded);
    return pSlot->aList;
}

bool LexaLanguage::HyphenateFromLists(std::string_view aCore, LangBlock& rBlock)
{
    if (!rBlock.pActiveDics)
        return false;
    for (size_t i = 0; i < 20 && rBlock.pActiveDics[i]; ++i)
    {
        const LexaUserList* pList = LexaUserList::FromBlock(rBlock.pActiveDics[i]);
        const LexaUserList::Word* pEntry = pList ? pList->Find(aCore, m_nLanguage) : nullptr;
        if (!pEntry || pEntry->bNegative || pEntry->aMarks.empty())
            continue;
        bool bAny = false;
        // A mark is the number of characters before the break, a map bit the index of the last of
        // them: mark 3 in napkin sets bit 2, for nap-kin. Marks at either end of the word are
        // ignored.
        for (uint16_t nPos : pEntry->aMarks)
            if (nPos >= 1 && nPos < aCore.size())
            {
                SetBreak(rBlock.aHyphMap, nPos - 1u);
                bAny = true;
            }
        // The first list with a usable mark decides alone, and the patterns are then not asked.
        if (bAny)
            return true;
    }
    return false;
}

uint16_t LexaLanguage::Hyphenate(const char* pWord, LangBlock& rBlock)
{
    std::memset(rBlock.aHyphMap, 0, sizeof(rBlock.aHyphMap));
    std::memset(rBlock.aAltWord, 0, sizeof(rBlock.aAltWord));
    std::memset(rBlock.aAltHyphMap, 0, sizeof(rBlock.aAltHyphMap));
    std::memset(rBlock.aLeading, 0, sizeof(rBlock.aLeading));
    // Only this bit is cleared; the rest of nStatus stays as the caller left it.
    rBlock.nStatus &= static_cast<uint16_t>(~LEXA_STATUS_ALTSPELLING);
    rBlock.nError = 0;

    const size_t nLen = strnlen(pWord, LEXA_MAX_HYPH_LEN + 1);
    if (nLen > LEXA_MAX_HYPH_LEN)
        return Fail(rBlock, LEXA_ERR_TOOLONG);
    const std::string_view aWord(pWord, nLen);
    const Split aSplit = SplitWord(aWord);
    const std::string_view aCore = aWord.substr(aSplit.nLead, nLen - aSplit.nLead - aSplit.nTrail);
    // The map counts from the core, so the caller needs the leading marks to find where bit 0 lies
    // in its word.
    std::memcpy(rBlock.aLeading, aWord.data(), aSplit.nLead);
    // The lists come before the test for patterns, so a word with user marks is hyphenated even in
    // a language without them.
    if (aCore.empty() || HyphenateFromLists(aCore, rBlock))
        return LEXA_DONE;
    if (!m_pHyphen)
        return Fail(rBlock, LEXA_ERR_NODICT);

    std::string& rEncoded = m_aEncoded;
    if (!m_pHyphEncoding->FromEngineLower(aCore, rEncoded))
        return LEXA_DONE;   // a character the patterns cannot hold: no break

    const int nBytes = static_cast<int>(rEncoded.size());
    // libhyphen asks for a buffer five bytes longer than the word.
    m_aHyphens.assign(rEncoded.size() + 5, 0);
    // These stay null unless a pattern with a replacement applies, hence the tests of pRep below.
    char** pRep = nullptr;
    int* pPos = nullptr;
    int* pCut = nullptr;
    // 0 for the minimum lengths: the patterns' own LEFTHYPHENMIN and RIGHTHYPHENMIN hold.
    // No hyphenated word is asked for: we build the alternative ourselves, within bounds,
    // while the library's own builder copies with negative lengths for a replacement that
    // reaches past the word's start.
    hnj_hyphen_hyphenate3(m_pHyphen, rEncoded.c_str(), nBytes, m_aHyphens.data(), nullptr,
                          &pRep, &pPos, &pCut, 0, 0, 0, 0);
    const std::vector<char>& aHyphens = m_aHyphens;

    // the answer counts characters, also for patterns in UTF-8
    const size_t nChars = aCore.size();
    size_t nNonStandard = SIZE_MAX;
    // Stops before the last character, after which there is nothing to break off.
    for (size_t i = 0; i + 1 < nChars && i < MAX_MAP; ++i)
    {
        // Odd values allow a break and even ones forbid it; this holds for digit characters as
        // well, since '1' is 0x31.
        if (!(aHyphens[i] & 1))
            continue;
        SetBreak(rBlock.aHyphMap, i);
        // The block has room for one alternative spelling, so the last such break wins.
        if (pRep && pRep[i])
            nNonStandard = i;
    }

    if (nNonStandard != SIZE_MAX)
    {
        std::string aRep;
        const size_t i = nNonStandard;
        // For Schiffahrt with i 4, pPos 1, pCut 2 and the replacement ff=f, nStart is 4.
        // Characters 4 and 5 give way to fff, which makes Schifffahrt. Signed arithmetic lets the
        // test below see a start before the word.
        const int64_t nStart = static_cast<int64_t>(i) + 1 - pPos[i];
        const int64_t nCut = pCut[i];
        if (m_pHyphEncoding->ToEngine(pRep[i], aRep) && nStart >= 0 && nCut >= 0
            && static_cast<size_t>(nStart + nCut) <= nChars)
        {
            const size_t nMark = aRep.find('=');
            // The equals sign marks the break. At the front it would put the break before the
            // replaced part, and the index nFrom + nMark - 1 could wrap.
            if (nMark != std::string::npos && nMark > 0)
            {
                aRep.erase(nMark, 1);
                const size_t nFrom = static_cast<size_t>(nStart);
                const size_t nTo = static_cast<size_t>(nStart + nCut);
                std::string aAlt = std::string(aCore.substr(0, nFrom)) + aRep + std::string(aCore.substr(nTo));
                // The word was lowered for the patterns, so capitals are restored by position, as
                // far as the replacement and the part it replaces overlap.
                for (size_t k = 0; k < aRep.size() && nFrom + k < nTo; ++k)
                    if (LexaIsUpper(static_cast<unsigned char>(aCore[nFrom + k])))
                        aAlt[nFrom + k] = static_cast<char>(LexaToUpper(static_cast<unsigned char>(aAlt[nFrom + k])));
                // the whole word, like the one the caller hyphenates; indices still count from the core
                const std::string aAltWord = std::string(aWord.substr(0, aSplit.nLead)) + aAlt
                                           + std::string(aWord.substr(nLen - aSplit.nTrail));
                // Strictly less keeps a terminator. An alternative that is too long is left out,
                // and the status bit stays unset.
                if (aAltWord.size() < sizeof(rBlock.aAltWord))
                {
                    std::memcpy(rBlock.aAltWord, aAltWord.data(), aAltWord.size());
                    const int64_t nDelta = static_cast<int64_t>(aRep.size()) - nCut;
                    // Carries the breaks over to the new spelling. In Schifffahrt the break at 4
                    // moves to 4 + 2 - 1 = 5, after Schiff, and one at 8 would move by nDelta 1 to
                    // 9. Other breaks inside the replaced part are dropped, as their characters
                    // are gone.
                    for (size_t j = 0; j < nChars && j < MAX_MAP; ++j)
                    {
                        if (!HasBreak(rBlock.aHyphMap, j))
                            continue;
                        if (j == i)
                            SetBreak(rBlock.aAltHyphMap, nFrom + nMark - 1);
                        else if (j < nFrom)
                            SetBreak(rBlock.aAltHyphMap, j);
                        else if (j >= nTo)
                            SetBreak(rBlock.aAltHyphMap, static_cast<size_t>(static_cast<int64_t>(j) + nDelta));
                    }
                    rBlock.nStatus |= LEXA_STATUS_ALTSPELLING;
                }
            }
        }
    }

    if (pRep)
    {
        // The array has a slot for each encoded byte, so nBytes is the bound, not nChars. Unused
        // slots are null, which free accepts. No return stands between the library call and this
        // point, so the arrays are released on each path.
        for (int k = 0; k < nBytes; ++k)
            std::free(pRep[k]);
        std::free(pRep);
    }
    std::free(pPos);
    std::free(pCut);
    return LEXA_DONE;
}
