#ifndef QEL_OUTDEV_HXX
#define QEL_OUTDEV_HXX

#include <cstdint>
#include <string>
#include <vector>
#include <tulk/string.hxx>
#include <qel/bitmap.hxx>
#include <qel/gdiobj.hxx>
#include <qel/gen.hxx>
#include <qel/mapmode.hxx>
#include <qel/polygon.hxx>
#include <qel/region.hxx>

// Where a device's pixels are: a 32-bit 0x00RRGGBB raster (top row first), the raster
// position of the device's pixel (0,0), and the raster area the device may touch.
struct RasterTarget
{
    uint32_t* pPixels = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    Point aOffset;
    Rectangle aArea;
};

class OutputDevice;

// What a drawing call needs besides its own coordinates, handed to the target with each call.
// The pen width and the font height are in device pixels as they are kept.
struct DrawState
{
    Pen aPen;
    Brush aFillInBrush;
    Font aFont;
    Brush aBackground;
    // When bClip is set, drawing is limited to these device-pixel rectangles (an empty list:
    // nothing may be drawn). They do not overlap.
    bool bClip = false;
    std::vector<Rectangle> aClipRects;
};

// The seam between an OutputDevice and whatever receives its drawing. The device keeps the
// state and the map mode; each call reaches the target already mapped to device pixels
// (rectangles justified, so Left <= Right and Top <= Bottom, both edges inclusive), together
// with the state in force. A target decides how to draw: the raster target sets pixels, the
// printer's target writes page content, a recorder keeps the calls to replay them later
// (onto another device's own target, say).
//
// Rules every target follows, so that all devices agree:
// - DrawRect and DrawPolygon fill with aFillInBrush when it fills (Brush::IsFilling) and then
//   draw their outline with aPen unless its style is PEN_NULL. DrawLine and DrawPolyLine use
//   only the pen, and are only called when the pen draws. DrawPixel ignores pen and brush.
// - DrawText puts the text's box top-left at rPos, fills the box with the font's fill colour
//   first unless the font is transparent, and measures with TextEngine::Measure (all devices
//   use the same faces, so text is as wide everywhere).
// - DrawBitmap stretches the bitmap to rSize (equal to the bitmap's size when not scaled).
// - Erase fills the device's whole output area (rSize) with aBackground when it fills.
class DrawTarget
{
public:
    virtual ~DrawTarget() = default;
    virtual void DrawPixel(const DrawState& rState, const Point& rPoint, const Color& rColor) = 0;
    virtual void DrawLine(const DrawState& rState, const Point& rStart, const Point& rEnd) = 0;
    virtual void DrawRect(const DrawState& rState, const Rectangle& rRect) = 0;
    virtual void DrawPolygon(const DrawState& rState, const std::vector<Point>& rPoints) = 0;
    virtual void DrawPolyLine(const DrawState& rState, const std::vector<Point>& rPoints) = 0;
    virtual void DrawText(const DrawState& rState, const Point& rPos, const std::string& rText) = 0;
    virtual void DrawBitmap(const DrawState& rState, const Point& rPos, const Size& rSize, const Bitmap& rBitmap) = 0;
    virtual void Erase(const DrawState& rState, const Size& rSize) = 0;
};

// The target of the raster devices (windows, virtual devices): today's software raster on the
// pixels the device hands out through GetRasterTarget.
class RasterDrawTarget : public DrawTarget
{
public:
    explicit RasterDrawTarget(OutputDevice& rDevice) : rDev(rDevice) {}
    void DrawPixel(const DrawState& rState, const Point& rPoint, const Color& rColor) override;
    void DrawLine(const DrawState& rState, const Point& rStart, const Point& rEnd) override;
    void DrawRect(const DrawState& rState, const Rectangle& rRect) override;
    void DrawPolygon(const DrawState& rState, const std::vector<Point>& rPoints) override;
    void DrawPolyLine(const DrawState& rState, const std::vector<Point>& rPoints) override;
    void DrawText(const DrawState& rState, const Point& rPos, const std::string& rText) override;
    void DrawBitmap(const DrawState& rState, const Point& rPos, const Size& rSize, const Bitmap& rBitmap) override;
    void Erase(const DrawState& rState, const Size& rSize) override;

private:
    struct Prepared;
    bool Prepare(const DrawState& rState, Prepared& r) const;
    void FillPixelRect(Prepared& r, int32_t l, int32_t t, int32_t rt, int32_t b, uint32_t nRGB);
    void PlotPen(Prepared& r, const Pen& rPen, int32_t x, int32_t y);
    void RasterLine(Prepared& r, const Pen& rPen, const Point& a, const Point& b);
    void FillPolygonPixels(Prepared& r, const std::vector<Point>& rPoints, uint32_t nRGB);
    void Finish(Prepared& r);

