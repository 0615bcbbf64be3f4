#ifndef QEL_WINDOW_HXX
#define QEL_WINDOW_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <tulk/string.hxx>
#include <qel/displaybackend.hxx>
#include <qel/event.hxx>
#include <qel/gen.hxx>
#include <qel/outdev.hxx>
#include <qel/resmgr.hxx>

// Style bits of windows; most are kept for the caller and read by the classes that care.
typedef uint32_t WinBits;
constexpr WinBits WB_BORDER = 0x0001;
constexpr WinBits WB_NOBORDER = 0x0002;
constexpr WinBits WB_MOVEABLE = 0x0004;
constexpr WinBits WB_SIZEABLE = 0x0008;
constexpr WinBits WB_CLIPCHILDREN = 0x0010;
constexpr WinBits WB_CLOSEABLE = 0x0020;
constexpr WinBits WB_DIALOGCONTROL = 0x0040;
constexpr WinBits WB_HIDE = 0x0080;
constexpr WinBits WB_TABSTOP = 0x0100;
constexpr WinBits WB_GROUP = 0x0200;      // starts a new group of radio buttons
constexpr WinBits WB_DEFBUTTON = 0x0400;  // the button Return presses
constexpr WinBits WB_NOTABSTOP = 0x0800;
constexpr WinBits WB_CENTER = 0x1000;
constexpr WinBits WB_RIGHT = 0x2000;
constexpr WinBits WB_PASSWORD = 0x4000;
constexpr WinBits WB_READONLY = 0x8000;

struct TopLevelData;
class DropEvent;

// A rectangle of a top-level window's raster. A window without a parent, and every
// SystemWindow (work windows, dialogs), is top-level: it owns a raster and, once shown, a frame
// of the display. Other windows draw into their top-level's raster at their offset, clipped
// to themselves and their ancestors. Windows never own their children: the classes that
// create children (usually as members) destroy them; a parent destroyed first leaves its
// children detached.
//
// Windows built without a resource start hidden; children built from a resource start
// visible unless their statement says "hide". Top-level windows start hidden.
class Window : public OutputDevice, public Resource
{
public:
    Window(Window* pParent, WinBits nStyle = 0);
    Window(Window* pParent, const ResId& rResId);
    ~Window() override;

    Window* GetParent() const { return pParent; }
    uint16_t GetChildCount() const { return uint16_t(aChildren.size()); }
    Window* GetChild(uint16_t n) const { return n < aChildren.size() ? aChildren[n] : nullptr; }
    bool IsTopLevel() const { return bTopLevel; }
    // The top-level window this one draws in.
    Window* GetTopLevel() const;

    WinBits GetStyle() const { return nStyle; }
    void SetStyle(WinBits n) { nStyle = n; }

    virtual void Show(bool bVisible = true);
    void Hide() { Show(false); }
    bool IsVisible() const { return bVisible; }
    // Visible, and so are all ancestors up to a shown top-level.
    bool IsReallyVisible() const;
    virtual void Enable(bool bEnable = true);
    void Disable() { Enable(false); }
    bool IsEnabled() const { return bEnabled; }
    // Enabled, and so are all ancestors.
    bool IsInputEnabled() const;

    virtual void SetText(const String& rText);
    virtual String GetText() const { return aText; }

    void SetPosPixel(const Point& rPos);
    Point GetPosPixel() const { return aPos; }
    void SetSizePixel(const Size& rSize);
    Size GetSizePixel() const { return aSize; }
    void SetPosSizePixel(const Point& rPos, const Size& rSize);
    void SetOutputSizePixel(const Size& rSize) { SetSizePixel(rSize); }
    Size GetOutputSizePixel() const override { return aSize; }
    // Between this window's pixels and its top-level's (the "screen" of the toolkit).
    Point OutputToScreenPixel(const Point& rPos) const;
    Point ScreenToOutputPixel(const Point& rPos) const;

    void SetBackgroundBrush(const Brush& rBrush) override;
    void SetFont(const Font& rFont) override;

    void Invalidate();
    void Invalidate(const Rectangle& rRect);
    void Validate();
    // Paints what is invalid now instead of on the loop's next pass.
    void Update();
    // Off: invalidation collects without painting; on again: everything collected is painted.
    void SetUpdateMode(bool bUpdate);
    bool IsUpdateMode() const { return bUpdateMode; }

