/*
 * Tests a BrowseBox from the outside: display events are posted to a headless backend, and the
 * box's answers, hook calls and pixels are compared with what should follow. TextBrowser supplies
 * the rows and records the hooks the box calls; the fixture builds a box, posts gestures and
 * drains the event loop so that their effects can be checked. The text lives in TextBrowser while
 * the box keeps the selection, so a test that changes rows alters aRows first and then tells the
 * box. The count of Select calls rises for changes by the user, not for those made by program.
 */
#include <pom/brwbox.hxx>

#include <qel/app.hxx>
#include <qel/color.hxx>
#include <qel/dialog.hxx>
#include <qel/headless.hxx>
#include <qel/loop.hxx>
#include <qel/timer.hxx>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
// A list of text rows, painting each cell's text and recording what the box asked for.
class TextBrowser : public BrowseBox
{
public:
    TextBrowser(Window* pParent, BrowserMode nMode) : BrowseBox(pParent, WB_BORDER | WB_CLIPCHILDREN, nMode) {}

    long GetRowCount() const override { return long(aRows.size()); }
    // The row stays current until the next call: PaintField is given a column id but no row and
    // takes the row from nSeekRow. False tells the box that there is no such row.
    bool SeekRow(long nRow) override
    {
        nSeekRow = nRow;
        return nRow < GetRowCount();
    }
    void PaintField(OutputDevice& rDev, const Rectangle& rRect, uint16_t nColumnId) const override
    {
        // The entries stand in the order of painting, which the tests compare. PaintField is
        // const, hence the mutable vector.
        aPainted.emplace_back(nSeekRow, nColumnId, rRect);
        // The column id is added to the row's text, so "beta" shows as "beta2" in column 2.
        rDev.DrawText(rRect.TopLeft(), String(aRows[size_t(nSeekRow)].c_str()) + String(uint16_t(nColumnId)));
    }
    void Select() override { ++nSelects; }
    void ColumnResized(uint16_t nId) override { aResized.push_back(nId); }
    void MouseButtonDown(const BrowserMouseEvent& rEvent) override
    {
        // Recorded first and then passed on, so the box still acts on the event as it would
        // without this class.
        aMouse.emplace_back(rEvent.GetRow(), rEvent.GetColumnId(), rEvent.GetClicks());
        BrowseBox::MouseButtonDown(rEvent);
    }
    void Command(const CommandEvent& rEvent) override
    {
        aCommands.push_back(rEvent);
        BrowseBox::Command(rEvent);
    }

    void AddRow(const std::string& rText)
    {
        aRows.push_back(rText);
        // The row is in aRows before the box hears of it, because GetRowCount and SeekRow answer
        // from there. The index is that of the new last row.
        RowInserted(long(aRows.size()) - 1);
    }

    std::vector<std::string> aRows;
    long nSeekRow = -1;
    mutable std::vector<std::tuple<long, uint16_t, Rectangle>> aPainted;
    int nSelects = 0;
    std::vector<uint16_t> aResized;
    std::vector<std::tuple<long, uint16_t, uint16_t>> aMouse;
    std::vector<CommandEvent> aCommands;
};

