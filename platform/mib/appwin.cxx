/*
 * Lays out a program's main window and turns what the user does in it into slot calls. Menu
 * choices, object bar clicks and the window's close request are queued at the application's
 * dispatcher, while dropped files go to the application's list of documents to open later. The
 * same dispatcher answers the slot states that enable or disable menu items and bar buttons. Every
 * change of the status bar or the object bars ends in Resize, which places the status bar first
 * and then fits the document frames into the area left over.
 */
#include <mib/appwin.hxx>

#include <mib/app.hxx>
#include <mib/mibres.hxx>
#include <mib/objsh.hxx>
#include <qel/dragdrop.hxx>
#include <qel/exchange.hxx>
#include <qel/status.hxx>

#include <algorithm>

namespace
{
// Pixels. Controls are ROW_HEIGHT - 4 high and start 2 below the row's top, so a row of 28 holds a
// control of 24 with 2 free on either side.
constexpr int32_t ROW_HEIGHT = 28;
constexpr int32_t MENU_WIDTH = 80;
constexpr int32_t BAR_BUTTON_WIDTH = 90;

// One entry of a built-in menu. A slot of 0 stands for a separator, and its text is then not read,
// so it may be null.
struct DefaultItem
{
    uint16_t nSlot;
    const char* pText;
};

// Used when the framework's resource file cannot be found, so that the program stays usable.
const DefaultItem aDefaultFileItems[] = { { MIB_SID_NEWDOC, "~New..." },   { MIB_SID_OPENDOC, "~Open..." },
                                          { MIB_SID_SAVEDOC, "~Save" },    { MIB_SID_SAVEASDOC, "Save ~As..." },
                                          { MIB_SID_CLOSEDOC, "~Close" },  { 0, nullptr },
                                          { MIB_SID_QUITAPP, "E~xit" } };
const DefaultItem aDefaultEditItems[] = { { 5712, "~Paste" } };

std::unique_ptr<PopupMenu> MakeMenu(uint16_t nResId)
{
    ResMgr* pMgr = GetMibResMgr();
    std::unique_ptr<PopupMenu> pMenu;
    if (pMgr && pMgr->IsAvailable("menu", nResId))
        pMenu = std::make_unique<PopupMenu>(ResId(nResId, pMgr));
    else
        pMenu = std::make_unique<PopupMenu>();
    // An empty menu means either that the resource was not available or that it held no items;
    // both get the built-in entries. Any id other than MIB_MENU_FILE gets the Edit entries.
    if (pMenu->GetItemCount() == 0)
    {
        auto Fill = [&](const DefaultItem* p, size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (p[i].nSlot)
                    pMenu->InsertItem(p[i].nSlot, String(p[i].pText));
                else
                    pMenu->InsertSeparator();
        };
        if (nResId == MIB_MENU_FILE)
            Fill(aDefaultFileItems, sizeof(aDefaultFileItems) / sizeof(aDefaultFileItems[0]));
        else
            Fill(aDefaultEditItems, sizeof(aDefaultEditItems) / sizeof(aDefaultEditItems[0]));
    }
    return pMenu;
}
}

MibMenuButton::MibMenuButton(Window* pParent, uint16_t nMenuResId, const char* pDefaultText)
    : MenuButton(pParent, WB_NOTABSTOP), pItems(MakeMenu(nMenuResId))
{
    SetText(GetMibText(nMenuResId == MIB_MENU_FILE ? MIB_STR_MENU_FILE : MIB_STR_MENU_EDIT, pDefaultText));
    SetPopupMenu(pItems.get());
}

MibMenuButton::~MibMenuButton()
{
    // Members are destroyed before the base class, so the base must let go of the menu here or it
    // would be left pointing at a deleted one.
    SetPopupMenu(nullptr);
}

void MibMenuButton::UpdateStates()
{
    MibApplication* pApp = MibApplication::Get();
    for (uint16_t n = 0; n < pItems->GetItemCount(); ++n)
    {
        const uint16_t nSlot = pItems->GetItemId(n);
        // Separators have id 0 and are skipped. Without an application every item is disabled.
        if (nSlot)
            pItems->EnableItem(nSlot, pApp && pApp->GetDispatcher()->QueryState(nSlot) != MibItemState::Disabled);
    }
}

void MibMenuButton::Click()
{
    // States are asked for at each click, before the base class handles it, so the menu reflects
    // the slots as they are now.
    UpdateStates();
    MenuButton::Click();
}

// Commands chosen in the window run from the loop once the click is handled, so that the
// dialogs they open and close never live inside the display's dispatch of that click.
void MibMenuButton::Select()
{
    const uint16_t nSlot = GetCurItemId();
    if (MibApplication* pApp = MibApplication::Get(); pApp && nSlot)
        pApp->GetDispatcher()->Execute(nSlot, 0, MIB_CALLMODE_ASYNCHRON, nullptr);
}

