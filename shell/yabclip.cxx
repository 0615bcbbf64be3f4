/*
 * Wraps the toolkit's clipboard and format calls without keeping any state, so each call asks
 * afresh.
 */
#include "yabclip.hxx"

#include <qel/bitmap.hxx>
#include <qel/clipboard.hxx>
#include <qel/exchange.hxx>
#include <qel/graphic.hxx>
#include <qel/metafile.hxx>

bool ClipboardHasBitmap()
{
    return Clipboard::HasFormat(FORMAT_BITMAP);
}

void PasteFromClipboard(Bitmap& rBitmap)
{
    // When both formats are present the bitmap wins and the metafile is not read.
    if (Clipboard::HasFormat(FORMAT_BITMAP))
        Clipboard::PasteBitmap(rBitmap);
    else if (Clipboard::HasFormat(FORMAT_GDIMETAFILE))
    {
        GDIMetaFile aMetaFile;
        if (Clipboard::PasteGDIMetaFile(aMetaFile) && !aMetaFile.IsEmpty())
            rBitmap = Graphic(aMetaFile).GetBitmap();
    }
}

uint32_t RegisterFormatName(const String& rName)
{
    return Exchange::RegisterFormatName(rName);
}
