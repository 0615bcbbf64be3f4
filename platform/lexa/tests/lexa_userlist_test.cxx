/*
 * Checks how hyphen marks are taken out of a word and put back, and how user lists are created,
 * filled, listed and emptied through IPusr. The mark tests call IPstrip and IPinsert directly on
 * local buffers. The list tests each create a TestUserList of their own, so no words pass from one
 * test to another. Where a call is refused, the tests look at two things: LEXA_FAILURE as the
 * answer and the reason left in the block's nError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lexa_test_util.hxx"

// The cases put the mark inside, first, last and doubled, and include a word without marks and an
// empty one.
TEST(LexaMarks, StripAndInsertRoundTrip)
{
    const char* aCases[] = {"Zuk=ker", "=lead", "trail=", "a==b", "plain", "", "x=y=z"};
    for (const char* pCase : aCases)
    {
        char aWord[64];
        std::strcpy(aWord, pCase);
        // Left unset on purpose of the check: IPstrip has to write the count even where it finds
        // no mark, or "plain" would fail below.
        HyphMarks aMarks;
        IPstrip(aWord, &aMarks, '=');
        EXPECT_EQ(nullptr, std::strchr(aWord, '=')) << pCase;
        EXPECT_EQ(std::strchr(pCase, '=') != nullptr, aMarks.nCount != 0) << pCase;
        IPinsert(aWord, &aMarks, '=');
        EXPECT_STREQ(pCase, aWord);
    }
}

TEST(LexaMarks, BadMarksDoNotOverrun)
{
    char aWord[16] = "abc";
    HyphMarks aMarks = {};
    // Only position 1 lies within "abc", so one mark goes in, after the "a". The entries at 900
    // have to be passed over, and the count can't be taken as the number of entries to read.
    aMarks.nCount = 0xFFFFFFFF;          // more than the record holds
    for (auto& r : aMarks.aPos)
        r = 900;                          // beyond the word
    aMarks.aPos[0] = 1;
    IPinsert(aWord, &aMarks, '=');
    EXPECT_STREQ("a=bc", aWord);

    char aPlain[8] = "a=b";
    // aMarks still holds the huge count from above, so the 0 below shows that IPstrip resets the
    // record even when it strips nothing.
    IPstrip(aPlain, &aMarks, '\0');       // no mark character: nothing to strip
    EXPECT_STREQ("a=b", aPlain);
    EXPECT_EQ(0u, aMarks.nCount);
}

TEST(LexaUserList, CreateAddListDeleteKeepsOrderAndMarks)
{
    TestUserList aList;
    ASSERT_EQ(LEXA_USR_OK, aList.nCreateResult);
    EXPECT_EQ('=', aList.pBlock->cHyphMark);

    EXPECT_EQ(LEXA_USR_OK, aList.Add("Velk=of=fice"));
    EXPECT_EQ(LEXA_USR_OK, aList.Add("zebra"));
    EXPECT_EQ(LEXA_USR_OK, aList.Add("apple", true));
    EXPECT_EQ(LEXA_USR_OK, aList.Add("zebra"));      // again: still once
    // The words come in the order they were added, not sorted: "zebra" stays before "apple".
    EXPECT_EQ((std::vector<std::string>{"Velk=of=fice", "zebra", "apple"}), aList.List());

    // The first delete takes the word out, so the second finds nothing and leaves the reason in
    // nError. The words around it keep their order and marks.
    EXPECT_EQ(LEXA_USR_OK, aList.Delete("zebra"));
    EXPECT_EQ(LEXA_FAILURE, aList.Delete("zebra"));
    EXPECT_EQ(LEXA_USR_ERR_NOTFOUND, aList.pBlock->nError);
    EXPECT_EQ((std::vector<std::string>{"Velk=of=fice", "apple"}), aList.List());
}

TEST(LexaUserList, ListingDeliversFlagsAndEndsWithFailure)
{
    TestUserList aList;
    aList.Add("neg", true);
    char aEmpty[1] = {0};
    UserListBlock& r = *aList.pBlock;
    r.nCommand = LEXA_USR_START_LIST;
    ASSERT_EQ(LEXA_USR_OK, IPusr(aEmpty, 0, 0, &r));
    // Set once for two calls: the first delivers the only word with its negative flag, the second
    // meets the end, fails and empties aWord.
    r.nCommand = LEXA_USR_NEXT_WORD;
    ASSERT_EQ(LEXA_USR_OK, IPusr(aEmpty, 0, 0, &r));
    EXPECT_STREQ("neg", r.aWord);
    EXPECT_EQ(1u, r.nNegative);
    EXPECT_EQ(LEXA_FAILURE, IPusr(aEmpty, 0, 0, &r));
    EXPECT_EQ(LEXA_USR_ERR_END, r.nError);
    EXPECT_STREQ("", r.aWord);
    r.nCommand = LEXA_USR_END_LIST;
    EXPECT_EQ(LEXA_USR_OK, IPusr(aEmpty, 0, 0, &r));
    r.nCommand = LEXA_USR_NEXT_WORD;    // after the end: not listing
    EXPECT_EQ(LEXA_FAILURE, IPusr(aEmpty, 0, 0, &r));
}

TEST(LexaUserList, RefusesBadCallsWithAnErrorNumber)
{
    // a block that was never created, and one whose list was discarded
    UserListBlock aRaw = {};
    char aWord[8] = "word";
    aRaw.nCommand = LEXA_USR_ADD;
    EXPECT_EQ(LEXA_FAILURE, IPusr(aWord, 4, 0, &aRaw));
    EXPECT_EQ(LEXA_USR_ERR_NOTCREATED, aRaw.nError);
    // Without a block there is nowhere to put an error number, so only the answer can be checked.
    EXPECT_EQ(LEXA_FAILURE, IPusr(aWord, 4, 0, nullptr));

    TestUserList aList;
    UserListBlock& r = *aList.pBlock;
    // No letters, a negative length and no text at all: each is a bad word.
    struct { const char* pWord; int16_t nLen; } aBad[] = {{"", 0}, {"word", -1}, {nullptr, 4}};
    for (const auto& rCase : aBad)
    {
        std::string aText = rCase.pWord ? rCase.pWord : "";
        r.nCommand = LEXA_USR_ADD;
        EXPECT_EQ(LEXA_FAILURE, IPusr(rCase.pWord ? aText.data() : nullptr, rCase.nLen, 0, &r));
        EXPECT_EQ(LEXA_USR_ERR_BADWORD, r.nError);
    }
    std::string aLong(LEXA_USR_MAX_WORD + 1, 'a');
    EXPECT_EQ(LEXA_FAILURE, aList.Add(aLong));
    r.nCommand = 99;
    EXPECT_EQ(LEXA_FAILURE, IPusr(aWord, 4, 0, &r));
    EXPECT_EQ(LEXA_USR_ERR_BADCOMMAND, r.nError);

    // a length longer than the text stops at its end
    r.nCommand = LEXA_USR_ADD;
    // This call goes round Add, so no IPstrip sets the marks for "word"; they are cleared by hand.
    r.aMarks.nCount = 0;
    EXPECT_EQ(LEXA_USR_OK, IPusr(aWord, 100, 0, &r));
    // The list holds just this one word, so none of the refused ones got in.
    EXPECT_EQ(std::vector<std::string>{"word"}, aList.List());
}

TEST(LexaUserList, LongestWordWithManyMarksFitsTheListedField)
{
    TestUserList aList;
    std::string aWord;
    for (int i = 0; i < 100; ++i)
        aWord += "ab=";
    // The letters alone reach LEXA_USR_MAX_WORD, and the 100 marks come on top. The limit
    // therefore has to count the stripped word, while the listed text is 100 characters longer
    // than the limit.
    aWord += std::string(LEXA_USR_MAX_WORD - 200, 'c');   // 200 letters, 100 marks
    ASSERT_EQ(LEXA_USR_OK, aList.Add(aWord));
    const std::vector<std::string> aListed = aList.List();
    ASSERT_EQ(1u, aListed.size());
    EXPECT_EQ(aWord, aListed[0]);
}
