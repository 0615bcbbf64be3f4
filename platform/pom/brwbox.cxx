/*
 * Shows rows and columns of fields as a scrolling grid with a title bar, row selection and columns
 * that can be resized by dragging. Four child windows (titles, rows, two scroll strips) hand their
 * painting and input back to the box, which holds the scroll, selection and drag state. Cell
 * content comes from a derived class: PaintData calls SeekRow for a row, then PaintField for its
 * cells. GetPlacedColumns gives the horizontal layout that painting and hit testing share. User
 * input changes the selection through the User functions, whose answer decides whether Select is
 * called. Changes to rows, columns or size go through UpdateScrollStrip, which shows or hides the
 * strips and brings the top row back into range.
 */
#include <pom/brwbox.hxx>

#include <algorithm>
#include <qel/color.hxx>
#include <qel/gdiobj.hxx>

namespace
{
// A press this close to a column's right edge in the header grabs the border.
constexpr int32_t BORDER_GRIP = 3;
// The lower limit for dragging a border. SetColumnWidth does not apply it, so a program can set a
// smaller width, even 0, which hides the column.
constexpr uint32_t MIN_COLUMN_WIDTH = 4;
constexpr int32_t STRIP_WIDTH = 14;
// Rows moved per wheel step; a horizontal wheel moves one column per step instead.
constexpr long WHEEL_ROWS = 3;
}

// The rows below the header: the box paints them and takes their input.
class BrowserDataWin : public Window
{
public:
    explicit BrowserDataWin(BrowseBox* pOwner) : Window(pOwner, 0), pBox(pOwner) {}

    void Paint(const Rectangle& rRect) override { pBox->PaintData(*this, rRect); }
    void MouseButtonDown(const MouseEvent& rEvent) override { pBox->DataMouseButtonDown(*this, rEvent); }
    // Keys that reach the rows or the header both end in the box's KeyInput, so the keyboard works
    // the same whichever of the two has the focus.
    void KeyInput(const KeyEvent& rEvent) override { pBox->KeyInput(rEvent); }
    bool IsTabStop() const override { return true; }

private:
    BrowseBox* pBox;
};

// The title bar of the columns.
class BrowserHeader : public Window
{
public:
    explicit BrowserHeader(BrowseBox* pOwner) : Window(pOwner, 0), pBox(pOwner) {}

    void Paint(const Rectangle&) override { pBox->PaintHeader(*this); }
    void MouseButtonDown(const MouseEvent& rEvent) override { pBox->HeaderMouseButtonDown(*this, rEvent); }
    void MouseMove(const MouseEvent& rEvent) override { pBox->HeaderMouseMove(rEvent); }
    void MouseButtonUp(const MouseEvent& rEvent) override { pBox->HeaderMouseButtonUp(rEvent); }
    void KeyInput(const KeyEvent& rEvent) override { pBox->KeyInput(rEvent); }

private:
    BrowseBox* pBox;
};

// Beside the rows when not all of them fit, or below them when the columns do not: a press
// before or after the thumb shows the page before or after, the thumb can be dragged.
class BrowserScrollStrip : public Window
{
public:
    BrowserScrollStrip(BrowseBox* pOwner, bool bHorizontal) : Window(pOwner, 0), pBox(pOwner), bHorz(bHorizontal) {}

    bool IsHorizontal() const { return bHorz; }
    void Paint(const Rectangle&) override { pBox->PaintStrip(*this); }
    void MouseButtonDown(const MouseEvent& rEvent) override { pBox->StripMouseButtonDown(*this, rEvent); }
    void MouseMove(const MouseEvent& rEvent) override { pBox->StripMouseMove(*this, rEvent); }
    void MouseButtonUp(const MouseEvent& rEvent) override { pBox->StripMouseButtonUp(rEvent); }

private:
    BrowseBox* pBox;
    bool bHorz;
};

// The two strips are made here but not shown; UpdateScrollStrip shows them once the rows or
// columns do not fit.
BrowseBox::BrowseBox(Window* pParent, WinBits nBits, BrowserMode nBrowserMode)
    : Window(pParent, nBits), pHeader(std::make_unique<BrowserHeader>(this)),
      pData(std::make_unique<BrowserDataWin>(this)), pStrip(std::make_unique<BrowserScrollStrip>(this, false)),
      pHorzStrip(std::make_unique<BrowserScrollStrip>(this, true)),
      nMode(nBrowserMode)
{
    pHeader->Show();
    pData->Show();
}

// Defined here because the child window classes are complete in this file, and unique_ptr needs
// the complete type to delete them.
BrowseBox::~BrowseBox() = default;

// Leaving multi-selection cuts the selection down to one row. With rows 2, 5 and 7 selected, a
// cursor on 5 keeps 5, while a cursor on 3 keeps 2, the lowest. Select is not called for this.
void BrowseBox::SetMode(BrowserMode nNewMode)
{
    nMode = nNewMode;
    if (!IsMultiSelection() && aSelection.size() > 1)
    {
        // Keep the row with the cursor when it is selected, else the first one.
        long nKeep = aSelection.count(nCurRow) ? nCurRow : *aSelection.begin();
        aSelection.clear();
        aSelection.insert(nKeep);
    }
    InvalidateAll();
}

long BrowseBox::GetRowCount() const
{
    return nRowCount;
}

// PaintData calls this before it paints the fields of a row, and a false answer ends the painting
// there. PaintField is not told the row, so a derived class has to remember it from this call.
bool BrowseBox::SeekRow(long nRow)
{
    return nRow >= 0 && nRow < GetRowCount();
}

void BrowseBox::PaintField(OutputDevice&, const Rectangle&, uint16_t) const
{
}

void BrowseBox::Select()
{
}

void BrowseBox::ColumnResized(uint16_t)
{
}

void BrowseBox::Command(const CommandEvent&)
{
}

