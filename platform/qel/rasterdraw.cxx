/*
 * Turns each drawing primitive into writes to a pixel raster that the device lends out for the
 * length of one call. A primitive first calls Prepare, which fetches the raster and turns the clip
 * into raster rectangles, then draws, then calls Finish, which reports the changed area to the
 * device. Lines, polygons and scaled bitmaps all come down to FillPixelRect, which clips, adds the
 * raster offset and records the change. Text and unscaled bitmaps write to the raster themselves
 * and so must do those three things on their own.
 */
#include <qel/outdev.hxx>

#include <algorithm>
#include <cmath>

// The working state of a single primitive, living on its stack. After a successful Prepare, aClips
// holds at least one rectangle, and each lies inside the raster.
struct RasterDrawTarget::Prepared
{
    RasterTarget aTarget;
    std::vector<Rectangle> aClips;   // raster coordinates, not overlapping
    // In raster coordinates. It is one bounding rectangle, so it can also take in pixels between
    // the changed parts that were not written.
    Rectangle aChanged;
};

// False means that nothing could become visible: no raster, an empty area, or a clip wholly
// outside it. The primitives then return without calling Finish.
bool RasterDrawTarget::Prepare(const DrawState& rState, Prepared& r) const
{
    if (!rDev.GetRasterTarget(r.aTarget) || !r.aTarget.pPixels)
        return false;
    // Rectangles include their right and bottom edges, hence the - 1. This cut keeps the later
    // unchecked row writes inside the pixel buffer.
    Rectangle aArea =
        r.aTarget.aArea.GetIntersection(Rectangle(0, 0, r.aTarget.nWidth - 1, r.aTarget.nHeight - 1));
    if (aArea.IsEmpty())
        return false;
    // No clip means the whole area. A clip that is set but has no rectangles leaves aClips empty,
    // so nothing is drawn.
    if (!rState.bClip)
        r.aClips.push_back(aArea);
    else
        for (const Rectangle& rClip : rState.aClipRects)
        {
            Rectangle aPix = rClip;
            aPix.Move(r.aTarget.aOffset.X(), r.aTarget.aOffset.Y());
            aPix.Intersection(aArea);
            if (!aPix.IsEmpty())
                r.aClips.push_back(aPix);
        }
    return !r.aClips.empty();
}

void RasterDrawTarget::Finish(Prepared& r)
{
    if (!r.aChanged.IsEmpty())
        rDev.RasterChanged(r.aChanged);
}

// Device pixel coordinates in, raster coordinates applied here.
void RasterDrawTarget::FillPixelRect(Prepared& r, int32_t l, int32_t t, int32_t rt, int32_t b, uint32_t nRGB)
{
    // Both corners are included: equal corners fill one pixel.
    Rectangle aRect(l + r.aTarget.aOffset.X(), t + r.aTarget.aOffset.Y(), rt + r.aTarget.aOffset.X(),
                    b + r.aTarget.aOffset.Y());
    aRect.Justify();
    for (const Rectangle& rClip : r.aClips)
    {
        Rectangle i = aRect.GetIntersection(rClip);
        if (i.IsEmpty())
            continue;
        // Rows follow each other every nWidth pixels, without padding.
        for (int32_t y = i.Top(); y <= i.Bottom(); ++y)
            std::fill_n(r.aTarget.pPixels + size_t(y) * r.aTarget.nWidth + i.Left(), i.GetWidth(), nRGB);
        r.aChanged.Union(i);
    }
}

void RasterDrawTarget::PlotPen(Prepared& r, const Pen& rPen, int32_t x, int32_t y)
{
    int32_t w = rPen.GetWidth() > 1 ? rPen.GetWidth() : 1;
    // The pen is a square around the point, and an even width puts its extra pixel right and
    // below: width 4 at x = 10 covers 9 to 12.
    int32_t l = x - (w - 1) / 2;
    FillPixelRect(r, l, y - (w - 1) / 2, l + w - 1, y - (w - 1) / 2 + w - 1, rPen.GetColor().GetRGB());
}

