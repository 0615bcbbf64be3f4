#include "giflzw.hxx"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include <imagein/importentry.hxx>
#include <tulk/stream.hxx>

GIFLZWDecompressor::GIFLZWDecompressor()
    : nStreamSize(0), pStream(nullptr), pTable(new (std::nothrow) GIFLZWTableEntry[TABLE_SIZE]()),
      nTableSize(0), nClearCode(0), nEOICode(0), nCodeSize(0), bEOIFound(true), nOldCode(NO_CODE),
      pOutBuf(new (std::nothrow) uint8_t[TABLE_SIZE]), pOutBufData(nullptr), nOutBufDataLen(0),
      nInputBitsReqSize(0), pBlockBuf(new (std::nothrow) uint8_t[256]), nBlockBufSize(0),
      nBlockBufPos(0), nInputBitsBuf(0), nInputBitsBufSize(0)
{
}

GIFLZWDecompressor::~GIFLZWDecompressor()
{
    delete[] pTable;
    delete[] pOutBuf;
    delete[] pBlockBuf;
}

void GIFLZWDecompressor::StartDecompression(QelStream& rStream, uint32_t nSize)
{
    // Without its buffers the decoder delivers nothing, which fails the image's first row.
    if (pTable == nullptr || pOutBuf == nullptr || pBlockBuf == nullptr)
        return;
    pStream = &rStream;
    nStreamSize = nSize;
    bEOIFound = false;
    nOutBufDataLen = 0;
    pOutBufData = pOutBuf + TABLE_SIZE;

    uint8_t nMinCodeSize = 0;
    uint8_t nFirstBlockSize = 0;
    rStream >> nMinCodeSize >> nFirstBlockSize;
    if (ImportStreamFailed(rStream))
        nFirstBlockSize = 0;
    nInputBitsReqSize = nMinCodeSize;
    nBlockBufSize = static_cast<uint8_t>(rStream.Read(pBlockBuf, nFirstBlockSize));
    nBlockBufPos = 0;
    nInputBitsBuf = 0;
    nInputBitsBufSize = 0;

    // A clear code of 2^12 or more could never be sent in 12-bit codes.
    if (nInputBitsReqSize > 11)
    {
        bEOIFound = true;
        return;
    }
    nClearCode = static_cast<uint16_t>(1u << nInputBitsReqSize);
    nEOICode = nClearCode + 1;
    nTableSize = nEOICode + 1;
    nCodeSize = nInputBitsReqSize + 1;
    nOldCode = NO_CODE;
    for (uint16_t i = 0; i < nTableSize; i++)
    {
        pTable[i].nPrefix = GIFLZW_NO_ENTRY;
        pTable[i].nFirstData = static_cast<uint8_t>(i);
        pTable[i].nData = static_cast<uint8_t>(i);
        pTable[i].nLength = 1;
    }
}

uint32_t GIFLZWDecompressor::Decompress(uint16_t* pTarget, uint32_t nCount)
{
    if (pStream == nullptr || ImportStreamFailed(*pStream))
        return 0;
    uint32_t nWritten = TakePending(pTarget, nCount);
    if (nWritten == nCount || bEOIFound)
        return nWritten;

    // The state that changes with every code lives in locals while the codes are decoded.
    CodeState aState{nInputBitsBuf, nInputBitsBufSize, nCodeSize, nTableSize, nOldCode,
                     nBlockBufPos, nBlockBufSize, false, false};
    while (nWritten < nCount)
    {
        nWritten += ProcessOneCode(aState, pTarget + nWritten, nCount - nWritten);
        if (aState.bStop)
            break;
    }
    // A string too long for the room went onto the stack; its head fills the room.
    if (nOutBufDataLen != 0 && !aState.bStreamFailed)
        nWritten += TakePending(pTarget + nWritten, nCount - nWritten);
    nInputBitsBuf = aState.nBits;
    nInputBitsBufSize = static_cast<uint16_t>(aState.nBitCount);
    nCodeSize = static_cast<uint16_t>(aState.nCodeSize);
    nTableSize = static_cast<uint16_t>(aState.nNextFree);
    nOldCode = static_cast<uint16_t>(aState.nPrev);
    nBlockBufPos = static_cast<uint8_t>(aState.nBlockPos);
    return nWritten;
}

