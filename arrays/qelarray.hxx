// Small growable arrays of plain values: 16-bit counts and positions, an 8-bit growth
// step, storage that grows and shrinks in whole multiples of the step.
#ifndef ARRAYS_QELARRAY_HXX
#define ARRAYS_QELARRAY_HXX

#include <cstdint>

class String;

// Position answered when an element is not found; also the bound on the element count.
constexpr uint16_t QELARRAY_NOTFOUND = 0xFFFF;

// Elements are copied bit for bit. The storage comes from the C allocator (malloc), which
// is also what InitData expects of a block it adopts.
template <typename T>
class QelArray
{
public:
    using FnForEach = unsigned char (*)(const T& rElem, void* pData);

    QelArray(uint8_t nInit = 0, uint8_t nGrowStep = 1);
    ~QelArray();
    QelArray(const QelArray&) = delete;
    QelArray& operator=(const QelArray&) = delete;

    void _grow(uint16_t nNewCapacity);
    void Insert(const T& rElem, uint16_t nPos);
    void Insert(const T* pSource, uint16_t nLen, uint16_t nPos);
    void Remove(uint16_t nPos, uint16_t nLen = 1);
    void _ForEach(uint16_t nStart, uint16_t nEnd, FnForEach fnCall, void* pData = nullptr);
    void InitData(T* pStorage, uint16_t nLen);

    uint16_t Count() const { return nCount; }
    uint8_t GetFree() const { return nFree; }
    uint8_t GetStep() const { return nStep; }
    uint32_t GetCapacity() const { return uint32_t(nCount) + nFree; }
    const T* GetData() const { return pData; }
    // The caller keeps the position below Count().
    T& operator[](uint16_t nPos) const { return pData[nPos]; }
    T& GetObject(uint16_t nPos) const { return pData[nPos]; }

protected:
    // The block of the new capacity with the elements in use; false when out of memory.
    bool Realloc(uint16_t nNewCapacity);

    T* pData;
    uint8_t nFree;
    uint8_t nStep;
    uint16_t nCount;
};

extern template class QelArray<void*>;
extern template class QelArray<unsigned char>;
extern template class QelArray<uint32_t>;
extern template class QelArray<uint16_t>;
extern template class QelArray<int32_t>;
extern template class QelArray<int16_t>;
extern template class QelArray<String*>;

class QelPtrarr : public QelArray<void*>
{
public:
    using QelArray<void*>::QelArray;
    uint16_t GetPos(void* const& rElem) const;
};

class QelBools : public QelArray<unsigned char>
{
public:
    using QelArray<unsigned char>::QelArray;
};

class QelULongs : public QelArray<uint32_t>
{
public:
    using QelArray<uint32_t>::QelArray;
};

class QelUShorts : public QelArray<uint16_t>
{
public:
    using QelArray<uint16_t>::QelArray;
};

class QelLongs : public QelArray<int32_t>
{
public:
    using QelArray<int32_t>::QelArray;
};

class QelShorts : public QelArray<int16_t>
{
public:
    using QelArray<int16_t>::QelArray;
};

// A list of String pointers; it owns the strings only through DeleteAndDestroy.
class QelStrings : public QelArray<String*>
{
public:
    using QelArray<String*>::QelArray;
    uint16_t GetPos(String* const& rElem) const;
    void DeleteAndDestroy(uint16_t nPos, uint16_t nLen = 1);
};

class QelStringsDtor : public QelArray<String*>
{
public:
    using QelArray<String*>::QelArray;
    uint16_t GetPos(String* const& rElem) const;
    void DeleteAndDestroy(uint16_t nPos, uint16_t nLen = 1);
};

#endif
