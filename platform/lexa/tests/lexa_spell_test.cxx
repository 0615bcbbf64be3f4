/*
 * Drives the spelling entry through its life: opening, verdicts, alternatives, user lists and
 * closing, then the journal that records the calls. Results come back in the language block, which
 * the next call overwrites, so checks directly follow the call they belong to. Alternatives refer
 * to the word verified last. User lists take part only while their blocks are in aActive, and the
 * tests change those slots between calls to show that each call reads them anew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "lexa_test_util.hxx"

namespace
{
const std::string FIXTURES = LEXA_TEST_DATA;

bool Contains(const std::vector<std::string>& rList, const std::string& rWord)
{
    return std::find(rList.begin(), rList.end(), rWord) != rList.end();
}
}

TEST(LexaOpen, FailuresLeaveAnErrorNumberAndNoState)
{
    struct Case { const char* pName; std::string aFolder; const char* pFile; uint32_t nDialect; uint16_t nError; };
    // The first two rows have no manifest to read; the third has one, but no line in it serves
    // dialect 0x01. The error numbers keep these cases apart.
    const Case aCases[] = {
        {"missing manifest", FIXTURES, "none_spl.dat", 0x80, LEXA_ERR_NOFILE},
        {"missing folder", "/nonexistent", "fx_spl.dat", 0x80, LEXA_ERR_NOFILE},
        {"dialect without a line", FIXTURES, "fx_spl.dat", 0x01, LEXA_ERR_NODICT},
    };
    for (const Case& r : aCases)
    {
        TestLanguage aLang(r.aFolder, r.pFile, "fx_hyp.dat", 0x10, r.nDialect);
        EXPECT_EQ(LEXA_FAILURE, aLang.nOpenResult) << r.pName;
        EXPECT_EQ(r.nError, aLang.pBlock->nError) << r.pName;
        EXPECT_EQ(nullptr, aLang.pBlock->pEngine) << r.pName;
        // Verify replaces the error number of the failed open, so that one had to be checked
        // first.
        EXPECT_EQ(LEXA_FAILURE, aLang.Verify("apple")) << r.pName;
        EXPECT_EQ(LEXA_ERR_NOTOPEN, aLang.pBlock->nError) << r.pName;
    }
}

TEST(LexaOpen, UnterminatedFolderFieldIsRefused)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    LangBlock& r = *aLang.pBlock;
    // No terminator is left inside the field. The open must then fail as if the file were missing,
    // and not read on into the fields behind it.
    std::memset(r.aSplFolder, 'a', sizeof(r.aSplFolder));   // a folder text that filled its field
    r.nCommand = LEXA_CMD_OPEN;
    char aEmpty[1] = {0};
    EXPECT_EQ(LEXA_FAILURE, ICspl(aEmpty, &r));
    EXPECT_EQ(LEXA_ERR_NOFILE, r.nError);
}

TEST(LexaOpen, CloseTwiceAndUnknownCommands)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    LangBlock& r = *aLang.pBlock;
    char aEmpty[1] = {0};
    r.nCommand = 42;
    EXPECT_EQ(LEXA_FAILURE, ICspl(aEmpty, &r));
    EXPECT_EQ(LEXA_ERR_BADCOMMAND, r.nError);

    // The copy keeps the old pEngine value and is used only after the original has been closed, so
    // the engine has to recognise a pointer to state that is gone.
    LangBlock aCopy = r;                  // a copy of an open block does not share its state
    r.nCommand = LEXA_CMD_CLOSE;
    EXPECT_EQ(LEXA_DONE, ICspl(aEmpty, &r));
    // The first close ended the state, so the second finds nothing open and fails.
    EXPECT_EQ(LEXA_FAILURE, ICspl(aEmpty, &r));
    aCopy.nCommand = LEXA_CMD_VERIFY;
    char aWord[8] = "apple";
    EXPECT_EQ(LEXA_FAILURE, ICspl(aWord, &aCopy));
    EXPECT_EQ(LEXA_FAILURE, ICspl(aWord, nullptr));
}

TEST(LexaVerify, VerdictsAndSplitParts)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    struct Case { std::string aWord; uint16_t nResult; uint16_t nErrorBits; const char* pLead; const char* pTrail; };
    // Verdict and error number say different things: "appel" is merely unknown and leaves 0, while
    // "badword" gets the same verdict with LEXA_ERR_FLAGGED. Punctuation is split off before the
    // lookup and returned in the two side fields, so "(apple)," is judged as "apple".
    const Case aCases[] = {
        {"apple", LEXA_VERIFY_CORRECT, 0, "", ""},
        {"Apple", LEXA_VERIFY_CORRECT, 0, "", ""},
        {"APPLE", LEXA_VERIFY_CORRECT, 0, "", ""},
        {"london", LEXA_VERIFY_WRONG_ASK, 0, "", ""},
        {"appel", LEXA_VERIFY_WRONG_ASK, 0, "", ""},
        {"(apple),", LEXA_VERIFY_CORRECT, 0, "(", "),"},
        {"\"banana!\"", LEXA_VERIFY_CORRECT, 0, "\"", "!\""},
        {"e.g.", LEXA_VERIFY_CORRECT, 0, "", ""},          // an abbreviation keeps its full stop
        {"apple.", LEXA_VERIFY_CORRECT, 0, "", "."},
        {"caf\xE9", LEXA_VERIFY_CORRECT, 0, "", ""},        // Latin-1 in, UTF-8 dictionary
        {"na\xEFve", LEXA_VERIFY_CORRECT, 0, "", ""},
        {"irregardless", LEXA_VERIFY_CONDITIONAL, LEXA_ERR_CONDITIONAL, "", ""},
        {"badword", LEXA_VERIFY_WRONG_ASK, LEXA_ERR_FLAGGED, "", ""},
        {"colour", LEXA_VERIFY_WRONG_ASK, 0, "", ""},       // the American dialect
        {"...", LEXA_VERIFY_CORRECT_NOCACHE, 0, "", ""},
    };
    for (const Case& r : aCases)
    {
        EXPECT_EQ(r.nResult, aLang.Verify(r.aWord)) << r.aWord;
        EXPECT_EQ(r.nErrorBits, aLang.pBlock->nError) << r.aWord;
        EXPECT_STREQ(r.pLead, aLang.pBlock->aLeading) << r.aWord;
        EXPECT_STREQ(r.pTrail, aLang.pBlock->aTrailing) << r.aWord;
    }
    EXPECT_EQ(LEXA_FAILURE, aLang.Verify(std::string(65, 'a')));
    EXPECT_EQ(LEXA_ERR_TOOLONG, aLang.pBlock->nError);
}

TEST(LexaVerify, DialectsAndNonUnicodeDictionary)
{
    TestLanguage aGb(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x20);
    ASSERT_EQ(LEXA_DONE, aGb.nOpenResult);
    // The same word is wrong under dialect 0x80 in the table above.
    EXPECT_EQ(LEXA_VERIFY_CORRECT, aGb.Verify("colour"));
    EXPECT_EQ(LEXA_VERIFY_WRONG_ASK, aGb.Verify("color"));

    TestLanguage aDe(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 6, 0x40);   // ISO-8859-1 dictionary
    ASSERT_EQ(LEXA_DONE, aDe.nOpenResult);
    EXPECT_EQ(LEXA_VERIFY_CORRECT, aDe.Verify("Stra\xDF" "e"));
    EXPECT_EQ(LEXA_VERIFY_CORRECT, aDe.Verify("gr\xFCn"));
    EXPECT_EQ(LEXA_VERIFY_WRONG_ASK, aDe.Verify("Strasse"));
}

TEST(LexaAlternatives, FilledForTheLastVerifiedWord)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    // Must run before any Verify on this language, since it checks the answer when there is no
    // word yet.
    EXPECT_TRUE(aLang.Alternatives().empty());
    EXPECT_EQ(LEXA_ERR_NOWORD, aLang.pBlock->nError);       // nothing verified yet

    // The parentheses are not part of the word looked up, so the suggestion is expected without
    // them.
    ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("(appel)"));
    std::vector<std::string> aAlt = aLang.Alternatives();
    EXPECT_TRUE(Contains(aAlt, "apple"));
    ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("cafe"));
    aAlt = aLang.Alternatives();
    EXPECT_TRUE(Contains(aAlt, "caf\xE9"));                 // back in Latin-1
    EXPECT_LE(aAlt.size(), 20u);
    // every alternative lies inside the text area
    for (uint16_t i = 0; i < aLang.pBlock->nAlternatives; ++i)
        EXPECT_LT(aLang.pBlock->aAltOffset[i] + std::strlen(aLang.pBlock->aAltText + aLang.pBlock->aAltOffset[i]),
                  sizeof(aLang.pBlock->aAltText));

    // Even a correct word resets the count; otherwise a caller could read suggestions that belong
    // to "cafe".
    aLang.Verify("apple");                                  // a new verify forgets the old ones
    EXPECT_EQ(0, aLang.pBlock->nAlternatives);

    // a conditional word comes with its alternatives, for callers that refuse it
    ASSERT_EQ(LEXA_VERIFY_CONDITIONAL, aLang.Verify("alright"));
    // Verify alone has filled these, with no call to Alternatives in between. The assertion stops
    // the test before the text is read if there are none.
    ASSERT_GT(aLang.pBlock->nAlternatives, 0);
    EXPECT_STREQ("all right", aLang.pBlock->aAltText);
}

TEST(LexaAlternatives, RepeatedWordsFollowTheListsOfEachCall)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("appel"));
    const std::vector<std::string> aFirst = aLang.Alternatives();
    ASSERT_TRUE(Contains(aFirst, "apple"));

    // a word rejected since the last time is no longer offered, the others still are
    TestUserList aNegative;
    aNegative.Add("apple", true);
    aLang.aActive[0] = aNegative.pBlock.get();
    ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("appel"));
    std::vector<std::string> aWithout = aFirst;
    // Erasing is valid because the assertion above proved that "apple" is there. Comparing whole
    // vectors also checks that the order stays and that no other word moves up into the gap.
    aWithout.erase(std::find(aWithout.begin(), aWithout.end(), "apple"));
    EXPECT_EQ(aWithout, aLang.Alternatives());
    // Taken out again, so that the last comparison can expect "apple" back in the answer.
    aLang.aActive[0] = nullptr;

    // many other wrong words in between: the same answer as the first time
    for (int i = 0; i < 100; ++i)
    {
        // Gives 100 different words, from "zqaa" for 0 to "zqvd" for 99, so none of them repeats
        // an earlier question.
        const std::string aWord = std::string("zq") + char('a' + i % 26) + char('a' + i / 26);
        ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify(aWord)) << aWord;
        aLang.Alternatives();
    }
    ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("appel"));
    EXPECT_EQ(aFirst, aLang.Alternatives());
}

TEST(LexaVerify, ActiveUserLists)
{
    TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    ASSERT_EQ(LEXA_DONE, aLang.nOpenResult);
    TestUserList aPositive, aNegative, aGerman;
    // The '=' is a hyphen mark and not part of the word, which is looked up below as "velkoffice".
    aPositive.Add("velk=office");
    aPositive.Add("banana");
    aNegative.Add("banana", true);
    aNegative.Add("aple", true);
    // Entered for language 6, while aLang was opened with 0x10, so the entry must not count there.
    aGerman.Add("wunderbar", false, 6);

    // hidden lists are not consulted
    EXPECT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("velkoffice"));

    aLang.aActive[0] = aPositive.pBlock.get();
    aLang.aActive[1] = aNegative.pBlock.get();
    aLang.aActive[2] = aGerman.pBlock.get();
    struct Case { const char* pWord; uint16_t nResult; uint16_t nErrorBits; };
    // Capitals may be added to a listed word as a first letter or throughout; "vElkoffice" is
    // neither and stays unknown. "banana" is in the dictionary and in the positive list of slot 0,
    // yet the negative list in slot 1 outranks both.
    const Case aCases[] = {
        {"velkoffice", LEXA_VERIFY_CORRECT_NOCACHE, 0},
        {"Velkoffice", LEXA_VERIFY_CORRECT_NOCACHE, 0},
        {"VELKOFFICE", LEXA_VERIFY_CORRECT_NOCACHE, 0},
        {"vElkoffice", LEXA_VERIFY_WRONG_ASK, 0},
        {"banana", LEXA_VERIFY_WRONG_ASK, LEXA_ERR_FLAGGED},    // a negative list wins
        {"wunderbar", LEXA_VERIFY_WRONG_ASK, 0},                // a list of another language
    };
    for (const Case& r : aCases)
    {
        EXPECT_EQ(r.nResult, aLang.Verify(r.pWord)) << r.pWord;
        EXPECT_EQ(r.nErrorBits, aLang.pBlock->nError) << r.pWord;
    }
    ASSERT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("apl"));
    EXPECT_FALSE(Contains(aLang.Alternatives(), "aple"));       // never suggest a rejected word

    // a discarded list left in the buffer is skipped, not followed
    {
        // Slot 3 points to freed memory from the end of this scope until aStale replaces it, so no
        // Verify may come in between.
        TestUserList aGone;
        aGone.Add("zzyzx");
        aLang.aActive[3] = aGone.pBlock.get();
        EXPECT_EQ(LEXA_VERIFY_CORRECT_NOCACHE, aLang.Verify("zzyzx"));
    }
    UserListBlock aStale = {};
    aLang.aActive[3] = &aStale;
    // The word was known only through the discarded list, so it is wrong again.
    EXPECT_EQ(LEXA_VERIFY_WRONG_ASK, aLang.Verify("zzyzx"));

    // a buffer with all 20 slots taken is read no further than its slots
    for (auto& rSlot : aLang.aActive)
        rSlot = aPositive.pBlock.get();
    EXPECT_EQ(LEXA_VERIFY_CORRECT_NOCACHE, aLang.Verify("velkoffice"));
}

TEST(LexaJournal, RecordsTheBlockAsHandedIn)
{
    LexaJournalEnable(1);
    // The journal is shared by the whole process; without clearing it, calls recorded earlier
    // would shift the entry numbers used below.
    LexaJournalClear();
    {
        // Both objects must go out of scope while the journal is still on, because their
        // destructors make the last two calls. The list goes first, being declared last, so its
        // discard precedes the close.
        TestLanguage aLang(FIXTURES, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
        aLang.Verify("apple.");
        TestUserList aList;
        aList.Add("word", true);
    }
    LexaJournalEnable(0);
    ASSERT_EQ(6u, LexaJournalCount());   // open, verify, create, add, discard, close
    LexaJournalEntry aEntry;
    ASSERT_EQ(1, LexaJournalGet(0, &aEntry));
    EXPECT_STREQ("ICspl", aEntry.aEntry);
    EXPECT_EQ(LEXA_CMD_OPEN, aEntry.aLang.nCommand);
    EXPECT_EQ(0x4000, aEntry.aLang.nCacheSize);
    EXPECT_EQ(0x80u, aEntry.aLang.nDialect2);
    EXPECT_EQ(nullptr, aEntry.aLang.pEngine);       // as handed in, before the engine filled it
    EXPECT_EQ(LEXA_DONE, aEntry.nResult);
    ASSERT_EQ(1, LexaJournalGet(1, &aEntry));
    EXPECT_STREQ("apple.", aEntry.aWord);
    EXPECT_EQ(1, aEntry.aLang.bHasFullStop);
    EXPECT_EQ(0u, aEntry.aLang.nFullMode);
    // Entry 2 is the create that TestUserList makes by itself, so the add is number 3.
    ASSERT_EQ(1, LexaJournalGet(3, &aEntry));
    EXPECT_STREQ("IPusr", aEntry.aEntry);
    EXPECT_EQ(LEXA_USR_ADD, aEntry.aUser.nCommand);
    EXPECT_EQ(1u, aEntry.aUser.nNegative);
    EXPECT_EQ(4, aEntry.nLen);
    // Entries are numbered from 0, so the count itself is the first number refused.
    EXPECT_EQ(0, LexaJournalGet(6, &aEntry));

    // a full journal keeps the newest calls
    LexaJournalEnable(1);
    LexaJournalClear();
    UserListBlock aRaw = {};
    aRaw.nCommand = LEXA_USR_ADD;       // on a list never created: refused, but recorded
    for (uint32_t i = 0; i < LEXA_JOURNAL_SIZE + 5; ++i)
    {
        std::string aWord = std::to_string(i);
        // The length stays 1 for longer numbers too, which does no harm: the call is refused
        // anyway, and the only word checked below has one character.
        IPusr(aWord.data(), 1, 0, &aRaw);
    }
    LexaJournalEnable(0);
    ASSERT_EQ(LEXA_JOURNAL_SIZE, LexaJournalCount());
    ASSERT_EQ(1, LexaJournalGet(0, &aEntry));
    // Five calls more than the journal holds push out "0" to "4", and entry 0 is then the oldest
    // one kept.
    EXPECT_STREQ("5", aEntry.aWord);
}
