/*
 * Loads one record's filter into controls, keeps the three condition rows consistent while the
 * user selects, and writes the record back on OK. Control runs down the rows: SelectHdl handles a
 * field or link list and calls itself for the lists that depend on it, so row 2 is enabled only
 * when row 0 has a condition and both links are away from their first entry. The field and the
 * more button's fold state decide which value control a row shows, and a click on that button runs
 * the same handlers again. Row 0 numbers its fields differently from the other rows, so loading,
 * FieldOf and saving must agree on the offset.
 */
#include "docfilterdlg.hxx"

#include <qel/app.hxx>

#include "docconfig.hxx"
#include "docresid.hxx"

namespace
{

// The record stores conditions as list positions, so adding or removing this entry must not shift
// the others.
const char* const PATTERN_ENTRY = "~";

// Takes a field id from FieldOf, not a list position: field 5 is position 5 in row 0 but position
// 4 in rows 1 and 2.
bool IsDateField(uint16_t nField)
{
    return nField == 5 || nField == 8 || nField == 11;
}

bool IsTimeField(uint16_t nField)
{
    return nField == 6 || nField == 9 || nField == 12;
}

// Runs the list's handler as if the user had just selected, leaving the selection alone.
void RunSelectHdl(ListBox& rList)
{
    rList.GetSelectHdl().Call(&rList);
}

} // namespace

DocMoreButton::DocMoreButton(Window* pParent, const ResId& rResId) : MoreButton(pParent, rResId)
{
}

DocMoreButton::~DocMoreButton() = default;

void DocMoreButton::Click()
{
    // Has to come first: the handlers below end in ShowValueControl, which asks the button for its
    // state after the click.
    MoreButton::Click();
    auto* pDialog = dynamic_cast<DocFilterDialog*>(GetParent());
    if (pDialog == nullptr)
        return;
    // Row 0's field, its link and row 1's link between them bring all three rows up to date.
    RunSelectHdl(*pDialog->GetRow(0).pField);
    RunSelectHdl(*pDialog->GetRow(0).pLink);
    RunSelectHdl(*pDialog->GetRow(1).pLink);
}

