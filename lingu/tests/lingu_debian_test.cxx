// The whole road on Debian's dictionaries: libverbo312, the engine, hunspell and libhyphen.
#include <lingu/spellcheck.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Spells and hyphenates English and German words with the dictionaries in LINGU_DEBIAN_DATA, going
// through SpellCheck as an application would. Each test builds its own checker, with the system's
// temporary folder as the user dictionary folder, and switches the language before each group of
// words. Suggestions copies the checker's last suggestion list into plain strings, so Has can
// search it.
std::vector<std::string> Suggestions(const SpellCheck& r)
{
    std::vector<std::string> a;
    for (uint16_t n = 0; n < r.aSuggestions.Count(); ++n)
        a.push_back(r.aSuggestions[n]->GetStr());
    return a;
}

bool Has(const std::vector<std::string>& a, const char* p)
{
    return std::find(a.begin(), a.end(), p) != a.end();
}
}

TEST(DebianDictionaries, EnglishAndGermanSpelling)
{
    SpellCheck aSpell{DirEntry(LINGU_DEBIAN_DATA), DirEntry(std::filesystem::temp_directory_path().c_str())};
    ASSERT_TRUE(aSpell.SetActualLanguage(0x0409));
    for (const char* p : {"house", "running", "color", "The"})
        EXPECT_EQ(aSpell.SpellWord(p, 1), SPELL_OK) << p;
    EXPECT_EQ(aSpell.SpellWord("recieve", 1), SPELL_WRONG);
    EXPECT_TRUE(Has(Suggestions(aSpell), "receive"));

    ASSERT_TRUE(aSpell.SetActualLanguage(0x0809));
    EXPECT_EQ(aSpell.SpellWord("colour", 1), SPELL_OK);

    ASSERT_TRUE(aSpell.SetActualLanguage(0x0407));
    // Words go in as Latin-1 bytes. The literal is split after \xDF because a hex escape takes
    // every hex digit that follows, and the "e" would become part of it.
    for (const char* p : {"Haus", "Stra\xDF" "e", "H\xE4user"})
        EXPECT_EQ(aSpell.SpellWord(p, 1), SPELL_OK) << p;
    EXPECT_EQ(aSpell.SpellWord("Hauss", 1), SPELL_WRONG);
    EXPECT_TRUE(Has(Suggestions(aSpell), "Haus"));
    ASSERT_TRUE(aSpell.SetActualLanguage(0x0807));
    EXPECT_EQ(aSpell.SpellWord("Strasse", 1), SPELL_OK);
}

TEST(DebianDictionaries, EnglishAndGermanHyphenation)
{
    SpellCheck aSpell{DirEntry(LINGU_DEBIAN_DATA), DirEntry(std::filesystem::temp_directory_path().c_str())};
    ASSERT_TRUE(aSpell.SetActualLanguage(0x0409));
    EXPECT_EQ(aSpell.HyphenateWord("hyphenation", 2), 1);
    String aExp = aSpell.GetExpHyphenatedWord();
    EXPECT_NE(aExp.Search('='), STRING_NOTFOUND) << aExp.GetStr();
    String aPlain = aExp;
    // EraseAllChars works in place, hence the copy. Without its marks the result must be the input
    // word again.
    aPlain.EraseAllChars('=');
    EXPECT_EQ(aPlain, String("hyphenation"));

    ASSERT_TRUE(aSpell.SetActualLanguage(0x0407));
    EXPECT_EQ(aSpell.HyphenateWord("Silbentrennung", 2), 1);
    EXPECT_NE(aSpell.GetExpHyphenatedWord().Search('='), STRING_NOTFOUND);
}
