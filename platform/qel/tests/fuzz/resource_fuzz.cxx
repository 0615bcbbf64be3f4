/*
 * Parses the raw input as resource text, then looks up four kinds under four numbers and reads an
 * integer from each node found.
 */
#include <qel/resmgr.hxx>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The length is passed, so zero bytes in the input reach the parser.
    std::string aText(reinterpret_cast<const char*>(pData), nSize);
    std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgrFromText(aText, "/nonexistent"));
    for (const char* pKind : {"string", "dialog", "bitmap", "querybox"})
        for (uint16_t n : {0, 1, 100, 32000})
            if (const ResNode* p = pMgr->FindResource(pKind, n))
                (void)p->GetInt("size", 1, 0);
    return 0;
}