class Browse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend and the clock are in place before the first window is made, and TearDown
        // removes them after the last one is gone. The box goes before the window that is its
        // parent.
        SetDisplayBackend(&aBackend);
        SetTimerClock(&aClock);
        pMain = std::make_unique<WorkWindow>(nullptr);
        pMain->SetSizePixel(Size(400, 300));
    }
    void TearDown() override
    {
        pBox.reset();
        pMain.reset();
        SetTimerClock(nullptr);
        SetDisplayBackend(nullptr);
    }

    // Five rows and three columns (ids 1, 2, 3, 60 pixels each), shown.
    TextBrowser& MakeBox(BrowserMode nMode)
    {
        pBox = std::make_unique<TextBrowser>(pMain.get(), nMode);
        pBox->SetPosSizePixel(Point(10, 10), Size(300, 200));
        for (uint16_t nId = 1; nId <= 3; ++nId)
            pBox->InsertDataColumn(nId, String("Col") + String(nId), 60, nId);
        for (const char* p : {"alpha", "beta", "gamma", "delta", "epsilon"})
            pBox->AddRow(p);
        pBox->Show();
        pMain->Show();
        pMain->Update();
        // Key posts its events to the frame, so the data window needs the focus to receive them.
        // The box has been painted once by now, which is why tests clear aPainted before they look
        // at it.
        pBox->GetDataWindow().GrabFocus();
        return *pBox;
    }

    // Only queues the event; the windows see it when Drain runs, so several events can be posted
    // as one gesture. The position is in screen pixels.
    void Post(DisplayEventKind eKind, const Point& rScreen, uint16_t nButtons, uint16_t nClicks, uint16_t nModifier)
    {
        DisplayEvent e;
        e.eKind = eKind;
        e.nFrame = pMain->GetFrameId();
        e.aPos = rScreen;
        e.nButtons = nButtons;
        e.nClicks = nClicks;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
    }
    void Click(Window& rWin, const Point& rAt, uint16_t nModifier = 0, uint16_t nClicks = 1,
               uint16_t nButtons = MOUSE_LEFT)
    {
        Point p = rWin.OutputToScreenPixel(rAt);
        Post(DisplayEventKind::MouseButtonDown, p, nButtons, nClicks, nModifier);
        Post(DisplayEventKind::MouseButtonUp, p, nButtons, nClicks, nModifier);
        Drain();
    }
    // The middle of the cell of a row and column position, in the data window.
    Point Cell(long nRow, int nColumn)
    {
        // nColumn is a position on the screen, not an id. The sum holds for columns of 60 pixels
        // and an unscrolled box: Cell(3, 2) is x 150, three row heights and 3 pixels down.
        return Point(nColumn * 60 + 30, int32_t(nRow) * pBox->GetDataRowHeight() + 3);
    }
    void Key(uint16_t nCode, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::KeyInput;
        e.nFrame = pMain->GetFrameId();
        e.nKeyCode = nCode;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
        Drain();
    }
    void Drain()
    {
        // Repeats until ProcessOnce answers false, which also takes in events queued by the
        // handlers. The Update afterwards makes pixels and aPainted current.
        while (EventLoop::ProcessOnce(false))
        {
        }
        pMain->Update();
    }
    // Uses the box's own walk, whose place is kept in the box. A call between a test's
    // FirstSelectedRow and NextSelectedRow would lose that place.
    std::vector<long> Selected()
    {
        std::vector<long> a;
        for (long n = pBox->FirstSelectedRow(); n != BROWSER_ENDOFSELECTION; n = pBox->NextSelectedRow())
            a.push_back(n);
        return a;
    }

    HeadlessBackend aBackend;
    VirtualTimerClock aClock;
    Application aApp;
    std::unique_ptr<WorkWindow> pMain;
    std::unique_ptr<TextBrowser> pBox;
};

