#include <qel/window.hxx>
#include <qel/dragdrop.hxx>
#include <qel/loop.hxx>

#include <algorithm>

// State that only a top-level has. Both areas are in raster pixels, and aRaster is laid out by
// aRasterSize, not by the window's own size, which may have a zero side.
struct TopLevelData
{
    std::vector<uint32_t> aRaster;
    Size aRasterSize;
    FrameId nFrame = 0;
    Rectangle aInvalid;   // raster area waiting for Paint
    Rectangle aPresent;   // raster area changed since the last Present
    Window* pFocus = nullptr;
    Window* pCapture = nullptr;
    // Set while a size reported by the display is applied, so that ResizeRaster does not send the
    // same size back.
    bool bInResizeEvent = false;
};

namespace
{
// Never destroyed, for windows that are globals of other libraries.
std::vector<Window*>& aTopLevels = *new std::vector<Window*>;
// The last entry is the window that gets the input; those below it wait until it is popped.
std::vector<Window*>& aModalStack = *new std::vector<Window*>;
// Windows pushed as floating lists. They stand in aModalStack too; this list only marks which of
// its entries are floating.
std::vector<Window*>& aFloatingLists = *new std::vector<Window*>;

void FillRaster(TopLevelData& rTop, const Rectangle& rArea, uint32_t nRGB)
{
    Rectangle r = rArea.GetIntersection(Rectangle(Point(0, 0), rTop.aRasterSize));
    if (r.IsEmpty())
        return;
    // Bottom and Right belong to the rectangle, hence the <=. Left 2 and Right 4 make a width of 3
    // pixels to fill in each row.
    for (int32_t y = r.Top(); y <= r.Bottom(); ++y)
        std::fill_n(rTop.aRaster.begin() + long(y) * rTop.aRasterSize.Width() + r.Left(), r.GetWidth(), nRGB);
    rTop.aPresent.Union(r);
}
}

// --- construction --------------------------------------------------------------------------

Window::Window(Window* pNewParent, WinBits nNewStyle) : Window(pNewParent, nNewStyle, nullptr, "window", false)
{
}

Window::Window(Window* pNewParent, const ResId& rResId) : Window(pNewParent, 0, &rResId, "window", false)
{
}

// The brush is set before Init, while pTop and pParent are still null, so the Invalidate inside it
// returns early. ApplyResource comes last because SetSizePixel needs the parent link and, for a
// top-level, pTop. Virtual calls made from here reach Window's own versions, so a derived class's
// Resize does not run for the size given in the resource.
Window::Window(Window* pNewParent, WinBits nNewStyle, const ResId* pResId, const char* pResKind, bool bTop)
    : Resource(pResId, pResKind, bTop), nStyle(nNewStyle)
{
    bTopLevel = bTop || !pNewParent;
    SetBackgroundBrush(Brush(Color(COL_DIALOG)));
    Init(pNewParent);
    if (pResId)
        ApplyResource();
}

void Window::Init(Window* pNewParent)
{
    pParent = pNewParent;
    // A top-level joins its parent's list as well, so an owned dialog is a child too; painting and
    // hit testing pass over it by IsTopLevel.
    if (pParent)
        pParent->aChildren.push_back(this);
    if (bTopLevel)
    {
        pTop = std::make_unique<TopLevelData>();
        aTopLevels.push_back(this);
    }
}

void Window::ApplyResource()
{
    // Without its statement a child still becomes visible, with default position and size.
    if (!IsResourceFound())
    {
        if (!bTopLevel)
            bVisible = true;
        return;
    }
    const ResNode& r = GetResNode();
    if (r.GetAttr("style"))
        nStyle = WinBits(r.GetInt("style"));
    if (r.GetAttr("text"))
        aText = String(r.GetText("text").c_str());
    // Read after "text", so the title wins when a statement has both.
    if (r.GetAttr("title"))
        aText = String(r.GetText("title").c_str());
    if (r.GetAttr("pos"))
        aPos = Point(r.GetInt("pos", 0), r.GetInt("pos", 1));
    if (r.GetAttr("size"))
        SetSizePixel(Size(r.GetInt("size", 0), r.GetInt("size", 1)));
    if (r.HasFlag("disable"))
        bEnabled = false;
    if (!bTopLevel && !r.HasFlag("hide"))
        bVisible = true;
}

