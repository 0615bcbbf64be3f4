// The folder tree over real temporary folders, and the new-folder dialog.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>

#include "docdirbox.hxx"
#include "docfiledlg.hxx"
#include "doctestenv.hxx"

namespace
{
namespace fs = std::filesystem;

// The box reads the real file system from the root down, so the tests look only at the part under
// their own temporary folder, except for the one on the new box.
class DirBoxTest : public DocTest
{
protected:
    DirBoxTest()
    {
        // The tree lives in a dialog of ours that holds one, as the copy dialog does.
        pDialog = std::make_unique<ModalDialog>(nullptr, DocMgrResId(DLG_DOCCOPY));
        // The box is read from the dialog's resource as child 23, so it has to be made before
        // FreeResource gives that resource up.
        pBox = std::make_unique<DocDirBox>(pDialog.get(), ResId(23), nullptr);
        pDialog->FreeResource();
    }
    ~DirBoxTest() override
    {
        // The box goes before the dialog that is its parent.
        pBox.reset();
        pDialog.reset();
    }

    void MakeDirs(const std::vector<std::string>& rNames) const
    {
        for (const std::string& rName : rNames)
            fs::create_directories(Path(rName));
    }
    // The lines from the one of the test folder on, as the box shows them.
    std::vector<std::string> LinesFromTestFolder() const
    {
        // Skips lines until the one whose name and full path are those of the test folder, then
        // collects until a line is indented no deeper than it. The folder's own indent is cut off,
        // so its line starts with the mark and its children with two blanks, whatever the depth of
        // the temporary folder. Entry 0 is the root, which has no mark, so the search starts at 1.
        std::vector<std::string> aLines;
        std::string aBase = fs::path(Dir()).filename().string();
        bool bIn = false;
        uint16_t nIndent = 0;
        for (uint16_t n = 1; n < pBox->GetEntryCount(); ++n)
        {
            std::string aLine = pBox->GetEntry(n).GetStr();
            uint16_t nLead = uint16_t(aLine.find_first_not_of(' '));
            // The name starts two characters after the blanks, behind the mark and its blank. The
            // path is compared as well, since a folder elsewhere in the tree may have the same
            // name.
            if (!bIn && aLine.size() > size_t(nLead) + 2 && aLine.substr(nLead + 2) == aBase && pBox->GetDir(n) == Dir().c_str())
            {
                bIn = true;
                nIndent = nLead;
            }
            else if (bIn && nLead <= nIndent)
                break;
            if (bIn)
                aLines.push_back(aLine.substr(nIndent));
        }
        return aLines;
    }
    std::string Selected() const { return pBox->GetDir(pBox->GetSelectEntryPos()).GetStr(); }
    void Open(const std::string& rPath)
    {
        // SelectDir stops without a word at the first part it can't find, so the selection is
        // checked before the double click. The double click toggles: called on a folder that is
        // already open, this would close it.
        pBox->SelectDir(String(rPath.c_str()));
        ASSERT_EQ(Selected(), rPath);
        pBox->DoubleClick();
    }