DocFilterDialog::DocFilterDialog(Window* pParent, ImplDocConfig* pDocConfig, uint16_t nGroupIndex)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCFILTER)),
      aFtTitle(this, ResId(30)),
      aEdTitle(this, ResId(31)),
      aFtTopic(this, ResId(32)),
      aEdTopic(this, ResId(33)),
      aFtAuthor(this, ResId(34)),
      aEdAuthor(this, ResId(35)),
      aFtKeywords(this, ResId(36)),
      aEdKeywords(this, ResId(37)),
      aFtFiles(this, ResId(38)),
      aEdFiles(this, ResId(39)),
      aCbCase(this, ResId(40)),
      aGrpText(this, ResId(41)),
      aFtField(this, ResId(42)),
      aFtCondition(this, ResId(43)),
      aFtValue(this, ResId(44)),
      aFtLink(this, ResId(45)),
      aLbField0(this, ResId(46)),
      aLbCondition0(this, ResId(47)),
      aEdValue0(this, ResId(48)),
      aDfDate0(this, ResId(49)),
      aTfTime0(this, ResId(50)),
      aLbLink0(this, ResId(51)),
      aLbField1(this, ResId(52)),
      aLbCondition1(this, ResId(53)),
      aEdValue1(this, ResId(54)),
      aDfDate1(this, ResId(55)),
      aTfTime1(this, ResId(56)),
      aLbLink1(this, ResId(57)),
      aLbField2(this, ResId(58)),
      aLbCondition2(this, ResId(59)),
      aEdValue2(this, ResId(60)),
      aDfDate2(this, ResId(61)),
      aTfTime2(this, ResId(62)),
      aGrpConditions(this, ResId(63)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19)),
      aBtnMore(this, ResId(27)),
      pConfig(pDocConfig),
      nGroup(nGroupIndex)
{
    FreeResource();
    // The rows point at this object's own controls and must be filled before the loops and
    // handlers below use them. Row 2 has no link, so code that goes through the rows tests pLink.
    aRows[0] = Row{&aLbField0, &aLbCondition0, &aEdValue0, &aDfDate0, &aTfTime0, &aLbLink0};
    aRows[1] = Row{&aLbField1, &aLbCondition1, &aEdValue1, &aDfDate1, &aTfTime1, &aLbLink1};
    aRows[2] = Row{&aLbField2, &aLbCondition2, &aEdValue2, &aDfDate2, &aTfTime2, nullptr};
    DocBusy(true);

    aBtnOK.SetClickHdl(LINK(this, DocFilterDialog, OKHdl));
    for (const Row& rRow : aRows)
    {
        rRow.pField->SetSelectHdl(LINK(this, DocFilterDialog, SelectHdl));
        if (rRow.pLink)
            rRow.pLink->SetSelectHdl(LINK(this, DocFilterDialog, SelectHdl));
    }

    for (Window* pLabel : {&aFtField, &aFtCondition, &aFtValue, &aFtLink})
        aBtnMore.AddWindow(pLabel);
    for (const Row& rRow : aRows)
    {
        aBtnMore.AddWindow(rRow.pField);
        aBtnMore.AddWindow(rRow.pCondition);
        aBtnMore.AddWindow(rRow.pValue);
        aBtnMore.AddWindow(rRow.pDate);
        aBtnMore.AddWindow(rRow.pTime);
        if (rRow.pLink)
            aBtnMore.AddWindow(rRow.pLink);
    }
    aBtnMore.AddWindow(&aGrpConditions);

    const DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup);
    const DocGroupConfig aDefaults;
    // Without a record the controls show default values, and OKHdl later ends with 0 and writes
    // nothing. aDefaults has to live as long as this reference.
    const DocGroupConfig& rRecord = pRecord ? *pRecord : aDefaults;
    aEdTitle.SetText(rRecord.aFilterTitle);
    aEdTopic.SetText(rRecord.aFilterTopic);
    aEdAuthor.SetText(rRecord.aFilterAuthor);
    aEdKeywords.SetText(rRecord.aFilterKeywords);
    aEdFiles.SetText(rRecord.aFilterFiles);
    aCbCase.Check(rRecord.bFilterSensitive);

    for (const Row& rRow : aRows)
        rRow.pTime->SetFormat(TIMEF_SEC);
    // Positions become stored field ids, so the order matters: the aInfo names first, the folder
    // title after them, alike in all three lists.
    for (const String& rInfo : rRecord.aInfo)
        for (const Row& rRow : aRows)
            rRow.pField->InsertEntry(rInfo);
    const String aFolderTitle = String(DocMgrResId(STR_DOC_FIELD_FOLDER));
    for (const Row& rRow : aRows)
        rRow.pField->InsertEntry(aFolderTitle);

    uint16_t nField0 = rRecord.nFilterField[0];
    // Row 0 stores 65535 for "no condition", which is entry 0; any other id is its own position. A
    // stored 0 also selects entry 0 and is written back as 65535.
    aLbField0.SelectEntryPos(nField0 == 65535 ? 0 : nField0);
    // These lists start with field 1, so field 7 is position 6. A stored 0 wraps to 65535 and
    // selects nothing.
    for (uint16_t nRow = 1; nRow < DOC_FILTER_ROWS; ++nRow)
        aRows[nRow].pField->SelectEntryPos(uint16_t(rRecord.nFilterField[nRow] - 1));
    for (uint16_t nRow = 0; nRow < DOC_FILTER_ROWS; ++nRow)
    {
        const Row& rRow = aRows[nRow];
        rRow.pCondition->SelectEntryPos(uint16_t(rRecord.nFilterCondition[nRow]));
        rRow.pValue->SetText(rRecord.aFilterValue[nRow]);
        rRow.pDate->SetDate(rRecord.aFilterDate[nRow]);
        rRow.pTime->SetTime(rRecord.aFilterTime[nRow]);
    }
    aLbLink0.SelectEntryPos(uint16_t(rRecord.nFilterLink[0]));
    aLbLink1.SelectEntryPos(uint16_t(rRecord.nFilterLink[1]));

    // Run by hand once everything is selected, to set the first enabling and visibility. Row 0
    // goes first because the link handlers depend on whether their list is enabled.
    SelectHdl(&aLbField0);
    SelectHdl(&aLbLink0);
    SelectHdl(&aLbLink1);
    DocBusy(false);
}

