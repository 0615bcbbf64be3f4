#ifndef QEL_EDIT_HXX
#define QEL_EDIT_HXX

#include <cstdint>
#include <tulk/link.hxx>
#include <qel/control.hxx>

// A one-line text field of UTF-8 text. The cursor sits between characters, and Left, Right,
// Backspace and Delete move over or remove a whole character (a byte that is no UTF-8 counts as
// one, so a damaged name is edited byte for byte). Typing (keys, or the user-level Type) inserts
// at the cursor within the maximum length (0: up to the longest text), which counts bytes, so
// that a text that fits a fixed record keeps fitting it; a character that would not fit whole is
// not inserted.
//
// Selection: Shift with Left, Right, Home and End, a drag with the left button, Shift with a
// click, a double click (a word) and Control+A (everything) select; typing, Backspace, Delete
// and a paste replace the selection. Control+C copies it and Control+X cuts it to the clipboard,
// Control+V pastes the clipboard's text at the cursor; what the user selects becomes the primary
// selection, and a middle click pastes the primary selection where it points. Pasted line breaks
// and tabs become blanks and other control characters are dropped. A password field shows '*'
// for each character and gives nothing to the clipboard or the primary selection; a read-only
// field (WB_READONLY) can be selected and copied but not changed.
//
// Each change by the user calls Modify, the user-level action, which sets the modified flag and
// calls the modify handler. SetText by program does neither, and clears the selection.
// Resource attributes: "text", "maxlen".
class Edit : public Control
{
public:
    Edit(Window* pParent, WinBits nStyle = 0);
    Edit(Window* pParent, const ResId& rResId);

    void SetMaxTextLen(uint16_t nMaxLen);
    uint16_t GetMaxTextLen() const { return nMaxLen; }
    void SetText(const String& rText) override;

    void SetModifyHdl(const Link& rLink) { aModifyHdl = rLink; }
    const Link& GetModifyHdl() const { return aModifyHdl; }
    virtual void Modify();
    bool IsModified() const { return bModified; }
    void SetModifyFlag() { bModified = true; }
    void ClearModifyFlag() { bModified = false; }

    // The cursor position in bytes (0 to the text's length, always at a character's start);
    // SetText puts it at the end. SetCursorPos clears the selection.
    uint16_t GetCursorPos() const { return nCursor; }
    void SetCursorPos(uint16_t nPos);

    // The selection runs from the anchor to the cursor; by program it calls no handler and
    // does not become the primary selection. Positions are moved back to a character's start.
    void SetSelection(uint16_t nAnchor, uint16_t nCursorPos);
    uint16_t GetSelectionMin() const;
    uint16_t GetSelectionMax() const;
    bool HasSelection() const { return nAnchor != nCursor; }
    String GetSelected() const;

    // User-level typing: each character as if its key was pressed.
    void Type(const String& rText);

    void KeyInput(const KeyEvent& rEvent) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    void MouseMove(const MouseEvent& rEvent) override;
    void MouseButtonUp(const MouseEvent& rEvent) override;
    void Paint(const Rectangle& rRect) override;
    bool IsTabStop() const override { return !(GetStyle() & WB_NOTABSTOP); }

private:
    bool IsReadOnly() const { return (GetStyle() & WB_READONLY) != 0; }
    bool IsPassword() const { return (GetStyle() & WB_PASSWORD) != 0; }
    // The text as drawn: a '*' for each character of a password.
    String GetShownText() const;
    // The position of the character boundary nearest to x in the field's pixels.
    uint16_t PosFromPixel(int32_t x) const;
    uint16_t PosOfShown(uint16_t nShownPos) const;
    uint16_t ShownPos(uint16_t nPos) const;
    // Moves the cursor; with bExtend the anchor stays, else it follows.
    void MoveCursor(uint16_t nPos, bool bExtend);
    // Replaces the selection by rText as far as the maximum length allows; false when nothing
    // changed.
    bool ReplaceSelection(const String& rText);
    bool DeleteSelection();
    void OfferPrimary();
    void SelectWordAt(uint16_t nPos);

    uint16_t nMaxLen = 0;
    uint16_t nCursor = 0;
    uint16_t nAnchor = 0;
    bool bModified = false;
    bool bDragging = false;
    Link aModifyHdl;
};

#endif
