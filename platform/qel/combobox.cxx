/*
 * Adds a list of texts and an arrow box to an Edit field. The mouse and Alt+Down open the list
 * through DropDown, while plain Up and Down step through it in KeyInput; both ways end in
 * TakeEntry, which changes the field and then notifies. The field's text is the only record of the
 * current entry, so its position is searched for when needed.
 */
#include <qel/combobox.hxx>
#include <qel/ctrlres.hxx>
#include <qel/selectfloat.hxx>

#include <algorithm>

namespace
{
constexpr int32_t BUTTON_WIDTH = 16;
}

ComboBox::ComboBox(Window* pParent, WinBits nStyle) : Edit(pParent, nStyle)
{
}

ComboBox::ComboBox(Window* pParent, const ResId& rResId) : Edit(pParent, WinBits(0))
{
    ResNode r;
    ApplyControlResource(*this, rResId, "combobox", r);
    if (r.GetAttr("maxlen"))
        SetMaxTextLen(uint16_t(r.GetInt("maxlen")));
    // An entry attribute without an argument still adds an empty text, so the entries after it
    // keep their positions.
    for (const ResNode* p : r.GetAttrs("entry"))
        InsertEntry(String(p->aArgs.empty() ? "" : p->aArgs[0].c_str()));
}

uint16_t ComboBox::InsertEntry(const String& rText, uint16_t nPos)
{
    // The cap keeps each position within 16 bits.
    if (aEntries.size() >= LISTBOX_APPEND)
        return LISTBOX_ENTRY_NOTFOUND;
    // A position past the end, such as the default, appends: with 3 entries, 9 becomes 3, and 3 is
    // returned.
    if (nPos > aEntries.size())
        nPos = uint16_t(aEntries.size());
    aEntries.insert(aEntries.begin() + nPos, rText);
    return nPos;
}

void ComboBox::RemoveEntry(const String& rText)
{
    // Only the first entry with this text goes, since the search stops there.
    RemoveEntry(GetEntryPos(rText));
}

void ComboBox::RemoveEntry(uint16_t nPos)
{
    if (nPos < aEntries.size())
        aEntries.erase(aEntries.begin() + nPos);
}

void ComboBox::Clear()
{
    aEntries.clear();
}

String ComboBox::GetEntry(uint16_t nPos) const
{
    return nPos < aEntries.size() ? aEntries[nPos] : String();
}

uint16_t ComboBox::GetEntryPos(const String& rText) const
{
    for (size_t i = 0; i < aEntries.size(); ++i)
        if (aEntries[i] == rText)
            return uint16_t(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

void ComboBox::Select()
{
    aSelectHdl.Call(this);
}

void ComboBox::TakeEntry(uint16_t nPos)
{
    if (nPos >= aEntries.size())
        return;
    // The text is set before the two calls, so their handlers already read the chosen entry.
    SetText(aEntries[nPos]);
    Modify();
    Select();
}

void ComboBox::DropDown()
{
    if (aEntries.empty() || !IsInputEnabled() || (GetStyle() & WB_READONLY))
        return;
    std::vector<SelectFloatItem> aItems(aEntries.size());
    for (size_t i = 0; i < aEntries.size(); ++i)
        aItems[i].aText = aEntries[i];
    // The list opens at the field's lower left corner and is as wide as the field; a negative
    // answer leaves the text alone.
    int32_t n = SelectFloat::Run(this, Point(0, GetOutputSizePixel().Height()), aItems,
                                 GetOutputSizePixel().Width(), false);
    if (n >= 0)
        TakeEntry(uint16_t(n));
}

Rectangle ComboBox::GetButtonRect() const
{
    Size s = GetOutputSizePixel();
    return Rectangle(Point(s.Width() - BUTTON_WIDTH, 0), Size(BUTTON_WIDTH, s.Height()));
}

void ComboBox::Paint(const Rectangle& rRect)
{
    // The Edit paints first, because the arrow box is drawn over its right end.
    Edit::Paint(rRect);
    Size s = GetOutputSizePixel();
    if (s.Width() <= BUTTON_WIDTH + 4 || s.Height() < 6)
        return;
    Rectangle aButton = GetButtonRect();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(Color(COL_DIALOG)));
    DrawRect(aButton);
    int32_t cx = aButton.Left() + BUTTON_WIDTH / 2, cy = s.Height() / 2;
    // In a field of 100 by 20 the box starts at 84, so the points are (88, 8), (96, 8) and (92,
    // 12).
    const Point aTri[] = {Point(cx - 4, cy - 2), Point(cx + 4, cy - 2), Point(cx, cy + 2)};
    Color aInk = IsInputEnabled() ? Color(COL_BLACK) : Color(COL_DISABLEDTEXT);
    SetPen(Pen(aInk));
    SetFillInBrush(Brush(aInk));
    DrawPolygon(Polygon(3, aTri));
}

void ComboBox::MouseButtonDown(const MouseEvent& rEvent)
{
    if (rEvent.IsLeft() && GetButtonRect().IsInside(rEvent.GetPosPixel()))
    {
        GrabFocus();
        DropDown();
        return;
    }
    Edit::MouseButtonDown(rEvent);
}

void ComboBox::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    bool bReadOnly = (GetStyle() & WB_READONLY) != 0;
    if (rKey.GetCode() == KEY_DOWN && rKey.IsMod2())
    {
        DropDown();
        return;
    }
    if ((rKey.GetCode() == KEY_UP || rKey.GetCode() == KEY_DOWN) && !rKey.GetModifier())
    {
        if (aEntries.empty() || bReadOnly)
            return;
        uint16_t nCur = GetEntryPos(GetText());
        uint16_t nNew;
        // Typed text that matches no entry makes either key take the first one.
        if (nCur == LISTBOX_ENTRY_NOTFOUND)
            nNew = 0;
        else if (rKey.GetCode() == KEY_UP)
            nNew = nCur ? uint16_t(nCur - 1) : 0;
        else
            nNew = std::min<uint16_t>(uint16_t(nCur + 1), uint16_t(aEntries.size() - 1));
        // At either end the position stays the same, so Modify and Select are not called for a key
        // that changes nothing.
        if (nNew != nCur)
            TakeEntry(nNew);
        return;
    }
    Edit::KeyInput(rEvent);
}
