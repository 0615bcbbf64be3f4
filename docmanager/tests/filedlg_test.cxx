// Copying, moving and renaming the manager's selected documents, on real files.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docfiledlg.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{
namespace fs = std::filesystem;

// Drives the copy, move and rename dialogs by script, then checks the disk, the count of documents
// done and the message box texts. A test writes its files first, since Manager selects among the
// rows it finds in src; then Copy or Rename runs one dialog on that selection. DialogScript is the
// state they share: Manager clears it, so Messages holds what was shown since then or since a
// later Clear.
class FileDialogTest : public DocTest
{
protected:
    FileDialogTest()
    {
        WriteFile("dmgdump.cfg", "");
        pConfig = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        // The copy dialog picks target in its folder tree, so the folder has to exist; src comes
        // with the files a test writes, or as a mount.
        fs::create_directories(Path("target"));
    }
    ~FileDialogTest() override
    {
        // Members are destroyed after this body, so the manager is dropped by hand to be gone
        // before its folders are unmounted. The base destructor runs later still and finds the
        // mounts detached.
        pMgr.reset();
        // MNT_DETACH takes a mount out of the tree even while something in it is open. The list
        // runs from the newest mount to the oldest, so a mount inside another goes first.
        for (const std::string& rMount : aMounts)
            umount2(rMount.c_str(), MNT_DETACH);
    }

    // A manager over the folder src with the named documents selected (list order is by name).
    TestManager& Manager(const std::vector<std::string>& rSelected)
    {
        // On a second call the new manager is built before the assignment destroys the old one;
        // both use pConfig, which is declared first and so outlives them.
        pMgr = std::make_unique<TestManager>(pConfig.get(), String(Path("src").c_str()));
        pMgr->Init();
        DocBrowser& rList = pMgr->GetBrowser();
        rList.SetNoSelection();
        // Rows are matched by name, so a test needs no row numbers. A name without a row is passed
        // over silently, and an empty list leaves nothing selected.
        for (long n = 0; n < rList.GetRowCount(); ++n)
            for (const std::string& rName : rSelected)
                if (rList.GetRow(n)->aEntry.GetName() == rName.c_str())
                    rList.SelectRow(n, true);
        // The first run's notice about the new default group is not the dialogs' business.
        DialogScript::Clear();
        DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
        return *pMgr;
    }
    // A file system of its own at the folder, or false where mounting is refused.
    bool MountTmpfs(const std::string& rFolder, unsigned long nFlags = 0)
    {
        fs::create_directories(rFolder);
        // Mounting needs rights an ordinary user lacks, so a refusal is a result for the caller
        // and no test failure; the plain folder made above stays.
        if (mount("tmpfs", rFolder.c_str(), "tmpfs", nFlags, "size=1m") != 0)
            return false;
        aMounts.insert(aMounts.begin(), rFolder);
        return true;
    }
    void Remount(const std::string& rFolder, unsigned long nFlags)
    {
        // MS_REMOUNT changes the flags of the existing mount and ignores source and type, hence
        // the nulls. ASSERT_EQ leaves only this method: the test is marked as failed but runs on.
        ASSERT_EQ(mount(nullptr, rFolder.c_str(), nullptr, MS_REMOUNT | nFlags, nullptr), 0) << strerror(errno);
    }
    // Runs the copy dialog: the target folder picked in the tree, move or copy, OK.
    uint16_t Copy(bool bMove, const std::string& rTarget)
    {
        // The script runs inside Execute and refers to this local dialog, so it serves this one
        // call. Execute has to return 1 even if documents fail; failures show in the done count
        // and the messages.
        DocCopyDialog aDialog(pMgr.get());
        DialogScript::OnDialog(DLG_DOCCOPY, [&](ModalDialog&) {
            aDialog.GetDirBox().SelectDir(String(rTarget.c_str()));
            aDialog.GetMoveBox().Check(bMove);
            aDialog.GetOKButton().Click();
        });
        EXPECT_EQ(aDialog.Execute(), 1);
        return aDialog.GetDoneCount();
    }
    static std::vector<std::string> Messages() { return DialogScript::GetMessBoxTexts(); }
    static std::string Message(uint16_t nBefore, const std::string& rWhat, uint16_t nAfter)
    {
        // The document's name stands between two resource texts. The temporaries from Res live to
        // the end of the expression, long enough to be copied.
        return std::string(Res(nBefore).GetStr()) + rWhat + Res(nAfter).GetStr();
    }

