// The groups dialog on a manager with a real configuration file: new, change, delete, the
// protected group, the settings menu, and what OK and Close make current.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qel/menu.hxx>
#include <qel/msgbox.hxx>
#include <qel/system.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docgroupdlg.hxx"
#include "docpathdlg.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{

// Drives a DocGroupsDialog through its buttons and fields, then compares the dialog, the manager's
// configuration and the file on disk. MakeManager writes a configuration file and builds Config,
// manager and dialog in that order, each on the one before; a test has to call it first, as the
// fixture starts with null pointers. The helpers all act on that one dialog: they select a group,
// type into a field, answer the settings menu, or run the dialog modally and end it with a button.
// The file numbers its groups from 0, while GetRecord and GetCurGroup count from 1.
class GroupsDialogTest : public DocTest
{
protected:
    // Groups 0..n-1 with the given names and sections; the first is current.
    void MakeManager(const std::vector<std::pair<std::string, std::string>>& rGroups)
    {
        // For {"One", "A"} as the first group, this gives the key 0=One under [GROUPS] and a
        // section [0] with GROUPNAME=One and SECTION=A.
        std::ostringstream aText;
        aText << "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n";
        for (size_t k = 0; k < rGroups.size(); ++k)
            aText << k << "=" << rGroups[k].first << "\n";
        // This needs a second pass, because a key belongs to the last header above it: in a single
        // loop, the key for group 1 would land in section [0].
        for (size_t k = 0; k < rGroups.size(); ++k)
            aText << "[" << k << "]\nGROUPNAME=" << rGroups[k].first << "\nSECTION=" << rGroups[k].second
                  << "\nFILTERFILES=*\n";
        WriteFile("dmgdump.cfg", aText.str());
        pConfig = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pMgr = std::make_unique<TestManager>(pConfig.get(), String(Path("docs").c_str()));
        pMgr->Init();
        pDialog = std::make_unique<DocGroupsDialog>(pMgr.get());
    }
    // The dialog was given the manager's raw pointer and the manager the Config's, so they go in
    // that order, and pConfig follows with the members. A test may have dropped the dialog
    // already, as reset on an empty pointer does nothing. The menu script isn't part of the
    // fixture, so it's cleared here to keep its answer from the next test.
    ~GroupsDialogTest() override
    {
        pDialog.reset();
        pMgr.reset();
        MenuScript::Clear();
    }

    ImplDocConfig& Cfg() { return *pMgr->GetDocConfig(); }
    // Group names in record order, each followed by a comma, so that no groups gives an empty
    // string. The loop counts from 0 and GetRecord from 1, hence k + 1.
    std::string Names()
    {
        std::string aNames;
        for (uint16_t k = 0; k < Cfg().GetGroupCount(); ++k)
            aNames += std::string(Cfg().GetRecord(k + 1)->aGroupName.GetStr()) + ",";
        return aNames;
    }
    // The same format as Names, taken from the list box, so that comparing the two strings shows
    // whether the dialog and the configuration agree in content and order.
    std::string ListNames()
    {
        std::string aNames;
        for (uint16_t n = 0; n < pDialog->GetGroupList().GetEntryCount(); ++n)
            aNames += std::string(pDialog->GetGroupList().GetEntry(n).GetStr()) + ",";
        return aNames;
    }
    // SelectEntry sets the entry, and Select then lets the dialog react to it; the checks on
    // fields and buttons that follow a Pick rest on that reaction.
    void Pick(const char* pName)
    {
        pDialog->GetGroupList().SelectEntry(String(pName));
        pDialog->GetGroupList().Select();
    }
    // Types into a field as the user would, replacing what it shows.
    static void Retype(Edit& rField, const char* pText)
    {
        rField.SetText(String());
        if (*pText)
            rField.Type(String(pText));
        else
            rField.Modify();        // the user deleted what was there
    }
    // Answers the settings button's popup menu with nItem, as if the user had picked that entry.
    // The handler must be in place before the click that opens the menu, and is dropped afterwards
    // so it can't answer a later one. Item 14 takes over the settings in use, item 10 opens the
    // paths dialog.
    void Choose(uint16_t nItem)
    {
        MenuScript::OnPopup([nItem](PopupMenu&, Window*, const Point&) { return nItem; });
        pDialog->GetSettingsButton().Click();
        MenuScript::Clear();
    }
    // Runs the dialog and clicks rButton once it is executing; the result is what Execute returns.
    // Clearing first drops handlers the test had set before, so a script for a subdialog has to be
    // used up by then. Holding rButton by reference works because Execute returns before this
    // method does.
    short EndWith(Button& rButton)
    {
        DialogScript::Clear();
        DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
        DialogScript::OnDialog(DLG_DOCGROUPS, [&rButton](ModalDialog&) { rButton.Click(); });
        return pDialog->Execute();
    }
    // Expected texts come from the resources instead of literals, so the tests hold whatever
    // wording the resources carry.
    static String Res(uint16_t nId) { return String(DocMgrResId(nId)); }

