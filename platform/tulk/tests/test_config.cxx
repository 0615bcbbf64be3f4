/*
 * Tests Config against real files in a TempDir. The cases write through one object, then check the
 * result through a second object or as the raw text of the file. Together they fix the file's form
 * (bracketed group lines, key=value lines), the order of groups and keys, and the rule that the
 * destructor writes what was not flushed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <tulk/config.hxx>

#include "tempdir.hxx"

namespace
{
    std::string ReadFile(const String& rName)
    {
        std::ifstream f(rName.GetStr(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
}

TEST(Config, RoundTripKeepsValuesVerbatimAndFirstWriteOrder)
{
    TempDir aDir;
    String aName = aDir.Sub("dmgdump.cfg");
    // Each value could be misread in a file of lines: outer blanks, the separator, a backslash,
    // line breaks, a text that looks like a group line, and nothing at all.
    const char* aOdd[] = {"  blanks  ", "a=b=c", "back\\slash", "two\nlines\r", "[notagroup]", ""};
    {
        Config c(aName);
        c.SetGroup("GENERAL");
        c.WriteKey("VIEWMODE", "MULTI");
        c.WriteKey("ACTUALGROUP", "0");
        c.SetGroup("GROUPS");
        c.WriteKey("0", "First");
        c.SetGroup("GENERAL");
        c.WriteKey("VIEWMODE", "SINGLE");          // overwriting keeps the place
        c.WriteKey("ACCESS_FILECOPY", "OFF");
        c.SetGroup("odd [group]");
        // The keys hold a "=" too ("k=0" to "k=5"), so the separator inside a key has to survive
        // the file as well.
        for (int i = 0; i < 6; ++i)
            c.WriteKey(String("k=") + String(int32_t(i)), aOdd[i]);
        EXPECT_TRUE(c.Flush());
    }
    Config c(aName);
    ASSERT_EQ(c.GetGroupCount(), 3);
    EXPECT_EQ(c.GetGroupName(0), "GENERAL");
    EXPECT_EQ(c.GetGroupName(2), "odd [group]");
    c.SetGroup("GENERAL");
    ASSERT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.GetKeyName(0), "VIEWMODE");
    EXPECT_EQ(c.ReadKey(uint16_t(0)), "SINGLE");
    EXPECT_EQ(c.ReadKey(1), "0");
    EXPECT_EQ(c.ReadKey(2), "OFF");
    // A position past the last key reads as the empty text.
    EXPECT_EQ(c.ReadKey(3), "");
    EXPECT_EQ(c.ReadKey("ACTUALGROUP"), "0");
    EXPECT_EQ(c.ReadKey("MISSING"), "");
    EXPECT_EQ(c.ReadKey("MISSING", "BASE"), "BASE");
    c.SetGroup("odd [group]");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.ReadKey(String("k=") + String(int32_t(i))), aOdd[i]) << i;
    // Selecting an unknown group is no error: it has no keys, and reads give the default.
    c.SetGroup("nothing here");
    EXPECT_EQ(c.GetKeyCount(), 0);
    EXPECT_EQ(c.ReadKey("x", "d"), "d");
}

TEST(Config, DeleteGroupAndWriteOnDestruction)
{
    TempDir aDir;
    String aName = aDir.Sub("cfg");
    {
        Config c(aName);
        c.SetGroup("1");
        c.WriteKey("A", "x");
        c.SetGroup("2");
        c.WriteKey("B", "y");
        c.SetGroup("3");
        c.WriteKey("C", "z");
        c.DeleteGroup("2");
        c.SetGroup("1");
        c.DeleteKey("A");
        c.WriteKey("A2", "x2");
    }   // no Flush: the destructor writes
    // Group 2 is gone with its key, and group 1 keeps its first place although its only original
    // key was deleted.
    EXPECT_EQ(ReadFile(aName), "[1]\nA2=x2\n[3]\nC=z\n");
    {
        Config c(aName);
        c.SetGroup("4");
        c.WriteKey("D", "w");                      // a new group goes to the end
    }
    EXPECT_EQ(ReadFile(aName), "[1]\nA2=x2\n[3]\nC=z\n[4]\nD=w\n");
}

TEST(Config, RelativeNameIsFixedAtConstruction)
{
    TempDir aDir;
    // With a null buffer getcwd allocates the result, hence the free below.
    char* pOld = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(aDir.Path().c_str()), 0);
    {
        Config c("rel.cfg");
        ASSERT_EQ(chdir("/"), 0);                  // the cwd changes before the write
        c.SetGroup("G");
        c.WriteKey("K", "V");
    }
    ASSERT_EQ(chdir(pOld), 0);
    free(pOld);
    EXPECT_EQ(ReadFile(aDir.Sub("rel.cfg")), "[G]\nK=V\n");
}

TEST(Config, NeverWritesOverAFileItCouldNotRead)
{
    TempDir aDir;
    String aName = aDir.Sub("folder.cfg");
    ASSERT_EQ(mkdir(aName.GetStr(), 0700), 0);     // there, but no file to read
    Config c(aName);
    c.SetGroup("G");
    c.WriteKey("K", "V");
    EXPECT_FALSE(c.Flush());
    EXPECT_EQ(rmdir(aName.GetStr()), 0);           // still the empty folder it was
}

TEST(Config, HandWrittenFileAndDefaultFolder)
{
    TempDir aDir;
    String aName = aDir.Sub("hox.cfg");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Config reads it.
    std::ofstream(aName.GetStr()) << "top=level\n[VelkIPC2]\nnoise line\nvwriter=/opt/velk/vwriter3 /EMBEDDING\n"
                                     "calc = spaced \n";
    Config c(aName);
    // Keys above the first group line belong to the group with the empty name.
    c.SetGroup("");
    EXPECT_EQ(c.ReadKey("top"), "level");
    c.SetGroup("VelkIPC2");
    // The line without "=" is not counted as a key. Blanks around "=" belong to the key and the
    // value, so "calc = spaced " is read as "calc " and " spaced ".
    ASSERT_EQ(c.GetKeyCount(), 2);
    EXPECT_EQ(c.ReadKey(0), "/opt/velk/vwriter3 /EMBEDDING");
    EXPECT_EQ(c.ReadKey("calc "), " spaced ");

    setenv("VELK_CONFIG_DIR", aDir.Path().c_str(), 1);
    EXPECT_EQ(Config::GetDefDirectory(), aDir.Path().c_str());
    EXPECT_EQ(Config::GetConfigName(Config::GetDefDirectory(), "hox"), aName);
    unsetenv("VELK_CONFIG_DIR");
}