inline uint32_t GIFLZWDecompressor::ProcessOneCode(CodeState& r, uint16_t* pDirect, uint32_t nRoom)
{
    while (r.nBitCount < r.nCodeSize)
    {
        if (r.nBlockPos >= r.nBlockSize)
        {
            // The only place where the stream is read, so the only place where its error
            // can appear; a code whose bits are complete is still delivered.
            nBlockBufPos = static_cast<uint8_t>(r.nBlockPos);
            bool bMore = FetchBlock();
            r.nBlockPos = nBlockBufPos;
            r.nBlockSize = nBlockBufSize;
            r.bStreamFailed = ImportStreamFailed(*pStream);
            r.bStop = r.bStreamFailed;
            if (!bMore)
            {
                bEOIFound = true;
                r.bStop = true;
                return 0;
            }
        }
        r.nBits |= uint32_t(pBlockBuf[r.nBlockPos++]) << r.nBitCount;
        r.nBitCount += 8;
    }
    uint32_t nCode = r.nBits & ((1u << r.nCodeSize) - 1);
    r.nBits >>= r.nCodeSize;
    r.nBitCount -= r.nCodeSize;

    // Literals and the table's codes decode alike (a literal is a root entry), so only the
    // clear code, the end code and codes from the next free one on take the branch. The
    // subtraction is unsigned: literals wrap round to large values.
    if (nCode - nClearCode < 2 || nCode >= r.nNextFree)
    {
        if (nCode == nClearCode)
        {
            r.nNextFree = nEOICode + 1;
            r.nCodeSize = nInputBitsReqSize + 1;
            r.nPrev = NO_CODE;
            return 0;
        }
        // What is left to decode is the code being defined right now (KwKwK); the end
        // code, codes above it and KwKwK without a previous code end the data.
        if (nCode != r.nNextFree || r.nPrev == NO_CODE)
        {
            bEOIFound = true;
            r.bStop = true;
            return 0;
        }
    }
    // Every code after the first of a run defines the string before it plus its own first
    // byte; the code being defined right now (KwKwK) is handled by AddToTable.
    if (r.nPrev != NO_CODE)
        AddToTable(r, r.nPrev, nCode);
    r.nPrev = nCode;

    // Each entry is one byte longer than an earlier one at most, so no string exceeds
    // 4094 bytes and the stack never overflows.
    uint32_t nLength = pTable[nCode].nLength;
    assert(nLength <= TABLE_SIZE);
    if (nLength <= nRoom)
    {
        WriteString(nCode, pDirect + nLength, nLength);
        return nLength;
    }
    uint8_t* pStack = pOutBuf + TABLE_SIZE;
    uint32_t nEntry = nCode;
    for (uint32_t i = 0; i < nLength; i++)
    {
        *--pStack = pTable[nEntry].nData;
        nEntry = pTable[nEntry].nPrefix;
    }
    pOutBufData = pStack;
    nOutBufDataLen = static_cast<uint16_t>(nLength);
    r.bStop = true;
    return 0;
}

inline void GIFLZWDecompressor::AddToTable(CodeState& r, uint32_t nPrefixCode, uint32_t nCode)
{
    if (r.nNextFree >= TABLE_SIZE)
        return;
    assert(nPrefixCode < r.nNextFree && nCode <= r.nNextFree);
    GIFLZWTableEntry& rEntry = pTable[r.nNextFree];
    const GIFLZWTableEntry& rPrefix = pTable[nPrefixCode];
    rEntry.nPrefix = static_cast<uint16_t>(nPrefixCode);
    rEntry.nFirstData = rPrefix.nFirstData;
    rEntry.nLength = static_cast<uint16_t>(rPrefix.nLength + 1);
    // The new entry's first byte is set first: when nCode is the entry being defined, its
    // first byte is the prefix's, and that is the byte the new string ends with.
    rEntry.nData = pTable[nCode].nFirstData;
    r.nNextFree++;
    if (r.nNextFree == (1u << r.nCodeSize) && r.nNextFree < TABLE_SIZE)
        r.nCodeSize++;
}

uint32_t GIFLZWDecompressor::TakePending(uint16_t* pTarget, uint32_t nCount)
{
    uint32_t nTake = std::min<uint32_t>(nCount, nOutBufDataLen);
    for (uint32_t i = 0; i < nTake; i++)
        pTarget[i] = pOutBufData[i];
    pOutBufData += nTake;
    nOutBufDataLen = static_cast<uint16_t>(nOutBufDataLen - nTake);
    return nTake;
}

void GIFLZWDecompressor::WriteString(uint32_t nCode, uint16_t* pEnd, uint32_t nLength) const
{
    // Following the prefix links gives the bytes from the last to the first.
    uint32_t nEntry = nCode;
    for (uint16_t* pDest = pEnd; pDest != pEnd - nLength;)
    {
        *--pDest = pTable[nEntry].nData;
        nEntry = pTable[nEntry].nPrefix;
    }
}

bool GIFLZWDecompressor::FetchBlock()
{
    if (nBlockBufSize != 0)
    {
        uint8_t nSize = 0;
        *pStream >> nSize;
        if (ImportStreamFailed(*pStream))
            nSize = 0;
        nBlockBufSize = nSize;
        if (nBlockBufSize != 0)
            nBlockBufSize = static_cast<uint8_t>(pStream->Read(pBlockBuf, nBlockBufSize));
        nBlockBufPos = 0;
    }
    return nBlockBufSize != 0;
}

bool GIFLZWDecompressor::EndDecompression()
{
    if (pStream == nullptr)
        return false;
    bool bEndReached = false;
    for (;;)
    {
        if (nBlockBufSize == 0 || ImportStreamFailed(*pStream))
            break;
        if (uint64_t(pStream->Tell()) + 1 >= uint64_t(nStreamSize))
        {
            bEndReached = true;
            break;
        }
        uint8_t nSize = 0;
        *pStream >> nSize;
        if (ImportStreamFailed(*pStream))
            nSize = 0;
        nBlockBufSize = nSize;
        if (nBlockBufSize != 0)
            pStream->SeekRel(nBlockBufSize);
    }
    pStream = nullptr;
    return bEndReached;
}
