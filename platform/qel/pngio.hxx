#ifndef QEL_PNGIO_HXX
#define QEL_PNGIO_HXX

// PNG, the form in which pictures travel between programs through the clipboard and drags.
// Reading takes another program's bytes: it refuses more than PNG_MAX_BYTES of input and
// pictures wider or higher than PNG_MAX_SIDE or with more than PNG_MAX_PIXELS pixels before
// it allocates their rows; compressed text and profile chunks are bounded by libpng itself.

#include <cstddef>
#include <cstdint>
#include <vector>
#include <qel/bitmap.hxx>

constexpr size_t PNG_MAX_BYTES = size_t(64) << 20;
constexpr uint32_t PNG_MAX_SIDE = 16384;
constexpr uint64_t PNG_MAX_PIXELS = uint64_t(1) << 24;

// Decodes into a 24-bit bitmap; see-through pixels are laid over white. On any failure the
// bitmap is left unchanged and the answer is false.
bool ReadPNG(const uint8_t* pData, size_t nSize, Bitmap& rBitmap);
// Encodes the bitmap's colours as 8-bit RGB; false for an empty bitmap.
bool WritePNG(const Bitmap& rBitmap, std::vector<uint8_t>& rData);

#endif
