/*
 * Runs the dialog that edits the document groups held in the manager's configuration. Position p
 * in the group list stands for configuration record p + 1, so a change in order or number has to
 * be made in both at matching places. GroupsHdl loads the selected group into the name and section
 * fields and keeps its position in nEdited, which Modify then works on. Renaming, deleting or
 * changing the settings of the group selected in the manager sets bCurChanged. CloseHdl weighs
 * that flag to choose the answer of Execute, while OKHdl makes the selected group current without
 * asking it.
 */
#include "docgroupdlg.hxx"

#include <memory>

#include "doccolumnsdlg.hxx"
#include "docconfig.hxx"
#include "docfilterdlg.hxx"
#include "docmgr.hxx"
#include "docpathdlg.hxx"
#include "docresid.hxx"
#include "docsortdlg.hxx"

namespace
{

// Settings menu items.
constexpr uint16_t ITEM_PATHS = 10;
constexpr uint16_t ITEM_FILTER = 11;
constexpr uint16_t ITEM_SORT = 12;
constexpr uint16_t ITEM_COLUMNS = 13;
constexpr uint16_t ITEM_TAKE_OVER = 14;

// Takes out blanks inside the text as well as at its ends: "My Letters" becomes "MyLetters".
// ModifyHdl and Modify both use it, so the name that is checked is also the name that is stored.
String WithoutBlanks(const String& rText)
{
    String aText(rText);
    aText.EraseAllChars(' ');
    return aText;
}

} // namespace

DocGroupsDialog::DocGroupsDialog(DocManager* pDocManager)
    : ModalDialog(pDocManager, DocMgrResId(DLG_DOCGROUPS)),
      aLbGroups(this, ResId(12)),
      aGrpGroups(this, ResId(13)),
      aFtName(this, ResId(14)),
      aEdName(this, ResId(15)),
      aFtSection(this, ResId(10)),
      aCbSection(this, ResId(11)),
      aGrpEdit(this, ResId(16)),
      aBtnOK(this, ResId(18)),
      aBtnClose(this, ResId(11)),
      aBtnSettings(this, ResId(22)),
      aBtnMore(this, ResId(23)),
      aBtnNew(this, ResId(20)),
      aBtnChange(this, ResId(24)),
      aBtnDelete(this, ResId(21)),
      pManager(pDocManager),
      pConfig(pDocManager ? pDocManager->GetDocConfig() : nullptr)
{
    FreeResource();
    for (Window* pWindow : std::initializer_list<Window*>{&aBtnNew, &aBtnChange, &aBtnDelete, &aFtName, &aFtSection,
                                                          &aEdName, &aCbSection, &aGrpEdit})
        aBtnMore.AddWindow(pWindow);
    aLbGroups.SetSelectHdl(LINK(this, DocGroupsDialog, GroupsHdl));
    aBtnOK.SetClickHdl(LINK(this, DocGroupsDialog, OKHdl));
    aBtnClose.SetClickHdl(LINK(this, DocGroupsDialog, CloseHdl));
    aBtnSettings.SetSelectHdl(LINK(this, DocGroupsDialog, SelectHdl));
    aBtnNew.SetClickHdl(LINK(this, DocGroupsDialog, NewHdl));
    aBtnChange.SetClickHdl(LINK(this, DocGroupsDialog, ChangeHdl));
    aBtnDelete.SetClickHdl(LINK(this, DocGroupsDialog, DeleteHdl));
    aEdName.SetModifyHdl(LINK(this, DocGroupsDialog, ModifyHdl));
    aCbSection.SetModifyHdl(LINK(this, DocGroupsDialog, ModifyHdl));

    if (pConfig)
    {
        FillSections();
        // Entries go in by record order, since the handlers rely on list position k showing record
        // k + 1.
        for (uint16_t k = 0; k < pConfig->GetGroupCount(); ++k)
            aLbGroups.InsertEntry(pConfig->GetRecord(uint32_t(k) + 1)->aGroupName);
        // The current group counts from 1 here. With five groups, 3 selects position 2, while 0 or
        // 7 falls back to position 0.
        uint16_t nCur = pConfig->GetCurGroup();
        aLbGroups.SelectEntryPos(nCur >= 1 && nCur <= aLbGroups.GetEntryCount() ? uint16_t(nCur - 1) : 0);
    }
    GroupsHdl(&aLbGroups);
}