Window::~Window()
{
    // Focus and capture are plain pointers in the top-level's data and must be cleared before this
    // window is gone, or the next event would go to freed memory.
    if (Window* pTopWin = GetTopLevel(); pTopWin && pTopWin->pTop && pTopWin != this)
    {
        TopLevelData& t = *pTopWin->pTop;
        if (t.pFocus == this)
            t.pFocus = nullptr;
        if (t.pCapture == this)
            t.pCapture = nullptr;
        // A top-level has offset zero in its own raster, so a raster rectangle can be given to its
        // Invalidate as it stands.
        if (bVisible)
            pTopWin->Invalidate(Rectangle(OutputToScreenPixel(Point(0, 0)), aSize));
    }
    // A detached child that is not top-level finds itself in GetTopLevel and has a null pTop, so
    // its later Invalidate, drawing and destructor leave this window's memory alone.
    for (Window* pChild : aChildren)
        pChild->pParent = nullptr;
    if (pParent)
        pParent->aChildren.erase(std::remove(pParent->aChildren.begin(), pParent->aChildren.end(), this),
                                 pParent->aChildren.end());
    if (pTop)
    {
        if (pTop->nFrame)
            GetDisplayBackend()->DestroyFrame(pTop->nFrame);
        aTopLevels.erase(std::remove(aTopLevels.begin(), aTopLevels.end(), this), aTopLevels.end());
        aModalStack.erase(std::remove(aModalStack.begin(), aModalStack.end(), this), aModalStack.end());
    }
}

// --- tree and geometry ----------------------------------------------------------------------

Window* Window::GetTopLevel() const
{
    // The walk also ends at a detached child, which is returned although it is not top-level and
    // has no pTop. That is why callers test pTop before using it.
    const Window* p = this;
    while (!p->bTopLevel && p->pParent)
        p = p->pParent;
    return const_cast<Window*>(p);
}

bool Window::IsReallyVisible() const
{
    for (const Window* p = this; p; p = p->bTopLevel ? nullptr : p->pParent)
    {
        if (!p->bVisible)
            return false;
        // A detached child has no raster to be seen in, whatever its own flag says.
        if (!p->bTopLevel && !p->pParent)
            return false;
    }
    return true;
}

bool Window::IsInputEnabled() const
{
    for (const Window* p = this; p; p = p->bTopLevel ? nullptr : p->pParent)
        if (!p->bEnabled)
            return false;
    return true;
}

// Sums the positions up to the top-level but leaves out the top-level's own aPos, which is a place
// on the display. A control at (5, 6) in a group at (10, 20) gives (15, 26).
Point Window::GetRasterOffset() const
{
    Point a(0, 0);
    for (const Window* p = this; p && !p->bTopLevel; p = p->pParent)
        a += p->aPos;
    return a;
}

// The parent's rectangle is already clipped by its own ancestors, so one intersection per level is
// enough. The result is empty when the window lies wholly outside one of them.
Rectangle Window::GetRasterRect() const
{
    if (bTopLevel)
        return Rectangle(Point(0, 0), aSize);
    Rectangle r(GetRasterOffset(), aSize);
    if (pParent)
        r.Intersection(pParent->GetRasterRect());
    return r;
}

Point Window::OutputToScreenPixel(const Point& rPos) const
{
    return rPos + GetRasterOffset();
}

Point Window::ScreenToOutputPixel(const Point& rPos) const
{
    return rPos - GetRasterOffset();
}

void Window::SetPosPixel(const Point& rPos)
{
    if (rPos == aPos)
        return;
    // The area left behind is marked while aPos still holds the old place; the Invalidate after
    // the move marks the new one.
    if (!bTopLevel && bVisible)
        GetTopLevel()->Invalidate(GetRasterRect());
    aPos = rPos;
    if (bTopLevel && pTop && pTop->nFrame)
        GetDisplayBackend()->SetFramePos(pTop->nFrame, aPos);
    if (!bTopLevel)
        Invalidate();
}