    OutputDevice& rDev;
};

// A device to draw on. Coordinates are in the device's map mode (pixels unless
// set): MAP_PIXEL; MAP_APPFONT, where x units are a quarter and y units an eighth of the
// default font's average character width and height; the metric and inch units at 96 pixels
// an inch. The origin and the scale factors of the map mode apply as well.
//
// Shapes fill with the fill-in brush (unless transparent or BRUSH_NULL) and then draw their
// outline with the pen (unless PEN_NULL). A polygon covers the pixels whose centres lie inside
// it (even-odd rule) plus its outline. Rectangles include their right and bottom edges.
// Text is drawn with its top-left at the given point.
//
// The device maps each call to device pixels and passes it to its draw target (see
// DrawTarget): the raster for windows and virtual devices, page content for a printer, or a
// target plugged in with SetDrawTarget.
class OutputDevice
{
public:
    OutputDevice();
    virtual ~OutputDevice();

    void SetPen(const Pen& rPen);
    const Pen& GetPen() const { return aPen; }
    void SetFillInBrush(const Brush& rBrush);
    const Brush& GetFillInBrush() const { return aFillInBrush; }
    virtual void SetFont(const Font& rFont);
    const Font& GetFont() const { return aFont; }
    void SetMapMode(const MapMode& rMapMode) { aMapMode = rMapMode; }
    const MapMode& GetMapMode() const { return aMapMode; }
    // The background that Erase (and a window's repaint) fills with.
    virtual void SetBackgroundBrush(const Brush& rBrush) { aBackground = rBrush; }
    const Brush& GetBackgroundBrush() const { return aBackground; }

    // Drawing is limited to the region (in logic units); without one, to the whole device.
    void SetClipRegion();
    void SetClipRegion(const Region& rRegion);
    const Region& GetClipRegion() const { return aClipRegion; }
    bool IsClipRegion() const { return bClipRegion; }

    virtual Size GetOutputSizePixel() const = 0;
    Size GetOutputSize() const { return PixelToLogic(GetOutputSizePixel()); }

    void DrawPixel(const Point& rPoint, const Color& rColor);
    void DrawLine(const Point& rStart, const Point& rEnd);
    // The rounding of corners is accepted and not drawn: corners stay square.
    void DrawRect(const Rectangle& rRect, uint16_t nHorzRound = 0, uint16_t nVertRound = 0);
    void DrawPolygon(const Polygon& rPoly);
    void DrawPolyLine(const Polygon& rPoly);
    void DrawText(const Point& rPos, const String& rText, uint16_t nIndex = 0, uint16_t nLen = STRING_LEN);
    Size GetTextSize(const String& rText, uint16_t nIndex = 0, uint16_t nLen = STRING_LEN) const;
    int32_t GetTextWidth(const String& rText, uint16_t nIndex = 0, uint16_t nLen = STRING_LEN) const;
    int32_t GetTextHeight() const;
    void DrawBitmap(const Point& rPos, const Bitmap& rBitmap);
    void DrawBitmap(const Point& rPos, const Size& rSize, const Bitmap& rBitmap);
    // The device's pixels as a 24-bit bitmap; pixels outside the device read as black.
    Bitmap GetBitmap(const Point& rPos, const Size& rSize) const;
    // Fills the whole device with the background brush.
    void Erase();

