#include <qel/lstbox.hxx>
#include <qel/selectfloat.hxx>

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int32_t STRIP_WIDTH = 14;
constexpr int32_t TEXT_INDENT = 3;
constexpr int32_t DROP_BUTTON_WIDTH = 16;
constexpr int32_t WHEEL_LINES = 3;
}

ListBox::ListBox(Window* pParent, WinBits nStyle) : ListBox(pParent, nStyle, "listbox", false)
{
}

ListBox::ListBox(Window* pParent, const ResId& rResId) : ListBox(pParent, rResId, "listbox", false)
{
}

ListBox::ListBox(Window* pParent, WinBits nStyle, const char* pResKind, bool bMultiSelection)
    : Control(pParent, nStyle, pResKind), bMulti(bMultiSelection)
{
    SetBackgroundBrush(Brush(Color(COL_WINDOW)));
}

ListBox::ListBox(Window* pParent, const ResId& rResId, const char* pResKind, bool bMultiSelection)
    : Control(pParent, rResId, pResKind), bMulti(bMultiSelection)
{
    SetBackgroundBrush(Brush(Color(COL_WINDOW)));
    ReadResource();
}

void ListBox::ReadResource()
{
    const ResNode& r = GetResNode();
    if (r.HasFlag("dropdown"))
        SetStyle(GetStyle() | WB_DROPDOWN);
    for (const ResNode* p : r.GetAttrs("entry"))
        InsertEntry(String(p->aArgs.empty() ? "" : p->aArgs[0].c_str()));
    for (const ResNode* p : r.GetAttrs("select"))
    {
        long n = p->aArgs.empty() ? -1 : std::strtol(p->aArgs[0].c_str(), nullptr, 0);
        if (n >= 0 && n < long(aEntries.size()))
            SelectEntryPos(uint16_t(n));
    }
}

// --- entries ----------------------------------------------------------------------------------------

uint16_t ListBox::InsertEntry(const String& rText, uint16_t nPos)
{
    // LISTBOX_APPEND can never be a position, so a full list takes no more.
    if (aEntries.size() >= LISTBOX_APPEND)
        return LISTBOX_ENTRY_NOTFOUND;
    // LISTBOX_APPEND lies beyond every size that gets this far, so it lands at the end like any
    // other position past it.
    if (nPos > aEntries.size())
        nPos = uint16_t(aEntries.size());
    aEntries.insert(aEntries.begin() + nPos, rText);
    aSelected.insert(aSelected.begin() + nPos, false);
    // The cursor stays with its entry, not its number: from 2, an insertion at 2 or before moves
    // it to 3.
    if (nCursor != LISTBOX_ENTRY_NOTFOUND && nCursor >= nPos)
        ++nCursor;
    if (nAnchor != LISTBOX_ENTRY_NOTFOUND && nAnchor >= nPos)
        ++nAnchor;
    Invalidate();
    return nPos;
}

void ListBox::RemoveEntry(const String& rText)
{
    uint16_t nPos = GetEntryPos(rText);
    if (nPos != LISTBOX_ENTRY_NOTFOUND)
        RemoveEntry(nPos);
}

void ListBox::RemoveEntry(uint16_t nPos)
{
    if (nPos >= aEntries.size())
        return;
    aEntries.erase(aEntries.begin() + nPos);
    aSelected.erase(aSelected.begin() + nPos);
    // A mark past the removed entry moves up with its own entry; a mark on it passes to the entry
    // that takes the place, or to the new last one. With 5 entries and the mark at 4, removing
    // either 4 or 2 leaves it at 3. It must run after the erase, because it uses the new size.
    auto Shift = [nPos, this](uint16_t& r) {
        if (r == LISTBOX_ENTRY_NOTFOUND || r < nPos)
            return;
        if (r == nPos)
            r = aEntries.empty() ? LISTBOX_ENTRY_NOTFOUND : std::min<uint16_t>(nPos, uint16_t(aEntries.size() - 1));
        else
            --r;
    };
    Shift(nCursor);
    Shift(nAnchor);
    if (nTop >= aEntries.size())
        nTop = aEntries.empty() ? 0 : uint16_t(aEntries.size() - 1);
    Invalidate();
}

void ListBox::Clear()
{
    aEntries.clear();
    aSelected.clear();
    nTop = 0;
    nCursor = nAnchor = LISTBOX_ENTRY_NOTFOUND;
    Invalidate();
}

String ListBox::GetEntry(uint16_t nPos) const
{
    return nPos < aEntries.size() ? aEntries[nPos] : String();
}