void Window::SetSizePixel(const Size& rSize)
{
    // Negative sides become 0, so (-3, 10) is stored as (0, 10).
    Size aNew(std::max<int32_t>(0, rSize.Width()), std::max<int32_t>(0, rSize.Height()));
    if (aNew == aSize)
        return;
    if (!bTopLevel && bVisible && pParent)
        GetTopLevel()->Invalidate(GetRasterRect());
    aSize = aNew;
    // The raster is replaced first and Resize is called last, so an override can lay out children
    // with the new size and raster in place.
    if (bTopLevel)
        ResizeRaster();
    Invalidate();
    Resize();
}

void Window::SetPosSizePixel(const Point& rPos, const Size& rSize)
{
    SetPosPixel(rPos);
    SetSizePixel(rSize);
}

void Window::ResizeRaster()
{
    TopLevelData& t = *pTop;
    // A zero side still gives a raster 1 pixel wide or high: a window of (0, 10) gets a raster of
    // (1, 10).
    Size aNew(std::max<int32_t>(1, aSize.Width()), std::max<int32_t>(1, aSize.Height()));
    // New pixels show the background until the next paint reaches them.
    uint32_t nFill = GetBackgroundBrush().IsFilling() ? GetBackgroundBrush().GetColor().GetRGB() : GetColorNameRGB(COL_DIALOG);
    std::vector<uint32_t> aRaster(size_t(aNew.Width()) * aNew.Height(), nFill);
    for (int32_t y = 0; y < std::min(aNew.Height(), t.aRasterSize.Height()); ++y)
        std::copy_n(t.aRaster.begin() + long(y) * t.aRasterSize.Width(), std::min(aNew.Width(), t.aRasterSize.Width()),
                    aRaster.begin() + long(y) * aNew.Width());
    t.aRaster.swap(aRaster);
    t.aRasterSize = aNew;
    t.aInvalid.Intersection(Rectangle(Point(0, 0), aNew));
    t.aPresent.Intersection(Rectangle(Point(0, 0), aNew));
    if (t.nFrame && !t.bInResizeEvent)
        GetDisplayBackend()->SetFrameSize(t.nFrame, aNew);
}

// --- state ------------------------------------------------------------------------------------

void Window::Show(bool bShow)
{
    if (bShow == bVisible)
        return;
    if (!bShow && !bTopLevel && pParent)
        GetTopLevel()->Invalidate(GetRasterRect());
    bVisible = bShow;
    if (bTopLevel)
    {
        DisplayBackend* pBackend = GetDisplayBackend();
        if (bShow)
        {
            // The frame is made at the first show and survives later hides; the destructor gives
            // it back.
            if (!pTop->nFrame)
            {
                FrameId nOwner = 0;
                // The owner stays 0 without a parent, and also when the parent's top-level has no
                // frame yet.
                if (pParent && pParent->GetTopLevel()->pTop)
                    nOwner = pParent->GetTopLevel()->pTop->nFrame;
                pTop->nFrame = pBackend->CreateFrame(pTop->aRasterSize, aText.GetStr(), nOwner);
                // SetPosPixel reaches the display only once a frame exists, so a position set
                // earlier is handed over here.
                if (aPos != Point())
                    pBackend->SetFramePos(pTop->nFrame, aPos);
            }
            pBackend->ShowFrame(pTop->nFrame);
            Invalidate();
            Activate();
        }
        else
        {
            if (pTop->nFrame)
                pBackend->HideFrame(pTop->nFrame);
            Deactivate();
        }
    }
    else if (bShow)
        Invalidate();
}

