// User dictionaries: their files, the folder scan and what the engine makes of them.
#include "lingu_test_util.hxx"

#include <lingu/spellcheck.hxx>

#include <qel/app.hxx>
#include <tulk/tests/filesizelimit.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each test gets its own dictionary folder. The checkers are locals of the tests, so each one is
// destroyed, and saves its lists, before the folder member goes. Tests use an inner block to force
// that save and then compare the bytes on disk.
class UserDics : public ::testing::Test
{
protected:
    // Does not scan the folder, so the list starts empty even when files are there: a test calls
    // ScanDics to find them or NewDic to open one by name. The language 0x0409 is the one
    // SpellWord checks against, so the lists meant to change a verdict carry it too.
    std::unique_ptr<SpellCheck> Make()
    {
        auto p = std::make_unique<SpellCheck>(DirEntry(LINGU_TEST_DATA), DirEntry(aDics.aPath.c_str()));
        p->SetActualLanguage(0x0409);
        return p;
    }
    // Returns the words sorted, so that expectations don't depend on the order in which the engine
    // hands them out. A list that can't be opened and a list without words both give an empty
    // vector.
    std::vector<std::string> Words(LinguBase& rBase, uint16_t nPos)
    {
        std::vector<std::string> aWords;
        if (!rBase.OpenRead(nPos))
            return aWords;
        // The empty string marks the end of the listing.
        for (String a = rBase.GetNextWord(nPos); a.Len(); a = rBase.GetNextWord(nPos))
            aWords.push_back(a.GetStr());
        rBase.CloseRead(nPos);
        std::sort(aWords.begin(), aWords.end());
        return aWords;
    }
    // The comparison is exact and the list keeps names in lower case, so pName must be given in
    // lower case. The result for a missing name, 0xFFFF, is also what NewDic answers when it
    // refuses.
    uint16_t Find(LinguBase& rBase, const char* pName)
    {
        for (uint16_t n = 0; n < rBase.GetDicList().Count(); ++n)
            if (rBase.GetDicList().GetElem(n)->aName == pName)
                return n;
        return 0xFFFF;
    }

    Application aApp;
    TempFolder aDics;
};
}

TEST_F(UserDics, NewDicWritesTheHeaderAndWordsRoundTrip)
{
    {
        auto pSpell = Make();
        uint16_t nPos = pSpell->NewDic("MyWords.dic", 0x0407, 0);
        ASSERT_EQ(nPos, 0);
        EXPECT_EQ(pSpell->GetEngineError(), 0);
        EXPECT_EQ(pSpell->GetDicList().GetElem(0)->aName, String("mywords.dic"));
        // The length 11 is given because the bytes contain nulls, at which a plain C string would
        // end. They are the length 6 in two bytes, low byte first, the six characters it counts,
        // the language 0x0407 as 07 04, and 0 for a positive list.
        EXPECT_EQ(ReadFile(aDics.File("mywords.dic")), std::string("\x06\x00WBTXG2\x07\x04\x00", 11));
        EXPECT_TRUE(pSpell->AddWord(nPos, "velkoffice"));
        EXPECT_TRUE(pSpell->AddWord(nPos, "ba=na=na")); // marks survive the round trip
        EXPECT_TRUE(pSpell->AddWord(nPos, "zeta"));
    } // the destructor saves
    std::string aFile = ReadFile(aDics.File("mywords.dic"));
    EXPECT_EQ(aFile.substr(0, 11), DicHeaderBytes(0x0407, 0));
    // Searches for the record instead of comparing the whole file, so the order in which the words
    // are saved stays open.
    EXPECT_NE(aFile.find(Record("ba=na=na")), std::string::npos);

    auto pSpell = Make();
    pSpell->ScanDics();
    uint16_t nPos = Find(*pSpell, "mywords.dic");
    ASSERT_NE(nPos, 0xFFFF);
    EXPECT_EQ(pSpell->GetDicList().GetElem(nPos)->nLanguage, 0x0407);
    // All three words, the last of the file included.
    EXPECT_EQ(Words(*pSpell, nPos), (std::vector<std::string>{"ba=na=na", "velkoffice", "zeta"}));
    EXPECT_TRUE(pSpell->DelWord(nPos, "zeta"));
    EXPECT_EQ(Words(*pSpell, nPos), (std::vector<std::string>{"ba=na=na", "velkoffice"}));
    // The list holds one dictionary, so nPos + 1 lies past its end; the answer must be an empty
    // string.
    EXPECT_EQ(pSpell->GetNextWord(nPos + 1), String());

    EXPECT_EQ(pSpell->KillDic(nPos), FSYS_ERR_OK);
    EXPECT_FALSE(std::filesystem::exists(aDics.File("mywords.dic")));
    EXPECT_EQ(pSpell->GetDicList().Count(), 0);
}