uint16_t ListBox::GetEntryPos(const String& rText) const
{
    for (size_t i = 0; i < aEntries.size(); ++i)
        if (aEntries[i] == rText)
            return uint16_t(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

// --- selection --------------------------------------------------------------------------------------

void ListBox::SelectEntryPos(uint16_t nPos, bool bSelect)
{
    if (nPos >= aEntries.size())
    {
        // In a single list an unknown position, such as the one SelectEntry gets for a text that
        // isn't there, clears the selection; a multiple list stays as it is.
        if (!bMulti && bSelect)
            SetNoSelection();
        return;
    }
    if (bSelect && !bMulti)
        std::fill(aSelected.begin(), aSelected.end(), false);
    aSelected[nPos] = bSelect;
    if (bSelect)
    {
        nCursor = nAnchor = nPos;
        MakeVisible(nPos);
    }
    Invalidate();
}

void ListBox::SelectEntry(const String& rText, bool bSelect)
{
    SelectEntryPos(GetEntryPos(rText), bSelect);
}

void ListBox::SetNoSelection()
{
    // Cursor and anchor stay, so the arrow keys go on from the same entry.
    std::fill(aSelected.begin(), aSelected.end(), false);
    Invalidate();
}

uint16_t ListBox::GetSelectEntryPos(uint16_t nIndex) const
{
    // nIndex counts down on selected entries alone, because && stops at an unselected one. With 1
    // and 4 selected and nIndex 1, entry 1 lowers it to 0 and entry 4 is the answer.
    for (size_t i = 0; i < aSelected.size(); ++i)
        if (aSelected[i] && nIndex-- == 0)
            return uint16_t(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

String ListBox::GetSelectEntry(uint16_t nIndex) const
{
    return GetEntry(GetSelectEntryPos(nIndex));
}

uint16_t ListBox::GetSelectEntryCount() const
{
    return uint16_t(std::count(aSelected.begin(), aSelected.end(), true));
}

bool ListBox::IsEntryPosSelected(uint16_t nPos) const
{
    return nPos < aSelected.size() && aSelected[nPos];
}

void ListBox::Select()
{
    aSelectHdl.Call(this);
}

void ListBox::DoubleClick()
{
    aDoubleClickHdl.Call(this);
}

// --- geometry and scrolling -------------------------------------------------------------------------

int32_t ListBox::GetLineHeight() const
{
    return GetTextHeight() + 2;
}

uint16_t ListBox::GetVisibleLineCount() const
{
    if (IsDropDown())
        return 1;
    int32_t nInner = GetOutputSizePixel().Height() - 2;
    return uint16_t(std::max<int32_t>(1, nInner / GetLineHeight()));
}

bool ListBox::HasScrollStrip() const
{
    return !IsDropDown() && aEntries.size() > GetVisibleLineCount();
}

Rectangle ListBox::GetStripRect() const
{
    Size s = GetOutputSizePixel();
    return Rectangle(Point(s.Width() - STRIP_WIDTH, 0), Size(STRIP_WIDTH, s.Height()));
}

Rectangle ListBox::GetTrackRect() const
{
    Rectangle aStrip = GetStripRect();
    return Rectangle(Point(aStrip.Left(), aStrip.Top() + STRIP_WIDTH),
                     Size(STRIP_WIDTH, std::max<int32_t>(0, aStrip.GetHeight() - 2 * STRIP_WIDTH)));
}

ScrollBarGeometry ListBox::GetScrollBar() const
{
    return ScrollBarGeometry(GetTrackRect().GetHeight(), int64_t(aEntries.size()), GetVisibleLineCount(), nTop);
}

Rectangle ListBox::GetDropButtonRect() const
{
    Size s = GetOutputSizePixel();
    return Rectangle(Point(s.Width() - DROP_BUTTON_WIDTH, 0), Size(DROP_BUTTON_WIDTH, s.Height()));
}

void ListBox::SetTopEntry(uint16_t nPos)
{
    // Stops where the last entry sits on the last row: 20 entries and 6 rows allow a top of 14 at
    // most. Callers may therefore pass a position that is too large.
    uint16_t nVisible = GetVisibleLineCount();
    uint16_t nMaxTop = aEntries.size() > nVisible ? uint16_t(aEntries.size() - nVisible) : 0;
    nPos = std::min(nPos, nMaxTop);
    if (nPos != nTop)
    {
        nTop = nPos;
        Invalidate();
    }
}

void ListBox::MakeVisible(uint16_t nPos)
{
    // Scrolls no further than needed. With 6 rows and a top of 0, entry 8 gives 8 - 6 + 1 = 3, so
    // 3 to 8 show.
    uint16_t nVisible = GetVisibleLineCount();
    if (nPos < nTop)
        SetTopEntry(nPos);
    else if (nPos >= nTop + nVisible)
        SetTopEntry(uint16_t(nPos - nVisible + 1));
}

// --- painting ---------------------------------------------------------------------------------------

void ListBox::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    if (s.Width() < 3 || s.Height() < 3)
        return;
    if (IsDropDown())
    {
        PaintDropDown();
        return;
    }
    bool bEnabled = IsInputEnabled();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(bEnabled ? Color(COL_WINDOW) : Color(COL_DIALOG)));
    DrawRect(Rectangle(Point(0, 0), s));

    bool bStrip = HasScrollStrip();
    int32_t nRight = (bStrip ? s.Width() - STRIP_WIDTH : s.Width() - 1) - 1;
    int32_t nLine = GetLineHeight();
    uint16_t nVisible = GetVisibleLineCount();
    Font aSaved = GetFont();
    for (uint16_t i = 0; i < nVisible && nTop + i < aEntries.size(); ++i)
    {
        uint16_t nPos = uint16_t(nTop + i);
        Rectangle aRow(Point(1, 1 + i * nLine), Point(nRight, i * nLine + nLine));
        Font aFont(aSaved);
        aFont.SetTransparent(true);
        if (aSelected[nPos])
        {
            SetPen(Pen(Color(COL_HIGHLIGHT), 0, PEN_NULL));
            SetFillInBrush(Brush(Color(bEnabled ? COL_HIGHLIGHT : COL_GRAY)));
            DrawRect(aRow);
            aFont.SetColor(Color(COL_HIGHLIGHTTEXT));
        }
        else if (!bEnabled)
            aFont.SetColor(Color(COL_DISABLEDTEXT));
        OutputDevice::SetFont(aFont);
        DrawText(Point(TEXT_INDENT, aRow.Top() + 1), aEntries[nPos]);
        OutputDevice::SetFont(aSaved);
        if (HasFocus() && nPos == nCursor)
            DrawFocusMark(aRow);
    }

    if (bStrip)
        PaintStrip();
}

void ListBox::PaintStrip()
{
    // Up and down boxes at the ends, the thumb in the track between them.
    Rectangle aStrip = GetStripRect();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(Color(COL_SCROLLBAR)));
    DrawRect(aStrip);
    Rectangle aUp(aStrip.TopLeft(), Size(STRIP_WIDTH, STRIP_WIDTH));
    Rectangle aDown(Point(aStrip.Left(), aStrip.Bottom() - STRIP_WIDTH + 1), Size(STRIP_WIDTH, STRIP_WIDTH));
    SetFillInBrush(Brush(Color(COL_DIALOG)));
    DrawRect(aUp);
    DrawRect(aDown);
    int32_t cx = aStrip.Left() + STRIP_WIDTH / 2;
    SetFillInBrush(Brush(Color(COL_BLACK)));
    const Point aUpTri[] = {Point(cx - 3, aUp.Top() + 8), Point(cx + 3, aUp.Top() + 8), Point(cx, aUp.Top() + 5)};
    const Point aDownTri[] = {Point(cx - 3, aDown.Top() + 5), Point(cx + 3, aDown.Top() + 5),
                              Point(cx, aDown.Top() + 8)};
    DrawPolygon(Polygon(3, aUpTri));
    DrawPolygon(Polygon(3, aDownTri));
    Rectangle aTrack = GetTrackRect();
    if (aTrack.GetHeight() > 4)
    {
        ScrollBarGeometry aBar = GetScrollBar();
        SetFillInBrush(Brush(Color(COL_DIALOG)));
        DrawRect(Rectangle(Point(aStrip.Left(), aTrack.Top() + aBar.GetThumbStart()),
                           Size(STRIP_WIDTH, aBar.GetThumbLength())));
    }
}

void ListBox::PaintDropDown()
{
    Size s = GetOutputSizePixel();
    bool bEnabled = IsInputEnabled();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(bEnabled ? Color(COL_WINDOW) : Color(COL_DIALOG)));
    DrawRect(Rectangle(Point(0, 0), s));
    uint16_t nShown = GetSelectEntryPos();
    if (nShown != LISTBOX_ENTRY_NOTFOUND)
    {
        Font aSaved = GetFont();
        Font aFont(aSaved);
        aFont.SetTransparent(true);
        if (!bEnabled)
            aFont.SetColor(Color(COL_DISABLEDTEXT));
        OutputDevice::SetFont(aFont);
        DrawText(Point(TEXT_INDENT, (s.Height() - GetTextHeight()) / 2), aEntries[nShown]);
        OutputDevice::SetFont(aSaved);
    }
    if (HasFocus())
        DrawFocusMark(Rectangle(Point(1, 1), Point(s.Width() - DROP_BUTTON_WIDTH - 2, s.Height() - 2)));
    if (s.Width() <= DROP_BUTTON_WIDTH + 4 || s.Height() < 6)
        return;
    Rectangle aButton = GetDropButtonRect();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(Color(COL_DIALOG)));
    DrawRect(aButton);
    int32_t cx = aButton.Left() + DROP_BUTTON_WIDTH / 2, cy = s.Height() / 2;
    const Point aTri[] = {Point(cx - 4, cy - 2), Point(cx + 4, cy - 2), Point(cx, cy + 2)};
    Color aInk = bEnabled ? Color(COL_BLACK) : Color(COL_DISABLEDTEXT);
    SetPen(Pen(aInk));
    SetFillInBrush(Brush(aInk));
    DrawPolygon(Polygon(3, aTri));
}

