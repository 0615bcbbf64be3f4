/*
 * Reads an XBM file into a local bitmap and hands it to the caller's Graphic once the reader
 * reports success, so a failed or cancelled import leaves that Graphic as it was.
 */
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "xbmread.hxx"

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData,
                              Config* pConfig)
{
    // Has to precede ReadXBM, which recognizes separators through this table.
    InitHexTable();
    QelFileStream aStream(rPath, 1);
    Bitmap aBitmap;
    XBMReader aReader;
    uint8_t nStatus = aReader.ReadXBM(aStream, aBitmap, pCallback, pCallerData, pConfig);
    aReader.FreeBMPMap();
    if (nStatus == 0)
        return false;
    rGraphic = Graphic(aBitmap);
    return true;
}
