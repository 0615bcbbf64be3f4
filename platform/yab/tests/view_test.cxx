// The image view's scrolling: the wheel and dragging the strips' thumbs.

#include <yab/yabdoc.hxx>
#include <yab/yabview.hxx>

#include <qel/app.hxx>
#include <qel/dialog.hxx>
#include <qel/headless.hxx>
#include <qel/loop.hxx>
#include <qel/timer.hxx>
#include <qel/window.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        SetTimerClock(&aClock);
        aWin.SetSizePixel(Size(214, 164));
        aDoc.SetGraphic(Graphic(Bitmap(Size(1000, 600), 24)));
        pView = aDoc.CreateView(&aWin);
        pView->SetPosSizePixel(Point(0, 0), Size(214, 164));   // 200 x 150 of picture
        pView->Show();
        aWin.Show();
        Drain();
    }
    void TearDown() override
    {
        pView.reset();
        SetTimerClock(nullptr);
        SetDisplayBackend(nullptr);
    }
    YabDrawView& View() { return static_cast<YabDrawView&>(*pView); }

    void Post(DisplayEventKind eKind, const Point& rAt, uint16_t nButtons = MOUSE_LEFT)
    {
        DisplayEvent e;
        e.eKind = eKind;
        e.nFrame = aWin.GetFrameId();
        e.aPos = pView->OutputToScreenPixel(rAt);
        e.nButtons = nButtons;
        aBackend.PostEvent(e);
    }
    void Wheel(int16_t nDelta, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::Wheel;
        e.nFrame = aWin.GetFrameId();
        e.aPos = pView->OutputToScreenPixel(Point(50, 50));
        e.nWheelDelta = nDelta;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
        Drain();
    }
    void Drag(const Point& rFrom, const Point& rTo)
    {
        Post(DisplayEventKind::MouseButtonDown, rFrom);
        Post(DisplayEventKind::MouseMove, rTo);
        Post(DisplayEventKind::MouseButtonUp, rTo);
        Drain();
    }
    void Drain()
    {
        while (EventLoop::ProcessOnce(false))
        {
        }
    }

    HeadlessBackend aBackend;
    VirtualTimerClock aClock;
    Application aApp;
    WorkWindow aWin{nullptr};
    YabDrawDocShell aDoc;
    std::unique_ptr<Window> pView;
};

TEST_F(ViewTest, TheWheelScrollsDownAndWithShiftAcross)
{
    ASSERT_EQ(View().GetPictureArea(), Size(200, 150));
    Wheel(1);
    Wheel(1);
    EXPECT_EQ(View().GetScrollPos(), Point(0, 96));
    Wheel(-1);
    EXPECT_EQ(View().GetScrollPos(), Point(0, 48));
    Wheel(1, KEY_SHIFT);
    EXPECT_EQ(View().GetScrollPos(), Point(48, 48));
    for (int i = 0; i < 30; ++i)
        Wheel(1);
    EXPECT_EQ(View().GetScrollPos(), Point(48, 450)) << "stops at the picture's end";
}

TEST_F(ViewTest, DraggedThumbsMoveThePictureAndAPressBesideThemPages)
{
    // The right strip's thumb starts at the top, 150 * 150 / 600 = 37 pixels long.
    Drag(Point(207, 10), Point(207, 10 + 113 / 2));
    EXPECT_NEAR(View().GetScrollPos().Y(), 225, 4);
    EXPECT_EQ(View().GetScrollPos().X(), 0);
    Drag(Point(207, 10 + 113 / 2), Point(207, 5000));
    EXPECT_EQ(View().GetScrollPos(), Point(0, 450));
    // Moves after the release do nothing.
    Post(DisplayEventKind::MouseMove, Point(207, 0), 0);
    Drain();
    EXPECT_EQ(View().GetScrollPos(), Point(0, 450));

    // The bottom strip: its thumb dragged to the right end, then a press left of it pages.
    Drag(Point(5, 157), Point(5000, 157));
    EXPECT_EQ(View().GetScrollPos(), Point(800, 450));
    Post(DisplayEventKind::MouseButtonDown, Point(5, 157));
    Post(DisplayEventKind::MouseButtonUp, Point(5, 157));
    Drain();
    EXPECT_EQ(View().GetScrollPos(), Point(600, 450));
}
}
