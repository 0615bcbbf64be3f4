#ifndef QEL_GRAPHIC_HXX
#define QEL_GRAPHIC_HXX

#include <memory>
#include <utility>
#include <qel/bitmap.hxx>

class GDIMetaFile;

enum GraphicType
{
    GRAPHIC_NONE = 0,
    GRAPHIC_BITMAP = 1,
    GRAPHIC_GDIMETAFILE = 2
};

// A picture for display: a bitmap, optionally with a transparency mask of the same size in
// which every pixel whose colour is not black marks a transparent pixel; or a recorded
// drawing (a GDIMetaFile), whose bitmap is its drawing played onto a white VirtualDevice of
// its preferred size when the graphic is made. That size is bounded like a pasted picture's
// (PNG_MAX_SIDE a side, PNG_MAX_PIXELS in all); a larger or empty metafile gives an empty
// bitmap.
//
//   Graphic aGraphic(aMetaFile);
//   Bitmap aBmp = aGraphic.GetBitmap();
class Graphic
{
public:
    Graphic() = default;
    Graphic(const Bitmap& rBitmap) : aBitmap(rBitmap) {}
    Graphic(const Bitmap& rBitmap, const Bitmap& rMask) : aBitmap(rBitmap), aMask(rMask) {}
    // Take the pixels over: a reader's finished bitmap need not be copied.
    Graphic(Bitmap&& rBitmap) : aBitmap(std::move(rBitmap)) {}
    Graphic(Bitmap&& rBitmap, Bitmap&& rMask) : aBitmap(std::move(rBitmap)), aMask(std::move(rMask)) {}
    Graphic(const GDIMetaFile& rMetaFile);

    GraphicType GetType() const;
    bool operator!() const { return GetType() == GRAPHIC_NONE; }
    bool IsTransparent() const { return !aMask.IsEmpty(); }

    const Bitmap& GetBitmap() const { return aBitmap; }
    const Bitmap& GetMask() const { return aMask; }
    // The recorded drawing of a GRAPHIC_GDIMETAFILE graphic, null for the others.
    const GDIMetaFile* GetGDIMetaFile() const { return pMetaFile.get(); }
    // Whether the pixel is see-through according to the mask (false without a mask).
    bool IsPixelTransparent(uint32_t x, uint32_t y) const;

    Size GetPrefSize() const { return aBitmap.GetPrefSize(); }
    MapMode GetPrefMapMode() const { return aBitmap.GetPrefMapMode(); }
    Size GetSizePixel() const { return aBitmap.GetSizePixel(); }

    void Clear()
    {
        aBitmap = Bitmap();
        aMask = Bitmap();
        pMetaFile.reset();
    }

private:
    Bitmap aBitmap;
    Bitmap aMask;
    std::shared_ptr<const GDIMetaFile> pMetaFile;
};

#endif
