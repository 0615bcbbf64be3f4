/*
 * Decides whether a word is right by combining the engine's verdict with the caller's options,
 * ignore list and change-all list. Spell does the work for both public checks: it tries the cache,
 * splits off marks, lets the engine verify the text, and may verify once more with only the core.
 * The options and lists are applied to the core after each engine call and win over its verdict.
 * The results beyond the return value stay in members such as aCore, nState and aSuggestions, so a
 * caller must read them before the next check.
 */
#include <lingu/spellcheck.hxx>

#include <qel/app.hxx>
#include <qel/intl.hxx>

#include <cstring>

namespace
{
// Lies outside the SPELL_ answers 0 to 2, so it cannot be taken for a decision.
constexpr uint16_t NOT_DECIDED = 0xFFFF;

// Takes unsigned char because a signed one would make bytes from 0x80 up negative and fail the
// range test.
bool IsMark(unsigned char c)
{
    return c >= 0x7F && c <= 0x9F;
}

bool IsLeadingMark(unsigned char c)
{
    return c == 0x5B || c == 0x7B || IsMark(c);
}

bool IsTrailingMark(unsigned char c)
{
    return c == 0x5D || c == 0x7D || c == 0xFF || IsMark(c);
}

// The static default serves when there is no Application, so the returned reference is valid in
// both cases.
const International& AppInternational()
{
    static International aDefault;
    Application* pApp = GetpApp();
    return pApp ? pApp->GetAppInternational() : aDefault;
}
}

bool IgnAllItem::IsContained(const String& rWord) const
{
    for (uint16_t n = 0; n < Count(); ++n)
        if (GetObject(n) && *GetObject(n) == rWord)
            return true;
    return false;
}

ChgAllItem::ChgAllItem() : aWords(1, 1), aReplacements(1, 1), aLanguages(1, 1)
{
}

ChgAllItem::~ChgAllItem()
{
    aWords.DeleteAndDestroy(0, aWords.Count());
    aReplacements.DeleteAndDestroy(0, aReplacements.Count());
    aLanguages.Remove(0, aLanguages.Count());
}

// The three arrays run in parallel: one index gives the word, its replacement and its language, so
// they must grow and shrink together.
void ChgAllItem::Add(const String& rWord, const String& rReplacement, uint16_t nLanguage)
{
    aWords.Insert(new String(rWord), aWords.Count());
    aReplacements.Insert(new String(rReplacement), aReplacements.Count());
    aLanguages.Insert(nLanguage, aLanguages.Count());
}

// The first match wins when a word was added twice, and the language is not compared. On a miss
// nFoundPos keeps its old value, so it is meaningful only after true.
bool ChgAllItem::IsContained(const String& rWord)
{
    for (uint16_t n = 0; n < aWords.Count(); ++n)
        if (aWords[n] && *aWords[n] == rWord)
        {
            nFoundPos = n;
            return true;
        }
    return false;
}

// "[word]" gives "[" and "]" and returns "word". Only the core is cut to 63 characters; what is
// cut off does not go into rTrailing.
String CustomStrip(const String& rWord, String& rLeading, String& rTrailing)
{
    const uint16_t nLen = rWord.Len();
    const char* pText = rWord.GetStr();
    uint16_t nLead = 0;
    while (nLead < nLen)
    {
        if (!IsLeadingMark(static_cast<unsigned char>(pText[nLead])))
            break;
        ++nLead;
    }
    uint16_t nTrail = 0;
    while (nTrail < nLen)
    {
        if (!IsTrailingMark(static_cast<unsigned char>(pText[nLen - 1 - nTrail])))
            break;
        ++nTrail;
    }
    // most words have neither: no copies, nor even empty strings, for them
    if (nLead)
        rLeading = rWord.Copy(0, nLead);
    else if (rLeading.Len())
        rLeading = String();
    if (nTrail)
        rTrailing = rWord.Copy(uint16_t(nLen - nTrail), nTrail);
    else if (rTrailing.Len())
        rTrailing = String();
    uint16_t nCore = uint16_t(nLen - nLead - nTrail);
    if (nCore > SPELL_MAX_CORE)
        nCore = SPELL_MAX_CORE;
    return nCore == nLen ? rWord : rWord.Copy(nLead, nCore);
}

SpellCheck::SpellCheck(const DirEntry& rDataFolder, const DirEntry& rDicFolder)
    : Hyphenator(rDataFolder, rDicFolder), aSuggestions(1, 1)
{
}

SpellCheck::~SpellCheck()
{
    aSuggestions.DeleteAndDestroy(0, aSuggestions.Count());
}

// The extension is appended without a test, so a name that already ends in it gets it twice.
void SpellCheck::AddUserExtension(String& rName, unsigned char)
{
    rName += ".dic";
}

