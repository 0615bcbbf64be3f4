#ifndef MIB_APPWIN_HXX
#define MIB_APPWIN_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <qel/dialog.hxx>
#include <qel/menubtn.hxx>

class MibObjectShell;
class StatusBar;

// A menu button of the application window: its items are slot ids, run through the
// dispatcher; before the menu shows, every item is enabled or disabled by its slot's state.
class MibMenuButton : public MenuButton
{
public:
    MibMenuButton(Window* pParent, uint16_t nMenuResId, const char* pDefaultText);
    ~MibMenuButton() override;
    void Click() override;
    void Select() override;
    // Enables each item by its slot's state.
    void UpdateStates();

private:
    std::unique_ptr<PopupMenu> pItems;
};

// The Window menu button: one item per open document, in the order they were opened (item
// id: the document's number + 1). Choosing one has the framework's slot MIB_SID_ACTIVATEDOC
// bring that document's frame to the front, with the number as its argument.
class MibWindowMenuButton : public MenuButton
{
public:
    explicit MibWindowMenuButton(Window* pParent);
    ~MibWindowMenuButton() override;
    // The click fills the menu with the documents open now, then shows it.
    void Click() override;
    void Select() override;
    void Fill();
    const PopupMenu& GetItems() const { return aItems; }

private:
    PopupMenu aItems;
};

// The frame of one document in the application window: it shows the document's view over
// its whole area. The application keeps the frame; the frame owns the document and its view.
class MibDocumentFrame : public Window
{
public:
    MibDocumentFrame(Window* pParent, MibObjectShell* pShell);
    ~MibDocumentFrame() override;

    MibObjectShell* GetObjectShell() const { return pShell.get(); }
    Window* GetView() const { return pView.get(); }
    void Resize() override;

private:
    std::unique_ptr<MibObjectShell> pShell;
    std::unique_ptr<Window> pView;
};

// The main window of a framework program: a row of menus (File, Edit, Window) at the top, the object
// bars of the active shells under it, the frames of the documents in the middle (the active
// one shows) and the status bar at the bottom.
class MibApplicationWindow : public WorkWindow
{
public:
    explicit MibApplicationWindow(WinBits nStyle = 0);
    ~MibApplicationWindow() override;

    // The window takes the status bar over.
    void SetStatusBar(StatusBar* pBar);
    StatusBar* GetStatusBar() const { return pStatusBar.get(); }
    // The area for document frames, in this window's pixels.
    Rectangle GetClientArea() const;
    void ShowObjectBars(const std::vector<uint16_t>& rSlots, const std::vector<String>& rTexts);
    // The menu buttons (tests and the state update reach them).
    MibMenuButton& GetFileMenu() { return aFileMenu; }
    MibMenuButton& GetEditMenu() { return aEditMenu; }
    MibWindowMenuButton& GetWindowMenu() { return aWindowMenu; }
    uint16_t GetObjectBarButtonCount() const { return uint16_t(aBarButtons.size()); }
    PushButton* GetObjectBarButton(uint16_t n) const { return n < aBarButtons.size() ? aBarButtons[n].get() : nullptr; }
    // Enables the object bar's buttons by their slots' states, and the Window menu while a
    // document is open.
    void UpdateObjectBarStates();

    void Resize() override;
    void Paint(const Rectangle& rRect) override;
    bool Close() override;
    // Dropped files (a file list, format 5) open as documents, as the command line's do.
    bool QueryDrop(DropEvent& rEvent) override;
    bool Drop(const DropEvent& rEvent) override;

private:
    DECLARE_LINK(BarClickHdl, PushButton*);
    int32_t GetTopHeight() const;

    MibMenuButton aFileMenu;
    MibMenuButton aEditMenu;
    MibWindowMenuButton aWindowMenu;
    std::vector<std::unique_ptr<PushButton>> aBarButtons;
    std::vector<uint16_t> aBarSlots;
    std::unique_ptr<StatusBar> pStatusBar;
};

#endif
