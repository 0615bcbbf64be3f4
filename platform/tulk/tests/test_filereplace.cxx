/*
 * Checks that QelReplaceStream swaps a file's contents in one step: written data stays out of
 * sight until Commit, and a stream destroyed without Commit, or one whose write failed, leaves the
 * old file. Most tests go through Replace, then compare the contents with ReadFile and the folder
 * with Listing to catch temporary files. The rest covers what must survive a replacement and which
 * names are refused on opening.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <tulk/filereplace.hxx>

#include "tempdir.hxx"

namespace
{
    std::string ReadFile(const String& rName)
    {
        std::ifstream f(rName.GetStr(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Gives all names on one line, each followed by a blank, so a folder with a single file reads
    // "user.dic ". The -A option brings in names that start with a dot.
    std::string Listing(const TempDir& rDir)
    {
        std::string aCmd = "ls -A '" + rDir.Path() + "' | tr '\\n' ' '";
        std::string aOut;
        if (FILE* p = popen(aCmd.c_str(), "r"))
        {
            char aBuf[256];
            while (fgets(aBuf, sizeof aBuf, p))
                aOut += aBuf;
            pclose(p);
        }
        return aOut;
    }

    // The result of Write is not looked at, so a failed write has to come out through Commit.
    bool Replace(const String& rName, const std::string& rData)
    {
        QelReplaceStream s(rName);
        s.Write(rData.data(), static_cast<uint32_t>(rData.size()));
        return s.Commit();
    }
}

TEST(FileReplace, ReplacesWholeOrNotAtAll)
{
    TempDir aDir;
    String aName = aDir.Sub("user.dic");
    std::ofstream(aName.GetStr()) << "old words";
    {
        QelReplaceStream s(aName);
        ASSERT_TRUE(s.IsOpen());
        s.Write("new", 3);
        // Even data pushed out of the buffer must not appear under the real name.
        s.Flush();
        EXPECT_EQ(ReadFile(aName), "old words");    // nothing shows before Commit
    }   // destroyed without Commit
    EXPECT_EQ(ReadFile(aName), "old words");
    EXPECT_EQ(Listing(aDir), "user.dic ");

    {
        // 100 bytes against a limit of 4: the write fails, Commit must report it, and the
        // temporary file must go.
        FileSizeLimit aLimit(4);
        EXPECT_FALSE(Replace(aName, std::string(100, 'n')));
    }
    EXPECT_EQ(ReadFile(aName), "old words");
    EXPECT_EQ(Listing(aDir), "user.dic ");

    EXPECT_TRUE(Replace(aName, "new"));
    EXPECT_EQ(ReadFile(aName), "new");
    EXPECT_EQ(Listing(aDir), "user.dic ");
}

TEST(FileReplace, KeepsModeOwnerAndLinks)
{
    TempDir aDir;
    String aName = aDir.Sub("kept");
    std::ofstream(aName.GetStr()) << "old";
    ASSERT_EQ(chmod(aName.GetStr(), 0640), 0);
    // Giving a file to another owner takes root, so that part is checked for root alone.
    const bool bRoot = geteuid() == 0;
    if (bRoot)
    {
        ASSERT_EQ(chown(aName.GetStr(), 65534, 65534), 0);
    }
    // A chain of two links, the second relative to its own folder.
    ASSERT_EQ(mkdir(aDir.Sub("sub").GetStr(), 0700), 0);
    ASSERT_EQ(symlink("../kept", aDir.Sub("sub/one").GetStr()), 0);
    ASSERT_EQ(symlink("sub/one", aDir.Sub("two").GetStr()), 0);
    // The name "two" leads to sub/one, and "../kept" read from sub leads to kept. That last file
    // gets the new contents while both links stay links.
    EXPECT_TRUE(Replace(aDir.Sub("two"), "new"));
    EXPECT_EQ(ReadFile(aName), "new");
    struct stat aStat;
    ASSERT_EQ(lstat(aDir.Sub("two").GetStr(), &aStat), 0);
    EXPECT_TRUE(S_ISLNK(aStat.st_mode));
    ASSERT_EQ(lstat(aDir.Sub("sub/one").GetStr(), &aStat), 0);
    EXPECT_TRUE(S_ISLNK(aStat.st_mode));
    ASSERT_EQ(stat(aName.GetStr(), &aStat), 0);
    EXPECT_EQ(aStat.st_mode & 07777, 0640u);
    if (bRoot)
    {
        EXPECT_EQ(aStat.st_uid, 65534u);
        EXPECT_EQ(aStat.st_gid, 65534u);
    }

    // A new file gets what the umask leaves of 0666, as any file made by open.
    const mode_t nOld = umask(027);
    EXPECT_TRUE(Replace(aDir.Sub("fresh"), "x"));
    umask(nOld);
    ASSERT_EQ(stat(aDir.Sub("fresh").GetStr(), &aStat), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(aStat.st_mode & 07777, 0640u);
}

TEST(FileReplace, RefusesWhatItMustNotReplace)
{
    TempDir aDir;
    ASSERT_EQ(mkfifo(aDir.Sub("fifo").GetStr(), 0600), 0);
    ASSERT_EQ(mkdir(aDir.Sub("folder").GetStr(), 0700), 0);
    ASSERT_EQ(symlink("fifo", aDir.Sub("tofifo").GetStr()), 0);
    // A link to itself can never be resolved, so opening has to end with an error instead of
    // following it on and on.
    ASSERT_EQ(symlink("loop", aDir.Sub("loop").GetStr()), 0);
    struct Case
    {
        const char* pName;
        ErrCode nError;
    };
    const Case aCases[] = {
        {"fifo", STREAM_ERROR_NOTAFILE},
        {"tofifo", STREAM_ERROR_NOTAFILE},
        {"folder", STREAM_ERROR_ISDIRECTORY},
        {"loop", STREAM_ERROR_ACCESSDENIED},
        {"missing/file", STREAM_ERROR_FILENOTFOUND},
    };
    for (const Case& r : aCases)
    {
        QelReplaceStream s(aDir.Sub(r.pName));
        EXPECT_FALSE(s.IsOpen()) << r.pName;
        EXPECT_EQ(s.GetError(), r.nError) << r.pName;
        EXPECT_FALSE(s.Commit()) << r.pName;
    }
    // Root may write in spite of mode 0444, so the refusal can be seen by other users alone.
    if (geteuid() != 0)
    {
        String aReadOnly = aDir.Sub("readonly");
        std::ofstream(aReadOnly.GetStr()) << "mine";
        ASSERT_EQ(chmod(aReadOnly.GetStr(), 0444), 0);
        EXPECT_FALSE(Replace(aReadOnly, "new"));
        EXPECT_EQ(ReadFile(aReadOnly), "mine");
    }
    // The blank in front lets the search for " ." find a dot name in first place too.
    std::string aLeft(1, ' ');
    aLeft += Listing(aDir);
    EXPECT_EQ(aLeft.find(" ."), std::string::npos) << aLeft;   // no temporary file
}