// --- input ------------------------------------------------------------------------------------------

bool ListBox::SelectOnly(uint16_t nPos)
{
    // Tells whether any flag really flipped: a plain click on the only selected entry gives false,
    // and Select isn't called.
    bool bChanged = false;
    for (size_t i = 0; i < aSelected.size(); ++i)
        if (aSelected[i] != (i == nPos))
        {
            aSelected[i] = (i == nPos);
            bChanged = true;
        }
    return bChanged;
}

bool ListBox::SelectRange(uint16_t nFrom, uint16_t nTo)
{
    if (nFrom > nTo)
        std::swap(nFrom, nTo);
    bool bChanged = false;
    for (size_t i = 0; i < aSelected.size(); ++i)
    {
        bool b = i >= nFrom && i <= nTo;
        if (aSelected[i] != b)
        {
            aSelected[i] = b;
            bChanged = true;
        }
    }
    return bChanged;
}

bool ListBox::UserSelect(uint16_t nPos, uint16_t nModifier)
{
    if (nPos >= aEntries.size())
        return false;
    bool bChanged;
    // The anchor stays put here, while the other two branches move it: with anchor 5, Shift at 2
    // selects 2 to 5, and Shift at 7 then selects 5 to 7. Shift wins when both keys are down.
    if (bMulti && (nModifier & KEY_SHIFT) && nAnchor != LISTBOX_ENTRY_NOTFOUND)
        bChanged = SelectRange(nAnchor, nPos);
    else if (bMulti && (nModifier & KEY_MOD1))
    {
        aSelected[nPos] = !aSelected[nPos];
        bChanged = true;
        nAnchor = nPos;
    }
    else
    {
        bChanged = SelectOnly(nPos);
        nAnchor = nPos;
    }
    nCursor = nPos;
    MakeVisible(nPos);
    Invalidate();
    return bChanged;
}