TEST_F(UserDics, EmptyDictionarySavesTheHeaderOnly)
{
    {
        auto pSpell = Make();
        uint16_t nPos = pSpell->NewDic("empty.dic", 0x0409, 1);
        // Adding and deleting the same word leaves a changed dictionary with no words, so the save
        // has to write a file that ends right after the 11 header bytes.
        pSpell->AddWord(nPos, "gone");
        pSpell->DelWord(nPos, "gone");
    }
    EXPECT_EQ(ReadFile(aDics.File("empty.dic")), DicHeaderBytes(0x0409, 1));
}

TEST_F(UserDics, NamesStayInsideTheFolderAndExistingFilesAreKept)
{
    auto pSpell = Make();
    const char* aBad[] = {"../escape.dic", "sub/x.dic", "..", ".", "", "/tmp/abs.dic"};
    for (const char* p : aBad)
    {
        // A refused name must leave nothing behind: no position, no list entry and, for the first
        // name, no file beside the dictionary folder.
        EXPECT_EQ(pSpell->NewDic(p, 0x0409, 0), 0xFFFF) << p;
        EXPECT_EQ(pSpell->GetEngineError(), 1) << p;
    }
    EXPECT_EQ(pSpell->GetDicList().Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(aDics.aPath).parent_path() / "escape.dic"));

    std::string aOld = DicHeaderBytes(0x0409, 0) + Record("keepme");
    WriteFile(aDics.File("old.dic"), aOld);
    // The name differs from the file's only in case. It is lowered to old.dic, so the existing
    // file is opened and its bytes stay as they were.
    uint16_t nPos = pSpell->NewDic("OLD.dic", 0x0409, 0);
    ASSERT_NE(nPos, 0xFFFF);
    EXPECT_EQ(ReadFile(aDics.File("old.dic")), aOld);
    EXPECT_EQ(Words(*pSpell, nPos), std::vector<std::string>{"keepme"});
    EXPECT_EQ(pSpell->NewDic("old.dic", 0x0409, 0), nPos) << "known already";
}

TEST_F(UserDics, AnExistingFileKeepsWhatItsHeaderSays)
{
    WriteFile(aDics.File("banned.dic"), DicHeaderBytes(0x0409, 1));
    auto pSpell = Make();
    // The caller asks for a positive German list; the file is a negative English one and is
    // kept as it is, so the list must be taken as what the file says.
    uint16_t nPos = pSpell->NewDic("banned.dic", 0x0407, 0);
    ASSERT_NE(nPos, 0xFFFF);
    const DicListElem* pElem = pSpell->GetDicList().GetElem(nPos);
    EXPECT_TRUE(pElem->IsNegative());
    EXPECT_EQ(pElem->nLanguage, 0x0409);
    pSpell->SetActiveDic(nPos);
    // Puts "hello" into the cache as correct. The SPELL_WRONG below then proves two things: the
    // list works as a negative English one, and AddWord to an active list keeps the cached answer
    // from being given again.
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_OK); // cached as correct
    EXPECT_TRUE(pSpell->AddWord(nPos, "hello"));
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_WRONG);
}