DocGroupsDialog::~DocGroupsDialog() = default;

// Rebuilds the section choices from the records, each section once, so sections that no group uses
// any more disappear. pConfig is used unchecked; callers must have tested it.
void DocGroupsDialog::FillSections()
{
    aCbSection.Clear();
    for (uint16_t k = 0; k < pConfig->GetGroupCount(); ++k)
    {
        const String& rSection = pConfig->GetRecord(uint32_t(k) + 1)->aSection;
        if (aCbSection.GetEntryPos(rSection) == LISTBOX_ENTRY_NOTFOUND)
            aCbSection.InsertEntry(rSection);
    }
}

// The group with the default name from the resources can't be renamed, moved to another section or
// deleted. Its settings stay open, as SelectHdl doesn't ask here.
bool DocGroupsDialog::IsProtected(const String& rName) const
{
    return rName == String(DocMgrResId(STR_DOC_DEFGROUP));
}

// Compares names, not positions, as the two lists may differ in order while groups are edited. The
// flag is never taken back. The name must be the one the manager still shows.
void DocGroupsDialog::NoteIfManagersGroup(const String& rName)
{
    if (pManager && pManager->GetGroupList().GetSelectEntry() == rName)
        bCurChanged = true;
}

IMPLEMENT_LINK(DocGroupsDialog, GroupsHdl, ListBox*, pList)
{
    (void)pList;
    nEdited = aLbGroups.GetSelectEntryPos();
    bool bAny = pConfig && aLbGroups.GetEntryCount() > 0 && nEdited != LISTBOX_ENTRY_NOTFOUND;
    aBtnOK.Enable(bAny);
    aBtnSettings.Enable(bAny);
    if (!bAny)
    {
        aEdName.SetText(String());
        aCbSection.SetText(String());
        aEdName.Disable();
        aCbSection.Disable();
        aBtnChange.Disable();
        aBtnDelete.Disable();
        return 0;
    }
    String aName = aLbGroups.GetEntry(nEdited);
    aEdName.SetText(aName);
    aCbSection.SetText(pConfig->GetRecord(uint32_t(nEdited) + 1)->aSection);
    // Filling the fields is no edit by the user. With the flags cleared, Modify applies only what
    // is typed in afterwards.
    aEdName.ClearModifyFlag();
    aCbSection.ClearModifyFlag();
    bool bEditable = !IsProtected(aName);
    aBtnDelete.Enable(bEditable);
    aBtnChange.Enable(bEditable);
    aEdName.Enable(bEditable);
    aCbSection.Enable(bEditable);
    return 0;
}

IMPLEMENT_LINK(DocGroupsDialog, ModifyHdl, Edit*, pEdit)
{
    (void)pEdit;
    // The selected group's own name counts as free, so that the section can be changed alone. A
    // name held by another group, or an empty field, disables Change.
    String aName = WithoutBlanks(aEdName.GetText());
    String aSection = WithoutBlanks(aCbSection.GetText());
    bool bNameFree = aLbGroups.GetEntryPos(aName) == LISTBOX_ENTRY_NOTFOUND || aName == aLbGroups.GetSelectEntry();
    aBtnChange.Enable(aName.Len() > 0 && bNameFree && aSection.Len() > 0);
    return 0;
}

IMPLEMENT_LINK(DocGroupsDialog, ChangeHdl, PushButton*, pButton)
{
    (void)pButton;
    Modify();
    return 0;
}