void ListBox::ScrollStripClick(const Point& rPos)
{
    Rectangle aTrack = GetTrackRect();
    uint16_t nVisible = GetVisibleLineCount();
    if (rPos.Y() < aTrack.Top())
    {
        SetTopEntry(nTop ? uint16_t(nTop - 1) : 0);
        return;
    }
    if (rPos.Y() > aTrack.Bottom())
    {
        SetTopEntry(uint16_t(nTop + 1));
        return;
    }
    ScrollBarGeometry aBar = GetScrollBar();
    int32_t nOffset = rPos.Y() - aTrack.Top();
    switch (aBar.HitTest(nOffset))
    {
    case ScrollBarGeometry::Part::PageBack: SetTopEntry(nTop > nVisible ? uint16_t(nTop - nVisible) : 0); break;
    case ScrollBarGeometry::Part::PageForward:
        SetTopEntry(uint16_t(std::min<uint32_t>(LISTBOX_APPEND - 1, uint32_t(nTop) + nVisible)));
        break;
    case ScrollBarGeometry::Part::Thumb: aThumbDrag.Start(nOffset, aBar); break;
    }
}

void ListBox::MouseButtonDown(const MouseEvent& rEvent)
{
    if (!rEvent.IsLeft())
        return;
    if (IsTabStop())
        GrabFocus();
    if (IsDropDown())
    {
        DropDown();
        return;
    }
    if (HasScrollStrip() && GetStripRect().IsInside(rEvent.GetPosPixel()))
    {
        ScrollStripClick(rEvent.GetPosPixel());
        return;
    }
    int32_t nRow = (rEvent.GetPosPixel().Y() - 1) / GetLineHeight();
    if (rEvent.GetPosPixel().Y() < 1 || nRow >= GetVisibleLineCount())
        return;
    uint32_t nPos = uint32_t(nTop) + uint32_t(nRow);
    if (nPos >= aEntries.size())
        return;
    if (UserSelect(uint16_t(nPos), rEvent.GetModifier()))
        Select();
    if (rEvent.GetClicks() == 2)
        DoubleClick();
}

