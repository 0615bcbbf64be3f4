/*
 * Keeps an ordered list of fields, lays them out from the right edge and draws them after the
 * bar's own text. Painting and hit-testing both ask GetItemRect, so a field is clicked where it is
 * drawn. No position is stored: inserting or removing a field just invalidates the window, and the
 * next paint works the places out from the current width.
 */
#include <qel/status.hxx>

#include <algorithm>

namespace
{
constexpr int32_t FIELD_MARGIN = 2;   // between a field's frame and its text
}

StatusBar::StatusBar(Window* pParent, WinBits nStyle) : Window(pParent, nStyle)
{
}

const StatusBar::Item* StatusBar::FindItem(uint16_t nId) const
{
    // Id 0 means "no field" in the answers of GetItemId and GetCurItemId, so it must not match one
    // here.
    if (nId == 0)
        return nullptr;
    for (const Item& r : aItems)
        if (r.nId == nId)
            return &r;
    return nullptr;
}

void StatusBar::InsertItem(uint16_t nId, uint32_t nWidth, StatusBarItemBits nBits, int32_t nOffset, uint16_t nPos)
{
    // The size limit keeps positions below 0xFFFF, which GetItemPos answers for an unknown id.
    if (nId == 0 || FindItem(nId) || aItems.size() >= STATUSBAR_APPEND)
        return;
    // STATUSBAR_APPEND exceeds the size the check above lets through, so it ends up at the end
    // like other positions that are too large.
    if (nPos > aItems.size())
        nPos = uint16_t(aItems.size());
    // Widths come from text measurement and offsets from callers; keep them within the
    // geometry's range.
    nWidth = std::min<uint32_t>(nWidth, 0x7FFF);
    nOffset = std::clamp<int32_t>(nOffset, 0, 0x7FFF);
    aItems.insert(aItems.begin() + nPos, Item{nId, nWidth, nBits, nOffset, String()});
    Invalidate();
}

void StatusBar::RemoveItem(uint16_t nId)
{
    uint16_t nPos = GetItemPos(nId);
    if (nPos == STATUSBAR_ITEM_NOTFOUND)
        return;
    aItems.erase(aItems.begin() + nPos);
    // The current id must not outlive its field.
    if (nCurItemId == nId)
        nCurItemId = 0;
    Invalidate();
}

void StatusBar::Clear()
{
    aItems.clear();
    nCurItemId = 0;
    Invalidate();
}

uint16_t StatusBar::GetItemId(uint16_t nPos) const
{
    return nPos < aItems.size() ? aItems[nPos].nId : 0;
}

uint16_t StatusBar::GetItemPos(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    // The vector is contiguous, so the pointer's distance from its start is the position.
    return p ? uint16_t(p - aItems.data()) : STATUSBAR_ITEM_NOTFOUND;
}

uint32_t StatusBar::GetItemWidth(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    return p ? p->nWidth : 0;
}

StatusBarItemBits StatusBar::GetItemBits(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    return p ? p->nBits : 0;
}

int32_t StatusBar::GetItemOffset(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    return p ? p->nOffset : 0;
}

Rectangle StatusBar::GetItemRect(uint16_t nId) const
{
    uint16_t nPos = GetItemPos(nId);
    if (nPos == STATUSBAR_ITEM_NOTFOUND)
        return Rectangle();
    // Fields line up from the right edge: the last one ends there, each gap precedes its field.
    int32_t nRight = GetOutputSizePixel().Width() - 1 - FIELD_MARGIN;
    // Steps over the fields to the right of nPos. In a bar 400 wide the last field ends at 397;
    // with width 60 and offset 5 it covers 334 to 397, and its neighbour ends at 397 - 69 = 328.
    for (size_t i = aItems.size(); i-- > nPos + 1u;)
        nRight -= int32_t(aItems[i].nWidth) + 2 * FIELD_MARGIN + aItems[i].nOffset;
    int32_t nLeft = nRight - int32_t(aItems[nPos].nWidth) - 2 * FIELD_MARGIN + 1;
    int32_t nHeight = GetOutputSizePixel().Height();
    // In a bar lower than 5 pixels the bottom stays at 2, not above the top.
    return Rectangle(nLeft, 2, nRight, std::max<int32_t>(2, nHeight - 3));
}