    Point LogicToPixel(const Point& rPoint) const;
    Size LogicToPixel(const Size& rSize) const;
    Rectangle LogicToPixel(const Rectangle& rRect) const;
    Point PixelToLogic(const Point& rPoint) const;
    Size PixelToLogic(const Size& rSize) const;
    Rectangle PixelToLogic(const Rectangle& rRect) const;
    // With an explicit map mode instead of the device's own.
    Point LogicToPixel(const Point& rPoint, const MapMode& rMode) const;
    Size LogicToPixel(const Size& rSize, const MapMode& rMode) const;
    Point PixelToLogic(const Point& rPoint, const MapMode& rMode) const;
    Size PixelToLogic(const Size& rSize, const MapMode& rMode) const;

    // Appends one line per drawing or state call, in logic units as called, e.g.
    // "SetPen(Pen(15,0,1))", "DrawRect((9,9,407,407))", "DrawPolygon((10,10)(406,10))".
    // Colours show as their palette number, or as #RRGGBB. Null stops the log.
    void SetDrawLog(std::vector<std::string>* pLog) { pDrawLog = pLog; }

    // Sends every drawing call to pTarget instead of the device's own target (a recorder, for
    // one; it may pass the calls on to the target GetDrawTarget gave before). Null goes back
    // to the device's own. The device does not own the target.
    void SetDrawTarget(DrawTarget* pTarget) { pPluggedTarget = pTarget; }
    // The target drawing goes to now; null when the device has nowhere to draw.
    DrawTarget* GetDrawTarget() { return pPluggedTarget ? pPluggedTarget : GetOwnDrawTarget(); }

protected:
    // The device's own target. Raster devices keep this one; others (a printer) return theirs,
    // or null while there is nowhere to draw.
    virtual DrawTarget* GetOwnDrawTarget() { return &aRasterTarget; }
    // Where a raster device's pixels are; false when it has none now. Devices without pixels
    // keep this default.
    virtual bool GetRasterTarget(RasterTarget& /*rTarget*/) const { return false; }
    // Called after pixels of the raster changed (raster coordinates).
    virtual void RasterChanged(const Rectangle& /*rRasterArea*/) {}
    void Log(const std::string& rLine) const;

private:
    friend class RasterDrawTarget;
    DrawState MakeDrawState() const;
    double UnitX(const MapMode& rMode) const;
    double UnitY(const MapMode& rMode) const;

    Pen aPen;
    Brush aFillInBrush;
    Font aFont;
    Brush aBackground = Brush(Color(COL_WHITE));
    MapMode aMapMode;
    Region aClipRegion;
    bool bClipRegion = false;
    std::vector<std::string>* pDrawLog = nullptr;
    RasterDrawTarget aRasterTarget{*this};
    DrawTarget* pPluggedTarget = nullptr;
};

// Text measurement and drawing with FreeType, shared by all devices. Texts are UTF-8 (a byte
// that begins no valid sequence is drawn as U+FFFD). Internal.
class TextEngine
{
public:
    // Width of the text and the font's line height, in pixels.
    static Size Measure(const Font& rFont, const char* pText, size_t nLen);
    // Draws the glyphs with the box's top-left at (x, y) of the raster, blending the font
    // colour by each glyph's coverage; only pixels inside rClip change.
    static void Draw(const Font& rFont, const char* pText, size_t nLen, int32_t x, int32_t y, uint32_t* pPixels,
                     int32_t nWidth, int32_t nHeight, const Rectangle& rClip);
    // The default font's average character width (of the 52 Latin letters) and line height.
    static void GetAppFontUnits(double& rAveWidth, double& rHeight);

    // The glyphs Draw would place, for devices that draw text themselves: the font file and
    // the face's index in it (such a device opens a face of its own: the engine's faces stay
    // at their sizes), each glyph's index and pen position in pixels from the text's start,
    // and the baseline's distance from the box top. False when no face can be found.
    struct GlyphRun
    {
        std::string aFontFile;
        int nFaceIndex = 0;
        std::vector<uint32_t> aGlyphs;
        std::vector<double> aX;
        int32_t nAscent = 0;
        int32_t nWidth = 0;
    };
    static bool Layout(const Font& rFont, const char* pText, size_t nLen, GlyphRun& rRun);
};

#endif
