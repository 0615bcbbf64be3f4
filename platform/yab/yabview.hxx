#ifndef YAB_YABVIEW_HXX
#define YAB_YABVIEW_HXX

#include <qel/bitmap.hxx>
#include <qel/scrollbar.hxx>
#include <qel/window.hxx>

class YabDrawDocShell;

// The view of an image document: the picture at its own size from the top-left corner; when
// it does not fit, scroll strips at the right and bottom move it (a click beside the thumb
// moves a page, the thumb can be dragged, the arrow keys move 16 pixels, Home and End to the
// ends, a notch of the wheel 48 pixels, with Shift or a sideways wheel across). Transparent
// pixels show the view's white face.
class YabDrawView : public Window
{
public:
    YabDrawView(Window* pParent, YabDrawDocShell& rDoc);
    ~YabDrawView() override;

    // The document's picture changed.
    void PictureChanged();
    Point GetScrollPos() const { return aScroll; }
    void ScrollTo(const Point& rPos);
    // The part of the view that shows the picture (without the strips).
    Size GetPictureArea() const;
    bool HasHorzStrip() const;
    bool HasVertStrip() const;

    void Paint(const Rectangle& rRect) override;
    void Resize() override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    void MouseMove(const MouseEvent& rEvent) override;
    void MouseButtonUp(const MouseEvent& rEvent) override;
    bool Wheel(const WheelEvent& rEvent) override;
    void KeyInput(const KeyEvent& rEvent) override;
    bool IsTabStop() const override { return true; }

private:
    void DocumentGone() { pDoc = nullptr; }
    ScrollBarGeometry GetHorzBar() const;
    ScrollBarGeometry GetVertBar() const;
    friend class YabDrawDocShell;

    YabDrawDocShell* pDoc;
    Bitmap aShown;   // the picture as drawn, transparency resolved
    Point aScroll;
    ScrollThumbDrag aHorzDrag;
    ScrollThumbDrag aVertDrag;
};

#endif