MibWindowMenuButton::MibWindowMenuButton(Window* pParent) : MenuButton(pParent, WB_NOTABSTOP)
{
    SetText(GetMibText(MIB_STR_MENU_WINDOW, "~Window"));
    SetPopupMenu(&aItems);
}

MibWindowMenuButton::~MibWindowMenuButton()
{
    SetPopupMenu(nullptr);
}

void MibWindowMenuButton::Fill()
{
    aItems.Clear();
    MibApplication* pApp = MibApplication::Get();
    // Item ids are the document number + 1, since Select reads 0 as nothing chosen. The cap keeps
    // that sum within 16 bits, so no id wraps round to 0.
    const uint16_t nCount = pApp ? std::min<uint16_t>(pApp->GetDocumentCount(), 0xFFFE) : 0;
    for (uint16_t n = 0; n < nCount; ++n)
    {
        // The first nine get their digit as the mnemonic.
        const String aNumber = String(n < 9 ? "~" : "") + String(uint32_t(n + 1));
        // The first document gives "~1 " and its title under id 1, the tenth "10 " and its title
        // under id 10.
        aItems.InsertItem(uint16_t(n + 1), aNumber + String(" ") + pApp->GetDocument(n)->GetTitle());
    }
}

void MibWindowMenuButton::Click()
{
    Fill();
    MenuButton::Click();
}

void MibWindowMenuButton::Select()
{
    MibApplication* pApp = MibApplication::Get();
    const uint16_t nItem = GetCurItemId();
    if (!pApp || nItem == 0)
        return;
    MibItemSet aArgs(pApp->GetPool(), MIB_SID_ACTIVATEDOC, MIB_SID_ACTIVATEDOC, 0);
    // Undoes the + 1 of Fill: item 3 asks for document number 2.
    aArgs.Put(MibEnumItem(MIB_SID_ACTIVATEDOC, uint16_t(nItem - 1)));
    pApp->GetDispatcher()->Execute(MIB_SID_ACTIVATEDOC, 0, MIB_CALLMODE_ASYNCHRON, &aArgs);
}

// Takes ownership of the document. A null document, or one that makes no view, leaves an empty
// frame, which is why Resize tests the view.
MibDocumentFrame::MibDocumentFrame(Window* pParent, MibObjectShell* pDocShell) : Window(pParent, 0), pShell(pDocShell)
{
    if (pShell)
        pView = pShell->CreateView(this);
    if (pView)
        pView->Show();
}

MibDocumentFrame::~MibDocumentFrame()
{
    // The view may reach its document while it goes.
    pView.reset();
    pShell.reset();
}

void MibDocumentFrame::Resize()
{
    if (pView)
        pView->SetPosSizePixel(Point(0, 0), GetSizePixel());
}

MibApplicationWindow::MibApplicationWindow(WinBits nStyle)
    : WorkWindow(nullptr, nStyle | WB_SIZEABLE | WB_CLOSEABLE | WB_MOVEABLE), aFileMenu(this, MIB_MENU_FILE, "~File"),
      aEditMenu(this, MIB_MENU_EDIT, "~Edit"), aWindowMenu(this)
{
    SetBackgroundBrush(Brush(Color(COL_LIGHTGRAY)));
    // The three menus start at x = 2, 84 and 166, each 80 wide with a gap of 2.
    aFileMenu.SetPosSizePixel(Point(2, 2), Size(MENU_WIDTH, ROW_HEIGHT - 4));
    aEditMenu.SetPosSizePixel(Point(4 + MENU_WIDTH, 2), Size(MENU_WIDTH, ROW_HEIGHT - 4));
    aWindowMenu.SetPosSizePixel(Point(6 + 2 * MENU_WIDTH, 2), Size(MENU_WIDTH, ROW_HEIGHT - 4));
    aFileMenu.Show();
    aEditMenu.Show();
    aWindowMenu.Show();
    // No document is open yet; UpdateObjectBarStates enables the menu once there is one.
    aWindowMenu.Disable();
}

MibApplicationWindow::~MibApplicationWindow()
{
    aBarButtons.clear();
    pStatusBar.reset();
}

void MibApplicationWindow::SetStatusBar(StatusBar* pBar)
{
    pStatusBar.reset(pBar);
    if (pStatusBar)
        pStatusBar->Show();
    Resize();
}

int32_t MibApplicationWindow::GetTopHeight() const
{
    // The second row takes up space only while it has buttons: 28 without them, 56 with them.
    return aBarButtons.empty() ? ROW_HEIGHT : 2 * ROW_HEIGHT;
}

