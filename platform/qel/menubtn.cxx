/*
 * Implements a push button that opens a popup menu below itself. Click runs the menu, stores the
 * id it answers and calls Select only when that id is not 0. pMenu points at the menu in use,
 * either the button's own or one set by the caller.
 */
#include <qel/menubtn.hxx>

MenuButton::MenuButton(Window* pParent, WinBits nStyle)
    : PushButton(pParent, nStyle, "menubutton"), pOwnMenu(std::make_unique<PopupMenu>()), pMenu(pOwnMenu.get())
{
}

MenuButton::MenuButton(Window* pParent, const ResId& rResId)
    : PushButton(pParent, rResId, "menubutton"), pOwnMenu(std::make_unique<PopupMenu>()), pMenu(pOwnMenu.get())
{
    if (const ResNode* p = GetResNode().GetAttr("menu"))
        pOwnMenu->ReadItems(*p);
}

MenuButton::~MenuButton() = default;

void MenuButton::SetPopupMenu(PopupMenu* pNewMenu)
{
    pMenu = pNewMenu ? pNewMenu : pOwnMenu.get();
}

void MenuButton::Select()
{
    aSelectHdl.Call(static_cast<Button*>(this));
}

void MenuButton::Click()
{
    // The point is the button's lower left corner. The menu's own Select runs inside Execute,
    // before nCurItemId changes here.
    nCurItemId = pMenu->Execute(this, Point(0, GetOutputSizePixel().Height()));
    if (nCurItemId)
        Select();
}

void MenuButton::Paint(const Rectangle&)
{
    PaintFrame();
    Size s = GetOutputSizePixel();
    int32_t nShift = IsPressed() ? 1 : 0;
    // Buttons up to 40 pixels wide drop the arrow and give the text the full width.
    int32_t nArrow = s.Width() > 40 ? 14 : 0;
    DrawControlText(Rectangle(Point(nShift, nShift), Size(s.Width() - nArrow, s.Height())), GetDisplayText(), true);
    if (!nArrow)
        return;
    // For an unpressed 100 by 24 button the centre is (90, 12) and the triangle (87, 10), (93,
    // 10), (90, 13).
    int32_t cx = s.Width() - 10 + nShift, cy = s.Height() / 2 + nShift;
    const Point aTri[] = {Point(cx - 3, cy - 2), Point(cx + 3, cy - 2), Point(cx, cy + 1)};
    Color aInk = IsInputEnabled() ? Color(COL_BLACK) : Color(COL_DISABLEDTEXT);
    SetPen(Pen(aInk));
    SetFillInBrush(Brush(aInk));
    DrawPolygon(Polygon(3, aTri));
}
