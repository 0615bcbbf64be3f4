#include "giflzw.hxx"

#include <cassert>
#include <cstring>

#include <imagein/importentry.hxx>
#include <tulk/stream.hxx>

GIFLZWDecompressor::GIFLZWDecompressor()
    : nStreamSize(0), pStream(nullptr), pTable(new GIFLZWTableEntry[TABLE_SIZE]), nTableSize(0),
      nClearCode(0), nEOICode(0), nCodeSize(0), bEOIFound(true), nOldCode(NO_CODE),
      pOutBuf(new uint8_t[TABLE_SIZE]), pOutBufData(pOutBuf + TABLE_SIZE), nOutBufDataLen(0),
      nInputBitsReqSize(0), pBlockBuf(new uint8_t[256]), nBlockBufSize(0), nBlockBufPos(0),
      nInputBitsBuf(0), nInputBitsBufSize(0)
{
    std::memset(pTable, 0, sizeof(GIFLZWTableEntry) * TABLE_SIZE);
}

GIFLZWDecompressor::~GIFLZWDecompressor()
{
    delete[] pTable;
    delete[] pOutBuf;
    delete[] pBlockBuf;
}

void GIFLZWDecompressor::StartDecompression(QelStream& rStream, uint32_t nSize)
{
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
        pTable[i].pPrefix = nullptr;
        pTable[i].pFirst = &pTable[i];
        pTable[i].nData = static_cast<uint8_t>(i);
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
        uint32_t nWanted = nCount - nWritten;
        if (nOutBufDataLen >= nWanted)
        {
            for (uint32_t i = 0; i < nWanted; i++)
                pTarget[nWritten++] = *pOutBufData++;
            nOutBufDataLen = static_cast<uint16_t>(nOutBufDataLen - nWanted);
            return nWritten;
        }
        for (uint16_t i = 0; i < nOutBufDataLen; i++)
            pTarget[nWritten++] = *pOutBufData++;
        nOutBufDataLen = 0;
        if (bEOIFound)
            return nWritten;
        ProcessOneCode();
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

void GIFLZWDecompressor::ProcessOneCode()
{
    while (nInputBitsBufSize < nCodeSize)
    {
        if (nBlockBufPos >= nBlockBufSize && !FetchBlock())
        {
            bEOIFound = true;
            return;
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
        return;
    }
    else if (nCode == nEOICode || nCode > nTableSize || (nCode == nTableSize && nOldCode == NO_CODE))
    {
        bEOIFound = true;
        return;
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
    // 4094 bytes and the stack never underflows.
    pOutBufData = pOutBuf + TABLE_SIZE;
    for (GIFLZWTableEntry* pEntry = &pTable[nCode]; pEntry != nullptr; pEntry = pEntry->pPrefix)
    {
        assert(pOutBufData > pOutBuf);
        *--pOutBufData = pEntry->nData;
        nOutBufDataLen++;
    }
}

void GIFLZWDecompressor::AddToTable(uint16_t nPrefixCode, uint16_t nCode)
{
    if (nTableSize >= TABLE_SIZE)
        return;
    assert(nPrefixCode < nTableSize && nCode <= nTableSize);
    GIFLZWTableEntry& rEntry = pTable[nTableSize];
    rEntry.pPrefix = &pTable[nPrefixCode];
    rEntry.pFirst = pTable[nPrefixCode].pFirst;
    rEntry.nData = pTable[nCode].pFirst->nData;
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
