/*
 * Opens the picture at rPath, decodes it with a PCDReader and assigns the result to rGraphic,
 * which stays untouched unless the reader returns status 1.
 */
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "pcdread.hxx"

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData,
                              Config* pConfig)
{
    QelFileStream aStream(rPath, 1);
    Bitmap aBitmap;
    PCDReader aReader;
    if (aReader.ReadPCD(aStream, aBitmap, pCallback, pCallerData, pConfig) != 1)
        return false;
    rGraphic = Graphic(aBitmap);
    return true;
}
