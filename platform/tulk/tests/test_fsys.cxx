/*
 * Exercises DirEntry, Dir and FileStat, first on path text alone and then on real files in a
 * TempDir. The path tests use tables of input and expected result, covering splitting, joining,
 * normal form and ToAbs. The listing and status tests make files with known names and times and
 * compare what comes back. The copy and move tests check the return code and then both ends, since
 * a failed action must leave the source whole and no partial target. Moves between file systems
 * use /dev/shm and skip themselves where that is no separate device.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <tulk/fsys.hxx>

#include "tempdir.hxx"

namespace
{
    void WriteFile(const String& rName, const std::string& rData)
    {
        std::ofstream(rName.GetStr(), std::ios::binary) << rData;
    }

    std::string ReadFile(const String& rName)
    {
        std::ifstream f(rName.GetStr(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Runs a test body in another current folder and comes back.
    class CwdGuard
    {
    public:
        explicit CwdGuard(const std::string& rDir)
        {
            char* p = getcwd(nullptr, 0);
            // A null result cannot go into a std::string, so "/" stands in as the folder to return
            // to.
            maOld = p ? p : "/";
            free(p);
            EXPECT_EQ(chdir(rDir.c_str()), 0);
        }
        // The guard has to be declared after the TempDir it enters, so that the process has left
        // the folder before the TempDir is destroyed.
        ~CwdGuard() { EXPECT_EQ(chdir(maOld.c_str()), 0); }

    private:
        std::string maOld;
    };
}

TEST(DirEntry, PartsAndJoins)
{
    // The last column is what GetPath gives: "." for a bare name, and "/" for the root, which is
    // its own parent.
    struct Case { const char* path; const char* full; const char* name; const char* ext; const char* parent; };
    // The extension starts after the last dot, so "x.tar.gz" has "gz". A dot in first place starts
    // a name and no extension, as in ".profile".
    const Case aCases[] = {
        {"/a/b/c.txt", "/a/b/c.txt", "c.txt", "txt", "/a/b"},
        {"a//b/./c/", "a/b/c", "c", "", "a/b"},
        {"name", "name", "name", "", "."},
        {"/top", "/top", "top", "", "/"},
        {"/", "/", "/", "", "/"},
        {"", ".", ".", "", "."},
        {".profile", ".profile", ".profile", "", "."},
        {"x.tar.gz", "x.tar.gz", "x.tar.gz", "gz", "."},
    };
    for (const Case& c : aCases)
    {
        DirEntry e{String(c.path)};
        EXPECT_EQ(e.GetFull(), c.full) << c.path;
        EXPECT_EQ(e.GetName(), c.name) << c.path;
        EXPECT_EQ(e.GetExtension(), c.ext) << c.path;
        EXPECT_EQ(e.GetPath().GetFull(), c.parent) << c.path;
    }

    DirEntry aCur(FSYS_FLAG_CURRENT);
    DirEntry aDir("/data/docs");
    EXPECT_EQ((aDir + DirEntry("x/y")).GetFull(), "/data/docs/x/y");
    EXPECT_EQ((aDir + DirEntry("/etc")).GetFull(), "/etc");       // an absolute entry replaces
    // The current folder adds nothing on either side of a join.
    EXPECT_EQ((aDir + aCur).GetFull(), "/data/docs");
    EXPECT_EQ((aCur + DirEntry("rel")).GetFull(), "rel");
    EXPECT_EQ((DirEntry("/") + DirEntry("x")).GetFull(), "/x");
    aDir += DirEntry("z");
    EXPECT_EQ(aDir, DirEntry("/data/docs/z"));
    // The second argument asks for a closing delimiter. The root already ends in one and does not
    // get another.
    EXPECT_EQ(aDir.GetFull(0, true), "/data/docs/z/");
    EXPECT_EQ(DirEntry("/").GetFull(0, true), "/");
    EXPECT_EQ(DirEntry::GetAccessDelimiter(0), "/");

    DirEntry aRen("/data/old.txt");
    // SetName replaces the last part, extension included, and leaves the folder.
    aRen.SetName("new.txt");
    EXPECT_EQ(aRen.GetFull(), "/data/new.txt");
    EXPECT_EQ(DirEntry(3).GetFlag(), FSYS_FLAG_CURRENT);
}

TEST(DirEntry, PathsInNormalFormStayAndOthersAreMended)
{
    // Paths already in normal form are kept as they are; the rest lose doubled and trailing
    // "/" and "." parts, joined or not.
    struct Case { const char* path; const char* full; };
    // "a/../b" keeps its ".." because a may be a link, and then "b" would be another place. Names
    // such as "..." and "b." merely contain dots and are left alone.
    const Case aCases[] = {
        {"a/b", "a/b"}, {"/a/b", "/a/b"}, {".", "."}, {"..", ".."}, {"a/../b", "a/../b"},
        {"./a", "a"}, {"a/.", "a"}, {"/.", "/"}, {"//a//b//", "/a/b"}, {"a/./b", "a/b"},
        {"...", "..."}, {".a/b.", ".a/b."}, {"./.", "."},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(DirEntry(String(c.path)).GetFull(), c.full) << c.path;
    EXPECT_EQ((DirEntry("/a") + DirEntry("../b")).GetFull(), "/a/../b");
    EXPECT_EQ((DirEntry("a") + DirEntry("b/c")).GetFull(), "a/b/c");
    EXPECT_EQ((DirEntry("/") + DirEntry("..")).GetFull(), "/..");

    struct AbsCase { const char* path; const char* abs; };
    // ToAbs does fold "..", and at the root there is nothing above to go to, so "/.." becomes "/".
    // The paths need not exist for this.
    const AbsCase aAbs[] = {
        {"/a/b", "/a/b"}, {"/a/../b", "/b"}, {"/..", "/"}, {"/a/b/..", "/a"}, {"/", "/"},
    };
    for (const AbsCase& c : aAbs)
    {
        DirEntry e{String(c.path)};
        ASSERT_TRUE(e.ToAbs());
        EXPECT_EQ(e.GetFull(), c.abs) << c.path;
    }
}

TEST(DirEntry, ToAbsAndSetCWD)
{
    TempDir aDir;
    ASSERT_EQ(mkdir((aDir.Path() + "/sub").c_str(), 0700), 0);
    CwdGuard aGuard(aDir.Path());
    DirEntry aCur(FSYS_FLAG_CURRENT);
    ASSERT_TRUE(aCur.ToAbs());
    // The temporary folder may itself be reached through a link. The current folder is reported by
    // its real path, so the expected value has to be resolved in the same way.
    char* pReal = realpath(aDir.Path().c_str(), nullptr);
    EXPECT_EQ(aCur.GetFull(), pReal);
    free(pReal);

    // The folder sub exists but x does not, so ToAbs must manage without the last part.
    DirEntry aRel("sub/../sub/x");
    ASSERT_TRUE(aRel.ToAbs());
    EXPECT_EQ(aRel, aCur + DirEntry("sub/x"));

    // This really changes into sub, and the next name is looked up from there. The guard leads
    // back at the end of the test.
    EXPECT_TRUE(DirEntry("sub").SetCWD());
    EXPECT_FALSE(DirEntry("no-such-folder").SetCWD());
}

TEST(Dir, ListsMatchingEntriesOfOneKindInNameOrder)
{
    TempDir aDir;
    for (const char* p : {"b.dic", "a.dic", "C.dic", "noext", "x.txt"})
        WriteFile(aDir.Sub(p), "x");
    ASSERT_EQ(mkdir((aDir.Path() + "/folder").c_str(), 0700), 0);

    // Turns a listing into plain names in their order, so that one comparison covers count, names
    // and sorting.
    auto Names = [](const Dir& d) {
        std::vector<std::string> a;
        for (uint16_t i = 0; i < d.Count(); ++i)
            a.push_back(d[i].GetName().GetStr());
        return a;
    };
    DirEntry aBase(String(aDir.Path().c_str()));
    // The order goes by byte value, which puts "C.dic" before "a.dic". The extra parentheses
    // around the expected vector keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Names(Dir(aBase + DirEntry("*.dic"), FSYS_KIND_FILE)),
              (std::vector<std::string>{"C.dic", "a.dic", "b.dic"}));
    // "*.*" also takes names without a dot.
    EXPECT_EQ(Names(Dir(aBase + DirEntry("*.*"), FSYS_KIND_FILE, 0x400)),
              (std::vector<std::string>{"C.dic", "a.dic", "b.dic", "noext", "x.txt"}));
    // The entries "." and ".." count as folders and pass the pattern "*".
    EXPECT_EQ(Names(Dir(aBase + DirEntry("*"), FSYS_KIND_DIR)),
              (std::vector<std::string>{".", "..", "folder"}));
    // A folder given without a pattern lists what is in it: five files, one folder, "." and "..",
    // which makes 8. Index 2 is thus the first real name.
    Dir aAll(aBase, FSYS_KIND_ALL);
    EXPECT_EQ(aAll.Count(), 8);
    EXPECT_EQ(aAll[2], aBase + DirEntry("C.dic"));

    {   // a relative pattern lists the current folder
        CwdGuard aGuard(aDir.Path());
        Dir aRel(DirEntry("?.dic"), FSYS_KIND_FILE);
        EXPECT_EQ(Names(aRel), (std::vector<std::string>{"C.dic", "a.dic", "b.dic"}));
        // Entries found through a relative pattern stay relative, with no folder put in front.
        EXPECT_EQ(aRel[0], DirEntry("C.dic"));
    }
    // Each entry comes with its kind; a link answers for what it leads to.
    ASSERT_EQ(symlink("folder", (aDir.Path() + "/link").c_str()), 0);
    // The link to folder passes as a folder, so it gets the "/" mark below just as the folder
    // does.
    Dir aMixed(aBase + DirEntry("*"), FSYS_KIND_FILE | FSYS_KIND_DIR);
    std::vector<std::string> aKinds;
    for (uint16_t i = 0; i < aMixed.Count(); ++i)
        aKinds.push_back(std::string(aMixed[i].GetName().GetStr()) + (aMixed.GetKind(i) == FSYS_KIND_DIR ? "/" : ""));
    EXPECT_EQ(aKinds, (std::vector<std::string>{"./", "../", "C.dic", "a.dic", "b.dic", "folder/", "link/", "noext",
                                                "x.txt"}));

    Dir aMissing(DirEntry("/no/such/folder/*"));
    // A count of 0 could also mean that nothing matched; HasError is what tells a folder that
    // cannot be read from an empty result.
    EXPECT_EQ(aMissing.Count(), 0);
    EXPECT_TRUE(aMissing.HasError());
}

TEST(FileStat, KindSizeAndStrictlyYounger)
{
    TempDir aDir;
    String aOld = aDir.Sub("old"), aNew = aDir.Sub("new");
    WriteFile(aOld, "12345");
    WriteFile(aNew, "1");
    // Both times lie in the same second and differ by 500 nanoseconds, so a comparison of whole
    // seconds would call the files equally old.
    struct timespec aT1[2] = {{1000, 0}, {1000, 0}};
    struct timespec aT2[2] = {{1000, 500}, {1000, 500}};
    utimensat(AT_FDCWD, aOld.GetStr(), aT1, 0);
    utimensat(AT_FDCWD, aNew.GetStr(), aT2, 0);

    // The braces matter: with parentheses this would declare a function that takes a DirEntry.
    FileStat aOldStat{DirEntry(aOld)}, aNewStat{DirEntry(aNew)};
    EXPECT_TRUE(aOldStat.IsKind(FSYS_KIND_FILE));
    EXPECT_FALSE(aOldStat.IsKind(FSYS_KIND_DIR));
    EXPECT_EQ(aOldStat.GetSize(), 5u);
    EXPECT_TRUE(aNewStat.IsYounger(aOldStat));
    EXPECT_FALSE(aOldStat.IsYounger(aNewStat));
    EXPECT_FALSE(aOldStat.IsYounger(aOldStat));       // equal times: not younger

    FileStat aFolder{DirEntry(String(aDir.Path().c_str()))};
    EXPECT_TRUE(aFolder.IsKind(FSYS_KIND_DIR));
    // A missing entry still gives a usable status: kind NONE, with date and time 0.
    FileStat aNone{DirEntry(aDir.Sub("none"))};
    EXPECT_EQ(aNone.GetKind(), FSYS_KIND_NONE);
    EXPECT_EQ(aNone.DateModified().GetDate(), 0u);
    EXPECT_EQ(aNone.TimeModified().GetTime(), 0);
}

TEST(FileStat, ModificationInLocalDateAndTime)
{
    TempDir aDir;
    String aFile = aDir.Sub("dated");
    WriteFile(aFile, "x");
    // Filled as local time. Months count from 0, so 2 is March, and -1 for tm_isdst leaves it to
    // mktime to find out whether summer time applies.
    struct tm aWhen = {};
    aWhen.tm_year = 2024 - 1900;
    aWhen.tm_mon = 2;
    aWhen.tm_mday = 9;
    aWhen.tm_hour = 13;
    aWhen.tm_min = 45;
    aWhen.tm_sec = 7;
    aWhen.tm_isdst = -1;
    // The 250000000 nanoseconds are a quarter of a second and come back as the 25 hundredths at
    // the end of the expected time.
    struct timespec aTimes[2] = {{mktime(&aWhen), 250000000}, {mktime(&aWhen), 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, aFile.GetStr(), aTimes, 0), 0);

    FileStat aStat{DirEntry(aFile)};
    // The date packs as year, month, day: 2024, 03, 09 gives 20240309. The time packs as hours,
    // minutes, seconds, hundredths: 13, 45, 07, 25 gives 13450725.
    EXPECT_EQ(aStat.DateModified().GetDate(), 20240309u);
    EXPECT_EQ(aStat.TimeModified().GetTime(), 13450725);
    // Taken again for another entry, the status answers for that one.
    ASSERT_FALSE(aStat.Update(DirEntry(aDir.Sub("none"))));
    EXPECT_EQ(aStat.DateModified().GetDate(), 0u);
    ASSERT_TRUE(aStat.Update(DirEntry(aFile)));
    EXPECT_EQ(aStat.TimeModified().GetTime(), 13450725);
}

TEST(DirEntry, CopyAndMoveNeverReplaceUnasked)
{
    TempDir aDir;
    DirEntry aSrc(aDir.Sub("src.txt")), aDst(aDir.Sub("dst.txt")), aOther(aDir.Sub("other.txt"));
    WriteFile(aSrc.GetFull(), "source");
    WriteFile(aOther.GetFull(), "other");

    EXPECT_EQ(aSrc.CopyTo(aDst, 1), FSYS_ERR_OK);
    EXPECT_EQ(ReadFile(aDst.GetFull()), "source");
    // Without the replace flag an existing target is refused and keeps its contents.
    EXPECT_EQ(aSrc.CopyTo(aOther, 1), FSYS_ERR_ALREADYEXISTS);
    EXPECT_EQ(ReadFile(aOther.GetFull()), "other");
    EXPECT_EQ(aSrc.CopyTo(aSrc, 1), FSYS_ERR_SAMEFILE);
    // The replace flag does not help when source and target are one file, since replacing it would
    // put the only copy of the data at risk.
    EXPECT_EQ(aSrc.CopyTo(aSrc, FSYS_ACTION_COPYFILE | FSYS_ACTION_REPLACE), FSYS_ERR_SAMEFILE);
    EXPECT_EQ(ReadFile(aSrc.GetFull()), "source");
    EXPECT_EQ(aSrc.CopyTo(aOther, FSYS_ACTION_COPYFILE | FSYS_ACTION_REPLACE), FSYS_ERR_OK);
    EXPECT_EQ(ReadFile(aOther.GetFull()), "source");
    EXPECT_NE(DirEntry(aDir.Sub("none")).CopyTo(aDir.Sub("x"), 1), FSYS_ERR_OK);
    // A copy that fails for want of a source must not leave an empty target.
    EXPECT_FALSE(DirEntry(aDir.Sub("x")).Exists());

    WriteFile(aOther.GetFull(), "other");
    // A bare rename would silently replace the target, so the refusal has to come from a check of
    // its own.
    EXPECT_EQ(aSrc.MoveTo(aOther), FSYS_ERR_ALREADYEXISTS);
    EXPECT_EQ(ReadFile(aOther.GetFull()), "other");
    EXPECT_TRUE(aSrc.Exists());
    DirEntry aMoved(aDir.Sub("moved.txt"));
    EXPECT_EQ(aSrc.MoveTo(aMoved), FSYS_ERR_OK);
    EXPECT_FALSE(aSrc.Exists());
    EXPECT_EQ(ReadFile(aMoved.GetFull()), "source");
    EXPECT_EQ(aMoved.MoveTo(aOther, FSYS_ACTION_REPLACE), FSYS_ERR_OK);
    EXPECT_EQ(ReadFile(aOther.GetFull()), "source");

    EXPECT_EQ(aOther.Kill(), FSYS_ERR_OK);
    // The file is gone after the first call, and deleting nothing is reported as an error.
    EXPECT_NE(aOther.Kill(), FSYS_ERR_OK);
}

// Across file systems a move falls back to copy and delete. /dev/shm is a tmpfs on Linux; the
// test skips where it isn't a different device.
TEST(DirEntry, MoveAcrossFileSystems)
{
    TempDir aDir;
    struct stat a, b;
    // /dev/shm is shared by the whole machine, so the process id keeps runs at the same time
    // apart.
    std::string aShm = "/dev/shm/tulkmove." + std::to_string(getpid());
    // Differing device numbers are what make a plain rename impossible here. If either folder
    // cannot be examined, the test is skipped as well.
    if (stat("/dev/shm", &b) != 0 || stat(aDir.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    DirEntry aSrc(aDir.Sub("cross.txt")), aDst{String(aShm.c_str())};
    WriteFile(aSrc.GetFull(), "far");
    ASSERT_EQ(aSrc.MoveTo(aDst), FSYS_ERR_OK);
    EXPECT_FALSE(aSrc.Exists());
    EXPECT_EQ(ReadFile(aDst.GetFull()), "far");
    // The target lies outside the temporary folder and has to be removed by hand.
    aDst.Kill();
}

// When the source cannot be deleted after the copy, the move fails and leaves one file only.
TEST(DirEntry, MoveAcrossFileSystemsWithUndeletableSource)
{
    TempDir aDir;
    struct stat a, b;
    std::string aShm = "/dev/shm/tulkmove." + std::to_string(getpid());
    if (stat("/dev/shm", &b) != 0 || stat(aDir.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    if (geteuid() == 0)
        GTEST_SKIP() << "root may delete from a read-only folder";
    ASSERT_EQ(mkdir((aDir.Path() + "/ro").c_str(), 0700), 0);
    DirEntry aSrc(aDir.Sub("ro/stuck.txt")), aDst{String(aShm.c_str())};
    WriteFile(aSrc.GetFull(), "stuck");
    // Deleting a file takes write permission on its folder, not on the file. The folder loses it
    // now, after the file has been created.
    ASSERT_EQ(chmod((aDir.Path() + "/ro").c_str(), 0500), 0);
    EXPECT_NE(aSrc.MoveTo(aDst), FSYS_ERR_OK);
    EXPECT_TRUE(aSrc.Exists());
    // The finished copy has to be taken back, or the file would exist in both places.
    EXPECT_FALSE(aDst.Exists());
    // With write permission back, the contents of the folder can be deleted again.
    chmod((aDir.Path() + "/ro").c_str(), 0700);
}

TEST(DirEntry, MakeDirAndKill)
{
    TempDir aDir;
    DirEntry aDeep(aDir.Sub("a/b/c"));
    EXPECT_TRUE(aDeep.MakeDir());
    EXPECT_TRUE(FileStat(aDeep).IsKind(FSYS_KIND_DIR));
    EXPECT_TRUE(aDeep.MakeDir());                 // there already: still a folder
    WriteFile(aDir.Sub("file"), "x");
    // A regular file of that name is in the way, so there is no folder to report.
    EXPECT_FALSE(DirEntry(aDir.Sub("file")).MakeDir());
    // Kill does not delete recursively: a still holds b, so it is refused.
    EXPECT_EQ(DirEntry(aDir.Sub("a")).Kill(), FSYS_ERR_NOTEMPTY);
    EXPECT_EQ(aDeep.Kill(), FSYS_ERR_OK);
    EXPECT_FALSE(aDeep.Exists());
}

namespace
{
    std::string Attribute(const String& rPath, const char* pName)
    {
        char aBuf[256];
        const ssize_t n = getxattr(rPath.GetStr(), pName, aBuf, sizeof aBuf);
        return n < 0 ? std::string("<none>") : std::string(aBuf, static_cast<size_t>(n));
    }

    // A file as docmgr finds one: its title and keywords in user.* attributes, a mode of its
    // own and an old modification time.
    void MakeDocument(const String& rPath, mode_t nMode)
    {
        WriteFile(rPath, "contents");
        ASSERT_EQ(setxattr(rPath.GetStr(), "user.title", "Report", 6, 0), 0);
        ASSERT_EQ(setxattr(rPath.GetStr(), "user.keywords", "q1;sales", 8, 0), 0);
        ASSERT_EQ(chmod(rPath.GetStr(), nMode), 0);
        // The first entry is the access time, the second the modification time. They are set last
        // because writing the contents would give the file a new modification time.
        const struct timespec aTimes[2] = {{1000000000, 5}, {1234567890, 123456789}};
        ASSERT_EQ(utimensat(AT_FDCWD, rPath.GetStr(), aTimes, 0), 0);
    }

    // Checks contents, attributes, mode and modification time down to the nanosecond. The access
    // time is left out, as reading the file may change it.
    void ExpectSameDocument(const String& rPath, mode_t nMode)
    {
        EXPECT_EQ(ReadFile(rPath), "contents");
        EXPECT_EQ(Attribute(rPath, "user.title"), "Report");
        EXPECT_EQ(Attribute(rPath, "user.keywords"), "q1;sales");
        struct stat aStat;
        ASSERT_EQ(stat(rPath.GetStr(), &aStat), 0);
        EXPECT_EQ(aStat.st_mode & 07777, nMode);
        EXPECT_EQ(aStat.st_mtim.tv_sec, 1234567890);
        EXPECT_EQ(aStat.st_mtim.tv_nsec, 123456789);
    }

    // False also when /dev/shm cannot be examined, so callers skip instead of failing.
    bool OtherFileSystem(const TempDir& rDir)
    {
        struct stat a, b;
        return stat("/dev/shm", &b) == 0 && stat(rDir.Path().c_str(), &a) == 0 && a.st_dev != b.st_dev;
    }
}

TEST(DirEntry, CopyAndMoveKeepAttributesModeAndTime)
{
    TempDir aDir;
    DirEntry aSrc(aDir.Sub("doc.txt"));
    MakeDocument(aSrc.GetFull(), 0640);
    DirEntry aCopy(aDir.Sub("copy.txt"));
    ASSERT_EQ(aSrc.CopyTo(aCopy), FSYS_ERR_OK);
    ExpectSameDocument(aCopy.GetFull(), 0640);
    // Changes the contents and the modification time of the copy, so the second copy has something
    // to put right.
    WriteFile(aCopy.GetFull(), "older");
    ASSERT_EQ(aSrc.CopyTo(aCopy, FSYS_ACTION_COPYFILE | FSYS_ACTION_REPLACE), FSYS_ERR_OK);
    ExpectSameDocument(aCopy.GetFull(), 0640);

    if (!OtherFileSystem(aDir))
        GTEST_SKIP() << "no second file system at hand";
    const std::string aFar = "/dev/shm/tulkmove." + std::to_string(getpid());
    DirEntry aDst{String(aFar.c_str())};
    ASSERT_EQ(aSrc.MoveTo(aDst), FSYS_ERR_OK);
    EXPECT_FALSE(aSrc.Exists());
    ExpectSameDocument(aDst.GetFull(), 0640);
    // No replace flag is needed, as the first move has removed the source. The way back checks the
    // other file system as a target.
    ASSERT_EQ(aDst.MoveTo(aSrc), FSYS_ERR_OK);      // and back
    EXPECT_FALSE(aDst.Exists());
    ExpectSameDocument(aSrc.GetFull(), 0640);
}

// An attribute the destination cannot hold: the source stays, and no copy is left behind.
TEST(DirEntry, MoveThatCannotTakeEverythingAlongKeepsTheSource)
{
    TempDir aDir;
    if (!OtherFileSystem(aDir))
        GTEST_SKIP() << "no second file system at hand";
    const std::string aFar = "/dev/shm/tulkbig." + std::to_string(getpid());
    DirEntry aSrc{String(aFar.c_str())};
    WriteFile(aSrc.GetFull(), "contents");
    const std::string aComment(20000, 'c');         // more than one ext4 block holds
    ASSERT_EQ(setxattr(aFar.c_str(), "user.comment", aComment.data(), aComment.size(), 0), 0);
    DirEntry aDst(aDir.Sub("moved.txt"));
    // Tries the same attribute on the temporary folder itself. If it is accepted there, the
    // failure this test needs cannot happen, so the source is removed and the test skipped.
    if (setxattr(aDir.Path().c_str(), "user.comment", aComment.data(), aComment.size(), 0) == 0)
    {
        aSrc.Kill();
        GTEST_SKIP() << "this file system holds attributes of any size";
    }
    EXPECT_NE(aSrc.MoveTo(aDst), FSYS_ERR_OK);
    EXPECT_TRUE(aSrc.Exists());
    EXPECT_FALSE(aDst.Exists());
    // The plain copy is held to the same rule: an attribute that is lost counts as failure, and
    // the partial target goes.
    EXPECT_NE(aSrc.CopyTo(aDst), FSYS_ERR_OK);
    EXPECT_FALSE(aDst.Exists());
    aSrc.Kill();
}

TEST(DirEntry, CopyOfAFifoIsRefusedAtOnce)
{
    TempDir aDir;
    ASSERT_EQ(mkfifo(aDir.Sub("fifo").GetStr(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, so its kind has to be found out without a
    // blocking open.
    EXPECT_EQ(DirEntry(aDir.Sub("fifo")).CopyTo(DirEntry(aDir.Sub("copy"))), FSYS_ERR_NOTAFILE);
    EXPECT_FALSE(DirEntry(aDir.Sub("copy")).Exists());
}
