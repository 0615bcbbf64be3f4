// Thesaurus look-ups through libverbo312 and the real engine, on the engine's small fixture
// thesaurus, which every language's data file in the test data folder names.
#include "thesaurus_test_util.hxx"

namespace
{
// Keeps the language of each error call, so a test can check how often the link was called as well
// as its argument.
struct LinkCounter
{
    std::vector<uint16_t> aLanguages;
    DECLARE_LINK(Failed, void*);
};

// The language is packed into the pointer value itself, so the pointer is turned back into a
// number and must not be dereferenced.
IMPLEMENT_LINK(LinkCounter, Failed, void*, pArg)
{
    aLanguages.push_back(uint16_t(reinterpret_cast<uintptr_t>(pArg)));
    return 0;
}
}

// GERMAN isn't one of UsesOverview's languages, so PrepareType1 parses one headword at a time.
// ParseMngs doesn't run on this path, which is why the parsed meaning stays THES_NO_MEANING.
TEST_F(ThesaurusTest, SingleListGivesEveryMeaningWithTheEntry)
{
    auto pThes = Make(GERMAN);
    ASSERT_FALSE(pThes->HasError());
    ASSERT_TRUE(pThes->LookUp("happy"));
    EXPECT_EQ(ToTexts(pThes->GetEntries()), (Texts{"happy"}));
    EXPECT_EQ(ToTexts(pThes->GetMeanings()), (Texts{"(adj) happy", "(adj) felicitous", "(adj) lucky"}));
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()),
              (Texts{"happy", "glad (similar term)", "joyful", "cheerful (related term)"}));
    EXPECT_EQ(pThes->GetParsedMeaning(), THES_NO_MEANING);
    // Every meaning's synonyms came with the entry.
    EXPECT_EQ(pThes->GetBlocks().pParser->pResult->ppMeanings[2]->nSynonyms, 2);

    // An annotation that starts with '*' follows its synonym directly.
    pThes->SetMeaning(2);
    EXPECT_EQ(pThes->GetCurrentMeaning(), 2);
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()), (Texts{"lucky", "charmed*rare"}));

    // A word and its stem: two entries, the second one's meanings on request.
    ASSERT_TRUE(pThes->LookUp("runs"));
    EXPECT_EQ(ToTexts(pThes->GetEntries()), (Texts{"runs", "run"}));
    EXPECT_EQ(ToTexts(pThes->GetMeanings()), (Texts{"(noun) runs"}));
    // SetEntry drops the parser and parses the second headword, so the meanings of "runs" are
    // replaced, not extended.
    pThes->SetEntry(1);
    EXPECT_EQ(ToTexts(pThes->GetMeanings()), (Texts{"(verb) run"}));
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()), (Texts{"run", "sprint", "dash"}));
}

// ENGLISH goes through PrepareType2: the overview brings the meanings, and ParseMngs reads the
// synonyms of meaning 0 at once. That is why the parsed meaning is 0 before SetMeaning is called.
TEST_F(ThesaurusTest, OverviewReadsTheSynonymsOfEachMeaningFromTheEngine)
{
    auto pThes = Make(ENGLISH);
    ASSERT_TRUE(pThes->LookUp("glad"));
    EXPECT_EQ(ToTexts(pThes->GetMeanings()), (Texts{"(adj) glad", "(adj) willing"}));
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()), (Texts{"glad", "happy (similar term)", "pleased"}));
    EXPECT_EQ(pThes->GetParsedMeaning(), 0);

    pThes->SetMeaning(1);
    EXPECT_EQ(pThes->GetParsedMeaning(), 1);
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()), (Texts{"willing", "ready (related term)"}));
    // Only one meaning's synonyms are held in the engine at a time.
    const RE_syn_hdr* pResult = pThes->GetBlocks().pParser->pResult;
    EXPECT_EQ(pResult->ppMeanings[0]->nSynonyms, 0);
    EXPECT_EQ(pResult->ppMeanings[1]->nSynonyms, 2);

    // The overview spans every entry's meanings.
    ASSERT_TRUE(pThes->LookUp("runs"));
    EXPECT_EQ(ToTexts(pThes->GetMeanings()), (Texts{"(noun) runs", "(verb) run"}));
    pThes->SetEntry(1);
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()), (Texts{"run", "sprint", "dash"}));
}

