/*
 * Opens the path as a stream, has PCDReader decode it into a bitmap and hands that out as a
 * graphic; the yes-or-no entry runs the same import and drops the reason.
 */
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "pcdread.hxx"

// PhotoCD pictures have fixed sizes, all within the limit: a failure is the data's.
extern "C" uint16_t GraphicImportReason(const String& rPath, Graphic& rGraphic,
                                        FilterProgressCallback pCallback, void* pCallerData,
                                        Config* pConfig)
{
    QelFileStream aStream(rPath, 1);
    // Checked before reading, so that a missing file or a folder gets its own reason instead of
    // IMPORT_BAD_DATA.
    if (!aStream.IsOpen())
        return ImportOpenReason(aStream);
    Bitmap aBitmap;
    PCDReader aReader;
    // Decoding goes to a local bitmap, so a failure here leaves the caller's graphic as it was.
    if (aReader.ReadPCD(aStream, aBitmap, pCallback, pCallerData, pConfig) != 1)
        return IMPORT_BAD_DATA;
    rGraphic = Graphic(aBitmap);
    return IMPORT_DONE;
}

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData,
                              Config* pConfig)
{
    // The comparison is needed: IMPORT_DONE is 0, which converted straight to bool would report
    // success as false.
    return GraphicImportReason(rPath, rGraphic, pCallback, pCallerData, pConfig) == IMPORT_DONE;
}