TEST_F(Browse, PaintsEveryVisibleCellThroughPaintFieldWithFrozenColumnsFirst)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    // Freezing moves column 3 to the front, so the ids stand in the order 3, 1, 2.
    rBox.FreezeColumn(3);
    ASSERT_EQ(rBox.ColCount(), 3);
    EXPECT_EQ(rBox.GetColumnId(0), 3);
    EXPECT_EQ(rBox.GetColumnId(1), 1);
    EXPECT_TRUE(rBox.IsFrozen(3));
    rBox.aPainted.clear();
    pMain->Update();

    int32_t nHeight = rBox.GetDataRowHeight();
    // One entry for each cell, row by row, at x 0, 60 and 120. A cell painted twice or in another
    // order fails the comparison.
    std::vector<std::tuple<long, uint16_t, Rectangle>> aExpected;
    for (long nRow = 0; nRow < 5; ++nRow)
    {
        int32_t nX = 0;
        for (uint16_t nId : {3, 1, 2})
        {
            aExpected.emplace_back(nRow, nId, Rectangle(Point(nX, int32_t(nRow) * nHeight), Size(60, nHeight)));
            nX += 60;
        }
    }
    EXPECT_EQ(rBox.aPainted, aExpected);

    // The text lands in the cell: ink in row 0's first cell, none right of the last column.
    Window& rData = rBox.GetDataWindow();
    // True as soon as one pixel of the rectangle, edges included, differs from the window colour.
    auto Ink = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        for (int32_t x = l; x <= r; ++x)
            for (int32_t y = t; y <= b; ++y)
                if (rData.GetPixelRGB(x, y) != GetColorNameRGB(COL_WINDOW))
                    return true;
        return false;
    };
    EXPECT_TRUE(Ink(0, 0, 59, nHeight - 1));
    // The columns end at 3 * 60 = 180, so x 185 is clear of them.
    EXPECT_FALSE(Ink(185, 0, 280, 5 * nHeight));

    // Scrolling sideways keeps the frozen column and moves the others.
    Key(KEY_RIGHT);
    // The number leaves out the frozen column: 1 means that column 1 has scrolled away and column
    // 2 follows the frozen one at x 60.
    EXPECT_EQ(rBox.GetFirstScrollColumn(), 1);
    EXPECT_EQ(rBox.GetHeaderRect(3).Left(), 0);
    EXPECT_EQ(rBox.GetHeaderRect(2).Left(), 60);
    EXPECT_TRUE(rBox.GetHeaderRect(1).IsEmpty());

    // Nothing is asked for rows that are gone.
    rBox.aRows.resize(2);
    // The data has shrunk already; this tells the box that three rows from index 2 on are gone.
    rBox.RowRemoved(2, 3);
    rBox.aPainted.clear();
    pMain->Update();
    for (const auto& r : rBox.aPainted)
        EXPECT_LT(std::get<0>(r), 2);
    // Without this check the loop above would also pass on an empty list.
    EXPECT_FALSE(rBox.aPainted.empty());
}

TEST_F(Browse, SelectedRowsShowHighlighted)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    Click(rBox.GetDataWindow(), Cell(1, 0));
    int32_t nHeight = rBox.GetDataRowHeight();
    // x 250 lies right of the columns, which end at 180, so the highlight has to reach beyond the
    // cells.
    EXPECT_EQ(rBox.GetDataWindow().GetPixelRGB(250, nHeight + 1), GetColorNameRGB(COL_HIGHLIGHT));
    EXPECT_EQ(rBox.GetDataWindow().GetPixelRGB(250, 1), GetColorNameRGB(COL_WINDOW));
}

TEST_F(Browse, SingleSelectionKeepsOneRowAndCallsSelectOnlyForTheUser)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    Window& rData = rBox.GetDataWindow();
    Click(rData, Cell(1, 0));
    Click(rData, Cell(3, 2), KEY_MOD1);   // Control changes nothing in single selection
    EXPECT_EQ(Selected(), std::vector<long>{3});
    EXPECT_EQ(rBox.nSelects, 2);
    Click(rData, Cell(3, 1));             // already the selection
    EXPECT_EQ(rBox.nSelects, 2);

    Key(KEY_DOWN);
    EXPECT_EQ(Selected(), std::vector<long>{4});
    Key(KEY_DOWN);                        // at the last row
    Key(KEY_HOME);
    EXPECT_EQ(Selected(), std::vector<long>{0});
    // Two clicks and the moves to rows 4 and 0 make four. The click on the selected row and the
    // key at the last row changed nothing and did not count.
    EXPECT_EQ(rBox.nSelects, 4);

    rBox.SelectRow(2, true, true);
    rBox.SelectRow(9);                    // no such row
    EXPECT_EQ(Selected(), std::vector<long>{2});
    rBox.SetNoSelection();
    EXPECT_EQ(rBox.GetSelectRowCount(), 0);
    EXPECT_EQ(rBox.FirstSelectedRow(), BROWSER_ENDOFSELECTION);
    EXPECT_EQ(rBox.nSelects, 4);

    // Below the last row: the event tells a row past the end and selects nothing.
    Click(rData, Point(30, 7 * rBox.GetDataRowHeight()));
    ASSERT_FALSE(rBox.aMouse.empty());
    // The hook gets the row that the pixel would belong to, 7, although there are five rows. A
    // handler has to compare it with GetRowCount before using it as an index.
    EXPECT_EQ(std::get<0>(rBox.aMouse.back()), 7);
    EXPECT_EQ(rBox.GetSelectRowCount(), 0);
}

