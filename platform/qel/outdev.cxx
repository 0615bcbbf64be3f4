#include <qel/outdev.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
std::string ColorText(const Color& r)
{
    char aBuf[16];
    if (r.GetColorName() != COL_NAME_NONE)
        snprintf(aBuf, sizeof aBuf, "%u", unsigned(r.GetColorName()));
    else
        snprintf(aBuf, sizeof aBuf, "#%06X", unsigned(r.GetRGB()));
    return aBuf;
}

std::string PointText(const Point& p)
{
    return "(" + std::to_string(p.X()) + "," + std::to_string(p.Y()) + ")";
}

std::string RectText(const Rectangle& r)
{
    return "(" + std::to_string(r.Left()) + "," + std::to_string(r.Top()) + "," + std::to_string(r.Right()) + "," +
           std::to_string(r.Bottom()) + ")";
}

std::string PolyText(const Polygon& r)
{
    std::string a;
    for (uint16_t i = 0; i < r.GetSize(); ++i)
        a += PointText(r[i]);
    return a;
}

int32_t Round(double v)
{
    return int32_t(std::floor(v + 0.5));
}
}

struct OutputDevice::Prepared
{
    RasterTarget aTarget;
    std::vector<Rectangle> aClips;   // raster coordinates, not overlapping
    Rectangle aChanged;
};

OutputDevice::OutputDevice() = default;
OutputDevice::~OutputDevice() = default;

void OutputDevice::Log(const std::string& rLine) const
{
    if (pDrawLog)
        pDrawLog->push_back(rLine);
}

void OutputDevice::SetPen(const Pen& rPen)
{
    aPen = rPen;
    Log("SetPen(Pen(" + ColorText(rPen.GetColor()) + "," + std::to_string(rPen.GetWidth()) + "," +
        std::to_string(unsigned(rPen.GetStyle())) + "))");
}

void OutputDevice::SetFillInBrush(const Brush& rBrush)
{
    aFillInBrush = rBrush;
    Log("SetFillInBrush(Brush(" + ColorText(rBrush.GetColor()) + "," + std::to_string(unsigned(rBrush.GetStyle())) +
        (rBrush.IsTransparent() ? ",transparent" : "") + "))");
}

void OutputDevice::SetFont(const Font& rFont)
{
    aFont = rFont;
    Log(std::string("SetFont(Font(\"") + rFont.GetName().GetStr() + "\"," + std::to_string(rFont.GetPixelHeight()) +
        "," + std::to_string(unsigned(rFont.GetWeight())) + "," + ColorText(rFont.GetColor()) +
        (rFont.IsTransparent() ? ",transparent" : "") + "))");
}

void OutputDevice::SetClipRegion()
{
    bClipRegion = false;
    aClipRegion.SetEmpty();
}

void OutputDevice::SetClipRegion(const Region& rRegion)
{
    bClipRegion = true;
    aClipRegion = rRegion;
}

// --- mapping -----------------------------------------------------------------------------

double OutputDevice::UnitX(const MapMode& rMode) const
{
    double nAve, nHeight;
    switch (rMode.GetMapUnit())
    {
    case MAP_PIXEL: return 1.0;
    case MAP_APPFONT: TextEngine::GetAppFontUnits(nAve, nHeight); return nAve / 4.0;
    case MAP_SYSFONT: TextEngine::GetAppFontUnits(nAve, nHeight); return nAve;
    case MAP_100TH_MM: return 96.0 / 2540.0;
    case MAP_10TH_MM: return 96.0 / 254.0;
    case MAP_MM: return 96.0 / 25.4;
    case MAP_CM: return 96.0 / 2.54;
    case MAP_1000TH_INCH: return 0.096;
    case MAP_100TH_INCH: return 0.96;
    case MAP_10TH_INCH: return 9.6;
    case MAP_INCH: return 96.0;
    case MAP_POINT: return 96.0 / 72.0;
    case MAP_TWIP: return 96.0 / 1440.0;
    }
    return 1.0;
}