void BrowseBox::MouseButtonDown(const BrowserMouseEvent& rEvent)
{
    // Presses in the header arrive here too, without a valid row, and presses below the last row
    // carry a row number past the end. Both are dropped by the range test.
    long nRow = rEvent.GetRow();
    if (!rEvent.IsLeft() || nRow < 0 || nRow >= GetRowCount())
        return;
    bool bChanged;
    // Shift extends from the anchor and leaves the anchor in place, so a second shift press starts
    // from the same row: with the anchor on 3, a press on 6 selects 3 to 6, and a following one on
    // 1 selects 1 to 3.
    if (IsMultiSelection() && rEvent.IsShift() && nAnchorRow != BROWSER_ENDOFSELECTION)
        bChanged = UserSelectRange(nAnchorRow, nRow);
    else if (IsMultiSelection() && rEvent.IsMod1())
    {
        bChanged = UserToggle(nRow);
        nAnchorRow = nRow;
    }
    else
    {
        bChanged = UserSelectOnly(nRow);
        nAnchorRow = nRow;
    }
    // Set for all three cases, because the helpers do not reliably leave the cursor on the pressed
    // row: deselecting a row does not move it, and selecting a range leaves it on the highest row
    // of the range.
    nCurRow = nRow;
    // Called last, so that a derived class already sees the new cursor and anchor.
    if (bChanged)
        Select();
}

// Columns

void BrowseBox::InsertDataColumn(uint16_t nId, const String& rTitle, uint32_t nWidth, uint16_t nPos)
{
    // The id is the key for the column lookups, so an invalid id or one already in use is ignored.
    if (nId == BROWSER_INVALIDID || GetColumnPos(nId) != BROWSER_HEADERBAR_APPEND)
        return;
    Column aColumn{nId, rTitle, nWidth, false};
    // New columns scroll: they never go in front of a frozen one.
    size_t nFrozen = size_t(std::count_if(aColumns.begin(), aColumns.end(), [](const Column& c) { return c.bFrozen; }));
    // Positions past the end append, and positions among the frozen columns move behind them. With
    // five columns of which two are frozen, 0 becomes 2, 3 stays 3 and 9 becomes 5.
    size_t nAt = std::max(std::min(size_t(nPos), aColumns.size()), nFrozen);
    aColumns.insert(aColumns.begin() + long(nAt), aColumn);
    InvalidateAll();
}

void BrowseBox::FreezeColumn(uint16_t nId, bool bFreeze)
{
    uint16_t nPos = GetColumnPos(nId);
    if (nPos == BROWSER_HEADERBAR_APPEND || aColumns[nPos].bFrozen == bFreeze)
        return;
    // A copy, because the erase below destroys the entry. A column that is frozen becomes the last
    // frozen one, and a released one becomes the first that scrolls: with A and B frozen before C,
    // releasing A gives B, A, C.
    Column aColumn = aColumns[nPos];
    aColumn.bFrozen = bFreeze;
    aColumns.erase(aColumns.begin() + nPos);
    // Frozen columns lead; the changed one goes to the border between the two kinds.
    auto itBorder = std::find_if(aColumns.begin(), aColumns.end(), [](const Column& c) { return !c.bFrozen; });
    aColumns.insert(itBorder, aColumn);
    InvalidateAll();
}

bool BrowseBox::IsFrozen(uint16_t nId) const
{
    uint16_t nPos = GetColumnPos(nId);
    return nPos != BROWSER_HEADERBAR_APPEND && aColumns[nPos].bFrozen;
}

void BrowseBox::RemoveColumn(uint16_t nId)
{
    uint16_t nPos = GetColumnPos(nId);
    if (nPos == BROWSER_HEADERBAR_APPEND)
        return;
    aColumns.erase(aColumns.begin() + nPos);
    // The border being dragged is gone, so the drag ends and later mouse moves do nothing.
    if (nDragColumnId == nId)
        nDragColumnId = BROWSER_INVALIDID;
    // A step of 0 only brings the first scrolling column back into range: with three of them
    // scrolled to index 2, removing one gives index 1. It returns without repainting when the
    // index still fits, hence the InvalidateAll after it.
    ScrollColumns(0);
    InvalidateAll();
}

void BrowseBox::RemoveColumns()
{
    aColumns.clear();
    nFirstScrollCol = 0;
    nDragColumnId = BROWSER_INVALIDID;
    InvalidateAll();
}

uint16_t BrowseBox::GetColumnId(uint16_t nPos) const
{
    return nPos < aColumns.size() ? aColumns[nPos].nId : BROWSER_INVALIDID;
}

// Answers BROWSER_HEADERBAR_APPEND for an unknown id; callers must test for that before they index
// aColumns.
uint16_t BrowseBox::GetColumnPos(uint16_t nId) const
{
    for (size_t i = 0; i < aColumns.size(); ++i)
        if (aColumns[i].nId == nId)
            return uint16_t(i);
    return BROWSER_HEADERBAR_APPEND;
}

String BrowseBox::GetColumnTitle(uint16_t nId) const
{
    uint16_t nPos = GetColumnPos(nId);
    return nPos == BROWSER_HEADERBAR_APPEND ? String() : aColumns[nPos].aTitle;
}

uint32_t BrowseBox::GetColumnWidth(uint16_t nId) const
{
    uint16_t nPos = GetColumnPos(nId);
    return nPos == BROWSER_HEADERBAR_APPEND ? 0 : aColumns[nPos].nWidth;
}

void BrowseBox::SetColumnWidth(uint16_t nId, uint32_t nWidth)
{
    uint16_t nPos = GetColumnPos(nId);
    if (nPos == BROWSER_HEADERBAR_APPEND || aColumns[nPos].nWidth == nWidth)
        return;
    aColumns[nPos].nWidth = nWidth;
    InvalidateAll();
}