TEST_F(Browse, MultipleSelectionByControlShiftAndSpace)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_MULTI);
    Window& rData = rBox.GetDataWindow();
    Click(rData, Cell(1, 0));
    Click(rData, Cell(3, 0), KEY_MOD1);
    EXPECT_EQ(Selected(), (std::vector<long>{1, 3}));
    Click(rData, Cell(0, 0), KEY_SHIFT);  // from the last clicked row
    EXPECT_EQ(Selected(), (std::vector<long>{0, 1, 2, 3}));
    Key(KEY_DOWN, KEY_SHIFT);             // the anchor stays at 3: the range shrinks to 1..3
    EXPECT_EQ(Selected(), (std::vector<long>{1, 2, 3}));
    // The cursor stands on row 1 after the key above, and Space toggles that row.
    Key(KEY_SPACE);
    EXPECT_EQ(Selected(), (std::vector<long>{2, 3}));
    Click(rData, Cell(3, 0), KEY_MOD1);
    EXPECT_EQ(Selected(), std::vector<long>{2});
    rBox.SelectRow(3);
    // Four clicks and two keys changed the selection; the SelectRow just before is not counted.
    EXPECT_EQ(rBox.nSelects, 6);

    // The walk backwards, and one that survives a change of the selection on the way.
    EXPECT_EQ(rBox.FirstSelectedRow(true), 3);
    EXPECT_EQ(rBox.NextSelectedRow(), 2);
    EXPECT_EQ(rBox.NextSelectedRow(), BROWSER_ENDOFSELECTION);
    rBox.SelectRow(4);
    EXPECT_EQ(rBox.FirstSelectedRow(), 2);
    // The walk stands on row 2. Taking that row out of the selection must neither end the walk nor
    // skip a row: 3 and 4 still follow.
    rBox.SelectRow(2, false);
    EXPECT_EQ(rBox.NextSelectedRow(), 3);
    EXPECT_EQ(rBox.NextSelectedRow(), 4);
    rBox.SelectRow(0, true, false);       // not expanding: the others go
    EXPECT_EQ(Selected(), std::vector<long>{0});

    rBox.SelectRow(3);
    rBox.SelectRow(4);
    // Rows 0, 3 and 4 are selected at this point. Single mode keeps one of them, and the test
    // leaves open which.
    rBox.SetMode(BROWSER_MODE_SINGLE);
    EXPECT_EQ(rBox.GetSelectRowCount(), 1);
    EXPECT_FALSE(rBox.IsMultiSelection());
}