TEST_F(UserDics, ScanTakesHeadersAndListExtensions)
{
    // Seven files, of which five become lists. A header decides language and sign. Without one,
    // the extension decides: dcn is negative, dcp positive, and a file named just "dcp" counts as
    // well, even when empty. A .dic file without a header and a .txt file are passed over.
    WriteFile(aDics.File("private.dic"), DicHeaderBytes(0x0407, 0) + Record("eins"));
    WriteFile(aDics.File("names.dcn"), Record("smith"));
    WriteFile(aDics.File("terms.dcp"), Record("term"));
    WriteFile(aDics.File("notes.txt"), "hello");
    WriteFile(aDics.File("dcp"), "");
    WriteFile(aDics.File("noheader.dic"), Record("word"));
    // The header is accepted for its sign, but the language 0x0400 is not kept: the list gets
    // 0x00FF, like the lists without a header.
    WriteFile(aDics.File("nolang.dic"), DicHeaderBytes(0x0400, 1));

    auto pSpell = Make();
    pSpell->ScanDics();
    struct Expect
    {
        const char* pName;
        uint16_t nLanguage;
        bool bNegative;
    };
    const Expect aExpected[] = {
        {"private.dic", 0x0407, false}, {"names.dcn", 0x00FF, true}, {"terms.dcp", 0x00FF, false},
        {"dcp", 0x00FF, false},         {"nolang.dic", 0x00FF, true},
    };
    EXPECT_EQ(pSpell->GetDicList().Count(), 5);
    for (const Expect& r : aExpected)
    {
        uint16_t nPos = Find(*pSpell, r.pName);
        ASSERT_NE(nPos, 0xFFFF) << r.pName;
        EXPECT_EQ(pSpell->GetDicList().GetElem(nPos)->nLanguage, r.nLanguage) << r.pName;
        EXPECT_EQ(pSpell->GetDicList().GetElem(nPos)->IsNegative(), r.bNegative) << r.pName;
    }
    // In lower case this name equals private.dic, which is listed already. The second scan must
    // add neither this file nor the five known ones again.
    WriteFile(aDics.File("PRIVATE.DIC"), DicHeaderBytes(0x0407, 0));
    pSpell->ScanDics();
    EXPECT_EQ(pSpell->GetDicList().Count(), 5);
}

TEST_F(UserDics, BadFilesLoseNoWordAndAreNeverOverwritten)
{
    std::string aLong(201, 'x');
    struct Case
    {
        const char* pName;
        std::string aBytes;
        std::vector<std::string> aWords;
    };
    // Four ways a file can be unreadable: a first record of 65 characters with no header, a record
    // that announces 9 bytes but has 3, a record of 201 characters, and a header that ends inside
    // the language. Words before the bad spot are listed; nothing from it onwards is, not even
    // "later" or "after".
    const std::vector<Case> aCases = {
        {"firstlong.dic", Record(std::string(65, 'f')) + Record("later"), {}},
        {"truncated.dic", DicHeaderBytes(0x0409, 0) + Record("whole") + std::string("\x09\x00par", 5), {"whole"}},
        {"overlong.dic", DicHeaderBytes(0x0409, 0) + Record("before") + Record(aLong) + Record("after"), {"before"}},
        {"shortheader.dic", std::string("\x06\x00WBTXG2\x09", 9), {}},
    };
    for (const Case& r : aCases)
        WriteFile(aDics.File(r.pName), r.aBytes);
    {
        auto pSpell = Make();
        for (const Case& r : aCases)
        {
            SCOPED_TRACE(r.pName);
            uint16_t nPos = pSpell->NewDic(r.pName, 0x0409, 0);
            ASSERT_NE(nPos, 0xFFFF);
            EXPECT_EQ(Words(*pSpell, nPos), r.aWords);
            // The word is accepted in memory, which gives the destructor something to save.
            // Writing it would drop the part of the file that could not be read.
            EXPECT_TRUE(pSpell->AddWord(nPos, "added"));
        }
    } // saving at destruction must leave every one of them alone
    for (const Case& r : aCases)
        EXPECT_EQ(ReadFile(aDics.File(r.pName)), r.aBytes) << r.pName;
}

TEST_F(UserDics, LongWordsFromFilesComeBackWhole)
{
    // 200 characters is the longest record shown to load; the 201 of overlong.dic stop the
    // reading. AddWord has a much lower limit, 64, so a word from a file may be longer than one
    // that can be added.
    std::string aWord(200, 'q');
    WriteFile(aDics.File("long.dcp"), Record("short") + Record(aWord));
    auto pSpell = Make();
    pSpell->ScanDics();
    uint16_t nPos = Find(*pSpell, "long.dcp");
    ASSERT_NE(nPos, 0xFFFF);
    EXPECT_EQ(Words(*pSpell, nPos), (std::vector<std::string>{aWord, "short"}));
}

