#ifndef QEL_LSTBOX_HXX
#define QEL_LSTBOX_HXX

#include <cstdint>
#include <vector>
#include <tulk/link.hxx>
#include <tulk/string.hxx>
#include <qel/control.hxx>
#include <qel/scrollbar.hxx>

// Positions of list entries are 16-bit; this one value appends on insertion and answers
// "not found" or "nothing selected" on lookup.
constexpr uint16_t LISTBOX_APPEND = 0xFFFF;
constexpr uint16_t LISTBOX_ENTRY_NOTFOUND = 0xFFFF;
// The style of a drop-down list (resource flag "dropdown").
constexpr WinBits WB_DROPDOWN = 0x04000000;

// A list of text entries in a white field, one line each, the selected ones highlighted; a
// scroll strip at the right appears when not every entry fits.
//
// Selecting by program (SelectEntryPos, SelectEntry, SetNoSelection) calls no handler. The
// user's selection by mouse or keys calls Select when it changed, and a double click calls
// DoubleClick after it; both are the user-level actions and the virtual hooks, whose defaults
// call the select and double-click handlers with the list.
//
// Keys: Up, Down, Home, End, Page Up and Page Down move the selection; in a multiple list,
// Shift extends it and Space toggles the entry with the focus. Mouse: a click selects the
// entry under the pointer; in a multiple list Control+click toggles it and Shift+click selects
// the range from the last clicked entry. The wheel scrolls three entries a notch without
// selecting; so does the strip: its arrows one entry, a press beside the thumb a page, and
// the thumb can be dragged.
//
// With the style WB_DROPDOWN the list is one line high: a box that shows the selected entry,
// with a button at its right. A click on the box or the button, Alt+Down or F4 open the
// entries in a floating list (DropDown); choosing one there selects it and calls Select, even
// when it was the one shown; Escape or a click elsewhere changes nothing. The keys that move
// the selection move it in the box as well, and call Select when it changed.
//
// Resource attributes: "entry "text"" (repeated, in order), "select n" (the initially
// selected position, repeated for a multiple list), the flag "dropdown" (WB_DROPDOWN).
class ListBox : public Control
{
public:
    ListBox(Window* pParent, WinBits nStyle = 0);
    ListBox(Window* pParent, const ResId& rResId);

    // Inserts at nPos (at the end when nPos is past the last entry) and answers the position
    // the entry got; LISTBOX_ENTRY_NOTFOUND when the list is full. Selected entries keep their
    // selection.
    uint16_t InsertEntry(const String& rText, uint16_t nPos = LISTBOX_APPEND);
    // Removes the first entry with exactly that text; nothing when there is none.
    void RemoveEntry(const String& rText);
    void RemoveEntry(uint16_t nPos);
    void Clear();

    // The entry's text; empty for a position past the end.
    String GetEntry(uint16_t nPos) const;
    // The first entry whose text equals rText exactly, or LISTBOX_ENTRY_NOTFOUND.
    uint16_t GetEntryPos(const String& rText) const;
    uint16_t GetEntryCount() const { return uint16_t(aEntries.size()); }

    // In a single list, selecting an entry deselects the other one, and selecting a position
    // past the end leaves nothing selected; in a multiple list such a position changes nothing.
    void SelectEntryPos(uint16_t nPos, bool bSelect = true);
    void SelectEntry(const String& rText, bool bSelect = true);
    void SetNoSelection();
    // The nIndex-th selected position in list order, or LISTBOX_ENTRY_NOTFOUND.
    uint16_t GetSelectEntryPos(uint16_t nIndex = 0) const;
    // The nIndex-th selected entry's text; empty when there is none.
    String GetSelectEntry(uint16_t nIndex = 0) const;
    uint16_t GetSelectEntryCount() const;
    bool IsEntryPosSelected(uint16_t nPos) const;
    bool IsMultiSelection() const { return bMulti; }

    // The first entry shown at the top; SetTopEntry scrolls.
    uint16_t GetTopEntry() const { return nTop; }
    void SetTopEntry(uint16_t nPos);
    // How many entries fit in the window.
    uint16_t GetVisibleLineCount() const;

    void SetSelectHdl(const Link& rLink) { aSelectHdl = rLink; }
    const Link& GetSelectHdl() const { return aSelectHdl; }
    void SetDoubleClickHdl(const Link& rLink) { aDoubleClickHdl = rLink; }
    const Link& GetDoubleClickHdl() const { return aDoubleClickHdl; }
    virtual void Select();
    virtual void DoubleClick();

    bool IsDropDown() const { return (GetStyle() & WB_DROPDOWN) != 0; }
    // A drop-down list: opens the floating list and takes the user's choice (user-level).
    void DropDown();

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    void MouseMove(const MouseEvent& rEvent) override;
    void MouseButtonUp(const MouseEvent& rEvent) override;
    bool Wheel(const WheelEvent& rEvent) override;
    void KeyInput(const KeyEvent& rEvent) override;
    bool IsTabStop() const override { return !(GetStyle() & WB_NOTABSTOP); }

protected:
    ListBox(Window* pParent, WinBits nStyle, const char* pResKind, bool bMultiSelection);
    ListBox(Window* pParent, const ResId& rResId, const char* pResKind, bool bMultiSelection);

private:
    void ReadResource();
    int32_t GetLineHeight() const;
    bool HasScrollStrip() const;
    Rectangle GetStripRect() const;
    // The strip's track between its arrow boxes, and the thumb in it.
    Rectangle GetTrackRect() const;
    ScrollBarGeometry GetScrollBar() const;
    Rectangle GetDropButtonRect() const;
    void PaintStrip();
    void PaintDropDown();
    void MakeVisible(uint16_t nPos);
    // The user's moves; they answer whether the selection changed.
    bool UserSelect(uint16_t nPos, uint16_t nModifier);
    bool SelectOnly(uint16_t nPos);
    bool SelectRange(uint16_t nFrom, uint16_t nTo);
    void ScrollStripClick(const Point& rPos);

    std::vector<String> aEntries;
    std::vector<bool> aSelected;
    bool bMulti = false;
    uint16_t nTop = 0;
    uint16_t nCursor = LISTBOX_ENTRY_NOTFOUND;   // the entry with the focus mark
    uint16_t nAnchor = LISTBOX_ENTRY_NOTFOUND;   // where a Shift range starts
    ScrollThumbDrag aThumbDrag;
    Link aSelectHdl;
    Link aDoubleClickHdl;
};

// A list in which any number of entries can be selected. Resource kind "multilistbox".
class MultiListBox : public ListBox
{
public:
    MultiListBox(Window* pParent, WinBits nStyle = 0) : ListBox(pParent, nStyle, "multilistbox", true) {}
    MultiListBox(Window* pParent, const ResId& rResId) : ListBox(pParent, rResId, "multilistbox", true) {}
};

#endif