double OutputDevice::UnitY(const MapMode& rMode) const
{
    double nAve, nHeight;
    switch (rMode.GetMapUnit())
    {
    case MAP_APPFONT: TextEngine::GetAppFontUnits(nAve, nHeight); return nHeight / 8.0;
    case MAP_SYSFONT: TextEngine::GetAppFontUnits(nAve, nHeight); return nHeight;
    default: return UnitX(rMode);
    }
}

Point OutputDevice::LogicToPixel(const Point& rPoint, const MapMode& rMode) const
{
    double fx = UnitX(rMode) * double(rMode.GetScaleX()), fy = UnitY(rMode) * double(rMode.GetScaleY());
    return Point(Round((rPoint.X() + rMode.GetOrigin().X()) * fx), Round((rPoint.Y() + rMode.GetOrigin().Y()) * fy));
}

Size OutputDevice::LogicToPixel(const Size& rSize, const MapMode& rMode) const
{
    double fx = UnitX(rMode) * double(rMode.GetScaleX()), fy = UnitY(rMode) * double(rMode.GetScaleY());
    return Size(Round(rSize.Width() * fx), Round(rSize.Height() * fy));
}

Point OutputDevice::PixelToLogic(const Point& rPoint, const MapMode& rMode) const
{
    double fx = UnitX(rMode) * double(rMode.GetScaleX()), fy = UnitY(rMode) * double(rMode.GetScaleY());
    if (fx == 0 || fy == 0)
        return Point();
    return Point(Round(rPoint.X() / fx) - rMode.GetOrigin().X(), Round(rPoint.Y() / fy) - rMode.GetOrigin().Y());
}

Size OutputDevice::PixelToLogic(const Size& rSize, const MapMode& rMode) const
{
    double fx = UnitX(rMode) * double(rMode.GetScaleX()), fy = UnitY(rMode) * double(rMode.GetScaleY());
    if (fx == 0 || fy == 0)
        return Size();
    return Size(Round(rSize.Width() / fx), Round(rSize.Height() / fy));
}

Point OutputDevice::LogicToPixel(const Point& rPoint) const
{
    return aMapMode.GetMapUnit() == MAP_PIXEL && aMapMode == MapMode() ? rPoint : LogicToPixel(rPoint, aMapMode);
}

Size OutputDevice::LogicToPixel(const Size& rSize) const
{
    return aMapMode == MapMode() ? rSize : LogicToPixel(rSize, aMapMode);
}

Rectangle OutputDevice::LogicToPixel(const Rectangle& rRect) const
{
    if (rRect.IsEmpty())
        return Rectangle(LogicToPixel(rRect.TopLeft()), Size());
    return Rectangle(LogicToPixel(rRect.TopLeft()), LogicToPixel(rRect.BottomRight()));
}

Point OutputDevice::PixelToLogic(const Point& rPoint) const
{
    return aMapMode == MapMode() ? rPoint : PixelToLogic(rPoint, aMapMode);
}

Size OutputDevice::PixelToLogic(const Size& rSize) const
{
    return aMapMode == MapMode() ? rSize : PixelToLogic(rSize, aMapMode);
}

Rectangle OutputDevice::PixelToLogic(const Rectangle& rRect) const
{
    if (rRect.IsEmpty())
        return Rectangle(PixelToLogic(rRect.TopLeft()), Size());
    return Rectangle(PixelToLogic(rRect.TopLeft()), PixelToLogic(rRect.BottomRight()));
}

// --- raster work -------------------------------------------------------------------------

bool OutputDevice::Prepare(Prepared& r) const
{
    if (!GetRasterTarget(r.aTarget) || !r.aTarget.pPixels)
        return false;
    Rectangle aArea =
        r.aTarget.aArea.GetIntersection(Rectangle(0, 0, r.aTarget.nWidth - 1, r.aTarget.nHeight - 1));
    if (aArea.IsEmpty())
        return false;
    if (!bClipRegion)
        r.aClips.push_back(aArea);
    else
        for (const Rectangle& rClip : aClipRegion.GetRects())
        {
            Rectangle aPix = LogicToPixel(rClip);
            aPix.Justify();
            aPix.Move(r.aTarget.aOffset.X(), r.aTarget.aOffset.Y());
            aPix.Intersection(aArea);
            if (!aPix.IsEmpty())
                r.aClips.push_back(aPix);
        }
    return !r.aClips.empty();
}

