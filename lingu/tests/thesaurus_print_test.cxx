// The spelling client's thesaurus output on the fixture thesaurus.
#include "thesaurus_test_util.hxx"

#include <thesaurus_print.hxx>

TEST_F(ThesaurusTest, PrintsEveryMeaningOfEveryEntry)
{
    // The answer is 0 when meanings are printed, 1 when the word has no entry and 2 when the
    // language has no data; only 2 leaves the output empty.
    struct Case { uint16_t nLanguage; const char* pWord; int nAnswer; const char* pOutput; };
    // "runs" has to print the same for both languages, although GERMAN lists each entry's own
    // meanings and ENGLISH gets one overview across both entries.
    const Case aCases[] = {
        {GERMAN, "runs", 0,
         "runs\truns\t(noun) runs\truns, diarrhea (generic term)\n"
         "runs\trun\t(verb) run\trun, sprint, dash\n"},
        {ENGLISH, "runs", 0,
         "runs\truns\t(noun) runs\truns, diarrhea (generic term)\n"
         "runs\trun\t(verb) run\trun, sprint, dash\n"},
        {ENGLISH, "glad", 0,
         "glad\tglad\t(adj) glad\tglad, happy (similar term), pleased\n"
         "glad\tglad\t(adj) willing\twilling, ready (related term)\n"},
        {GERMAN, "zebra", 1, "zebra\t-\n"},
        {0x040C, "glad", 2, ""},  // no French data here
    };
    for (const Case& rCase : aCases)
    {
        pBase->SetActualLanguage(rCase.nLanguage);
        testing::internal::CaptureStdout();
        const int nAnswer = PrintThesaurus(*pBase, rCase.pWord);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), rCase.pOutput) << rCase.pWord;
        EXPECT_EQ(nAnswer, rCase.nAnswer) << rCase.pWord;
    }
}
