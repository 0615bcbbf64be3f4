// The search paths dialog on a record of a real configuration: which paths it shows, what
// OK writes back, and how its buttons follow the selection.

#include <filesystem>
#include <memory>
#include <vector>

#include <qel/system.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docconfig.hxx"
#include "docmgr.hxx"
#include "docpathdlg.hxx"
#include "doctestenv.hxx"

namespace
{
namespace fs = std::filesystem;

// Runs the paths dialog on a configuration record and checks which paths it lists, what OK stores
// and when its buttons are enabled. A record holds its paths as one text separated by semicolons,
// and beside it a text of digits, matched by position, that say which interface each path belongs
// to. The constructor fixes the running interface so that expected results don't depend on the
// machine, and the destructor restores it. A test fills a record, then Run registers a script and
// executes the dialog; the script's checks happen inside Execute.
class PathsDialogTest : public DocTest
{
protected:
    PathsDialogTest()
    {
        // The interface type is shared by the whole process, so the old value must be read before
        // it is overwritten.
        nOldGui = System::GetGUIType();
        System::SetGUIType(GUI_WINDOWS);      // the running interface's digit is "1"
        pFile = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pConfig = std::make_unique<ImplDocConfig>(pFile.get(), String("*"));
    }
    ~PathsDialogTest() override { System::SetGUIType(nOldGui); }

    DocGroupConfig& Work() { return pConfig->GetWork(); }
    void SetPaths(const char* pPaths, const char* pGuis)
    {
        Work().aPaths = pPaths;
        Work().aGuis = pGuis;
    }
    static std::vector<std::string> Entries(ListBox& rList)
    {
        std::vector<std::string> aEntries;
        for (uint16_t n = 0; n < rList.GetEntryCount(); ++n)
            aEntries.push_back(rList.GetEntry(n).GetStr());
        return aEntries;
    }
    // Runs the dialog on the working record; the script drives it and ends it.
    short Run(std::function<void(DocPathsDialog&)> aScript)
    {
        // DOC_NO_GROUP makes the dialog edit the working record; a group number makes it edit that
        // saved group instead.
        DocPathsDialog aDialog(nullptr, pConfig.get(), DOC_NO_GROUP);
        DialogScript::OnDialog(DLG_DOCPATHS, [&](ModalDialog&) { aScript(aDialog); });
        return aDialog.Execute();
    }
    // Selects the folder in the tree as the user would.
    static void PickFolder(DocPathsDialog& rDialog, const std::string& rPath)
    {
        rDialog.GetDirBox().SelectDir(String(rPath.c_str()));
        rDialog.GetDirBox().Select();
    }

