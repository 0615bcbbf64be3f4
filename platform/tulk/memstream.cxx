/*
 * Backs a stream with one realloc-grown block, so that the base class's reads and writes become
 * copies at mnDevPos. The base sets that position through SeekPos, then calls GetData or PutData,
 * which move it on. PutData and SetStreamSize go through Reserve before they touch the block, and
 * a refused growth leaves the old data and size in place.
 */
#include <tulk/stream.hxx>

#include <algorithm>
#include <cstdlib>
#include <cstring>

QelMemoryStream::QelMemoryStream(uint32_t nInitSize, uint32_t nResize) : mnResize(nResize ? nResize : 64)
{
    // Memory is its own buffer.
    SetBufferSize(0);
    if (nInitSize)
        Reserve(nInitSize);
}

QelMemoryStream::~QelMemoryStream()
{
    std::free(mpData);
}

bool QelMemoryStream::Reserve(uint64_t nSize)
{
    if (nSize <= mnCapacity)
        return true;
    uint64_t nLimit = mnMaxSize ? mnMaxSize : 0xFFFFFFFEull;
    if (nSize > nLimit)
        return false;
    // Growing by half keeps repeated small writes from reallocating each time: with 512 bytes and
    // a step of 64, a write ending at 513 gives 768.
    uint64_t nNew = mnCapacity + std::max<uint64_t>(mnResize, mnCapacity / 2);
    if (nNew < nSize)
        nNew = nSize;
    if (nNew > nLimit)
        nNew = nLimit;
    void* p = std::realloc(mpData, static_cast<size_t>(nNew));
    if (!p)
        return false;
    mpData = static_cast<uint8_t*>(p);
    mnCapacity = static_cast<uint32_t>(nNew);
    return true;
}

bool QelMemoryStream::SetStreamSize(uint32_t nSize)
{
    Flush();
    if (!Reserve(nSize))
    {
        SetError(STREAM_ERROR_OUTOFMEMORY);
        return false;
    }
    if (nSize > mnSize)
        std::memset(mpData + mnSize, 0, nSize - mnSize);
    mnSize = nSize;
    return true;
}

uint32_t QelMemoryStream::GetData(void* pData, uint32_t nSize)
{
    if (mnDevPos >= mnSize)
        return 0;
    uint32_t n = std::min(nSize, mnSize - mnDevPos);
    std::memcpy(pData, mpData + mnDevPos, n);
    mnDevPos += n;
    return n;
}

uint32_t QelMemoryStream::PutData(const void* pData, uint32_t nSize)
{
    uint64_t nEnd = static_cast<uint64_t>(mnDevPos) + nSize;
    if (!Reserve(nEnd))
    {
        SetError(STREAM_ERROR_OUTOFMEMORY);
        return 0;
    }
    // A seek past the end leaves a gap of unset bytes, cleared here before they count as data.
    if (mnDevPos > mnSize)
        std::memset(mpData + mnSize, 0, mnDevPos - mnSize);
    if (nSize)
        std::memcpy(mpData + mnDevPos, pData, nSize);
    mnDevPos = static_cast<uint32_t>(nEnd);
    if (mnDevPos > mnSize)
        mnSize = mnDevPos;
    return nSize;
}

uint32_t QelMemoryStream::SeekPos(uint32_t nPos)
{
    mnDevPos = nPos == STREAM_SEEK_TO_END ? mnSize : nPos;
    return mnDevPos;
}
