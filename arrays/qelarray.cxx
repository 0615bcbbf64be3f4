#include <arrays/qelarray.hxx>

#include <tulk/string.hxx>

#include <cstdlib>
#include <cstring>

namespace
{
// The largest element count; 0xFFFF stays free to mean "not found".
constexpr uint32_t MAX_COUNT = 0xFFFE;
constexpr uint32_t MAX_CAPACITY = 0xFFFF;

// Smallest multiple of the step that is strictly greater than nAbove, kept in 16 bits.
// A step of 0 (an array built with (0, 0)) grows one slot at a time instead of dividing
// by zero.
uint32_t StepCapacity(uint8_t nStep, uint32_t nAbove)
{
    uint32_t nUnit = nStep ? nStep : 1;
    uint32_t nCap = nUnit * (nAbove / nUnit + 1);
    return nCap > MAX_CAPACITY ? MAX_CAPACITY : nCap;
}
}

template <typename T>
QelArray<T>::QelArray(uint8_t nInit, uint8_t nGrowStep)
    : pData(nullptr), nFree(nInit), nStep(nGrowStep ? nGrowStep : nInit), nCount(0)
{
    if (nInit)
    {
        pData = static_cast<T*>(std::malloc(sizeof(T) * nInit));
        if (!pData)
            nFree = 0;
    }
}

template <typename T>
QelArray<T>::~QelArray()
{
    std::free(pData);
}

template <typename T>
void QelArray<T>::_grow(uint16_t nNewCapacity)
{
    Realloc(nNewCapacity);
}

template <typename T>
bool QelArray<T>::Realloc(uint16_t nNewCapacity)
{
    // Never drop elements in use: a block smaller than the count is not made.
    if (nNewCapacity < nCount)
        return false;
    T* pNew = nullptr;
    if (nNewCapacity)
    {
        pNew = static_cast<T*>(std::malloc(sizeof(T) * nNewCapacity));
        if (!pNew)
            return false;
        if (nCount)
            std::memcpy(pNew, pData, sizeof(T) * nCount);
    }
    std::free(pData);
    pData = pNew;
    nFree = uint8_t((nNewCapacity - nCount) & 0xFF);
    return true;
}

template <typename T>
void QelArray<T>::Insert(const T& rElem, uint16_t nPos)
{
    // Copy first: the element may live inside the storage that a growth releases.
    T aCopy = rElem;
    Insert(&aCopy, 1, nPos);
}

template <typename T>
void QelArray<T>::Insert(const T* pSource, uint16_t nLen, uint16_t nPos)
{
    if (nLen == 0 || uint32_t(nCount) + nLen > MAX_COUNT)
        return;
    if (nPos > nCount)
        nPos = nCount;
    bool bGrown = false;
    uint32_t nCap = 0;
    if (nLen > nFree)
    {
        nCap = StepCapacity(nStep, uint32_t(nCount) + nLen - 1);
        if (!Realloc(uint16_t(nCap)))
            return; // out of memory: the array stays as it was
        bGrown = true;
    }
    if (pData && nPos < nCount)
        std::memmove(pData + nPos + nLen, pData + nPos, sizeof(T) * (nCount - nPos));
    if (pSource)
        std::memcpy(pData + nPos, pSource, sizeof(T) * nLen);
    else
        std::memset(static_cast<void*>(pData + nPos), 0, sizeof(T) * nLen);
    nCount = uint16_t(nCount + nLen);
    if (bGrown)
        nFree = uint8_t((nCap - nCount) & 0xFF);
    else
        nFree = uint8_t(nFree - nLen);
}

template <typename T>
void QelArray<T>::Remove(uint16_t nPos, uint16_t nLen)
{
    if (nLen == 0 || nPos >= nCount)
        return;
    if (nLen > nCount - nPos)
        nLen = uint16_t(nCount - nPos);
    if (pData && nPos + 1 < nCount)
        std::memmove(pData + nPos, pData + nPos + nLen, sizeof(T) * (nCount - nPos - nLen));
    nCount = uint16_t(nCount - nLen);
    // The difference is taken in 16 bits on purpose: when the constructor left more free
    // slots than one step, it wraps and the array does not shrink.
    uint16_t nRoom = uint16_t(uint16_t(nStep) - uint16_t(nFree));
    if (nLen > nRoom)
        _grow(uint16_t(StepCapacity(nStep, nCount)));
    else
        nFree = uint8_t(nFree + nLen);
}

template <typename T>
void QelArray<T>::_ForEach(uint16_t nStart, uint16_t nEnd, FnForEach fnCall, void* pUser)
{
    if (!fnCall || nStart >= nEnd || nEnd > nCount)
        return;
    for (uint16_t n = nStart; n < nEnd; ++n)
        if (!fnCall(pData[n], pUser))
            break;
}

template <typename T>
void QelArray<T>::InitData(T* pStorage, uint16_t nLen)
{
    if (pStorage == pData)
        return;
    std::free(pData);
    pData = pStorage;
    nCount = pStorage ? nLen : 0;
    nFree = 0;
}

template class QelArray<void*>;
template class QelArray<unsigned char>;
template class QelArray<uint32_t>;
template class QelArray<uint16_t>;
template class QelArray<int32_t>;
template class QelArray<int16_t>;
template class QelArray<String*>;

namespace
{
template <typename T>
uint16_t FindPos(const T* pData, uint16_t nCount, const T& rElem)
{
    for (uint16_t n = 0; n < nCount; ++n)
        if (pData[n] == rElem)
            return n;
    return QELARRAY_NOTFOUND;
}

void DestroyStrings(QelArray<String*>& rList, uint16_t nPos, uint16_t nLen)
{
    if (nLen == 0 || nPos >= rList.Count())
        return;
    if (nLen > rList.Count() - nPos)
        nLen = uint16_t(rList.Count() - nPos);
    for (uint16_t n = nPos; n < nPos + nLen; ++n)
        delete rList[n];
    rList.Remove(nPos, nLen);
}
}

uint16_t QelPtrarr::GetPos(void* const& rElem) const
{
    return FindPos(pData, nCount, rElem);
}

uint16_t QelStrings::GetPos(String* const& rElem) const
{
    return FindPos(pData, nCount, rElem);
}

void QelStrings::DeleteAndDestroy(uint16_t nPos, uint16_t nLen)
{
    DestroyStrings(*this, nPos, nLen);
}

uint16_t QelStringsDtor::GetPos(String* const& rElem) const
{
    return FindPos(pData, nCount, rElem);
}

void QelStringsDtor::DeleteAndDestroy(uint16_t nPos, uint16_t nLen)
{
    DestroyStrings(*this, nPos, nLen);
}