TEST_F(UserDics, ActiveListsChangeTheVerdict)
{
    auto pSpell = Make();
    EXPECT_EQ(pSpell->SpellWord("velkoffice", 1), SPELL_WRONG);
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_OK); // now in the cache

    uint16_t nPos = pSpell->NewDic("mine.dic", 0x0409, 0);
    pSpell->AddWord(nPos, "velkoffice");
    pSpell->SetActiveDic(nPos);
    EXPECT_EQ(pSpell->SpellWord("velkoffice", 1), SPELL_OK);
    EXPECT_EQ(pSpell->GetActiveCount(), 1);
    // A second entry would use up another of the 19 usable slots and raise the count to 2.
    pSpell->SetActiveDic(nPos); // twice: in the buffer once
    EXPECT_EQ(pSpell->GetActiveCount(), 1);

    // A word the cache remembers as correct is wrong once a negative list holds it.
    // Both ways count: activating a negative list that holds it, and adding it to an active
    // negative list; the word is spelt (and cached) again in between.
    uint16_t nNeg = pSpell->NewDic("banned.dcn", 0x0409, 1);
    ASSERT_TRUE(pSpell->AddWord(nNeg, "hello"));
    pSpell->SetActiveDic(nNeg);
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_WRONG);
    EXPECT_EQ(pSpell->SpellWord("world", 1), SPELL_OK);
    EXPECT_TRUE(pSpell->AddWord(nNeg, "world"));
    EXPECT_EQ(pSpell->SpellWord("world", 1), SPELL_WRONG);

    // Two lists were active, so one remains, the negative one. "velkoffice" was correct only
    // through the removed list and must not be answered from an earlier verdict.
    pSpell->RemoveDic(nPos);
    EXPECT_EQ(pSpell->SpellWord("velkoffice", 1), SPELL_WRONG);
    EXPECT_EQ(pSpell->GetActiveCount(), 1);

    pSpell->TurnDicOff(true);
    // The buffer ends at its first null, so a null in slot 0 means that the engine sees no user
    // list at all.
    EXPECT_EQ(pSpell->GetImpl()->ppActiveDics[0], nullptr);
    pSpell->TurnDicOff(false);
    EXPECT_NE(pSpell->GetImpl()->ppActiveDics[0], nullptr);
}

TEST_F(UserDics, AtMostNineteenListsAreHandedToTheEngine)
{
    auto pSpell = Make();
    // Activates 21 lists, two more than fit. Slots 0 to 18 are filled and slot 19 must stay null
    // as the terminator.
    for (int n = 0; n < 21; ++n)
    {
        uint16_t nPos = pSpell->NewDic(std::string("d").append(std::to_string(n)).append(".dic").c_str(), 0x0409, 0);
        pSpell->SetActiveDic(nPos);
    }
    pSpell->InitializeDics();
    EXPECT_EQ(pSpell->GetActiveCount(), ACTIVE_DIC_MAX);
    EXPECT_EQ(pSpell->GetImpl()->ppActiveDics[ACTIVE_DIC_MAX], nullptr);
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_OK);
}

TEST_F(UserDics, LanguagesCloseBeforeTheirUserListsGo)
{
    auto pSpell = Make();
    uint16_t nPos = pSpell->NewDic("mine.dic", 0x0409, 0);
    pSpell->SetActiveDic(nPos);
    EXPECT_EQ(pSpell->SpellWord("hello", 1), SPELL_OK); // hands the list to the engine
    // Recording starts only after the word was spelt, so the journal holds just the calls made by
    // the destructor.
    LexaJournalEnable(1);
    LexaJournalClear();
    pSpell.reset();
    LexaJournalEnable(0);
    // nClose ends up as the last close and nDiscard as the first discard. If the one comes before
    // the other, every close comes before every discard. A value still at -1 means the call never
    // happened and fails the checks below.
    int nClose = -1, nDiscard = -1;
    for (uint32_t n = 0; n < LexaJournalCount(); ++n)
    {
        auto p = std::make_unique<LexaJournalEntry>();
        ASSERT_TRUE(LexaJournalGet(n, p.get()));
        if (std::string(p->aEntry) == "ICspl" && p->aLang.nCommand == LEXA_CMD_CLOSE)
            nClose = int(n);
        if (std::string(p->aEntry) == "IPusr" && p->aUser.nCommand == LEXA_USR_DISCARD && nDiscard < 0)
            nDiscard = int(n);
    }
    ASSERT_GE(nClose, 0);
    ASSERT_GE(nDiscard, 0);
    EXPECT_LT(nClose, nDiscard) << "the language still pointed at the list when it was discarded";
}