void StatusBar::SetItemText(uint16_t nId, const String& rText)
{
    uint16_t nPos = GetItemPos(nId);
    if (nPos == STATUSBAR_ITEM_NOTFOUND)
        return;
    aItems[nPos].aText = rText;
    // The width is stored, not taken from the text, so no other field moves.
    Invalidate(GetItemRect(nId));
}

String StatusBar::GetItemText(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    return p ? p->aText : String();
}

Size StatusBar::CalcWindowSizePixel() const
{
    int32_t nWidth = GetParent() ? GetParent()->GetOutputSizePixel().Width() : GetOutputSizePixel().Width();
    return Size(nWidth, GetTextHeight() + 2 * FIELD_MARGIN + 6);
}

void StatusBar::Click()
{
    aClickHdl.Call(this);
}

void StatusBar::DoubleClick()
{
    aDoubleClickHdl.Call(this);
}

void StatusBar::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    if (s.Width() < 2 || s.Height() < 2)
        return;
    SetPen(Pen(Color(COL_DIALOG), 0, PEN_NULL));
    SetFillInBrush(Brush(Color(COL_DIALOG)));
    DrawRect(Rectangle(Point(0, 0), s));
    SetPen(Pen(Color(COL_GRAY)));
    DrawLine(Point(0, 0), Point(s.Width() - 1, 0));

    Font aSaved = GetFont();
    Font aFont(aSaved);
    aFont.SetTransparent(true);
    OutputDevice::SetFont(aFont);
    int32_t nTextY = (s.Height() - GetTextHeight()) / 2;
    // The bar's own text is cut off 4 pixels before the first field, and left out when that field
    // starts at 8 or less.
    int32_t nFieldsLeft = aItems.empty() ? s.Width() : GetItemRect(aItems.front().nId).Left();
    if (GetText().Len() && nFieldsLeft > 8)
    {
        SetClipRegion(Region(Rectangle(Point(0, 0), Size(nFieldsLeft - 4, s.Height()))));
        DrawText(Point(4, nTextY), GetText());
        SetClipRegion();
    }
    for (const Item& r : aItems)
    {
        Rectangle aRect = GetItemRect(r.nId);
        if (aRect.Right() < 0)
            continue;
        // SIB_FLAT wins over both frame bits, and SIB_IN wins when SIB_OUT is set too.
        if (!(r.nBits & SIB_FLAT) && (r.nBits & (SIB_IN | SIB_OUT)))
        {
            Color aTopLeft((r.nBits & SIB_IN) ? COL_GRAY : COL_WHITE);
            Color aBottomRight((r.nBits & SIB_IN) ? COL_WHITE : COL_GRAY);
            SetPen(Pen(aTopLeft));
            DrawLine(aRect.TopLeft(), aRect.TopRight());
            DrawLine(aRect.TopLeft(), aRect.BottomLeft());
            SetPen(Pen(aBottomRight));
            DrawLine(aRect.BottomLeft(), aRect.BottomRight());
            DrawLine(aRect.TopRight(), aRect.BottomRight());
        }
        if (!r.aText.Len())
            continue;
        int32_t nTextWidth = GetTextWidth(r.aText);
        int32_t x = aRect.Left() + FIELD_MARGIN;
        if (r.nBits & SIB_RIGHT)
            x = aRect.Right() - FIELD_MARGIN - nTextWidth;
        else if (r.nBits & SIB_CENTER)
            x = aRect.Left() + (aRect.GetWidth() - nTextWidth) / 2;
        SetClipRegion(Region(aRect));
        DrawText(Point(x, nTextY), r.aText);
        SetClipRegion();
    }
    OutputDevice::SetFont(aSaved);
}

void StatusBar::MouseButtonDown(const MouseEvent& rEvent)
{
    if (!rEvent.IsLeft())
        return;
    for (const Item& r : aItems)
        if (GetItemRect(r.nId).IsInside(rEvent.GetPosPixel()))
        {
            // Set before the call so that the handler can ask for it. The return matters too: a
            // handler may change aItems, which would leave r dangling.
            nCurItemId = r.nId;
            if (rEvent.GetClicks() == 2)
                DoubleClick();
            else
                Click();
            return;
        }
}
