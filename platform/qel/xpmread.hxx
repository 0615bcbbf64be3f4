#ifndef QEL_XPMREAD_HXX
#define QEL_XPMREAD_HXX

#include <cstdint>
#include <vector>

// Reads an XPM file into 0x00RRGGBB pixels, top row first; "None" pixels get nNoneRGB.
// Kept free of toolkit types: the XPM header brings Xlib's names with it.
bool ReadXPMPixels(const char* pPath, uint32_t nNoneRGB, uint32_t& rWidth, uint32_t& rHeight,
                   std::vector<uint32_t>& rPixels);

#endif