void ListBox::MouseMove(const MouseEvent& rEvent)
{
    if (!aThumbDrag.IsActive())
        return;
    if (!(rEvent.GetButtons() & MOUSE_LEFT) || !HasScrollStrip())
    {
        aThumbDrag.End();
        return;
    }
    int64_t nPos = aThumbDrag.GetPos(rEvent.GetPosPixel().Y() - GetTrackRect().Top(), GetScrollBar());
    SetTopEntry(uint16_t(std::min<int64_t>(nPos, LISTBOX_APPEND - 1)));
}

void ListBox::MouseButtonUp(const MouseEvent& rEvent)
{
    if (rEvent.IsLeft())
        aThumbDrag.End();
}

bool ListBox::Wheel(const WheelEvent& rEvent)
{
    if (IsDropDown() || rEvent.IsHorizontal())
        return false;
    int32_t nNew = std::clamp<int32_t>(int32_t(nTop) + WHEEL_LINES * rEvent.GetDelta(), 0, LISTBOX_APPEND - 1);
    SetTopEntry(uint16_t(nNew));
    return true;
}

void ListBox::DropDown()
{
    if (!IsDropDown() || aEntries.empty() || !IsInputEnabled())
        return;
    std::vector<SelectFloatItem> aItems(aEntries.size());
    for (size_t i = 0; i < aEntries.size(); ++i)
        aItems[i].aText = aEntries[i];
    uint16_t nShown = GetSelectEntryPos();
    int32_t n = SelectFloat::Run(this, Point(0, GetOutputSizePixel().Height()), aItems, GetOutputSizePixel().Width(),
                                 false, nShown == LISTBOX_ENTRY_NOTFOUND ? -1 : int32_t(nShown));
    if (n < 0)
        return;
    UserSelect(uint16_t(n), 0);
    Select();
}

void ListBox::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    uint16_t nCount = GetEntryCount();
    uint16_t nFrom = nCursor != LISTBOX_ENTRY_NOTFOUND ? nCursor : GetSelectEntryPos();
    uint16_t nVisible = GetVisibleLineCount();
    uint16_t nTarget = LISTBOX_ENTRY_NOTFOUND;
    if (IsDropDown() && ((rKey.GetCode() == KEY_DOWN && rKey.IsMod2()) || rKey.GetFullCode() == KEY_F1 + 3))
    {
        DropDown();
        return;
    }
    switch (rKey.GetCode())
    {
    case KEY_UP: nTarget = nFrom == LISTBOX_ENTRY_NOTFOUND ? 0 : (nFrom ? uint16_t(nFrom - 1) : 0); break;
    case KEY_DOWN:
        nTarget = nFrom == LISTBOX_ENTRY_NOTFOUND ? 0 : uint16_t(std::min<uint32_t>(nFrom + 1u, nCount ? nCount - 1u : 0));
        break;
    case KEY_HOME: nTarget = 0; break;
    case KEY_END: nTarget = nCount ? uint16_t(nCount - 1) : 0; break;
    case KEY_PAGEUP:
        nTarget = nFrom == LISTBOX_ENTRY_NOTFOUND || nFrom < nVisible ? 0 : uint16_t(nFrom - nVisible);
        break;
    case KEY_PAGEDOWN:
        nTarget = uint16_t(std::min<uint32_t>((nFrom == LISTBOX_ENTRY_NOTFOUND ? 0u : nFrom) + nVisible,
                                              nCount ? nCount - 1u : 0));
        break;
    case KEY_SPACE:
        if (bMulti && nCursor < nCount && !rKey.IsShift())
        {
            aSelected[nCursor] = !aSelected[nCursor];
            nAnchor = nCursor;
            Invalidate();
            Select();
            return;
        }
        Control::KeyInput(rEvent);
        return;
    default: Control::KeyInput(rEvent); return;
    }
    if (nCount == 0)
        return;
    // Without Shift a multiple list moves to the one entry, as a plain click does.
    if (UserSelect(nTarget, uint16_t(rKey.GetModifier() & KEY_SHIFT)))
        Select();
}
