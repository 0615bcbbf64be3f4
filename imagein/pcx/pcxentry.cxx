/*
 * Opens a file by path, lets the reader decode it into a local bitmap and assigns the graphic only
 * when the stream carries no error, so a failed import leaves rGraphic untouched. The boolean
 * entry point runs the same import and reduces its reason code to success or failure.
 */
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "pcxread.hxx"

extern "C" uint16_t GraphicImportReason(const String& rPath, Graphic& rGraphic,
                                        FilterProgressCallback pCallback, void* pCallerData,
                                        Config* /*pConfig*/)
{
    QelFileStream aStream(rPath, 1);
    if (!aStream.IsOpen())
        return ImportOpenReason(aStream);
    Bitmap aBitmap;
    PCXReader aReader;
    aReader.ReadPCX(aStream, aBitmap, pCallback, pCallerData);
    if (ImportStreamFailed(aStream))
        return aReader.IsTooLarge() ? IMPORT_TOO_LARGE : IMPORT_BAD_DATA;
    rGraphic = Graphic(aBitmap);
    return IMPORT_DONE;
}

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData)
{
    return GraphicImportReason(rPath, rGraphic, pCallback, pCallerData, nullptr) == IMPORT_DONE;
}
