/*
 * Imports a GIF file, given by its path, into a Graphic through two C entry points, one returning
 * a reason code and the other reducing it to success or failure.
 */
#include <utility>

#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

#include "gifread.hxx"

extern "C" uint16_t GraphicImportReason(const String& rPath, Graphic& rGraphic,
                                        FilterProgressCallback pCallback, void* pCallerData,
                                        Config* /*pConfig*/)
{
    QelFileStream aStream(rPath, 1);
    if (!aStream.IsOpen())
        return ImportOpenReason(aStream);
    // The file is read from start to end: fewer, larger reads.
    aStream.SetBufferSize(0x10000);
    Bitmap aBitmap;
    Bitmap aMask;
    GIFReader aReader;
    if (aReader.ReadGIF(aStream, aBitmap, aMask, pCallback, pCallerData) != 1)
        return aReader.IsTooLarge() ? IMPORT_TOO_LARGE : IMPORT_BAD_DATA;
    // Reached only when ReadGIF returned 1, so a failed import leaves the caller's graphic as it
    // was; without a mask the graphic is built from the bitmap alone.
    rGraphic = !aMask ? Graphic(std::move(aBitmap)) : Graphic(std::move(aBitmap), std::move(aMask));
    return IMPORT_DONE;
}

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic,
                              FilterProgressCallback pCallback, void* pCallerData)
{
    // The config can be null because the callee never reads it.
    return GraphicImportReason(rPath, rGraphic, pCallback, pCallerData, nullptr) == IMPORT_DONE;
}
