// Languages, spelling and hyphenation through the real engine on small fixture data.
#include "lingu_test_util.hxx"

#include <lingu/spellcheck.hxx>

#include <qel/app.hxx>
#include <qel/intl.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Runs SpellCheck on the fixture data and checks its answers together with the calls that reached
// the engine, as the Lexa journal recorded them. SetUp clears the journal after the checker is
// built, and tests clear it again before a step they want to measure; an empty journal then means
// that the engine was not asked. TearDown stops recording before the fixture's members are
// destroyed, so closing the languages leaves no entries. LinkCounter collects the languages
// reported through the error link.
struct LinkCounter
{
    std::vector<uint16_t> aLanguages;
    DECLARE_LINK(Failed, void*);
};

IMPLEMENT_LINK(LinkCounter, Failed, void*, pArg)
{
    // The pointer is no address: the language code itself travels in its value.
    aLanguages.push_back(uint16_t(reinterpret_cast<uintptr_t>(pArg)));
    return 0;
}

class LinguEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes 0x0407 the system language, which the cache size test and SetActualLanguage(0)
        // rely on.
        aApp.SetAppInternational(International(0x0407));
        pSpell = std::make_unique<SpellCheck>(DirEntry(LINGU_TEST_DATA), DirEntry(aDics.aPath.c_str()));
        LexaJournalEnable(1);
        LexaJournalClear();
    }
    void TearDown() override { LexaJournalEnable(0); }

    Application aApp;
    TempFolder aDics;
    std::unique_ptr<SpellCheck> pSpell;
};
}

TEST_F(LinguEngine, OpensLanguagesWithTheirBlockFields)
{
    EXPECT_FALSE(pSpell->HasError());
    EXPECT_TRUE(pSpell->NewLanguage(LINGU_NO_LANGUAGE));
    EXPECT_TRUE(JournalCalls().empty());

    ASSERT_TRUE(pSpell->NewLanguage(0x0807));
    auto aCalls = JournalCalls();
    ASSERT_EQ(aCalls.size(), 1u);
    // JournalCalls returns copies, so the reference stays good as long as aCalls lives, even after
    // the journal is cleared.
    const LangBlock& r = aCalls[0].aLang;
    EXPECT_EQ(r.nCommand, LEXA_CMD_OPEN);
    EXPECT_EQ(r.nFullMode, 1u);
    EXPECT_EQ(r.nOpened, 1u);
    EXPECT_EQ(r.nLanguage, 6);
    // The dialect is what tells 0x0807 from 0x0407 here: both use language 6 and the same files,
    // but 0x0407 has dialect 0x80.
    EXPECT_EQ(r.nDialect, 0x40u);
    EXPECT_EQ(r.nDialect2, 0x40u);
    EXPECT_EQ(std::string(r.aSplFolder), std::string(LINGU_TEST_DATA) + "/");
    EXPECT_STREQ(r.aHypFolder, r.aSplFolder);
    EXPECT_STREQ(r.aSplFile, "gr_spl.dat");
    EXPECT_STREQ(r.aHypFile, "gr_hyp.dat");
    EXPECT_EQ(pSpell->GetActualLanguage(), 0x0807);

    // Open once: a second NewLanguage makes it current without an engine call.
    LexaJournalClear();
    EXPECT_TRUE(pSpell->NewLanguage(0x0807));
    EXPECT_TRUE(JournalCalls().empty());
    EXPECT_TRUE(pSpell->DelLanguage(0x0807));
    // Closing works once. A language that is closed already, or was never opened, answers false.
    EXPECT_FALSE(pSpell->DelLanguage(0x0807));
    EXPECT_FALSE(pSpell->DelLanguage(0x0409));
}

TEST_F(LinguEngine, CacheSizesGoToTheSystemLanguageAndOneOther)
{
    // Opens a language and returns the cache size sent with the last call. The journal is cleared
    // first so that this call belongs to this language; 0xFFFF means that nothing was sent.
    auto fnCacheOf = [&](uint16_t nLanguage) {
        LexaJournalClear();
        EXPECT_TRUE(pSpell->NewLanguage(nLanguage));
        auto aCalls = JournalCalls();
        return aCalls.empty() ? uint16_t(0xFFFF) : aCalls.back().aLang.nCacheSize;
    };
    EXPECT_EQ(fnCacheOf(0x0407), 0x4000);
    EXPECT_EQ(fnCacheOf(0x0409), 0x4000);
    // 0x0407 has its cache as the system language and 0x0409 took the one other place, so a third
    // language gets 0. Flushing all languages frees that place for 0x040A.
    EXPECT_EQ(fnCacheOf(0x0410), 0);
    pSpell->FlushAllLanguages();
    EXPECT_EQ(fnCacheOf(0x040A), 0x4000);
}

