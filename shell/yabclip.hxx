#ifndef SHELL_YABCLIP_HXX
#define SHELL_YABCLIP_HXX

#include <cstdint>
#include <tulk/string.hxx>

class Bitmap;

// The image program's use of the toolkit's data exchange.

// Whether the clipboard offers a bitmap (format 2).
bool ClipboardHasBitmap();
// Fills rBitmap from the clipboard: its bitmap, else its metafile drawn into one; leaves it
// empty when the clipboard holds neither or what it holds cannot be read.
void PasteFromClipboard(Bitmap& rBitmap);
// The exchange format number of a name.
uint32_t RegisterFormatName(const String& rName);

#endif