void OutputDevice::Finish(Prepared& r)
{
    if (!r.aChanged.IsEmpty())
        RasterChanged(r.aChanged);
}

// Device pixel coordinates in, raster coordinates applied here.
void OutputDevice::FillPixelRect(Prepared& r, int32_t l, int32_t t, int32_t rt, int32_t b, uint32_t nRGB)
{
    Rectangle aRect(l + r.aTarget.aOffset.X(), t + r.aTarget.aOffset.Y(), rt + r.aTarget.aOffset.X(),
                    b + r.aTarget.aOffset.Y());
    aRect.Justify();
    for (const Rectangle& rClip : r.aClips)
    {
        Rectangle i = aRect.GetIntersection(rClip);
        if (i.IsEmpty())
            continue;
        for (int32_t y = i.Top(); y <= i.Bottom(); ++y)
            std::fill_n(r.aTarget.pPixels + size_t(y) * r.aTarget.nWidth + i.Left(), i.GetWidth(), nRGB);
        r.aChanged.Union(i);
    }
}

void OutputDevice::PlotPen(Prepared& r, int32_t x, int32_t y)
{
    int32_t w = aPen.GetWidth() > 1 ? aPen.GetWidth() : 1;
    int32_t l = x - (w - 1) / 2;
    FillPixelRect(r, l, y - (w - 1) / 2, l + w - 1, y - (w - 1) / 2 + w - 1, aPen.GetColor().GetRGB());
}

namespace
{
// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const Rectangle& r)
{
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.Left(), r.Right() - x0, y0 - r.Top(), r.Bottom() - y0};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0)
        {
            if (q[i] < 0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}
}

void OutputDevice::RasterLine(Prepared& r, const Point& a, const Point& b)
{
    int64_t x0 = a.X(), y0 = a.Y(), x1 = b.X(), y1 = b.Y();
    // A line reaching far outside the visible area is walked only where it can be seen: cut it
    // to the area widened by a wide margin (so that lines of ordinary length are walked
    // exactly as drawn, whatever the clip) and walk on from the rounded cut points.
    Rectangle aBound;
    for (const Rectangle& c : r.aClips)
        aBound.Union(c);
    int32_t nPad = aPen.GetWidth() + 4096;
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
    int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;)
    {
        PlotPen(r, int32_t(x0), int32_t(y0));
        if (x0 == x1 && y0 == y1)
            break;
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

void OutputDevice::FillPolygonPixels(Prepared& r, const std::vector<Point>& rPts, uint32_t nRGB)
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
        double yc = y + 0.5;
        aX.clear();
        for (size_t i = 0; i < rPts.size(); ++i)
        {
            const Point& a = rPts[i];
            const Point& b = rPts[(i + 1) % rPts.size()];
            if (a.Y() == b.Y())
                continue;
            double ya = a.Y(), yb = b.Y();
            if ((yc >= ya && yc < yb) || (yc >= yb && yc < ya))
                aX.push_back(a.X() + (yc - ya) * (double(b.X()) - a.X()) / (yb - ya));
        }
        std::sort(aX.begin(), aX.end());
        for (size_t i = 0; i + 1 < aX.size(); i += 2)
        {
            int32_t x0 = int32_t(std::ceil(aX[i] - 0.5)), x1 = int32_t(std::ceil(aX[i + 1] - 0.5)) - 1;
            if (x0 <= x1)
                FillPixelRect(r, x0, y, x1, y, nRGB);
        }
    }
}

// --- drawing -----------------------------------------------------------------------------

void OutputDevice::DrawPixel(const Point& rPoint, const Color& rColor)
{
    Log("DrawPixel(" + PointText(rPoint) + "," + ColorText(rColor) + ")");
    Prepared r;
    if (!Prepare(r))
        return;
    Point p = LogicToPixel(rPoint);
    FillPixelRect(r, p.X(), p.Y(), p.X(), p.Y(), rColor.GetRGB());
    Finish(r);
}

