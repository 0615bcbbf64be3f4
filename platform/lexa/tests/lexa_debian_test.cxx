// The engine with Debian's dictionaries through the data folder's manifests.
#include <gtest/gtest.h>

#include <algorithm>

#include "lexa_test_util.hxx"

namespace
{
const std::string DATA = LEXA_DATA;

bool Contains(const std::vector<std::string>& rList, const std::string& rWord)
{
    return std::find(rList.begin(), rList.end(), rWord) != rList.end();
}
}

TEST(LexaDebian, AmericanAndBritishEnglish)
{
    // The last argument picks the dialect: "colour" is wrong here with 0x80 and correct below with
    // 0x20, from the same manifests.
    TestLanguage aUs(DATA, "en_spl.dat", "en_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aUs.nOpenResult);
    for (const char* pWord : {"house", "color", "running", "Tuesday", "don't"})
        EXPECT_EQ(LEXA_VERIFY_CORRECT, aUs.Verify(pWord)) << pWord;
    for (const char* pWord : {"recieve", "colour", "hte"})
        EXPECT_EQ(LEXA_VERIFY_WRONG_ASK, aUs.Verify(pWord)) << pWord;
    // Alternatives answers for the word verified last, so this call has to come right before it.
    aUs.Verify("recieve");
    EXPECT_TRUE(Contains(aUs.Alternatives(), "receive"));

    TestLanguage aGb(DATA, "en_spl.dat", "en_hyp.dat", 0x10, 0x20);
    ASSERT_EQ(LEXA_DONE, aGb.nOpenResult);
    EXPECT_EQ(LEXA_VERIFY_CORRECT, aGb.Verify("colour"));

    ASSERT_EQ(LEXA_DONE, aUs.Hyphenate("hyphenation"));
    // An entry is the index of the character before the break, counted from 0: hy-phen-ation gives
    // 1 and 5.
    EXPECT_EQ((std::vector<int>{1, 5}), TestLanguage::Breaks(aUs.pBlock->aHyphMap));
}

TEST(LexaDebian, GermanAndSwissGerman)
{
    TestLanguage aDe(DATA, "gr_spl.dat", "gr_hyp.dat", 6, 0x80);
    ASSERT_EQ(LEXA_DONE, aDe.nOpenResult);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and "e" is one.
    for (const char* pWord : {"Haus", "Stra\xDF" "e", "gr\xFCn", "Silbentrennung", "sch\xF6n"})
        EXPECT_EQ(LEXA_VERIFY_CORRECT, aDe.Verify(pWord)) << pWord;
    EXPECT_EQ(LEXA_VERIFY_WRONG_ASK, aDe.Verify("Strasse"));
    aDe.Verify("Hauss");
    EXPECT_TRUE(Contains(aDe.Alternatives(), "Haus"));

    TestLanguage aCh(DATA, "gr_spl.dat", "gr_hyp.dat", 6, 0x40);
    ASSERT_EQ(LEXA_DONE, aCh.nOpenResult);
    EXPECT_EQ(LEXA_VERIFY_CORRECT, aCh.Verify("Strasse"));

    // ISO-8859-1 patterns
    ASSERT_EQ(LEXA_DONE, aDe.Hyphenate("Silbentrennung"));
    // Sil-ben-tren-nung: the breaks follow characters 2, 5 and 9.
    EXPECT_EQ((std::vector<int>{2, 5, 9}), TestLanguage::Breaks(aDe.pBlock->aHyphMap));
    ASSERT_EQ(LEXA_DONE, aDe.Hyphenate("sch\xF6nheit"));
    // Only the presence of a break is checked here, not its position.
    EXPECT_FALSE(TestLanguage::Breaks(aDe.pBlock->aHyphMap).empty());
}
