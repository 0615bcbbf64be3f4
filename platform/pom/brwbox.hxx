#ifndef POM_BRWBOX_HXX
#define POM_BRWBOX_HXX

#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include <tulk/string.hxx>
#include <qel/event.hxx>
#include <qel/scrollbar.hxx>
#include <qel/window.hxx>
#include <pom/cmdevt.hxx>

// Browse modes are bits.
typedef uint32_t BrowserMode;
constexpr BrowserMode BROWSER_MULTISELECTION = 0x0002;   // any number of rows may be selected
constexpr BrowserMode BROWSER_HIGHLIGHTROWS = 0x0008;    // selected rows show highlighted
constexpr BrowserMode BROWSER_MODE_SINGLE = BROWSER_HIGHLIGHTROWS;                            // 8
constexpr BrowserMode BROWSER_MODE_MULTI = BROWSER_HIGHLIGHTROWS | BROWSER_MULTISELECTION;   // 10

// "No row": the answer of FirstSelectedRow/NextSelectedRow at the end, and the row of a mouse
// event on the column header.
constexpr long BROWSER_ENDOFSELECTION = -1;
constexpr uint16_t BROWSER_HEADERBAR_APPEND = 0xFFFF;
constexpr uint16_t BROWSER_INVALIDID = 0;
// RowModified for every column of the row.
constexpr uint16_t BROWSER_ALLCOLUMNS = 0xFFFF;

class BrowseBox;

// A mouse event on the browse box, with the cell under the pointer. The row is
// BROWSER_ENDOFSELECTION on the column header, and at or beyond the row count below the last
// row; the column id is BROWSER_INVALIDID right of the last column. The position is in the
// pixels of the window that was hit (the header or the data window).
class BrowserMouseEvent : public MouseEvent
{
public:
    BrowserMouseEvent(const MouseEvent& rEvent, long nEventRow, uint16_t nEventColumnId, Window* pEventWindow)
        : MouseEvent(rEvent), nRow(nEventRow), nColumnId(nEventColumnId), pWindow(pEventWindow) {}

    long GetRow() const { return nRow; }
    uint16_t GetColumnId() const { return nColumnId; }
    Window* GetWindow() const { return pWindow; }

private:
    long nRow;
    uint16_t nColumnId;
    Window* pWindow;
};

// A table of rows and columns whose cells the derived class paints on demand: for each visible
// row the box calls SeekRow and then PaintField once per visible column. The derived class
// owns the data; it answers GetRowCount and tells the box of changes (RowInserted, RowRemoved,
// RowModified, Clear). The base GetRowCount answers the count those calls keep.
//
// Columns carry a nonzero id, a title and a width in pixels; frozen columns stay at the left
// while the others scroll sideways. The title bar above the rows shows the titles; dragging a
// column's right border there changes its width and then calls ColumnResized.
//
// Selection by program (SelectRow, SetNoSelection) calls nothing; the user's selection by mouse
// or keys calls Select when it changed. Mouse: a click selects the row under the pointer; with
// multiple selection Control+click toggles it and Shift+click selects the range from the last
// clicked row. Keys: Up, Down, Home, End, Page Up, Page Down move (Shift extends in multiple
// selection), Space toggles the row at the cursor, Left and Right scroll the columns, Shift+F10
// asks for the context menu. The right button asks for it too, after selecting the row under
// the pointer when it was not selected. A strip at the right scrolls rows that do not fit, a
// strip at the bottom the columns that do not (a press beside the thumb moves a page, the
// thumb can be dragged); the wheel scrolls three rows a notch, sideways one column. Scrolling
// never changes the selection.
class BrowseBox : public Window
{
public:
    BrowseBox(Window* pParent, WinBits nBits = 0, BrowserMode nMode = BROWSER_MODE_SINGLE);
    ~BrowseBox() override;