TEST_F(LinguEngine, LanguageErrorsAreReportedOnceUntilReset)
{
    LinkCounter aCounter;
    pSpell->ChgErrorLink(LINK(&aCounter, LinkCounter, Failed));
    // French has no hyphenation file in the fixture folder.
    EXPECT_FALSE(pSpell->NewLanguage(0x040C));
    EXPECT_TRUE(pSpell->HasError());
    EXPECT_EQ(pSpell->GetEngineError(), 0xFFFF);
    // The second failure for the same language still answers false but does not call the link
    // again.
    EXPECT_FALSE(pSpell->NewLanguage(0x040C));
    EXPECT_EQ(aCounter.aLanguages, std::vector<uint16_t>{0x040C});
    pSpell->ResetError();
    EXPECT_FALSE(pSpell->HasError());
    EXPECT_FALSE(pSpell->NewLanguage(0x040C));
    EXPECT_EQ(aCounter.aLanguages.size(), 2u);
    // This is reported although the error was not reset after 0x040C, so the "once" is kept for
    // each language, not for the checker as a whole.
    EXPECT_FALSE(pSpell->NewLanguage(0x1234)); // not in the table
    EXPECT_EQ(aCounter.aLanguages.back(), 0x1234);
    EXPECT_TRUE(JournalCalls().empty());

    EXPECT_TRUE(pSpell->SetActualLanguage(0));
    EXPECT_EQ(pSpell->GetActualLanguage(), 0x0407);
    // A failed switch leaves the current language as it was.
    EXPECT_FALSE(pSpell->SetActualLanguage(0x1234));
    EXPECT_EQ(pSpell->GetActualLanguage(), 0x0407);
}

TEST_F(LinguEngine, DataFolderTooLongForTheBlockIsAnError)
{
    TempFolder aDeep;
    std::string aPath = aDeep.aPath;
    // Each round adds 14 characters, so the path ends between 140 and 153 unless it was longer
    // from the start. Both data files are then created there, so that the length of the path and
    // not a missing file causes the failure.
    while (aPath.size() < 140)
        aPath += "/deeper-folder";
    std::filesystem::create_directories(aPath);
    WriteFile(aPath + "/en_spl.dat", "0 fixture_en\n");
    WriteFile(aPath + "/en_hyp.dat", "0 fixture_hyph.dic\n");
    SpellCheck aSpell{DirEntry(aPath.c_str()), DirEntry(aDics.aPath.c_str())};
    EXPECT_FALSE(aSpell.NewLanguage(0x0409));
    EXPECT_TRUE(aSpell.HasError());
    EXPECT_TRUE(JournalCalls().empty());
}