// The order matters: a word in both lists is accepted, because the ignore list is asked before the
// change-all list. With the digits option "A4" passes, being alphanumeric but not purely
// alphabetic.
uint16_t SpellCheck::ApplyOptionsAndLists(const String& rCore)
{
    if ((nOptions & SPELL_OPT_CAPITALS) && AppInternational().IsUpper(rCore))
        return SPELL_OK;
    if ((nOptions & SPELL_OPT_DIGITS) && !rCore.IsAlpha() && rCore.IsAlphaNumeric())
        return SPELL_OK;
    if (aIgnAll.Count() && aIgnAll.IsContained(rCore))
        return SPELL_OK;
    if (aChgAll.aWords.Count() && aChgAll.IsContained(rCore))
        return SPELL_CHANGE_ALL;
    return NOT_DECIDED;
}

// The result refers either to the caller's string or to aStripped, so it holds only until the next
// call or until the caller's string changes.
const String& SpellCheck::TakeWord(const String& rWord, unsigned char bStrip)
{
    if (!bStrip)
        return rWord;
    // Most words have no mark at either end and fit the core: they are their own core, which
    // is what stripping would give.
    const uint16_t nLen = rWord.Len();
    const char* pText = rWord.GetStr();
    // The length test comes first because an empty word has no last character to look at.
    if (nLen != 0 && nLen <= SPELL_MAX_CORE && !IsLeadingMark(static_cast<unsigned char>(pText[0])) &&
        !IsTrailingMark(static_cast<unsigned char>(pText[nLen - 1])))
    {
        if (aLeading.Len())
            aLeading = String();
        if (aTrailing.Len())
            aTrailing = String();
        return rWord;
    }
    aStripped = CustomStrip(rWord, aLeading, aTrailing);
    // When stripping leaves nothing, the word is verified whole, and no part of it may stay behind
    // in aLeading or aTrailing.
    if (!aStripped.Len())
    {
        aLeading = String();
        aTrailing = String();
        return rWord;
    }
    return aStripped;
}

uint16_t SpellCheck::SpellWord(const String& rWord, unsigned char bStrip)
{
    return Spell(rWord, bStrip, false);
}

uint16_t SpellCheck::SpellQuick(const String& rWord, unsigned char bStrip)
{
    return Spell(rWord, bStrip, true);
}