void Window::Enable(bool bEnable)
{
    if (bEnable == bEnabled)
        return;
    bEnabled = bEnable;
    if (!bEnable)
    {
        // Only focus on this very window is dropped. A focused descendant keeps it, and
        // DispatchKey gives its keys to the top-level for as long as IsInputEnabled is false for
        // it.
        Window* pTopWin = GetTopLevel();
        if (pTopWin->pTop && pTopWin->pTop->pFocus == this)
            pTopWin->pTop->pFocus = nullptr;
    }
    Invalidate();
}

void Window::SetText(const String& rText)
{
    aText = rText;
    if (bTopLevel && pTop && pTop->nFrame)
        GetDisplayBackend()->SetFrameTitle(pTop->nFrame, aText.GetStr());
    Invalidate();
}

void Window::SetBackgroundBrush(const Brush& rBrush)
{
    OutputDevice::SetBackgroundBrush(rBrush);
    Invalidate();
}

void Window::SetFont(const Font& rFont)
{
    OutputDevice::SetFont(rFont);
    Invalidate();
}

// --- painting ---------------------------------------------------------------------------------

void Window::Invalidate()
{
    Invalidate(Rectangle(Point(0, 0), aSize));
}

// Takes pixels of this window, moves them into the raster and clips them by the ancestors: for a
// window at (10, 20), the area (0, 0) to (4, 4) becomes (10, 20) to (14, 24). The top-level keeps
// a single rectangle, so two marks far apart also cover what lies between them. A window that is
// itself hidden adds nothing.
void Window::Invalidate(const Rectangle& rRect)
{
    Window* pTopWin = GetTopLevel();
    if (!pTopWin->pTop || !bVisible)
        return;
    Rectangle r(rRect);
    r.Justify();
    r.Move(GetRasterOffset().X(), GetRasterOffset().Y());
    r.Intersection(GetRasterRect());
    pTopWin->pTop->aInvalid.Union(r);
}

void Window::Validate()
{
    // The whole tree shares one invalid area, so a child cannot take its part out, and the call
    // does nothing there.
    Window* pTopWin = GetTopLevel();
    if (pTopWin == this && pTop)
        pTop->aInvalid = Rectangle();
}

// Paints a window and then its children into the raster. As a friend of Window it can set the clip
// that GetRasterTarget applies.
class WindowPainter
{
public:
    static void Paint(Window* pWin, const Rectangle& rArea, TopLevelData& rTop);
};

// Called on a child, this paints all that is invalid in the top-level, not just the child's part.
void Window::Update()
{
    Window* pTopWin = GetTopLevel();
    if (!pTopWin->pTop || !pTopWin->IsReallyVisible() || !pTopWin->bUpdateMode)
        return;
    TopLevelData& t = *pTopWin->pTop;
    // Taken and cleared before painting. An Invalidate made inside a Paint, or an area put back by
    // a window with updating off, then stays for the next pass instead of being wiped.
    Rectangle aArea = t.aInvalid;
    t.aInvalid = Rectangle();
    if (!aArea.IsEmpty())
        WindowPainter::Paint(pTopWin, aArea, t);
}

void Window::SetUpdateMode(bool bUpdate)
{
    if (bUpdate == bUpdateMode)
        return;
    bUpdateMode = bUpdate;
    if (bUpdate)
        Invalidate();
}

