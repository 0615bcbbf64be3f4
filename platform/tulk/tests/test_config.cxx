/*
 * Checks Config by writing settings and then judging them through a second Config or the raw bytes
 * on disk. Keys belong to the group last chosen with SetGroup, and changes reach the file on Flush
 * or in the destructor. That is why many tests put the Config in an inner scope and read the file
 * only after it has closed. The later tests start from files made by hand, some of which Config
 * has to refuse: GetError then gives the reason, Flush returns false and the file must stay as it
 * was.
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
    // Reads in binary so that line ends and zero bytes compare exactly. A file that cannot be
    // opened gives an empty string, not an error.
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
    // Each value could upset a line-based format: blanks at both ends, the separator itself, the
    // escape character, line breaks, something that looks like a group header, and nothing at all.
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
        // The keys hold an equals sign too, so the file has to tell the one inside "k=0" from the
        // one that separates key and value.
        for (int i = 0; i < 6; ++i)
            c.WriteKey(String("k=") + String(int32_t(i)), aOdd[i]);
        EXPECT_TRUE(c.Flush());
    }
    // A fresh object has to load everything from disk, so values still held in memory by the first
    // one cannot hide a loss.
    Config c(aName);
    // GENERAL was selected twice but stays one group in its first place, so the order is GENERAL,
    // GROUPS, "odd [group]".
    ASSERT_EQ(c.GetGroupCount(), 3);
    EXPECT_EQ(c.GetGroupName(0), "GENERAL");
    EXPECT_EQ(c.GetGroupName(2), "odd [group]");
    c.SetGroup("GENERAL");
    // Four writes gave three keys, because the second write of VIEWMODE replaced the value of the
    // first.
    ASSERT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.GetKeyName(0), "VIEWMODE");
    EXPECT_EQ(c.ReadKey(uint16_t(0)), "SINGLE");
    EXPECT_EQ(c.ReadKey(1), "0");
    EXPECT_EQ(c.ReadKey(2), "OFF");
    // Valid indexes are 0 to 2 here; one past the end gives an empty string.
    EXPECT_EQ(c.ReadKey(3), "");
    EXPECT_EQ(c.ReadKey("ACTUALGROUP"), "0");
    EXPECT_EQ(c.ReadKey("MISSING"), "");
    EXPECT_EQ(c.ReadKey("MISSING", "BASE"), "BASE");
    c.SetGroup("odd [group]");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.ReadKey(String("k=") + String(int32_t(i))), aOdd[i]) << i;
    // Choosing a group that does not exist is no error: it counts no keys, and reads fall back to
    // the default passed in.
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
        // This leaves group 1 without keys for a moment. It still keeps its place ahead of group
        // 3, and A2 lands under it.
        c.DeleteKey("A");
        c.WriteKey("A2", "x2");
    }   // no Flush: the destructor writes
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
    // With a null buffer getcwd allocates the result itself, which is why it is freed further
    // down.
    char* pOld = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(aDir.Path().c_str()), 0);
    {
        Config c("rel.cfg");
        ASSERT_EQ(chdir("/"), 0);                  // the cwd changes before the write
        c.SetGroup("G");
        c.WriteKey("K", "V");
    }
    // The current folder belongs to the whole process, so it is put back before the other tests
    // run.
    ASSERT_EQ(chdir(pOld), 0);
    free(pOld);
    // Had the name been resolved at write time, the file would have been looked for in "/" and not
    // in the temporary folder.
    EXPECT_EQ(ReadFile(aDir.Sub("rel.cfg")), "[G]\nK=V\n");
}

TEST(Config, NeverWritesOverAFileItCouldNotRead)
{
    TempDir aDir;
    String aName = aDir.Sub("folder.cfg");
    // A folder cannot be read as a file even by root, so this failure does not depend on who runs
    // the test, as one made with permission bits would.
    ASSERT_EQ(mkdir(aName.GetStr(), 0700), 0);     // there, but no file to read
    Config c(aName);
    c.SetGroup("G");
    c.WriteKey("K", "V");
    EXPECT_FALSE(c.Flush());
    // rmdir succeeds on an empty folder alone, so this one call shows both that the folder was not
    // replaced and that nothing was left inside it.
    EXPECT_EQ(rmdir(aName.GetStr()), 0);           // still the empty folder it was
}

TEST(Config, HandWrittenFileAndDefaultFolder)
{
    TempDir aDir;
    String aName = aDir.Sub("hox.cfg");
    std::ofstream(aName.GetStr()) << "top=level\n[VelkIPC2]\nnoise line\nvwriter=/opt/velk/vwriter3 /EMBEDDING\n"
                                     "calc = spaced \n";
    Config c(aName);
    // The empty group name reaches keys that stand before the first header.
    c.SetGroup("");
    EXPECT_EQ(c.ReadKey("top"), "level");
    c.SetGroup("VelkIPC2");
    // "noise line" has no equals sign and is not counted, which leaves vwriter and "calc ".
    ASSERT_EQ(c.GetKeyCount(), 2);
    EXPECT_EQ(c.ReadKey(0), "/opt/velk/vwriter3 /EMBEDDING");
    // Blanks around the equals sign are not trimmed: "calc = spaced " splits into the key "calc "
    // and the value " spaced ".
    EXPECT_EQ(c.ReadKey("calc "), " spaced ");

    // The variable decides what GetDefDirectory returns. It is set for the whole process and so
    // removed again at the end.
    setenv("VELK_CONFIG_DIR", aDir.Path().c_str(), 1);
    EXPECT_EQ(Config::GetDefDirectory(), aDir.Path().c_str());
    // GetConfigName joins the folder and the name and adds ".cfg", so "hox" leads to hox.cfg.
    EXPECT_EQ(Config::GetConfigName(Config::GetDefDirectory(), "hox"), aName);
    unsetenv("VELK_CONFIG_DIR");
}

TEST(Config, KeepsWhatItDoesNotUnderstandWhereItWas)
{
    TempDir aDir;
    String aName = aDir.Sub("dmgdump.cfg");
    // One line of each awkward kind: comments, blank lines, a carriage return before the line end,
    // a backslash before an ordinary letter, a line with no equals sign, a key given twice, and a
    // last line with no line end.
    const std::string aOld = "# written by hand\n"
                             "\n"
                             "[GENERAL]\n"
                             "VIEWMODE=MULTI\r\n"
                             "odd\\q=kept as written\n"
                             "a line without an equals sign\n"
                             "\n"
                             "; about the next one\n"
                             "[MINE]\n"
                             "mine=1\n"
                             "mine=2\n"
                             "[GROUPS]\n"
                             "0=First";
    std::ofstream(aName.GetStr(), std::ios::binary) << aOld;
    {
        Config c(aName);
        ASSERT_EQ(c.GetError(), ERRCODE_NONE);
        ASSERT_EQ(c.GetGroupCount(), 3);         // the comment on top is no group
        EXPECT_EQ(c.GetGroupName(0), "GENERAL");
        EXPECT_FALSE(c.HasGroup(""));
        c.SetGroup("MINE");
        EXPECT_EQ(c.ReadKey("mine"), "2");       // the last one counts
        // Both lines stay in the file, but they count as one key.
        EXPECT_EQ(c.GetKeyCount(), 1);
        c.SetGroup("GENERAL");
        // A backslash before a letter with no special meaning is dropped on reading, so "odd\q" is
        // found as "oddq" while the file keeps its spelling.
        EXPECT_EQ(c.ReadKey("oddq"), "kept as written");
        c.WriteKey("VIEWMODE", "SINGLE");
        c.WriteKey("ACTUALGROUP", "1");
        c.SetGroup("GROUPS");
        c.WriteKey("1", "Second");
        c.SetGroup("NEW");
        c.WriteKey("k", "v");
        EXPECT_TRUE(c.Flush());
    }
    // Lines nobody wrote to come back byte for byte. The rewritten VIEWMODE line loses its
    // carriage return, ACTUALGROUP goes right behind the last key of its group and ahead of the
    // lines that are no keys, and "0=First" gains the line end it lacked so that "1=Second" starts
    // a line of its own.
    EXPECT_EQ(ReadFile(aName), "# written by hand\n"
                               "\n"
                               "[GENERAL]\n"
                               "VIEWMODE=SINGLE\n"
                               "odd\\q=kept as written\n"
                               "ACTUALGROUP=1\n"
                               "a line without an equals sign\n"
                               "\n"
                               "; about the next one\n"
                               "[MINE]\n"
                               "mine=1\n"
                               "mine=2\n"
                               "[GROUPS]\n"
                               "0=First\n"
                               "1=Second\n"
                               "[NEW]\n"
                               "k=v\n");
}

TEST(Config, NeverCutsAndNeverWritesOverWhatItCannotHold)
{
    TempDir aDir;
    // Too long for a value, a key or a group name, as the first three cases show, yet accepted at
    // the end of the test as part of a comment.
    const std::string aLong(70000, 'x');
    struct Case
    {
        // Serves as the file name in the temporary folder and as the label in failure messages.
        const char* pName;
        std::string aText;
        ErrCode nError;
    };
    // The last text is built with an explicit length because it contains zero bytes, where a plain
    // C string would end. The 13 bytes run up to and including the closing bracket.
    const Case aCases[] = {
        {"long value", "[GENERAL]\nA=1\n[MINE]\nbig=" + aLong + "\n", STREAM_ERROR_TOOBIG},
        {"long key", "[GENERAL]\n" + aLong + "=1\n", STREAM_ERROR_TOOBIG},
        {"long group", "[" + aLong + "]\nk=1\n", STREAM_ERROR_TOOBIG},
        {"notes", "My notes\nline two = important\n", STREAM_ERROR_FORMAT},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0[x]\n", 13), STREAM_ERROR_FORMAT},
    };
    for (const Case& r : aCases)
    {
        String aName = aDir.Sub(r.pName);
        std::ofstream(aName.GetStr(), std::ios::binary) << r.aText;
        {
            Config c(aName);
            EXPECT_EQ(c.GetError(), r.nError) << r.pName;
            if (r.nError == STREAM_ERROR_FORMAT)
            {
                // Text in a foreign format gives no groups at all, not even from the "[x]" in the
                // binary case.
                EXPECT_EQ(c.GetGroupCount(), 0) << r.pName;
            }
            c.SetGroup("GENERAL");
            // Without a change there would be nothing to write, and a refusal could not be seen.
            c.WriteKey("A", "2");
            EXPECT_FALSE(c.Flush()) << r.pName;
        }
        // Compared after the scope has closed, so an attempt by the destructor would show up as
        // well as one by Flush.
        EXPECT_EQ(ReadFile(aName), r.aText) << r.pName;
    }
    // A long comment is no value: kept whole, and the file is written.
    String aName = aDir.Sub("long comment");
    std::ofstream(aName.GetStr()) << "# " << aLong << "\n[G]\nk=1\n";
    {
        Config c(aName);
        EXPECT_EQ(c.GetError(), ERRCODE_NONE);
        c.SetGroup("G");
        c.WriteKey("k", "2");
    }
    EXPECT_EQ(ReadFile(aName), "# " + aLong + "\n[G]\nk=2\n");
}

TEST(Config, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    TempDir aDir;
    String aName = aDir.Sub("grfilter.cfg");
    const std::string aOld = "[Import]\ngif=gifread\n";
    std::ofstream(aName.GetStr()) << aOld;
    {
        Config c(aName);
        c.SetGroup("Import");
        // 4000 bytes cannot fit under the limit of 1000 set next, so the write breaks off partway.
        c.WriteKey("pcx", std::string(4000, 'p').c_str());
        // Declared after the Config and therefore destroyed before it, which lifts the limit in
        // time for the destructor's write.
        FileSizeLimit aLimit(1000);
        EXPECT_FALSE(c.Flush());
        EXPECT_EQ(ReadFile(aName), aOld);
        // ls -A also lists names that start with a dot, so a leftover temporary file would make
        // the comparison fail.
        EXPECT_EQ(std::system(("test \"$(ls -A '" + aDir.Path() + "')\" = grfilter.cfg").c_str()), 0);
        // The destructor writes what is left once the limit is gone.
        c.DeleteKey("pcx");
    }
}

TEST(Config, AFifoIsRefusedAtOnceAndLeftAlone)
{
    TempDir aDir;
    String aName = aDir.Sub("dmgdump.cfg");
    ASSERT_EQ(mkfifo(aName.GetStr(), 0600), 0);
    Config c(aName);                                // would wait for a writer for ever
    EXPECT_EQ(c.GetError(), STREAM_ERROR_NOTAFILE);
    c.SetGroup("G");
    c.WriteKey("K", "V");
    EXPECT_FALSE(c.Flush());
    struct stat aStat;
    // lstat asks about the name itself. Had a new file been moved into its place, it would now be
    // a regular file.
    ASSERT_EQ(lstat(aName.GetStr(), &aStat), 0);
    EXPECT_TRUE(S_ISFIFO(aStat.st_mode));
}

TEST(Config, WritingKeepsTheModeAndALink)
{
    TempDir aDir;
    String aTarget = aDir.Sub("real.cfg");
    String aLink = aDir.Sub("link.cfg");
    std::ofstream(aTarget.GetStr()) << "[G]\nk=1\n";
    // A mode that a new file would not get by chance: under the common umask 022 it would be 0644.
    ASSERT_EQ(chmod(aTarget.GetStr(), 0600), 0);
    // The target is relative, so it counts from the folder of the link and not from the current
    // folder.
    ASSERT_EQ(symlink("real.cfg", aLink.GetStr()), 0);
    {
        Config c(aLink);
        c.SetGroup("G");
        c.WriteKey("k", "2");
        EXPECT_TRUE(c.Flush());
    }
    struct stat aStat;
    // lstat looks at the link and stat below follows it to the target. Moving a new file over the
    // link's own name would have left a regular file here and the old text in real.cfg.
    ASSERT_EQ(lstat(aLink.GetStr(), &aStat), 0);
    EXPECT_TRUE(S_ISLNK(aStat.st_mode));
    ASSERT_EQ(stat(aTarget.GetStr(), &aStat), 0);
    EXPECT_EQ(aStat.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(aTarget), "[G]\nk=2\n");
}