Rectangle MibApplicationWindow::GetClientArea() const
{
    const Size aSize = GetOutputSizePixel();
    const int32_t nTop = GetTopHeight();
    // Uses the status bar's present height, so the bar must have been sized before. In a window
    // 400 high with a bar of 20 and no object bar, the frames get 400 - 28 - 20 = 352. Width and
    // height never fall below 1.
    const int32_t nBottom = pStatusBar ? pStatusBar->GetSizePixel().Height() : 0;
    const int32_t nHeight = std::max<int32_t>(1, aSize.Height() - nTop - nBottom);
    return Rectangle(Point(0, nTop), Size(std::max<int32_t>(1, aSize.Width()), nHeight));
}

void MibApplicationWindow::ShowObjectBars(const std::vector<uint16_t>& rSlots, const std::vector<String>& rTexts)
{
    aBarButtons.clear();
    // aBarSlots[n] belongs to aBarButtons[n]; the state update and the click handler rely on both
    // lists being replaced together.
    aBarSlots = rSlots;
    for (size_t n = 0; n < rSlots.size(); ++n)
    {
        auto pButton = std::make_unique<PushButton>(this, WB_NOTABSTOP);
        // A slot without a matching text gets a button with an empty label.
        pButton->SetText(n < rTexts.size() ? rTexts[n] : String());
        // Buttons are 92 apart: x = 2, 94, 186 and so on, with y = 30 in the second row.
        pButton->SetPosSizePixel(Point(2 + int32_t(n) * (BAR_BUTTON_WIDTH + 2), ROW_HEIGHT + 2),
                                 Size(BAR_BUTTON_WIDTH, ROW_HEIGHT - 4));
        pButton->SetClickHdl(LINK(this, MibApplicationWindow, BarClickHdl));
        pButton->Show();
        aBarButtons.push_back(std::move(pButton));
    }
    // The first button to appear, or the last to go, moves the top of the client area, so the
    // frames must be placed again.
    Resize();
}

void MibApplicationWindow::UpdateObjectBarStates()
{
    MibApplication* pApp = MibApplication::Get();
    for (size_t n = 0; n < aBarButtons.size(); ++n)
        aBarButtons[n]->Enable(pApp && pApp->GetDispatcher()->QueryState(aBarSlots[n]) != MibItemState::Disabled);
    aWindowMenu.Enable(pApp && pApp->GetDocumentCount() > 0);
}

IMPLEMENT_LINK(MibApplicationWindow, BarClickHdl, PushButton*, pButton)
{
    for (size_t n = 0; n < aBarButtons.size(); ++n)
        if (aBarButtons[n].get() == pButton)
            if (MibApplication* pApp = MibApplication::Get())
                pApp->GetDispatcher()->Execute(aBarSlots[n], 0, MIB_CALLMODE_ASYNCHRON, nullptr);
    return 0;
}

void MibApplicationWindow::Resize()
{
    const Size aSize = GetOutputSizePixel();
    if (pStatusBar)
    {
        // Must come before GetClientArea, which reads the height set here. In a window lower than
        // the bar, the bar's top stays at 0.
        const int32_t nHeight = pStatusBar->CalcWindowSizePixel().Height();
        pStatusBar->SetPosSizePixel(Point(0, std::max<int32_t>(0, aSize.Height() - nHeight)), Size(aSize.Width(), nHeight));
    }
    const Rectangle aArea = GetClientArea();
    for (uint16_t n = 0; n < GetChildCount(); ++n)
        if (MibDocumentFrame* pFrame = dynamic_cast<MibDocumentFrame*>(GetChild(n)))
            pFrame->SetPosSizePixel(aArea.TopLeft(), aArea.GetSize());
    Invalidate();
}

void MibApplicationWindow::Paint(const Rectangle& /*rRect*/)
{
    Erase();
}

bool MibApplicationWindow::Close()
{
    if (MibApplication* pApp = MibApplication::Get())
        pApp->GetDispatcher()->Execute(MIB_SID_QUITAPP, 0, MIB_CALLMODE_ASYNCHRON, nullptr);
    // The answer is false in every case: closing only queues the quit slot, and the window stays
    // until that slot has dealt with the request.
    return false;
}

bool MibApplicationWindow::QueryDrop(DropEvent& /*rEvent*/)
{
    return DragServer::HasFormat(0, FORMAT_FILE);
}

bool MibApplicationWindow::Drop(const DropEvent& /*rEvent*/)
{
    MibApplication* pApp = MibApplication::Get();
    if (!pApp || !DragServer::HasFormat(0, FORMAT_FILE))
        return false;
    // The paths are only opened as documents, never run.
    std::vector<String> aPaths;
    for (uint16_t n = 0; n < DragServer::GetItemCount(); ++n)
    {
        const String aPath = DragServer::PasteFile(n);
        // Items that yield no path are left out. Three items with one empty path queue two
        // documents and answer true; if none has a path, the answer is false.
        if (aPath.Len())
            aPaths.push_back(aPath);
    }
    pApp->OpenDocumentsLater(aPaths);
    return !aPaths.empty();
}