void WindowPainter::Paint(Window* pWin, const Rectangle& rArea, TopLevelData& rTop)
{
    if (!pWin->bVisible)
        return;
    // Each window gets only the part of the area that it covers, so the recursion ends where
    // nothing overlaps.
    Rectangle r = pWin->GetRasterRect().GetIntersection(rArea);
    if (r.IsEmpty())
        return;
    if (!pWin->bUpdateMode)
    {
        // Keep it for when updating is switched on again.
        rTop.aInvalid.Union(r);
        // Returning here leaves out the children as well, so they wait together with this window.
        return;
    }
    if (pWin->GetBackgroundBrush().IsFilling())
        FillRaster(rTop, r, pWin->GetBackgroundBrush().GetColor().GetRGB());
    // Saved and put back because a Paint can start another one of the same window through
    // Invalidate and Update.
    Rectangle aSavedClip = pWin->aPaintClip;
    bool bSavedInPaint = pWin->bInPaint;
    // From here GetRasterTarget cuts drawing to r, so a Paint that draws its whole content leaves
    // the rest of the raster as it was.
    pWin->aPaintClip = r;
    pWin->bInPaint = true;
    // Paint gets its area in the window's own coordinates: an area starting at raster (15, 26) in
    // a window at offset (10, 20) starts at (5, 6), which PixelToLogic then converts.
    Rectangle aLocal(r);
    Point aOff = pWin->GetRasterOffset();
    aLocal.Move(-aOff.X(), -aOff.Y());
    pWin->Paint(pWin->PixelToLogic(aLocal));
    pWin->aPaintClip = aSavedClip;
    pWin->bInPaint = bSavedInPaint;
    // A window owned by this one (a dialog, a menu's list) has its frame and raster of its own.
    std::vector<Window*> aKids = pWin->aChildren;
    for (Window* pChild : aKids)
        if (!pChild->IsTopLevel() &&
            std::find(pWin->aChildren.begin(), pWin->aChildren.end(), pChild) != pWin->aChildren.end())
            Paint(pChild, r, rTop);
}

bool Window::GetRasterTarget(RasterTarget& rTarget) const
{
    Window* pTopWin = GetTopLevel();
    if (!pTopWin->pTop)
        return false;
    TopLevelData& t = *pTopWin->pTop;
    // This points into the top-level's vector and goes stale when ResizeRaster swaps in another,
    // so a target has to be fetched again after a size change.
    rTarget.pPixels = t.aRaster.data();
    rTarget.nWidth = t.aRasterSize.Width();
    rTarget.nHeight = t.aRasterSize.Height();
    rTarget.aOffset = GetRasterOffset();
    rTarget.aArea = GetRasterRect();
    if (bInPaint)
        rTarget.aArea.Intersection(aPaintClip);
    // Also false when the window is clipped away completely and nothing could be drawn.
    return !rTarget.aArea.IsEmpty();
}

// An area reported here goes to the display at the next DoPaints without a Paint call.
void Window::RasterChanged(const Rectangle& rRasterArea)
{
    Window* pTopWin = GetTopLevel();
    if (pTopWin->pTop)
        pTopWin->pTop->aPresent.Union(rRasterArea);
}

uint32_t Window::GetPixelRGB(int32_t x, int32_t y) const
{
    Window* pTopWin = GetTopLevel();
    if (!pTopWin->pTop)
        return 0;
    // The check is against the raster, so a position outside this window but inside the top-level
    // gives the pixel of whatever lies there.
    Point p = OutputToScreenPixel(Point(x, y));
    TopLevelData& t = *pTopWin->pTop;
    if (!Rectangle(Point(0, 0), t.aRasterSize).IsInside(p))
        return 0;
    return t.aRaster[size_t(p.Y()) * t.aRasterSize.Width() + p.X()];
}

FrameId Window::GetFrameId() const
{
    Window* pTopWin = GetTopLevel();
    return pTopWin->pTop ? pTopWin->pTop->nFrame : 0;
}

// --- focus and events ---------------------------------------------------------------------------

void Window::GrabFocus()
{
    Window* pTopWin = GetTopLevel();
    if (!pTopWin->pTop)
        return;
    Window* pOld = pTopWin->pTop->pFocus;
    if (pOld == this)
        return;
    // Changed before the handlers run, so that HasFocus already answers for the new state in
    // LoseFocus and GetFocus.
    pTopWin->pTop->pFocus = this;
    if (pOld)
        pOld->LoseFocus();
    GetFocus();
}

bool Window::HasFocus() const
{
    Window* pTopWin = GetTopLevel();
    return pTopWin->pTop && pTopWin->pTop->pFocus == this;
}

Window* Window::GetFocusWindow() const
{
    Window* pTopWin = GetTopLevel();
    if (pTopWin->pTop && pTopWin->pTop->pFocus)
        return pTopWin->pTop->pFocus;
    return pTopWin;
}