    std::unique_ptr<Config> pConfig;
    std::unique_ptr<TestManager> pMgr;
    std::unique_ptr<DocGroupsDialog> pDialog;
};

TEST_F(GroupsDialogTest, NewTakesTheFirstFreeNumber)
{
    std::string aStem = Res(STR_DOC_NEWGROUP).GetStr();
    MakeManager({{aStem + "1", "A"}, {aStem + "2", "A"}});
    pDialog->GetNewButton().Click();
    EXPECT_EQ(pDialog->GetGroupList().GetSelectEntry(), (aStem + "3").c_str());
    // The new group is added as the last record. It gets the default section, although both
    // existing groups are in A.
    EXPECT_EQ(Cfg().GetRecord(3)->aSection, Res(STR_DOC_DEFSECTION));
    // Deleting number 1 leaves 2 and 3, so the next New takes the free 1 and not 4. It still goes
    // to the end, which gives the order 2, 3, 1.
    Pick((aStem + "1").c_str());
    pDialog->GetDeleteButton().Click();
    pDialog->GetNewButton().Click();
    EXPECT_EQ(Names(), aStem + "2," + aStem + "3," + aStem + "1,");
    EXPECT_EQ(ListNames(), Names());
}

TEST_F(GroupsDialogTest, TheProtectedGroupCanBeNeitherChangedNorDeleted)
{
    const std::string aStandard = Res(STR_DOC_DEFGROUP).GetStr();
    // The first group carries the default group's name from the resources, and that is the one
    // that comes up locked. "Other" shares its section and stays editable, so the section doesn't
    // matter.
    MakeManager({{aStandard, "General"}, {"Other", "General"}});
    EXPECT_EQ(pDialog->GetNameField().GetText(), aStandard.c_str());
    EXPECT_FALSE(pDialog->GetNameField().IsEnabled());
    EXPECT_FALSE(pDialog->GetSectionField().IsEnabled());
    EXPECT_FALSE(pDialog->GetChangeButton().IsEnabled());
    EXPECT_FALSE(pDialog->GetDeleteButton().IsEnabled());
    // A click on the disabled button must have no effect: both groups are still there afterwards.
    pDialog->GetDeleteButton().Click();
    EXPECT_EQ(Names(), aStandard + ",Other,");
    // The settings menu still works on it: it takes over the settings in use.
    Cfg().GetWork().aFilterTitle = "*taken*";
    Choose(14);
    EXPECT_EQ(Cfg().GetRecord(1)->aFilterTitle, "*taken*");
    EXPECT_EQ(Cfg().GetRecord(1)->aGroupName, aStandard.c_str());

    Pick("Other");
    EXPECT_TRUE(pDialog->GetDeleteButton().IsEnabled());
    EXPECT_TRUE(pDialog->GetNameField().IsEnabled());
}

