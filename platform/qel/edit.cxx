/*
 * Edits one line of text that Control holds, with a cursor, a length limit and a modified flag
 * kept here. User changes arrive in KeyInput, which writes the text through Control::SetText,
 * moves the cursor itself and finishes with one call of Modify. Changes by program go through
 * SetText or SetMaxTextLen, which clip the text and call no handler. The cursor must stay between
 * 0 and the text's length, since inserting, erasing and painting use it as an index.
 */
#include <qel/edit.hxx>

#include <algorithm>

Edit::Edit(Window* pParent, WinBits nStyle) : Control(pParent, nStyle, "edit")
{
    SetBackgroundBrush(Brush(Color(COL_WINDOW)));
}

Edit::Edit(Window* pParent, const ResId& rResId) : Control(pParent, rResId, "edit")
{
    SetBackgroundBrush(Brush(Color(COL_WINDOW)));
    if (GetResNode().GetAttr("maxlen"))
        SetMaxTextLen(uint16_t(GetResNode().GetInt("maxlen")));
    // The members get their initial values only after the Control constructor has run, so the
    // cursor is still 0 here.
    nCursor = GetText().Len();
}

void Edit::SetMaxTextLen(uint16_t n)
{
    nMaxLen = n;
    String aText = GetText();
    if (nMaxLen && aText.Len() > nMaxLen)
        Control::SetText(aText.Copy(0, nMaxLen));
    // Clipping may leave the cursor past the end: with abcdef, cursor 5 and a new limit of 3, it
    // becomes 3.
    nCursor = std::min(nCursor, GetText().Len());
}

void Edit::SetText(const String& rText)
{
    String aText(rText);
    if (nMaxLen && aText.Len() > nMaxLen)
        aText = aText.Copy(0, nMaxLen);
    Control::SetText(aText);
    nCursor = aText.Len();
}

void Edit::SetCursorPos(uint16_t nPos)
{
    nCursor = std::min(nPos, GetText().Len());
    Invalidate();
}

void Edit::Modify()
{
    bModified = true;
    GetModifyHdl().Call(this);
}

bool Edit::InsertChar(char c)
{
    String aText = GetText();
    uint16_t nLimit = nMaxLen ? nMaxLen : STRING_MAXLEN;
    if (aText.Len() >= nLimit)
        return false;
    aText.Insert(c, nCursor);
    // Edit::SetText would put the cursor at the end, so the base version is called.
    Control::SetText(aText);
    ++nCursor;
    return true;
}

void Edit::Type(const String& rText)
{
    for (uint16_t i = 0; i < rText.Len(); ++i)
    {
        char c = rText.GetChar(i);
        // Characters other than a space carry key code 0 and reach the default branch of KeyInput
        // by their character.
        KeyInput(KeyEvent(c, KeyCode(c == ' ' ? KEY_SPACE : uint16_t(0), 0)));
    }
}

void Edit::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    String aText = GetText();
    bool bChanged = false;
    switch (rKey.GetCode())
    {
    case KEY_LEFT: SetCursorPos(nCursor ? nCursor - 1 : 0); return;
    case KEY_RIGHT: SetCursorPos(uint16_t(nCursor + 1)); return;
    case KEY_HOME: SetCursorPos(0); return;
    case KEY_END: SetCursorPos(aText.Len()); return;
    case KEY_BACKSPACE:
        if (nCursor > 0)
        {
            aText.Erase(uint16_t(nCursor - 1), 1);
            Control::SetText(aText);
            --nCursor;
            bChanged = true;
        }
        break;
    case KEY_DELETE:
        if (nCursor < aText.Len())
        {
            aText.Erase(nCursor, 1);
            Control::SetText(aText);
            bChanged = true;
        }
        break;
    default:
    {
        // Unsigned, since Latin-1 characters from 0x80 up are negative in a signed char and would
        // fail the test against 0x20.
        unsigned char c = static_cast<unsigned char>(rEvent.GetCharCode());
        // Control and Alt combinations, and keys that type nothing, belong to the dialog.
        if (c >= 0x20 && c != 0x7F && !rKey.IsMod1() && !rKey.IsMod2())
            bChanged = InsertChar(char(c));
        else
        {
            Control::KeyInput(rEvent);
            return;
        }
    }
    }
    // Backspace at the start, Delete at the end and a character refused for length change nothing,
    // so no handler is called.
    if (bChanged)
        Modify();
}

void Edit::MouseButtonDown(const MouseEvent& rEvent)
{
    if (!rEvent.IsLeft())
        return;
    GrabFocus();
    // The cursor goes before the character under the pointer.
    String aText = GetText();
    uint16_t nPos = 0;
    // Passes each character whose right edge is not beyond the pointer. With 8-pixel characters
    // and a click at 20, edges 11 and 19 pass and 27 does not, so the cursor is 2.
    while (nPos < aText.Len() && 3 + GetTextWidth(aText, 0, uint16_t(nPos + 1)) <= rEvent.GetPosPixel().X())
        ++nPos;
    SetCursorPos(nPos);
}

void Edit::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(IsInputEnabled() ? Color(COL_WINDOW) : Color(COL_DIALOG)));
    DrawRect(Rectangle(Point(0, 0), s));
    String aShown = GetText();
    if (GetStyle() & WB_PASSWORD)
        for (uint16_t i = 0; i < aShown.Len(); ++i)
            aShown.SetChar(i, '*');
    Font aSaved = GetFont();
    Font aFont(aSaved);
    aFont.SetTransparent(true);
    if (!IsInputEnabled())
        aFont.SetColor(Color(COL_DISABLEDTEXT));
    OutputDevice::SetFont(aFont);
    int32_t nTextHeight = GetTextHeight();
    int32_t y = (s.Height() - nTextHeight) / 2;
    DrawText(Point(3, y), aShown);
    if (HasFocus())
    {
        // Measured in the text as shown, so the cursor line also fits between asterisks.
        int32_t x = 3 + GetTextWidth(aShown, 0, nCursor);
        SetPen(Pen(Color(COL_BLACK)));
        DrawLine(Point(x, y), Point(x, y + nTextHeight - 1));
    }
    OutputDevice::SetFont(aSaved);
}