// The step counts columns, not pixels, and frozen columns are left out of the count. The limit is
// the last scrolling column, so scrolling can go on until that one alone follows the frozen ones.
void BrowseBox::ScrollColumns(int32_t nColumns)
{
    int32_t nScrolling = int32_t(std::count_if(aColumns.begin(), aColumns.end(), [](const Column& c) { return !c.bFrozen; }));
    int32_t nNew = std::clamp(int32_t(nFirstScrollCol) + nColumns, 0, std::max(nScrolling - 1, 0));
    if (nNew == nFirstScrollCol)
        return;
    nFirstScrollCol = uint16_t(nNew);
    InvalidateAll();
    pHorzStrip->Invalidate();
}

// Lists the columns in view with their left edges, frozen ones first. The entries point into
// aColumns, so the list must not be used after columns are inserted, moved or removed.
std::vector<BrowseBox::Placed> BrowseBox::GetPlacedColumns() const
{
    std::vector<Placed> aPlaced;
    int32_t nX = 0;
    int32_t nWidth = pData->GetOutputSizePixel().Width();
    uint16_t nScrollIndex = 0;
    for (const Column& rColumn : aColumns)
    {
        // The index advances only for scrolling columns, since a frozen one fails the first test.
        // With a frozen column of 50 and scrolling ones of 80, 60 and 70, a first index of 1 skips
        // the 80 and puts the others at 50 and 110.
        if (!rColumn.bFrozen && nScrollIndex++ < nFirstScrollCol)
            continue;
        // Tested before the column is added, so one that is cut off by the right edge is still
        // placed.
        if (nX >= nWidth)
            break;
        aPlaced.push_back(Placed{&rColumn, nX});
        // Widths beyond the coordinate range end the row.
        nX = int32_t(std::min<int64_t>(int64_t(nX) + rColumn.nWidth, INT32_MAX));
    }
    return aPlaced;
}

// Empty for an unknown id, a column scrolled out of view and a width of 0. The rectangle can reach
// past the window's right edge. Its horizontal part also holds for the rows, because
// ArrangeChildren gives both windows the same left edge.
Rectangle BrowseBox::GetHeaderRect(uint16_t nId) const
{
    for (const Placed& r : GetPlacedColumns())
        if (r.pColumn->nId == nId && r.pColumn->nWidth > 0)
            return Rectangle(Point(r.nX, 0), Size(int32_t(std::min<uint32_t>(r.pColumn->nWidth, INT32_MAX)),
                                                  pHeader->GetOutputSizePixel().Height()));
    return Rectangle();
}

Rectangle BrowseBox::GetFieldRect(long nRow, uint16_t nId) const
{
    Rectangle aHeader = GetHeaderRect(nId);
    long nVisible = nRow - nTopRow;
    // A row that lies GetVisibleRows() below the top is still accepted: it is the one that may
    // show partly at the bottom.
    if (aHeader.IsEmpty() || nVisible < 0 || nVisible > GetVisibleRows())
        return Rectangle();
    int32_t nHeight = GetDataRowHeight();
    return Rectangle(Point(aHeader.Left(), int32_t(nVisible) * nHeight), Size(aHeader.GetWidth(), nHeight));
}

uint16_t BrowseBox::GetColumnAtXPosPixel(int32_t nX) const
{
    for (const Placed& r : GetPlacedColumns())
        if (nX >= r.nX && int64_t(nX) < int64_t(r.nX) + r.pColumn->nWidth)
            return r.pColumn->nId;
    return BROWSER_INVALIDID;
}

// Selection

void BrowseBox::SelectRow(long nRow, bool bSelect, bool bExpand)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    // In single selection, or without bExpand, the other rows are deselected first. Select is not
    // called from here; the input handlers do that, so a selection made by the program causes no
    // such call.
    if (bSelect && (!IsMultiSelection() || !bExpand))
    {
        for (long n : aSelection)
            if (n != nRow)
                InvalidateRow(n);
        aSelection.clear();
    }
    if (bSelect)
    {
        // Selecting also moves the cursor and the anchor to the row; deselecting leaves both where
        // they are.
        aSelection.insert(nRow);
        nCurRow = nRow;
        nAnchorRow = nRow;
    }
    else
        aSelection.erase(nRow);
    InvalidateRow(nRow);
}

void BrowseBox::SetNoSelection()
{
    for (long n : aSelection)
        InvalidateRow(n);
    aSelection.clear();
}

bool BrowseBox::IsRowSelected(long nRow) const
{
    return aSelection.count(nRow) != 0;
}

long BrowseBox::GetSelectRowCount() const
{
    // Counts just the selected rows below the row count, without removing the others: with 1, 4
    // and 9 selected and six rows left, the answer is 2.
    return long(std::distance(aSelection.begin(), aSelection.lower_bound(GetRowCount())));
}

void BrowseBox::DropVanishedRows()
{
    // Rows the derived class dropped without telling us must never be answered as selected.
    aSelection.erase(aSelection.lower_bound(GetRowCount()), aSelection.end());
}

// Starts a walk that NextSelectedRow continues. Direction and position are kept in the box, so a
// second walk started before the first is done takes over from it.
long BrowseBox::FirstSelectedRow(bool bInverse)
{
    DropVanishedRows();
    bSelWalkInverse = bInverse;
    if (aSelection.empty())
        nSelWalkRow = BROWSER_ENDOFSELECTION;
    else
        nSelWalkRow = bInverse ? *aSelection.rbegin() : *aSelection.begin();
    return nSelWalkRow;
}

long BrowseBox::NextSelectedRow()
{
    // The walk goes on from the row answered last, so changes to the selection in between
    // never leave it pointing nowhere.
    DropVanishedRows();
    if (nSelWalkRow == BROWSER_ENDOFSELECTION)
        return BROWSER_ENDOFSELECTION;
    if (bSelWalkInverse)
    {
        // The search works even if the last answered row is no longer selected. With 2, 5 and 9
        // selected and 5 answered, then deselected, lower_bound finds 9 and the entry before it is
        // 2; going forward, upper_bound finds 9.
        auto it = aSelection.lower_bound(nSelWalkRow);
        nSelWalkRow = it == aSelection.begin() ? BROWSER_ENDOFSELECTION : *std::prev(it);
    }
    else
    {
        auto it = aSelection.upper_bound(nSelWalkRow);
        nSelWalkRow = it == aSelection.end() ? BROWSER_ENDOFSELECTION : *it;
    }
    return nSelWalkRow;
}