void DocGroupsDialog::Modify()
{
    DocGroupConfig* pGroup = pConfig ? pConfig->GetRecord(uint32_t(nEdited) + 1) : nullptr;
    if (pGroup == nullptr || IsProtected(pGroup->aGroupName))
        return;
    if (aEdName.IsModified())
    {
        String aName = WithoutBlanks(aEdName.GetText());
        aEdName.SetText(aName);
        aEdName.ClearModifyFlag();
        // A name made up of blanks only is refused: the old name returns to the field and the
        // section is not applied either.
        if (aName.Len() == 0)
        {
            aEdName.SetText(pGroup->aGroupName);
            return;
        }
        if (aLbGroups.GetEntryPos(aName) == LISTBOX_ENTRY_NOTFOUND)
        {
            // The order counts: the old name is compared before the record loses it, and the old
            // entry leaves the list before the new one enters, so that nLast is the final position
            // to which MoveGroup takes the record.
            NoteIfManagersGroup(pGroup->aGroupName);
            pGroup->aGroupName = aName;
            aLbGroups.RemoveEntry(nEdited);
            uint16_t nLast = aLbGroups.InsertEntry(aName);
            aLbGroups.SelectEntryPos(nLast);
            pConfig->MoveGroup(nEdited, nLast);
            nEdited = nLast;
            // The record now has another index, so the section step needs a fresh pointer.
            pGroup = pConfig->GetRecord(uint32_t(nEdited) + 1);
        }
    }
    if (aCbSection.IsModified())
    {
        String aSection = WithoutBlanks(aCbSection.GetText());
        aCbSection.SetText(aSection);
        aCbSection.ClearModifyFlag();
        String aOld = pGroup->aSection;
        pGroup->aSection = aSection;
        // The new section is already stored, so aOld is found only if a group still has it, this
        // one included when old and new are equal. Otherwise its choice leaves the box.
        bool bOldUsed = false;
        for (uint16_t k = 0; k < pConfig->GetGroupCount() && !bOldUsed; ++k)
            bOldUsed = pConfig->GetRecord(uint32_t(k) + 1)->aSection == aOld;
        if (!bOldUsed)
            aCbSection.RemoveEntry(aOld);
        if (aCbSection.GetEntryPos(aSection) == LISTBOX_ENTRY_NOTFOUND)
            aCbSection.InsertEntry(aSection);
    }
}

IMPLEMENT_LINK(DocGroupsDialog, NewHdl, PushButton*, pButton)
{
    (void)pButton;
    if (pConfig == nullptr)
        return 0;
    String aStem{DocMgrResId(STR_DOC_NEWGROUP)};
    // Counts up to the first free name: with numbers 1 and 2 taken, the new group gets 3.
    uint32_t n = 1;
    String aName = aStem + String(n);
    while (aLbGroups.GetEntryPos(aName) != LISTBOX_ENTRY_NOTFOUND)
        aName = aStem + String(++n);
    uint16_t nPos = aLbGroups.InsertEntry(aName);
    if (nPos == LISTBOX_ENTRY_NOTFOUND)
        return 0;
    aLbGroups.SelectEntryPos(nPos);
    // The list decides where the name lands, and the record goes in at that same position to keep
    // both in step.
    if (pConfig->InsertGroup(nPos))
    {
        DocGroupConfig* pGroup = pConfig->GetRecord(uint32_t(nPos) + 1);
        pGroup->aGroupName = aName;
        pGroup->aSection = String(DocMgrResId(STR_DOC_DEFSECTION));
        if (aCbSection.GetEntryPos(pGroup->aSection) == LISTBOX_ENTRY_NOTFOUND)
            aCbSection.InsertEntry(pGroup->aSection);
    }
    GroupsHdl(&aLbGroups);
    return 0;
}

