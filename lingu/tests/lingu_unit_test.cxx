// What of the linguistic services needs no engine: the language table, the spelling
// cache, stripping and break maps.
#include <lingu/hmimpl.hxx>
#include <lingu/hyphenator.hxx>
#include <lingu/spellcache.hxx>
#include <lingu/spellcheck.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LanguageTable, LookUps)
{
    EXPECT_EQ(GetLanguageCount(), 15);
    struct Row
    {
        uint16_t nLanguage, nPos, nHM;
        const char* pSpl;
    };
    const Row aRows[] = {
        {0x00FF, 0, 0, ""},           {0x0407, 1, 6, "gr_spl.dat"}, {0x0807, 2, 6, "gr_spl.dat"},
        {0x0409, 3, 0x10, "en_spl.dat"}, {0x0814, 14, 0x0D, "nw_spl.dat"}, {0x1234, 0, 0, nullptr},
    };
    for (const Row& r : aRows)
    {
        SCOPED_TRACE(r.nLanguage);
        EXPECT_EQ(GetLanguagePos(r.nLanguage), r.nPos);
        EXPECT_EQ(GetHMLanguage(r.nLanguage), r.nHM);
        const LanguageTable* pRow = GetHMNames(r.nLanguage);
        if (!r.pSpl)
            EXPECT_EQ(pRow, nullptr);
        else
        {
            ASSERT_NE(pRow, nullptr);
            EXPECT_STREQ(pRow->pSplFile, r.pSpl);
        }
    }
    EXPECT_EQ(GetHMNames(0x0407)->nDialect, 0x80);
    EXPECT_EQ(GetHMNames(0x0807)->nDialect, 0x40);
    EXPECT_STREQ(GetHMNames(0x0807)->pHypFile, GetHMNames(0x0407)->pHypFile);
    EXPECT_EQ(GetLanguage(4), 0x0809);
}

namespace
{
String Word(int n)
{
    return String(std::string("w").append(std::to_string(n)).c_str());
}

void Put(SpellCache& rCache, const String& rWord, uint16_t nLang = 0x0407)
{
    ASSERT_FALSE(rCache.CheckWord(rWord, nLang));
    rCache.PutWord(rWord, nLang);
}
}

TEST(SpellCache, MatchesWordAndLanguageExactly)
{
    SpellCache aCache;
    EXPECT_FALSE(aCache.CheckWord("Haus", 0x0407));
    EXPECT_FALSE(aCache.HasTable());
    Put(aCache, "Haus");
    EXPECT_TRUE(aCache.CheckWord("Haus", 0x0407));
    EXPECT_FALSE(aCache.CheckWord("Haus", 0x0409));
    EXPECT_FALSE(aCache.CheckWord("haus", 0x0407));
    // Words sharing a bucket are all found; the one found moves to the chain's head.
    String aA("ab"), aB("ba");
    ASSERT_NE(SpellCache::Hash(aA), SpellCache::Hash(aB));
    std::vector<String> aSame;
    for (int n = 0; aSame.size() < 3; ++n)
        if (SpellCache::Hash(Word(n)) == SpellCache::Hash("Haus"))
            aSame.push_back(Word(n));
    for (const String& r : aSame)
        Put(aCache, r);
    for (const String& r : aSame)
        EXPECT_TRUE(aCache.CheckWord(r, 0x0407));
    EXPECT_TRUE(aCache.CheckWord("Haus", 0x0407));
}

TEST(SpellCache, FullCacheReusesTheOldest)
{
    SpellCache aCache;
    for (int n = 0; n < SPELLCACHE_ENTRIES; ++n)
        Put(aCache, Word(n));
    EXPECT_EQ(aCache.GetCount(), SPELLCACHE_ENTRIES);
    const SpellCacheEntry* pOldest = aCache.GetOldest();
    String aOldWord = pOldest->aWord;
    Put(aCache, Word(1000)); // the 375th word
    EXPECT_EQ(aCache.GetCount(), SPELLCACHE_ENTRIES);
    EXPECT_FALSE(aCache.CheckWord(aOldWord, 0x0407));
    EXPECT_TRUE(aCache.CheckWord(Word(1000), 0x0407));
    EXPECT_EQ(aCache.GetCurrent(), pOldest) << "the entry is reused in place";
}

