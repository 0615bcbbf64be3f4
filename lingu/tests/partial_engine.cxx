// An engine that binds only ICspl and SLfchcnv: every word is correct, nothing else exists.
#include <lexa/lexa.hxx>

#include <cstring>

extern "C" {
uint16_t ICspl(char*, LangBlock* pBlock)
{
    return pBlock->nCommand == LEXA_CMD_VERIFY ? LEXA_VERIFY_CORRECT : LEXA_DONE;
}

void SLfchcnv(const char* pSrc, int16_t nLen, char* pDst, uint16_t, int)
{
    if (nLen > 0 && pSrc != pDst)
        std::memmove(pDst, pSrc, size_t(nLen));
    if (nLen >= 0)
        pDst[nLen] = 0;
}
}