IMPLEMENT_LINK(DocGroupsDialog, DeleteHdl, PushButton*, pButton)
{
    (void)pButton;
    uint16_t nPos = aLbGroups.GetSelectEntryPos();
    if (pConfig == nullptr || nPos == LISTBOX_ENTRY_NOTFOUND || IsProtected(aLbGroups.GetEntry(nPos)))
        return 0;
    NoteIfManagersGroup(aLbGroups.GetEntry(nPos));
    // The configuration goes first, so a refused removal leaves the list as it was.
    if (!pConfig->RemoveGroup(nPos))
        return 0;
    aLbGroups.RemoveEntry(nPos);
    uint16_t nCount = aLbGroups.GetEntryCount();
    // Selects the entry that moved into the gap, or else the new last one. Of four entries,
    // deleting position 1 selects 1, and deleting position 3 selects 2.
    if (nCount > 0)
        aLbGroups.SelectEntryPos(nPos < nCount ? nPos : uint16_t(nCount - 1));
    // Must precede GroupsHdl, which writes the selected group's section into the refilled box.
    FillSections();
    GroupsHdl(&aLbGroups);
    return 0;
}

IMPLEMENT_LINK(DocGroupsDialog, SelectHdl, MenuButton*, pButton)
{
    (void)pButton;
    uint16_t nPos = aLbGroups.GetSelectEntryPos();
    if (pConfig == nullptr || nPos == LISTBOX_ENTRY_NOTFOUND)
        return 0;
    String aName = aLbGroups.GetEntry(nPos);
    std::unique_ptr<ModalDialog> pDialog;
    switch (aBtnSettings.GetCurItemId())
    {
    case ITEM_PATHS:
        pDialog = std::make_unique<DocPathsDialog>(this, pConfig, nPos);
        break;
    case ITEM_FILTER:
        pDialog = std::make_unique<DocFilterDialog>(this, pConfig, nPos);
        break;
    case ITEM_SORT:
        pDialog = std::make_unique<DocSortDialog>(this, pConfig, nPos);
        break;
    case ITEM_COLUMNS:
        pDialog = std::make_unique<DocColumnsDialog>(this, pConfig, nPos);
        break;
    case ITEM_TAKE_OVER:
        if (pConfig->SetGroupByExample(nPos))
            NoteIfManagersGroup(aName);
        return 0;
    default:
        return 0;
    }
    // Only the four dialog items get here, so pDialog is set. An answer of 1 counts as a change to
    // the group.
    if (pDialog->Execute() == 1)
        NoteIfManagersGroup(aName);
    return 0;
}

IMPLEMENT_LINK(DocGroupsDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    if (pConfig)
    {
        pConfig->SaveConfig();
        pConfig->SetCurGroup(aLbGroups.GetSelectEntryPos());
    }
    EndDialog(1);
    return 0;
}

IMPLEMENT_LINK(DocGroupsDialog, CloseHdl, CancelButton*, pButton)
{
    (void)pButton;
    if (pConfig == nullptr)
    {
        EndDialog(0);
        return 0;
    }
    pConfig->SaveConfig();
    String aManagers = pManager ? pManager->GetGroupList().GetSelectEntry() : String();
    // With no group left selected, none becomes current.
    uint16_t nPos = aLbGroups.GetSelectEntryPos();
    // The answer is 1 if the manager's group is gone under the name it shows, or is the one
    // selected here. After "Letters" is renamed "Mail", the manager still shows "Letters", which
    // is not found, so the selected group becomes current.
    if (bCurChanged &&
        (aLbGroups.GetEntryPos(aManagers) == LISTBOX_ENTRY_NOTFOUND || aManagers == aLbGroups.GetSelectEntry()))
    {
        pConfig->SetCurGroup(nPos == LISTBOX_ENTRY_NOTFOUND ? DOC_NO_GROUP : nPos);
        EndDialog(1);
        return 0;
    }
    EndDialog(0);
    return 0;
}
