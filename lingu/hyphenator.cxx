#include <lingu/hyphenator.hxx>

#include <bit>
#include <cstring>

extern "C" {
char TX_SOFT_HYPHEN = '=';
}

uint16_t GetIdx(const uint32_t* pMap, uint16_t nInsertStart, uint16_t nLen, uint16_t nMinLead,
                uint16_t nMinTrail, String* pWord)
{
    uint16_t nResult = HYPH_NO_BREAK;
    // A word no longer than the trailing minimum has no break; the unsigned difference
    // would otherwise wrap and let every bit of the map through.
    if (nLen <= nMinTrail)
        return nResult;
    const uint16_t nLimit = uint16_t(nLen - nMinTrail);
    const uint16_t nFirst = nMinLead ? uint16_t(nMinLead - 1) : 0;
    if (nFirst >= nLimit || nFirst >= 64)
        return nResult;

    // Index 0 is the top bit of the first word: the 64 bits in one number, with the indices
    // outside [nFirst, nLimit) cleared, are walked from the top set bit down.
    uint64_t nBits = (uint64_t(pMap[0]) << 32) | pMap[1];
    nBits &= ~uint64_t(0) >> nFirst;
    if (nLimit < 64)
        nBits &= ~(~uint64_t(0) >> nLimit);
    uint16_t nInserted = 0;
    while (nBits)
    {
        const uint16_t i = uint16_t(std::countl_zero(nBits));
        nBits &= ~(uint64_t(1) << (63 - i));
        nResult = i;
        // after the character at i, moved on by the marks already put in
        if (pWord)
            pWord->Insert(TX_SOFT_HYPHEN, uint16_t(nInsertStart + i + 1 + nInserted++));
    }
    return nResult;
}

Hyphenator::Hyphenator(const DirEntry& rDataFolder, const DirEntry& rDicFolder)
    : LinguBase(rDataFolder, rDicFolder), pCurrent(new HyphData)
{
}

Hyphenator::~Hyphenator()
{
    delete pCurrent;
    delete pSaved;
}

uint16_t Hyphenator::HyphenateWord(const String& rWord, uint16_t nMinTrail)
{
    HyphData& rData = *pCurrent;
    rData.aWord = rWord.Copy(0, HYPH_MAX_WORD);
    if (!NewLanguage(nActualLanguage))
    {
        // Without the engine no word has a break: the caller's flag still gives 2.
        uint16_t nAnswer = 0;
        if (!pImpl->GetHM()->pICspl && (rData.nFlags & HYPH_FLAG_CALLER))
            nAnswer = 2;
        rData.nFlags &= ~HYPH_FLAG_CALLER;
        return nAnswer;
    }
    LangBlock* pBlock = GetCurrentBlock();
    if (!pBlock || HasError())
        return 0;
    if (nActualLanguage == LINGU_NO_LANGUAGE)
        return 2;

    if (rData.nMinLead < 2)
        rData.nMinLead = 2;
    rData.nMinTrail = nMinTrail > rData.nDefTrail ? nMinTrail : rData.nDefTrail;
    if (int16_t(rData.aWord.Len() - rData.nMinLead - rData.nMinTrail) < 0)
        return 0;

    pBlock->nCommand = LEXA_CMD_HYPHENATE;
    pBlock->nFullMode = 1;
    InitializeDics();

    HMImpl* pHM = pImpl->GetHM();
    uint16_t nResult = HM_FAILURE;
    uint16_t nAnswer = 0;
    bool bSecondPass = false;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        char* pText = Convert(rData.aWord.GetStr(), LEXA_CONV_TO_ENGINE, pHM);
        nResult = pHM->pICspl ? pHM->pICspl(pText, pBlock) : HM_FAILURE;
        nAnswer = (rData.nFlags & HYPH_FLAG_CALLER) ? 2 : 0;
        // With no user list in the buffer there is nothing to hide: a second call would
        // hand the engine exactly the same question.
        if (nPass == 0 && !pBlock->aHyphMap[0] && !pBlock->aHyphMap[1] &&
            !(pBlock->nStatus & LEXA_STATUS_ALTSPELLING) && pImpl->ppActiveDics[0])
        {
            // Perhaps a user list marks the word as not to be broken: try without them.
            TurnDicOff(true);
            bSecondPass = true;
            continue;
        }
        break;
    }

    if (nResult == LEXA_DONE)
    {
        nAnswer = 1;
        uint16_t nLead = uint16_t(strnlen(pBlock->aLeading, sizeof(pBlock->aLeading)));
        rData.nPos = GetIdx(pBlock->aHyphMap, nLead, rData.aWord.Len(), rData.nMinLead,
                            rData.nMinTrail, nullptr);
        if (pBlock->nStatus & LEXA_STATUS_ALTSPELLING)
        {
            rData.nFlags |= HYPH_FLAG_ALTERNATIVE;
            rData.nAltPos = GetIdx(pBlock->aAltHyphMap, nLead, GetRawAlternative().Len(),
                                   rData.nMinLead, rData.nMinTrail, nullptr);
        }
        else
            rData.nFlags &= ~HYPH_FLAG_ALTERNATIVE;
    }
    rData.nFlags &= ~HYPH_FLAG_CALLER;
    if (bSecondPass)
        TurnDicOff(false);
    return nAnswer;
}