TEST_F(GroupsDialogTest, ChangeFollowsTheFieldsAndDropsBlanks)
{
    MakeManager({{"One", "A"}, {"Two", "B"}, {"Three", "B"}});
    struct Case
    {
        const char* pName;
        const char* pSection;
        bool bChange;
    };
    // Change needs a section and a name that are more than blanks, and a name no other group has.
    // "Two" is refused because the second group owns it; "One" is allowed because it is the
    // selected group's own name.
    const Case aCases[] = {
        {"Main Group", "A", true}, {"Two", "A", false},  {"", "A", false},
        {"   ", "A", false},       {"One", "A", true},   {"New", "", false},
        {"New", "  ", false},
    };
    for (const Case& r : aCases)
    {
        Retype(pDialog->GetNameField(), r.pName);
        Retype(pDialog->GetSectionField(), r.pSection);
        EXPECT_EQ(pDialog->GetChangeButton().IsEnabled(), r.bChange) << "'" << r.pName << "' '" << r.pSection << "'";
    }

    // A new name moves the group to the end; the section typed with it belongs to that group.
    Retype(pDialog->GetNameField(), "Main Group");
    Retype(pDialog->GetSectionField(), "C");
    // "Main Group" loses its blank and becomes MainGroup. The group was record 1 and is now record
    // 3, so Two and Three move up to 1 and 2, and the selection has to follow the renamed group.
    pDialog->GetChangeButton().Click();
    EXPECT_EQ(pDialog->GetNameField().GetText(), "MainGroup");
    EXPECT_EQ(Names(), "Two,Three,MainGroup,");
    EXPECT_EQ(ListNames(), Names());
    EXPECT_EQ(pDialog->GetGroupList().GetSelectEntry(), "MainGroup");
    EXPECT_EQ(Cfg().GetRecord(3)->aSection, "C");
    // A was the renamed group's section only: it leaves the section list, C comes in once.
    ComboBox& rSections = pDialog->GetSectionField();
    EXPECT_EQ(rSections.GetEntryPos(String("A")), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_NE(rSections.GetEntryPos(String("C")), LISTBOX_ENTRY_NOTFOUND);
    // Two and Three share section B, which is listed once, so the two entries are B and C.
    EXPECT_EQ(rSections.GetEntryCount(), 2);

    // An emptied name gets the group's name back; the section part doesn't run.
    Retype(pDialog->GetNameField(), "  ");
    Retype(pDialog->GetSectionField(), "D");
    // Modify is called on the dialog itself, since a blank name keeps the Change button disabled
    // and a click would not get there.
    pDialog->Modify();
    EXPECT_EQ(pDialog->GetNameField().GetText(), "MainGroup");
    EXPECT_EQ(Cfg().GetRecord(3)->aSection, "C");
}

TEST_F(GroupsDialogTest, DeletingSelectsTheNextAndWritesTheFile)
{
    MakeManager({{"One", "A"}, {"Two", "A"}, {"Three", "A"}});
    // Three is the last group, so there is no next one and the selection falls back to Two.
    Pick("Three");
    pDialog->GetDeleteButton().Click();
    EXPECT_EQ(pDialog->GetGroupList().GetSelectEntry(), "Two");
    // A second Config on the same path reads what has reached the disk, not what the manager holds
    // in memory. One and Two keep the keys 0 and 1, and key 2 must be gone.
    Config aFile(String(Path("dmgdump.cfg").c_str()));
    aFile.SetGroup(String("GROUPS"));
    EXPECT_EQ(aFile.ReadKey(String("1")), "Two");
    EXPECT_EQ(aFile.ReadKey(String("2")), "") << "the file lost the last group's key";
    // Two clicks without a Pick between them: the first deletes Two, and the second finds One
    // already selected.
    pDialog->GetDeleteButton().Click();
    pDialog->GetDeleteButton().Click();
    EXPECT_EQ(Names(), "");
    EXPECT_FALSE(pDialog->GetOKButton().IsEnabled());
    EXPECT_FALSE(pDialog->GetSettingsButton().IsEnabled());
    EXPECT_FALSE(pDialog->GetNameField().IsEnabled());
    EXPECT_FALSE(pDialog->GetDeleteButton().IsEnabled());
    EXPECT_TRUE(pDialog->GetNewButton().IsEnabled());
    EXPECT_TRUE(pDialog->GetCloseButton().IsEnabled());
}

TEST_F(GroupsDialogTest, OKMakesTheSelectedGroupCurrent)
{
    MakeManager({{"One", "A"}, {"Two", "A"}});
    Pick("Two");
    EXPECT_EQ(EndWith(pDialog->GetOKButton()), 1);
    // Two has key 1 in the file but is group 2 here, as the current group is counted from 1.
    EXPECT_EQ(Cfg().GetCurGroup(), 2);
    EXPECT_EQ(Cfg().GetWork().aGroupName, "Two");
}

// The manager shows group One. Taking the settings over into it, Close makes it current again
// (the list must be collected anew) only while it is still the selected one.
TEST_F(GroupsDialogTest, CloseReappliesAChangedCurrentGroup)
{
    MakeManager({{"One", "A"}, {"Two", "A"}});
    ASSERT_EQ(pMgr->GetGroupList().GetSelectEntry(), "One");
    Cfg().GetWork().aFilterTitle = "*x*";
    Choose(14);
    EXPECT_EQ(EndWith(pDialog->GetCloseButton()), 1);
    EXPECT_EQ(Cfg().GetCurGroup(), 1);

    // The new dialog is built before the assignment destroys the old one, so for a moment both
    // exist on the same manager.
    pDialog = std::make_unique<DocGroupsDialog>(pMgr.get());
    Choose(14);
    // Group One has been changed again, but with Two selected at the end Close returns 0.
    Pick("Two");
    EXPECT_EQ(EndWith(pDialog->GetCloseButton()), 0);

    pDialog = std::make_unique<DocGroupsDialog>(pMgr.get());
    EXPECT_EQ(EndWith(pDialog->GetCloseButton()), 0) << "nothing changed";
}

TEST_F(GroupsDialogTest, SettingsDialogsWorkOnTheSelectedGroup)
{
    MakeManager({{"One", "A"}, {"Two", "A"}});
    Pick("Two");
    DialogScript::OnDialog(DLG_DOCPATHS, [](ModalDialog& r) {
        static_cast<DocPathsDialog&>(r).GetRemoveAllButton().Click();
        static_cast<DocPathsDialog&>(r).GetOKButton().Click();
    });
    // The digit that marks a path as the running interface's is the interface type plus one. With
    // any other digit the paths dialog would not show "/mine", and Remove All would leave it in
    // the record.
    const String aDigit(uint16_t(System::GetGUIType() + 1));
    // Both records start out the same, so the checks below show that only the selected one was
    // edited.
    for (uint32_t nRecord : {1u, 2u})
    {
        Cfg().GetRecord(nRecord)->aPaths = "/mine";
        Cfg().GetRecord(nRecord)->aGuis = aDigit;
    }
    Choose(10);
    EXPECT_EQ(Cfg().GetRecord(2)->aPaths, "");
    EXPECT_EQ(Cfg().GetRecord(1)->aPaths, "/mine");
    EXPECT_EQ(EndWith(pDialog->GetCloseButton()), 0) << "Two is not the manager's group";
}

TEST_F(GroupsDialogTest, TheManagersButtonRefillsItsListsAfterOK)
{
    MakeManager({{"One", "A"}});
    // The manager's button brings up a dialog of its own, so the fixture's is dropped first.
    pDialog.reset();
    DialogScript::OnDialogOf<DocGroupsDialog>([](DocGroupsDialog& r) {
        r.GetNewButton().Click();
        r.GetOKButton().Click();
    });
    pMgr->GetGroupsButton().Click();
    EXPECT_EQ(Cfg().GetGroupCount(), 2);
    EXPECT_EQ(pMgr->GetSectionList().GetSelectEntry(), Res(STR_DOC_DEFSECTION));
    // Only "One" exists, so number 1 is free for the new group. OK makes that group current, and
    // the manager's lists must show its section and name.
    EXPECT_EQ(pMgr->GetGroupList().GetSelectEntry(), Res(STR_DOC_NEWGROUP) + String(uint16_t(1)));
}

} // namespace