void Window::Paint(const Rectangle&)
{
}

void Window::MouseButtonDown(const MouseEvent&)
{
}

void Window::MouseButtonUp(const MouseEvent&)
{
}

void Window::MouseMove(const MouseEvent&)
{
}

void Window::KeyInput(const KeyEvent& rEvent)
{
    // Stops at the top-level: a key not used in a dialog does not go on to the window that owns
    // the dialog.
    if (pParent && !bTopLevel)
        pParent->KeyInput(rEvent);
}

void Window::Resize()
{
}

bool Window::Close()
{
    if (bTopLevel)
        Hide();
    return true;
}

void Window::Activate()
{
}

void Window::Deactivate()
{
}

void Window::GetFocus()
{
    // HasFocus now answers differently, and a Paint may show that.
    Invalidate();
}

void Window::LoseFocus()
{
    Invalidate();
}

bool Window::Wheel(const WheelEvent&)
{
    return false;
}

bool Window::QueryDrop(DropEvent&)
{
    return false;
}

bool Window::Drop(const DropEvent&)
{
    return false;
}

// --- the window system --------------------------------------------------------------------------

namespace
{
Window* HitTest(Window* pWin, const Point& rRasterPos)
{
    // Children are painted in list order, later ones over earlier ones, so the search runs
    // backwards to meet the topmost first. Comparing before the decrement lets the unsigned index
    // end at 0 and copes with a window without children.
    for (uint16_t i = pWin->GetChildCount(); i-- > 0;)
    {
        Window* pChild = pWin->GetChild(i);
        if (!pChild->IsVisible() || pChild->IsTopLevel())
            continue;
        // The first child that contains the point settles the branch: siblings beneath it are not
        // tried, even when that child is disabled.
        Rectangle r(pChild->OutputToScreenPixel(Point(0, 0)), pChild->GetSizePixel());
        if (r.IsInside(rRasterPos))
            return HitTest(pChild, rRasterPos);
    }
    return pWin;
}

bool AcceptsInput(Window* pTopWin)
{
    if (aModalStack.empty())
        return true;
    return aModalStack.back() == pTopWin;
}

// The floating list that runs on top of everything, or null.
Window* TopFloatingList()
{
    Window* pTop = aModalStack.empty() ? nullptr : aModalStack.back();
    // A floating list counts only while it is the last modal entry; with a dialog pushed above it
    // the answer is null.
    return std::find(aFloatingLists.begin(), aFloatingLists.end(), pTop) != aFloatingLists.end() ? pTop : nullptr;
}
}

Window* WindowSystem::FindTopLevel(FrameId nFrame)
{
    for (Window* p : aTopLevels)
        if (p->pTop->nFrame == nFrame)
            return p;
    return nullptr;
}

void WindowSystem::PushModal(Window* pTopLevel, bool bFloating)
{
    if (bFloating)
        aFloatingLists.push_back(pTopLevel);
    // The modal loop takes the input: the release of a press that started it never reaches the
    // window pressed, which must not keep the pointer for the clicks after the loop.
    for (Window* p : aTopLevels)
        if (p->pTop)
            p->pTop->pCapture = nullptr;
    aModalStack.push_back(pTopLevel);
}

void WindowSystem::PopModal(Window* pTopLevel)
{
    aFloatingLists.erase(std::remove(aFloatingLists.begin(), aFloatingLists.end(), pTopLevel), aFloatingLists.end());
    // Takes out the topmost entry of this window and leaves earlier ones. The base of a reverse
    // iterator lies one element further on, hence the next: in [A, B, A] the search finds the last
    // A, and position 2 is erased.
    auto it = std::find(aModalStack.rbegin(), aModalStack.rend(), pTopLevel);
    if (it != aModalStack.rend())
        aModalStack.erase(std::next(it).base());
}

Window* WindowSystem::GetModal()
{
    return aModalStack.empty() ? nullptr : aModalStack.back();
}