// Moves the cursor and scrolls it into view, but leaves the selection and the anchor alone.
void BrowseBox::GoToRow(long nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    InvalidateRow(nCurRow);
    nCurRow = nRow;
    MakeRowVisible(nRow);
    InvalidateRow(nRow);
}

// Rows

void BrowseBox::RowInserted(long nRow, long nCount, bool bDoPaint)
{
    if (nCount <= 0 || nRow < 0)
        return;
    nRowCount += nCount;
    // Keys of a set cannot be changed in place, so the shifted rows go into a new one. With 2 and
    // 5 selected, inserting three rows at 4 gives 2 and 8.
    std::set<long> aMoved;
    for (long n : aSelection)
        aMoved.insert(n >= nRow ? n + nCount : n);
    aSelection.swap(aMoved);
    if (nCurRow >= nRow)
        nCurRow += nCount;
    if (nAnchorRow >= nRow)
        nAnchorRow += nCount;
    UpdateScrollStrip();
    if (bDoPaint)
        InvalidateAll();
}

// Rows after the gap move up and removed rows leave the selection. Removing two rows at 3 turns a
// selection of 1, 3 and 6 into 1 and 4, and a cursor on 4 is lost.
void BrowseBox::RowRemoved(long nRow, long nCount, bool bDoPaint)
{
    if (nCount <= 0 || nRow < 0)
        return;
    nRowCount = std::max(0L, nRowCount - nCount);
    std::set<long> aMoved;
    for (long n : aSelection)
    {
        if (n < nRow)
            aMoved.insert(n);
        else if (n >= nRow + nCount)
            aMoved.insert(n - nCount);
    }
    aSelection.swap(aMoved);
    auto Shift = [&](long& r) {
        // Rows past the gap must be tested first, as the second test would match them too. A
        // cursor or anchor inside the gap becomes BROWSER_ENDOFSELECTION rather than moving to a
        // neighbour.
        if (r >= nRow + nCount)
            r -= nCount;
        else if (r >= nRow)
            r = BROWSER_ENDOFSELECTION;
    };
    Shift(nCurRow);
    Shift(nAnchorRow);
    nTopRow = std::max(0L, std::min(nTopRow, GetRowCount() - 1));
    UpdateScrollStrip();
    if (bDoPaint)
        InvalidateAll();
}

void BrowseBox::RowModified(long nRow, uint16_t nColumnId)
{
    if (nColumnId == BROWSER_ALLCOLUMNS)
    {
        InvalidateRow(nRow);
        return;
    }
    // The rectangle is empty when the cell is not in view, and then nothing is repainted.
    Rectangle aCell = GetFieldRect(nRow, nColumnId);
    if (!aCell.IsEmpty())
        pData->Invalidate(aCell);
}

// Drops the rows with their selection, cursor, anchor and scroll position; the columns stay.
void BrowseBox::Clear()
{
    nRowCount = 0;
    aSelection.clear();
    nCurRow = nAnchorRow = BROWSER_ENDOFSELECTION;
    nSelWalkRow = BROWSER_ENDOFSELECTION;
    nTopRow = 0;
    UpdateScrollStrip();
    InvalidateAll();
}

int32_t BrowseBox::GetDataRowHeight() const
{
    // The added pixels also keep the row height above 0, which matters because the pixel-to-row
    // functions divide by it.
    return pData->GetTextHeight() + 2;
}

// Counts whole rows: a height of 100 with rows of 18 gives 5, and the 10 pixels left show part of
// a sixth. The minimum of 1 keeps paging moving in a very low window.
long BrowseBox::GetVisibleRows() const
{
    return std::max<long>(1, pData->GetOutputSizePixel().Height() / GetDataRowHeight());
}

long BrowseBox::GetRowAtYPosPixel(int32_t nY) const
{
    // Division rounds towards zero, so without this test a position just above the rows would
    // count as the top row. There is no upper check: the answer can lie past the last row, and
    // callers must compare it with the row count.
    if (nY < 0)
        return BROWSER_ENDOFSELECTION;
    return nTopRow + nY / GetDataRowHeight();
}

void BrowseBox::SetTopRow(long nRow)
{
    // The last page stays full: with 100 rows and 10 visible, a request for 95 gives 90. When the
    // rows all fit, the difference is 0 or negative and the top row becomes 0.
    long nNew = std::max(0L, std::min(nRow, GetRowCount() - GetVisibleRows()));
    if (nNew == nTopRow)
        return;
    nTopRow = nNew;
    pData->Invalidate();
    pStrip->Invalidate();
}

// Scrolls as little as needed: with ten rows visible from 0, row 12 makes 3 the top row, which
// puts 12 at the bottom.
void BrowseBox::MakeRowVisible(long nRow)
{
    if (nRow < nTopRow)
        SetTopRow(nRow);
    else if (nRow >= nTopRow + GetVisibleRows())
        SetTopRow(nRow - GetVisibleRows() + 1);
}

long BrowseBox::ClampRow(long nRow) const
{
    // Answers 0 when there are no rows, which is not a valid row then; UserMoveCursor checks for
    // that case before it calls this.
    return std::max(0L, std::min(nRow, GetRowCount() - 1));
}

void BrowseBox::SetUpdateMode(bool bUpdate)
{
    Window::SetUpdateMode(bUpdate);
    pHeader->SetUpdateMode(bUpdate);
    pData->SetUpdateMode(bUpdate);
}

void BrowseBox::Invalidate()
{
    UpdateScrollStrip();
    InvalidateAll();
}

Window& BrowseBox::GetDataWindow() const
{
    return *pData;
}

Window& BrowseBox::GetHeaderWindow() const
{
    return *pHeader;
}

