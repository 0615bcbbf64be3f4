#include "docbrowser.hxx"

#include <algorithm>
#include <cstdlib>

#include <qel/app.hxx>
#include <qel/gdiobj.hxx>
#include <qel/intl.hxx>
#include <qel/mapmode.hxx>
#include <qel/region.hxx>

#include "docconfig.hxx"
#include "docmatch.hxx"
#include "docmgr.hxx"
#include "docresid.hxx"
#include "docsummary.hxx"

namespace
{
const International& Intl()
{
    static International aDefault;
    return GetpApp() ? GetpApp()->GetAppInternational() : aDefault;
}

String DateText(const Date& rDate)
{
    return Intl().GetDate(rDate);
}

String TimeText(const Time& rTime)
{
    return Intl().GetTime(rTime, true, false);
}
}

DocBrowser::DocBrowser(Window* pParent)
    : BrowseBox(pParent, WB_BORDER | WB_CLIPCHILDREN, BROWSER_MODE_MULTI)
{
}

DocBrowser::~DocBrowser() = default;

DocManager* DocBrowser::GetMgr() const
{
    // The cast is unchecked: the window has to be created with a DocManager as its parent.
    return static_cast<DocManager*>(GetParent());
}

void DocBrowser::Initialize()
{
    MapMode aAppFont(MAP_APPFONT);
    SetPosPixel(LogicToPixel(Point(6, 60), aAppFont));
    SetSizePixel(LogicToPixel(Size(305, 134), aAppFont));
    Font aFont(GetDataWindow().GetFont());
    aFont.SetWeight(WEIGHT_NORMAL);
    GetDataWindow().SetFont(aFont);
    InsertColumns();
    Show();
}

long DocBrowser::GetRowCount() const
{
    return long(aRows.size());
}

bool DocBrowser::SeekRow(long nRow)
{
    // Kept even when out of range; GetRow then answers null and PaintField draws nothing.
    nSeekRow = nRow;
    return nRow >= 0 && nRow < GetRowCount();
}

const DocInfo* DocBrowser::GetRow(long nRow) const
{
    return nRow >= 0 && nRow < GetRowCount() ? aRows[size_t(nRow)].get() : nullptr;
}

String DocBrowser::GetFieldString(const DocInfo& rInfo, uint16_t nField) const
{
    // A document counts as never printed while its print stamp equals its creation stamp in both
    // date and time; all three printed fields then show dashes.
    bool bNeverPrinted = rInfo.aPrintedDate == rInfo.aCreatedDate && rInfo.aPrintedTime == rInfo.aCreatedTime;
    switch (nField)
    {
    case DOCFIELD_SIZE:
        return String(rInfo.nSize);
    case DOCFIELD_CREATED_DATE:
        return DateText(rInfo.aCreatedDate);
    case DOCFIELD_CREATED_TIME:
        return TimeText(rInfo.aCreatedTime);
    case DOCFIELD_MODIFIED_DATE:
    {
        // The formatted texts are compared, so two values that display alike count as unchanged.
        String aText = DateText(rInfo.aModifiedDate);
        return aText == DateText(rInfo.aCreatedDate) ? String("---") : aText;
    }
    case DOCFIELD_MODIFIED_TIME:
    {
        String aText = TimeText(rInfo.aModifiedTime);
        return aText == TimeText(rInfo.aCreatedTime) ? String("---") : aText;
    }
    case DOCFIELD_PRINTED_DATE:
        return bNeverPrinted ? String("---") : DateText(rInfo.aPrintedDate);
    case DOCFIELD_PRINTED_TIME:
        return bNeverPrinted ? String("---") : TimeText(rInfo.aPrintedTime);
    case DOCFIELD_PRINTED_BY:
        return bNeverPrinted ? String("---") : rInfo.aPrintedBy;
    default:
        return rInfo.GetText(nField);
    }
}

String DocBrowser::GetColumnText(long nRow, uint16_t nField) const
{
    const DocInfo* pInfo = GetRow(nRow);
    return pInfo ? GetFieldString(*pInfo, nField) : String();
}

