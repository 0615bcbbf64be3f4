#include <qel/graphic.hxx>

bool Graphic::IsPixelTransparent(uint32_t x, uint32_t y) const
{
    if (aMask.IsEmpty() || x >= aMask.GetWidth() || y >= aMask.GetHeight())
        return false;
    return aMask.GetPixelRGB(x, y) != 0;
}
