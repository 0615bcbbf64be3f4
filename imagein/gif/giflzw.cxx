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
    if (pStream == nullptr)
        return 0;
    uint32_t nWritten = 0;
    for (;;)
    {
        if (ImportStreamFailed(*pStream))
            return nWritten;
        uint32_t nTake = std::min<uint32_t>(nCount - nWritten, nOutBufDataLen);
        const uint8_t* pSource = pOutBufData;
        uint16_t* pDest = pTarget + nWritten;
        for (uint32_t i = 0; i < nTake; i++)
            pDest[i] = pSource[i];
        pOutBufData += nTake;
        nOutBufDataLen = static_cast<uint16_t>(nOutBufDataLen - nTake);
        nWritten += nTake;
        if (nWritten == nCount || bEOIFound)
            return nWritten;
        nWritten += ProcessOneCode(pTarget + nWritten, nCount - nWritten);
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

uint32_t GIFLZWDecompressor::ProcessOneCode(uint16_t* pDirect, uint32_t nRoom)
{
    while (nInputBitsBufSize < nCodeSize)
    {
        if (nBlockBufPos >= nBlockBufSize && !FetchBlock())
        {
            bEOIFound = true;
            return 0;
        }
        nInputBitsBuf |= uint32_t(pBlockBuf[nBlockBufPos++]) << nInputBitsBufSize;
        nInputBitsBufSize += 8;
    }

    uint16_t nCode = static_cast<uint16_t>(nInputBitsBuf & ((1u << nCodeSize) - 1));
    nInputBitsBuf >>= nCodeSize;
    nInputBitsBufSize -= nCodeSize;

    if (nCode < nClearCode)
    {
        if (nOldCode != NO_CODE)
            AddToTable(nOldCode, nCode);
    }
    else if (nCode == nClearCode)
    {
        nTableSize = nEOICode + 1;
        nCodeSize = nInputBitsReqSize + 1;
        nOldCode = NO_CODE;
        nOutBufDataLen = 0;
        return 0;
    }
    else if (nCode == nEOICode || nCode > nTableSize || (nCode == nTableSize && nOldCode == NO_CODE))
    {
        bEOIFound = true;
        return 0;
    }
    else if (nCode == nTableSize)
    {
        AddToTable(nOldCode, nOldCode);
    }
    else if (nOldCode != NO_CODE)
    {
        AddToTable(nOldCode, nCode);
    }

    nOldCode = nCode;
    // Each table entry is one byte longer than an earlier one at most, so no string exceeds
    // 4094 bytes and the stack never overflows.
    uint16_t nLength = pTable[nCode].nLength;
    assert(nLength <= TABLE_SIZE);
    uint16_t nEntry = nCode;
    if (nLength <= nRoom)
    {
        for (uint16_t* pDest = pDirect + nLength; pDest != pDirect;)
        {
            *--pDest = pTable[nEntry].nData;
            nEntry = pTable[nEntry].nPrefix;
        }
        return nLength;
    }
    uint8_t* pStack = pOutBuf + TABLE_SIZE;
    for (uint16_t i = 0; i < nLength; i++)
    {
        *--pStack = pTable[nEntry].nData;
        nEntry = pTable[nEntry].nPrefix;
    }
    nOutBufDataLen = nLength;
    pOutBufData = pStack;
    return 0;
}

void GIFLZWDecompressor::AddToTable(uint16_t nPrefixCode, uint16_t nCode)
{
    if (nTableSize >= TABLE_SIZE)
        return;
    assert(nPrefixCode < nTableSize && nCode <= nTableSize);
    GIFLZWTableEntry& rEntry = pTable[nTableSize];
    rEntry.nPrefix = nPrefixCode;
    rEntry.nFirstData = pTable[nPrefixCode].nFirstData;
    rEntry.nData = pTable[nCode].nFirstData;
    rEntry.nLength = static_cast<uint16_t>(pTable[nPrefixCode].nLength + 1);
    nTableSize++;
    if (nTableSize == (1u << nCodeSize) && nTableSize < TABLE_SIZE)
        nCodeSize++;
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
