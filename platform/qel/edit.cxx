/*
 * Edits one line of UTF-8 text that the Control base stores, while the field keeps an anchor and a
 * cursor as byte offsets whose span is the selection. Key presses and mouse presses that change
 * the text end in ReplaceSelection, which enforces the maximum length, and Modify follows only
 * when it reports a change. Moves and selections go through SetSelection, which brings both
 * offsets back to character starts and asks for a repaint. Painting and hit-testing work on the
 * shown text, so for passwords ShownPos and PosOfShown convert between its offsets and those of
 * the real text.
 */
#include <qel/edit.hxx>
#include <qel/clipboard.hxx>

#include <algorithm>
#include <string>

namespace
{
// The left margin of the text inside the frame.
constexpr int32_t TEXT_X = 3;

uint32_t CharAt(const String& rText, uint16_t nPos)
{
    size_t nBytes = 0;
    return Utf8CharAt(rText.GetStr(), rText.Len(), nPos, nBytes);
}

// Letters, digits and '_' make words; every character beyond ASCII is taken as a letter.
bool IsWordChar(uint32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// A position inside a character goes back to the character's start.
uint16_t CharStart(const String& rText, uint16_t nPos)
{
    if (nPos >= rText.Len())
        return rText.Len();
    // Stepping forward and then back lands on the start of the character that holds nPos. If the
    // step back ends after nPos, nPos itself is used, so the answer never lies beyond the position
    // asked for.
    uint16_t nStart = Utf8PrevPos(rText, Utf8NextPos(rText, nPos));
    return nStart <= nPos ? nStart : nPos;
}

// The text cut to at most nMaxLen bytes (0: no limit), before a character that would not fit
// whole.
String CutToLength(const String& rText, uint16_t nMaxLen)
{
    if (!nMaxLen || rText.Len() <= nMaxLen)
        return rText;
    // A limit that falls inside a character gives up the whole character: "aé" is 3 bytes, and
    // with a limit of 2 only "a" is left.
    return rText.Copy(0, CharStart(rText, nMaxLen));
}

// A one-line field takes no line breaks: pasted breaks and tabs become blanks, other control
// characters are dropped.
String OneLine(const String& rText)
{
    std::string a;
    for (uint16_t i = 0; i < rText.Len(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(rText.GetChar(i));
        // Skipping the CR of a CR LF pair leaves the LF to make a single blank, so "a\r\nb"
        // becomes "a b". The bytes of multi-byte characters are all 0x80 or above and pass through
        // unchanged.
        if (c == '\r' && i + 1 < rText.Len() && rText.GetChar(uint16_t(i + 1)) == '\n')
            continue;
        if (c == '\n' || c == '\r' || c == '\t')
            a += ' ';
        else if (c >= 0x20 && c != 0x7F)
            a += char(c);
    }
    return String(a.c_str(), uint16_t(a.size()));
}
}

Edit::Edit(Window* pParent, WinBits nStyle) : Control(pParent, nStyle, "edit")
{
    SetBackgroundBrush(Brush(Color(COL_WINDOW)));
}

Edit::Edit(Window* pParent, const ResId& rResId) : Control(pParent, rResId, "edit")
{
    SetBackgroundBrush(Brush(Color(COL_WINDOW)));
    if (GetResNode().GetAttr("maxlen"))
        SetMaxTextLen(uint16_t(GetResNode().GetInt("maxlen")));
    // Both offsets start at 0, so they are moved here to the end of the text, after a maximum
    // length may have shortened it.
    nAnchor = nCursor = GetText().Len();
}

void Edit::SetMaxTextLen(uint16_t n)
{
    nMaxLen = n;
    String aText = GetText();
    if (nMaxLen && aText.Len() > nMaxLen)
        Control::SetText(CutToLength(aText, nMaxLen));
    // The cut may have left the anchor or cursor past the end; SetSelection clamps them to the new
    // length.
    SetSelection(nAnchor, nCursor);
}

void Edit::SetText(const String& rText)
{
    String aText = CutToLength(rText, nMaxLen);
    Control::SetText(aText);
    nAnchor = nCursor = aText.Len();
}

void Edit::SetCursorPos(uint16_t nPos)
{
    SetSelection(nPos, nPos);
}

void Edit::SetSelection(uint16_t nNewAnchor, uint16_t nNewCursor)
{
    String aText = GetText();
    nAnchor = CharStart(aText, nNewAnchor);
    nCursor = CharStart(aText, nNewCursor);
    Invalidate();
}

uint16_t Edit::GetSelectionMin() const
{
    return std::min(nAnchor, nCursor);
}

uint16_t Edit::GetSelectionMax() const
{
    return std::max(nAnchor, nCursor);
}

String Edit::GetSelected() const
{
    return GetText().Copy(GetSelectionMin(), uint16_t(GetSelectionMax() - GetSelectionMin()));
}

void Edit::Modify()
{
    bModified = true;
    GetModifyHdl().Call(this);
}

// Only an extending move offers the primary selection; a plain move leaves the selection empty,
// and what was offered before stays.
void Edit::MoveCursor(uint16_t nPos, bool bExtend)
{
    SetSelection(bExtend ? nAnchor : nPos, nPos);
    if (bExtend)
        OfferPrimary();
}

void Edit::OfferPrimary()
{
    if (HasSelection() && !IsPassword())
        PrimarySelection::CopyString(GetSelected());
}

// All user edits come through here: typing and pasting insert text, and deleting passes an empty
// string.
bool Edit::ReplaceSelection(const String& rText)
{
    String aText = GetText();
    uint16_t nMin = GetSelectionMin(), nMax = GetSelectionMax();
    int32_t nLimit = nMaxLen ? nMaxLen : STRING_MAXLEN;
    // The selected bytes count as free, since they are about to go: with a limit of 10, a text of
    // 8 bytes and 3 of them selected, 10 - (8 - 3) leaves room for 5.
    int32_t nRoom = std::max<int32_t>(0, nLimit - (aText.Len() - (nMax - nMin)));
    // Whole characters only, as many as fit.
    uint16_t nTake = 0;
    while (nTake < rText.Len())
    {
        uint16_t nNext = Utf8NextPos(rText, nTake);
        if (nNext > nRoom)
            break;
        nTake = nNext;
    }
    // Nothing to insert and nothing selected: answering false keeps Modify from being called.
    if (nTake == 0 && nMin == nMax)
        return false;
    if (nTake == 0 && rText.Len())
        return false;   // a typed character that does not fit leaves the selection as it is
    aText.Erase(nMin, uint16_t(nMax - nMin));
    aText.Insert(rText.Copy(0, nTake), nMin);
    Control::SetText(aText);
    // The cursor goes behind the inserted text with the selection empty, so the next character
    // typed follows on.
    nAnchor = nCursor = uint16_t(nMin + nTake);
    Invalidate();
    return true;
}

bool Edit::DeleteSelection()
{
    return HasSelection() && ReplaceSelection(String());
}

void Edit::SelectWordAt(uint16_t nPos)
{
    String aText = GetText();
    if (!aText.Len())
        return;
    // A click behind the text picks the last character, so that there is one to take the word's
    // kind from.
    if (nPos >= aText.Len())
        nPos = Utf8PrevPos(aText, aText.Len());
    bool bWord = IsWordChar(CharAt(aText, nPos));
    uint16_t nStart = nPos, nEnd = Utf8NextPos(aText, nPos);
    // The selection grows both ways over characters of the same kind as the one clicked. In "foo,
    // bar" a double click on the "a" selects 5 to 8, and one on the comma selects 3 to 5, the
    // comma with its blank.
    while (nStart > 0)
    {
        uint16_t nPrev = Utf8PrevPos(aText, nStart);
        if (IsWordChar(CharAt(aText, nPrev)) != bWord)
            break;
        nStart = nPrev;
    }
    while (nEnd < aText.Len() && IsWordChar(CharAt(aText, nEnd)) == bWord)
        nEnd = Utf8NextPos(aText, nEnd);
    SetSelection(nStart, nEnd);
    OfferPrimary();
}

void Edit::Type(const String& rText)
{
    // Going through KeyInput applies the read-only and length rules to each character, and Modify
    // is called once per character inserted.
    for (uint16_t i = 0; i < rText.Len(); i = Utf8NextPos(rText, i))
    {
        uint32_t c = CharAt(rText, i);
        KeyInput(KeyEvent(c, KeyCode(c == ' ' ? KEY_SPACE : uint16_t(0), 0)));
    }
}

void Edit::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    String aText = GetText();
    bool bShift = rKey.IsShift();
    // Control together with Alt doesn't count as Control, so such a combination reaches the
    // default branch and is passed on to Control.
    bool bControl = rKey.IsMod1() && !rKey.IsMod2();
    bool bChanged = false;
    switch (rKey.GetCode())
    {
    case KEY_LEFT:
        // Without Shift, an arrow key first collapses the selection to its edge on that side
        // instead of stepping: with 2 to 5 selected, Left goes to 2 and Right to 5.
        if (HasSelection() && !bShift)
            MoveCursor(GetSelectionMin(), false);
        else
            MoveCursor(Utf8PrevPos(aText, nCursor), bShift);
        return;
    case KEY_RIGHT:
        if (HasSelection() && !bShift)
            MoveCursor(GetSelectionMax(), false);
        else
            MoveCursor(Utf8NextPos(aText, nCursor), bShift);
        return;
    case KEY_HOME: MoveCursor(0, bShift); return;
    case KEY_END: MoveCursor(aText.Len(), bShift); return;
    case KEY_BACKSPACE:
        if (IsReadOnly())
            return;
        if (HasSelection())
            bChanged = DeleteSelection();
        else if (nCursor > 0)
        {
            // With nothing selected, the anchor is put before the previous character, which makes
            // that character the selection to delete.
            nAnchor = Utf8PrevPos(aText, nCursor);
            bChanged = DeleteSelection();
        }
        break;
    case KEY_DELETE:
        if (IsReadOnly())
            return;
        if (HasSelection())
            bChanged = DeleteSelection();
        else if (nCursor < aText.Len())
        {
            nAnchor = Utf8NextPos(aText, nCursor);
            bChanged = DeleteSelection();
        }
        break;
    case KEY_A:
    case KEY_C:
    case KEY_V:
    case KEY_X:
        if (bControl)
        {
            uint16_t nCode = rKey.GetCode();
            if (nCode == KEY_A)
            {
                SetSelection(0, aText.Len());
                OfferPrimary();
                return;
            }
            // Copying has to come before the cut below, which removes the selected text. A
            // read-only field still copies on Control+X but keeps its text.
            if ((nCode == KEY_C || nCode == KEY_X) && HasSelection() && !IsPassword())
                Clipboard::CopyString(GetSelected());
            if (nCode == KEY_X && !IsPassword() && !IsReadOnly())
                bChanged = DeleteSelection();
            String aPasted;
            if (nCode == KEY_V && !IsReadOnly() && Clipboard::PasteString(aPasted))
                bChanged = ReplaceSelection(OneLine(aPasted));
            break;
        }
        [[fallthrough]];
    default:
    {
        uint32_t c = rEvent.GetCharCode();
        // Control and Alt combinations, and keys that type nothing, belong to the dialog.
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !rKey.IsMod1() && !rKey.IsMod2())
        {
            if (IsReadOnly())
                return;
            std::string aChar;
            Utf8Append(aChar, c);
            // An empty string must stop here, because ReplaceSelection would take it as an order
            // to delete the selection.
            if (aChar.empty())
                return;
            bChanged = ReplaceSelection(String(aChar.c_str(), uint16_t(aChar.size())));
        }
        else
        {
            Control::KeyInput(rEvent);
            return;
        }
    }
    }
    if (bChanged)
        Modify();
}

