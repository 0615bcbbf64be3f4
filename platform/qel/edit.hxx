#ifndef QEL_EDIT_HXX
#define QEL_EDIT_HXX

#include <cstdint>
#include <tulk/link.hxx>
#include <qel/control.hxx>

// A one-line text field. Typing (keys, or the user-level Type) inserts at the cursor and
// Backspace/Delete remove, within the maximum length (0: up to the longest text); each change
// by the user calls Modify, the user-level action, which sets the modified flag and calls the
// modify handler. SetText by program does neither. Resource attributes: "text", "maxlen".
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

    // The cursor position (0 to the text's length); SetText puts it at the end.
    uint16_t GetCursorPos() const { return nCursor; }
    void SetCursorPos(uint16_t nPos);

    // User-level typing: each character as if its key was pressed.
    void Type(const String& rText);

    void KeyInput(const KeyEvent& rEvent) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    void Paint(const Rectangle& rRect) override;
    bool IsTabStop() const override { return !(GetStyle() & WB_NOTABSTOP); }

private:
    bool InsertChar(char c);
    uint16_t nMaxLen = 0;
    uint16_t nCursor = 0;
    bool bModified = false;
    Link aModifyHdl;
};

#endif
