/*
 * Opens a file by path, runs one XBM reader over it and assigns the graphic only when the reader
 * returns a nonzero status; otherwise the result tells an oversized picture from bad data.
 */
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "xbmread.hxx"

extern "C" uint16_t GraphicImportReason(const String& rPath, Graphic& rGraphic,
                                        FilterProgressCallback pCallback, void* pCallerData,
                                        Config* pConfig)
{
    // Must come before reading: until the table is filled, no character counts as a separator, so
    // no value would ever be stored.
    InitHexTable();
    QelFileStream aStream(rPath, 1);
    if (!aStream.IsOpen())
        return ImportOpenReason(aStream);
    Bitmap aBitmap;
    XBMReader aReader;
    uint8_t nStatus = aReader.ReadXBM(aStream, aBitmap, pCallback, pCallerData, pConfig);
    aReader.FreeBMPMap();
    if (nStatus == 0)
        return aReader.IsTooLarge() ? IMPORT_TOO_LARGE : IMPORT_BAD_DATA;
    rGraphic = Graphic(aBitmap);
    return IMPORT_DONE;
}

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData,
                              Config* pConfig)
{
    return GraphicImportReason(rPath, rGraphic, pCallback, pCallerData, pConfig) == IMPORT_DONE;
}
