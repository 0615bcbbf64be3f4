/*
 * Hyphenates words with the fixture dictionaries and checks what the call leaves in the language
 * block: the break map, the alternative spelling with its own map, and the error number. A map
 * entry is the index of the character before a break, counted from 0. The block is reused from
 * call to call, so each expectation has to stand before the next Hyphenate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "lexa_test_util.hxx"

namespace
{
const std::string FIXTURES = LEXA_TEST_DATA;
using Breaks = std::vector<int>;
}

TEST(LexaHyphenate, BreakMapsCountCharactersFromTheCore)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    struct Case { std::string aWord; Breaks aBreaks; const char* pLead; };
    // ba-na-na breaks after characters 1 and 3. In "na\xEFve" the third character takes two bytes
    // in UTF-8, so an index counted in bytes would give 3 where 2 is expected.
    const Case aCases[] = {
        {"banana", {1, 3}, ""},
        {"Banana", {1, 3}, ""},
        {"(banana),", {1, 3}, "("},             // indices count after the leading part
        {"na\xEFve", {2}, ""},                   // UTF-8 patterns, one index per character
        {"apple", {1}, ""},
        {"xyz", {}, ""},
    };
    for (const Case& r : aCases)
    {
        EXPECT_EQ(LEXA_DONE, aLang.Hyphenate(r.aWord)) << r.aWord;
        EXPECT_EQ(r.aBreaks, TestLanguage::Breaks(aLang.pBlock->aHyphMap)) << r.aWord;
        EXPECT_STREQ(r.pLead, aLang.pBlock->aLeading) << r.aWord;
        EXPECT_EQ(0, aLang.pBlock->nStatus & LEXA_STATUS_ALTSPELLING) << r.aWord;
    }
    EXPECT_EQ(LEXA_FAILURE, aLang.Hyphenate(std::string(64, 'a')));
    EXPECT_EQ(LEXA_ERR_TOOLONG, aLang.pBlock->nError);
    EXPECT_EQ(Breaks{}, TestLanguage::Breaks(aLang.pBlock->aHyphMap));
}

TEST(LexaHyphenate, AlternativeSpellingAndItsMap)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 6, 0x40);   // ISO-8859-1 patterns
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    ASSERT_EQ(LEXA_DONE, aLang.Hyphenate("Zucker"));
    // Zuc-ker and its alternative Zuk-ker both break after character 2, as the replacement keeps
    // the length.
    EXPECT_EQ(Breaks{2}, TestLanguage::Breaks(aLang.pBlock->aHyphMap));
    EXPECT_NE(0, aLang.pBlock->nStatus & LEXA_STATUS_ALTSPELLING);
    EXPECT_STREQ("Zukker", aLang.pBlock->aAltWord);
    EXPECT_EQ(Breaks{2}, TestLanguage::Breaks(aLang.pBlock->aAltHyphMap));
    ASSERT_EQ(LEXA_DONE, aLang.Hyphenate("(Zucker)."));   // the parts stay around the alternative
    EXPECT_STREQ("(Zukker).", aLang.pBlock->aAltWord);
    // Still 2 although aAltWord now starts with a parenthesis: this map too counts from the core.
    EXPECT_EQ(Breaks{2}, TestLanguage::Breaks(aLang.pBlock->aAltHyphMap));

    // the next word clears what the last one left
    ASSERT_EQ(LEXA_DONE, aLang.Hyphenate("Stra\xDF" "e"));
    EXPECT_EQ(Breaks{3}, TestLanguage::Breaks(aLang.pBlock->aHyphMap));
    EXPECT_EQ(0, aLang.pBlock->nStatus & LEXA_STATUS_ALTSPELLING);
    EXPECT_STREQ("", aLang.pBlock->aAltWord);
    EXPECT_EQ(Breaks{}, TestLanguage::Breaks(aLang.pBlock->aAltHyphMap));
}

TEST(LexaHyphenate, MarksOfActiveListsWin)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    TestUserList aList;
    // The marks ask for ba-nan-a, which is 1 and 4, where the patterns give 1 and 3, so the result
    // shows which source decided.
    aList.Add("ba=nan=a");
    aList.Add("apple");             // without marks the patterns decide
    aLang.aActive[0] = aList.pBlock.get();
    ASSERT_EQ(LEXA_DONE, aLang.Hyphenate("Banana"));
    EXPECT_EQ((Breaks{1, 4}), TestLanguage::Breaks(aLang.pBlock->aHyphMap));
    ASSERT_EQ(LEXA_DONE, aLang.Hyphenate("apple"));
    EXPECT_EQ(Breaks{1}, TestLanguage::Breaks(aLang.pBlock->aHyphMap));

    aLang.aActive[0] = nullptr;     // hidden lists: the patterns again
    ASSERT_EQ(LEXA_DONE, aLang.Hyphenate("banana"));
    EXPECT_EQ((Breaks{1, 3}), TestLanguage::Breaks(aLang.pBlock->aHyphMap));
}

TEST(LexaHyphenate, LanguageWithoutPatternsFails)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "none_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);      // it still spells
    EXPECT_EQ(LEXA_VERIFY_CORRECT, aLang.Verify("banana"));
    // The missing patterns are reported here, by the first call that needs them, and not when the
    // language is opened.
    EXPECT_EQ(LEXA_FAILURE, aLang.Hyphenate("banana"));
    EXPECT_EQ(LEXA_ERR_NODICT, aLang.pBlock->nError);
}