void DocBrowser::PaintField(OutputDevice& rDev, const Rectangle& rRect, uint16_t nColumnId) const
{
    const DocInfo* pInfo = GetRow(nSeekRow);
    if (!pInfo)
        return;
    String aText = GetFieldString(*pInfo, nColumnId);
    rDev.SetClipRegion(Region(rRect));
    Point aPos = rRect.TopLeft();
    // Numbers stand right-aligned, a gap away from the next column.
    if (nColumnId == DOCFIELD_SIZE)
        aPos.X() = rRect.Left() + rRect.GetWidth() - GetColumnGap() - GetTextSize(aText, 0, 0xFFFF).Width();
    rDev.DrawText(aPos, aText);
    rDev.SetClipRegion();
}

int32_t DocBrowser::GetColumnGap() const
{
    return GetTextSize(String("X"), 0, 0xFFFF).Width();
}

uint32_t DocBrowser::GetWidestText(uint16_t nField) const
{
    // Sizes are written in decimal and dates and times zero-padded, so the largest value has
    // the longest text: only its text is made, each digit measured as the widest digit. A
    // date or time can also show as "---".
    uint64_t nLargest = 0;
    for (const auto& pRow : aRows)
        nLargest = std::max(nLargest, GetFieldMagnitude(*pRow, nField));
    String aText;
    switch (GetDocFieldKind(nField))
    {
    case DocFieldKind::Number: aText = String(uint32_t(nLargest)); break;
    case DocFieldKind::Date: aText = DateText(Date(uint32_t(nLargest))); break;
    case DocFieldKind::Time: aText = TimeText(Time(int32_t(nLargest))); break;
    default: break;
    }
    char cWideDigit = '0';
    int32_t nDigitWidth = 0;
    for (char c = '0'; c <= '9'; c++)
    {
        int32_t nWidth = GetTextSize(String(c), 0, 0xFFFF).Width();
        if (nWidth > nDigitWidth)
        {
            nDigitWidth = nWidth;
            cWideDigit = c;
        }
    }
    for (uint16_t i = 0; i < aText.Len(); i++)
        if (aText.GetChar(i) >= '0' && aText.GetChar(i) <= '9')
            aText.SetChar(i, cWideDigit);
    return uint32_t(std::max(GetTextSize(aText, 0, 0xFFFF).Width(), GetTextSize(String("---"), 0, 0xFFFF).Width()));
}

uint64_t DocBrowser::GetFieldMagnitude(const DocInfo& rInfo, uint16_t nField)
{
    auto TimeMagnitude = [](const Time& rTime) { return uint64_t(std::llabs(int64_t(rTime.GetTime()))); };
    switch (nField)
    {
    case DOCFIELD_SIZE: return rInfo.nSize;
    case DOCFIELD_CREATED_DATE: return rInfo.aCreatedDate.GetDate();
    case DOCFIELD_MODIFIED_DATE: return rInfo.aModifiedDate.GetDate();
    case DOCFIELD_PRINTED_DATE: return rInfo.aPrintedDate.GetDate();
    case DOCFIELD_CREATED_TIME: return TimeMagnitude(rInfo.aCreatedTime);
    case DOCFIELD_MODIFIED_TIME: return TimeMagnitude(rInfo.aModifiedTime);
    case DOCFIELD_PRINTED_TIME: return TimeMagnitude(rInfo.aPrintedTime);
    default: return 0;
    }
}