void OutputDevice::DrawLine(const Point& rStart, const Point& rEnd)
{
    Log("DrawLine(" + PointText(rStart) + PointText(rEnd) + ")");
    Prepared r;
    if (aPen.GetStyle() == PEN_NULL || !Prepare(r))
        return;
    RasterLine(r, LogicToPixel(rStart), LogicToPixel(rEnd));
    Finish(r);
}

void OutputDevice::DrawRect(const Rectangle& rRect, uint16_t nHorzRound, uint16_t nVertRound)
{
    Log("DrawRect(" + RectText(rRect) +
        (nHorzRound || nVertRound ? "," + std::to_string(nHorzRound) + "," + std::to_string(nVertRound) : "") + ")");
    Prepared r;
    if (rRect.IsEmpty() || !Prepare(r))
        return;
    Rectangle p = LogicToPixel(rRect);
    p.Justify();
    if (aFillInBrush.IsFilling())
        FillPixelRect(r, p.Left(), p.Top(), p.Right(), p.Bottom(), aFillInBrush.GetColor().GetRGB());
    if (aPen.GetStyle() != PEN_NULL)
    {
        RasterLine(r, p.TopLeft(), p.TopRight());
        RasterLine(r, p.TopRight(), p.BottomRight());
        RasterLine(r, p.BottomRight(), p.BottomLeft());
        RasterLine(r, p.BottomLeft(), p.TopLeft());
    }
    Finish(r);
}

void OutputDevice::DrawPolygon(const Polygon& rPoly)
{
    Log("DrawPolygon(" + PolyText(rPoly) + ")");
    Prepared r;
    if (rPoly.GetSize() == 0 || !Prepare(r))
        return;
    std::vector<Point> aPts;
    for (uint16_t i = 0; i < rPoly.GetSize(); ++i)
        aPts.push_back(LogicToPixel(rPoly[i]));
    if (aFillInBrush.IsFilling())
        FillPolygonPixels(r, aPts, aFillInBrush.GetColor().GetRGB());
    if (aPen.GetStyle() != PEN_NULL)
        for (size_t i = 0; i < aPts.size(); ++i)
            RasterLine(r, aPts[i], aPts[(i + 1) % aPts.size()]);
    Finish(r);
}

void OutputDevice::DrawPolyLine(const Polygon& rPoly)
{
    Log("DrawPolyLine(" + PolyText(rPoly) + ")");
    Prepared r;
    if (rPoly.GetSize() == 0 || aPen.GetStyle() == PEN_NULL || !Prepare(r))
        return;
    Point aLast = LogicToPixel(rPoly[0]);
    if (rPoly.GetSize() == 1)
        RasterLine(r, aLast, aLast);
    for (uint16_t i = 1; i < rPoly.GetSize(); ++i)
    {
        Point aNext = LogicToPixel(rPoly[i]);
        RasterLine(r, aLast, aNext);
        aLast = aNext;
    }
    Finish(r);
}

namespace
{
void Clamp(const String& rText, uint16_t& rIndex, uint16_t& rLen)
{
    if (rIndex > rText.Len())
        rIndex = rText.Len();
    if (rLen == STRING_LEN || rIndex + rLen > rText.Len())
        rLen = uint16_t(rText.Len() - rIndex);
}
}

void OutputDevice::DrawText(const Point& rPos, const String& rText, uint16_t nIndex, uint16_t nLen)
{
    Clamp(rText, nIndex, nLen);
    Log("DrawText(" + PointText(rPos) + ",\"" + std::string(rText.GetStr() + nIndex, nLen) + "\")");
    Prepared r;
    if (!Prepare(r))
        return;
    Point p = LogicToPixel(rPos);
    const char* pText = rText.GetStr() + nIndex;
    if (!aFont.IsTransparent())
    {
        Size aBox = TextEngine::Measure(aFont, pText, nLen);
        if (aBox.Width() > 0)
            FillPixelRect(r, p.X(), p.Y(), p.X() + aBox.Width() - 1, p.Y() + aBox.Height() - 1,
                          aFont.GetFillColor().GetRGB());
    }
    Size aBox = TextEngine::Measure(aFont, pText, nLen);
    int32_t x = p.X() + r.aTarget.aOffset.X(), y = p.Y() + r.aTarget.aOffset.Y();
    for (const Rectangle& rClip : r.aClips)
    {
        TextEngine::Draw(aFont, pText, nLen, x, y, r.aTarget.pPixels, r.aTarget.nWidth, r.aTarget.nHeight, rClip);
        // Glyphs may reach a little outside their box (italics, accents).
        Rectangle aTouched(Point(x - 2, y - 2), Size(aBox.Width() + 6, aBox.Height() + 4));
        r.aChanged.Union(aTouched.GetIntersection(rClip));
    }
    Finish(r);
}

