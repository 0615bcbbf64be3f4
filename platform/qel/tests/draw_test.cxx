/*
 * Checks how drawing calls turn into pixels, on devices that need no display. The raster tests
 * draw on a VirtualDevice and read single pixels back, mostly at points just inside and just
 * outside an edge. The window tests install a HeadlessBackend first, let windows paint through
 * Update or WindowSystem::DoPaints, and take the backend out once the windows are gone. Two tests
 * look at the calls instead: one reads the log of a RecordingDevice, the other plugs its own draw
 * target between a device and its raster.
 */
#include <qel/headless.hxx>
#include <qel/outdev.hxx>
#include <qel/virdev.hxx>
#include <qel/window.hxx>

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
const uint32_t RED = GetColorNameRGB(COL_LIGHTRED);
}

TEST(Draw, CallLogShowsArgumentsAsCalled)
{
    RecordingDevice aDev;
    aDev.SetOutputSizePixel(Size(420, 420));
    aDev.SetPen(Pen(Color(COL_BLACK), 0, PEN_SOLID));
    aDev.SetFillInBrush(Brush(Color(COL_LIGHTGRAY), BRUSH_SOLID));
    aDev.DrawRect(Rectangle(9, 9, 407, 407));
    const Point aFrame[] = {Point(10, 10), Point(406, 10), Point(406, 406), Point(10, 406), Point(10, 10)};
    aDev.DrawPolyLine(Polygon(5, aFrame));
    Brush aClear{Color(COL_WHITE)};
    aDev.SetFillInBrush(aClear);
    // The log holds the brush as it was at the call: this change leaves the entry Brush(15,1) as
    // it is, and the flag shows up only once the brush is set again.
    aClear.SetTransparent(true);
    aDev.SetFillInBrush(aClear);
    aDev.SetPen(Pen(Color(0x12, 0x34, 0x56)));
    // A named colour is logged by its number, such as 8 for COL_LIGHTGRAY, and one built from
    // components as hex. The last entry also shows the pen's default width 0 and style 1.
    EXPECT_EQ(aDev.GetLog(), (std::vector<std::string>{
                                 "SetPen(Pen(0,0,1))",
                                 "SetFillInBrush(Brush(8,1))",
                                 "DrawRect((9,9,407,407))",
                                 "DrawPolyLine((10,10)(406,10)(406,406)(10,406)(10,10))",
                                 "SetFillInBrush(Brush(15,1))",
                                 "SetFillInBrush(Brush(15,1,transparent))",
                                 "SetPen(Pen(#123456,0,1))",
                             }));
}

TEST(Draw, RectangleFillsAndOutlinesInclusiveEdges)
{
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(10, 10));
    aDev.SetPen(Pen(Color(COL_BLACK)));
    aDev.SetFillInBrush(Brush(Color(COL_LIGHTRED)));
    // Right and bottom belong to the rectangle: x runs from 2 to 6 and y from 2 to 5, which is 5
    // by 4 pixels. The two white probes lie one step past the corner (6,5).
    aDev.DrawRect(Rectangle(2, 2, 6, 5));
    EXPECT_EQ(aDev.GetPixelRGB(2, 2), BLACK);
    EXPECT_EQ(aDev.GetPixelRGB(6, 5), BLACK);
    EXPECT_EQ(aDev.GetPixelRGB(4, 3), RED);
    EXPECT_EQ(aDev.GetPixelRGB(7, 5), WHITE);
    EXPECT_EQ(aDev.GetPixelRGB(6, 6), WHITE);
}