void DocBrowser::InsertColumns()
{
    bool bUpdate = GetUpdateMode();
    SetUpdateMode(false);
    RemoveColumns();
    DocManager* pMgr = GetMgr();
    if (pMgr->IsSummaryChecked())
    {
        InsertDataColumn(DOCFIELD_NAME, String(DocMgrResId(STR_DOC_FIELD_NAME)),
                         uint32_t(GetSizePixel().Width()), 1);
        FreezeColumn(DOCFIELD_NAME, true);
    }
    else if (const ImplDocConfig* pConfig = pMgr->GetDocConfig())
    {
        const DocGroupConfig& rWork = pConfig->GetWork();
        int32_t nX = GetTextSize(String("X"), 0, 0xFFFF).Width();
        for (uint16_t i = 0; i < DOC_COLUMNS; i++)
        {
            uint16_t nField = rWork.nColumnId[i];
            String aTitle = GetDocFieldTitle(nField, rWork);
            uint32_t nWidth = rWork.nColumnWidth[i];
            if (nWidth == DOC_WIDTH_AUTO)
            {
                switch (nField)
                {
                case DOCFIELD_SIZE: nWidth = uint32_t(8 * nX); break;
                case DOCFIELD_NAME: nWidth = uint32_t(10 * nX); break;
                case DOCFIELD_TITLE: nWidth = uint32_t(15 * nX); break;
                case DOCFIELD_FOLDER: nWidth = uint32_t(20 * nX); break;
                default:
                {
                    uint16_t nTitle = uint16_t(GetTextSize(aTitle, 0, 0xFFFF).Width() + 10);
                    nWidth = nTitle < 50 ? 50 : nTitle;
                }
                }
                // Dates, times and sizes have texts of a known, short kind: the column is wide
                // enough for the widest, with a gap to the next.
                DocFieldKind eKind = GetDocFieldKind(nField);
                if (eKind == DocFieldKind::Number || eKind == DocFieldKind::Date || eKind == DocFieldKind::Time)
                    nWidth = std::max(nWidth, GetWidestText(nField) + uint32_t(GetColumnGap()));
            }
            InsertDataColumn(nField, aTitle, nWidth, uint16_t(i + 1));
        }
        for (uint16_t k = 0; k < rWork.nFrozenColumns && k < DOC_COLUMNS; k++)
            FreezeColumn(rWork.nColumnId[k], true);
    }
    SetUpdateMode(bUpdate);
    Invalidate();
}

// The answer points to aAnswer, which the next GetFirstDoc or GetNextDoc overwrites, so a caller
// that keeps it must copy it. Null when no valid row is selected.
const DirEntry* DocBrowser::GetFirstDoc()
{
    long nRow = FirstSelectedRow(false);
    const DocInfo* pInfo = GetRow(nRow);
    if (!pInfo)
        return nullptr;
    aAnswer = pInfo->aEntry;
    aAnswer.ToAbs();
    return &aAnswer;
}

// Continues the walk over the selection that GetFirstDoc begins, so that one has to be called
// first.
const DirEntry* DocBrowser::GetNextDoc()
{
    const DocInfo* pInfo = GetRow(NextSelectedRow());
    if (!pInfo)
        return nullptr;
    // Rows hold absolute entries: joined to the current folder they stay themselves.
    aAnswer = DirEntry(FSYS_FLAG_CURRENT);
    aAnswer.ToAbs();
    aAnswer += pInfo->aEntry;
    return &aAnswer;
}

void DocBrowser::ClearRows()
{
    aRows.clear();
}

void DocBrowser::CollectFiles(unsigned char bOnlyIfPending)
{
    if (bOnlyIfPending && !bCollectPending)
        return;
    DocBusy(true);
    ClearRows();
    bool bUpdate = GetUpdateMode();
    SetUpdateMode(false);
    RemoveColumns();

    aUnreadFolders.clear();
    nReadFolders = 0;
    DocManager* pMgr = GetMgr();
    String aPaths = pMgr->GetStatusText();
    if (aPaths.Len() == 0)
        aPaths = pMgr->GetDefPaths();
    uint16_t nTokens = aPaths.GetTokenCount(';');
    for (uint16_t i = 0; i < nTokens; i++)
    {
        String aToken = aPaths.GetToken(i, ';');
        String aFolderText = WoutSub(aToken);
        // An empty or relative entry would name whatever the working folder happens to be.
        if (aFolderText.Len() == 0 || aFolderText.GetChar(0) != '/')
            continue;
        DirEntry aFolder(aFolderText);
        if (FileStat(aFolder).IsKind(FSYS_KIND_DIR))
            ReadWriteDocInfos(aFolder, TestSub(aToken));
    }
    bCollectPending = false;

    ImplDocConfig& rConfig = *pMgr->GetDocConfig();
    if (IsFilterActive(rConfig.GetWork()))
    {
        size_t nOut = 0;
        for (size_t i = 0; i < aRows.size(); i++)
            if (Matches(*aRows[i], rConfig))
                aRows[nOut++] = std::move(aRows[i]);
        aRows.resize(nOut);
    }
    SortFiles(0);
    if (!bOnlyIfPending)
    {
        Clear();
        for (long nRow = 0; nRow < GetRowCount(); nRow++)
            RowInserted(nRow, 1, true);
    }
    InsertColumns();
    SetUpdateMode(bUpdate);
    Invalidate();

    String aStatus{static_cast<uint32_t>(GetRowCount())};
    aStatus += String(DocMgrResId(STR_DOC_STATUS_IN));
    aStatus += aPaths;
    if (!aUnreadFolders.empty())
    {
        aStatus += String(DocMgrResId(STR_DOC_STATUS_UNREAD));
        for (size_t i = 0; i < aUnreadFolders.size(); i++)
        {
            if (i > 0)
                aStatus += ';';
            aStatus += aUnreadFolders[i];
        }
    }
    pMgr->GetStatusLine().SetText(aStatus);
    DocBusy(false);
}