    std::unique_ptr<ModalDialog> pDialog;
    std::unique_ptr<DocDirBox> pBox;
};

TEST_F(DirBoxTest, NewBoxShowsTheRootAndItsFoldersClosed)
{
    ASSERT_GT(pBox->GetEntryCount(), 1);
    EXPECT_EQ(pBox->GetEntry(0), "/");
    EXPECT_EQ(pBox->GetSelectEntryPos(), 0);
    EXPECT_EQ(pBox->GetDir(0), "/");
    for (uint16_t n = 1; n < pBox->GetEntryCount(); ++n)
    {
        std::string aLine = pBox->GetEntry(n).GetStr();
        // Two blanks for the first level, then "- " for a closed folder; the name starts at
        // character 4.
        ASSERT_EQ(aLine.substr(0, 4), "  - ") << aLine;
        EXPECT_TRUE(fs::is_directory(fs::path("/") / aLine.substr(4))) << aLine;
        EXPECT_NE(aLine, "  - .");
        EXPECT_NE(aLine, "  - ..");
        if (n > 1)
        {
            // ToUpper changes the string itself, so both lines are taken as copies.
            String aPrev = pBox->GetEntry(n - 1), aThis = pBox->GetEntry(n);
            aPrev.ToUpper();
            aThis.ToUpper();
            EXPECT_LE(aPrev, aThis) << "case-insensitive order";
        }
    }
    pBox->SelectEntryPos(0);
    uint16_t nCount = pBox->GetEntryCount();
    pBox->DoubleClick();
    EXPECT_EQ(pBox->GetEntryCount(), nCount) << "the root is never toggled by the user";
}

TEST_F(DirBoxTest, OpensAndClosesOneLevelInCaseInsensitiveOrder)
{
    // In byte order B would come before a and c; the expected order a, B, c shows that case is
    // ignored.
    MakeDirs({"c", "B/deep/deeper", "a"});
    Open(Dir());
    std::vector<std::string> aOpen = LinesFromTestFolder();
    ASSERT_EQ(aOpen.size(), 4u);
    EXPECT_EQ(aOpen[0].substr(0, 2), "+ ");
    EXPECT_EQ(aOpen[1], "  - a");
    EXPECT_EQ(aOpen[2], "  - B");
    EXPECT_EQ(aOpen[3], "  - c");

    Open(Path("B"));
    Open(Path("B/deep"));
    // The six lines are the test folder, a, B, deep, deeper and c. Each level adds two blanks, so
    // deeper, three levels down, has six.
    EXPECT_EQ(LinesFromTestFolder().size(), 6u);
    EXPECT_EQ(LinesFromTestFolder()[4], "      - deeper");
    EXPECT_EQ(pBox->GetDir(uint16_t(pBox->GetSelectEntryPos() + 1)), Path("B/deep/deeper").c_str());

    // Closing the test folder takes every deeper line with it.
    pBox->SelectDir(String(Dir().c_str()));
    pBox->DoubleClick();
    std::vector<std::string> aClosed = LinesFromTestFolder();
    ASSERT_EQ(aClosed.size(), 1u);
    EXPECT_EQ(aClosed[0].substr(0, 2), "- ");
    EXPECT_EQ(Selected(), Dir());
}

struct DoubleClicks
{
    DECLARE_LINK(Count, ListBox*);
    int n = 0;
};

IMPLEMENT_LINK(DoubleClicks, Count, ListBox*, )
{
    ++n;
    return 0;
}

// The keyboard opens and closes the selected folder as a double click does.
TEST_F(DirBoxTest, KeysOpenAndCloseTheSelectedFolder)
{
    MakeDirs({"a/sub", "b"});
    pBox->SelectDir(String(Dir().c_str()));
    ASSERT_EQ(Selected(), Dir());
    DoubleClicks aDoubleClicks;
    pBox->SetDoubleClickHdl(LINK(&aDoubleClicks, DoubleClicks, Count));
    auto Press = [this](uint16_t nCode, char c = 0, uint16_t nModifier = 0) {
        pBox->KeyInput(KeyEvent(c, KeyCode(nCode, nModifier)));
    };
    auto Marker = [this] { return LinesFromTestFolder().at(0).substr(0, 1); };
    struct Case
    {
        const char* pKey;
        uint16_t nCode;
        char c;
        uint16_t nModifier;
        const char* pMarker;   // after the key
        size_t nLines;
    } aCases[] = {
        {"Right", KEY_RIGHT, 0, 0, "+", 3},
        {"Right on an open folder", KEY_RIGHT, 0, 0, "+", 3},
        {"Left", KEY_LEFT, 0, 0, "-", 1},
        {"Left on a closed folder", KEY_LEFT, 0, 0, "-", 1},
        {"+ (Shift on most keyboards)", 0, '+', KEY_SHIFT, "+", 3},
        {"-", 0, '-', 0, "-", 1},
        {"Return", KEY_RETURN, '\r', 0, "+", 3},
        {"Return again", KEY_RETURN, '\r', 0, "-", 1},
    };
    for (const Case& c : aCases)
    {
        Press(c.nCode, c.c, c.nModifier);
        EXPECT_EQ(Marker(), c.pMarker) << c.pKey;
        EXPECT_EQ(LinesFromTestFolder().size(), c.nLines) << c.pKey;
        EXPECT_EQ(Selected(), Dir()) << c.pKey;
    }
    EXPECT_EQ(aDoubleClicks.n, 2) << "Return is a double click";

    // Down still moves through the lines; the root stays open whatever is pressed.
    Press(KEY_RIGHT);
    Press(KEY_DOWN);
    EXPECT_EQ(Selected(), Path("a"));
    pBox->SelectEntryPos(0);
    uint16_t nCount = pBox->GetEntryCount();
    Press(KEY_LEFT);
    Press(0, '-');
    Press(KEY_RETURN, '\r');
    EXPECT_EQ(pBox->GetEntryCount(), nCount);
    EXPECT_EQ(pBox->GetSelectEntryPos(), 0);
}

TEST_F(DirBoxTest, EmptyOrVanishedFolderOpensWithNothingUnderIt)
{
    MakeDirs({"empty", "gone"});
    Open(Dir());
    for (const char* pName : {"empty", "gone"})
    {
        // The folder is removed after its line was listed, so the box still shows it and finds
        // nothing only when it is opened. Like the empty folder it gets the open mark and no
        // lines.
        if (std::string(pName) == "gone")
            fs::remove(Path("gone"));
        pBox->SelectDir(String(Path(pName).c_str()));
        uint16_t nPos = pBox->GetSelectEntryPos();
        uint16_t nCount = pBox->GetEntryCount();
        pBox->DoubleClick();
        EXPECT_EQ(pBox->GetEntryCount(), nCount) << pName;
        std::string aLine = pBox->GetEntry(nPos).GetStr();
        EXPECT_EQ(aLine[aLine.find_first_not_of(' ')], '+') << pName;
    }
}

TEST_F(DirBoxTest, SelectDirFollowsThePathAndStopsAtTheFirstMissingPart)
{
    MakeDirs({"a/b"});
    pBox->SelectDir(String(Path("a/b").c_str()));
    EXPECT_EQ(Selected(), Path("a/b"));

    // ReadDirs builds the list anew, so the next search does not depend on folders the last one
    // opened.
    pBox->ReadDirs();
    pBox->SelectDir(String(Path("a/nosuch/b").c_str()));
    EXPECT_EQ(Selected(), Path("a")) << "the folders opened so far stay open, the last one selected";

    pBox->ReadDirs();
    pBox->SelectDir(String("/"));
    EXPECT_EQ(pBox->GetSelectEntryPos(), 0);
}

// Only the sub-folders of the part matched last are searched, and an exact name is found
// before one that differs in case.
TEST_F(DirBoxTest, SelectDirNeverTakesAnotherBranchOrAnotherCase)
{
    // With other open, its b stands in the list below the test folder, where a search that ignored
    // the levels would take it. The names docs and Docs sort as equal, so only an exact comparison
    // tells them apart.
    MakeDirs({"docs/x", "Docs/y", "other/b"});
    Open(Dir());
    Open(Path("other"));
    pBox->SelectDir(String(Path("b").c_str()));
    EXPECT_EQ(Selected(), Dir()) << "other/b is not the test folder's b";

    pBox->ReadDirs();
    pBox->SelectDir(String(Path("docs/x").c_str()));
    EXPECT_EQ(Selected(), Path("docs/x"));
    pBox->ReadDirs();
    pBox->SelectDir(String(Path("Docs/y").c_str()));
    EXPECT_EQ(Selected(), Path("Docs/y"));
}

TEST_F(DirBoxTest, LinkedFolderOpensOneLevelOnly)
{
    MakeDirs({"real"});
    // The link leads back to the test folder, so the tree below it has no end. Reading one level
    // at a time keeps this finite, and the paths stay as they were spelled, not resolved.
    fs::create_directory_symlink(Dir(), Path("real/loop"));
    pBox->SelectDir(String(Path("real/loop/real/loop").c_str()));
    EXPECT_EQ(Selected(), Path("real/loop/real/loop"));
}

class FolderDialogTest : public DocTest
{
protected:
    // Runs the dialog with the name typed and OK clicked; answers what Execute gave.
    short Run(const std::string& rName, DirEntry* pFolder = nullptr)
    {
        // Clearing first makes the recorded messages those of this run alone, but it also drops
        // the handler for message boxes, so that is set again. The script for the dialog runs
        // inside Execute, when aDialog is already built.
        DialogScript::Clear();
        DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
        DocFolderDialog aDialog(nullptr, DirEntry(String(Dir().c_str())));
        DialogScript::OnDialog(DLG_DOCFOLDER, [&](ModalDialog&) {
            aDialog.GetNameField().Type(String(rName.c_str()));
            aDialog.GetOKButton().Click();
        });
        short nResult = aDialog.Execute();
        if (pFolder)
            *pFolder = aDialog.GetFolder();
        return nResult;
    }
};

TEST_F(FolderDialogTest, TitleNamesTheParentAndOKWaitsForAName)
{
    DocFolderDialog aDialog(nullptr, DirEntry(String(Dir().c_str())));
    std::string aTitle = aDialog.GetText().GetStr();
    // Three characters go to " [" and "]" around the path; the check keeps the start of the
    // substring below from going under zero.
    ASSERT_GT(aTitle.size(), Dir().size() + 3);
    EXPECT_EQ(aTitle.substr(aTitle.size() - Dir().size() - 3), " [" + Dir() + "]");
    EXPECT_FALSE(aDialog.GetOKButton().IsEnabled());
    aDialog.GetNameField().Type(String("n"));
    EXPECT_TRUE(aDialog.GetOKButton().IsEnabled());
    EXPECT_EQ(aDialog.GetFolder(), DirEntry(FSYS_FLAG_CURRENT));
}

TEST_F(FolderDialogTest, MakesTheFolderOrFindsTheOneThere)
{
    DirEntry aFolder;
    EXPECT_EQ(Run("new", &aFolder), 1);
    EXPECT_TRUE(fs::is_directory(Path("new")));
    EXPECT_EQ(aFolder, DirEntry(String(Path("new").c_str())));
    EXPECT_EQ(Run("new", &aFolder), 1) << "an existing folder still ends with 1";
    EXPECT_EQ(aFolder, DirEntry(String(Path("new").c_str())));
    EXPECT_TRUE(DialogScript::GetMessBoxTexts().empty()) << "a folder that is there counts as made";
}

TEST_F(FolderDialogTest, NamesThatLeaveTheFolderAreRefused)
{
    // The parent of "inside/sub" exists, so that name is refused for its separator and not because
    // the folder can't be made.
    fs::create_directories(Path("inside"));
    for (const std::string aName : {"../escaped", "inside/sub", "/tmp/abs-docmgr-test", "..", "."})
    {
        DirEntry aFolder;
        // Execute answers 1 for a refused name too. What tells the caller is the message and
        // GetFolder, which stays at the current-folder entry.
        EXPECT_EQ(Run(aName, &aFolder), 1) << aName;
        ASSERT_EQ(DialogScript::GetMessBoxTexts().size(), 1u) << aName;
        // The message shows the name as typed, joined to the parent with a slash: an absolute name
        // gives the parent followed by "//tmp/abs-docmgr-test".
        std::string aExpected = std::string(Res(STR_DOC_FOLDER_FAIL1).GetStr()) + Dir() + "/" + aName +
                                Res(STR_DOC_FOLDER_FAIL2).GetStr();
        EXPECT_EQ(DialogScript::GetMessBoxTexts()[0], aExpected);
        EXPECT_EQ(aFolder, DirEntry(FSYS_FLAG_CURRENT)) << aName;
    }
    EXPECT_FALSE(fs::exists(fs::path(Dir()).parent_path() / "escaped"));
    EXPECT_FALSE(fs::exists(Path("inside/sub")));
    EXPECT_FALSE(fs::exists("/tmp/abs-docmgr-test"));
}

} // namespace
