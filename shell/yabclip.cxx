#include "yabclip.hxx"

#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>

#if __has_include(<qel/clipboard.hxx>)
#include <qel/clipboard.hxx>
#include <qel/exchange.hxx>
#define YAB_HAVE_CLIPBOARD 1
#endif

bool ClipboardHasBitmap()
{
#ifdef YAB_HAVE_CLIPBOARD
    return Clipboard::HasFormat(FORMAT_BITMAP);
#else
    return false;
#endif
}

void PasteFromClipboard(Bitmap& rBitmap)
{
#ifdef YAB_HAVE_CLIPBOARD
    if (Clipboard::HasFormat(FORMAT_BITMAP))
        Clipboard::PasteBitmap(rBitmap);
#else
    (void)rBitmap;
#endif
}

uint32_t RegisterFormatName(const String& rName)
{
#ifdef YAB_HAVE_CLIPBOARD
    return Exchange::RegisterFormatName(rName);
#else
    (void)rName;
    return 0;
#endif
}
