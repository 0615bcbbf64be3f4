/*
 * Shows a document's picture from a copy in which transparency is already painted out, shifted by
 * a scroll position counted in picture pixels. Wheel, keys, strip clicks and thumb drags all end
 * in ScrollTo, which clamps the position and asks for a repaint when it changed. Painting, hit
 * tests and clamping share GetPictureArea, so they agree on where the picture stops and the strips
 * begin. The view enters itself in the document's list when built and leaves it when destroyed,
 * unless the document has gone first and its pointer is null.
 */
#include <yab/yabview.hxx>

#include <yab/yabdoc.hxx>
#include <qel/event.hxx>

#include <algorithm>

namespace
{
// Paint leaves two pixels on either side of the thumb, so it is 10 pixels thick.
constexpr int32_t STRIP = 14;
constexpr int32_t STEP = 16;
constexpr int32_t WHEEL_STEP = 3 * STEP;
// Must stay the colour of the background brush set in the constructor, or transparent pixels would
// stand out from the empty area around the picture.
constexpr uint32_t FACE = 0xFFFFFF;

// An opaque picture is returned at its own depth. A transparent one becomes a 24-bit copy, which
// can hold FACE beside whatever colours the source has. This runs once per picture change rather
// than at each paint.
Bitmap Resolve(const Graphic& rGraphic)
{
    if (!rGraphic.IsTransparent())
        return rGraphic.GetBitmap();
    const Bitmap& rSource = rGraphic.GetBitmap();
    Bitmap aShown(rSource.GetSizePixel(), 24);
    for (uint32_t y = 0; y < rSource.GetHeight(); ++y)
        for (uint32_t x = 0; x < rSource.GetWidth(); ++x)
            aShown.SetPixelValue(x, y, rGraphic.IsPixelTransparent(x, y) ? FACE : rSource.GetPixelRGB(x, y));
    return aShown;
}
}

YabDrawView::YabDrawView(Window* pParent, YabDrawDocShell& rDoc) : Window(pParent, 0), pDoc(&rDoc)
{
    SetBackgroundBrush(Brush(Color(COL_WHITE)));
    pDoc->aViews.push_back(this);
    aShown = Resolve(pDoc->GetGraphic());
}

YabDrawView::~YabDrawView()
{
    // After DocumentGone the pointer is null and the list must not be touched.
    if (pDoc)
        pDoc->aViews.erase(std::remove(pDoc->aViews.begin(), pDoc->aViews.end(), this), pDoc->aViews.end());
}

void YabDrawView::PictureChanged()
{
    // The new picture has to be in place before ScrollTo, which clamps against its size. ScrollTo
    // stays silent when the position is unchanged, so the repaint is asked for separately.
    aShown = pDoc ? Resolve(pDoc->GetGraphic()) : Bitmap();
    ScrollTo(aScroll);
    Invalidate();
}

bool YabDrawView::HasHorzStrip() const
{
    const Size aSize = GetOutputSizePixel();
    // A vertical strip narrows the room for the width: a picture of 100 x 300 in a window of 110 x
    // 200 leaves 96 columns, so the horizontal strip appears too. Testing the full height is
    // enough, since a vertical strip caused by the horizontal one implies a width that is already
    // too large.
    const bool bVert = int32_t(aShown.GetHeight()) > aSize.Height();
    return int32_t(aShown.GetWidth()) > aSize.Width() - (bVert ? STRIP : 0);
}

bool YabDrawView::HasVertStrip() const
{
    const Size aSize = GetOutputSizePixel();
    const bool bHorz = int32_t(aShown.GetWidth()) > aSize.Width();
    return int32_t(aShown.GetHeight()) > aSize.Height() - (bHorz ? STRIP : 0);
}

Size YabDrawView::GetPictureArea() const
{
    const Size aSize = GetOutputSizePixel();
    // At least one pixel remains, so a window 10 wide with a strip gives 1 and not -4.
    return Size(std::max<int32_t>(1, aSize.Width() - (HasVertStrip() ? STRIP : 0)),
                std::max<int32_t>(1, aSize.Height() - (HasHorzStrip() ? STRIP : 0)));
}