TEST_F(LinguEngine, SpellsThroughCacheOptionsAndLists)
{
    ASSERT_TRUE(pSpell->SetActualLanguage(0x0409));
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_OK);
    EXPECT_EQ(pSpell->SpellWord("[hello]", 1), SPELL_OK);
    EXPECT_EQ(pSpell->aCore, String("hello"));
    EXPECT_EQ(pSpell->aLeading, String("["));

    // Known now: answered from the cache without the engine.
    LexaJournalClear();
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_OK);
    EXPECT_TRUE(JournalCalls().empty());

    EXPECT_EQ(pSpell->SpellWord("helo", 1), SPELL_WRONG);
    std::vector<std::string> aSugg;
    for (uint16_t n = 0; n < pSpell->aSuggestions.Count(); ++n)
        aSugg.push_back(pSpell->aSuggestions[n]->GetStr());
    EXPECT_NE(std::find(aSugg.begin(), aSugg.end(), "hello"), aSugg.end());

    // SpellWord keeps only the last word's suggestions; SpellQuick keeps the earlier ones
    // (and, the engine answering "ask for alternatives", adds none of its own).
    EXPECT_EQ(pSpell->SpellWord("wrld", 1), SPELL_WRONG);
    uint16_t nOne = pSpell->aSuggestions.Count();
    EXPECT_GT(nOne, 0);
    EXPECT_EQ(pSpell->SpellQuick("helo", 1), SPELL_WRONG);
    EXPECT_EQ(pSpell->aSuggestions.Count(), nOne);
    EXPECT_EQ(pSpell->SpellWord("hous", 1), SPELL_WRONG);
    // "house" in first place shows that the suggestions for "wrld" were dropped, not appended to.
    EXPECT_EQ(std::string(pSpell->aSuggestions[0]->GetStr()), "house");

    // The change-all list wins, also over a word the cache remembers as correct.
    pSpell->aChgAll.Add("hello", "hi", 0x0409);
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_CHANGE_ALL);
    pSpell->aIgnAll.Insert(new String("zzxq"), 0);
    EXPECT_EQ(pSpell->SpellWord("zzxq", 1), SPELL_OK);

    struct Row
    {
        const char* pWord;
        uint16_t nOptions, nAnswer;
    };
    // For "NASAQ" and "abc123" the row without the option comes first, so that an acceptance
    // remembered from the other row cannot hide the refusal.
    const Row aRows[] = {
        {"NASAQ", 0, SPELL_WRONG}, {"NASAQ", SPELL_OPT_CAPITALS, SPELL_OK},
        {"abc123", 0, SPELL_WRONG}, {"abc123", SPELL_OPT_DIGITS, SPELL_OK},
        {"4711", SPELL_OPT_DIGITS, SPELL_OK},
    };
    for (const Row& r : aRows)
    {
        pSpell->nOptions = r.nOptions;
        EXPECT_EQ(pSpell->SpellWord(r.pWord, 1), r.nAnswer) << r.pWord << " " << r.nOptions;
    }
}

TEST_F(LinguEngine, SpellsLatin1WordsInAUtf8Dictionary)
{
    ASSERT_TRUE(pSpell->SetActualLanguage(0x0407));
    // The sharp s is one byte in the word but two in a UTF-8 dictionary, so the word matches only
    // if it is converted on the way.
    EXPECT_EQ(pSpell->SpellWord("Stra\xDF" "e", 1), SPELL_OK);
    EXPECT_EQ(pSpell->SpellWord("Strasse", 1), SPELL_WRONG);
    EXPECT_EQ(pSpell->SpellWord("Haus", 1), SPELL_OK);
    // No language: nothing is reported.
    pSpell->SetActualLanguage(LINGU_NO_LANGUAGE);
    EXPECT_EQ(pSpell->SpellWord("qqqq", 1), SPELL_OK);
}

TEST_F(LinguEngine, HyphenatesWithinTheMinimumLengths)
{
    ASSERT_TRUE(pSpell->SetActualLanguage(0x0409));
    EXPECT_EQ(pSpell->HyphenateWord("banana", 1), 1);
    // The caller asked for a minimum of 1, which is raised to 2.
    EXPECT_EQ(pSpell->GetHyphData().nMinTrail, 2);
    // Positions count from 0 and name the letter before the break: the last break of "ba=na=na"
    // follows the letter at index 3.
    EXPECT_EQ(pSpell->GetHyphData().nPos, 3);
    EXPECT_EQ(pSpell->GetExpHyphenatedWord(), String("ba=na=na"));

    LexaJournalClear();
    EXPECT_EQ(pSpell->HyphenateWord("boa", 2), 0); // too short: no engine call
    EXPECT_TRUE(JournalCalls().empty());

    std::string aLong;
    while (aLong.size() < 70)
        aLong += "ba";
    EXPECT_EQ(pSpell->HyphenateWord(aLong.c_str(), 2), 1);
    // The word has 70 characters and is cut to 63 before it is hyphenated.
    EXPECT_EQ(pSpell->GetHyphData().aWord.Len(), 63);

    // The alternative spelling of a changing break, and the expanded alternative.
    EXPECT_EQ(pSpell->HyphenateWord("zucker", 2), 1);
    EXPECT_TRUE(pSpell->GetHyphData().nFlags & HYPH_FLAG_ALTERNATIVE);
    EXPECT_EQ(pSpell->GetAlternativeWord(), String("zukker"));
    EXPECT_EQ(pSpell->GetExpAlternativeWord(), String("zuk=ker"));

    // Push and pop restore the first word's results.
    pSpell->PushHyphData();
    pSpell->PushHyphData(); // a second push does nothing
    EXPECT_EQ(pSpell->GetSavedCount(), 1);
    // Overwrites the current results, so that the pop has something to bring back.
    EXPECT_EQ(pSpell->HyphenateWord("banana", 2), 1);
    pSpell->PopHyphData();
    EXPECT_EQ(pSpell->GetHyphData().aWord, String("zucker"));
    EXPECT_EQ(pSpell->GetAlternativeWord(), String("zukker"));
    pSpell->PopHyphData(); // nothing saved: nothing happens
    EXPECT_EQ(pSpell->GetHyphData().aWord, String("zucker"));

    EXPECT_TRUE(pSpell->IsHyphAvailable(LINGU_NO_LANGUAGE));
    EXPECT_TRUE(pSpell->IsHyphAvailable(0x0409));
    // 0x040C is in the language table but lacks its hyphenation file; 0x1234 below is not in the
    // table at all. No language, above, counts as available.
    EXPECT_FALSE(pSpell->IsHyphAvailable(0x040C));
    EXPECT_FALSE(pSpell->IsHyphAvailable(0x1234));
}