DocFilterDialog::~DocFilterDialog() = default;

uint16_t DocFilterDialog::FieldOf(uint16_t nRow) const
{
    uint16_t nPos = aRows[nRow].pField->GetSelectEntryPos();
    return nRow == 0 ? nPos : uint16_t(nPos + 1);
}

// Patterns compare text, so a date or time row offers no "~".
void DocFilterDialog::UpdatePattern(uint16_t nRow)
{
    uint16_t nField = FieldOf(nRow);
    ListBox& rConditions = *aRows[nRow].pCondition;
    String aPattern(PATTERN_ENTRY);
    // SelectHdl may run repeatedly for the same row; this test keeps "~" from being added twice.
    bool bHasPattern = rConditions.GetEntryPos(aPattern) != LISTBOX_ENTRY_NOTFOUND;
    bool bPatternAllowed = !IsDateField(nField) && !IsTimeField(nField);
    if (bPatternAllowed && !bHasPattern)
        rConditions.InsertEntry(aPattern);
    else if (!bPatternAllowed && bHasPattern)
    {
        // The selection moves to the first condition before "~" goes. With nothing selected, OKHdl
        // would keep the old stored condition.
        if (rConditions.GetSelectEntry() == aPattern)
            rConditions.SelectEntryPos(0);
        rConditions.RemoveEntry(aPattern);
    }
}

// The dialog keeps its size when the more button folds the condition area, so a folded row
// shows none of its value controls.
void DocFilterDialog::ShowValueControl(uint16_t nRow)
{
    uint16_t nField = FieldOf(nRow);
    const Row& rRow = aRows[nRow];
    bool bShown = aBtnMore.GetState();
    bool bDate = IsDateField(nField);
    bool bTime = IsTimeField(nField);
    // At most one of the three is visible, since no field is both date and time; when folded, none
    // is.
    rRow.pValue->Show(bShown && !bDate && !bTime);
    rRow.pDate->Show(bShown && bDate);
    rRow.pTime->Show(bShown && bTime);
}

// A disabled row still shows the value control of its field: its three controls share one
// place, and the resource leaves them all visible.
void DocFilterDialog::EnableRow(uint16_t nRow, bool bEnable, bool bWithField)
{
    const Row& rRow = aRows[nRow];
    ShowValueControl(nRow);
    // Row 0's field list is never switched here, as the user needs it to turn the conditions on
    // again. Rows 1 and 2 pass true only when being disabled; SelectHdl enables their lists
    // itself.
    if (bWithField)
        rRow.pField->Enable(bEnable);
    rRow.pCondition->Enable(bEnable);
    rRow.pValue->Enable(bEnable);
    rRow.pTime->Enable(bEnable);
    rRow.pDate->Enable(bEnable);
    if (rRow.pLink)
        rRow.pLink->Enable(bEnable);
}

