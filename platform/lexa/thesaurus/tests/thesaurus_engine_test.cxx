// The engine's thesaurus entries on a small fixture thesaurus of our own.
#include "thesaurus_engine_session.hxx"

#include "../thes_manifest.hxx"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

namespace
{
// Ends in a slash, like the other folders the tests hand to ThesSession.
std::string FixtureFolder()
{
    const char* pSource = std::getenv("VELK_SOURCE_DIR");
    return std::string(pSource ? pSource : ".") + "/platform/lexa/thesaurus/tests/data/";
}

// Opens with the session's default dialect, 0x80, so each test gets a fresh database and shares no
// blocks with the others.
struct Fixture : ThesSession
{
    Fixture() : ThesSession(FixtureFolder(), "fixture_the.dat") {}
};
}

TEST(LexaThesaurus, OpensAndMarksItsFormat)
{
    Fixture aSession;
    ASSERT_EQ(aSession.nOpen, RE_RESULT_OK);
    EXPECT_EQ(aSession.pDb->nFormat, RE_DB_FORMAT_STEMS);
    // Look-up blocks carry a copy of this number, so a zeroed block must not pass for one of this
    // database.
    EXPECT_NE(aSession.pDb->nSerial, 0);
    EXPECT_EQ(aSession.pDb->pStatus->nResult, RE_RESULT_OK);
}

TEST(LexaThesaurus, HeadwordsAsWrittenAndThroughStems)
{
    Fixture aSession;
    // The result alone doesn't settle a case: RE_RESULT_WARNING stands for no match, for stems
    // only and for a bad word, and nStatus tells them apart.
    struct Case { const char* pWord; uint8_t nMode; uint16_t nResult; uint16_t nStatus; Texts aHeadwords; };
    // "runs" shows the order, the word as written before its stem; in exact mode the stem is left
    // out. "Straßen" has no entry of its own, so it finds nothing in exact mode and only its stem
    // otherwise. The literals are split after \xDF because the following "e" is a hex digit and
    // would be read as part of the escape.
    const Case aCases[] = {
        {"happy", RE_ENTLST_MODE_STEMS, RE_RESULT_OK, RE_STATUS_NONE, {"happy"}},
        {"Happy", RE_ENTLST_MODE_EXACT, RE_RESULT_OK, RE_STATUS_NONE, {"Happy"}},
        {"runs", RE_ENTLST_MODE_STEMS, RE_RESULT_OK, RE_STATUS_NONE, {"runs", "run"}},
        {"runs", RE_ENTLST_MODE_EXACT, RE_RESULT_OK, RE_STATUS_NONE, {"runs"}},
        {"Stra\xDF" "en", RE_ENTLST_MODE_EXACT, RE_RESULT_WARNING, RE_STATUS_NOMATCH, {}},
        {"Stra\xDF" "en", RE_ENTLST_MODE_STEMS, RE_RESULT_WARNING, RE_STATUS_STEMSONLY, {"stra\xDF" "e"}},
        {"zebra", RE_ENTLST_MODE_STEMS, RE_RESULT_WARNING, RE_STATUS_NOMATCH, {}},
        {"", RE_ENTLST_MODE_STEMS, RE_RESULT_WARNING, RE_STATUS_BADWORD, {}},
    };
    for (const Case& rCase : aCases)
    {
        ThesLookUp aLookUp(aSession.pDb, rCase.pWord, rCase.nMode);
        EXPECT_EQ(aLookUp.nResult, rCase.nResult) << rCase.pWord;
        EXPECT_EQ(aLookUp.pList->pStatus->nStatus, rCase.nStatus) << rCase.pWord;
        // By now the look-up has overwritten its word buffer with "x", so a right headword also
        // shows that the list doesn't point into that buffer.
        EXPECT_EQ(aLookUp.Headwords(), rCase.aHeadwords) << rCase.pWord;
    }
}