void BrowseBox::InvalidateRow(long nRow)
{
    long nVisible = nRow - nTopRow;
    if (nRow < 0 || nVisible < 0 || nVisible > GetVisibleRows())
        return;
    int32_t nHeight = GetDataRowHeight();
    pData->Invalidate(Rectangle(Point(0, int32_t(nVisible) * nHeight),
                                Size(pData->GetOutputSizePixel().Width(), nHeight)));
}

void BrowseBox::InvalidateAll()
{
    // Columns and rows may have changed what fits.
    UpdateScrollStrip();
    // The base class must be named: the box's own Invalidate calls InvalidateAll and would recurse
    // without end.
    Window::Invalidate();
    pHeader->Invalidate();
    pData->Invalidate();
}

// Layout and painting

void BrowseBox::ArrangeChildren()
{
    // A hidden strip takes no room. With a size of 200 by 100, a border and a text height of 14,
    // the header is 198 by 18; with both strips shown, the rows get 184 by 66. The header runs
    // over the full inner width, above the vertical strip.
    Size aSize = GetOutputSizePixel();
    int32_t nBorder = (GetStyle() & WB_BORDER) ? 1 : 0;
    int32_t nHeaderHeight = pHeader->GetTextHeight() + 4;
    int32_t nInnerWidth = std::max(0, aSize.Width() - 2 * nBorder);
    int32_t nInnerHeight = std::max(0, aSize.Height() - 2 * nBorder - nHeaderHeight);
    int32_t nStrip = pStrip->IsVisible() ? std::min(STRIP_WIDTH, nInnerWidth) : 0;
    int32_t nHorzStrip = pHorzStrip->IsVisible() ? std::min(STRIP_WIDTH, nInnerHeight) : 0;
    int32_t nDataHeight = nInnerHeight - nHorzStrip;
    pHeader->SetPosSizePixel(Point(nBorder, nBorder), Size(nInnerWidth, nHeaderHeight));
    pData->SetPosSizePixel(Point(nBorder, nBorder + nHeaderHeight), Size(nInnerWidth - nStrip, nDataHeight));
    pStrip->SetPosSizePixel(Point(nBorder + nInnerWidth - nStrip, nBorder + nHeaderHeight), Size(nStrip, nDataHeight));
    pHorzStrip->SetPosSizePixel(Point(nBorder, nBorder + nHeaderHeight + nDataHeight),
                                Size(nInnerWidth - nStrip, nHorzStrip));
}

bool BrowseBox::ColumnsOverflow(int32_t nDataWidth) const
{
    // While columns are scrolled away the strip stays, even if the widths would fit, so that the
    // user can scroll back with it.
    if (nFirstScrollCol > 0)
        return true;
    int64_t nTotal = 0;
    for (const Column& rColumn : aColumns)
        nTotal += rColumn.nWidth;
    return nTotal > nDataWidth;
}

void BrowseBox::UpdateScrollStrip()
{
    // Each strip takes room from the other's direction, so a second look settles it.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        // Ten rows of 16 pixels fit a height of 165. If the columns then need a strip, 14 pixels
        // go, 151 remain, nine rows are visible, and the second pass shows the vertical strip as
        // well.
        bool bRows = GetRowCount() > GetVisibleRows();
        bool bColumns = ColumnsOverflow(pData->GetOutputSizePixel().Width());
        if (bRows == pStrip->IsVisible() && bColumns == pHorzStrip->IsVisible())
            break;
        pStrip->Show(bRows);
        pHorzStrip->Show(bColumns);
        ArrangeChildren();
    }
    // Not a no-op: it clamps the present top row to the row count and window height that now hold.
    SetTopRow(nTopRow);
    pStrip->Invalidate();
    pHorzStrip->Invalidate();
}

void BrowseBox::Resize()
{
    // The children must get their new sizes first, because UpdateScrollStrip measures the data
    // window and rearranges only when a strip appears or goes.
    ArrangeChildren();
    InvalidateAll();
}

uint16_t BrowseBox::GetScrollingColumnCount() const
{
    return uint16_t(std::count_if(aColumns.begin(), aColumns.end(), [](const Column& c) { return !c.bFrozen; }));
}

// The width of the scrolling columns before the nFirst-th of them.
int32_t BrowseBox::ScrolledColumnsWidth(uint16_t nFirst) const
{
    int64_t nWidth = 0;
    uint16_t nIndex = 0;
    for (const Column& rColumn : aColumns)
        if (!rColumn.bFrozen && nIndex++ < nFirst)
            nWidth += rColumn.nWidth;
    return int32_t(std::min<int64_t>(nWidth, INT32_MAX));
}

// The scrolling column whose left edge lies nearest that many pixels into the scrolling ones.
uint16_t BrowseBox::ColumnAtScrollOffset(int64_t nOffset) const
{
    uint16_t nCount = GetScrollingColumnCount();
    uint16_t nBest = 0;
    int64_t nBestDistance = INT64_MAX;
    for (uint16_t n = 0; n < nCount; ++n)
    {
        // Edges at 0, 80 and 140 and an offset of 100 give distances of 100, 20 and 40, so index 1
        // is chosen. On a tie the earlier column stays, and with no scrolling columns the answer
        // is 0.
        int64_t nDistance = std::abs(int64_t(ScrolledColumnsWidth(n)) - nOffset);
        if (nDistance < nBestDistance)
        {
            nBest = n;
            nBestDistance = nDistance;
        }
    }
    return nBest;
}

// The vertical strip counts in rows, the horizontal one in pixels. The positions passed to
// ScrollByStrip are in the same units. Frozen columns are taken out of both the total and the room
// shown, as they do not move.
ScrollBarGeometry BrowseBox::GetScrollBar(const Window& rStrip) const
{
    Size aSize = rStrip.GetOutputSizePixel();
    if (&rStrip == pStrip.get())
        return ScrollBarGeometry(aSize.Height(), GetRowCount(), GetVisibleRows(), nTopRow);
    int64_t nFrozen = 0, nScrolling = 0;
    for (const Column& rColumn : aColumns)
        (rColumn.bFrozen ? nFrozen : nScrolling) += rColumn.nWidth;
    int64_t nShown = std::max<int64_t>(0, pData->GetOutputSizePixel().Width() - nFrozen);
    return ScrollBarGeometry(aSize.Width(), nScrolling, nShown, ScrolledColumnsWidth(nFirstScrollCol));
}

