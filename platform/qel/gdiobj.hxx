#ifndef QEL_GDIOBJ_HXX
#define QEL_GDIOBJ_HXX

#include <cstdint>
#include <tulk/string.hxx>
#include <qel/color.hxx>
#include <qel/gen.hxx>

// Styles and weights are plain numbers, as callers pass them.
typedef uint16_t PenStyle;
constexpr PenStyle PEN_NULL = 0;    // no outline
constexpr PenStyle PEN_SOLID = 1;
constexpr PenStyle PEN_DOT = 2;     // drawn solid: the raster has no dashes
constexpr PenStyle PEN_DASH = 3;

// Width 0 and 1 both draw one pixel wide lines.
class Pen
{
public:
    Pen() = default;
    Pen(const Color& rColor, uint16_t nPenWidth = 0, PenStyle ePenStyle = PEN_SOLID)
        : aColor(rColor), nWidth(nPenWidth), eStyle(ePenStyle) {}

    const Color& GetColor() const { return aColor; }
    void SetColor(const Color& r) { aColor = r; }
    uint16_t GetWidth() const { return nWidth; }
    void SetWidth(uint16_t n) { nWidth = n; }
    PenStyle GetStyle() const { return eStyle; }
    void SetStyle(PenStyle e) { eStyle = e; }

    bool operator==(const Pen& r) const { return aColor == r.aColor && nWidth == r.nWidth && eStyle == r.eStyle; }

private:
    Color aColor = Color(COL_BLACK);
    uint16_t nWidth = 0;
    PenStyle eStyle = PEN_SOLID;
};

typedef uint16_t BrushStyle;
constexpr BrushStyle BRUSH_NULL = 0;   // no fill
constexpr BrushStyle BRUSH_SOLID = 1;

class Brush
{
public:
    Brush() = default;
    Brush(const Color& rColor, BrushStyle eBrushStyle = BRUSH_SOLID) : aColor(rColor), eStyle(eBrushStyle) {}

    const Color& GetColor() const { return aColor; }
    void SetColor(const Color& r) { aColor = r; }
    BrushStyle GetStyle() const { return eStyle; }
    void SetStyle(BrushStyle e) { eStyle = e; }
    // A transparent brush fills nothing.
    void SetTransparent(bool b) { bTransparent = b; }
    bool IsTransparent() const { return bTransparent; }
    bool IsFilling() const { return !bTransparent && eStyle != BRUSH_NULL; }

    bool operator==(const Brush& r) const
    {
        return aColor == r.aColor && eStyle == r.eStyle && bTransparent == r.bTransparent;
    }

private:
    Color aColor = Color(COL_WHITE);
    BrushStyle eStyle = BRUSH_SOLID;
    bool bTransparent = false;
};

typedef uint16_t FontWeight;
constexpr FontWeight WEIGHT_DONTKNOW = 0;
constexpr FontWeight WEIGHT_THIN = 1;
constexpr FontWeight WEIGHT_ULTRALIGHT = 2;
constexpr FontWeight WEIGHT_LIGHT = 3;
constexpr FontWeight WEIGHT_SEMILIGHT = 4;
constexpr FontWeight WEIGHT_NORMAL = 5;
constexpr FontWeight WEIGHT_MEDIUM = 6;
constexpr FontWeight WEIGHT_SEMIBOLD = 7;
constexpr FontWeight WEIGHT_BOLD = 8;
constexpr FontWeight WEIGHT_ULTRABOLD = 9;
constexpr FontWeight WEIGHT_BLACK = 10;

// A font: a family found through fontconfig ("DejaVu Sans" unless set), a height in pixels
// (the width is ignored), weight, slant, colour and the fill behind the text. Weights from
// semi-bold up use the bold face. A text that is not transparent first fills its box with
// the fill colour.
class Font
{
public:
    Font() = default;
    Font(const String& rName, const Size& rSize) : aName(rName), aSize(rSize) {}

    const String& GetName() const { return aName; }
    void SetName(const String& r) { aName = r; }
    const Size& GetSize() const { return aSize; }
    void SetSize(const Size& r) { aSize = r; }
    FontWeight GetWeight() const { return eWeight; }
    void SetWeight(FontWeight e) { eWeight = e; }
    bool IsItalic() const { return bItalic; }
    void SetItalic(bool b) { bItalic = b; }
    bool IsUnderline() const { return bUnderline; }
    void SetUnderline(bool b) { bUnderline = b; }
    const Color& GetColor() const { return aColor; }
    void SetColor(const Color& r) { aColor = r; }
    const Color& GetFillColor() const { return aFillColor; }
    void SetFillColor(const Color& r) { aFillColor = r; }
    bool IsTransparent() const { return bTransparent; }
    void SetTransparent(bool b) { bTransparent = b; }

    // The pixel height used for drawing (12 when the size gives none).
    int32_t GetPixelHeight() const { return aSize.Height() > 0 ? aSize.Height() : 12; }

    bool operator==(const Font& r) const
    {
        return aName == r.aName && aSize == r.aSize && eWeight == r.eWeight && bItalic == r.bItalic &&
               bUnderline == r.bUnderline && aColor == r.aColor && aFillColor == r.aFillColor &&
               bTransparent == r.bTransparent;
    }
    bool operator!=(const Font& r) const { return !(*this == r); }

private:
    String aName = String("DejaVu Sans");
    Size aSize = Size(0, 12);
    FontWeight eWeight = WEIGHT_NORMAL;
    bool bItalic = false;
    bool bUnderline = false;
    Color aColor = Color(COL_BLACK);
    Color aFillColor = Color(COL_WHITE);
    bool bTransparent = false;
};

#endif