TEST_F(UserDics, HyphenationFollowsTheMarksOfAnActiveList)
{
    auto pSpell = Make();
    // HyphenateWord answers 1 with and without the list, so only the expanded word shows whether
    // the marks were used.
    EXPECT_EQ(pSpell->HyphenateWord("xyzzyx", 2), 1);
    EXPECT_EQ(pSpell->GetExpHyphenatedWord(), String("xyzzyx"));
    uint16_t nPos = pSpell->NewDic("marks.dic", 0x0409, 0);
    ASSERT_TRUE(pSpell->AddWord(nPos, "xyz=zyx"));
    pSpell->SetActiveDic(nPos);
    EXPECT_EQ(pSpell->HyphenateWord("xyzzyx", 2), 1);
    EXPECT_EQ(pSpell->GetExpHyphenatedWord(), String("xyz=zyx"));
}

namespace
{
// Shows leftover files next to a dictionary. The directory order is unspecified, so the result
// suits an exact comparison only when one name is expected. Each name is followed by a space.
std::string Listing(const std::string& rFolder)
{
    std::string aNames;
    for (const auto& r : std::filesystem::directory_iterator(rFolder))
        aNames += r.path().filename().string() + " ";
    return aNames;
}
}

TEST_F(UserDics, AFailedSaveKeepsEveryWordOfTheOldFile)
{
    std::string aOld = DicHeaderBytes(0x0409, 0);
    for (int i = 0; i < 500; ++i)
        aOld += Record(std::string("word").append(std::to_string(i)));
    WriteFile(aDics.File("user.dic"), aOld);
    ASSERT_EQ(chmod(aDics.File("user.dic").c_str(), 0600), 0);
    {
        auto pSpell = Make();
        pSpell->ScanDics();
        uint16_t nPos = Find(*pSpell, "user.dic");
        ASSERT_TRUE(pSpell->AddWord(nPos, "velkoffice"));
        Dictionary* pDic = pSpell->GetDicList().GetElem(nPos)->pDic;
        {
            // The limit equals the old size, while the new content needs 12 bytes more: two for
            // the length and ten for "velkoffice". The write therefore fails only near its end,
            // when a file rewritten in place would already have been damaged.
            FileSizeLimit aLimit(aOld.size());
            EXPECT_FALSE(pDic->SaveDictionary());
        }
        EXPECT_EQ(ReadFile(aDics.File("user.dic")), aOld);
        EXPECT_EQ(Listing(aDics.aPath), "user.dic ");
        // The dictionary must still count as changed, or the destructor would skip the save that
        // succeeds once the limit is gone.
        EXPECT_TRUE(pDic->IsModified());

        // Created after the scan and after the listing check, so it disturbs neither. The relative
        // target is resolved from the link's own folder.
        ASSERT_EQ(symlink("user.dic", aDics.File("link.dic").c_str()), 0);
    }   // saved whole at the end
    std::string aNew = ReadFile(aDics.File("user.dic"));
    EXPECT_EQ(aNew.size(), aOld.size() + 12);
    struct stat aStat;
    ASSERT_EQ(stat(aDics.File("user.dic").c_str(), &aStat), 0);
    // The mode set before the save must survive it, even where the file is replaced by a new one.
    EXPECT_EQ(aStat.st_mode & 07777, 0600u);

    // Through a link the file it names is replaced; the link stays.
    {
        auto pSpell = Make();
        uint16_t nPos = pSpell->NewDic("link.dic", 0x0409, 0);
        ASSERT_TRUE(pSpell->AddWord(nPos, "zebrafish"));
    }
    // lstat looks at the link itself; stat would follow it and report the regular file. The size
    // below grows by 11, two for the length and nine for "zebrafish".
    ASSERT_EQ(lstat(aDics.File("link.dic").c_str(), &aStat), 0);
    EXPECT_TRUE(S_ISLNK(aStat.st_mode));
    EXPECT_EQ(ReadFile(aDics.File("user.dic")).size(), aNew.size() + 11);
}