void BrowseBox::PaintStrip(Window& rStrip)
{
    Size aSize = rStrip.GetOutputSizePixel();
    rStrip.SetPen(Pen(Color(COL_BORDER)));
    rStrip.SetFillInBrush(Brush(Color(COL_SCROLLBAR)));
    rStrip.DrawRect(Rectangle(Point(0, 0), aSize));
    ScrollBarGeometry aBar = GetScrollBar(rStrip);
    if (aBar.GetThumbLength() <= 0)
        return;
    rStrip.SetFillInBrush(Brush(Color(COL_DIALOG)));
    if (&rStrip == pStrip.get())
        rStrip.DrawRect(Rectangle(Point(0, aBar.GetThumbStart()), Size(aSize.Width(), aBar.GetThumbLength())));
    else
        rStrip.DrawRect(Rectangle(Point(aBar.GetThumbStart(), 0), Size(aBar.GetThumbLength(), aSize.Height())));
}

void BrowseBox::ScrollByStrip(const Window& rStrip, int64_t nPos)
{
    if (&rStrip == pStrip.get())
    {
        SetTopRow(long(nPos));
        return;
    }
    ScrollBarGeometry aBar = GetScrollBar(rStrip);
    uint16_t nColumn = ColumnAtScrollOffset(nPos);
    // The nearest column would not do at the end. With widths of 80, 60 and 70 and a largest
    // position of 100, the nearest edge is 80, which would leave the last column cut off; the loop
    // goes on to the edge at 140.
    if (nPos >= aBar.GetMaxPos())
    {
        // At the end the last column shows whole: the first column from which the rest fits.
        uint16_t nCount = GetScrollingColumnCount();
        int64_t nTotal = ScrolledColumnsWidth(nCount);
        nColumn = 0;
        while (nColumn + 1 < nCount && nTotal - ScrolledColumnsWidth(nColumn) > nTotal - aBar.GetMaxPos())
            ++nColumn;
    }
    // ScrollColumns takes a step, not a target, hence the difference.
    ScrollColumns(int32_t(nColumn) - int32_t(nFirstScrollCol));
}

void BrowseBox::StripMouseButtonDown(Window& rStrip, const MouseEvent& rEvent)
{
    if (!rEvent.IsLeft())
        return;
    bool bRows = &rStrip == pStrip.get();
    int32_t nOffset = bRows ? rEvent.GetPosPixel().Y() : rEvent.GetPosPixel().X();
    ScrollBarGeometry aBar = GetScrollBar(rStrip);
    const ScrollBarGeometry::Part ePart = aBar.HitTest(nOffset);
    switch (ePart)
    {
    case ScrollBarGeometry::Part::Thumb: aThumbDrag.Start(nOffset, aBar); break;
    case ScrollBarGeometry::Part::PageBack:
    case ScrollBarGeometry::Part::PageForward:
    {
        int32_t nDir = ePart == ScrollBarGeometry::Part::PageBack ? -1 : 1;
        if (bRows)
            SetTopRow(nTopRow + nDir * GetVisibleRows());
        else
        {
            // A page of columns: as many as show whole now, at least one.
            int32_t nWhole = 0;
            int32_t nWidth = pData->GetOutputSizePixel().Width();
            // Frozen columns are not counted, since paging does not move them, and neither is a
            // column cut off at the right edge, which the next page should show whole.
            for (const Placed& r : GetPlacedColumns())
                if (!r.pColumn->bFrozen && int64_t(r.nX) + r.pColumn->nWidth <= nWidth)
                    ++nWhole;
            ScrollColumns(nDir * std::max(1, nWhole));
        }
        break;
    }
    }
}

void BrowseBox::StripMouseMove(Window& rStrip, const MouseEvent& rEvent)
{
    if (!aThumbDrag.IsActive())
        return;
    // The button may have been released without this window being told; a move without the left
    // button then ends the drag instead of scrolling on.
    if (!(rEvent.GetButtons() & MOUSE_LEFT))
    {
        aThumbDrag.End();
        return;
    }
    int32_t nOffset = &rStrip == pStrip.get() ? rEvent.GetPosPixel().Y() : rEvent.GetPosPixel().X();
    // The geometry is computed anew for each move, so a change of rows or sizes during the drag is
    // taken into account.
    ScrollByStrip(rStrip, aThumbDrag.GetPos(nOffset, GetScrollBar(rStrip)));
}

void BrowseBox::StripMouseButtonUp(const MouseEvent& rEvent)
{
    if (rEvent.IsLeft())
        aThumbDrag.End();
}

bool BrowseBox::Wheel(const WheelEvent& rEvent)
{
    if (rEvent.IsHorizontal())
        ScrollColumns(rEvent.GetDelta());
    else
        SetTopRow(nTopRow + WHEEL_ROWS * rEvent.GetDelta());
    return true;
}

// Covers just what the children leave free: the border, and the corner beside the strips.
void BrowseBox::Paint(const Rectangle&)
{
    if (GetStyle() & WB_BORDER)
    {
        SetPen(Pen(Color(COL_BORDER)));
        SetFillInBrush(Brush(Color(COL_WINDOW)));
        DrawRect(Rectangle(Point(0, 0), GetOutputSizePixel()));
    }
    if (pStrip->IsVisible() && pHorzStrip->IsVisible())
    {
        // The corner where the two strips meet.
        SetPen(Pen(Color(COL_DIALOG), 0, PEN_NULL));
        SetFillInBrush(Brush(Color(COL_DIALOG)));
        DrawRect(Rectangle(Point(pStrip->GetPosPixel().X(), pHorzStrip->GetPosPixel().Y()),
                           Size(pStrip->GetOutputSizePixel().Width(), pHorzStrip->GetOutputSizePixel().Height())));
    }
}