TEST(LexaThesaurus, SingleListParseReadsOneMeaningPerChunk)
{
    Fixture aSession;
    ThesLookUp aLookUp(aSession.pDb, "happy");
    ASSERT_EQ(aLookUp.nResult, RE_RESULT_OK);
    // The entry has three meanings and comes in three chunks, so the chunk count and nMeanings
    // below have to agree.
    EXPECT_EQ(aLookUp.ParseSingle(0), 3);

    const RE_syn_hdr* pResult = aLookUp.pParser->pResult;
    ASSERT_NE(pResult, nullptr);
    ASSERT_EQ(pResult->nMeanings, 3);
    EXPECT_EQ(pResult->nFirstMeaning, 0);
    EXPECT_STREQ(pResult->ppMeanings[0]->pText, "(adj) happy");
    EXPECT_STREQ(pResult->ppMeanings[1]->pText, "(adj) felicitous");
    // A meaning's own word is also its first synonym, and the annotations are kept apart from the
    // words until SynonymTexts joins them.
    EXPECT_EQ(SynonymTexts(pResult->ppMeanings[0]),
              (Texts{"happy", "glad [similar term]", "joyful", "cheerful [related term]"}));
    EXPECT_EQ(SynonymTexts(pResult->ppMeanings[2]), (Texts{"lucky", "charmed [*rare]"}));

    // Past the last chunk there is nothing to continue with.
    EXPECT_EQ(REentry(aLookUp.pEntry, RE_REQUEST_ENTRY, RE_ACTION_NEXT), RE_RESULT_FAIL);
    // Asking for a chunk after the last is an error of order, not a quiet end, so a reading loop
    // has to stop on LastChunk.
    EXPECT_EQ(aLookUp.pEntry->pStatus->nError, RE_ERR_SEQUENCE);

    // The close drops the result and clears the parser's pointer. The local pResult must not be
    // read after this.
    EXPECT_EQ(REetpar1(aLookUp.pParser, RE_REQUEST_PARSE, RE_ACTION_CLOSE), RE_RESULT_OK);
    EXPECT_EQ(aLookUp.pParser->pResult, nullptr);
}

TEST(LexaThesaurus, TextsComeInTheEngineSet)
{
    Fixture aSession;
    // "ß" goes in and comes out as the one byte 0xDF, where UTF-8 would take two. Exact mode keeps
    // stems out of it.
    ThesLookUp aLookUp(aSession.pDb, "stra\xDF" "e", RE_ENTLST_MODE_EXACT);
    ASSERT_EQ(aLookUp.ParseSingle(0), 1);
    EXPECT_EQ(SynonymTexts(aLookUp.pParser->pResult->ppMeanings[0]),
              (Texts{"Stra\xDF" "e", "Weg", "Gasse [ugs.]"}));
}

TEST(LexaThesaurus, OverviewParseReadsTheSynonymsOfOneMeaning)
{
    Fixture aSession;
    ThesLookUp aLookUp(aSession.pDb, "glad");
    ASSERT_EQ(aLookUp.nResult, RE_RESULT_OK);
    ASSERT_EQ(aLookUp.NewParser(), RE_RESULT_OK);
    // The overview works on all headwords of the list, so the parser gets the array and its count,
    // where the single-list parse gets one headword.
    aLookUp.pParser->pHeadwords = aLookUp.pList->pHeadwords;
    aLookUp.pParser->nHeadwords = static_cast<uint16_t>(aLookUp.pList->nHeadwords);
    ASSERT_EQ(REetpar2(aLookUp.pParser, RE_REQUEST_OVERVIEW, RE_ACTION_OPEN), RE_RESULT_OK);

    const RE_syn_hdr* pResult = aLookUp.pParser->pResult;
    ASSERT_EQ(pResult->nMeanings, 2);
    EXPECT_STREQ(pResult->ppMeanings[1]->pText, "(adj) willing");
    // The overview open brings the meanings but not their synonyms, so the counts start at 0 until
    // a meaning is read.
    EXPECT_EQ(pResult->ppMeanings[0]->nSynonyms, 0);

    // The second meaning sits in the entry's second chunk: the loop has to run to reach it.
    ASSERT_EQ(aLookUp.ReadMeaning(1), RE_RESULT_OK);
    EXPECT_EQ(SynonymTexts(pResult->ppMeanings[1]), (Texts{"willing", "ready [related term]"}));
    // Reading meaning 1 fills that one alone; meaning 0 stays empty, and nFirstMeaning now names
    // the one that was read.
    EXPECT_EQ(pResult->ppMeanings[0]->nSynonyms, 0);
    EXPECT_EQ(pResult->nFirstMeaning, 1);

    // The parse close works on the meaning named here: it drops the synonyms of meaning 1 but
    // keeps the overview, whose result is still read below.
    aLookUp.pParser->nMeaning = 1;
    EXPECT_EQ(REetpar2(aLookUp.pParser, RE_REQUEST_PARSE, RE_ACTION_CLOSE), RE_RESULT_OK);
    EXPECT_EQ(pResult->ppMeanings[1]->nSynonyms, 0);

    // A meaning beyond the overview is refused, not read.
    aLookUp.pParser->nMeaning = 2;
    EXPECT_EQ(REetpar2(aLookUp.pParser, RE_REQUEST_PARSE, RE_ACTION_OPEN), RE_RESULT_FAIL);

    // Closing the overview takes away the result itself, so pResult ends here.
    EXPECT_EQ(REetpar2(aLookUp.pParser, RE_REQUEST_OVERVIEW, RE_ACTION_CLOSE), RE_RESULT_OK);
    EXPECT_EQ(aLookUp.pParser->pResult, nullptr);
}