String Edit::GetShownText() const
{
    String aText = GetText();
    if (!IsPassword())
        return aText;
    String aShown;
    for (uint16_t i = 0; i < aText.Len(); i = Utf8NextPos(aText, i))
        aShown += '*';
    return aShown;
}

// Each '*' is one byte, so the offset in the shown password is the number of characters before
// nPos: offset 3 at the end of "aé" becomes 2.
uint16_t Edit::ShownPos(uint16_t nPos) const
{
    if (!IsPassword())
        return nPos;
    String aText = GetText();
    uint16_t nChars = 0;
    for (uint16_t i = 0; i < nPos && i < aText.Len(); i = Utf8NextPos(aText, i))
        ++nChars;
    return nChars;
}

uint16_t Edit::PosOfShown(uint16_t nShownPos) const
{
    if (!IsPassword())
        return nShownPos;
    String aText = GetText();
    uint16_t nPos = 0;
    for (uint16_t n = 0; n < nShownPos && nPos < aText.Len(); ++n)
        nPos = Utf8NextPos(aText, nPos);
    return nPos;
}

uint16_t Edit::PosFromPixel(int32_t x) const
{
    // The boundary nearest to x: past a character's middle the cursor goes after it.
    String aShown = GetShownText();
    uint16_t nPos = 0;
    int32_t nLeft = TEXT_X;
    while (nPos < aShown.Len())
    {
        uint16_t nNext = Utf8NextPos(aShown, nPos);
        // The width is measured from the start of the text each time, as Paint does for the
        // cursor. With characters 8 pixels wide the first spans 3 to 11, so x = 6 gives the
        // boundary before it and x = 7 moves past it.
        int32_t nRight = TEXT_X + GetTextWidth(aShown, 0, nNext);
        if (x < (nLeft + nRight) / 2)
            break;
        nPos = nNext;
        nLeft = nRight;
    }
    return PosOfShown(nPos);
}