    std::unique_ptr<Config> pConfig;
    std::unique_ptr<TestManager> pMgr;
    std::vector<std::string> aMounts;
};

// One of the two names is taken in target, so the run must go on past a failure: 1 of 2 done, and
// one message, for b.txt.
TEST_F(FileDialogTest, CopiesEveryDocumentAndReportsEachFailure)
{
    WriteFile("src/a.txt", "A");
    WriteFile("src/b.txt", "B");
    WriteFile("target/b.txt", "already there");
    Manager({"a.txt", "b.txt"});
    EXPECT_EQ(Copy(false, Path("target")), 1);
    EXPECT_EQ(ReadFile("target/a.txt"), "A");
    EXPECT_EQ(ReadFile("target/b.txt"), "already there") << "copy never replaces a file";
    EXPECT_EQ(ReadFile("src/a.txt"), "A");
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(STR_DOC_COPY_FAIL1, "b.txt", STR_DOC_COPY_FAIL2)});
}

TEST_F(FileDialogTest, CopyOntoItselfIsAFailedCopy)
{
    WriteFile("src/a.txt", "A");
    Manager({"a.txt"});
    // The document is its own target here. Opening the target for writing would already empty it,
    // which the content check below would show.
    EXPECT_EQ(Copy(false, Path("src")), 0);
    EXPECT_EQ(ReadFile("src/a.txt"), "A");
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(FileDialogTest, MovesAndCountsWhatArrived)
{
    WriteFile("src/a.txt", "A");
    WriteFile("src/b.txt", "B");
    WriteFile("target/b.txt", "already there");
    Manager({"a.txt", "b.txt"});
    // A failed move leaves both sides as they were. A plain rename replaces an existing target
    // without a word, so the taken name must be noticed separately.
    EXPECT_EQ(Copy(true, Path("target")), 1);
    EXPECT_FALSE(fs::exists(Path("src/a.txt")));
    EXPECT_EQ(ReadFile("target/a.txt"), "A");
    EXPECT_EQ(ReadFile("src/b.txt"), "B");
    EXPECT_EQ(ReadFile("target/b.txt"), "already there");
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(STR_DOC_MOVE_FAIL1, "b.txt", STR_DOC_MOVE_FAIL2)});
}

// rename fails with EXDEV between two file systems, so the document can arrive here only as a copy
// whose original is then deleted.
TEST_F(FileDialogTest, MoveAcrossFileSystemsCopiesAndDeletes)
{
    if (!MountTmpfs(Path("other")))
        GTEST_SKIP() << "cannot mount a second file system here: " << strerror(errno);
    WriteFile("src/a.txt", "A");
    Manager({"a.txt"});
    EXPECT_EQ(Copy(true, Path("other")), 1);
    EXPECT_FALSE(fs::exists(Path("src/a.txt")));
    EXPECT_EQ(ReadFile("other/a.txt"), "A");
    EXPECT_TRUE(Messages().empty());
}

// An original that can't be deleted would leave the document in both folders: the copy goes
// again and the move is reported as failed.
TEST_F(FileDialogTest, MoveWhoseOriginalStaysLeavesNoDuplicate)
{
    if (!MountTmpfs(Path("src")))
        GTEST_SKIP() << "cannot mount a second file system here: " << strerror(errno);
    // The file has to be written before the remount, after which nothing in src can be created or
    // deleted.
    WriteFile("src/a.txt", "A");
    Remount(Path("src"), MS_RDONLY);
    Manager({"a.txt"});
    EXPECT_EQ(Copy(true, Path("target")), 0);
    EXPECT_EQ(ReadFile("src/a.txt"), "A");
    EXPECT_FALSE(fs::exists(Path("target/a.txt")));
    EXPECT_EQ(Messages(), std::vector<std::string>{Message(STR_DOC_MOVE_FAIL1, "a.txt", STR_DOC_MOVE_FAIL2)});
}