TEST_F(Browse, DraggingAColumnBorderResizesItAndReportsIt)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    Window& rHeader = rBox.GetHeaderWindow();
    // Queues a press, one move halfway and the release at nTo, then drains, so the whole drag is
    // handled in one go.
    auto Drag = [&](int32_t nFrom, int32_t nTo) {
        Post(DisplayEventKind::MouseButtonDown, rHeader.OutputToScreenPixel(Point(nFrom, 4)), MOUSE_LEFT, 1, 0);
        Post(DisplayEventKind::MouseMove, rHeader.OutputToScreenPixel(Point((nFrom + nTo) / 2, 4)), MOUSE_LEFT, 1, 0);
        Post(DisplayEventKind::MouseButtonUp, rHeader.OutputToScreenPixel(Point(nTo, 4)), MOUSE_LEFT, 1, 0);
        Drain();
    };
    Drag(119, 159);                        // column 2's right border
    // Column 2 covered x 60 to 119. Moving its border by 40 makes it 100 wide and lets column 3
    // start at 160.
    EXPECT_EQ(rBox.GetColumnWidth(2), 100u);
    EXPECT_EQ(rBox.GetColumnWidth(1), 60u);
    EXPECT_EQ(rBox.aResized, std::vector<uint16_t>{2});
    EXPECT_EQ(rBox.GetHeaderRect(3).Left(), 160);
    Drag(59, -100);                        // never narrower than a few pixels
    // The drag asks for 60 - 159, less than nothing, and the width stops at 4. The report still
    // comes, once for the whole drag.
    EXPECT_EQ(rBox.GetColumnWidth(1), 4u);
    EXPECT_EQ(rBox.aResized, (std::vector<uint16_t>{2, 1}));

    // A width set by program is no user change; unknown columns answer 0.
    rBox.SetColumnWidth(3, 80);
    EXPECT_EQ(rBox.GetColumnWidth(3), 80u);
    EXPECT_EQ(rBox.aResized.size(), 2u);
    EXPECT_EQ(rBox.GetColumnWidth(42), 0u);

    // A double click on a title reaches MouseButtonDown as a header event of that column.
    Click(rHeader, Point(rBox.GetHeaderRect(2).Left() + 20, 4), 0, 2);
    ASSERT_FALSE(rBox.aMouse.empty());
    // A title belongs to no row, so the row is BROWSER_ENDOFSELECTION. The press was 20 pixels
    // into the column, away from the borders where a drag would resize.
    EXPECT_EQ(rBox.aMouse.back(), std::make_tuple(BROWSER_ENDOFSELECTION, uint16_t(2), uint16_t(2)));
}

TEST_F(Browse, ColumnsAreRefusedTwiceAndRemovedAll)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    // An id in use and the id 0 are both refused; the unchanged count is how the test sees it.
    rBox.InsertDataColumn(2, String("again"), 10);
    rBox.InsertDataColumn(0, String("no id"), 10);
    EXPECT_EQ(rBox.ColCount(), 3);
    rBox.FreezeColumn(2);
    rBox.InsertDataColumn(9, String("front"), 10, 0);   // never before a frozen column
    // Position 0 was asked for, but the frozen column 2 holds it, so the new column lands at 1.
    EXPECT_EQ(rBox.GetColumnPos(9), 1);
    EXPECT_EQ(rBox.GetColumnTitle(9), String("front"));
    rBox.RemoveColumns();
    EXPECT_EQ(rBox.ColCount(), 0);
    rBox.aPainted.clear();
    rBox.Invalidate();
    pMain->Update();
    // The five rows are still there, but without columns there is no cell to ask for.
    // RemoveColumns takes the frozen column too.
    EXPECT_TRUE(rBox.aPainted.empty());
}

TEST_F(Browse, InsertedAndRemovedRowsMoveTheSelection)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_MULTI);
    rBox.SelectRow(1);
    rBox.SelectRow(3);
    rBox.aRows.insert(rBox.aRows.begin(), "zeta");
    // One row came in at 0, so the selected rows 1 and 3 move with their data to 2 and 4.
    rBox.RowInserted(0, 1, true);
    EXPECT_EQ(Selected(), (std::vector<long>{2, 4}));
    rBox.aRows.erase(rBox.aRows.begin() + 2);
    // Row 2 was selected and is gone, so its selection goes with it, while the one on row 4 moves
    // to 3.
    rBox.RowRemoved(2, 1, true);
    EXPECT_EQ(Selected(), std::vector<long>{3});
    // Names the base class to get past the override, which counts aRows. Its answer has followed
    // the two notices: 5 + 1 - 1.
    EXPECT_EQ(rBox.BrowseBox::GetRowCount(), 5);

    // Paints whatever the row changes left pending, so the one entry found below comes from
    // RowModified.
    pMain->Update();
    rBox.aPainted.clear();
    rBox.RowModified(3, 2);
    pMain->Update();
    ASSERT_EQ(rBox.aPainted.size(), 1u);
    EXPECT_EQ(std::get<0>(rBox.aPainted[0]), 3);
    EXPECT_EQ(std::get<1>(rBox.aPainted[0]), 2);

    rBox.aRows.clear();
    rBox.Clear();
    EXPECT_EQ(rBox.GetSelectRowCount(), 0);
    EXPECT_EQ(rBox.BrowseBox::GetRowCount(), 0);
    Key(KEY_DOWN);                         // nothing to move to
    EXPECT_EQ(rBox.nSelects, 0);
}