void WindowSystem::DispatchMouse(Window* pTopWin, DisplayEventKind eKind, const MouseEvent& rEvent)
{
    if (!pTopWin || !pTopWin->pTop)
        return;
    if (!AcceptsInput(pTopWin))
    {
        // A press elsewhere closes the list and is used up by that. The window pressed does not
        // see it and needs another press.
        if (Window* pList = TopFloatingList(); pList && eKind == DisplayEventKind::MouseButtonDown)
            pList->Close();
        return;
    }
    TopLevelData& t = *pTopWin->pTop;
    // After a press, the window pressed gets the moves and the release even when the pointer has
    // left it.
    Window* pTarget = t.pCapture ? t.pCapture : HitTest(pTopWin, rEvent.GetPosPixel());
    // Cleared after the target is chosen, so the release still goes to the window pressed, and
    // before the input check, so that a window disabled meanwhile does not keep the capture.
    if (eKind == DisplayEventKind::MouseButtonUp)
        t.pCapture = nullptr;
    if (!pTarget->IsInputEnabled())
        return;
    MouseEvent aLocal(pTarget->ScreenToOutputPixel(rEvent.GetPosPixel()), rEvent.GetClicks(), rEvent.GetButtons(),
                      rEvent.GetModifier());
    switch (eKind)
    {
    case DisplayEventKind::MouseButtonDown:
        // Set before the handler runs. The handler may start a modal loop, whose PushModal clears
        // the capture, or destroy the target, whose destructor does; setting it afterwards would
        // undo that.
        t.pCapture = pTarget;
        pTarget->MouseButtonDown(aLocal);
        break;
    case DisplayEventKind::MouseButtonUp: pTarget->MouseButtonUp(aLocal); break;
    default: pTarget->MouseMove(aLocal); break;
    }
}

void WindowSystem::DispatchKey(Window* pTopWin, const KeyEvent& rEvent)
{
    if (!pTopWin || !pTopWin->pTop)
        return;
    if (!AcceptsInput(pTopWin))
    {
        // The list has no keyboard focus of its own: it is not a window the user activates.
        pTopWin = TopFloatingList();
        if (!pTopWin)
            return;
    }
    Window* pTarget = pTopWin->GetFocusWindow();
    // A focus window that is disabled or hidden cannot use the key, so the top-level gets it
    // instead.
    if (!pTarget->IsInputEnabled() || !pTarget->IsReallyVisible())
        pTarget = pTopWin;
    pTarget->KeyInput(rEvent);
}

void WindowSystem::DispatchWheel(Window* pTopWin, const WheelEvent& rEvent)
{
    if (!pTopWin || !pTopWin->pTop || !AcceptsInput(pTopWin) || rEvent.GetDelta() == 0)
        return;
    // Shift with an upright wheel is the usual way to scroll sideways on a one-wheel mouse.
    bool bSideways = rEvent.IsHorizontal() || (rEvent.GetModifier() & KEY_SHIFT);
    for (Window* p = HitTest(pTopWin, rEvent.GetPosPixel()); p; p = p->IsTopLevel() ? nullptr : p->GetParent())
    {
        if (!p->IsInputEnabled())
            continue;
        WheelEvent aLocal(p->ScreenToOutputPixel(rEvent.GetPosPixel()), rEvent.GetDelta(), bSideways,
                          rEvent.GetModifier());
        if (p->Wheel(aLocal))
            return;
    }
}

