#include "yabclip.hxx"

#include <qel/bitmap.hxx>
#include <qel/clipboard.hxx>
#include <qel/exchange.hxx>
#include <qel/graphic.hxx>

bool ClipboardHasBitmap()
{
    return Clipboard::HasFormat(FORMAT_BITMAP);
}

void PasteFromClipboard(Bitmap& rBitmap)
{
    if (Clipboard::HasFormat(FORMAT_BITMAP))
        Clipboard::PasteBitmap(rBitmap);
}

uint32_t RegisterFormatName(const String& rName)
{
    return Exchange::RegisterFormatName(rName);
}
