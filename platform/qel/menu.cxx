/*
 * Keeps an ordered list of commands and separators, fills it from code or a resource block, and
 * runs it as a popup. A popup's choice comes from a scripted handler if one is set, otherwise from
 * SelectFloat; both end in ChooseItem, which checks the id, stores it and calls Select. The
 * scripted handler is one process-wide object shared by all popups.
 */
#include <qel/menu.hxx>
#include <qel/app.hxx>
#include <qel/selectfloat.hxx>
#include <qel/window.hxx>

#include <cstdlib>

namespace
{
// Created on first use and never deleted, so it stays usable while other static objects are being
// destroyed.
MenuScript::PopupHandler& ScriptHandler()
{
    static MenuScript::PopupHandler* p = new MenuScript::PopupHandler;
    return *p;
}
}

// --- Menu -------------------------------------------------------------------------------------------

Menu::Menu(const ResId& rResId) : Resource(rResId, "menu", false)
{
    if (IsResourceFound())
        ReadItems(GetResNode());
}

void Menu::ReadItems(const ResNode& rMenu)
{
    for (const ResNode& r : rMenu.aChildren)
    {
        if (r.aKind == "separator")
            InsertSeparator();
        else if (r.aKind == "item" && !r.aArgs.empty())
        {
            // Base 0 lets the resource write ids in decimal, hex or octal: "0x10" gives 16. Text
            // that is no number gives 0 and is skipped, like ids that do not fit 16 bits.
            long nId = std::strtol(r.aArgs[0].c_str(), nullptr, 0);
            if (nId <= 0 || nId > 0xFFFF)
                continue;
            InsertItem(uint16_t(nId), String(r.aArgs.size() > 1 ? r.aArgs[1].c_str() : ""));
            if (r.HasFlag("disable"))
                EnableItem(uint16_t(nId), false);
        }
    }
}

const Menu::Item* Menu::FindItem(uint16_t nId) const
{
    // Id 0 belongs to every separator, so it finds nothing; the text and enable calls therefore
    // never touch a separator.
    if (nId == 0)
        return nullptr;
    for (const Item& r : aItems)
        if (r.nId == nId)
            return &r;
    return nullptr;
}

Menu::Item* Menu::FindItem(uint16_t nId)
{
    return const_cast<Item*>(static_cast<const Menu*>(this)->FindItem(nId));
}

void Menu::InsertItem(uint16_t nId, const String& rText, uint16_t nPos)
{
    // Stopping at 0xFFFF entries keeps the highest position at 0xFFFE, so MENU_ITEM_NOTFOUND is
    // never a real position and the count still fits 16 bits.
    if (nId == 0 || FindItem(nId) || aItems.size() >= MENU_APPEND)
        return;
    if (nPos > aItems.size())
        nPos = uint16_t(aItems.size());
    aItems.insert(aItems.begin() + nPos, Item{nId, rText, true});
}

void Menu::InsertSeparator(uint16_t nPos)
{
    if (aItems.size() >= MENU_APPEND)
        return;
    if (nPos > aItems.size())
        nPos = uint16_t(aItems.size());
    aItems.insert(aItems.begin() + nPos, Item{0, String(), true});
}

void Menu::RemoveItem(uint16_t nPos)
{
    if (nPos < aItems.size())
        aItems.erase(aItems.begin() + nPos);
}

void Menu::Clear()
{
    aItems.clear();
}

uint16_t Menu::GetItemId(uint16_t nPos) const
{
    return nPos < aItems.size() ? aItems[nPos].nId : 0;
}

uint16_t Menu::GetItemPos(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    // The items lie contiguously in the vector, so the pointer difference is the position.
    return p ? uint16_t(p - aItems.data()) : MENU_ITEM_NOTFOUND;
}

void Menu::SetItemText(uint16_t nId, const String& rText)
{
    if (Item* p = FindItem(nId))
        p->aText = rText;
}

String Menu::GetItemText(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    return p ? p->aText : String();
}

void Menu::EnableItem(uint16_t nId, bool bEnable)
{
    if (Item* p = FindItem(nId))
        p->bEnabled = bEnable;
}

bool Menu::IsItemEnabled(uint16_t nId) const
{
    const Item* p = FindItem(nId);
    return p && p->bEnabled;
}

void Menu::PushSelectHdl(const Link& rLink)
{
    // Handlers stack up: after pushing B and C over A, the first pop restores B and the second A.
    aPushedHdls.push_back(aSelectHdl);
    aSelectHdl = rLink;
}

void Menu::PopSelectHdl()
{
    if (aPushedHdls.empty())
        return;
    aSelectHdl = aPushedHdls.back();
    aPushedHdls.pop_back();
}

void Menu::Select()
{
    aSelectHdl.Call(this);
}

bool Menu::ChooseItem(uint16_t nId)
{
    if (!IsItemEnabled(nId))
    {
        nCurItemId = 0;
        return false;
    }
    // Stored before the call, so the select handler can already ask GetCurItemId.
    nCurItemId = nId;
    Select();
    return true;
}

// --- PopupMenu --------------------------------------------------------------------------------------

PopupMenu::PopupMenu(const ResId& rResId) : Menu(rResId)
{
}

uint16_t PopupMenu::Execute(Window* pWindow, const Point& rPos)
{
    uint16_t nId = 0;
    if (!MenuScript::Choose(*this, pWindow, rPos, nId))
    {
        std::vector<SelectFloatItem> aFloatItems;
        // Each menu item, separators included, gets one row, so the row number that comes back is
        // also the menu position.
        for (uint16_t i = 0; i < GetItemCount(); ++i)
        {
            SelectFloatItem a;
            a.bSeparator = GetItemId(i) == 0;
            a.aText = GetItemText(GetItemId(i));
            a.bEnabled = IsItemEnabled(GetItemId(i));
            aFloatItems.push_back(a);
        }
        int32_t n = SelectFloat::Run(pWindow, rPos, aFloatItems, 0, true);
        nId = n >= 0 ? GetItemId(uint16_t(n)) : 0;
    }
    // An id of 0 goes through here too: it resets the current item. A scripted id that is disabled
    // or not in the menu also ends as 0.
    return ChooseItem(nId) ? nId : 0;
}

uint16_t PopupMenu::Execute(const Point& rPos)
{
    Window* pWindow = WindowSystem::GetModal();
    if (!pWindow && GetpApp())
        pWindow = GetpApp()->GetAppWindow();
    return Execute(pWindow, rPos);
}

// --- MenuScript -------------------------------------------------------------------------------------

void MenuScript::OnPopup(PopupHandler aHandler)
{
    ScriptHandler() = std::move(aHandler);
}

void MenuScript::Clear()
{
    ScriptHandler() = nullptr;
}

bool MenuScript::Choose(PopupMenu& rMenu, Window* pWindow, const Point& rPos, uint16_t& rId)
{
    // The result tells whether a handler decided, not whether an item was chosen: true with rId 0
    // means the menu was left without a choice.
    if (!ScriptHandler())
        return false;
    rId = ScriptHandler()(rMenu, pWindow, rPos);
    return true;
}