void DocBrowser::SortFiles(unsigned char bRepaint)
{
    DocBusy(true);
    const DocGroupConfig& rWork = GetMgr()->GetDocConfig()->GetWork();
    // Without a sort column the rows keep the order in which they were collected.
    if (rWork.nSortColumnId == DOCFIELD_NONE)
    {
        DocBusy(false);
        return;
    }
    // SortDocInfos works on raw pointers, so ownership leaves aRows here and returns in the loop
    // below. A return in between would leak the documents, and the sort has to keep each pointer
    // exactly once.
    std::vector<DocInfo*> aArray;
    aArray.reserve(aRows.size());
    for (auto& pRow : aRows)
        aArray.push_back(pRow.release());
    SortDocInfos(aArray, rWork.nSortColumnId, rWork.bSortAscending);
    // Clearing keeps the capacity, so taking the same number of rows back needs no new allocation.
    aRows.clear();
    for (DocInfo* pInfo : aArray)
        aRows.emplace_back(pInfo);
    if (bRepaint)
        GetDataWindow().Invalidate();
    DocBusy(false);
}

CommandPopup_Impl::~CommandPopup_Impl() = default;

void DocBrowser::Select()
{
    GetMgr()->WatchControls();
    if (Window* pSummary = GetMgr()->GetSummary())
        pSummary->Invalidate();
}

void DocBrowser::ColumnResized(uint16_t nColumnId)
{
    ImplDocConfig& rConfig = *GetMgr()->GetDocConfig();
    DocGroupConfig& rWork = rConfig.GetWork();
    uint16_t nPos = 0;
    while (nPos < DOC_COLUMNS && rWork.nColumnId[nPos] != nColumnId)
        nPos++;
    // A column the working configuration does not list has no place to store a width.
    if (nPos == DOC_COLUMNS)
        return;
    uint16_t nGroup = rConfig.GetCurGroup();
    DocGroupConfig* pTarget = rConfig.GetRecord(nGroup);
    // Widths are stored in 16 bits: 70000 becomes 65534 instead of wrapping round to 4464.
    uint16_t nWidth = uint16_t(std::min<uint32_t>(GetColumnWidth(nColumnId), 65534));
    // Both copies are set: the group's record, and the working one that InsertColumns reads.
    pTarget->nColumnWidth[nPos] = nWidth;
    rWork.nColumnWidth[nPos] = nWidth;
    // Saved group numbers are one lower than the current group's: group 3 is saved as 2, and group
    // 0 as DOC_NO_GROUP.
    rConfig.SaveGroupColumnWidth(nGroup == 0 ? DOC_NO_GROUP : uint16_t(nGroup - 1));
}