// One Thesaurus serves all the rows, so a row without a match also checks that the entries of the
// row before it are gone.
TEST_F(ThesaurusTest, LookUpTakesTheCoreOfTheWord)
{
    struct Case { const char* pWord; bool bFound; const char* pCore; uint16_t nListStatus; Texts aEntries; };
    // The core ends before the first '*': "glad*ly" gives "glad", "hap*py" gives "hap", and
    // "*happy" gives an empty word, which the engine answers with RE_STATUS_BADWORD. A word that
    // isn't found is no error, so HasError has to stay false in those rows too.
    const Case aCases[] = {
        {"[happy]", true, "happy", 0, {"happy"}},
        {"glad*ly", true, "glad", 0, {"glad"}},
        // Found through its stem only: a warning, and the stem's entry is listed and parsed.
        {"Stra\xDF" "en", true, "Stra\xDF" "en", RE_STATUS_STEMSONLY, {"stra\xDF" "e"}},
        {"zebra", false, "zebra", RE_STATUS_NOMATCH, {}},
        {"hap*py", false, "hap", RE_STATUS_NOMATCH, {}},
        {"*happy", false, "", RE_STATUS_BADWORD, {}},
    };
    auto pThes = Make(GERMAN);
    for (const Case& rCase : aCases)
    {
        EXPECT_EQ(pThes->LookUp(rCase.pWord), rCase.bFound) << rCase.pWord;
        EXPECT_STREQ(pThes->GetCore().GetStr(), rCase.pCore) << rCase.pWord;
        EXPECT_EQ(pThes->GetListStatus(), rCase.nListStatus) << rCase.pWord;
        EXPECT_EQ(ToTexts(pThes->GetEntries()), rCase.aEntries) << rCase.pWord;
        EXPECT_FALSE(pThes->HasError()) << rCase.pWord;
    }
    ASSERT_TRUE(pThes->LookUp("Stra\xDF" "en"));
    EXPECT_EQ(ToTexts(pThes->GetMeanings()), (Texts{"(noun) Stra\xDF" "e"}));
    EXPECT_EQ(ToTexts(pThes->GetSynonyms()), (Texts{"Stra\xDF" "e", "Weg", "Gasse (ugs.)"}));

    pThes->LookUp("[happy]");
    EXPECT_STREQ(pThes->GetLeading().GetStr(), "[");
    EXPECT_STREQ(pThes->GetTrailing().GetStr(), "]");
}

// "glad" has a single entry, and its overview holds two meanings, so entry 1 and meaning 2 are the
// first positions out of range.
TEST_F(ThesaurusTest, PositionsBeyondTheListsChangeNothing)
{
    for (uint16_t nLanguage : {GERMAN, ENGLISH})
    {
        auto pThes = Make(nLanguage);
        ASSERT_TRUE(pThes->LookUp("glad"));
        const Texts aMeanings = ToTexts(pThes->GetMeanings());
        const Texts aSynonyms = ToTexts(pThes->GetSynonyms());
        for (uint16_t nPos : {uint16_t(1), uint16_t(2), uint16_t(0xFFFF)})
        {
            pThes->SetEntry(nPos);
            EXPECT_TRUE(pThes->HasError());
            EXPECT_EQ(pThes->GetCurrentEntry(), 0);
            // Positions 1 and 2 become meanings 2 and 3, which are refused. 0xFFFF + 1 wraps to 0
            // in uint16_t, so that round makes a valid move to the meaning that is already
            // current.
            pThes->SetMeaning(uint16_t(nPos + 1));
            EXPECT_EQ(pThes->GetCurrentMeaning(), 0);
            EXPECT_EQ(ToTexts(pThes->GetMeanings()), aMeanings);
            EXPECT_EQ(ToTexts(pThes->GetSynonyms()), aSynonyms);
        }
        // Called directly, past the range check in SetMeaning, so ParseMngs has to refuse the
        // number itself.
        pThes->ParseMngs(7);
        EXPECT_TRUE(pThes->HasError());
        // Without a look-up there is nothing to move in.
        pThes->EndLookUp();
        pThes->SetMeaning(0);
        pThes->SetEntry(0);
        EXPECT_TRUE(pThes->GetSynonyms().Count() == 0 && pThes->GetMeanings().Count() == 0);
    }
}