void Edit::MouseButtonDown(const MouseEvent& rEvent)
{
    if (rEvent.IsMiddle())
    {
        // X's paste: the primary selection goes where the pointer is, the selection stays.
        String aPasted;
        if (IsReadOnly() || !PrimarySelection::PasteString(aPasted))
            return;
        GrabFocus();
        // This empties the field's own selection, so the paste inserts at the pointer and replaces
        // nothing.
        SetCursorPos(PosFromPixel(rEvent.GetPosPixel().X()));
        if (ReplaceSelection(OneLine(aPasted)))
            Modify();
        return;
    }
    if (!rEvent.IsLeft())
        return;
    GrabFocus();
    uint16_t nPos = PosFromPixel(rEvent.GetPosPixel().X());
    if (rEvent.GetClicks() >= 2)
    {
        // Returning before bDragging is set keeps small pointer movements from changing the
        // selected word.
        SelectWordAt(nPos);
        return;
    }
    MoveCursor(nPos, rEvent.IsShift());
    bDragging = true;
}

void Edit::MouseMove(const MouseEvent& rEvent)
{
    if (bDragging && (rEvent.GetButtons() & MOUSE_LEFT))
    {
        uint16_t nPos = PosFromPixel(rEvent.GetPosPixel().X());
        // SetSelection is used rather than MoveCursor, so the primary selection is offered once,
        // on release, and not at every step of the drag.
        if (nPos != nCursor)
            SetSelection(nAnchor, nPos);
    }
}