    void GrabFocus();
    bool HasFocus() const;
    // The window of this top-level that has the focus (the top-level itself when none).
    Window* GetFocusWindow() const;

    virtual void Paint(const Rectangle& rRect);
    virtual void MouseButtonDown(const MouseEvent& rEvent);
    virtual void MouseButtonUp(const MouseEvent& rEvent);
    virtual void MouseMove(const MouseEvent& rEvent);
    // The default passes the key on to the parent.
    virtual void KeyInput(const KeyEvent& rEvent);
    // A notch of the mouse wheel over the window: answer whether it was taken. A window that
    // answers false (the default) leaves it to its parent, and so on up to the top-level.
    virtual bool Wheel(const WheelEvent& rEvent);
    virtual void Resize();
    // The window manager (or a program) asks to close. The default hides a top-level window
    // and answers true.
    virtual bool Close();
    virtual void Activate();
    virtual void Deactivate();
    virtual void GetFocus();
    virtual void LoseFocus();
    // Something is dragged over the window (qel/dragdrop.hxx: DragServer tells what): answer
    // whether a drop here would be taken. A window that answers false leaves the drag to its
    // parent, and so on up to the top-level window, so a window takes drops over its children
    // unless a child takes them itself. The defaults answer false.
    virtual bool QueryDrop(DropEvent& rEvent);
    // The drop, on the window whose QueryDrop answered true at that place; answer whether it
    // was taken.
    virtual bool Drop(const DropEvent& rEvent);

    // Whether Tab stops here (controls that take input answer true).
    virtual bool IsTabStop() const { return false; }
    // For the display backend's frame of a top-level window (0 while it has none).
    FrameId GetFrameId() const;
    // The top-level raster (tests): 0x00RRGGBB of a pixel of this window.
    uint32_t GetPixelRGB(int32_t x, int32_t y) const;

protected:
    // For classes that are top-level windows (SystemWindow) and for resource kinds.
    Window(Window* pParent, WinBits nStyle, const ResId* pResId, const char* pResKind, bool bTopLevel);

    bool GetRasterTarget(RasterTarget& rTarget) const override;
    void RasterChanged(const Rectangle& rRasterArea) override;
    // Reads pos, size, text, style, hide and disable from the resource statement.
    void ApplyResource();

private:
    friend class WindowSystem;
    friend class WindowPainter;
    void Init(Window* pNewParent);
    Rectangle GetRasterRect() const;   // in the top-level raster, clipped by the ancestors
    Point GetRasterOffset() const;
    void ResizeRaster();

    Window* pParent = nullptr;
    std::vector<Window*> aChildren;
    WinBits nStyle = 0;
    bool bTopLevel = false;
    bool bVisible = false;
    bool bEnabled = true;
    bool bUpdateMode = true;
    String aText;
    Point aPos;
    Size aSize;
    Rectangle aPaintClip;   // while painting: the raster area being painted
    bool bInPaint = false;
    std::unique_ptr<TopLevelData> pTop;
};

// Internal to the toolkit: the windows of the process and the routing of display events.
class WindowSystem
{
public:
    static Window* FindTopLevel(FrameId nFrame);
    static void HandleEvent(const DisplayEvent& rEvent);
    static bool DoPaints();
    // Modal dialogs push themselves while they execute; input then reaches only the topmost
    // one (and windows of its own frame). A floating list (a menu, a drop-down) pushes itself
    // with bFloating: while it is the topmost, keys typed in the program's other windows are
    // its keys, and a press in them gives it up (its Close).
    static void PushModal(Window* pTopLevel, bool bFloating = false);
    static void PopModal(Window* pTopLevel);
    static Window* GetModal();
    // Delivers a mouse event as the display would, at a position of the top-level window.
    static void DispatchMouse(Window* pTopLevel, DisplayEventKind eKind, const MouseEvent& rEvent);
    static void DispatchKey(Window* pTopLevel, const KeyEvent& rEvent);
    // A wheel notch at a position of the top-level window, to the window under the pointer.
    static void DispatchWheel(Window* pTopLevel, const WheelEvent& rEvent);
    // A drag event (DragOver, DragLeave, Drop) at a position of the top-level window; answers
    // whether a window takes it.
    static bool DispatchDrag(Window* pTopLevel, const DisplayEvent& rEvent);
};

#endif
