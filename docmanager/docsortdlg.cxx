/*
 * Lets the user pick a sort field and direction for one record of the configuration. The
 * constructor fills the list and buttons from the record, EntriesHdl keeps the direction buttons
 * in step with the selected field, and OKHdl writes both values back. The record is looked up by
 * group number in the constructor and again in OKHdl, where a record that can't be found ends the
 * dialog with 0.
 */
#include "docsortdlg.hxx"

#include <qel/app.hxx>

#include "docconfig.hxx"
#include "docinfo.hxx"
#include "docresid.hxx"

namespace
{

// The list's first entry shows the name field and means "not sorted".
constexpr uint16_t UNSORTED_ENTRY = 0;

} // namespace

DocSortDialog::DocSortDialog(Window* pParent, ImplDocConfig* pDocConfig, uint16_t nGroupIndex)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCSORT)),
      pConfig(pDocConfig),
      nGroup(nGroupIndex),
      aLbFields(this, ResId(70)),
      aGrpDirection(this, ResId(71)),
      aRbAscending(this, ResId(28)),
      aRbDescending(this, ResId(29)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19))
{
    FreeResource();
    DocBusy(true);
    aBtnOK.SetClickHdl(LINK(this, DocSortDialog, OKHdl));
    aLbFields.SetSelectHdl(LINK(this, DocSortDialog, EntriesHdl));

    if (const DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup))
    {
        if (pRecord->bSortAscending)
            aRbAscending.Check();
        else
            aRbDescending.Check();
        // Fields go in by ascending number, so field n stands at position n - 1 and OKHdl adds the
        // 1 again: field 2 is entry 1 and is stored as 2. A stored number outside the fields
        // selects nothing.
        for (uint16_t nField = 1; nField <= DOCFIELD_COUNT; ++nField)
            aLbFields.InsertEntry(GetDocFieldTitle(nField, *pRecord));
        uint16_t nSort = pRecord->nSortColumnId;
        if (nSort == DOCFIELD_NONE)
            aLbFields.SelectEntryPos(UNSORTED_ENTRY);
        else if (nSort >= 1 && nSort <= DOCFIELD_COUNT)
            aLbFields.SelectEntryPos(uint16_t(nSort - 1));
    }
    EntriesHdl(&aLbFields);
    DocBusy(false);
}

DocSortDialog::~DocSortDialog() = default;

// The direction means nothing while the list is not sorted: its buttons are emptied and
// disabled, and the direction they showed comes back with the next sort field.
IMPLEMENT_LINK(DocSortDialog, EntriesHdl, ListBox*, pList)
{
    (void)pList;
    bool bUnsorted = aLbFields.GetSelectEntryPos() == UNSORTED_ENTRY;
    // The enabled state tells whether the direction was already put away. Without this test,
    // picking the first entry twice would read the cleared button and lose the saved direction.
    if (bUnsorted && aRbAscending.IsEnabled())
    {
        bWasAscending = aRbAscending.IsChecked();
        aRbAscending.Check(false);
        aRbDescending.Check(false);
        aRbAscending.Disable();
        aRbDescending.Disable();
    }
    else if (!bUnsorted && !aRbAscending.IsEnabled())
    {
        if (bWasAscending)
            aRbAscending.Check();
        else
            aRbDescending.Check();
        aRbAscending.Enable();
        aRbDescending.Enable();
    }
    return 0;
}

IMPLEMENT_LINK(DocSortDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup);
    if (pRecord == nullptr)
    {
        EndDialog(0);
        return 0;
    }
    uint16_t nPos = aLbFields.GetSelectEntryPos();
    // No selection counts as unsorted too, so the not-found position isn't turned into a field
    // number.
    if (nPos == UNSORTED_ENTRY || nPos == LISTBOX_ENTRY_NOTFOUND)
        pRecord->nSortColumnId = DOCFIELD_NONE;
    else
        pRecord->nSortColumnId = uint16_t(nPos + 1);
    pRecord->bSortAscending = aRbAscending.IsChecked();
    EndDialog(1);
    return 0;
}
