/*
 * Loads the file at a path into a bitmap through PCXReader and judges success by the stream's
 * error state alone, so a failed import leaves the caller's Graphic as it was.
 */
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "pcxread.hxx"

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData)
{
    QelFileStream aStream(rPath, 1);
    Bitmap aBitmap;
    PCXReader aReader;
    aReader.ReadPCX(aStream, aBitmap, pCallback, pCallerData);
    if (ImportStreamFailed(aStream))
        return false;
    rGraphic = Graphic(aBitmap);
    return true;
}