TEST(Draw, FilledPolygonCoversItsInside)
{
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(20, 20));
    // An outline would also colour pixels on the diagonal, which the count below leaves out.
    aDev.SetPen(Pen(Color(COL_BLACK), 0, PEN_NULL));
    aDev.SetFillInBrush(Brush(Color(COL_LIGHTRED)));
    // A right triangle: the pixels whose centres lie below the diagonal.
    const Point aTri[] = {Point(0, 0), Point(10, 10), Point(0, 10)};
    aDev.DrawPolygon(Polygon(3, aTri));
    int nFilled = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Row 3 holds x = 0, 1 and 2, while (3,3) has its centre on the diagonal and stays
            // out. Row y thus holds y pixels, and rows 0 to 9 add up to 45.
            bool bInside = x + 0.5 < y + 0.5 && y < 10;
            bool bFilled = aDev.GetPixelRGB(x, y) == RED;
            EXPECT_EQ(bFilled, bInside) << x << "," << y;
            nFilled += bFilled;
        }
    EXPECT_EQ(nFilled, 45);

    // With the pen, the outline is covered too.
    aDev.SetOutputSizePixel(Size(20, 20));
    aDev.SetPen(Pen(Color(COL_BLACK)));
    aDev.DrawPolygon(Polygon(3, aTri));
    EXPECT_EQ(aDev.GetPixelRGB(0, 0), BLACK);
    EXPECT_EQ(aDev.GetPixelRGB(10, 10), BLACK);
    // Row 10 is reached by the pen only, as the fill ends at row 9.
    EXPECT_EQ(aDev.GetPixelRGB(5, 10), BLACK);
    EXPECT_EQ(aDev.GetPixelRGB(1, 5), RED);
}

TEST(Draw, GetBitmapThenDrawBitmapRestoresPixels)
{
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(30, 30));
    aDev.SetPen(Pen(Color(COL_BLUE)));
    aDev.SetFillInBrush(Brush(Color(COL_YELLOW)));
    aDev.DrawRect(Rectangle(3, 3, 20, 25));
    aDev.DrawText(Point(4, 4), String("Ab"));
    std::vector<uint32_t> aBefore = aDev.GetPixels();
    // The saved area spans x 2 to 25 and y 2 to 26, so it takes in the outline, the text and a
    // white margin.
    Bitmap aSaved = aDev.GetBitmap(Point(2, 2), Size(24, 25));
    aDev.SetFillInBrush(Brush(Color(COL_GREEN)));
    // Paints over the whole device, so that a DrawBitmap without effect would fail the comparison
    // below.
    aDev.DrawRect(Rectangle(0, 0, 29, 29));
    aDev.DrawBitmap(Point(2, 2), aSaved);
    Bitmap aAgain = aDev.GetBitmap(Point(2, 2), Size(24, 25));
    EXPECT_TRUE(aAgain.IsEqual(aSaved));
    // GetPixels is one flat array, row by row, 30 pixels to a row without padding: (2,3) is at 3 *
    // 30 + 2 = 92.
    for (int y = 2; y < 27; ++y)
        for (int x = 2; x < 26; ++x)
            EXPECT_EQ(aDev.GetPixelRGB(x, y), aBefore[size_t(y) * 30 + x]);
}

TEST(Draw, ScaledBitmapAndClipRegion)
{
    Bitmap aTwo(Size(2, 1), 24);
    aTwo.SetPixelValue(0, 0, 0x0000FF);
    aTwo.SetPixelValue(1, 0, 0xFF0000);
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(8, 4));
    // Each source pixel grows to a 4 by 4 block, so the colours meet between columns 3 and 4,
    // where the probes sit.
    aDev.DrawBitmap(Point(0, 0), Size(8, 4), aTwo);
    EXPECT_EQ(aDev.GetPixelRGB(3, 3), 0x0000FFu);
    EXPECT_EQ(aDev.GetPixelRGB(4, 0), 0xFF0000u);

    // Setting the size again, even to the same value, gives a white raster; otherwise the bitmap's
    // colours would still be at (1,1) and (4,2).
    aDev.SetOutputSizePixel(Size(8, 4));
    // The clip is inclusive too: x 2 to 3 and y 1 to 2, four pixels in all.
    aDev.SetClipRegion(Region(Rectangle(2, 1, 3, 2)));
    aDev.SetFillInBrush(Brush(Color(COL_BLACK)));
    aDev.DrawRect(Rectangle(0, 0, 7, 3));
    EXPECT_EQ(aDev.GetPixelRGB(2, 1), BLACK);
    EXPECT_EQ(aDev.GetPixelRGB(1, 1), WHITE);
    EXPECT_EQ(aDev.GetPixelRGB(4, 2), WHITE);
    aDev.SetClipRegion();
    aDev.DrawRect(Rectangle(0, 0, 7, 3));
    EXPECT_EQ(aDev.GetPixelRGB(0, 0), BLACK);
}