// With bQuick the old suggestions are not cleared and the engine gets no separate request for
// alternatives. Such a word goes straight to the second pass, so a quick check can accept a core
// for which the full check returns SPELL_WRONG with alternatives.
uint16_t SpellCheck::Spell(const String& rWord, unsigned char bStrip, bool bQuick)
{
    if (nActualLanguage == LINGU_NO_LANGUAGE)
        return SPELL_OK;
    if (!NewLanguage(nActualLanguage))
    {
        // Without the engine nothing can be found correct: the word is wrong unless the
        // options or the lists accept it. A language merely missing its data stays silent.
        if (pImpl->GetHM()->pICspl)
            return SPELL_OK;
        if (!bQuick)
            aSuggestions.DeleteAndDestroy(0, aSuggestions.Count());
        aCore = TakeWord(rWord, bStrip);
        uint16_t nDecided = ApplyOptionsAndLists(aCore);
        if (nDecided != NOT_DECIDED)
            return nDecided;
        nState = SPELL_STATE_WRONG;
        return SPELL_WRONG;
    }

    // The key is the caller's word before stripping, the same as in PutWord below. A hit that is
    // accepted returns with aCore, nState and aSuggestions still as the previous check left them.
    if (pImpl->bCacheOn && pImpl->CheckWord(rWord, nActualLanguage))
    {
        // The change-all list wins over a verdict remembered before the word got into it.
        bool bChangeAll = false;
        if (aChgAll.aWords.Count())
        {
            // Local strings take the marks, so this lookup does not disturb aLeading and
            // aTrailing.
            String aLead, aTrail;
            bChangeAll = aChgAll.IsContained(bStrip ? CustomStrip(rWord, aLead, aTrail) : rWord) ||
                         aChgAll.IsContained(rWord);
        }
        if (!bChangeAll)
            return SPELL_OK;
    }

    LangBlock* pBlock = GetCurrentBlock();
    if (!bQuick && aSuggestions.Count())
        aSuggestions.DeleteAndDestroy(0, aSuggestions.Count());
    InitializeDics();

    const String& w = TakeWord(rWord, bStrip);
    pBlock->bHasFullStop = std::memchr(w.GetStr(), '.', w.Len()) != nullptr ? 1 : 0;
    HMImpl* pHM = pImpl->GetHM();
    char aText[HM_CONVERT_MAX + 1];
    ConvertInto(aText, w.GetStr(), LEXA_CONV_TO_ENGINE, pHM);
    const char cMarkFF = pHM->GetEngineMarkFF();

    // The first pass verifies the word as taken, the second only its core. LEXA_VERIFY_WRONG_ASK
    // is the one result that leads on to the next pass.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        // Set again in each pass, because the request for alternatives changes nCommand.
        pBlock->nCommand = LEXA_CMD_VERIFY;
        pBlock->nFullMode = 0;
        pBlock->cMarkFF = static_cast<uint8_t>(cMarkFF);
        uint16_t nResult = pHM->pICspl ? pHM->pICspl(aText, pBlock) : HM_FAILURE;
        nEngineError = pBlock->nError;

        // Done once: a second run would add the punctuation to aLeading and aTrailing again.
        if (nPass == 0)
        {
            if (bStrip)
            {
                // If the engine reports "(" and ")," for "(word),", nLen is 7, nLead 1 and nTrail
                // 2, and the core is the 4 characters from position 1. The limits below keep the
                // core length from going under zero.
                uint16_t nLen = w.Len();
                // Most words have no punctuation around them: empty fields need no counting.
                uint16_t nLead = pBlock->aLeading[0] ? uint16_t(strnlen(pBlock->aLeading, sizeof(pBlock->aLeading))) : 0;
                uint16_t nTrail =
                    pBlock->aTrailing[0] ? uint16_t(strnlen(pBlock->aTrailing, sizeof(pBlock->aTrailing))) : 0;
                if (nLead > nLen)
                    nLead = nLen;
                if (nTrail > nLen - nLead)
                    nTrail = uint16_t(nLen - nLead);
                if (nLead || nTrail)
                    aCore = w.Copy(nLead, uint16_t(nLen - nLead - nTrail));
                else
                    aCore = w;   // keeps aCore's storage
                // Marks split off by TakeWord lie outside the engine's punctuation. For "[(word)]"
                // the leading part becomes "[" plus "(", and the trailing part ")" plus "]".
                if (nLead)
                    aLeading = aLeading + w.Copy(0, nLead);
                if (nTrail)
                    aTrailing = w.Copy(uint16_t(nLen - nTrail), nTrail) + aTrailing;
            }
            else
                aCore = w;
        }
        nState = SPELL_STATE_NONE;

        uint16_t nDecided = ApplyOptionsAndLists(aCore);
        if (nDecided != NOT_DECIDED)
            return nDecided;
        if (nEngineError & LEXA_ERR_FLAGGED)
        {
            nState = SPELL_STATE_FLAGGED;
            return SPELL_WRONG;
        }
        switch (nResult)
        {
        case LEXA_VERIFY_CORRECT:
            nState = SPELL_STATE_NONE;
            // Files the whole word even if only the second pass, on the core, found it correct.
            if (pImpl->bCacheOn)
                pImpl->PutWord(rWord, nActualLanguage);
            return SPELL_OK;
        case LEXA_VERIFY_CORRECT_NOCACHE:
            nState = SPELL_STATE_NONE;
            return SPELL_OK;
        case LEXA_VERIFY_CONDITIONAL:
            // Without the strict option a conditional word passes; with it, TransformList offers
            // the single text the engine supplied.
            if (!(nOptions & SPELL_OPT_STRICT) && (pBlock->nError & LEXA_ERR_CONDITIONAL))
                return SPELL_OK;
            TransformList();
            return SPELL_WRONG;
        case LEXA_VERIFY_WRONG_ALT:
            TransformList();
            return SPELL_WRONG;
        case LEXA_VERIFY_WRONG_ASK:
            if (!bQuick)
            {
                pBlock->nCommand = LEXA_CMD_ALTERNATIVES;
                pBlock->nFullMode = 0;
                char aEmpty[1] = {0};
                if (pHM->pICspl && pHM->pICspl(aEmpty, pBlock) == LEXA_DONE)
                {
                    TransformList();
                    return SPELL_WRONG;
                }
            }
            // Replaces the text for the second pass. After that pass the loop ends and the state
            // set here stands.
            ConvertInto(aText, aCore.GetStr(), LEXA_CONV_TO_ENGINE, pHM);
            nState = SPELL_STATE_WRONG;
            continue;
        default:
            nState = SPELL_STATE_WRONG;
            return SPELL_WRONG;
        }
    }
    return SPELL_WRONG;
}

// Appends to aSuggestions without clearing it; Spell does that beforehand, except in a quick
// check.
void SpellCheck::TransformList()
{
    LangBlock* pBlock = GetCurrentBlock();
    if (!pBlock)
        return;
    HMImpl* pHM = pImpl->GetHM();
    auto fnAppend = [&](uint16_t nOffset) {
        // An offset outside the text buffer is skipped, and strnlen stops at the buffer's end, so
        // an unterminated last text is not read past it.
        if (nOffset >= sizeof(pBlock->aAltText))
            return;
        const char* pText = pBlock->aAltText + nOffset;
        size_t nLen = strnlen(pText, sizeof(pBlock->aAltText) - nOffset);
        String aRaw(pText, uint16_t(nLen));
        aSuggestions.Insert(new String(Convert(aRaw.GetStr(), LEXA_CONV_TO_APP, pHM)),
                            aSuggestions.Count());
    };
    // In this case the block holds one text at offset 0, and the offset table is not consulted.
    if ((nOptions & SPELL_OPT_STRICT) && (pBlock->nError & LEXA_ERR_CONDITIONAL))
    {
        fnAppend(0);
        nState = SPELL_STATE_SINGLE;
        return;
    }
    uint16_t nCount = pBlock->nAlternatives;
    if (nCount > LEXA_MAX_ALTERNATIVES)
        nCount = LEXA_MAX_ALTERNATIVES;
    for (uint16_t n = 0; n < nCount; ++n)
        fnAppend(pBlock->aAltOffset[n]);
    nState = SPELL_STATE_WRONG;
}