bool WindowSystem::DispatchDrag(Window* pTopWin, const DisplayEvent& e)
{
    if (e.eKind == DisplayEventKind::DragLeave || !e.pOffer || !pTopWin || !pTopWin->pTop ||
        !AcceptsInput(pTopWin))
    {
        DragServer::SetOffer(nullptr);
        return false;
    }
    DragServer::SetOffer(e.pOffer);
    Window* pTarget = nullptr;
    // Asks from the innermost window under the pointer outwards, and the first that agrees is the
    // target. A disabled window is passed over while its enabled ancestors are still asked.
    for (Window* p = HitTest(pTopWin, e.aPos); p; p = p->IsTopLevel() ? nullptr : p->GetParent())
    {
        if (!p->IsInputEnabled())
            continue;
        DropEvent aQuery(p->ScreenToOutputPixel(e.aPos));
        if (p->QueryDrop(aQuery))
        {
            pTarget = p;
            break;
        }
    }
    bool bTaken = pTarget != nullptr;
    // A drop runs the queries again in the same call, so it does not depend on an earlier
    // DragOver. The answer of Drop then replaces that of the query.
    if (pTarget && e.eKind == DisplayEventKind::Drop)
        bTaken = pTarget->Drop(DropEvent(pTarget->ScreenToOutputPixel(e.aPos)));
    if (e.eKind == DisplayEventKind::Drop)
        DragServer::SetOffer(nullptr);
    return bTaken;
}

void WindowSystem::HandleEvent(const DisplayEvent& e)
{
    Window* pTopWin = FindTopLevel(e.nFrame);
    if (!pTopWin)
        return;
    switch (e.eKind)
    {
    case DisplayEventKind::MouseButtonDown:
    case DisplayEventKind::MouseButtonUp:
    case DisplayEventKind::MouseMove:
        DispatchMouse(pTopWin, e.eKind, MouseEvent(e.aPos, e.nClicks, e.nButtons, e.nModifier));
        break;
    case DisplayEventKind::Wheel:
        DispatchWheel(pTopWin, WheelEvent(e.aPos, e.nWheelDelta, e.bWheelHorizontal, e.nModifier));
        break;
    case DisplayEventKind::KeyInput:
        DispatchKey(pTopWin, KeyEvent(e.nChar, KeyCode(e.nKeyCode, e.nModifier)));
        break;
    case DisplayEventKind::Expose: pTopWin->pTop->aPresent.Union(e.aArea); break;
    case DisplayEventKind::Resize:
        pTopWin->pTop->bInResizeEvent = true;
        pTopWin->SetSizePixel(e.aSize);
        pTopWin->pTop->bInResizeEvent = false;
        pTopWin->pTop->aPresent.Union(Rectangle(Point(0, 0), pTopWin->pTop->aRasterSize));
        break;
    case DisplayEventKind::Close:
        if (AcceptsInput(pTopWin))
            pTopWin->Close();
        break;
    case DisplayEventKind::DragOver:
    case DisplayEventKind::DragLeave:
    case DisplayEventKind::Drop:
    {
        bool bTaken = DispatchDrag(pTopWin, e);
        if (e.pAccepted)
            *e.pAccepted = bTaken;
        break;
    }
    }
}

bool WindowSystem::DoPaints()
{
    bool bDone = false;
    // Walks a copy because a Paint may create or destroy top-levels; the search in the live list
    // keeps a destroyed one from being touched.
    std::vector<Window*> aTops = aTopLevels;
    for (Window* p : aTops)
    {
        if (std::find(aTopLevels.begin(), aTopLevels.end(), p) == aTopLevels.end())
            continue;
        TopLevelData& t = *p->pTop;
        if (!t.aInvalid.IsEmpty() && p->IsVisible() && p->IsUpdateMode())
        {
            p->Update();
            bDone = true;
        }
    }
    DisplayBackend* pBackend = GetDisplayBackend();
    for (Window* p : aTopLevels)
    {
        TopLevelData& t = *p->pTop;
        Rectangle r = t.aPresent.GetIntersection(Rectangle(Point(0, 0), t.aRasterSize));
        // The area of a window that is hidden or has no frame stays in aPresent until it can be
        // shown.
        if (r.IsEmpty() || !t.nFrame || !p->IsVisible())
            continue;
        t.aPresent = Rectangle();
        pBackend->Present(t.nFrame, t.aRaster.data(), t.aRasterSize, r);
    }
    // Tells whether something was painted; a pass that only presented answers false.
    return bDone;
}

void WindowSystemHandleEvent(const DisplayEvent& rEvent)
{
    WindowSystem::HandleEvent(rEvent);
}

bool WindowSystemDoPaints()
{
    return WindowSystem::DoPaints();
}