// Each refused call has to leave the blocks as they were, since later steps go on using the same
// look-up and the last one still opens an entry.
TEST(LexaThesaurus, RefusesBlocksOutOfPlaceOrOrder)
{
    Fixture aSession;
    ThesLookUp aLookUp(aSession.pDb, "happy");

    // Wrong kinds and unknown pointers.
    EXPECT_EQ(REentlst(aLookUp.pEntry, RE_REQUEST_ENTLST, RE_ACTION_OPEN), RE_RESULT_FAIL);
    EXPECT_EQ(REentry(aLookUp.pList, RE_REQUEST_ENTRY, RE_ACTION_OPEN), RE_RESULT_FAIL);
    // An address that REmemory never gave out has to be turned down like a block of the wrong
    // kind.
    int nNotABlock = 0;
    EXPECT_EQ(REdb(&nNotABlock, RE_REQUEST_DB, RE_ACTION_OPEN), RE_RESULT_FAIL);
    EXPECT_EQ(REidxlst(aLookUp.pList, 0, 0), RE_RESULT_FAIL);
    EXPECT_EQ(REstrtab(aLookUp.pList, 0, 0), RE_RESULT_FAIL);

    // An entry reference the database never gave, a block of another database's serial.
    EXPECT_EQ(aLookUp.OpenEntry(9999), RE_RESULT_FAIL);
    EXPECT_EQ(aLookUp.pEntry->pStatus->nError, RE_ERR_BADREF);
    // The reference is put right first, so that the serial is the only thing wrong. Adding 1 gives
    // a different number even where the 16 bits wrap from 65535 to 0.
    aLookUp.pEntry->nEntryRef = aLookUp.pList->pHeadwords[0].nEntryRef;
    aLookUp.pEntry->nSerial = static_cast<uint16_t>(aSession.pDb->nSerial + 1);
    EXPECT_EQ(REentry(aLookUp.pEntry, RE_REQUEST_ENTRY, RE_ACTION_OPEN), RE_RESULT_FAIL);
    EXPECT_EQ(aLookUp.pEntry->pStatus->nError, RE_ERR_BADBLOCK);

    // A slot that holds a block is not overwritten.
    void* pSlot = aLookUp.pList;
    EXPECT_EQ(REmemory(&pSlot, aSession.pDb, RE_KIND_ENTLST, RE_ACTION_OPEN, 0), RE_RESULT_FAIL);
    // A copy of the pointer serves as the slot, so pList itself isn't at stake; the slot has to
    // come back unchanged.
    EXPECT_EQ(pSlot, aLookUp.pList);

    // The database can't close under a running look-up.
    EXPECT_EQ(REdb(aSession.pDb, RE_REQUEST_DB, RE_ACTION_CLOSE), RE_RESULT_FAIL);
    EXPECT_EQ(aSession.pDb->pStatus->nError, RE_ERR_SEQUENCE);
    // Again a copy, which keeps the session's own pointer out of the call. At the end of the test
    // aLookUp is destroyed before aSession, and the close refused here is then in order.
    void* pDb = aSession.pDb;
    EXPECT_EQ(REmemory(&pDb, nullptr, RE_KIND_DB, RE_ACTION_CLOSE, 0), RE_RESULT_FAIL);
    // The entry still opens, so neither refused close took anything away from the database.
    EXPECT_EQ(aLookUp.OpenEntry(aLookUp.pList->pHeadwords[0].nEntryRef), RE_RESULT_OK);
}

