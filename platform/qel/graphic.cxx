/*
 * Keeps a shared copy of a recorded drawing and plays it once into a bitmap, then tells what kind
 * of picture is held and which pixels its mask makes see-through.
 */
#include <qel/graphic.hxx>

#include <qel/metafile.hxx>
#include <qel/pngio.hxx>
#include <qel/virdev.hxx>

Graphic::Graphic(const GDIMetaFile& rMetaFile) : pMetaFile(std::make_shared<const GDIMetaFile>(rMetaFile))
{
    const Size aSize = rMetaFile.GetPrefSize();
    // The signs are tested before the casts to unsigned, and the area is multiplied in 64 bits so
    // that it cannot wrap.
    if (aSize.Width() <= 0 || aSize.Height() <= 0 || uint32_t(aSize.Width()) > PNG_MAX_SIDE ||
        uint32_t(aSize.Height()) > PNG_MAX_SIDE || uint64_t(aSize.Width()) * uint64_t(aSize.Height()) > PNG_MAX_PIXELS)
        return;
    VirtualDevice aDevice;
    if (!aDevice.SetOutputSizePixel(aSize))
        return;
    rMetaFile.Play(aDevice);
    aBitmap = aDevice.GetBitmap(Point(0, 0), aSize);
}

GraphicType Graphic::GetType() const
{
    // Asked first, so a drawing whose bitmap stayed empty still counts as a metafile.
    if (pMetaFile)
        return GRAPHIC_GDIMETAFILE;
    return aBitmap.IsEmpty() ? GRAPHIC_NONE : GRAPHIC_BITMAP;
}

bool Graphic::IsPixelTransparent(uint32_t x, uint32_t y) const
{
    if (aMask.IsEmpty() || x >= aMask.GetWidth() || y >= aMask.GetHeight())
        return false;
    return aMask.GetPixelRGB(x, y) != 0;
}