TEST(Draw, TextHasRealStableMetricsAndInk)
{
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(100, 30));
    Size aX = aDev.GetTextSize(String("X"));
    Size aXX = aDev.GetTextSize(String("XX"));
    EXPECT_GT(aX.Width(), 3);
    EXPECT_GT(aX.Height(), 8);
    // Widths simply add up, with no extra space or kerning between the letters.
    EXPECT_EQ(aXX.Width(), 2 * aX.Width());
    // Start 1 and length 2 pick the XX out of the longer text.
    EXPECT_EQ(aDev.GetTextSize(String("aXXb"), 1, 2), aXX);
    Font aBold = aDev.GetFont();
    aBold.SetWeight(WEIGHT_BOLD);
    aDev.SetFont(aBold);
    // Not a strict comparison, because in a fixed-width font both texts are equally wide.
    EXPECT_GE(aDev.GetTextWidth(String("mmmm")), aDev.GetTextWidth(String("iiii")));

    Font aFont;
    aFont.SetTransparent(true);
    aDev.SetFont(aFont);
    aDev.DrawText(Point(10, 5), String("Hi"));
    int nInk = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (aDev.GetPixelRGB(x, y) != WHITE)
            {
                ++nInk;
                // The point given to DrawText is the top left corner of the text, not its
                // baseline, so no ink may lie left of or above it.
                EXPECT_GE(x, 10);
                EXPECT_GE(y, 5);
            }
    EXPECT_GT(nInk, 10);
}

