// The engine's thesaurus on Debian's English and German thesauri, through the data files.
#include "thesaurus_engine_session.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::string DataFolder()
{
    // Without the variable the path starts at the current directory, so the test then has to run
    // from the top of the source tree.
    const char* pSource = std::getenv("VELK_SOURCE_DIR");
    return std::string(pSource ? pSource : ".") + "/platform/lexa/data/";
}

// Whether any meaning of the single-list parse of the word's first headword has the synonym.
bool HasSynonym(ThesSession& rSession, const char* pWord, const std::string& rSynonym, std::string& rHeadword)
{
    ThesLookUp aLookUp(rSession.pDb, pWord);
    // STEMSONLY is a warning, but it still brings headwords: the word itself has no entry while
    // its stem has one. Other warnings count as not found.
    const bool bFound = aLookUp.nResult == RE_RESULT_OK
                        || (aLookUp.nResult == RE_RESULT_WARNING && aLookUp.pList->pStatus->nStatus == RE_STATUS_STEMSONLY);
    // The headword count is tested first because ParseSingle(0) reads pHeadwords[0] without a
    // check.
    if (!bFound || aLookUp.pList->nHeadwords < 1 || aLookUp.ParseSingle(0) < 1)
        return false;
    // Copied out, since the look-up frees its blocks on return. It is set before the search, so
    // the caller sees the headword even when the synonym is missing.
    rHeadword = aLookUp.pList->pHeadwords[0].pText;
    const RE_syn_hdr* pResult = aLookUp.pParser->pResult;
    for (uint16_t i = 0; i < pResult->nMeanings; ++i)
        for (uint16_t k = 0; k < pResult->ppMeanings[i]->nSynonyms; ++k)
            if (rSynonym == pResult->ppMeanings[i]->ppSynonyms[k]->pText)
                return true;
    return false;
}
}

TEST(LexaThesaurusDebian, EnglishAndGermanWordsHaveTheirSynonyms)
{
    // Umlauts are written as single bytes, 0xE4 for "ä", and the synonyms are compared byte by
    // byte.
    struct Case { const char* pFile; uint16_t nDialect; const char* pWord; const char* pHeadword; const char* pSynonym; };
    const Case aCases[] = {
        {"en_the.dat", 0x80, "happy", "happy", "glad"},
        {"en_the.dat", 0x20, "houses", "house", "home"},
        {"gr_the.dat", 0x80, "Haus", "Haus", "Geb\xE4ude"},
        {"gr_the.dat", 0x80, "H\xE4usern", "Haus", "Geb\xE4ude"},
    };
    for (const Case& rCase : aCases)
    {
        // Each case opens its own session, since file and dialect are fixed when the database
        // opens.
        ThesSession aSession(DataFolder(), rCase.pFile, rCase.nDialect);
        ASSERT_EQ(aSession.nOpen, RE_RESULT_OK) << rCase.pFile;
        std::string aHeadword;
        EXPECT_TRUE(HasSynonym(aSession, rCase.pWord, rCase.pSynonym, aHeadword)) << rCase.pWord;
        EXPECT_EQ(aHeadword, rCase.pHeadword) << rCase.pWord;
    }
}

TEST(LexaThesaurusDebian, EnglishOverviewSpansEveryMeaning)
{
    ThesSession aSession(DataFolder(), "en_the.dat", 0x80);
    ASSERT_EQ(aSession.nOpen, RE_RESULT_OK);
    ThesLookUp aLookUp(aSession.pDb, "happy");
    ASSERT_EQ(aLookUp.nResult, RE_RESULT_OK);
    ASSERT_EQ(aLookUp.NewParser(), RE_RESULT_OK);
    // NewParser leaves the headwords unset. The overview takes the whole list, so both the array
    // and its count are handed over before the open.
    aLookUp.pParser->pHeadwords = aLookUp.pList->pHeadwords;
    aLookUp.pParser->nHeadwords = static_cast<uint16_t>(aLookUp.pList->nHeadwords);
    ASSERT_EQ(REetpar2(aLookUp.pParser, RE_REQUEST_OVERVIEW, RE_ACTION_OPEN), RE_RESULT_OK);
    const RE_syn_hdr* pResult = aLookUp.pParser->pResult;
    // At least two meanings make the last one different from the first, and keep nMeanings - 1
    // from going below 0.
    ASSERT_GE(pResult->nMeanings, 2);
    const uint16_t nLast = static_cast<uint16_t>(pResult->nMeanings - 1);
    // The overview is already open, which ReadMeaning needs: it takes the entry reference from the
    // overview's result.
    ASSERT_EQ(aLookUp.ReadMeaning(nLast), RE_RESULT_OK);
    EXPECT_GT(pResult->ppMeanings[nLast]->nSynonyms, 0);
}