TEST_F(LinguEngine, AFailedFirstHyphenationTriesAgainWithoutTheUserLists)
{
    ASSERT_TRUE(pSpell->SetActualLanguage(0x0409));
    // Keeps the hyphenation calls only. The journal also holds calls with other commands, such as
    // opening the language, which would spoil the count.
    auto fnHyphenateCalls = [] {
        auto aCalls = JournalCalls();
        std::erase_if(aCalls, [](const LexaJournalEntry& r) { return r.aLang.nCommand != LEXA_CMD_HYPHENATE; });
        return aCalls;
    };
    // Without user lists there is nothing to hide: one call.
    EXPECT_EQ(pSpell->HyphenateWord("xyzzy", 2), 1);
    EXPECT_EQ(fnHyphenateCalls().size(), 1u);

    uint16_t nPos = pSpell->NewDic("mine.dic", 0x0409, 0);
    pSpell->SetActiveDic(nPos);
    ASSERT_TRUE(pSpell->AddWord(nPos, "hello"));
    LexaJournalClear();
    // No fixture pattern breaks "xyzzy": two passes, the second without the lists.
    EXPECT_EQ(pSpell->HyphenateWord("xyzzy", 2), 1);
    auto aCalls = fnHyphenateCalls();
    ASSERT_EQ(aCalls.size(), 2u);
    EXPECT_NE(aCalls[0].aLang.pActiveDics, nullptr);
    // The second pass hides the lists by clearing the head of the buffer, so the entry must be
    // back once the call returns.
    EXPECT_NE(pSpell->GetImpl()->ppActiveDics[0], nullptr) << "lists shown again";
    // The second call saw an empty buffer head; the block points at the same buffer.
    EXPECT_EQ(aCalls[1].aLang.pActiveDics, aCalls[0].aLang.pActiveDics);
}

TEST_F(LinguEngine, AnOpenTheEngineRefusesIsTriedAgainWithoutTheLink)
{
    TempFolder aData;
    // The data files exist but name dictionaries that do not, so the checker's own file check
    // passes and the refusal comes from the engine.
    WriteFile(aData.File("en_spl.dat"), "0 no_such_dictionary\n");
    WriteFile(aData.File("en_hyp.dat"), "0 no_such_patterns.dic\n");
    SpellCheck aSpell{DirEntry(aData.aPath.c_str()), DirEntry(aDics.aPath.c_str())};
    LinkCounter aCounter;
    aSpell.ChgErrorLink(LINK(&aCounter, LinkCounter, Failed));
    EXPECT_FALSE(aSpell.NewLanguage(0x0409));
    EXPECT_TRUE(aSpell.HasError());
    EXPECT_EQ(aSpell.GetEngineError(), LEXA_ERR_NODICT);
    EXPECT_EQ(aSpell.GetCurrentBlock(), nullptr);
    EXPECT_FALSE(aSpell.NewLanguage(0x0409));
    // Unlike a missing data file, an engine refusal is not remembered: each NewLanguage makes a
    // new open call, and the error link stays silent.
    EXPECT_EQ(JournalCalls().size(), 2u) << "opened again";
    EXPECT_TRUE(aCounter.aLanguages.empty());
}