// The calls to itself only go forward, from row 0's field to its link, then to row 1's field and
// link, then to row 2's field, so they end. For example, with field 3 in row 0, link 0 at entry 1
// and link 1 at entry 0, rows 0 and 1 are enabled and row 2 is not.
IMPLEMENT_LINK(DocFilterDialog, SelectHdl, ListBox*, pList)
{
    for (uint16_t nRow = 0; nRow < DOC_FILTER_ROWS; ++nRow)
        if (pList == aRows[nRow].pField)
        {
            UpdatePattern(nRow);
            ShowValueControl(nRow);
        }

    if (pList == &aLbField0)
    {
        if (aLbField0.GetSelectEntryPos() == 0)
        {
            EnableRow(0, false, false);
            EnableRow(1, false, true);
            EnableRow(2, false, true);
        }
        else
        {
            // The row is enabled before its link's handler runs, because that handler treats a
            // disabled link as no link.
            EnableRow(0, true, false);
            SelectHdl(&aLbLink0);
        }
    }
    else if (pList == &aLbLink0)
    {
        // A disabled link keeps its selection but counts as unset, so a remembered link cannot
        // enable the rows below an inactive one.
        if (aLbLink0.GetSelectEntryPos() == 0 || !aLbLink0.IsEnabled())
        {
            EnableRow(1, false, true);
            EnableRow(2, false, true);
        }
        else
        {
            aLbField1.Enable();
            // Brings row 1's "~" entry and value control in step with its field, which is not done
            // for "~" while the row is disabled.
            SelectHdl(&aLbField1);
            EnableRow(1, true, false);
            // Comes after EnableRow has enabled link 1; otherwise row 2 would be disabled whatever
            // the link says.
            SelectHdl(&aLbLink1);
        }
    }
    else if (pList == &aLbLink1)
    {
        if (aLbLink1.GetSelectEntryPos() == 0 || !aLbLink1.IsEnabled())
            EnableRow(2, false, true);
        else
        {
            aLbField2.Enable();
            SelectHdl(&aLbField2);
            EnableRow(2, true, false);
        }
    }
    return 0;
}

// Every row is written, enabled or not, with all three of its values. A stored field or
// condition that no entry stands for selected nothing; it is kept as it was, since writing
// the empty selection would turn it into another field or condition.
IMPLEMENT_LINK(DocFilterDialog, OKHdl, Button*, pButton)
{
    (void)pButton;
    // The record is looked up anew; if it is missing, the answer 0 tells the caller that nothing
    // was written.
    DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup);
    if (pRecord == nullptr)
    {
        EndDialog(0);
        return 0;
    }
    DocBusy(true);
    pRecord->aFilterTitle = aEdTitle.GetText();
    pRecord->aFilterTopic = aEdTopic.GetText();
    pRecord->aFilterAuthor = aEdAuthor.GetText();
    pRecord->aFilterKeywords = aEdKeywords.GetText();
    pRecord->aFilterFiles = aEdFiles.GetText();
    pRecord->bFilterSensitive = aCbCase.IsChecked();

    uint16_t nField0 = aLbField0.GetSelectEntryPos();
    // Reverses the mapping used on loading: entry 0 becomes 65535, other positions are stored
    // unchanged.
    if (nField0 == 0)
        pRecord->nFilterField[0] = 65535;
    else if (nField0 != LISTBOX_ENTRY_NOTFOUND)
        pRecord->nFilterField[0] = nField0;
    for (uint16_t nRow = 1; nRow < DOC_FILTER_ROWS; ++nRow)
    {
        uint16_t nPos = aRows[nRow].pField->GetSelectEntryPos();
        // Position 6 goes back as field 7.
        if (nPos != LISTBOX_ENTRY_NOTFOUND)
            pRecord->nFilterField[nRow] = uint16_t(nPos + 1);
    }
    for (uint16_t nRow = 0; nRow < DOC_FILTER_ROWS; ++nRow)
    {
        const Row& rRow = aRows[nRow];
        uint16_t nCondition = rRow.pCondition->GetSelectEntryPos();
        if (nCondition != LISTBOX_ENTRY_NOTFOUND)
            pRecord->nFilterCondition[nRow] = nCondition;
        pRecord->aFilterValue[nRow] = rRow.pValue->GetText();
        pRecord->aFilterDate[nRow] = rRow.pDate->GetDate();
        pRecord->aFilterTime[nRow] = rRow.pTime->GetTime();
    }
    pRecord->nFilterLink[0] = aLbLink0.GetSelectEntryPos();
    pRecord->nFilterLink[1] = aLbLink1.GetSelectEntryPos();
    DocBusy(false);
    EndDialog(1);
    return 0;
}
