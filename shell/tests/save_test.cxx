// Saving replaces the file whole: a failed save keeps the old file byte for byte, a saved file
// keeps its mode, and a link stays a link; a FIFO named as a picture is refused at once.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "yabapp.hxx"
#include "yabdll.hxx"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <tulk/tests/filesizelimit.hxx>
#include <yab/yabdoc.hxx>

namespace
{
std::string Sample(const char* pName)
{
    return SourceDir() + "/imagein/gif/tests/data/" + pName;
}

// Reads in binary mode, so comparisons are byte for byte; a file that cannot be opened comes back
// as an empty string.
std::string ReadFile(const std::string& rPath)
{
    std::ifstream aIn(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

// Call it only inside the RunVimage3 callback, where start-up has already made the class factory
// and its filters.
const MibFilter& NativeFilter()
{
    return *YabDrawDocShell::ClassFactory()->GetFilter(String("VelkImage 3.0"));
}

// Counts each direct entry, links and hidden names included, so a temporary file left beside the
// picture raises the number.
size_t FilesIn(const std::string& rFolder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(rFolder), std::filesystem::directory_iterator()));
}

}

TEST(Vimage3Save, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    ScratchDir aDir;
    const std::string aOld = "an older picture the user keeps";
    const std::string aPath = aDir.File("kept.yab");
    WriteFile(aPath, aOld);
    std::vector<std::string> aMessages;
    RunVimage3({ Sample("photo.gif") }, [&] {
        auto* pDoc = dynamic_cast<YabDrawDocShell*>(aYabApp.GetDocument(0));
        ASSERT_NE(pDoc, nullptr);
        // Set only after the picture is loaded, and lifted when the callback ends. The native file
        // is longer than 100 bytes, so the save breaks off part way.
        FileSizeLimit aLimit(100);
        EXPECT_FALSE(aYabApp.SaveDocumentAs(*pDoc, String(aPath.c_str()), NativeFilter()));
    }, &aMessages);
    EXPECT_EQ(aOld, ReadFile(aPath));
    EXPECT_EQ(1u, FilesIn(aDir.GetPath()));
    ASSERT_FALSE(aMessages.empty());
    EXPECT_NE(aMessages.back().find(aPath), std::string::npos) << aMessages.back();
}

TEST(Vimage3Save, SavingThroughALinkKeepsTheLinkAndTheFilesMode)
{
    ScratchDir aDir;
    const std::string aVictim = aDir.File("victim.yab");
    const std::string aLink = aDir.File("link.yab");
    WriteFile(aVictim, "old");
    // A newly created file would usually get 0644, so finding 0600 afterwards shows that the mode
    // was carried over.
    ASSERT_EQ(0, chmod(aVictim.c_str(), 0600));
    ASSERT_EQ(0, symlink("victim.yab", aLink.c_str()));
    RunVimage3({ Sample("photo.gif") }, [&] {
        auto* pDoc = dynamic_cast<YabDrawDocShell*>(aYabApp.GetDocument(0));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_TRUE(aYabApp.SaveDocumentAs(*pDoc, String(aLink.c_str()), NativeFilter()));
        // Opening through the link gives a second document beside photo.gif, hence the count of 2.
        EXPECT_EQ(ERRCODE_NONE, aYabApp.OpenDocument(String(aLink.c_str())));
        EXPECT_EQ(2, aYabApp.GetDocumentCount());
    });
    struct stat aStat;
    // lstat looks at the link itself, where stat would follow it and hide that a plain file had
    // taken its place.
    ASSERT_EQ(0, lstat(aLink.c_str(), &aStat));
    EXPECT_TRUE(S_ISLNK(aStat.st_mode));
    ASSERT_EQ(0, stat(aVictim.c_str(), &aStat));
    EXPECT_EQ(0600u, aStat.st_mode & 07777);
    EXPECT_GT(aStat.st_size, 100);
    EXPECT_EQ(2u, FilesIn(aDir.GetPath()));
}

// Opening a FIFO for reading normally blocks until a writer comes. None does here, so a program
// that simply opened it would hang the test.
TEST(Vimage3Save, AFifoIsRefusedWithoutWaitingForAWriter)
{
    ScratchDir aDir;
    const std::string aFifo = aDir.File("pipe.gif");
    ASSERT_EQ(0, mkfifo(aFifo.c_str(), 0644));
    std::vector<std::string> aMessages;
    RunVimage3({ aFifo }, [&] { EXPECT_EQ(0, aYabApp.GetDocumentCount()); }, &aMessages);
    ASSERT_EQ(1u, aMessages.size());
    EXPECT_NE(aMessages[0].find("pipe.gif"), std::string::npos) << aMessages[0];
    EXPECT_NE(aMessages[0].find("not a regular file"), std::string::npos) << aMessages[0];
}