    uint16_t nOldGui = 0;
    std::unique_ptr<Config> pFile;
    std::unique_ptr<ImplDocConfig> pConfig;
};

TEST_F(PathsDialogTest, ShowsTheRunningInterfacesPathsAndWritesTheOthersBack)
{
    struct Case
    {
        const char* pPaths;
        const char* pGuis;
        std::vector<std::string> aShown;
        const char* pWrittenPaths;
        const char* pWrittenGuis;
    };
    // In "a;b;c" with "121", a and c have digit 1 and are shown, while b belongs to interface 2.
    // OK writes the shown paths first and the others after them, with the digits moved along:
    // "a;c;b" and "112". With "21", c has no digit; it has to stay behind b and a, or it would
    // take over a digit that belongs to another path.
    const Case aCases[] = {
        {"a;b;c", "121", {"a", "c"}, "a;c;b", "112"},
        {"a;b;c", "123", {"a"}, "a;b;c", "123"},
        {"x;y", "22", {}, "x;y", "22"},
        {"", "", {}, "", ""},
        // Paths the record gave no digit belong to no interface: they are kept as they were.
        {"a;b;c", "1", {"a"}, "a;b;c", "1"},
        {"a;b;c", "21", {"b"}, "b;a;c", "12"},
    };
    for (const Case& rCase : aCases)
    {
        SetPaths(rCase.pPaths, rCase.pGuis);
        std::vector<std::string> aShown;
        EXPECT_EQ(Run([&](DocPathsDialog& r) {
                      aShown = Entries(r.GetPathList());
                      r.GetOKButton().Click();
                  }),
                  1);
        EXPECT_EQ(aShown, rCase.aShown) << rCase.pPaths << " " << rCase.pGuis;
        EXPECT_EQ(Work().aPaths, rCase.pWrittenPaths) << rCase.pPaths << " " << rCase.pGuis;
        EXPECT_EQ(Work().aGuis, rCase.pWrittenGuis) << rCase.pPaths << " " << rCase.pGuis;
        // Run's handler refers to a dialog and a script that are gone once it returns, so it's
        // dropped before the next case registers its own.
        DialogScript::Clear();
    }
}

TEST_F(PathsDialogTest, CancelChangesNothing)
{
    SetPaths("a;b", "11");
    EXPECT_EQ(Run([](DocPathsDialog& r) {
                  // Remove All empties only the dialog's list. The record is written by OK, so
                  // ending with 0 leaves both texts as they were.
                  r.GetRemoveAllButton().Click();
                  r.EndDialog(0);
              }),
              0);
    EXPECT_EQ(Work().aPaths, "a;b");
    EXPECT_EQ(Work().aGuis, "11");
}

TEST_F(PathsDialogTest, ButtonsFollowThePathsAndTheTree)
{
    // The folders are created on disk so that the tree has something to select.
    fs::create_directories(Path("docs"));
    fs::create_directories(Path("odd;name"));
    // Digit 2 is another interface's, so the list starts empty and there is nothing to remove or
    // switch.
    SetPaths("/srv/a", "2");
    Run([&](DocPathsDialog& r) {
        EXPECT_FALSE(r.GetRemoveButton().IsEnabled()) << "nothing to remove";
        EXPECT_FALSE(r.GetRemoveAllButton().IsEnabled());
        EXPECT_FALSE(r.GetIncludeBox().IsEnabled());
        EXPECT_FALSE(r.GetIncludeBox().IsChecked());

        PickFolder(r, Path("docs"));
        EXPECT_TRUE(r.GetAddButton().IsEnabled());
        r.GetAddButton().Click();
        EXPECT_EQ(Entries(r.GetPathList()), std::vector<std::string>{Path("docs")});
        EXPECT_FALSE(r.GetAddButton().IsEnabled()) << "added folders are not added twice";
        EXPECT_TRUE(r.GetRemoveButton().IsEnabled());
        EXPECT_FALSE(r.GetIncludeBox().IsChecked());

        // The switch adds and removes the subfolder marker; a marked path still counts as
        // the tree's folder.
        r.GetIncludeBox().Click();
        EXPECT_EQ(r.GetPathList().GetSelectEntry(), WithSub(String(Path("docs").c_str())));
        // The folder is picked again so that the Add button is worked out anew, now against the
        // path with its marker.
        PickFolder(r, Path("docs"));
        EXPECT_FALSE(r.GetAddButton().IsEnabled());
        r.GetIncludeBox().Click();
        EXPECT_EQ(r.GetPathList().GetSelectEntry(), Path("docs").c_str());

        // A folder whose name holds the separator can't be stored as a path.
        PickFolder(r, Path("odd;name"));
        EXPECT_FALSE(r.GetAddButton().IsEnabled());

        r.GetRemoveButton().Click();
        EXPECT_EQ(r.GetPathList().GetEntryCount(), 0);
        EXPECT_TRUE(r.GetAddButton().IsEnabled());
        EXPECT_FALSE(r.GetRemoveAllButton().IsEnabled());
        r.GetOKButton().Click();
    });
    EXPECT_EQ(Work().aPaths, "/srv/a") << "only the other interface's path stays, without a leading ;";
    EXPECT_EQ(Work().aGuis, "2");
}

TEST_F(PathsDialogTest, EditsTheSavedGroupItIsGiven)
{
    // No configuration file was written, yet a group must exist; the assertion ends the test
    // before GetRecord(1) is used without one.
    ASSERT_GE(pConfig->GetGroupCount(), 1);
    pConfig->GetRecord(1)->aPaths = "g1";
    pConfig->GetRecord(1)->aGuis = "1";
    Work().aPaths = "w";
    Work().aGuis = "1";
    // The dialog counts groups from 0, so 0 here is the record that GetRecord(1) returns.
    DocPathsDialog aDialog(nullptr, pConfig.get(), 0);
    DialogScript::OnDialog(DLG_DOCPATHS, [&](ModalDialog&) {
        EXPECT_EQ(Entries(aDialog.GetPathList()), std::vector<std::string>{"g1"});
        aDialog.GetRemoveAllButton().Click();
        aDialog.GetOKButton().Click();
    });
    EXPECT_EQ(aDialog.Execute(), 1);
    EXPECT_EQ(pConfig->GetRecord(1)->aPaths, "");
    // The working record's path has the same digit and would have been removed too, had the dialog
    // edited the wrong record.
    EXPECT_EQ(Work().aPaths, "w");
}

} // namespace
