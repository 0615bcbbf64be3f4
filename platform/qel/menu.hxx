#ifndef QEL_MENU_HXX
#define QEL_MENU_HXX

#include <cstdint>
#include <functional>
#include <vector>
#include <tulk/link.hxx>
#include <tulk/string.hxx>
#include <qel/gen.hxx>
#include <qel/resmgr.hxx>

class Window;

constexpr uint16_t MENU_APPEND = 0xFFFF;
constexpr uint16_t MENU_ITEM_NOTFOUND = 0xFFFF;

// The items of a menu: commands with an id (not 0) and a text ("~" marks the mnemonic letter),
// and separators (id 0). When the user chooses an item, the menu remembers its id (the current
// item) and calls Select, the virtual hook, whose default calls the select handler with the
// menu.
//
// In a resource, a menu is "menu <n> { ... }" at the top level of a file, or a "menu { ... }"
// attribute of a menu button; its block holds "item <id> "text"" (with an optional block
// "{ disable }") and "separator" statements in order.
class Menu : public Resource
{
public:
    Menu() = default;
    ~Menu() override = default;

    // An id already in the menu is not inserted twice.
    void InsertItem(uint16_t nId, const String& rText, uint16_t nPos = MENU_APPEND);
    void InsertSeparator(uint16_t nPos = MENU_APPEND);
    void RemoveItem(uint16_t nPos);
    void Clear();
    uint16_t GetItemCount() const { return uint16_t(aItems.size()); }
    // 0 for a separator or a position past the end.
    uint16_t GetItemId(uint16_t nPos) const;
    uint16_t GetItemPos(uint16_t nId) const;
    void SetItemText(uint16_t nId, const String& rText);
    String GetItemText(uint16_t nId) const;
    void EnableItem(uint16_t nId, bool bEnable = true);
    bool IsItemEnabled(uint16_t nId) const;

    // The item the user chose last; 0 before any choice and after a menu was left without one.
    uint16_t GetCurItemId() const { return nCurItemId; }

    void SetSelectHdl(const Link& rLink) { aSelectHdl = rLink; }
    const Link& GetSelectHdl() const { return aSelectHdl; }
    // Sets a handler and keeps the one it replaces; PopSelectHdl brings that one back.
    void PushSelectHdl(const Link& rLink);
    void PopSelectHdl();
    virtual void Select();

    // Fills the menu from a menu statement's block (the resource format above).
    void ReadItems(const ResNode& rMenu);

protected:
    Menu(const ResId& rResId);
    // The user's choice: remembers it and calls Select. Ids that are not in the menu, or are
    // disabled, cannot be chosen: the current item becomes 0 and nothing is called.
    bool ChooseItem(uint16_t nId);

private:
    struct Item
    {
        uint16_t nId;
        String aText;
        bool bEnabled;
    };
    const Item* FindItem(uint16_t nId) const;
    Item* FindItem(uint16_t nId);

    std::vector<Item> aItems;
    uint16_t nCurItemId = 0;
    Link aSelectHdl;
    std::vector<Link> aPushedHdls;
};

// A menu shown at a point. Execute shows it and runs the loop until the user chooses an item
// or leaves the menu (Escape, or closing it), calls Select for a choice before it returns, and
// answers the chosen id or 0.
class PopupMenu : public Menu
{
public:
    PopupMenu() = default;
    // From the resource "menu <n>".
    explicit PopupMenu(const ResId& rResId);

    // rPos is in pWindow's pixels; null shows the menu on its own.
    uint16_t Execute(Window* pWindow, const Point& rPos);
    // rPos is in the pixels of the topmost executing modal dialog, or of the application
    // window when none executes.
    uint16_t Execute(const Point& rPos);
};

// Test scripting of popup menus: while a handler is set, Execute shows nothing and chooses the
// id the handler answers (0: none), as the user would.
class MenuScript
{
public:
    typedef std::function<uint16_t(PopupMenu&, Window* pWindow, const Point& rPos)> PopupHandler;
    static void OnPopup(PopupHandler aHandler);
    static void Clear();
    // Internal: called by PopupMenu::Execute.
    static bool Choose(PopupMenu& rMenu, Window* pWindow, const Point& rPos, uint16_t& rId);
};

#endif
