/*
 * Keeps a raster in memory that drawing calls reach through GetRasterTarget. A resize builds a
 * second vector and swaps it in, so the vector's length stays width times height.
 */
#include <qel/virdev.hxx>

#include <algorithm>

VirtualDevice::VirtualDevice() : aSize(1, 1), aPixels(1, 0xFFFFFF)
{
}

bool VirtualDevice::SetOutputSizePixel(const Size& rSize, bool bErase)
{
    if (rSize.Width() <= 0 || rSize.Height() <= 0)
        return false;
    std::vector<uint32_t> aNew(size_t(rSize.Width()) * rSize.Height(), 0xFFFFFF);
    // The smaller of both sizes bounds rows and columns: going from 4 by 3 to 2 by 5 copies 2
    // pixels of each of 3 rows.
    if (!bErase)
        for (int32_t y = 0; y < std::min(rSize.Height(), aSize.Height()); ++y)
            std::copy_n(aPixels.begin() + long(y) * aSize.Width(), std::min(rSize.Width(), aSize.Width()),
                        aNew.begin() + long(y) * rSize.Width());
    aPixels.swap(aNew);
    aSize = rSize;
    if (bErase)
    {
        uint32_t nRGB = GetBackgroundBrush().IsFilling() ? GetBackgroundBrush().GetColor().GetRGB() : 0xFFFFFF;
        std::fill(aPixels.begin(), aPixels.end(), nRGB);
    }
    return true;
}

uint32_t VirtualDevice::GetPixelRGB(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= aSize.Width() || y >= aSize.Height())
        return 0;
    return aPixels[size_t(y) * aSize.Width() + x];
}

bool VirtualDevice::GetRasterTarget(RasterTarget& r) const
{
    // The pointer goes stale at the next resize, which swaps the vector.
    r.pPixels = const_cast<uint32_t*>(aPixels.data());
    r.nWidth = aSize.Width();
    r.nHeight = aSize.Height();
    r.aOffset = Point(0, 0);
    r.aArea = Rectangle(Point(0, 0), aSize);
    return true;
}