TEST(LexaThesaurus, OpenFailsWithoutData)
{
    // Each case breaks one thing: a file that isn't there, an empty file name, a folder that isn't
    // there, and a file whose lines name no thesaurus. All end in the same error.
    struct Case { std::string aFolder; const char* pFile; };
    const Case aCases[] = {
        {FixtureFolder(), "missing_the.dat"},
        {FixtureFolder(), ""},
        {"/nonexistent/", "fixture_the.dat"},
        {FixtureFolder(), "th_fixture.dat"},  // not a manifest: names no thesaurus
    };
    for (const Case& rCase : aCases)
    {
        ThesSession aSession(rCase.aFolder, rCase.pFile);
        EXPECT_EQ(aSession.nOpen, RE_RESULT_FAIL) << rCase.pFile;
        EXPECT_EQ(aSession.pDb->pStatus->nError, RE_ERR_NODATA) << rCase.pFile;
        // A database that didn't open gives no entry lists.
        ThesLookUp aLookUp(aSession.pDb, "happy");
        // The look-up still has its list and entry blocks, which its destructor gives back; only
        // the REentlst call is refused.
        EXPECT_EQ(aLookUp.nResult, RE_RESULT_FAIL);
    }
}

TEST(LexaThesaurus, ADatabaseNeedsAnApplicationBlock)
{
    // A refused open leaves the slot null, so a caller can tell from the slot alone that it got no
    // block.
    void* pDb = nullptr;
    EXPECT_EQ(REmemory(&pDb, nullptr, RE_KIND_DB, RE_ACTION_OPEN, 0), RE_RESULT_FAIL);
    EXPECT_EQ(pDb, nullptr);
    EXPECT_EQ(REmemory(nullptr, nullptr, RE_KIND_APP, RE_ACTION_OPEN, 0), RE_RESULT_FAIL);
    void* pApp = nullptr;
    // The slot is fine here; it is the kind that REmemory doesn't know.
    EXPECT_EQ(REmemory(&pApp, nullptr, 511, RE_ACTION_OPEN, 0), RE_RESULT_FAIL);
}

