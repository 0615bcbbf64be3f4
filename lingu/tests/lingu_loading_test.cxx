// Loading the engine: missing, appearing between calls, and with entries missing.
#include "lingu_test_util.hxx"

#include <lingu/spellcheck.hxx>

#include <gtest/gtest.h>

namespace
{
// Checks what SpellCheck and HMImpl answer when the engine library is missing, turns up later or
// lacks some entries. The library name set with SetEngineName is static state shared by later
// tests, so TearDown puts the usual name back. Both tests set the name before they create the
// objects that load the engine.
class EngineLoading : public ::testing::Test
{
protected:
    void TearDown() override { HMImpl::SetEngineName("liblexa312.so"); }
    TempFolder aFolder;
};
}

TEST_F(EngineLoading, MissingEngineFailsEveryCallAndIsTriedAgain)
{
    std::string aEngine = aFolder.File("liblexa312.so");
    HMImpl::SetEngineName(aEngine.c_str());
    SpellCheck aSpell{DirEntry(LINGU_TEST_DATA), DirEntry(aFolder.aPath.c_str())};
    EXPECT_FALSE(aSpell.LoadDll());
    // Choosing a language works without the engine; only the calls that need it fail.
    ASSERT_TRUE(aSpell.SetActualLanguage(0x0409));
    // Nothing can be found correct without the engine.
    EXPECT_EQ(aSpell.SpellWord("hello", 1), SPELL_WRONG);
    EXPECT_EQ(aSpell.nState, SPELL_STATE_WRONG);
    EXPECT_EQ(aSpell.aSuggestions.Count(), 0);
    aSpell.aIgnAll.Insert(new String("hello"), 0);
    EXPECT_EQ(aSpell.SpellWord("hello", 1), SPELL_OK) << "the lists still decide";
    EXPECT_EQ(aSpell.HyphenateWord("banana", 2), 0);
    aSpell.GetHyphData().nFlags |= HYPH_FLAG_CALLER;
    // With the caller's flag set, the same failure answers 2 instead of 0.
    EXPECT_EQ(aSpell.HyphenateWord("banana", 2), 2);
    EXPECT_EQ(aSpell.InitAppSession(), HM_FAILURE);
    uint16_t nPos = aSpell.NewDic("mine.dic", 0x0409, 0);
    EXPECT_FALSE(aSpell.AddWord(nPos, "word"));

    // The engine appears: the next call loads it.
    std::filesystem::copy_file(LINGU_REAL_ENGINE, aEngine);
    EXPECT_TRUE(aSpell.LoadDll());
    EXPECT_EQ(aSpell.SpellWord("world", 1), SPELL_OK);
    EXPECT_EQ(aSpell.SpellWord("wrld", 1), SPELL_WRONG);
}

TEST_F(EngineLoading, MissingEntriesFailAloneAndTheOthersWork)
{
    HMImpl::SetEngineName(LINGU_PARTIAL_ENGINE);
    {
        HMImpl aHM;
        ASSERT_TRUE(aHM.LoadDll());
        EXPECT_NE(aHM.pICspl, nullptr);
        EXPECT_NE(aHM.pSLfchcnv, nullptr);
        EXPECT_EQ(aHM.pIPusr, nullptr);
        EXPECT_EQ(aHM.pREmemory, nullptr);
        // Convert answers at most 64 characters.
        std::string aLong(70, 'k');
        EXPECT_EQ(std::string(Convert(aLong.c_str(), 1, &aHM)), std::string(64, 'k'));
    }
    SpellCheck aSpell{DirEntry(LINGU_TEST_DATA), DirEntry(aFolder.aPath.c_str())};
    ASSERT_TRUE(aSpell.SetActualLanguage(0x0409));
    EXPECT_EQ(aSpell.SpellWord("anything", 1), SPELL_OK);
    EXPECT_EQ(aSpell.InitAppSession(), HM_FAILURE);
    uint16_t nPos = aSpell.NewDic("mine.dic", 0x0409, 0);
    // User lists go through IPusr, which this engine lacks, so adding and reading words fail while
    // spelling above still works.
    EXPECT_FALSE(aSpell.AddWord(nPos, "word"));
    EXPECT_FALSE(aSpell.OpenRead(nPos));
}