namespace
{
// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const Rectangle& r)
{
    // t runs from 0 at the start to 1 at the end; t0 to t1 is the part still inside.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    // The point at t is within side i when p[i] * t <= q[i]; the sides are left, right, top,
    // bottom.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.Left(), r.Right() - x0, y0 - r.Top(), r.Bottom() - y0};
    for (int i = 0; i < 4; ++i)
    {
        // Parallel to this side, so it is wholly inside or wholly outside; dividing by p[i] would
        // fail.
        if (p[i] == 0)
        {
            if (q[i] < 0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        // A negative p enters across this side, a positive one leaves. From x = 0 to 10 with sides
        // at 2 and 6, t0 becomes 0.2 and t1 0.6, which gives x = 2 to 6.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are worked out before either is stored, as both build on the old start.
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}
}

void RasterDrawTarget::RasterLine(Prepared& r, const Pen& rPen, const Point& a, const Point& b)
{
    int64_t x0 = a.X(), y0 = a.Y(), x1 = b.X(), y1 = b.Y();
    // A line reaching far outside the visible area is walked only where it can be seen: cut it
    // to the area widened by a wide margin (so that lines of ordinary length are walked
    // exactly as drawn, whatever the clip) and walk on from the rounded cut points.
    Rectangle aBound;
    for (const Rectangle& c : r.aClips)
        aBound.Union(c);
    // The pen width is part of the margin, so a wide pen whose centre is outside still paints the
    // pixels that reach in.
    int32_t nPad = rPen.GetWidth() + 4096;
    Rectangle aSee(aBound.Left() - r.aTarget.aOffset.X() - nPad, aBound.Top() - r.aTarget.aOffset.Y() - nPad,
                   aBound.Right() - r.aTarget.aOffset.X() + nPad, aBound.Bottom() - r.aTarget.aOffset.Y() + nPad);
    bool bOutside = !aSee.IsInside(a) || !aSee.IsInside(b);
    if (bOutside)
    {
        double fx0 = double(x0), fy0 = double(y0), fx1 = double(x1), fy1 = double(y1);
        if (!ClipSegment(fx0, fy0, fx1, fy1, aSee))
            return;
        x0 = std::llround(fx0);
        y0 = std::llround(fy0);
        x1 = std::llround(fx1);
        y1 = std::llround(fy1);
    }
    // Bresenham with dy kept negative, for all directions. From (0,0) to (4,2), err starts at 2
    // and the points are (0,0), (1,1), (2,1), (3,2), (4,2).
    int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;)
    {
        PlotPen(r, rPen, int32_t(x0), int32_t(y0));
        // Tested after plotting, so the end point is drawn and a line of no length gives one dot.
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use this value from before the step; when both hold, the step is diagonal.
        int64_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void RasterDrawTarget::FillPolygonPixels(Prepared& r, const std::vector<Point>& rPts, uint32_t nRGB)
{
    if (rPts.size() < 3)
        return;
    int32_t nTop = rPts[0].Y(), nBottom = rPts[0].Y();
    for (const Point& p : rPts)
    {
        nTop = std::min(nTop, p.Y());
        nBottom = std::max(nBottom, p.Y());
    }
    // Only the rows that can be seen need scanning.
    int32_t nMinRow = INT32_MAX, nMaxRow = INT32_MIN;
    for (const Rectangle& c : r.aClips)
    {
        nMinRow = std::min(nMinRow, c.Top() - r.aTarget.aOffset.Y());
        nMaxRow = std::max(nMaxRow, c.Bottom() - r.aTarget.aOffset.Y());
    }
    nTop = std::max(nTop, nMinRow);
    nBottom = std::min(nBottom, nMaxRow);
    std::vector<double> aX;
    for (int32_t y = nTop; y <= nBottom; ++y)
    {
        // Rows are sampled at their middle, which never meets a corner's whole-number y, so no
        // corner is counted twice.
        double yc = y + 0.5;
        aX.clear();
        for (size_t i = 0; i < rPts.size(); ++i)
        {
            const Point& a = rPts[i];
            const Point& b = rPts[(i + 1) % rPts.size()];
            // A level edge crosses no row middle, and would divide by zero below.
            if (a.Y() == b.Y())
                continue;
            double ya = a.Y(), yb = b.Y();
            if ((yc >= ya && yc < yb) || (yc >= yb && yc < ya))
                aX.push_back(a.X() + (yc - ya) * (double(b.X()) - a.X()) / (yb - ya));
        }
        std::sort(aX.begin(), aX.end());
        // Even-odd rule: the inside lies between the 1st and 2nd crossing, the 3rd and 4th, and so
        // on.
        for (size_t i = 0; i + 1 < aX.size(); i += 2)
        {
            // A pixel belongs to the span when its centre does, the right end excluded. Crossings
            // at 2.0 and 5.0 fill 2 to 4, so a neighbour starting at 5 neither overlaps nor leaves
            // a gap.
            int32_t x0 = int32_t(std::ceil(aX[i] - 0.5)), x1 = int32_t(std::ceil(aX[i + 1] - 0.5)) - 1;
            if (x0 <= x1)
                FillPixelRect(r, x0, y, x1, y, nRGB);
        }
    }
}

// --- the primitives -----------------------------------------------------------------------

void RasterDrawTarget::DrawPixel(const DrawState& rState, const Point& p, const Color& rColor)
{
    Prepared r;
    if (!Prepare(rState, r))
        return;
    FillPixelRect(r, p.X(), p.Y(), p.X(), p.Y(), rColor.GetRGB());
    Finish(r);
}

void RasterDrawTarget::DrawLine(const DrawState& rState, const Point& rStart, const Point& rEnd)
{
    Prepared r;
    if (!Prepare(rState, r))
        return;
    RasterLine(r, rState.aPen, rStart, rEnd);
    Finish(r);
}

void RasterDrawTarget::DrawRect(const DrawState& rState, const Rectangle& p)
{
    Prepared r;
    if (!Prepare(rState, r))
        return;
    if (rState.aFillInBrush.IsFilling())
        FillPixelRect(r, p.Left(), p.Top(), p.Right(), p.Bottom(), rState.aFillInBrush.GetColor().GetRGB());
    // The outline comes after the fill and runs over its outermost pixels, so the pen colour wins
    // there.
    if (rState.aPen.GetStyle() != PEN_NULL)
    {
        RasterLine(r, rState.aPen, p.TopLeft(), p.TopRight());
        RasterLine(r, rState.aPen, p.TopRight(), p.BottomRight());
        RasterLine(r, rState.aPen, p.BottomRight(), p.BottomLeft());
        RasterLine(r, rState.aPen, p.BottomLeft(), p.TopLeft());
    }
    Finish(r);
}

void RasterDrawTarget::DrawPolygon(const DrawState& rState, const std::vector<Point>& rPts)
{
    Prepared r;
    if (rPts.empty() || !Prepare(rState, r))
        return;
    if (rState.aFillInBrush.IsFilling())
        FillPolygonPixels(r, rPts, rState.aFillInBrush.GetColor().GetRGB());
    // The modulo joins the last point to the first.
    if (rState.aPen.GetStyle() != PEN_NULL)
        for (size_t i = 0; i < rPts.size(); ++i)
            RasterLine(r, rState.aPen, rPts[i], rPts[(i + 1) % rPts.size()]);
    Finish(r);
}

void RasterDrawTarget::DrawPolyLine(const DrawState& rState, const std::vector<Point>& rPts)
{
    Prepared r;
    if (rPts.empty() || !Prepare(rState, r))
        return;
    // The loop below needs two points; a single one becomes a dot.
    if (rPts.size() == 1)
        RasterLine(r, rState.aPen, rPts[0], rPts[0]);
    for (size_t i = 1; i < rPts.size(); ++i)
        RasterLine(r, rState.aPen, rPts[i - 1], rPts[i]);
    Finish(r);
}

void RasterDrawTarget::DrawText(const DrawState& rState, const Point& p, const std::string& rText)
{
    Prepared r;
    if (!Prepare(rState, r))
        return;
    const Font& rFont = rState.aFont;
    Size aBox = TextEngine::Measure(rFont, rText.data(), rText.size());
    if (!rFont.IsTransparent() && aBox.Width() > 0)
        FillPixelRect(r, p.X(), p.Y(), p.X() + aBox.Width() - 1, p.Y() + aBox.Height() - 1,
                      rFont.GetFillColor().GetRGB());
    // TextEngine::Draw gets the raster itself, so the offset that FillPixelRect would add is added
    // here.
    int32_t x = p.X() + r.aTarget.aOffset.X(), y = p.Y() + r.aTarget.aOffset.Y();
    for (const Rectangle& rClip : r.aClips)
    {
        TextEngine::Draw(rFont, rText.data(), rText.size(), x, y, r.aTarget.pPixels, r.aTarget.nWidth,
                         r.aTarget.nHeight, rClip);
        // Glyphs may reach a little outside their box (italics, accents).
        Rectangle aTouched(Point(x - 2, y - 2), Size(aBox.Width() + 6, aBox.Height() + 4));
        r.aChanged.Union(aTouched.GetIntersection(rClip));
    }
    Finish(r);
}

void RasterDrawTarget::DrawBitmap(const DrawState& rState, const Point& p, const Size& s, const Bitmap& rBitmap)
{
    Prepared r;
    // The size tests also keep the divisions of the scaled branch from dividing by zero.
    if (rBitmap.IsEmpty() || s.Width() <= 0 || s.Height() <= 0 || !Prepare(rState, r))
        return;
    if (s == rBitmap.GetSizePixel())
    {
        Rectangle aDest(Point(p.X() + r.aTarget.aOffset.X(), p.Y() + r.aTarget.aOffset.Y()), s);
        for (const Rectangle& rClip : r.aClips)
        {
            Rectangle i = aDest.GetIntersection(rClip);
            if (i.IsEmpty())
                continue;
            for (int32_t y = i.Top(); y <= i.Bottom(); ++y)
            {
                uint32_t* pRow = r.aTarget.pPixels + size_t(y) * r.aTarget.nWidth;
                for (int32_t x = i.Left(); x <= i.Right(); ++x)
                    pRow[x] = rBitmap.GetPixelRGB(uint32_t(x - aDest.Left()), uint32_t(y - aDest.Top()));
            }
            r.aChanged.Union(i);
        }
    }
    else
    {
        // Only the part of the stretched picture that can be seen is walked: a picture far
        // larger than the device costs no more than one that fills it.
        Rectangle aBound;
        for (const Rectangle& c : r.aClips)
            aBound.Union(c);
        // Back from raster to device coordinates, the reverse of the move in Prepare.
        aBound.Move(-r.aTarget.aOffset.X(), -r.aTarget.aOffset.Y());
        Rectangle aSeen = Rectangle(p, s).GetIntersection(aBound);
        if (!aSeen.IsEmpty())
            for (int32_t y = aSeen.Top(); y <= aSeen.Bottom(); ++y)
            {
                // Rounds down to the source row, multiplying in 64 bits. Two rows stretched to
                // five are taken as 0, 0, 0, 1, 1.
                uint32_t sy = uint32_t(int64_t(y - p.Y()) * rBitmap.GetHeight() / s.Height());
                for (int32_t x = aSeen.Left(); x <= aSeen.Right(); ++x)
                {
                    uint32_t sx = uint32_t(int64_t(x - p.X()) * rBitmap.GetWidth() / s.Width());
                    // aBound may span gaps between the clip rectangles, so each pixel is still
                    // clipped on its own.
                    FillPixelRect(r, x, y, x, y, rBitmap.GetPixelRGB(sx, sy));
                }
            }
    }
    Finish(r);
}

void RasterDrawTarget::Erase(const DrawState& rState, const Size& s)
{
    Prepared r;
    if (!Prepare(rState, r))
        return;
    // The area starts at device pixel (0,0) and is still subject to the clip.
    if (rState.aBackground.IsFilling())
        FillPixelRect(r, 0, 0, s.Width() - 1, s.Height() - 1, rState.aBackground.GetColor().GetRGB());
    Finish(r);
}