    void SetMode(BrowserMode nNewMode);
    BrowserMode GetMode() const { return nMode; }
    bool IsMultiSelection() const { return (nMode & BROWSER_MULTISELECTION) != 0; }

    // The derived class's data.
    virtual long GetRowCount() const;
    // Picks the row the following PaintField calls paint; answers whether it exists.
    virtual bool SeekRow(long nRow);
    virtual void PaintField(OutputDevice& rDev, const Rectangle& rRect, uint16_t nColumnId) const;
    // The user changed the selection.
    virtual void Select();
    // The user changed the column's width.
    virtual void ColumnResized(uint16_t nColumnId);
    // The user pressed a mouse button over the header or the rows; the base selects.
    virtual void MouseButtonDown(const BrowserMouseEvent& rEvent);
    // The base does nothing.
    virtual void Command(const CommandEvent& rEvent);
    using Window::MouseButtonDown;

    // Columns. An id of 0 or one already there is refused; a position past the last column
    // appends.
    void InsertDataColumn(uint16_t nId, const String& rTitle, uint32_t nWidth,
                          uint16_t nPos = BROWSER_HEADERBAR_APPEND);
    // A frozen column moves behind the columns already frozen.
    void FreezeColumn(uint16_t nId, bool bFreeze = true);
    bool IsFrozen(uint16_t nId) const;
    void RemoveColumn(uint16_t nId);
    void RemoveColumns();
    uint16_t ColCount() const { return uint16_t(aColumns.size()); }
    // In display order; BROWSER_INVALIDID past the end.
    uint16_t GetColumnId(uint16_t nPos) const;
    // BROWSER_HEADERBAR_APPEND when there is no such column.
    uint16_t GetColumnPos(uint16_t nId) const;
    String GetColumnTitle(uint16_t nId) const;
    // 0 for an unknown column.
    uint32_t GetColumnWidth(uint16_t nId) const;
    // Calls no ColumnResized: that is for the user's changes.
    void SetColumnWidth(uint16_t nId, uint32_t nWidth);
    // The first scrolling column shown after the frozen ones (a position among the others).
    uint16_t GetFirstScrollColumn() const { return nFirstScrollCol; }
    void ScrollColumns(int32_t nColumns);
    // The column's cell in the data window's pixels (empty when not shown).
    Rectangle GetFieldRect(long nRow, uint16_t nColumnId) const;
    // The column's area in the header's pixels (empty when not shown).
    Rectangle GetHeaderRect(uint16_t nColumnId) const;

    // Selection. A row at or past the count is not selected; in single selection selecting a
    // row deselects the other one; bExpand false deselects every other row first.
    void SelectRow(long nRow, bool bSelect = true, bool bExpand = true);
    void SetNoSelection();
    bool IsRowSelected(long nRow) const;
    long GetSelectRowCount() const;
    // In row order, or from the last one backwards with bInverse; BROWSER_ENDOFSELECTION after
    // the last.
    long FirstSelectedRow(bool bInverse = false);
    long NextSelectedRow();
    // The row with the keyboard cursor, BROWSER_ENDOFSELECTION without one.
    long GetCurRow() const { return nCurRow; }
    void GoToRow(long nRow);

    // Rows. Selected rows move with the rows around them.
    void RowInserted(long nRow, long nCount = 1, bool bDoPaint = true);
    void RowRemoved(long nRow, long nCount = 1, bool bDoPaint = true);
    void RowModified(long nRow, uint16_t nColumnId = BROWSER_ALLCOLUMNS);
    void Clear();
    long GetTopRow() const { return nTopRow; }
    void SetTopRow(long nRow);
    void MakeRowVisible(long nRow);
    // How many rows fit in the data window.
    long GetVisibleRows() const;
    int32_t GetDataRowHeight() const;
    // The row under a point of the data window: at or past GetRowCount below the last row.
    long GetRowAtYPosPixel(int32_t nY) const;
    // The column under a point of the data window or the header, BROWSER_INVALIDID when none.
    uint16_t GetColumnAtXPosPixel(int32_t nX) const;