Size OutputDevice::GetTextSize(const String& rText, uint16_t nIndex, uint16_t nLen) const
{
    Clamp(rText, nIndex, nLen);
    return PixelToLogic(TextEngine::Measure(aFont, rText.GetStr() + nIndex, nLen));
}

int32_t OutputDevice::GetTextWidth(const String& rText, uint16_t nIndex, uint16_t nLen) const
{
    return GetTextSize(rText, nIndex, nLen).Width();
}

int32_t OutputDevice::GetTextHeight() const
{
    return PixelToLogic(TextEngine::Measure(aFont, "", 0)).Height();
}

void OutputDevice::DrawBitmap(const Point& rPos, const Bitmap& rBitmap)
{
    Log("DrawBitmap(" + PointText(rPos) + "," + std::to_string(rBitmap.GetWidth()) + "x" +
        std::to_string(rBitmap.GetHeight()) + ")");
    Prepared r;
    if (rBitmap.IsEmpty() || !Prepare(r))
        return;
    Point p = LogicToPixel(rPos);
    Rectangle aDest(Point(p.X() + r.aTarget.aOffset.X(), p.Y() + r.aTarget.aOffset.Y()), rBitmap.GetSizePixel());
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
    Finish(r);
}

void OutputDevice::DrawBitmap(const Point& rPos, const Size& rSize, const Bitmap& rBitmap)
{
    Log("DrawBitmap(" + PointText(rPos) + ",(" + std::to_string(rSize.Width()) + "," +
        std::to_string(rSize.Height()) + ")," + std::to_string(rBitmap.GetWidth()) + "x" +
        std::to_string(rBitmap.GetHeight()) + ")");
    Prepared r;
    if (rBitmap.IsEmpty() || !Prepare(r))
        return;
    Point p = LogicToPixel(rPos);
    Size s = LogicToPixel(rSize);
    if (s.Width() <= 0 || s.Height() <= 0)
        return;
    for (int32_t y = 0; y < s.Height(); ++y)
    {
        uint32_t sy = uint32_t(int64_t(y) * rBitmap.GetHeight() / s.Height());
        for (int32_t x = 0; x < s.Width(); ++x)
        {
            uint32_t sx = uint32_t(int64_t(x) * rBitmap.GetWidth() / s.Width());
            FillPixelRect(r, p.X() + x, p.Y() + y, p.X() + x, p.Y() + y, rBitmap.GetPixelRGB(sx, sy));
        }
    }
    Finish(r);
}

Bitmap OutputDevice::GetBitmap(const Point& rPos, const Size& rSize) const
{
    Point p = LogicToPixel(rPos);
    Size s = LogicToPixel(rSize);
    Bitmap aResult(s, 24);
    RasterTarget t;
    if (aResult.IsEmpty() || !GetRasterTarget(t) || !t.pPixels)
        return aResult;
    Rectangle aArea = t.aArea.GetIntersection(Rectangle(0, 0, t.nWidth - 1, t.nHeight - 1));
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x)
        {
            Point q(p.X() + x + t.aOffset.X(), p.Y() + y + t.aOffset.Y());
            if (aArea.IsInside(q))
                aResult.SetPixelValue(uint32_t(x), uint32_t(y), t.pPixels[size_t(q.Y()) * t.nWidth + q.X()]);
        }
    return aResult;
}

void OutputDevice::Erase()
{
    Log("Erase()");
    Prepared r;
    if (!Prepare(r))
        return;
    if (aBackground.IsFilling())
    {
        Size s = GetOutputSizePixel();
        FillPixelRect(r, 0, 0, s.Width() - 1, s.Height() - 1, aBackground.GetColor().GetRGB());
    }
    Finish(r);
}
