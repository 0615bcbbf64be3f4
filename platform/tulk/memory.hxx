#ifndef TULK_MEMORY_HXX
#define TULK_MEMORY_HXX

#include <cstdint>

constexpr uint16_t QELMEM_ZEROFILL = 0x0001;

// A block of nSize bytes (0 gives a valid, empty block), zero-filled with QELMEM_ZEROFILL; null
// when no memory is left. QelMemFree accepts null.
void* QelMemAlloc(uint32_t nSize, uint16_t nFlags = 0);
void QelMemFree(void* p);

#endif