    void SetUpdateMode(bool bUpdate);
    bool GetUpdateMode() const { return IsUpdateMode(); }
    void Invalidate();
    Window& GetDataWindow() const;
    Window& GetHeaderWindow() const;
    // Beside the data window while not every row fits.
    Window& GetScrollStrip() const;

    // Below the data window while the columns are wider than it.
    Window& GetHorzScrollStrip() const;

    void Resize() override;
    void Paint(const Rectangle& rRect) override;
    void KeyInput(const KeyEvent& rEvent) override;
    bool Wheel(const WheelEvent& rEvent) override;
    bool IsTabStop() const override { return true; }

private:
    friend class BrowserDataWin;
    friend class BrowserHeader;
    friend class BrowserScrollStrip;
    struct Column
    {
        uint16_t nId;
        String aTitle;
        uint32_t nWidth;
        bool bFrozen;
    };

    void ArrangeChildren();
    void UpdateScrollStrip();
    bool ColumnsOverflow(int32_t nDataWidth) const;
    // The rows' strip counts rows; the columns' strip counts pixels of the scrolling columns.
    ScrollBarGeometry GetScrollBar(const Window& rStrip) const;
    int32_t ScrolledColumnsWidth(uint16_t nFirst) const;
    uint16_t ColumnAtScrollOffset(int64_t nOffset) const;
    uint16_t GetScrollingColumnCount() const;
    void PaintStrip(Window& rStrip);
    void StripMouseButtonDown(Window& rStrip, const MouseEvent& rEvent);
    void StripMouseMove(Window& rStrip, const MouseEvent& rEvent);
    void StripMouseButtonUp(const MouseEvent& rEvent);
    void ScrollByStrip(const Window& rStrip, int64_t nPos);
    void InvalidateRow(long nRow);
    void InvalidateAll();
    // The columns in display order with their x position, as far as the window is wide.
    struct Placed
    {
        const Column* pColumn;
        int32_t nX;
    };
    std::vector<Placed> GetPlacedColumns() const;
    void PaintData(Window& rData, const Rectangle& rArea);
    void PaintHeader(Window& rHeader);
    void DataMouseButtonDown(Window& rData, const MouseEvent& rEvent);
    void HeaderMouseButtonDown(Window& rHeader, const MouseEvent& rEvent);
    void HeaderMouseMove(const MouseEvent& rEvent);
    void HeaderMouseButtonUp(const MouseEvent& rEvent);
    // The user's moves; they answer whether the selection changed.
    bool UserSelectOnly(long nRow);
    bool UserToggle(long nRow);
    bool UserSelectRange(long nFrom, long nTo);
    void UserMoveCursor(long nRow, bool bExtend);
    void RequestContextMenu(const Point& rDataPos, bool bFromMouse);
    long ClampRow(long nRow) const;
    void DropVanishedRows();

    std::unique_ptr<Window> pHeader;
    std::unique_ptr<Window> pData;
    std::unique_ptr<Window> pStrip;
    std::unique_ptr<Window> pHorzStrip;
    ScrollThumbDrag aThumbDrag;
    std::vector<Column> aColumns;
    BrowserMode nMode;
    long nRowCount = 0;
    std::set<long> aSelection;
    long nSelWalkRow = BROWSER_ENDOFSELECTION;   // the row the walk answered last
    bool bSelWalkInverse = false;
    long nCurRow = BROWSER_ENDOFSELECTION;
    long nAnchorRow = BROWSER_ENDOFSELECTION;
    long nTopRow = 0;
    uint16_t nFirstScrollCol = 0;
    // Dragging a column border in the header.
    uint16_t nDragColumnId = BROWSER_INVALIDID;
    int32_t nDragStartX = 0;
    uint32_t nDragStartWidth = 0;
};

#endif