String Hyphenator::GetRawAlternative() const
{
    LangBlock* pBlock = GetCurrentBlock();
    if (!pBlock)
        return String();
    return String(pBlock->aAltWord, uint16_t(strnlen(pBlock->aAltWord, sizeof(pBlock->aAltWord))));
}

String Hyphenator::GetExpHyphenatedWord()
{
    String aCopy = pCurrent->aWord;
    LangBlock* pBlock = GetCurrentBlock();
    if (!pBlock)
        return aCopy;
    uint16_t nLead = uint16_t(strnlen(pBlock->aLeading, sizeof(pBlock->aLeading)));
    GetIdx(pBlock->aHyphMap, nLead, aCopy.Len(), pCurrent->nMinLead, pCurrent->nMinTrail, &aCopy);
    return aCopy;
}

String Hyphenator::GetAlternativeWord()
{
    String aRaw = GetRawAlternative();
    return String(Convert(aRaw.GetStr(), LEXA_CONV_TO_APP, pImpl->GetHM()));
}

String Hyphenator::GetExpAlternativeWord()
{
    String aAlt = GetAlternativeWord();
    LangBlock* pBlock = GetCurrentBlock();
    if (!pBlock)
        return aAlt;
    uint16_t nLead = uint16_t(strnlen(pBlock->aLeading, sizeof(pBlock->aLeading)));
    GetIdx(pBlock->aAltHyphMap, nLead, aAlt.Len(), pCurrent->nMinLead, pCurrent->nMinTrail, &aAlt);
    return aAlt;
}

bool Hyphenator::IsAlternativeSpellingAtIndex()
{
    const HyphData& rData = *pCurrent;
    uint8_t nBoth = HYPH_FLAG_ALTERNATIVE | HYPH_FLAG_CONSTRUCTED;
    if ((rData.nFlags & nBoth) != nBoth)
        return false;
    if (rData.nPos == HYPH_NO_BREAK)
        return true;
    if (rData.nAltPos == HYPH_NO_BREAK || rData.nAltPos < rData.nPos)
        return false;
    uint16_t nFrom = rData.nPos ? uint16_t(rData.nPos - 1) : 0;
    uint16_t nAltFrom = rData.nAltPos ? uint16_t(rData.nAltPos - 1) : 0;
    return rData.aWord.Copy(nFrom, 3) != GetRawAlternative().Copy(nAltFrom, 3);
}

void Hyphenator::PushHyphData()
{
    if (nSaved)
        return;
    pSaved = pCurrent;
    pCurrent = new HyphData;
    nSaved = 1;
}

void Hyphenator::PopHyphData()
{
    if (!nSaved)
        return;
    delete pCurrent;
    pCurrent = pSaved;
    pSaved = nullptr;
    nSaved = 0;
    String aWord = pCurrent->aWord;
    HyphenateWord(aWord, pCurrent->nMinTrail);
}

bool Hyphenator::IsHyphAvailable(uint16_t nLanguage)
{
    if (nLanguage == LINGU_NO_LANGUAGE)
        return true;
    const LanguageTable* pRow = GetHMNames(nLanguage);
    if (!pRow)
        return false;
    return FileStat(aDataFolder + DirEntry(pRow->pHypFile)).IsKind(FSYS_KIND_FILE);
}
