/*
 * Wraps the C heap, asking for 1 byte on size 0, as malloc(0) may answer null.
 */
#include <tulk/memory.hxx>

#include <cstdlib>

void* QelMemAlloc(uint32_t nSize, uint16_t nFlags)
{
    size_t n = nSize ? nSize : 1;
    return (nFlags & QELMEM_ZEROFILL) ? std::calloc(1, n) : std::malloc(n);
}

void QelMemFree(void* p)
{
    std::free(p);
}
