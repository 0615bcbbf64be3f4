/*
 * Joins the XBM GraphicImport to the shared fuzz helpers: FuzzInitialize runs at start, then
 * FuzzImport gets each input.
 */
#include <imagein/tests/fuzzentry.hxx>

extern "C" bool GraphicImport(const String& rPath, Graphic& rGraphic, FilterProgressCallback pCallback,
                              void* pCallerData, Config* pConfig);

extern "C" int LLVMFuzzerInitialize(int*, char***) { return FuzzInitialize(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    return FuzzImport(pData, nSize, &GraphicImport);
}