TEST_F(Browse, ContextCommandFromTheRightButtonAndShiftF10)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_MULTI);
    Window& rData = rBox.GetDataWindow();
    Click(rData, Cell(0, 0));
    Click(rData, Cell(1, 0), KEY_MOD1);
    // On a selected row the selection stays as it is.
    Click(rData, Cell(1, 1), 0, 1, MOUSE_RIGHT);
    ASSERT_EQ(rBox.aCommands.size(), 1u);
    EXPECT_EQ(rBox.aCommands[0].GetCommand() & COMMAND_CONTEXTMENU, COMMAND_CONTEXTMENU);
    // The click was posted in screen pixels; the command gives the position back in those of the
    // data window.
    EXPECT_EQ(rBox.aCommands[0].GetMousePosPixel(), Cell(1, 1));
    EXPECT_TRUE(rBox.aCommands[0].IsMouseEvent());
    EXPECT_EQ(Selected(), (std::vector<long>{0, 1}));
    // On another row it becomes the selection first.
    Click(rData, Cell(4, 0), 0, 1, MOUSE_RIGHT);
    EXPECT_EQ(Selected(), std::vector<long>{4});
    // The two left clicks and the right click on row 4 changed the selection. The right click on
    // row 1 did not, as that row was selected.
    EXPECT_EQ(rBox.nSelects, 3);
    ASSERT_EQ(rBox.aCommands.size(), 2u);

    // KEY_F1 + 9 is F10. The request has no mouse position, so it carries the top left corner of
    // the selected row 4.
    Key(KEY_F1 + 9, KEY_SHIFT);
    ASSERT_EQ(rBox.aCommands.size(), 3u);
    EXPECT_FALSE(rBox.aCommands[2].IsMouseEvent());
    EXPECT_EQ(rBox.aCommands[2].GetMousePosPixel(), Point(0, 4 * rBox.GetDataRowHeight()));
    // The right button never reaches the mouse hook.
    EXPECT_EQ(rBox.aMouse.size(), 2u);
}
}

namespace
{
TEST_F(Browse, RowsThatDoNotFitArePagedByTheStripAndTheKeys)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    Window& rStrip = rBox.GetScrollStrip();
    EXPECT_FALSE(rStrip.IsVisible());
    // Together with the first five this makes 45 rows, the last one being row 44.
    for (int i = 0; i < 40; ++i)
        rBox.AddRow("row" + std::to_string(i));
    pMain->Update();
    ASSERT_TRUE(rStrip.IsVisible());
    long nPage = rBox.GetVisibleRows();
    ASSERT_LT(nPage, 45);
    // The strip takes its width from the rows, while the header spans both.
    EXPECT_EQ(rBox.GetDataWindow().GetOutputSizePixel().Width() + rStrip.GetOutputSizePixel().Width(),
              rBox.GetHeaderWindow().GetOutputSizePixel().Width());

    Size aStrip = rStrip.GetOutputSizePixel();
    rBox.aPainted.clear();
    // With row 0 on top, a press just above the strip's lower end is below the thumb and moves a
    // page down. Rows 0 to nPage - 1 were showing, so nPage comes to the top and is painted first.
    Click(rStrip, Point(aStrip.Width() / 2, aStrip.Height() - 2));
    EXPECT_EQ(rBox.GetTopRow(), nPage);
    ASSERT_FALSE(rBox.aPainted.empty());
    EXPECT_EQ(std::get<0>(rBox.aPainted.front()), nPage);
    Click(rStrip, Point(aStrip.Width() / 2, 1));
    EXPECT_EQ(rBox.GetTopRow(), 0);

