#ifndef QEL_MENUBTN_HXX
#define QEL_MENUBTN_HXX

#include <cstdint>
#include <memory>
#include <tulk/link.hxx>
#include <qel/control.hxx>
#include <qel/menu.hxx>

// A push button with a menu: a click (mouse, Space, or the user-level Click) shows the menu
// under the button; when the user chooses an item, the button remembers its id and calls
// Select, whose default calls the select handler with the button. The menu comes from the
// button's resource statement ("menu { item ... }", see Menu) or from SetPopupMenu. Its look:
// a push button with a small arrow at the right.
class MenuButton : public PushButton
{
public:
    MenuButton(Window* pParent, WinBits nStyle = 0);
    MenuButton(Window* pParent, const ResId& rResId);
    ~MenuButton() override;

    // The caller keeps ownership of a menu set here; null takes the button's own menu back.
    void SetPopupMenu(PopupMenu* pMenu);
    PopupMenu* GetPopupMenu() const { return pMenu; }

    // The item chosen by the last click; 0 when that click chose none.
    uint16_t GetCurItemId() const { return nCurItemId; }

    void SetSelectHdl(const Link& rLink) { aSelectHdl = rLink; }
    const Link& GetSelectHdl() const { return aSelectHdl; }
    virtual void Select();

    void Click() override;
    void Paint(const Rectangle& rRect) override;

private:
    std::unique_ptr<PopupMenu> pOwnMenu;
    PopupMenu* pMenu;
    uint16_t nCurItemId = 0;
    Link aSelectHdl;
};

#endif
