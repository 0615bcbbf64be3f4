/*
 * Loads a GIF from a path into a Graphic through GIFReader, and leaves the caller's graphic
 * untouched when reading fails.
 */
#include <utility>

#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "gifread.hxx"

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData)
{
    QelFileStream aStream(rPath, 1);
    // The file is read from start to end: fewer, larger reads.
    aStream.SetBufferSize(0x10000);
    Bitmap aBitmap;
    Bitmap aMask;
    GIFReader aReader;
    if (aReader.ReadGIF(aStream, aBitmap, aMask, pCallback, pCallerData) != 1)
        return false;
    // Without a mask the bitmap alone makes the graphic; both are moved, being locals.
    rGraphic = !aMask ? Graphic(std::move(aBitmap)) : Graphic(std::move(aBitmap), std::move(aMask));
    return true;
}