TEST(SpellCache, InsertionMarkAndHitThreshold)
{
    SpellCache aCache;
    Put(aCache, "a");
    Put(aCache, "b"); // mark was the newest: b goes to the newest end
    EXPECT_EQ(aCache.GetNewest()->aWord, String("b"));
    EXPECT_EQ(aCache.GetMark()->aWord, String("b"));
    // A hit moves "a" to the newest end; the mark stays on b, now in the middle.
    EXPECT_TRUE(aCache.CheckWord("a", 0x0407));
    EXPECT_EQ(aCache.GetNewest()->aWord, String("a"));
    Put(aCache, "c"); // just after the mark, and the mark moves to it
    EXPECT_EQ(aCache.GetMark()->aWord, String("c"));
    EXPECT_EQ(aCache.GetNewest()->aWord, String("a"));
    EXPECT_EQ(aCache.GetOldest()->aWord, String("b"));

    // Hits on cold entries whose hits do not exceed the generation count up to 200; the
    // 201st resets: generation + 1, counter 0, mark = newest.
    SpellCache aHits;
    for (int n = 0; n < 300; ++n)
        Put(aHits, Word(n));
    uint16_t nGeneration = aHits.GetGeneration();
    int nHits = 0;
    for (int n = 0; n < 300 && aHits.GetGeneration() == nGeneration; n += 1)
    {
        ASSERT_TRUE(aHits.CheckWord(Word(n), 0x0407));
        ++nHits;
    }
    EXPECT_EQ(nHits, 201);
    EXPECT_EQ(aHits.GetGeneration(), nGeneration + 1);
    EXPECT_EQ(aHits.GetHitCounter(), 0);
    // The mark went to the newest entry before the hit entry moved in front of it.
    EXPECT_EQ(aHits.GetMark(), aHits.GetNewest()->pOlder);
}

TEST(SpellCache, FlushForgetsEverythingAndLeavesNothingDangling)
{
    SpellCache aCache;
    Put(aCache, "x", 1);
    Put(aCache, "y", 1);
    EXPECT_TRUE(aCache.CheckWord("x", 1));
    aCache.Flush();
    EXPECT_FALSE(aCache.HasTable());
    EXPECT_EQ(aCache.GetMark(), nullptr);
    EXPECT_EQ(aCache.GetCurrent(), nullptr);
    EXPECT_FALSE(aCache.CheckWord("x", 1));
    aCache.PutWord("x", 1); // a new table; the sanitizer sees any use of a released entry
    EXPECT_TRUE(aCache.HasTable());
    EXPECT_TRUE(aCache.CheckWord("x", 1));
}

TEST(CustomStrip, SplitsMarks)
{
    struct Row
    {
        std::string aWord, aLead, aCore, aTrail;
    };
    const std::vector<Row> aRows = {
        {"[abc]", "[", "abc", "]"},
        {"{}", "{", "", "}"},
        {"\x80word\xFF", "\x80", "word", "\xFF"},
        {"plain", "", "plain", ""},
        {std::string(70, 'x'), "", std::string(63, 'x'), ""},
    };
    for (const Row& r : aRows)
    {
        String aLead, aTrail;
        String aCore = CustomStrip(String(r.aWord.c_str()), aLead, aTrail);
        EXPECT_EQ(std::string(aCore.GetStr()), r.aCore) << r.aWord;
        EXPECT_EQ(std::string(aLead.GetStr()), r.aLead) << r.aWord;
        EXPECT_EQ(std::string(aTrail.GetStr()), r.aTrail) << r.aWord;
    }
}

TEST(GetIdx, BreaksWithinTheMinimumLengths)
{
    const uint32_t aAll[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    // A 4-letter word that may break anywhere breaks in the middle only.
    EXPECT_EQ(GetIdx(aAll, 0, 4, 2, 2, nullptr), 1);
    String aWord("abcdef");
    EXPECT_EQ(GetIdx(aAll, 0, 6, 2, 2, &aWord), 3);
    EXPECT_EQ(aWord, String("ab=c=d=ef"));
    // Index 1 and index 3 of the core behind a 1-character leading part.
    const uint32_t aMap[2] = {0x50000000, 0};
    String aLed("(banana");
    EXPECT_EQ(GetIdx(aMap, 1, 7, 2, 2, &aLed), 3);
    EXPECT_EQ(aLed, String("(ba=na=na"));
    // A word no longer than the trailing minimum has no break (no wrap to 64 bits).
    String aShort("ab");
    EXPECT_EQ(GetIdx(aAll, 0, 2, 2, 3, &aShort), HYPH_NO_BREAK);
    EXPECT_EQ(aShort, String("ab"));
    TX_SOFT_HYPHEN = '-';
    String aDash("abcd");
    GetIdx(aAll, 0, 4, 2, 2, &aDash);
    EXPECT_EQ(aDash, String("ab-cd"));
    TX_SOFT_HYPHEN = '=';
}

TEST(ChangeAndIgnoreLists, ExactMatchAndFoundPosition)
{
    ChgAllItem aChg;
    aChg.Add("teh", "the", 0x0409);
    aChg.Add("recieve", "receive", 0x0407);
    EXPECT_TRUE(aChg.IsContained("recieve"));
    EXPECT_EQ(aChg.nFoundPos, 1);
    EXPECT_EQ(*aChg.aReplacements[aChg.nFoundPos], String("receive"));
    EXPECT_FALSE(aChg.IsContained("Teh"));
    IgnAllItem aIgn;
    aIgn.Insert(new String("velk"), aIgn.Count());
    EXPECT_TRUE(aIgn.IsContained("velk"));
    EXPECT_FALSE(aIgn.IsContained("Velk"));
    String aName("private");
    SpellCheck::AddUserExtension(aName, 1);
    EXPECT_EQ(aName, String("private.dic"));
}