    // The cursor keys bring the selected row into view.
    Key(KEY_END);
    EXPECT_EQ(Selected(), std::vector<long>{44});
    // Row 44 becomes the last one shown, which puts 45 - nPage at the top.
    EXPECT_EQ(rBox.GetTopRow(), 45 - nPage);
    Key(KEY_PAGEUP);
    EXPECT_EQ(Selected(), std::vector<long>{44 - nPage});

    // Rows the data lost without a word are never answered as selected.
    rBox.SelectRow(2);
    rBox.aRows.resize(2);
    // RowRemoved was not called here. Row 2 lies past the two rows that are left, so it no longer
    // counts as selected.
    EXPECT_EQ(rBox.GetSelectRowCount(), 0);
    EXPECT_EQ(rBox.FirstSelectedRow(), BROWSER_ENDOFSELECTION);
    // The layout catches up with the next painting: two rows fit, so the strip goes and the top
    // row returns to 0.
    rBox.Invalidate();
    pMain->Update();
    EXPECT_FALSE(rStrip.IsVisible());
    EXPECT_EQ(rBox.GetTopRow(), 0);
}
}

namespace
{
TEST_F(Browse, TheWheelAndTheThumbsScrollRowsAndColumnsWithoutSelecting)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    Window& rRows = rBox.GetScrollStrip();
    Window& rColumns = rBox.GetHorzScrollStrip();
    Window& rData = rBox.GetDataWindow();
    EXPECT_FALSE(rColumns.IsVisible()) << "three columns of 60 fit";
    for (int i = 0; i < 40; ++i)
        rBox.AddRow("row" + std::to_string(i));
    // Eight columns of 60 need 480 pixels in a box 300 wide, so the columns' strip has to appear.
    for (uint16_t nId = 4; nId <= 8; ++nId)
        rBox.InsertDataColumn(nId, String("Col") + String(nId), 60);
    rBox.FreezeColumn(1);
    rBox.SelectRow(1);
    Drain();
    ASSERT_TRUE(rColumns.IsVisible());
    ASSERT_TRUE(rRows.IsVisible());
    // The columns' strip lies under the rows, as wide as they are.
    EXPECT_EQ(rColumns.GetOutputSizePixel().Width(), rData.GetOutputSizePixel().Width());
    EXPECT_EQ(rColumns.GetPosPixel().Y(), rData.GetPosPixel().Y() + rData.GetOutputSizePixel().Height());
    // The highest top row, at which the last of the 45 rows ends the page.
    long nMaxTop = 45 - rBox.GetVisibleRows();

    auto Wheel = [&](int16_t nDelta, uint16_t nModifier, bool bSideways) {
        DisplayEvent e;
        e.eKind = DisplayEventKind::Wheel;
        e.nFrame = pMain->GetFrameId();
        e.aPos = rData.OutputToScreenPixel(Point(100, 20));
        e.nWheelDelta = nDelta;
        e.nModifier = nModifier;
        e.bWheelHorizontal = bSideways;
        aBackend.PostEvent(e);
        Drain();
    };
    Wheel(1, 0, false);
    // One wheel step is three rows. The two steps back would lead to -3, and the top row stops at
    // 0.
    EXPECT_EQ(rBox.GetTopRow(), 3);
    Wheel(-1, 0, false);
    Wheel(-1, 0, false);
    EXPECT_EQ(rBox.GetTopRow(), 0);
    // Shift turns the upright wheel sideways, one column a step. A wheel that reports itself as
    // horizontal does the same without Shift.
    Wheel(1, KEY_SHIFT, false);
    EXPECT_EQ(rBox.GetFirstScrollColumn(), 1);
    EXPECT_EQ(rBox.GetTopRow(), 0);
    Wheel(-1, 0, true);
    EXPECT_EQ(rBox.GetFirstScrollColumn(), 0);