// What the file carries beside its bytes is the document's title, topic and keywords: a copy,
// and a move to another file system, keep them, and the mode and the modification time.
TEST_F(FileDialogTest, CopiesAndMovesKeepAttributesModeAndTime)
{
    // The result is kept instead of skipping at once, because the copy half of the test needs no
    // second file system.
    const bool bOther = MountTmpfs(Path("other"));
    WriteFile("src/a.txt", "A");
    WriteFile("src/b.txt", "B");
    // The first entry is the access time, the second the modification time. Its 123456789
    // nanoseconds would come back as 123456000 from a copy that keeps only microseconds.
    const struct timespec aTimes[2] = {{1000000000, 0}, {1234567890, 123456789}};
    for (const char* pName : {"src/a.txt", "src/b.txt"})
    {
        ASSERT_EQ(setxattr(Path(pName).c_str(), "user.dublincore.title", "Report", 6, 0), 0) << strerror(errno);
        ASSERT_EQ(setxattr(Path(pName).c_str(), "user.xdg.tags", "q1", 2, 0), 0);
        ASSERT_EQ(chmod(Path(pName).c_str(), 0640), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, Path(pName).c_str(), aTimes, 0), 0);
    }
    auto Expect = [this](const char* pName) {
        // The attributes are stored without a terminating zero, so the zeroed buffer ends the 6
        // bytes of "Report" for the string comparison.
        char aValue[16] = {};
        EXPECT_EQ(getxattr(Path(pName).c_str(), "user.dublincore.title", aValue, sizeof aValue), 6) << pName;
        EXPECT_STREQ(aValue, "Report") << pName;
        EXPECT_EQ(getxattr(Path(pName).c_str(), "user.xdg.tags", aValue, sizeof aValue), 2) << pName;
        struct stat aStat;
        ASSERT_EQ(stat(Path(pName).c_str(), &aStat), 0) << pName;
        EXPECT_EQ(aStat.st_mode & 07777, 0640u) << pName;
        EXPECT_EQ(aStat.st_mtim.tv_sec, 1234567890) << pName;
        EXPECT_EQ(aStat.st_mtim.tv_nsec, 123456789) << pName;
    };
    Manager({"a.txt"});
    EXPECT_EQ(Copy(false, Path("target")), 1);
    Expect("target/a.txt");
    // A move inside one file system can be a rename, which keeps all of this by itself, so the
    // move is checked only with a real second file system.
    if (!bOther)
        GTEST_SKIP() << "cannot mount a second file system here: " << strerror(errno);
    Manager({"b.txt"});
    EXPECT_EQ(Copy(true, Path("other")), 1);
    EXPECT_FALSE(fs::exists(Path("src/b.txt")));
    Expect("other/b.txt");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileDialogTest, NewFolderButtonOpensTheTreeDownToTheNewFolder)
{
    WriteFile("src/a.txt", "A");
    Manager({"a.txt"});
    DocCopyDialog aDialog(pMgr.get());
    // The folder dialog opens while the copy dialog is still running, so its script must be in
    // place before Execute.
    DialogScript::OnDialog(DLG_DOCFOLDER, [](ModalDialog& r) {
        static_cast<DocFolderDialog&>(r).GetNameField().Type(String("fresh"));
        static_cast<DocFolderDialog&>(r).GetOKButton().Click();
    });
    DialogScript::OnDialog(DLG_DOCCOPY, [&](ModalDialog&) {
        aDialog.GetDirBox().SelectDir(String(Path("target").c_str()));
        aDialog.GetFolderButton().Click();
        EXPECT_EQ(aDialog.GetDirBox().GetDir(aDialog.GetDirBox().GetSelectEntryPos()), Path("target/fresh").c_str());
        // Ending with 0 gives up the copy, yet the folder made meanwhile stays.
        aDialog.EndDialog(0);
    });
    EXPECT_EQ(aDialog.Execute(), 0);
    EXPECT_TRUE(fs::is_directory(Path("target/fresh")));
    EXPECT_EQ(aDialog.GetDoneCount(), 0);
    EXPECT_TRUE(fs::exists(Path("src/a.txt")));
}

// Adds the rename dialog to the same set-up; Manager must have run before Rename, which works on
// its selection.
class RenameTest : public FileDialogTest
{
protected:
    // Runs the rename dialog with the new name typed over the old one.
    uint16_t Rename(const std::string& rNewName)
    {
        DocRenameDialog aDialog(pMgr.get());
        DialogScript::OnDialog(DLG_DOCRENAME, [&](ModalDialog&) {
            // The field starts with the old name, so it is emptied first and the typed text is the
            // whole new name.
            aDialog.GetNewNameField().SetText(String());
            aDialog.GetNewNameField().Type(String(rNewName.c_str()));
            aDialog.GetOKButton().Click();
        });
        EXPECT_EQ(aDialog.Execute(), 1);
        return aDialog.GetDoneCount();
    }
};

