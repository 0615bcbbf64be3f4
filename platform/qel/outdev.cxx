/*
 * Turns drawing calls in logical coordinates into pixel calls on a DrawTarget. The setters only
 * store the pen, brush, font and clip; each drawing method first writes its logical arguments to
 * the optional log, then maps the coordinates and hands them over with a fresh DrawState. A call
 * that draws nothing, for lack of a target for instance, is therefore still logged. Text measuring
 * goes the other way, from the pixels of TextEngine back to logical units, and GetBitmap reads
 * pixels straight from the raster.
 */
#include <qel/outdev.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
std::string ColorText(const Color& r)
{
    // Named colours are logged by their number, others as six hex digits, so the two forms cannot
    // be confused.
    char aBuf[16];
    if (r.GetColorName() != COL_NAME_NONE)
        snprintf(aBuf, sizeof aBuf, "%u", unsigned(r.GetColorName()));
    else
        snprintf(aBuf, sizeof aBuf, "#%06X", unsigned(r.GetRGB()));
    return aBuf;
}

std::string PointText(const Point& p)
{
    char aBuf[32];
    snprintf(aBuf, sizeof aBuf, "(%d,%d)", int(p.X()), int(p.Y()));
    return aBuf;
}

std::string RectText(const Rectangle& r)
{
    char aBuf[64];
    snprintf(aBuf, sizeof aBuf, "(%d,%d,%d,%d)", int(r.Left()), int(r.Top()), int(r.Right()), int(r.Bottom()));
    return aBuf;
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
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Rounding therefore keeps the
    // same direction on both sides of the origin.
    return int32_t(std::floor(v + 0.5));
}
}

OutputDevice::OutputDevice() = default;
OutputDevice::~OutputDevice() = default;

// The log is optional, but callers build the line before this test, so the text is put together
// even when nobody collects it.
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
    // Switching the clip off is not the same as setting an empty region, which keeps clipping on
    // with no rectangles to draw in.
    bClipRegion = false;
    aClipRegion.SetEmpty();
}

void OutputDevice::SetClipRegion(const Region& rRegion)
{
    // The region is kept in logical coordinates and mapped at each drawing call, so a later change
    // of map mode also moves the clip.
    bClipRegion = true;
    aClipRegion = rRegion;
}

// --- mapping -----------------------------------------------------------------------------

double OutputDevice::UnitX(const MapMode& rMode) const
{
    // Gives the pixels per logical unit, with physical units fixed at 96 pixels per inch. A twip
    // is 96 / 1440 of a pixel, so 720 twips make 48 pixels. The font units depend on the
    // application font instead: MAP_APPFONT is a quarter of its average character width.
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
    // Only the font units differ from UnitX, since characters are not square: MAP_APPFONT counts
    // eighths of the font height here.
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
    // The origin is added before scaling, so it is in logical units. With MAP_INCH, scale 1 and
    // origin 1, the coordinate 2 becomes (2 + 1) * 96 = 288.
    return Point(Round((rPoint.X() + rMode.GetOrigin().X()) * fx), Round((rPoint.Y() + rMode.GetOrigin().Y()) * fy));
}

Size OutputDevice::LogicToPixel(const Size& rSize, const MapMode& rMode) const
{
    double fx = UnitX(rMode) * double(rMode.GetScaleX()), fy = UnitY(rMode) * double(rMode.GetScaleY());
    // A size is a distance, so the origin plays no part.
    return Size(Round(rSize.Width() * fx), Round(rSize.Height() * fy));
}

Point OutputDevice::PixelToLogic(const Point& rPoint, const MapMode& rMode) const
{
    double fx = UnitX(rMode) * double(rMode.GetScaleX()), fy = UnitY(rMode) * double(rMode.GetScaleY());
    // A zero scale cannot be undone; the answer is then a default Point rather than a division by
    // zero.
    if (fx == 0 || fy == 0)
        return Point();
    // Undoes LogicToPixel in reverse order: 288 / 96 - 1 gives 2 again. Rounding may lose detail
    // on the way: 20 twips map to 1 pixel, which maps back to 15 twips.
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
    // With the default map mode the point passes through untouched, without any floating-point
    // work.
    return aMapMode.GetMapUnit() == MAP_PIXEL && aMapMode == MapMode() ? rPoint : LogicToPixel(rPoint, aMapMode);
}

Size OutputDevice::LogicToPixel(const Size& rSize) const
{
    return aMapMode == MapMode() ? rSize : LogicToPixel(rSize, aMapMode);
}