void BrowseBox::PaintHeader(Window& rHeader)
{
    Size aSize = rHeader.GetOutputSizePixel();
    rHeader.SetPen(Pen(Color(COL_DIALOG), 0, PEN_NULL));
    rHeader.SetFillInBrush(Brush(Color(COL_DIALOG)));
    rHeader.DrawRect(Rectangle(Point(0, 0), aSize));
    Font aSaved = rHeader.GetFont();
    Font aFont(aSaved);
    aFont.SetTransparent(true);
    aFont.SetColor(Color(COL_WINDOWTEXT));
    rHeader.OutputDevice::SetFont(aFont);
    rHeader.SetPen(Pen(Color(COL_SHADOW)));
    for (const Placed& r : GetPlacedColumns())
    {
        Rectangle aRect = GetHeaderRect(r.pColumn->nId);
        if (aRect.IsEmpty())
            continue;
        // Clipping keeps a long title from running into the next column. It is lifted before the
        // dividing line is drawn and again applies to the next title.
        rHeader.SetClipRegion(Region(aRect));
        rHeader.DrawText(Point(aRect.Left() + 2, 2), r.pColumn->aTitle);
        rHeader.SetClipRegion();
        rHeader.DrawLine(Point(aRect.Right(), 0), Point(aRect.Right(), aSize.Height() - 1));
    }
    rHeader.DrawLine(Point(0, aSize.Height() - 1), Point(aSize.Width() - 1, aSize.Height() - 1));
    rHeader.OutputDevice::SetFont(aSaved);
}

void BrowseBox::PaintData(Window& rData, const Rectangle& rArea)
{
    Size aSize = rData.GetOutputSizePixel();
    rData.SetPen(Pen(Color(COL_WINDOW), 0, PEN_NULL));
    rData.SetFillInBrush(Brush(Color(COL_WINDOW)));
    rData.DrawRect(rArea);
    std::vector<Placed> aPlaced = GetPlacedColumns();
    int32_t nHeight = GetDataRowHeight();
    long nVisible = GetVisibleRows();
    bool bHighlight = (nMode & BROWSER_HIGHLIGHTROWS) != 0;
    Font aSaved = rData.GetFont();
    // Runs one row past the whole ones, to paint the row that is cut off at the bottom.
    for (long i = 0; i <= nVisible; ++i)
    {
        long nRow = nTopRow + i;
        if (nRow >= GetRowCount())
            break;
        int32_t nY = int32_t(i) * nHeight;
        // Only the cells the repaint needs are asked for.
        if (nY > rArea.Bottom() || nY + nHeight - 1 < rArea.Top())
            continue;
        if (!SeekRow(nRow))
            break;
        // Made afresh from the saved font for each row, so the text colour of a highlighted row
        // does not carry over to the next one.
        Font aFont(aSaved);
        aFont.SetTransparent(true);
        if (bHighlight && IsRowSelected(nRow))
        {
            rData.SetPen(Pen(Color(COL_HIGHLIGHT), 0, PEN_NULL));
            rData.SetFillInBrush(Brush(Color(COL_HIGHLIGHT)));
            rData.DrawRect(Rectangle(Point(0, nY), Size(aSize.Width(), nHeight)));
            aFont.SetColor(Color(COL_HIGHLIGHTTEXT));
        }
        rData.OutputDevice::SetFont(aFont);
        for (const Placed& r : aPlaced)
        {
            if (r.pColumn->nWidth == 0)
                continue;
            int32_t nWidth = int32_t(std::min<uint32_t>(r.pColumn->nWidth, INT32_MAX));
            Rectangle aCell(Point(r.nX, nY), Size(nWidth, nHeight));
            if (aCell.IsOver(rArea))
                PaintField(rData, aCell, r.pColumn->nId);
        }
        // PaintField may leave a clip region set, which would cut off the next row's highlight.
        rData.SetClipRegion();
    }
    rData.OutputDevice::SetFont(aSaved);
}

// Input

bool BrowseBox::UserSelectOnly(long nRow)
{
    // False when exactly this row is selected already, so that pressing it again does not call
    // Select.
    if (aSelection.size() == 1 && *aSelection.begin() == nRow)
        return false;
    SelectRow(nRow, true, false);
    return true;
}

bool BrowseBox::UserToggle(long nRow)
{
    SelectRow(nRow, !IsRowSelected(nRow), true);
    return true;
}

bool BrowseBox::UserSelectRange(long nFrom, long nTo)
{
    std::set<long> aRange;
    for (long n = std::min(nFrom, nTo); n <= std::max(nFrom, nTo); ++n)
        aRange.insert(n);
    if (aRange == aSelection)
        return false;
    // SelectRow moves the anchor to each row it adds, so the anchor is put back afterwards. The
    // cursor ends on the highest row, and the callers set it to the row they mean.
    long nAnchor = nAnchorRow;
    SetNoSelection();
    for (long n : aRange)
        SelectRow(n, true, true);
    nAnchorRow = nAnchor;
    return true;
}

void BrowseBox::UserMoveCursor(long nRow, bool bExtend)
{
    if (GetRowCount() <= 0)
        return;
    // Steps past either end stop at the first or last row, so the key handler can pass rows out of
    // range.
    nRow = ClampRow(nRow);
    bool bChanged;
    if (bExtend && IsMultiSelection() && nAnchorRow != BROWSER_ENDOFSELECTION)
        bChanged = UserSelectRange(nAnchorRow, nRow);
    else
    {
        bChanged = UserSelectOnly(nRow);
        nAnchorRow = nRow;
    }
    GoToRow(nRow);
    if (bChanged)
        Select();
}

