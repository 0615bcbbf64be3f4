/*
 * Checks what the well and its pieces draw by comparing coordinates, recorded draw calls and
 * pixels with fixed values. The model paints into its own virtual device and copies rectangles of
 * that to a window, so a test reads the device for the picture and the window for what was copied.
 * The piece tests build cubes straight on a device, without a model. Layer 0 is the bottom of the
 * well and layer 12 is nearest the viewer; a cell in layer z has its front in the frame of depth
 * 12 - z and its back one frame deeper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <qel/virdev.hxx>
#include <qel/window.hxx>
#include "wob3dobj.hxx"
#include "wobstatus.hxx"

namespace
{
uint32_t Rgb(ColorName e) { return GetColorNameRGB(e); }

// Compares only as many characters as the prefix has, so "DrawPolygon(" counts such calls whatever
// their points are.
int CountPrefix(const std::vector<std::string>& rLog, const std::string& rPrefix)
{
    int n = 0;
    for (const std::string& s : rLog)
        n += s.compare(0, rPrefix.size(), rPrefix) == 0;
    return n;
}

TEST(PerspectiveTest, DepthTableAndVanishingPoint)
{
    WobStatusControler aModel(nullptr, Link(), Link(), Link());
    EXPECT_EQ(227, aModel.GetVanishingX());
    EXPECT_EQ(188, aModel.GetVanishingY());
    // Each frame lies 0.92 times as far from the vanishing point as the one before: 227 - 10 = 217
    // shrinks to 199.64, so x at depth 1 is 27.36, and the cell size goes from 66 to 60.72.
    // Thirteen layers need fourteen frames, since the back of one layer is the front of the next.
    const float aExpected[14][3] = {
        {10.0000f, 406.0000f, 66.0000f},  {27.3600f, 388.5600f, 60.7200f},  {43.3312f, 372.5152f, 55.8624f},
        {58.0247f, 357.7540f, 51.3934f},  {71.5427f, 344.1737f, 47.2819f},  {83.9793f, 331.6798f, 43.4994f},
        {95.4210f, 320.1854f, 40.0194f},  {105.9473f, 309.6106f, 36.8179f}, {115.6315f, 299.8817f, 33.8724f},
        {124.5410f, 290.9312f, 31.1627f}, {132.7377f, 282.6967f, 28.6696f}, {140.2787f, 275.1209f, 26.3761f},
        {147.2164f, 268.1513f, 24.2660f}, {153.5991f, 261.7392f, 22.3247f}};
    for (int d = 0; d < 14; ++d)
    {
        EXPECT_NEAR(aExpected[d][0], aModel.GetDepthX(d), 1e-3) << d;
        EXPECT_NEAR(aExpected[d][1], aModel.GetDepthY(d), 1e-3) << d;
        EXPECT_NEAR(aExpected[d][2], aModel.GetDepthSize(d), 1e-3) << d;
    }
    // Cells: the front face's top-left corner in the frame of depth 12 - z.
    EXPECT_NEAR(147.2164f, aModel.GetCellX(0, 0, 0), 1e-3);
    // The depth's y is the frame's bottom edge, so the top of row 0 is six cells higher: 268.1513
    // - 145.5960 = 122.5553.
    EXPECT_NEAR(268.1513f - 6 * 24.2660f, aModel.GetCellY(0, 0, 0), 1e-3);
    // At depth 0 the frame's top is 406 - 6 * 66 = 10, the same as its left edge, so column 5 and
    // row 5 both start at 340.
    EXPECT_NEAR(10.0f + 5 * 66.0f, aModel.GetCellX(5, 5, 12), 1e-3);
    EXPECT_NEAR(10.0f + 5 * 66.0f, aModel.GetCellY(5, 5, 12), 1e-3);
}

TEST(PerspectiveTest, GateCallLog)
{
    WobStatusControler aModel(nullptr, Link(), Link(), Link());
    std::vector<std::string> aLog;
    // Attached after the constructor, which has already drawn a gate, so the log holds one
    // DrawGate only.
    aModel.GetVirtualDevice()->SetDrawLog(&aLog);
    aModel.DrawGate();
    // The log is declared after the model and so destroyed before it; the device must not keep the
    // pointer.
    aModel.GetVirtualDevice()->SetDrawLog(nullptr);
    // Four calls for pens, brush and background, 14 frames, 5 lines between the rows and 7 between
    // and beside the columns.
    ASSERT_EQ(4u + 14 + 5 + 7, aLog.size());
    EXPECT_EQ("SetPen(Pen(0,0,1))", aLog[0]);
    EXPECT_EQ("SetFillInBrush(Brush(8,1))", aLog[1]);
    // One pixel larger on each side than the outermost frame, which runs from 10 to 406.
    EXPECT_EQ("DrawRect((9,9,407,407))", aLog[2]);
    EXPECT_EQ("SetPen(Pen(15,0,1))", aLog[3]);
    EXPECT_EQ("DrawPolyLine((10,10)(406,10)(406,406)(10,406)(10,10))", aLog[4]);
    // Coordinates are cut to whole pixels, not rounded: the right edge is 27.36 + 6 * 60.72 =
    // 391.68 and is drawn at 391.
    EXPECT_EQ("DrawPolyLine((27,24)(391,24)(391,388)(27,388)(27,24))", aLog[5]);
    EXPECT_EQ("DrawPolyLine((153,127)(287,127)(287,261)(153,261)(153,127))", aLog[17]);
    // The line under row 0 runs down the left wall, across the bottom and back up the right wall.
    // It starts one cell below the top, at 10 + 66 = 340 counted from the other end: 406 - 66.
    EXPECT_EQ("DrawPolyLine((10,340)(153,239)(287,239)(406,340))", aLog[18]);
    // The first column line follows the floor, the bottom and the ceiling at the left wall. The
    // lines at columns 0 and 6 also draw the well's long edges, so the row lines are needed only
    // for the five inner borders.
    EXPECT_EQ("DrawPolyLine((10,406)(153,261)(153,127)(10,10))", aLog[23]);
}

TEST(PerspectiveTest, FreshWellShowsTheEmptyGate)
{
    Window aWindow(nullptr);
    aWindow.SetOutputSizePixel(Size(580, 490));
    WobStatusControler aModel(&aWindow, Link(), Link(), Link());
    const VirtualDevice& rDev = *aModel.GetVirtualDevice();
    EXPECT_EQ(Size(460, 460), rDev.GetOutputSizePixel());
    EXPECT_EQ(Rgb(COL_LIGHTGRAY), rDev.GetPixelRGB(30, 200));   // between frames 0 and 1
    EXPECT_EQ(Rgb(COL_WHITE), rDev.GetPixelRGB(10, 200));       // the opening's frame
    EXPECT_EQ(Rgb(COL_WHITE), rDev.GetPixelRGB(153, 200));      // the bottom's frame
    EXPECT_EQ(Rgb(COL_BLACK), rDev.GetPixelRGB(9, 9));          // the background's outline

    // Paint copies exactly the gate's rectangle into the window.
    const uint32_t nBefore = aWindow.GetPixelRGB(408, 200);
    aModel.Paint();
    EXPECT_EQ(Rgb(COL_LIGHTGRAY), aWindow.GetPixelRGB(30, 200));
    EXPECT_EQ(Rgb(COL_BLACK), aWindow.GetPixelRGB(407, 407));
    // Column 407 is the last one of the background's outline and 408 the first outside it.
    EXPECT_EQ(nBefore, aWindow.GetPixelRGB(408, 200));
}

// The input of one cube: the top-left corner and edge length of its front face, and the vanishing
// point its depth edges run to.
struct CubeCase
{
    float x, y, s;
    uint16_t vpx, vpy;
};

TEST(PieceTest, CubeGeometryAndVisibleFaces)
{
    WobStatusControler aModel(nullptr, Link(), Link(), Link());
    auto Cell = [&](int x, int y, int z) {
        return CubeCase{aModel.GetCellX(x, y, z), aModel.GetCellY(x, y, z), aModel.GetDepthSize(12 - z), 227, 188};
    };
    struct Named
    {
        CubeCase c;
        // Expected pixel edges of the front face, then of the back face. In the first case the
        // front's right edge is 147.2164 + 24.2660 = 171.48, cut to 171; the back's lies 8% of the
        // way from there to 227, at 175.92, cut to 175.
        int FL, FR, FT, FB, BL, BR, BT, BB;
        // A side shows where the back face sticks out past the front. In the first case 175 > 171
        // and 150 > 146 show the right and the bottom; in the second the back lies within the
        // front, so only the front is drawn.
        const char* pFaces;   // faces filled after the front: l r t b
    } aCases[] = {
        {Cell(0, 0, 0), 147, 171, 122, 146, 153, 175, 127, 150, "rb"},
        {Cell(3, 2, 0), 220, 244, 171, 195, 220, 242, 172, 194, ""},
        {Cell(5, 5, 12), 340, 406, 340, 406, 330, 391, 327, 388, "lt"},
        {CubeCase{484.0f, 187.0f, 12.0f, 594, 157}, 484, 496, 187, 199, 492, 503, 184, 195, "rt"},
    };
    for (const Named& n : aCases)
    {
        RecordingDevice aDev;
        aDev.SetOutputSizePixel(Size(600, 480));
        Wob3DTetrisPart aCube(&aDev, n.c.x, n.c.y, n.c.s, n.c.vpx, n.c.vpy);
        const Point* pFront = aCube.GetFace(Wob3DTetrisPart::FACE_FRONT);
        const Point* pLeft = aCube.GetFace(Wob3DTetrisPart::FACE_LEFT);
        const Point* pRight = aCube.GetFace(Wob3DTetrisPart::FACE_RIGHT);
        // Point 0 of a face is its top-left corner and point 2 the opposite one. Point 1 of the
        // left face and point 2 of the right face lie on the back, which has no face of its own
        // here.
        EXPECT_EQ(Point(n.FL, n.FT), pFront[0]);
        EXPECT_EQ(Point(n.FR, n.FB), pFront[2]);
        EXPECT_EQ(Point(n.BL, n.BT), pLeft[1]);
        EXPECT_EQ(Point(n.BR, n.BB), pRight[2]);
        // The bounds take in front and back: in the third case the left bound is the back's 330,
        // not the front's 340.
        EXPECT_EQ(std::min(n.FL, n.BL), aCube.GetLeft());
        EXPECT_EQ(std::max(n.FB, n.BB), aCube.GetBottom());

        aCube.Paint(COL_BLACK, COL_RED, 0);
        std::vector<std::string> aExpected = {"SetPen(Pen(0,0,1))", "SetFillInBrush(Brush(4,1))"};
        auto Face = [](const Point* p) {
            std::string s = "DrawPolygon(";
            for (int i = 0; i < 5; ++i)
                s.append("(").append(std::to_string(p[i].X())).append(",").append(std::to_string(p[i].Y())).append(")");
            return s + ")";
        };
        aExpected.push_back(Face(pFront));
        const std::string aFaces = n.pFaces;
        // The letters follow the face indices 1 to 4, index 0 being the front. The expected calls
        // are built in this order, so the order of letters in pFaces does not matter.
        const char aNames[] = "lrtb";
        for (int f = 0; f < 4; ++f)
            if (aFaces.find(aNames[f]) != std::string::npos)
                aExpected.push_back(Face(aCube.GetFace(f + 1)));
        // Comparing the whole log also catches a hidden side that was painted or sides painted in
        // another order.
        EXPECT_EQ(aExpected, aDev.GetLog()) << n.FL << "," << n.FT;
    }
}

TEST(PieceTest, WireFrameUsesItsOwnColoursAndAllFaces)
{
    RecordingDevice aDev;
    aDev.SetOutputSizePixel(Size(300, 300));
    Wob3DTetrisObject aPiece(&aDev, 50.0f, 100.0f, GetTetrisObjectDef(WOB_OBJECT_1, WOB_LEVEL_2), 20.0f, 200, 0);
    aPiece.Paint(1);
    EXPECT_EQ(5, CountPrefix(aDev.GetLog(), "SetPen(Pen(2,0,1))"));
    EXPECT_EQ(5, CountPrefix(aDev.GetLog(), "SetFillInBrush(Brush(15,1))"));
    // Five cubes with a front and four sides each; in wire frame no side is skipped as hidden.
    EXPECT_EQ(25, CountPrefix(aDev.GetLog(), "DrawPolyLine("));
    EXPECT_EQ(0, CountPrefix(aDev.GetLog(), "DrawPolygon("));
}

TEST(PieceTest, NeighboursPaintFromTheOutsideIn)
{
    // The side of a cube that faces the vanishing point must end up under its neighbour's front,
    // so the cube further from that point is painted first. At x = 20 the first cube spans 20 to
    // 40 and its right side reaches 40 + 0.08 * 160 = 52.8, which the second cube's front from 40
    // to 60 then covers. At x = 300 the roles change. Each pair comes in both orders, to show that
    // the input order has no effect.
    struct Case
    {
        Wob3DPosition a, b;
        float x;
        int nFirstX;   // dx of the cube painted first
    } const aCases[] = {
        {{0, 0, 0}, {1, 0, 0}, 20.0f, 0},    // both left of the vanishing point
        {{1, 0, 0}, {0, 0, 0}, 20.0f, 0},
        {{0, 0, 0}, {1, 0, 0}, 300.0f, 1},   // both right of it
        {{1, 0, 0}, {0, 0, 0}, 300.0f, 1},
    };
    for (const Case& c : aCases)
    {
        VirtualDevice aDev;
        aDev.SetOutputSizePixel(Size(400, 400));
        WobTetrisObjectDef aDef;
        aDef.aParts[0] = c.a;
        aDef.aParts[1] = c.b;
        aDef.nCount = 2;
        Wob3DTetrisObject aPiece(&aDev, c.x, 150.0f, aDef, 20.0f, 200, 160);
        // The constructor sorts its copy of the definition, and part 0 is the cube of aParts[0]:
        // at x = 300 that cube starts at 300 + 20 = 320.
        EXPECT_EQ(c.nFirstX, aPiece.GetDefinition().aParts[0].x) << c.x;
        EXPECT_EQ(int(c.x) + 20 * c.nFirstX, aPiece.GetPart(0)->GetFace(0)[0].X());
    }
    // Deeper layers come first, whatever the definition's order.
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(400, 400));
    Wob3DTetrisObject aCube(&aDev, 100.0f, 100.0f, GetTetrisObjectDef(WOB_OBJECT_2, WOB_LEVEL_3), 20.0f, 227, 188);
    // Offsets in z grow toward the viewer, so the four cubes at -1 are the deeper half of this
    // piece.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(-1, aCube.GetDefinition().aParts[i].z) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(0, aCube.GetDefinition().aParts[i].z) << i;
}

TEST(PieceTest, ChangeErasesWhatPaintDrew)
{
    VirtualDevice aDev;
    aDev.SetOutputSizePixel(Size(300, 300));
    // A colour that is not the device's blank state, so that erasing to blank instead of restoring
    // would show.
    aDev.SetFillInBrush(Brush(Color(COL_CYAN)));
    aDev.SetPen(Pen(Color(COL_CYAN)));
    aDev.DrawRect(Rectangle(0, 0, 299, 299));
    const std::vector<uint32_t> aPristine = aDev.GetPixels();

    // The intro's way: Change, then Paint, four cubes then five.
    Wob3DTetrisObject aPiece(&aDev, 50.0f, 100.0f, GetTetrisObjectDef(WOB_OBJECT_3, WOB_LEVEL_2), 20.0f, 200, 0);
    aPiece.Paint(0);
    // Without this check the test would also pass if Paint drew nothing.
    EXPECT_NE(aPristine, aDev.GetPixels());
    aPiece.Change(50.0f, 100.0f, GetTetrisObjectDef(WOB_OBJECT_4, WOB_LEVEL_2), 20.0f);
    // Change restores the pixels under the old shape and takes over the new one, but leaves
    // painting it to the next Paint.
    EXPECT_EQ(aPristine, aDev.GetPixels());
    EXPECT_EQ(5, aPiece.GetDefinition().nCount);
    ASSERT_NE(nullptr, aPiece.GetSaveUnder());
    // The bounds are inclusive, hence the + 1. The saved area already belongs to the new shape,
    // before that is painted.
    EXPECT_EQ(Size(aPiece.GetBiggestX() - aPiece.GetSmallestX() + 1, aPiece.GetBiggestY() - aPiece.GetSmallestY() + 1),
              aPiece.GetSaveUnder()->GetSizePixel());
    aPiece.Paint(0);
    aPiece.Change(60.0f, 120.0f, GetTetrisObjectDef(WOB_OBJECT_1, WOB_LEVEL_1), 20.0f);
    EXPECT_EQ(aPristine, aDev.GetPixels());
    // The fifth cube of the former shape must not outlive the change to a smaller one.
    EXPECT_EQ(nullptr, aPiece.GetPart(4));
}

// The centre of a cell's front face on the well's device.
Point CellCentre(const WobStatusControler& r, int x, int y, int z)
{
    // For cell (0, 0, 0) the size is 24.2660, so the centre is 147.2164 + 12.1330 = 159.35 and
    // 122.5553 + 12.1330 = 134.69, giving the pixel (159, 134).
    const float s = r.GetDepthSize(12 - z);
    return Point(int32_t(r.GetCellX(x, y, z) + s / 2), int32_t(r.GetCellY(x, y, z) + s / 2));
}

TEST(WellTest, LandedCubesTakeTheirLayersColour)
{
    WobStatusControler aModel(nullptr, Link(), Link(), Link());
    for (int z = 0; z < 13; ++z)
        aModel.SetOccupied(z % 6, 0, z, true);
    // The cubes are spread over the columns so that nearer ones leave the centres of deeper ones
    // visible. Layers 0, 6 and 12 share column 0, but their fronts span 147 to 171, 95 to 135 and
    // 10 to 76.
    aModel.Repaint(0);
    const VirtualDevice& rDev = *aModel.GetVirtualDevice();
    const ColorName aColours[13] = {COL_YELLOW,       COL_BLUE,      COL_GREEN,     COL_CYAN,         COL_RED,
                                    COL_MAGENTA,      COL_BROWN,     COL_GRAY,      COL_LIGHTMAGENTA, COL_LIGHTBLUE,
                                    COL_LIGHTGREEN,   COL_LIGHTCYAN, COL_LIGHTRED};
    for (int z = 0; z < 13; ++z)
    {
        EXPECT_EQ(aColours[z], aModel.GetLayerColour(z));
        const Point p = CellCentre(aModel, z % 6, 0, z);
        EXPECT_EQ(Rgb(aColours[z]), rDev.GetPixelRGB(p.X(), p.Y())) << "layer " << z;
    }
}

TEST(WellTest, FallingPieceIsWovenBehindNearerCubes)
{
    Window aWindow(nullptr);
    aWindow.SetOutputSizePixel(Size(580, 490));
    WobStatusControler aModel(&aWindow, Link(), Link(), Link());
    // A landed cube in layer 6 over the square's reference cell.
    aModel.SetOccupied(2, 2, 6, true);
    aModel.SetNextType(WOB_OBJECT_6);
    aModel.Forward();
    // Move the square below the cube: it is drawn, but the cube stays in front.
    for (int i = 0; i < 2; ++i)
    {
        // Falling straight down, the square would land on the cube. Two steps up and left put it
        // in columns and rows 0 and 1, where it can pass.
        aModel.Up();
        aModel.Left();
    }
    // Eight ticks take the square from layer 12 to layer 4, two below the cube.
    for (int i = 0; i < 8; ++i)
        aModel.Forward();
    for (int i = 0; i < 2; ++i)
    {
        aModel.Down();
        aModel.Right();
    }
    ASSERT_EQ(4, aModel.GetPosition().z);
    ASSERT_EQ(2, aModel.GetPosition().x);
    const VirtualDevice& rDev = *aModel.GetVirtualDevice();
    const Point aCube = CellCentre(aModel, 2, 2, 6);
    EXPECT_EQ(Rgb(COL_BROWN), rDev.GetPixelRGB(aCube.X(), aCube.Y()));
    // Cell (3, 3) belongs to the square but lies diagonally beside the landed cube, so nothing
    // covers its centre.
    const Point aPiece = CellCentre(aModel, 3, 3, 4);
    EXPECT_EQ(Rgb(COL_GREEN), rDev.GetPixelRGB(aPiece.X(), aPiece.Y()));
    // Only the changed rectangle reached the window, and it shows the same.
    EXPECT_EQ(Rgb(COL_BROWN), aWindow.GetPixelRGB(aCube.X(), aCube.Y()));
    EXPECT_EQ(Rgb(COL_GREEN), aWindow.GetPixelRGB(aPiece.X(), aPiece.Y()));
}

TEST(WellTest, MoveCopiesOnlyTheUnionOfOldAndNewBounds)
{
    Window aWindow(nullptr);
    aWindow.SetOutputSizePixel(Size(580, 490));
    WobStatusControler aModel(&aWindow, Link(), Link(), Link());
    aModel.SetNextType(WOB_OBJECT_6);
    aModel.Forward();
    const Wob3DTetrisObject* pPiece = aModel.GetCurrentObject();
    ASSERT_NE(nullptr, pPiece);
    // The old bounds are copied out because the move changes this same piece object; the pointer
    // then gives the new bounds.
    const int nOldLeft = pPiece->GetSmallestX(), nOldTop = pPiece->GetSmallestY();
    const int nOldRight = pPiece->GetBiggestX(), nOldBottom = pPiece->GetBiggestY();
    std::vector<std::string> aLog;
    aWindow.SetDrawLog(&aLog);
    aModel.Left();
    aWindow.SetDrawLog(nullptr);
    const int nLeft = std::min<int>(nOldLeft, pPiece->GetSmallestX());
    const int nRight = std::max<int>(nOldRight, pPiece->GetBiggestX());
    const int nTop = std::min<int>(nOldTop, pPiece->GetSmallestY());
    const int nBottom = std::max<int>(nOldBottom, pPiece->GetBiggestY());
    EXPECT_LT(pPiece->GetSmallestX(), nOldLeft);
    // The window must get a single copy. Two separate ones, for the old and the new place, would
    // fail here.
    const std::vector<std::string> aExpected = {"DrawBitmap((" + std::to_string(nLeft) + "," + std::to_string(nTop) +
                                                ")," + std::to_string(nRight - nLeft + 1) + "x" +
                                                std::to_string(nBottom - nTop + 1) + ")"};
    EXPECT_EQ(aExpected, aLog);
    // A refused move draws nothing.
    aModel.Left();
    // From column 1 the call before reaches the wall at column 0 and this one is already refused;
    // the call that is logged is refused too.
    aModel.Left();
    aLog.clear();
    aWindow.SetDrawLog(&aLog);
    aModel.Left();
    aWindow.SetDrawLog(nullptr);
    EXPECT_TRUE(aLog.empty());
}

TEST(WellTest, RemovedLayersDisappearAtTheNextSpawn)
{
    Window aWindow(nullptr);
    aWindow.SetOutputSizePixel(Size(580, 490));
    WobStatusControler aModel(&aWindow, Link(), Link(), Link());
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            aModel.SetOccupied(x, y, 0, true);
    aModel.Repaint(0);
    aModel.Paint();
    const Point p = CellCentre(aModel, 0, 0, 0);
    ASSERT_EQ(Rgb(COL_YELLOW), aWindow.GetPixelRGB(p.X(), p.Y()));
    // The new square starts in the middle columns and rows of layer 12 and does not cover the
    // centre of cell (0, 0, 0), so background there means that the layer has gone.
    aModel.SetNextType(WOB_OBJECT_6);
    aModel.Forward();
    EXPECT_EQ(Rgb(COL_LIGHTGRAY), aModel.GetVirtualDevice()->GetPixelRGB(p.X(), p.Y()));
    EXPECT_EQ(Rgb(COL_LIGHTGRAY), aWindow.GetPixelRGB(p.X(), p.Y()));
}

TEST(WellTest, LinesOnlyPieceAndStopShowTheEmptyGate)
{
    Window aWindow(nullptr);
    aWindow.SetOutputSizePixel(Size(580, 490));
    WobStatusControler aModel(&aWindow, Link(), Link(), Link());
    std::vector<std::string> aLog;
    aModel.GetVirtualDevice()->SetDrawLog(&aLog);
    aModel.SetDrawLinesOnlyTo(1);
    aModel.SetNextType(WOB_OBJECT_7);
    aModel.Forward();
    EXPECT_EQ(0, CountPrefix(aLog, "DrawPolygon("));
    EXPECT_GT(CountPrefix(aLog, "SetPen(Pen(2,0,1))"), 0);
    aModel.GetVirtualDevice()->SetDrawLog(nullptr);

    const VirtualDevice aEmpty;
    WobStatusControler aFresh(nullptr, Link(), Link(), Link());
    aModel.Stop();
    // Stop has to erase the piece as well as empty the well: every pixel must match a model that
    // was never played.
    EXPECT_EQ(aFresh.GetVirtualDevice()->GetPixels(), aModel.GetVirtualDevice()->GetPixels());
}
}