Rectangle OutputDevice::LogicToPixel(const Rectangle& rRect) const
{
    // An empty rectangle has no usable far corner, so only its position is mapped and it stays
    // empty.
    if (rRect.IsEmpty())
        return Rectangle(LogicToPixel(rRect.TopLeft()), Size());
    // Both corners are mapped as points, so rectangles that share a logical edge coordinate also
    // share it in pixels.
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

// --- drawing: mapped here, drawn by the target -------------------------------------------

DrawState OutputDevice::MakeDrawState() const
{
    // A snapshot for one call. Pen, brush and font are copied as they are, without mapping; only
    // the clip is turned into pixels.
    DrawState aState;
    aState.aPen = aPen;
    aState.aFillInBrush = aFillInBrush;
    aState.aFont = aFont;
    aState.aBackground = aBackground;
    // Set even if no rectangle survives below, so the target can tell clipping everything from not
    // clipping.
    aState.bClip = bClipRegion;
    if (bClipRegion)
        for (const Rectangle& rClip : aClipRegion.GetRects())
        {
            Rectangle aPix = LogicToPixel(rClip);
            // A negative scale swaps the corners; Justify puts them back in order before the test
            // for emptiness.
            aPix.Justify();
            if (!aPix.IsEmpty())
                aState.aClipRects.push_back(aPix);
        }
    return aState;
}

void OutputDevice::DrawPixel(const Point& rPoint, const Color& rColor)
{
    Log("DrawPixel(" + PointText(rPoint) + "," + ColorText(rColor) + ")");
    if (DrawTarget* pTarget = GetDrawTarget())
        pTarget->DrawPixel(MakeDrawState(), LogicToPixel(rPoint), rColor);
}

void OutputDevice::DrawLine(const Point& rStart, const Point& rEnd)
{
    Log("DrawLine(" + PointText(rStart) + PointText(rEnd) + ")");
    DrawTarget* pTarget = GetDrawTarget();
    // A line consists of nothing but its pen, so PEN_NULL ends the call here. DrawRect and
    // DrawPolygon have no such test, because their fill may still show.
    if (aPen.GetStyle() == PEN_NULL || !pTarget)
        return;
    pTarget->DrawLine(MakeDrawState(), LogicToPixel(rStart), LogicToPixel(rEnd));
}

void OutputDevice::DrawRect(const Rectangle& rRect, uint16_t nHorzRound, uint16_t nVertRound)
{
    // Two 16-bit numbers with their commas take at most 12 characters, which fits the buffer.
    char aRound[16] = "";
    if (nHorzRound || nVertRound)
        snprintf(aRound, sizeof aRound, ",%u,%u", unsigned(nHorzRound), unsigned(nVertRound));
    Log("DrawRect(" + RectText(rRect) + aRound + ")");
    DrawTarget* pTarget = GetDrawTarget();
    if (rRect.IsEmpty() || !pTarget)
        return;
    Rectangle p = LogicToPixel(rRect);
    // Mapping with a negative scale can turn the rectangle around; the target gets ordered
    // corners.
    p.Justify();
    pTarget->DrawRect(MakeDrawState(), p);
}

void OutputDevice::DrawPolygon(const Polygon& rPoly)
{
    Log("DrawPolygon(" + PolyText(rPoly) + ")");
    DrawTarget* pTarget = GetDrawTarget();
    if (rPoly.GetSize() == 0 || !pTarget)
        return;
    // The points are mapped one by one, so the target needs to know nothing of the map mode.
    std::vector<Point> aPts;
    for (uint16_t i = 0; i < rPoly.GetSize(); ++i)
        aPts.push_back(LogicToPixel(rPoly[i]));
    pTarget->DrawPolygon(MakeDrawState(), aPts);
}

void OutputDevice::DrawPolyLine(const Polygon& rPoly)
{
    Log("DrawPolyLine(" + PolyText(rPoly) + ")");
    DrawTarget* pTarget = GetDrawTarget();
    if (rPoly.GetSize() == 0 || aPen.GetStyle() == PEN_NULL || !pTarget)
        return;
    std::vector<Point> aPts;
    for (uint16_t i = 0; i < rPoly.GetSize(); ++i)
        aPts.push_back(LogicToPixel(rPoly[i]));
    pTarget->DrawPolyLine(MakeDrawState(), aPts);
}

namespace
{
// Limits a piece of text to what the string holds. With 5 characters, index 3 and length 4, the
// length becomes 2; an index past the end gives an empty piece. STRING_LEN means the rest of the
// string. The sum is computed as int, so it does not wrap at 16 bits.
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
    // Done before logging, so the log shows exactly the piece that is drawn.
    Clamp(rText, nIndex, nLen);
    std::string aText(rText.GetStr() + nIndex, nLen);
    Log("DrawText(" + PointText(rPos) + ",\"" + aText + "\")");
    if (DrawTarget* pTarget = GetDrawTarget())
        pTarget->DrawText(MakeDrawState(), LogicToPixel(rPos), aText);
}

Size OutputDevice::GetTextSize(const String& rText, uint16_t nIndex, uint16_t nLen) const
{
    Clamp(rText, nIndex, nLen);
    // TextEngine measures in pixels; mapping the result back lets callers add it to their own
    // logical coordinates.
    return PixelToLogic(TextEngine::Measure(aFont, rText.GetStr() + nIndex, nLen));
}

int32_t OutputDevice::GetTextWidth(const String& rText, uint16_t nIndex, uint16_t nLen) const
{
    return GetTextSize(rText, nIndex, nLen).Width();
}

int32_t OutputDevice::GetTextHeight() const
{
    // Measuring an empty string makes the height depend on the font alone, not on any text.
    return PixelToLogic(TextEngine::Measure(aFont, "", 0)).Height();
}

void OutputDevice::DrawBitmap(const Point& rPos, const Bitmap& rBitmap)
{
    Log("DrawBitmap(" + PointText(rPos) + "," + std::to_string(rBitmap.GetWidth()) + "x" +
        std::to_string(rBitmap.GetHeight()) + ")");
    DrawTarget* pTarget = GetDrawTarget();
    if (rBitmap.IsEmpty() || !pTarget)
        return;
    // Only the position is mapped: the bitmap keeps its own pixel size whatever the map mode. The
    // overload with a size scales it instead.
    pTarget->DrawBitmap(MakeDrawState(), LogicToPixel(rPos), rBitmap.GetSizePixel(), rBitmap);
}

void OutputDevice::DrawBitmap(const Point& rPos, const Size& rSize, const Bitmap& rBitmap)
{
    Log("DrawBitmap(" + PointText(rPos) + ",(" + std::to_string(rSize.Width()) + "," +
        std::to_string(rSize.Height()) + ")," + std::to_string(rBitmap.GetWidth()) + "x" +
        std::to_string(rBitmap.GetHeight()) + ")");
    DrawTarget* pTarget = GetDrawTarget();
    if (rBitmap.IsEmpty() || !pTarget)
        return;
    Size s = LogicToPixel(rSize);
    // A small logical size can round to nothing: 7 twips are 0.47 pixels, which gives 0, and the
    // bitmap is then not drawn.
    if (s.Width() <= 0 || s.Height() <= 0)
        return;
    pTarget->DrawBitmap(MakeDrawState(), LogicToPixel(rPos), s, rBitmap);
}

Bitmap OutputDevice::GetBitmap(const Point& rPos, const Size& rSize) const
{
    Point p = LogicToPixel(rPos);
    Size s = LogicToPixel(rSize);
    Bitmap aResult(s, 24);
    RasterTarget t;
    // Without a readable raster the caller still gets a bitmap of the mapped size, just with no
    // pixels copied into it.
    if (aResult.IsEmpty() || !GetRasterTarget(t) || !t.pPixels)
        return aResult;
    // Cutting the area to the raster's own bounds keeps every index computed below inside the
    // pixel array.
    Rectangle aArea = t.aArea.GetIntersection(Rectangle(0, 0, t.nWidth - 1, t.nHeight - 1));
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x)
        {
            // The offset leads from device pixels to raster pixels. Positions outside the area are
            // skipped and keep what the new bitmap held.
            Point q(p.X() + x + t.aOffset.X(), p.Y() + y + t.aOffset.Y());
            if (aArea.IsInside(q))
                aResult.SetPixelValue(uint32_t(x), uint32_t(y), t.pPixels[size_t(q.Y()) * t.nWidth + q.X()]);
        }
    return aResult;
}

void OutputDevice::Erase()
{
    Log("Erase()");
    // The target gets the whole output size in pixels, and the background to fill with comes in
    // the draw state.
    if (DrawTarget* pTarget = GetDrawTarget())
        pTarget->Erase(MakeDrawState(), GetOutputSizePixel());
}