TEST_F(RenameTest, RenamesInTheSameFolder)
{
    WriteFile("src/a.txt", "A");
    Manager({"a.txt"});
    EXPECT_EQ(Rename("A.txt"), 1) << "a name that differs in case is another name";
    EXPECT_EQ(ReadFile("src/A.txt"), "A");
    EXPECT_FALSE(fs::exists(Path("src/a.txt")));
}

TEST_F(RenameTest, TheSameNameTouchesNothing)
{
    WriteFile("src/a.txt", "A");
    Manager({"a.txt"});
    // An unchanged name is neither a success nor a failure: the count is 0 and no message appears.
    EXPECT_EQ(Rename("a.txt"), 0);
    EXPECT_EQ(ReadFile("src/a.txt"), "A");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RenameTest, NamesOutsideTheFolderOrTakenAreRefused)
{
    WriteFile("src/a.txt", "A");
    WriteFile("src/taken", "T");
    Manager({"a.txt"});
    // From src the first name would lead to "escaped" beside it, which is looked for at the end.
    // "taken" must be refused because rename would replace that file.
    for (const char* pName : {"../escaped", "sub/b", "/tmp/renamed-docmgr-test", "..", "taken"})
    {
        // Each name gets an empty message list, so the comparison sees the one message of its own
        // attempt.
        DialogScript::Clear();
        DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
        EXPECT_EQ(Rename(pName), 0) << pName;
        EXPECT_EQ(Messages(), std::vector<std::string>{Message(STR_DOC_RENAME_FAIL1, "a.txt", STR_DOC_RENAME_FAIL2)})
            << pName;
    }
    EXPECT_EQ(ReadFile("src/a.txt"), "A");
    EXPECT_EQ(ReadFile("src/taken"), "T");
    EXPECT_FALSE(fs::exists(Path("escaped")));
    EXPECT_FALSE(fs::exists("/tmp/renamed-docmgr-test"));
}

// The manager's commands run the dialogs and list the folder again when a file changed.
TEST_F(RenameTest, CommandsListTheFolderAgainAfterAChange)
{
    WriteFile("src/a.txt", "A");
    TestManager& rMgr = Manager({"a.txt"});
    // The command makes the dialog itself, so the script is tied to the dialog's class and gets
    // the object handed in.
    DialogScript::OnDialogOf<DocRenameDialog>([](DocRenameDialog& r) {
        r.GetNewNameField().SetText(String());
        r.GetNewNameField().Type(String("b.txt"));
        r.GetOKButton().Click();
    });
    rMgr.Command(23);
    ASSERT_EQ(rMgr.GetBrowser().GetRowCount(), 1);
    EXPECT_EQ(rMgr.GetBrowser().GetRow(0)->aEntry.GetName(), "b.txt");

    // The list was read anew after the rename, so the row is selected again for the copy command.
    rMgr.GetBrowser().SelectRow(0, true);
    DialogScript::OnDialogOf<DocCopyDialog>([&](DocCopyDialog& r) {
        r.GetDirBox().SelectDir(String(Path("src").c_str()));
        r.GetOKButton().Click();
    });
    rMgr.Command(22);
    EXPECT_EQ(Messages().size(), 1u) << "a file is not copied onto itself";
    EXPECT_EQ(rMgr.GetBrowser().GetRowCount(), 1);
}

TEST_F(RenameTest, WithoutASelectedDocumentNothingCanBeRenamed)
{
    WriteFile("src/a.txt", "A");
    Manager({});
    DocRenameDialog aDialog(pMgr.get());
    EXPECT_FALSE(aDialog.GetOKButton().IsEnabled());
    // Typing a name normally enables OK, but with no document to rename it must stay disabled.
    aDialog.GetNewNameField().Type(String("b"));
    EXPECT_FALSE(aDialog.GetOKButton().IsEnabled());
    EXPECT_EQ(aDialog.GetOldNameField().GetText(), "");
}

TEST_F(RenameTest, AnEmptyNewNameDisablesOK)
{
    WriteFile("src/a.txt", "A");
    Manager({"a.txt"});
    DocRenameDialog aDialog(pMgr.get());
    EXPECT_EQ(aDialog.GetOldNameField().GetText(), "a.txt");
    EXPECT_TRUE(aDialog.GetOKButton().IsEnabled());
    aDialog.GetNewNameField().SetText(String());
    // The text was set by code, so Modify is called to run the handler that typing would trigger.
    aDialog.GetNewNameField().Modify();
    EXPECT_FALSE(aDialog.GetOKButton().IsEnabled());
}

} // namespace