TEST_F(UserDics, AFifoInPlaceOfADictionaryIsNeitherWaitedForNorWritten)
{
    // Opening a FIFO for reading normally blocks until a writer appears, so an error here would
    // show as a hanging test and not as a failed check.
    ASSERT_EQ(mkfifo(aDics.File("user.dic").c_str(), 0600), 0);
    {
        auto pSpell = Make();
        pSpell->ScanDics();                 // reads each .dic file's header
        uint16_t nPos = pSpell->NewDic("user.dic", 0x0409, 0);
        // The list is still given a position and takes words in memory; only saving it fails.
        ASSERT_NE(nPos, 0xFFFF);
        pSpell->AddWord(nPos, "velkoffice");
        EXPECT_FALSE(pSpell->GetDicList().GetElem(nPos)->pDic->SaveDictionary());
    }
    struct stat aStat;
    ASSERT_EQ(lstat(aDics.File("user.dic").c_str(), &aStat), 0);
    EXPECT_TRUE(S_ISFIFO(aStat.st_mode));
    EXPECT_EQ(Listing(aDics.aPath), "user.dic ");
}

TEST_F(UserDics, WordsTooLongForARecordAreRefusedNeverCut)
{
    const std::string aFits(64, 'f');
    const std::string aTooLong(65, 'f');
    {
        auto pSpell = Make();
        uint16_t nPos = pSpell->NewDic("user.dic", 0x0409, 0);
        EXPECT_TRUE(pSpell->AddWord(nPos, aFits.c_str()));
        EXPECT_FALSE(pSpell->AddWord(nPos, aTooLong.c_str()));
        EXPECT_EQ(pSpell->GetEngineError(), LEXA_USR_ERR_BADWORD);
        // Cut, the long word would name the one that fits.
        EXPECT_FALSE(pSpell->DelWord(nPos, aTooLong.c_str()));
        EXPECT_EQ(Words(*pSpell, nPos), (std::vector<std::string>{aFits}));
    }
    // Only the 64-character word reaches the file: 11 header bytes, two for the length and 64 for
    // the word, 77 in all.
    EXPECT_EQ(ReadFile(aDics.File("user.dic")), DicHeaderBytes(0x0409, 0) + Record(aFits));
}

TEST_F(UserDics, MoreWordsThanTheEngineTakesAreToldAndTheFileIsKept)
{
    std::string aOld = DicHeaderBytes(0x0409, 0);
    // Writes 65536 different words, w0 to w65535, one more than a 16-bit count can express.
    for (int i = 0; i < 0x10000; ++i)
        aOld += Record(std::string(1, 'w').append(std::to_string(i)));
    WriteFile(aDics.File("big.dic"), aOld);
    {
        auto pSpell = Make();
        uint16_t nPos = pSpell->NewDic("big.dic", 0x0409, 0);
        Dictionary* pDic = pSpell->GetDicList().GetElem(nPos)->pDic;
        ASSERT_NE(pDic, nullptr);
        EXPECT_TRUE(pDic->IsOverfull());
        EXPECT_FALSE(pSpell->AddWord(nPos, "another"));
    }
    // The overfull dictionary holds only part of the file's words, so saving it at destruction
    // would lose the rest.
    EXPECT_EQ(ReadFile(aDics.File("big.dic")), aOld);
    auto pSpell = Make();
    uint16_t nPos = pSpell->NewDic("small.dic", 0x0409, 0);
    // Being overfull belongs to a single dictionary; a small one in the same folder is not
    // affected.
    EXPECT_FALSE(pSpell->GetDicList().GetElem(nPos)->pDic->IsOverfull());
}
