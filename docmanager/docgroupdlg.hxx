#ifndef DOCMANAGER_DOCGROUPDLG_HXX
#define DOCMANAGER_DOCGROUPDLG_HXX

#include <cstdint>

#include <qel/combobox.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <qel/menubtn.hxx>
#include <qel/morebtn.hxx>
#include <tulk/link.hxx>

class DocManager;
class ImplDocConfig;

// Lists the saved groups of the manager's configuration; creates, renames, re-sections and
// deletes them, opens the settings dialogs of one, and on leaving makes one current. Every
// change goes straight into the configuration; the file is written on deleting a group and on
// leaving. Execute answers 1 when the manager must take the current group anew, else 0.
class DocGroupsDialog : public ModalDialog
{
public:
    explicit DocGroupsDialog(DocManager* pManager);
    ~DocGroupsDialog() override;

    // Change: applies the name and section fields to the edited group.
    void Modify();

    // The dialog's controls, for the test scripts that drive it.
    ListBox& GetGroupList() { return aLbGroups; }
    Edit& GetNameField() { return aEdName; }
    ComboBox& GetSectionField() { return aCbSection; }
    OKButton& GetOKButton() { return aBtnOK; }
    CancelButton& GetCloseButton() { return aBtnClose; }
    MenuButton& GetSettingsButton() { return aBtnSettings; }
    PushButton& GetNewButton() { return aBtnNew; }
    PushButton& GetChangeButton() { return aBtnChange; }
    PushButton& GetDeleteButton() { return aBtnDelete; }

private:
    DECLARE_LINK(OKHdl, OKButton*);
    DECLARE_LINK(CloseHdl, CancelButton*);
    DECLARE_LINK(SelectHdl, MenuButton*);
    DECLARE_LINK(NewHdl, PushButton*);
    DECLARE_LINK(ChangeHdl, PushButton*);
    DECLARE_LINK(DeleteHdl, PushButton*);
    DECLARE_LINK(ModifyHdl, Edit*);
    DECLARE_LINK(GroupsHdl, ListBox*);

    void FillSections();
    // The manager's selected group is the edited one: what changes in it must reach the
    // manager when the dialog ends.
    void NoteIfManagersGroup(const String& rName);
    bool IsProtected(const String& rName) const;

    uint16_t nEdited = 0;
    bool bCurChanged = false;
    ListBox aLbGroups;
    GroupBox aGrpGroups;
    FixedText aFtName;
    Edit aEdName;
    FixedText aFtSection;
    ComboBox aCbSection;
    GroupBox aGrpEdit;
    OKButton aBtnOK;
    CancelButton aBtnClose;
    MenuButton aBtnSettings;
    MoreButton aBtnMore;
    PushButton aBtnNew;
    PushButton aBtnChange;
    PushButton aBtnDelete;
    DocManager* pManager = nullptr;
    ImplDocConfig* pConfig = nullptr;
};

#endif