TEST(LexaThesaurus, ManifestPicksTheDialectsLinesOverTheDefault)
{
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path aFolder = std::filesystem::temp_directory_path()
                                          / ("lexa-thes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(aFolder);
    const std::string aPath = (aFolder / "x_the.dat").string();
    {
        // The inner scope closes the stream, so the text is on disk before Read opens the file.
        std::ofstream aOut(aPath);
        // A line holds a dialect, a keyword and a path, and 0 stands for the default. The path
        // runs to the end of the line, so "british th" keeps its space, while a "#" starts a
        // comment and is cut off. The lines "bogus" and the bare "0x20" are passed over without
        // making Read fail.
        aOut << "# default first, dialects after\n"
                "0 thesaurus all/th\n"
                "0x20 thesaurus /abs/british th\n"
                "bogus thesaurus never\n"
                "0x80 stems us/stems # comment\n"
                "0x20\n";
    }
    struct Case { uint32_t nDialect; std::string aIndex; std::string aAffix; };
    const std::string aBase = aFolder.string() + "/";
    // Index and affix are chosen apart. 0x80 has no thesaurus line, so it takes the default
    // all/th, but it has stems of its own. 0x20 has its own thesaurus and no stems line applies,
    // so its affix stays empty. 0x40 has no lines and gets the default. A relative path is put
    // under the manifest's folder, an absolute one stays as it is, and the endings .idx and .aff
    // are added.
    const Case aCases[] = {
        {0x20, "/abs/british th.idx", ""},
        {0x80, aBase + "all/th.idx", aBase + "us/stems.aff"},
        {0x40, aBase + "all/th.idx", ""},
    };
    for (const Case& rCase : aCases)
    {
        ThesManifest aManifest;
        ASSERT_TRUE(aManifest.Read(aPath, rCase.nDialect)) << rCase.nDialect;
        EXPECT_EQ(aManifest.aIndex, rCase.aIndex) << rCase.nDialect;
        EXPECT_EQ(aManifest.aAffix, rCase.aAffix) << rCase.nDialect;
    }
    {
        // Opening the file anew empties it, so only the stems line is left. Stems without a
        // thesaurus aren't enough, and Read answers false.
        std::ofstream aOut(aPath);
        aOut << "0 stems only/stems\n";
    }
    ThesManifest aManifest;
    EXPECT_FALSE(aManifest.Read(aPath, 0x80));
    std::filesystem::remove_all(aFolder);
}

namespace
{
// A thesaurus of a test's own in a folder of its own: the manifest "x_the.dat" names the pair
// th_x.idx and th_x.dat.
struct TempThesaurus
{
    // The folder name is the same for the whole process, so only one of these may exist at a time.
    // Declare it before the session that reads it, so that the files outlast the session.
    TempThesaurus(const std::string& rIndex, const std::string& rData)
        : aFolder(std::filesystem::temp_directory_path() / ("lexa-thes-tmp-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(aFolder);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete when the constructor returns.
        std::ofstream(aFolder / "x_the.dat") << "0 thesaurus th_x\n";
        std::ofstream(aFolder / "th_x.idx") << rIndex;
        std::ofstream(aFolder / "th_x.dat") << rData;
    }
    ~TempThesaurus() { std::filesystem::remove_all(aFolder); }

    std::filesystem::path aFolder;
};
}

TEST(LexaThesaurus, AnEntryCountingMoreMeaningsThanItsFileHoldsStaysWithinTheFile)
{
    // A damaged data file may announce any number of meanings: a look-up stays within the
    // lines that are there.
    TempThesaurus aFiles("UTF-8\n1\nrun|6\n", "UTF-8\nrun|400000\n(verb)|run|sprint|dash\n");
    // The index is sound: "UTF-8" and its line end take 6 bytes, so offset 6 is where "run|400000"
    // begins. Only the count of meanings is wrong, and that doesn't keep the database from
    // opening.
    ThesSession aSession(aFiles.aFolder.string() + "/", "x_the.dat");
    ASSERT_EQ(aSession.nOpen, RE_RESULT_OK);
    ThesLookUp aLookUp(aSession.pDb, "run");
    ASSERT_EQ(aLookUp.nResult, RE_RESULT_OK);
    EXPECT_GT(aLookUp.ParseSingle(0), 0);
    ASSERT_NE(aLookUp.pParser->pResult, nullptr);
    EXPECT_GE(aLookUp.pParser->pResult->nMeanings, 1);
    // The file has a single meaning line, so the result must stay near that and far from 400000.
    // The check leaves some room above one, but the first meaning has to be read in full.
    EXPECT_LE(aLookUp.pParser->pResult->nMeanings, 3);
    EXPECT_EQ(SynonymTexts(aLookUp.pParser->pResult->ppMeanings[0]), (Texts{"run", "sprint", "dash"}));
}

TEST(LexaThesaurus, AnIndexPointingPastItsDataFileIsRefused)
{
    // The offset is what follows the first '|', as the library reads it.
    for (const char* pIndex : {"UTF-8\n2\nrun|6\nwalk|4000\n", "UTF-8\n2\nrun|6\nwalk|4000|1\n"})
    {
        // The data file is 35 bytes long, so 4000 lies outside it, and this one entry is enough to
        // refuse the whole database although "run|6" is right. In the second index a 1 follows the
        // offset: reading the number after the last "|" would give 1, which is inside the file,
        // and the bad entry would go unnoticed.
        TempThesaurus aFiles(pIndex, "UTF-8\nrun|1\n(verb)|run|sprint|dash\n");
        ThesSession aSession(aFiles.aFolder.string() + "/", "x_the.dat");
        EXPECT_EQ(aSession.nOpen, RE_RESULT_FAIL) << pIndex;
        EXPECT_EQ(aSession.pDb->pStatus->nError, RE_ERR_NODATA) << pIndex;
    }
}
