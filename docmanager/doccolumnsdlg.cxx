/*
 * Edits the column order and frozen-column count of one record through a list box holding the
 * column titles and a separator line. The constructor copies the record's column ids into a
 * working order, each arrow click goes through SwapEntries, which changes the list together with
 * that order or the separator's place, and OK writes both back. Until then the record itself stays
 * unchanged.
 */
#include "doccolumnsdlg.hxx"

#include <algorithm>
#include <utility>

#include <qel/app.hxx>

#include "docinfo.hxx"
#include "docresid.hxx"

namespace
{

const char* const SEPARATOR_TEXT = "--------------------";
constexpr uint16_t LAST_ENTRY = DOC_COLUMNS;   // the list holds the 20 titles and the separator

} // namespace

DocColumnsDialog::DocColumnsDialog(Window* pParent, ImplDocConfig* pDocConfig, uint16_t nGroupIndex)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCCOLUMNS)),
      aGrpColumns(this, ResId(81)),
      aLbColumns(this, ResId(80)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19)),
      aBtnUp(this, ResId(30)),
      aBtnDown(this, ResId(31)),
      pConfig(pDocConfig),
      nGroup(nGroupIndex)
{
    FreeResource();
    DocBusy(true);
    const DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup);
    if (pRecord != nullptr)
        std::copy(std::begin(pRecord->nColumnId), std::end(pRecord->nColumnId), aColumnIds);
    aBtnOK.SetClickHdl(LINK(this, DocColumnsDialog, OKHdl));
    aBtnUp.SetClickHdl(LINK(this, DocColumnsDialog, UpHdl));
    aBtnDown.SetClickHdl(LINK(this, DocColumnsDialog, DownHdl));
    aLbColumns.SetSelectHdl(LINK(this, DocColumnsDialog, EntriesHdl));

    if (pRecord != nullptr)
    {
        // The titles go in before the separator, so at this point a list position equals the
        // column's index in the working order.
        for (uint16_t nId : aColumnIds)
            aLbColumns.InsertEntry(GetDocFieldTitle(nId, *pRecord));
        // A count past the last column puts the separator last, as inserting past the end does.
        nSeparatorPos = std::min(pRecord->nFrozenColumns, DOC_COLUMNS);
    }
    aLbColumns.InsertEntry(String(SEPARATOR_TEXT), nSeparatorPos);
    aLbColumns.SelectEntryPos(0);
    aBtnUp.Disable();
    DocBusy(false);
}

DocColumnsDialog::~DocColumnsDialog() = default;

void DocColumnsDialog::SwapEntries(uint16_t nUpper, uint16_t nSelect)
{
    uint16_t nLower = uint16_t(nUpper + 1);
    String aUpper = aLbColumns.GetEntry(nUpper);
    String aLower = aLbColumns.GetEntry(nLower);
    aLbColumns.SetUpdateMode(false);
    // Both removals use the same position because the lower entry moves up after the first one.
    // Inserting the upper text first and the lower text at the same place then leaves them
    // exchanged.
    aLbColumns.RemoveEntry(nUpper);
    aLbColumns.RemoveEntry(nUpper);
    aLbColumns.InsertEntry(aUpper, nUpper);
    aLbColumns.InsertEntry(aLower, nUpper);
    aLbColumns.SelectEntryPos(nSelect);
    aLbColumns.SetUpdateMode(true);
    aLbColumns.Invalidate();
    // Called directly so that the arrows fit the new selection, for instance Up going off once an
    // entry reaches the top.
    EntriesHdl(&aLbColumns);

    // Moving the separator past a title leaves the column order alone and only changes how many
    // titles stand above it.
    if (nSeparatorPos == nUpper)
        nSeparatorPos = nLower;
    else if (nSeparatorPos == nLower)
        nSeparatorPos = nUpper;
    else
    {
        // Two titles changed places: below the separator a list position is one past its
        // column's place in the working order.
        uint16_t nColumn = nSeparatorPos < nUpper ? uint16_t(nUpper - 1) : nUpper;
        // With the separator at 3, swapping list entries 4 and 5 exchanges columns 3 and 4; with
        // the separator at 10 it exchanges columns 4 and 5.
        std::swap(aColumnIds[nColumn], aColumnIds[nColumn + 1]);
    }
}

IMPLEMENT_LINK(DocColumnsDialog, UpHdl, Button*, pButton)
{
    (void)pButton;
    uint16_t nPos = aLbColumns.GetSelectEntryPos();
    if (nPos == 0 || nPos > LAST_ENTRY)
        return 0;
    SwapEntries(uint16_t(nPos - 1), uint16_t(nPos - 1));
    return 0;
}

IMPLEMENT_LINK(DocColumnsDialog, DownHdl, Button*, pButton)
{
    (void)pButton;
    uint16_t nPos = aLbColumns.GetSelectEntryPos();
    if (nPos >= LAST_ENTRY)
        return 0;
    SwapEntries(nPos, uint16_t(nPos + 1));
    return 0;
}

IMPLEMENT_LINK(DocColumnsDialog, EntriesHdl, ListBox*, pList)
{
    (void)pList;
    uint16_t nPos = aLbColumns.GetSelectEntryPos();
    bool bSelected = nPos <= LAST_ENTRY;
    aBtnUp.Enable(bSelected && nPos != 0);
    aBtnDown.Enable(bSelected && nPos != LAST_ENTRY);
    return 0;
}

IMPLEMENT_LINK(DocColumnsDialog, OKHdl, Button*, pButton)
{
    (void)pButton;
    DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup);
    if (pRecord == nullptr)
    {
        EndDialog(0);
        return 0;
    }
    std::copy(std::begin(aColumnIds), std::end(aColumnIds), pRecord->nColumnId);
    // The separator's list position equals the number of titles above it, so position 3 means
    // three frozen columns.
    pRecord->nFrozenColumns = nSeparatorPos;
    EndDialog(1);
    return 0;
}
