#ifndef QEL_COMBOBOX_HXX
#define QEL_COMBOBOX_HXX

#include <cstdint>
#include <vector>
#include <tulk/link.hxx>
#include <tulk/string.hxx>
#include <qel/edit.hxx>
#include <qel/lstbox.hxx>

// An Edit with a list of texts to choose from: the arrow box at its right (or Alt+Down) drops
// the list down, and Up and Down put the previous or next entry into the field. A text taken
// from the list is a user change: it calls Modify and then Select, whose default calls the
// select handler with the box. Typing works as in an Edit. Positions follow ListBox
// (LISTBOX_APPEND, LISTBOX_ENTRY_NOTFOUND). Resource kind "combobox", attributes as Edit's plus
// "entry "text"" (repeated).
class ComboBox : public Edit
{
public:
    ComboBox(Window* pParent, WinBits nStyle = 0);
    ComboBox(Window* pParent, const ResId& rResId);

    uint16_t InsertEntry(const String& rText, uint16_t nPos = LISTBOX_APPEND);
    void RemoveEntry(const String& rText);
    void RemoveEntry(uint16_t nPos);
    void Clear();
    String GetEntry(uint16_t nPos) const;
    uint16_t GetEntryPos(const String& rText) const;
    uint16_t GetEntryCount() const { return uint16_t(aEntries.size()); }

    void SetSelectHdl(const Link& rLink) { aSelectHdl = rLink; }
    const Link& GetSelectHdl() const { return aSelectHdl; }
    virtual void Select();

    // Shows the list under the field and takes the entry the user chooses (user-level).
    void DropDown();

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    void KeyInput(const KeyEvent& rEvent) override;

private:
    Rectangle GetButtonRect() const;
    void TakeEntry(uint16_t nPos);

    std::vector<String> aEntries;
    Link aSelectHdl;
};

#endif