void YabDrawView::ScrollTo(const Point& rPos)
{
    const Size aArea = GetPictureArea();
    // The limit never falls below 0, as std::clamp needs an upper bound no smaller than the lower.
    // A picture 500 wide in an area of 186 scrolls from 0 to 314.
    const int32_t nMaxX = std::max<int32_t>(0, int32_t(aShown.GetWidth()) - aArea.Width());
    const int32_t nMaxY = std::max<int32_t>(0, int32_t(aShown.GetHeight()) - aArea.Height());
    const Point aNew(std::clamp<int32_t>(rPos.X(), 0, nMaxX), std::clamp<int32_t>(rPos.Y(), 0, nMaxY));
    if (aNew != aScroll)
    {
        aScroll = aNew;
        Invalidate();
    }
}

void YabDrawView::Paint(const Rectangle& /*rRect*/)
{
    Erase();
    const Size aArea = GetPictureArea();
    if (!aShown.IsEmpty())
    {
        // Only the part that shows is drawn, so large pictures cost what the window shows.
        const int32_t nW = std::min<int32_t>(aArea.Width(), int32_t(aShown.GetWidth()) - aScroll.X());
        const int32_t nH = std::min<int32_t>(aArea.Height(), int32_t(aShown.GetHeight()) - aScroll.Y());
        // A picture that is wholly visible is drawn directly, without building a copy of the part.
        if (aScroll.X() == 0 && aScroll.Y() == 0 && nW == int32_t(aShown.GetWidth()) && nH == int32_t(aShown.GetHeight()))
            DrawBitmap(Point(0, 0), aShown);
        else if (nW > 0 && nH > 0)
        {
            Bitmap aPart(Size(nW, nH), 24);
            for (int32_t y = 0; y < nH; ++y)
                for (int32_t x = 0; x < nW; ++x)
                    aPart.SetPixelValue(uint32_t(x), uint32_t(y),
                                        aShown.GetPixelRGB(uint32_t(x + aScroll.X()), uint32_t(y + aScroll.Y())));
            DrawBitmap(Point(0, 0), aPart);
        }
    }
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
    if (HasHorzStrip())
    {
        // Each strip ends where the picture area ends, which leaves the corner between two strips
        // as plain background.
        DrawRect(Rectangle(Point(0, aArea.Height()), Size(aArea.Width(), STRIP)));
        const ScrollBarGeometry aBar = GetHorzBar();
        SetFillInBrush(Brush(Color(COL_GRAY)));
        DrawRect(Rectangle(Point(aBar.GetThumbStart(), aArea.Height() + 2), Size(aBar.GetThumbLength(), STRIP - 4)));
        // The vertical strip's track is drawn next with the same brush, so the light one is put
        // back.
        SetFillInBrush(Brush(Color(COL_LIGHTGRAY)));
    }
    if (HasVertStrip())
    {
        DrawRect(Rectangle(Point(aArea.Width(), 0), Size(STRIP, aArea.Height())));
        const ScrollBarGeometry aBar = GetVertBar();
        SetFillInBrush(Brush(Color(COL_GRAY)));
        DrawRect(Rectangle(Point(aArea.Width() + 2, aBar.GetThumbStart()), Size(STRIP - 4, aBar.GetThumbLength())));
    }
}

ScrollBarGeometry YabDrawView::GetHorzBar() const
{
    // The strip starts at the view's own edge, so Paint and the mouse handlers use the bar's
    // coordinates without an offset.
    const Size aArea = GetPictureArea();
    return ScrollBarGeometry(aArea.Width(), aShown.GetWidth(), aArea.Width(), aScroll.X());
}

ScrollBarGeometry YabDrawView::GetVertBar() const
{
    const Size aArea = GetPictureArea();
    return ScrollBarGeometry(aArea.Height(), aShown.GetHeight(), aArea.Height(), aScroll.Y());
}

void YabDrawView::Resize()
{
    // A larger window leaves less to scroll: at position 200 in a picture of 300, growing the area
    // from 100 to 150 pulls the position back to 150.
    ScrollTo(aScroll);
    Invalidate();
}