TEST(Draw, MapModes)
{
    VirtualDevice aDev;
    EXPECT_EQ(aDev.LogicToPixel(Size(7, 9)), Size(7, 9));
    aDev.SetMapMode(MapMode(MAP_APPFONT));
    Size aFour = aDev.LogicToPixel(Size(4, 8));
    // A second device without a map mode measures the text in pixels.
    VirtualDevice aPlain;
    Size aAve = aPlain.GetTextSize(String("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Four units across are the average width of the 52 letters; adding 26 before dividing rounds
    // to the nearest pixel. A total of 400 gives 426 / 52 = 8, where plain division would give 7.
    EXPECT_EQ(aFour.Width(), (aAve.Width() + 26) / 52);
    EXPECT_EQ(aFour.Height(), aAve.Height());
    // Multiples of 4 and 8 are whole numbers of characters, so the way there and back loses
    // nothing to rounding.
    EXPECT_EQ(aDev.PixelToLogic(aDev.LogicToPixel(Size(40, 80))), Size(40, 80));
    // At 96 pixels an inch, a unit of 1/96 inch is exactly one pixel.
    aDev.SetMapMode(MapMode(MAP_INCH, Point(0, 0), Fraction(1, 96), Fraction(1, 96)));
    EXPECT_EQ(aDev.LogicToPixel(Point(5, 6)), Point(5, 6));
}

TEST(Draw, WindowDrawsIntoItsTopLevelRasterAndPresents)
{
    // Declared outside the inner block, so that it outlives the windows that use it.
    HeadlessBackend aBackend;
    SetDisplayBackend(&aBackend);
    {
        Window aTop(nullptr, 0);
        aTop.SetSizePixel(Size(50, 40));
        Window aChild(&aTop, 0);
        aChild.SetPosSizePixel(Point(10, 5), Size(20, 10));
        aChild.Show();
        aTop.Show();
        // Gets the first paint done now; one still pending could cover the red drawn below.
        aTop.Update();
        // Drawing outside Paint works, clipped to the child.
        aChild.SetFillInBrush(Brush(Color(COL_LIGHTRED)));
        aChild.SetPen(Pen(Color(COL_LIGHTRED)));
        // Reaches past the child on each side. The child occupies x 10 to 29 and y 5 to 14 of the
        // top window, so (30,14) must keep the dialog colour.
        aChild.DrawRect(Rectangle(-5, -5, 100, 100));
        EXPECT_EQ(aTop.GetPixelRGB(10, 5), RED);
        EXPECT_EQ(aTop.GetPixelRGB(29, 14), RED);
        EXPECT_EQ(aTop.GetPixelRGB(30, 14), GetColorNameRGB(COL_DIALOG));
        // Reads in the child's own coordinates, where (0,0) is (10,5) of the top window.
        EXPECT_EQ(aChild.GetBitmap(Point(0, 0), Size(1, 1)).GetPixelRGB(0, 0), RED);
        WindowSystem::DoPaints();
        EXPECT_TRUE(aBackend.IsFrameVisible(aTop.GetFrameId()));
        EXPECT_EQ(aBackend.GetPresentedPixel(aTop.GetFrameId(), 12, 6), RED);
        EXPECT_EQ(aBackend.GetPresentedPixel(aTop.GetFrameId(), 0, 0), GetColorNameRGB(COL_DIALOG));
    }
    // Destroying the top window has to take its frame out of the backend.
    EXPECT_EQ(aBackend.GetFrameCount(), 0u);
    SetDisplayBackend(nullptr);
}

TEST(Draw, LinesReachingFarOutsideAreDrawnWhereVisible)
{
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(10, 10));
    aDev.SetPen(Pen(Color(COL_BLACK)));
    // The ends lie 4000000000 apart, more than a signed 32-bit integer holds, so subtracting them
    // at that width would overflow.
    aDev.DrawLine(Point(-2000000000, 4), Point(2000000000, 4));
    aDev.DrawLine(Point(6, -2000000000), Point(6, 2000000000));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(aDev.GetPixelRGB(x, 4), BLACK) << x;
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(aDev.GetPixelRGB(6, y), BLACK) << y;
    EXPECT_EQ(aDev.GetPixelRGB(0, 0), WHITE);
}

namespace
{
// Draws nothing; it counts the Paint calls and keeps the rectangle of the latest one.
class PaintCounter : public Window
{
public:
    explicit PaintCounter(Window* pParent) : Window(pParent, 0) {}
    void Paint(const Rectangle& rRect) override
    {
        ++nPaints;
        aLast = rRect;
    }
    int nPaints = 0;
    Rectangle aLast;
};
}

TEST(Draw, InvalidateUpdateAndUpdateMode)
{
    HeadlessBackend aBackend;
    SetDisplayBackend(&aBackend);
    {
        Window aTop(nullptr, 0);
        aTop.SetSizePixel(Size(60, 60));
        PaintCounter aChild(&aTop);
        aChild.SetPosSizePixel(Point(10, 10), Size(30, 30));
        aChild.Show();
        aTop.Show();
        // Updating the parent paints the child as well, and moving, sizing and showing it add up
        // to a single paint.
        aTop.Update();
        EXPECT_EQ(aChild.nPaints, 1);
        aChild.Invalidate(Rectangle(2, 3, 4, 5));
        aChild.Update();
        EXPECT_EQ(aChild.nPaints, 2);
        // Paint receives just the invalidated part, in the child's coordinates.
        EXPECT_EQ(aChild.aLast, Rectangle(2, 3, 4, 5));
        // While update mode is off, an invalidated window is not painted, even when its parent is
        // updated.
        aChild.SetUpdateMode(false);
        aChild.Invalidate();
        aTop.Update();
        EXPECT_EQ(aChild.nPaints, 2);
        // Turning it on leaves the child due for one paint, which DoPaints delivers.
        aChild.SetUpdateMode(true);
        WindowSystem::DoPaints();
        EXPECT_EQ(aChild.nPaints, 3);
        aChild.Hide();
        aChild.Invalidate();
        aTop.Update();
        EXPECT_EQ(aChild.nPaints, 3);
    }
    SetDisplayBackend(nullptr);
}

namespace
{
// Keeps what reaches the target, as device pixels, and passes every call on.
class PassOnTarget : public DrawTarget
{
public:
    // The next target is not owned and has to stay valid as long as calls arrive here.
    explicit PassOnTarget(DrawTarget* pNext) : pNext(pNext) {}
    std::vector<std::string> aCalls;
    void DrawPixel(const DrawState& s, const Point& p, const Color& c) override
    {
        Note("Pixel", p, s);
        pNext->DrawPixel(s, p, c);
    }
    void DrawLine(const DrawState& s, const Point& a, const Point& b) override
    {
        Note("Line", a, s);
        pNext->DrawLine(s, a, b);
    }
    void DrawRect(const DrawState& s, const Rectangle& r) override
    {
        // A rectangle leaves two entries, one for each corner, so entries can outnumber calls.
        Note("Rect", r.TopLeft(), s);
        Note("Rect", r.BottomRight(), s);
        pNext->DrawRect(s, r);
    }
    void DrawPolygon(const DrawState& s, const std::vector<Point>& v) override
    {
        // Only the first point is noted; at() throws on an empty list instead of reading past its
        // end.
        Note("Polygon", v.at(0), s);
        pNext->DrawPolygon(s, v);
    }
    void DrawPolyLine(const DrawState& s, const std::vector<Point>& v) override
    {
        Note("PolyLine", v.at(0), s);
        pNext->DrawPolyLine(s, v);
    }
    void DrawText(const DrawState& s, const Point& p, const std::string& t) override
    {
        Note("Text " + t, p, s);
        pNext->DrawText(s, p, t);
    }
    void DrawBitmap(const DrawState& s, const Point& p, const Size& z, const Bitmap& b) override
    {
        Note("Bitmap", p, s);
        pNext->DrawBitmap(s, p, z, b);
    }
    void Erase(const DrawState& s, const Size& z) override
    {
        Note("Erase", Point(z.Width(), z.Height()), s);
        pNext->Erase(s, z);
    }

private:
    void Note(const std::string& rWhat, const Point& p, const DrawState& s)
    {
        std::string a = rWhat + " " + std::to_string(p.X()) + "," + std::to_string(p.Y());
        for (const Rectangle& r : s.aClipRects)
            a += " clip " + std::to_string(r.Left()) + "," + std::to_string(r.Top()) + "," +
                 std::to_string(r.Right()) + "," + std::to_string(r.Bottom());
        aCalls.push_back(a);
    }
    DrawTarget* pNext;
};
}

TEST(Draw, PluggedTargetGetsDevicePixelsAndCanPassCallsOn)
{
    VirtualDevice aPlain, aPlugged;
    for (VirtualDevice* p : {&aPlain, &aPlugged})
        p->SetOutputSizePixel(Size(60, 40));
    // Fetches the device's own target before the new one is plugged in, since that is where the
    // calls have to go on to.
    PassOnTarget aTarget(aPlugged.GetDrawTarget());
    aPlugged.SetDrawTarget(&aTarget);
    for (VirtualDevice* p : {&aPlain, &aPlugged})
    {
        p->SetMapMode(MapMode(MAP_MM));   // 96 px an inch: 1 mm is 3.78 px
        // Covers 0 to 9 mm by 0 to 4 mm, inclusive. 9 mm is 34.02 px and 4 mm is 15.12 px, which
        // gives the clip 0,0,34,15 in the log.
        p->SetClipRegion(Region(Rectangle(Point(0, 0), Size(10, 5))));
        p->SetPen(Pen(Color(COL_BLACK)));
        p->SetFillInBrush(Brush(Color(COL_LIGHTRED)));
        p->DrawRect(Rectangle(1, 1, 8, 8));
        p->DrawText(Point(0, 0), String("Ab"));
        p->SetClipRegion();
        p->DrawLine(Point(0, 9), Point(15, 9));
    }
    // The corners at 1 and 8 mm are 3.78 and 30.24 px, rounded to 4 and 30. The line comes after
    // the clip was lifted and so has no clip part.
    EXPECT_EQ(aTarget.aCalls, (std::vector<std::string>{"Rect 4,4 clip 0,0,34,15", "Rect 30,30 clip 0,0,34,15",
                                                         "Text Ab 0,0 clip 0,0,34,15", "Line 0,34"}));
    EXPECT_EQ(aPlain.GetPixels(), aPlugged.GetPixels());
    // Lies on the rectangle's top edge, and shows that the two equal rasters are not merely both
    // blank.
    EXPECT_NE(aPlugged.GetPixelRGB(20, 4), WHITE);

    // Unplugged, drawing reaches the device's own raster again and nothing else.
    aPlugged.SetDrawTarget(nullptr);
    // Back to pixel units, so that (59,39) means the last pixel of the raster.
    aPlugged.SetMapMode(MapMode());
    aPlugged.DrawPixel(Point(59, 39), Color(COL_LIGHTRED));
    EXPECT_EQ(aTarget.aCalls.size(), 4u);
    EXPECT_EQ(aPlugged.GetPixelRGB(59, 39), RED);
}
