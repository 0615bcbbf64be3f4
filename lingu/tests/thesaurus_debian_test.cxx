// Thesaurus look-ups through libverbo312 and the real engine on Debian's English and German
// thesauri, through the engine's own data files.
#include "thesaurus_test_util.hxx"

namespace
{
// Moves through the meanings with SetMeaning, because GetSynonyms holds the texts of the current
// meaning only. The meaning found, or else the last one, stays current for the caller.
bool AnyMeaningHas(Thesaurus& rThes, const std::string& rSynonym)
{
    for (uint16_t m = 0; m < rThes.GetMeanings().Count(); ++m)
    {
        rThes.SetMeaning(m);
        for (const std::string& rText : ToTexts(rThes.GetSynonyms()))
            if (rText == rSynonym)
                return true;
    }
    return false;
}
}

TEST_F(ThesaurusTest, DebianEnglishAndGerman)
{
    pBase = MakeBase(SourceDir() + "/platform/lexa/data");
    struct Case { uint16_t nLanguage; const char* pWord; const char* pEntry; const char* pSynonym; };
    // The synonyms carry their annotation as CreaSynonymLst builds it: "glad" annotated with
    // "related term" is expected as "glad (related term)". For "houses" the first entry has to be
    // the stem "house", since pEntry is compared with entry 0.
    const Case aCases[] = {
        {ENGLISH, "happy", "happy", "glad (related term)"},
        {0x0809, "houses", "house", "home"},
        {GERMAN, "H\xE4usern", "Haus", "Geb\xE4ude (Oberbegriff)"},
        {0x0807, "Haus", "Haus", "Heim"},
    };
    for (const Case& rCase : aCases)
    {
        auto pThes = Make(rCase.nLanguage);
        ASSERT_FALSE(pThes->HasError()) << rCase.pWord;
        ASSERT_TRUE(pThes->LookUp(rCase.pWord)) << rCase.pWord;
        ASSERT_GE(pThes->GetEntries().Count(), 1);
        EXPECT_STREQ(pThes->GetEntries()[0]->GetStr(), rCase.pEntry);
        EXPECT_GE(pThes->GetMeanings().Count(), 1);
        EXPECT_TRUE(AnyMeaningHas(*pThes, rCase.pSynonym)) << rCase.pWord;
    }
}