void YabDrawView::MouseButtonDown(const MouseEvent& rEvent)
{
    GrabFocus();
    if (!rEvent.IsLeft())
        return;
    const Size aArea = GetPictureArea();
    const Point aPos = rEvent.GetPosPixel();
    // The second bound leaves out the corner, which neither strip answers for.
    if (HasHorzStrip() && aPos.Y() >= aArea.Height() && aPos.X() < aArea.Width())
    {
        const ScrollBarGeometry aBar = GetHorzBar();
        switch (aBar.HitTest(aPos.X()))
        {
        case ScrollBarGeometry::Part::Thumb: aHorzDrag.Start(aPos.X(), aBar); break;
        // A page is the visible width. Overshooting either end is left to ScrollTo to clamp.
        case ScrollBarGeometry::Part::PageBack: ScrollTo(Point(aScroll.X() - aArea.Width(), aScroll.Y())); break;
        case ScrollBarGeometry::Part::PageForward: ScrollTo(Point(aScroll.X() + aArea.Width(), aScroll.Y())); break;
        }
    }
    else if (HasVertStrip() && aPos.X() >= aArea.Width() && aPos.Y() < aArea.Height())
    {
        const ScrollBarGeometry aBar = GetVertBar();
        switch (aBar.HitTest(aPos.Y()))
        {
        case ScrollBarGeometry::Part::Thumb: aVertDrag.Start(aPos.Y(), aBar); break;
        case ScrollBarGeometry::Part::PageBack: ScrollTo(Point(aScroll.X(), aScroll.Y() - aArea.Height())); break;
        case ScrollBarGeometry::Part::PageForward: ScrollTo(Point(aScroll.X(), aScroll.Y() + aArea.Height())); break;
        }
    }
}

void YabDrawView::MouseButtonUp(const MouseEvent& rEvent)
{
    if (rEvent.IsLeft())
    {
        aHorzDrag.End();
        aVertDrag.End();
    }
}

bool YabDrawView::Wheel(const WheelEvent& rEvent)
{
    // A positive delta moves right or down; a delta of 2 gives 96 pixels.
    const int32_t nStep = WHEEL_STEP * rEvent.GetDelta();
    if (rEvent.IsHorizontal())
        ScrollTo(Point(aScroll.X() + nStep, aScroll.Y()));
    else
        ScrollTo(Point(aScroll.X(), aScroll.Y() + nStep));
    return true;
}

void YabDrawView::MouseMove(const MouseEvent& rEvent)
{
    if (aHorzDrag.IsActive() || aVertDrag.IsActive())
    {
        // A move without the left button ends the drag, which covers a release that this view did
        // not receive.
        if (!(rEvent.GetButtons() & MOUSE_LEFT))
        {
            aHorzDrag.End();
            aVertDrag.End();
        }
        else if (aHorzDrag.IsActive())
            ScrollTo(Point(int32_t(aHorzDrag.GetPos(rEvent.GetPosPixel().X(), GetHorzBar())), aScroll.Y()));
        else
            ScrollTo(Point(aScroll.X(), int32_t(aVertDrag.GetPos(rEvent.GetPosPixel().Y(), GetVertBar()))));
        return;
    }
    if (!pDoc)
        return;
    // With a scroll of 32, the pointer at 10 is over picture column 42.
    const Point aPic(rEvent.GetPosPixel().X() + aScroll.X(), rEvent.GetPosPixel().Y() + aScroll.Y());
    const Size aArea = GetPictureArea();
    const bool bOver = rEvent.GetPosPixel().X() < aArea.Width() && rEvent.GetPosPixel().Y() < aArea.Height() &&
                       aPic.X() < int32_t(aShown.GetWidth()) && aPic.Y() < int32_t(aShown.GetHeight());
    // Null says that the pointer is over a strip or beyond the picture's edge.
    pDoc->ShowPointerPosition(bOver ? &aPic : nullptr);
}

void YabDrawView::KeyInput(const KeyEvent& rEvent)
{
    const Size aArea = GetPictureArea();
    switch (rEvent.GetKeyCode().GetCode())
    {
    case KEY_LEFT:
        ScrollTo(Point(aScroll.X() - STEP, aScroll.Y()));
        break;
    case KEY_RIGHT:
        ScrollTo(Point(aScroll.X() + STEP, aScroll.Y()));
        break;
    case KEY_UP:
        ScrollTo(Point(aScroll.X(), aScroll.Y() - STEP));
        break;
    case KEY_DOWN:
        ScrollTo(Point(aScroll.X(), aScroll.Y() + STEP));
        break;
    case KEY_PAGEUP:
        ScrollTo(Point(aScroll.X(), aScroll.Y() - aArea.Height()));
        break;
    case KEY_PAGEDOWN:
        ScrollTo(Point(aScroll.X(), aScroll.Y() + aArea.Height()));
        break;
    case KEY_HOME:
        ScrollTo(Point(0, 0));
        break;
    case KEY_END:
        // The picture's full size lies past the last position, and ScrollTo brings it back to the
        // bottom right end.
        ScrollTo(Point(int32_t(aShown.GetWidth()), int32_t(aShown.GetHeight())));
        break;
    default:
        Window::KeyInput(rEvent);
        break;
    }
}