// The GERMAN result has to be closed along the single-list path before the object turns to ENGLISH
// and its overview. The null blocks show that nothing of the old look-up is carried over.
TEST_F(ThesaurusTest, ChangingTheLanguageEndsTheLookUpFirst)
{
    auto pThes = Make(GERMAN);
    ASSERT_TRUE(pThes->LookUp("happy"));
    ASSERT_NE(pThes->GetBlocks().pParser, nullptr);

    pThes->SetLanguage(ENGLISH);
    EXPECT_FALSE(pThes->HasError());
    EXPECT_EQ(pThes->GetLanguage(), ENGLISH);
    EXPECT_EQ(pThes->GetBlocks().pParser, nullptr);
    EXPECT_EQ(pThes->GetBlocks().pEntLst, nullptr);
    EXPECT_EQ(pThes->GetEntries().Count(), 0);
    ASSERT_TRUE(pThes->LookUp("glad"));
    EXPECT_EQ(pThes->GetParsedMeaning(), 0);

    // Destroyed in the middle of a look-up, then another thesaurus on the same base.
    pThes.reset();
    pThes = Make(GERMAN);
    EXPECT_TRUE(pThes->LookUp("glad"));
}

TEST_F(ThesaurusTest, LanguageWithoutRowIsReportedOnce)
{
    LinkCounter aCounter;
    pBase->ChgErrorLink(LINK(&aCounter, LinkCounter, Failed));
    auto pThes = Make(GERMAN);
    pThes->SetLanguage(0x1234);
    EXPECT_TRUE(pThes->HasError());
    EXPECT_EQ(pThes->GetError(), THES_ERR_NOLANGUAGE);
    // Fails a second time in the same way, yet the counter may hold 0x1234 only once.
    pThes->SetLanguage(0x1234);
    EXPECT_EQ(aCounter.aLanguages, (std::vector<uint16_t>{0x1234}));
    // LookUp clears the old result before it starts, so this answer comes from its own steps and
    // not from the failure that SetLanguage left.
    EXPECT_FALSE(pThes->LookUp("happy"));
}

TEST_F(ThesaurusTest, UnreachableDataFailsWithTheEngineError)
{
    // One folder exists but holds no thesaurus data, the other has a path of 141 characters. Both
    // must end in RE_ERR_NODATA, whether the engine or CopyName turns them down.
    const std::string aLong = "/" + std::string(140, 'x');
    for (const std::string& rFolder : {SourceDir() + "/lingu/tests", aLong})
    {
        pBase = MakeBase(rFolder);
        auto pThes = Make(GERMAN);
        EXPECT_TRUE(pThes->HasError()) << rFolder;
        EXPECT_EQ(pThes->GetError(), RE_ERR_NODATA) << rFolder;
        EXPECT_FALSE(pThes->LookUp("happy")) << rFolder;
        EXPECT_TRUE(pThes->HasError()) << rFolder;
    }
}

TEST_F(ThesaurusTest, WithoutTheEngineEveryStepFails)
{
    // The name is static state that outlives this test, so it is saved here and put back at the
    // end. The checks are EXPECTs because a failed ASSERT would return before that.
    const String aEngine = HMImpl::GetEngineName();
    HMImpl::SetEngineName("liblexa312-missing.so");
    pBase = MakeBase(SourceDir() + "/lingu/tests/data/thesaurus");
    {
        // The inner scope destroys the Thesaurus before the base is reset, since its destructor
        // still asks the base for the engine binding.
        auto pThes = Make(GERMAN);
        EXPECT_TRUE(pThes->HasError());
        EXPECT_EQ(pThes->GetError(), THES_ERR_NOBLOCK);
        EXPECT_FALSE(pThes->LookUp("happy"));
        EXPECT_EQ(pThes->GetError(), THES_ERR_NOBLOCK);
        pThes->SetMeaning(0);
        pThes->EndLookUp();
    }
    pBase.reset();
    HMImpl::SetEngineName(aEngine);
}