// A double click on a row acts as the open button, provided that is enabled and has a handler.
// Outside the rows it fits the clicked column to its texts. Other clicks end with the base class.
void DocBrowser::MouseButtonDown(const BrowserMouseEvent& rEvent)
{
    BrowseBox::MouseButtonDown(rEvent);
    if (rEvent.GetClicks() != 2)
        return;
    long nRow = rEvent.GetRow();
    if (nRow >= 0 && nRow < GetRowCount())
    {
        SelectRow(nRow, true, true);
        PushButton& rOpen = GetMgr()->GetOpenButton();
        if (rOpen.IsEnabled() && rOpen.GetClickHdl().IsSet())
            rOpen.GetClickHdl().Call(&rOpen);
        return;
    }
    uint16_t nColumn = rEvent.GetColumnId();
    if (GetColumnPos(nColumn) >= ColCount())
        return;
    // In a data window 600 wide the limit is 299. Texts of 40 and 90 give a column of 92; the
    // first text above 299 ends the search with 301.
    int32_t nWidth = 6;
    const int32_t nLimit = GetDataWindow().GetOutputSizePixel().Width() / 2 - 1;
    for (long i = 0; i < GetRowCount(); i++)
    {
        int32_t nText = GetTextSize(GetFieldString(*aRows[size_t(i)], nColumn), 0, 0xFFFF).Width();
        if (nText > nLimit)
        {
            nWidth = nLimit;
            break;
        }
        nWidth = std::max(nWidth, nText);
    }
    SetColumnWidth(nColumn, uint32_t(nWidth + 2));
    // Stores the fitted width in the configuration too.
    ColumnResized(nColumn);
}

void DocBrowser::Command(const CommandEvent& rEvent)
{
    if (GetSelectRowCount() < 1 || !(rEvent.GetCommand() & 1))
    {
        BrowseBox::Command(rEvent);
        return;
    }
    CommandPopup_Impl aPopup{DocMgrResId(MN_DOCCOMMANDS)};
    aPopup.PushSelectHdl(LINK(this, DocBrowser, MenuSelect));
    // These ids are what MenuSelect hands to the manager's Command; an item outside the range
    // would not have its state set here.
    for (uint16_t nId = 20; nId <= 25; nId++)
        aPopup.EnableItem(nId, GetMgr()->IsCommandEnabled(nId));
    aPopup.Execute(GetDataWindow().OutputToScreenPixel(rEvent.GetMousePosPixel()));
}

IMPLEMENT_LINK(DocBrowser, MenuSelect, Menu*, pMenu)
{
    GetMgr()->Command(pMenu->GetCurItemId());
    return 0;
}

void DocBrowser::EditDocInfo()
{
    const DirEntry* pFirst = GetFirstDoc();
    if (!pFirst)
        return;
    // A copy, because pFirst points to aAnswer, which would change if GetFirstDoc or GetNextDoc
    // ran during the dialog.
    const DirEntry aPath(*pFirst);
    DocManager* pMgr = GetMgr();
    if (!pMgr->ExecuteInfoDialog(pMgr, aPath))
        return;
    // Looked up only after the dialog, since the selection or the rows may have changed while it
    // was open.
    long nRow = FirstSelectedRow(false);
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    // The new information is in hand before the old goes: a row never lacks one.
    std::unique_ptr<DocInfo> pInfo(pMgr->CreateDocInfo(aPath));
    if (!pInfo)
    {
        // The row leaves aRows before the box is told, so GetRowCount is already right if the box
        // asks for it.
        aRows.erase(aRows.begin() + nRow);
        BrowseBox::RowRemoved(nRow, 1, true);
        pMgr->WatchControls();
        return;
    }
    // Stored in the same full form that RowRemoved builds its key in; another form could keep the
    // row from being found there.
    pInfo->aEntry = DirEntry(aPath.GetFull(FSYS_STYLE_HOST, false, 0xFFF9));
    pInfo->nSize = GetDocSize(FileStat(aPath));
    aRows[size_t(nRow)] = std::move(pInfo);
    RowModified(nRow, 0xFFFF);
}

void DocBrowser::RowRemoved(const DirEntry& rEntry)
{
    const DirEntry aKey(rEntry.GetFull(FSYS_STYLE_HOST, false, 0xFFF9));
    for (size_t i = 0; i < aRows.size();)
    {
        // The index stays put after a removal because the next row moves into its place: with
        // matches at 1 and 2, the second is found at 1 again.
        if (aRows[i]->aEntry == aKey)
        {
            aRows.erase(aRows.begin() + long(i));
            BrowseBox::RowRemoved(long(i), 1, true);
        }
        else
            i++;
    }
}