void Edit::MouseButtonUp(const MouseEvent& rEvent)
{
    if (bDragging && rEvent.IsLeft())
    {
        bDragging = false;
        OfferPrimary();
    }
}

void Edit::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(IsInputEnabled() ? Color(COL_WINDOW) : Color(COL_DIALOG)));
    DrawRect(Rectangle(Point(0, 0), s));
    String aShown = GetShownText();
    Font aSaved = GetFont();
    Font aFont(aSaved);
    aFont.SetTransparent(true);
    if (!IsInputEnabled())
        aFont.SetColor(Color(COL_DISABLEDTEXT));
    OutputDevice::SetFont(aFont);
    int32_t nTextHeight = GetTextHeight();
    int32_t y = (s.Height() - nTextHeight) / 2;
    DrawText(Point(TEXT_X, y), aShown);
    if (HasFocus() && HasSelection())
    {
        // The selected characters, light on the highlight.
        uint16_t nMin = ShownPos(GetSelectionMin()), nMax = ShownPos(GetSelectionMax());
        int32_t x0 = TEXT_X + GetTextWidth(aShown, 0, nMin);
        int32_t x1 = TEXT_X + GetTextWidth(aShown, 0, nMax);
        SetPen(Pen(Color(COL_HIGHLIGHT), 0, PEN_NULL));
        SetFillInBrush(Brush(Color(COL_HIGHLIGHT)));
        DrawRect(Rectangle(Point(x0, y), Size(x1 - x0, nTextHeight)));
        Font aSelected(aFont);
        aSelected.SetColor(Color(COL_HIGHLIGHTTEXT));
        OutputDevice::SetFont(aSelected);
        DrawText(Point(x0, y), aShown, nMin, uint16_t(nMax - nMin));
        OutputDevice::SetFont(aFont);
    }
    if (HasFocus())
    {
        int32_t x = TEXT_X + GetTextWidth(aShown, 0, ShownPos(nCursor));
        SetPen(Pen(Color(COL_BLACK)));
        DrawLine(Point(x, y), Point(x, y + nTextHeight - 1));
    }
    // The device's font was changed for drawing and is put back, so that the next Paint starts
    // from the field's own font.
    OutputDevice::SetFont(aSaved);
}
