#ifndef QEL_GRAPHIC_HXX
#define QEL_GRAPHIC_HXX

#include <utility>

#include <qel/bitmap.hxx>

enum GraphicType
{
    GRAPHIC_NONE = 0,
    GRAPHIC_BITMAP = 1
};

// A picture for display: a bitmap, optionally with a transparency mask of the same size in
// which every pixel whose colour is not black marks a transparent pixel.
class Graphic
{
public:
    Graphic() = default;
    Graphic(const Bitmap& rBitmap) : aBitmap(rBitmap) {}
    Graphic(const Bitmap& rBitmap, const Bitmap& rMask) : aBitmap(rBitmap), aMask(rMask) {}
    // Take the pixels over: a reader's finished bitmap need not be copied.
    Graphic(Bitmap&& rBitmap) : aBitmap(std::move(rBitmap)) {}
    Graphic(Bitmap&& rBitmap, Bitmap&& rMask) : aBitmap(std::move(rBitmap)), aMask(std::move(rMask)) {}

    GraphicType GetType() const { return aBitmap.IsEmpty() ? GRAPHIC_NONE : GRAPHIC_BITMAP; }
    bool operator!() const { return aBitmap.IsEmpty(); }
    bool IsTransparent() const { return !aMask.IsEmpty(); }

    const Bitmap& GetBitmap() const { return aBitmap; }
    const Bitmap& GetMask() const { return aMask; }
    // Whether the pixel is see-through according to the mask (false without a mask).
    bool IsPixelTransparent(uint32_t x, uint32_t y) const;

    Size GetPrefSize() const { return aBitmap.GetPrefSize(); }
    MapMode GetPrefMapMode() const { return aBitmap.GetPrefMapMode(); }
    Size GetSizePixel() const { return aBitmap.GetSizePixel(); }

    void Clear() { aBitmap = Bitmap(); aMask = Bitmap(); }

private:
    Bitmap aBitmap;
    Bitmap aMask;
};

#endif
