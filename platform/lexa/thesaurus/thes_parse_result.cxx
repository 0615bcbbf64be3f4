/*
 * Builds the tree of meanings and synonyms that a caller walks through raw pointers in the header.
 * Meanings come first, then synonyms are added to them by index. After each addition the counts
 * and array pointers are set again, because growing a vector can move its storage.
 */
#include "thes_parse_result.hxx"

#include "thes_text.hxx"

ThesParseResult::ThesParseResult()
{
    maHeader.ppMeanings = nullptr;
}

bool ThesParseResult::AddMeaning(const std::string& rText, uint32_t nEntryRef, uint16_t nLocal)
{
    // The header counts in 16 bits, so 65535 meanings is the limit.
    if (maMeanings.size() >= 0xFFFF)
        return false;
    auto pMeaning = std::make_unique<Meaning>();
    pMeaning->aText = rText;
    pMeaning->nLocal = nLocal;
    // The record points into a string beside it in the same heap object, which stays put when
    // maMeanings grows. Setting aText again would leave pText stale.
    pMeaning->aRecord.pText = pMeaning->aText.data();
    pMeaning->aRecord.nEntryRef = nEntryRef;
    maPointers.push_back(&pMeaning->aRecord);
    maMeanings.push_back(std::move(pMeaning));
    maHeader.nMeanings = static_cast<uint16_t>(maMeanings.size());
    maHeader.ppMeanings = maPointers.data();
    return true;
}

void ThesParseResult::AddSynonyms(uint16_t nMeaning, const std::vector<std::string>& rSynonyms)
{
    if (nMeaning >= maMeanings.size())
        return;
    Meaning& rMeaning = *maMeanings[nMeaning];
    for (const std::string& rEngineText : rSynonyms)
    {
        if (rMeaning.aSynonyms.size() >= 0xFFFF)
            break;
        // Split in Latin-1: the engine set need not keep " (" and ")" where they are.
        const std::string aText = ThesText::EngineToLatin1(rEngineText);
        auto pSynonym = std::make_unique<Synonym>();
        const size_t nOpen = aText.rfind(" (");
        // "big (size)" has nOpen 3 and length 10, giving "big" and "size". "big ()" is too short
        // to hold an annotation and stays whole.
        if (nOpen != std::string::npos && nOpen > 0 && aText.size() > nOpen + 3 && aText.back() == ')')
        {
            pSynonym->aText = ThesText::Latin1ToEngine(aText.substr(0, nOpen));
            pSynonym->aAnnotation = ThesText::Latin1ToEngine(aText.substr(nOpen + 2, aText.size() - nOpen - 3));
        }
        else
            pSynonym->aText = rEngineText;
        pSynonym->aRecord.pText = pSynonym->aText.data();
        pSynonym->aRecord.pAnnotation = pSynonym->aAnnotation.empty() ? nullptr : pSynonym->aAnnotation.data();
        rMeaning.aPointers.push_back(&pSynonym->aRecord);
        rMeaning.aSynonyms.push_back(std::move(pSynonym));
    }
    rMeaning.aRecord.nSynonyms = static_cast<uint16_t>(rMeaning.aSynonyms.size());
    rMeaning.aRecord.ppSynonyms = rMeaning.aPointers.data();
}

void ThesParseResult::ClearSynonyms(uint16_t nMeaning)
{
    if (nMeaning >= maMeanings.size())
        return;
    Meaning& rMeaning = *maMeanings[nMeaning];
    // The raw pointers go before the records they point to, and the meaning itself stays.
    rMeaning.aPointers.clear();
    rMeaning.aSynonyms.clear();
    rMeaning.aRecord.nSynonyms = 0;
    rMeaning.aRecord.ppSynonyms = nullptr;
}

std::vector<std::string> SplitChunk(const std::string& rChunk)
{
    const std::string aText = ThesText::EngineToLatin1(rChunk);
    std::vector<std::string> aFields;
    size_t nStart = 0;
    for (;;)
    {
        // Empty fields are kept: "a||b" gives three, and an empty chunk gives one empty field.
        const size_t nBar = aText.find('|', nStart);
        aFields.push_back(ThesText::Latin1ToEngine(aText.substr(nStart, nBar == std::string::npos ? std::string::npos : nBar - nStart)));
        if (nBar == std::string::npos)
            break;
        nStart = nBar + 1;
    }
    return aFields;
}