    // The rows' thumb, taken in its middle and dragged past the bottom, then back up.
    auto Drag = [&](Window& rStrip, const Point& rFrom, const Point& rTo) {
        Post(DisplayEventKind::MouseButtonDown, rStrip.OutputToScreenPixel(rFrom), MOUSE_LEFT, 1, 0);
        Post(DisplayEventKind::MouseMove, rStrip.OutputToScreenPixel(rTo), MOUSE_LEFT, 1, 0);
        Post(DisplayEventKind::MouseButtonUp, rStrip.OutputToScreenPixel(rTo), MOUSE_LEFT, 1, 0);
        Drain();
    };
    Size aRows = rRows.GetOutputSizePixel();
    // The thumb is at the upper end, so a press at y 4 takes hold of it. The move to 5000 is far
    // past the strip, and the top row stops at its highest value.
    Drag(rRows, Point(aRows.Width() / 2, 4), Point(aRows.Width() / 2, 5000));
    EXPECT_EQ(rBox.GetTopRow(), nMaxTop);
    Drag(rRows, Point(aRows.Width() / 2, aRows.Height() - 4), Point(aRows.Width() / 2, -5000));
    EXPECT_EQ(rBox.GetTopRow(), 0);

    // The columns' thumb dragged to the right end shows the last column whole; the frozen one
    // stays first.
    Size aColumns = rColumns.GetOutputSizePixel();
    Drag(rColumns, Point(4, aColumns.Height() / 2), Point(5000, aColumns.Height() / 2));
    Rectangle aLast = rBox.GetFieldRect(0, 8);
    ASSERT_FALSE(aLast.IsEmpty());
    EXPECT_LE(aLast.Right(), rData.GetOutputSizePixel().Width());
    EXPECT_EQ(rBox.GetFieldRect(0, 1).Left(), 0);
    // Column 2 is the first to scroll away, and a column out of view has an empty rectangle.
    EXPECT_TRUE(rBox.GetFieldRect(0, 2).IsEmpty());
    Drag(rColumns, Point(aColumns.Width() - 4, aColumns.Height() / 2), Point(-5000, aColumns.Height() / 2));
    EXPECT_EQ(rBox.GetFirstScrollColumn(), 0);
    // A press right of the thumb moves a page of columns: those that showed whole.
    Click(rColumns, Point(aColumns.Width() - 2, aColumns.Height() / 2));
    // The frozen column and three others take 4 * 60 = 240 pixels. A fourth would need 300, the
    // width of the whole box, part of which the rows' strip takes.
    EXPECT_EQ(rBox.GetFirstScrollColumn(), 3);

    // Row 1 was selected by program at the start; none of the scrolling moved the selection or
    // called Select.
    EXPECT_EQ(Selected(), std::vector<long>{1});
    EXPECT_EQ(rBox.nSelects, 0);

    // Back to columns that fit: the strip goes, the rows get its room.
    for (uint16_t nId = 4; nId <= 8; ++nId)
        rBox.RemoveColumn(nId);
    rBox.ScrollColumns(-10);
    Drain();
    EXPECT_FALSE(rColumns.IsVisible());
    EXPECT_EQ(rData.GetPosPixel().Y() + rData.GetOutputSizePixel().Height(),
              rRows.GetPosPixel().Y() + rRows.GetOutputSizePixel().Height());
}
}

namespace
{
TEST_F(Browse, NothingIsPaintedWhileUpdatingIsOff)
{
    TextBrowser& rBox = MakeBox(BROWSER_MODE_SINGLE);
    rBox.SetUpdateMode(false);
    EXPECT_FALSE(rBox.GetUpdateMode());
    rBox.aPainted.clear();
    rBox.RemoveColumns();
    rBox.InsertDataColumn(7, String("Only"), 200, 1);
    rBox.Invalidate();
    pMain->Update();
    // The columns were replaced and a repaint was asked for, yet no cell is painted while the mode
    // is off.
    EXPECT_TRUE(rBox.aPainted.empty());
    rBox.SetUpdateMode(true);
    pMain->Update();
    // No new Invalidate follows the switch, and still the whole box is painted: five rows of one
    // column, each with the new id 7.
    ASSERT_EQ(rBox.aPainted.size(), 5u);
    for (const auto& r : rBox.aPainted)
        EXPECT_EQ(std::get<1>(r), 7);
}
}