void BrowseBox::DataMouseButtonDown(Window& rData, const MouseEvent& rEvent)
{
    rData.GrabFocus();
    long nRow = GetRowAtYPosPixel(rEvent.GetPosPixel().Y());
    uint16_t nColumnId = GetColumnAtXPosPixel(rEvent.GetPosPixel().X());
    if (rEvent.IsRight())
    {
        // A right press on a selected row keeps the whole selection, so the menu can apply to all
        // of it. On another row it selects that one first; below the last row the selection stays
        // and the menu is still requested.
        if (nRow >= 0 && nRow < GetRowCount() && !IsRowSelected(nRow))
        {
            UserSelectOnly(nRow);
            nAnchorRow = nCurRow = nRow;
            Select();
        }
        RequestContextMenu(rEvent.GetPosPixel(), true);
        return;
    }
    MouseButtonDown(BrowserMouseEvent(rEvent, nRow, nColumnId, &rData));
}

void BrowseBox::HeaderMouseButtonDown(Window& rHeader, const MouseEvent& rEvent)
{
    int32_t nX = rEvent.GetPosPixel().X();
    if (rEvent.IsLeft() && rEvent.GetClicks() == 1)
    {
        for (const Placed& r : GetPlacedColumns())
        {
            // Columns of width 0 take part, so they can be pulled open again. If A and a hidden B
            // both end at 100 and no further border is near, a press at 100 takes A, and one from
            // 101 to 103 takes B.
            int64_t nRight = int64_t(r.nX) + r.pColumn->nWidth;
            if (nX >= nRight - BORDER_GRIP && nX <= nRight + BORDER_GRIP)
            {
                nDragColumnId = r.pColumn->nId;
                nDragStartX = nX;
                nDragStartWidth = r.pColumn->nWidth;
                // The nearest border wins; the next column's may lie within the grip too.
                if (nX <= nRight)
                    break;
            }
        }
        if (nDragColumnId != BROWSER_INVALIDID)
            return;
    }
    if (rEvent.IsRight())
    {
        // Context menu positions are given in the data window's pixels, so a press in the header,
        // which lies above it, comes out with a negative y.
        RequestContextMenu(pData->ScreenToOutputPixel(rHeader.OutputToScreenPixel(rEvent.GetPosPixel())), true);
        return;
    }
    MouseButtonDown(BrowserMouseEvent(rEvent, BROWSER_ENDOFSELECTION, GetColumnAtXPosPixel(nX), &rHeader));
}

void BrowseBox::HeaderMouseMove(const MouseEvent& rEvent)
{
    if (nDragColumnId == BROWSER_INVALIDID)
        return;
    // Computed from the start of the drag rather than from the last move, so clamping does not add
    // up. A width of 100 grabbed at x 250 becomes 80 at 230; at 100 it would be -50 and is held at
    // 4.
    int64_t nWidth = int64_t(nDragStartWidth) + rEvent.GetPosPixel().X() - nDragStartX;
    SetColumnWidth(nDragColumnId, uint32_t(std::clamp<int64_t>(nWidth, MIN_COLUMN_WIDTH, UINT32_MAX)));
}

void BrowseBox::HeaderMouseButtonUp(const MouseEvent& rEvent)
{
    if (nDragColumnId == BROWSER_INVALIDID)
        return;
    HeaderMouseMove(rEvent);
    uint16_t nId = nDragColumnId;
    // Cleared before ColumnResized, so the derived class is called with the drag already over.
    // That call comes once per drag, and not at all if the width ends as it began.
    nDragColumnId = BROWSER_INVALIDID;
    if (GetColumnWidth(nId) != nDragStartWidth)
        ColumnResized(nId);
}

void BrowseBox::RequestContextMenu(const Point& rDataPos, bool bFromMouse)
{
    Command(CommandEvent(rDataPos, COMMAND_CONTEXTMENU, bFromMouse));
}

void BrowseBox::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    bool bShift = rKey.IsShift();
    long nPage = GetVisibleRows();
    // Without a cursor, Down starts before the first row and so lands on row 0; the other keys
    // count from row 0.
    long nFrom = nCurRow == BROWSER_ENDOFSELECTION ? (rKey.GetCode() == KEY_DOWN ? -1 : 0) : nCurRow;
    switch (rKey.GetCode())
    {
    case KEY_DOWN: UserMoveCursor(nFrom + 1, bShift); break;
    case KEY_UP: UserMoveCursor(nFrom - 1, bShift); break;
    case KEY_HOME: UserMoveCursor(0, bShift); break;
    case KEY_END: UserMoveCursor(GetRowCount() - 1, bShift); break;
    case KEY_PAGEDOWN: UserMoveCursor(nFrom + nPage, bShift); break;
    case KEY_PAGEUP: UserMoveCursor(nFrom - nPage, bShift); break;
    case KEY_LEFT: ScrollColumns(-1); break;
    case KEY_RIGHT: ScrollColumns(1); break;
    case KEY_SPACE:
        if (IsMultiSelection() && nCurRow != BROWSER_ENDOFSELECTION)
        {
            UserToggle(nCurRow);
            nAnchorRow = nCurRow;
            Select();
        }
        break;
    case KEY_F1 + 9:
        if (bShift)
        {
            // With no cursor the first selected row places the menu. That call restarts the walk
            // NextSelectedRow relies on.
            long nRow = nCurRow == BROWSER_ENDOFSELECTION ? FirstSelectedRow() : nCurRow;
            long nVisible = std::max(0L, nRow - nTopRow);
            // The menu's place is kept near the view: a row above the top gives y 0, and one far
            // below gives the y just under the last whole row.
            RequestContextMenu(Point(0, int32_t(std::min(nVisible, nPage)) * GetDataRowHeight()), false);
            break;
        }
        Window::KeyInput(rEvent);
        break;
    default: Window::KeyInput(rEvent); break;
    }
}

Window& BrowseBox::GetScrollStrip() const
{
    return *pStrip;
}

Window& BrowseBox::GetHorzScrollStrip() const
{
    return *pHorzStrip;
}
