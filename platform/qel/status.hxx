#ifndef QEL_STATUS_HXX
#define QEL_STATUS_HXX

#include <cstdint>
#include <vector>
#include <tulk/link.hxx>
#include <tulk/string.hxx>
#include <qel/window.hxx>

// How a status bar field shows: its text's alignment and its frame.
typedef uint16_t StatusBarItemBits;
constexpr StatusBarItemBits SIB_LEFT = 0x0001;
constexpr StatusBarItemBits SIB_CENTER = 0x0002;
constexpr StatusBarItemBits SIB_RIGHT = 0x0004;
constexpr StatusBarItemBits SIB_IN = 0x0008;     // a sunken frame
constexpr StatusBarItemBits SIB_OUT = 0x0010;    // a raised frame
constexpr StatusBarItemBits SIB_FLAT = 0x0020;   // no frame

constexpr uint16_t STATUSBAR_APPEND = 0xFFFF;
constexpr uint16_t STATUSBAR_ITEM_NOTFOUND = 0xFFFF;
constexpr int32_t STATUSBAR_OFFSET = 5;

// The bar at the bottom of a work window: its own text at the left, and fields with an id
// (not 0), a width in pixels for their text and a gap (offset) before each, lined up from the
// right edge. Measure field texts with the bar's GetTextSize. A click on a field makes it the
// current one and calls the click handler; a double click calls the double-click handler.
class StatusBar : public Window
{
public:
    StatusBar(Window* pParent, WinBits nStyle = 0);

    // An id of 0, or one already in the bar, is not inserted.
    void InsertItem(uint16_t nId, uint32_t nWidth, StatusBarItemBits nBits = SIB_CENTER | SIB_IN,
                    int32_t nOffset = STATUSBAR_OFFSET, uint16_t nPos = STATUSBAR_APPEND);
    void RemoveItem(uint16_t nId);
    void Clear();
    uint16_t GetItemCount() const { return uint16_t(aItems.size()); }
    uint16_t GetItemId(uint16_t nPos) const;   // 0 past the end
    uint16_t GetItemPos(uint16_t nId) const;
    uint32_t GetItemWidth(uint16_t nId) const;
    StatusBarItemBits GetItemBits(uint16_t nId) const;
    int32_t GetItemOffset(uint16_t nId) const;
    // The field's frame in the bar's pixels (empty for an unknown id).
    Rectangle GetItemRect(uint16_t nId) const;
    void SetItemText(uint16_t nId, const String& rText);
    String GetItemText(uint16_t nId) const;

    // The height that shows a line of text in the fields; the width is the parent's.
    Size CalcWindowSizePixel() const;

    uint16_t GetCurItemId() const { return nCurItemId; }
    void SetClickHdl(const Link& rLink) { aClickHdl = rLink; }
    void SetDoubleClickHdl(const Link& rLink) { aDoubleClickHdl = rLink; }
    virtual void Click();
    virtual void DoubleClick();

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;

private:
    struct Item
    {
        uint16_t nId;
        uint32_t nWidth;
        StatusBarItemBits nBits;
        int32_t nOffset;
        String aText;
    };
    const Item* FindItem(uint16_t nId) const;

    std::vector<Item> aItems;
    uint16_t nCurItemId = 0;
    Link aClickHdl;
    Link aDoubleClickHdl;
};

#endif
