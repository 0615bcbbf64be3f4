#include "giflzw.hxx"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <new>

#include <imagein/importentry.hxx>
#include <tulk/stream.hxx>

namespace
{
constexpr std::array<uint8_t, GIFLZW_FRAME_ROOTS> MakeRoots()
{
    std::array<uint8_t, GIFLZW_FRAME_ROOTS> a{};
    for (size_t i = 0; i < a.size(); i++)
        a[i] = static_cast<uint8_t>(i);
    return a;
}
// A literal is below the clear code, at most 2047: its string is its low 8 bits.
constexpr std::array<uint8_t, GIFLZW_FRAME_ROOTS> aRoots = MakeRoots();

// Each word is loaded whole before it is stored: the word read may reach into the bytes being
// written, beyond the string that is wanted from it.
inline void Copy8(uint8_t* pTo, const uint8_t* pFrom)
{
    uint64_t nWord;
    std::memcpy(&nWord, pFrom, 8);
    std::memcpy(pTo, &nWord, 8);
}

// The first nLength bytes of pFrom, 16 at a time: up to 15 bytes past pTo + nLength are
// written too. pFrom + nLength must not lie beyond pTo.
inline void CopyLong(uint8_t* pTo, const uint8_t* pFrom, uint32_t nLength)
{
    for (uint32_t i = 0; i < nLength; i += 16)
    {
        uint8_t aChunk[16];
        std::memcpy(aChunk, pFrom + i, 16);
        std::memcpy(pTo + i, aChunk, 16);
    }
}
}

GIFLZWDecompressor::GIFLZWDecompressor()
    : nStreamSize(0), pStream(nullptr), pTable(new (std::nothrow) GIFLZWString[TABLE_SIZE]), nTableSize(0),
      nClearCode(0), nEOICode(0), nCodeSize(0), bEOIFound(true), nPrevLength(0), nInputBitsReqSize(0),
      // Room for a word read at the last bytes of a block.
      pBlockBuf(new (std::nothrow) uint8_t[256 + 8]), nBlockBufSize(0), nBlockBufPos(0), nInputBitsBuf(0),
      nInputBitsBufSize(0), pFrame(nullptr), nFrameSize(0), nFrameFill(0), nFrameDelivered(0)
{
}

GIFLZWDecompressor::~GIFLZWDecompressor()
{
    delete[] pTable;
    delete[] pBlockBuf;
}

void GIFLZWDecompressor::StartDecompression(QelStream& rStream, uint32_t nSize)
{
    // Without its buffers the decoder delivers nothing, which fails the image's first row.
    if (pTable == nullptr || pBlockBuf == nullptr)
        return;
    pStream = &rStream;
    nStreamSize = nSize;
    bEOIFound = false;
    pFrame = nullptr;
    nFrameSize = 0;
    nFrameFill = 0;
    nFrameDelivered = 0;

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
    nPrevLength = 0;
    // The roots' strings lie before the frame, one byte each.
    for (uint16_t i = 0; i < nTableSize; i++)
        pTable[i] = GIFLZWString{int32_t(i) - int32_t(GIFLZW_FRAME_ROOTS), 1};
}

void GIFLZWDecompressor::SetFrame(uint8_t* pTo, uint32_t nSize)
{
    pFrame = pTo;
    nFrameSize = nSize;
    PlaceRoots();
}

void GIFLZWDecompressor::PlaceRoots()
{
    std::memcpy(pFrame - GIFLZW_FRAME_ROOTS, aRoots.data(), aRoots.size());
}

uint32_t GIFLZWDecompressor::Decompress(uint16_t* pTarget, uint32_t nCount)
{
    if (pStream == nullptr)
        return 0;
    if (pFrame == nullptr || (!aOwnFrame.empty() && pFrame == aOwnFrame.data() + GIFLZW_FRAME_ROOTS))
    {
        bool bFirst = pFrame == nullptr;
        uint64_t nNeeded = GIFLZW_FRAME_ROOTS + uint64_t(nFrameDelivered) + nCount + GIFLZW_FRAME_SLACK;
        if (nNeeded > aOwnFrame.size())
        {
            nNeeded = std::min<uint64_t>(std::max<uint64_t>(nNeeded, uint64_t(aOwnFrame.size()) * 2), 0xFFFFFFFFu);
            aOwnFrame.resize(static_cast<size_t>(nNeeded));
        }
        pFrame = aOwnFrame.data() + GIFLZW_FRAME_ROOTS;
        nFrameSize = static_cast<uint32_t>(aOwnFrame.size() - GIFLZW_FRAME_ROOTS - GIFLZW_FRAME_SLACK);
        if (bFirst)
            PlaceRoots();
    }
    uint32_t nStart = nFrameDelivered;
    uint32_t nDelivered = Deliver(nCount);
    for (uint32_t i = 0; i < nDelivered; i++)
        pTarget[i] = pFrame[nStart + i];
    return nDelivered;
}

uint32_t GIFLZWDecompressor::DecompressFrame(uint32_t nCount)
{
    if (pStream == nullptr || pFrame == nullptr)
        return 0;
    return Deliver(nCount);
}

uint32_t GIFLZWDecompressor::Deliver(uint32_t nCount)
{
    // An error in the stream delivers nothing more, not even what was decoded before it.
    if (ImportStreamFailed(*pStream))
        return 0;
    uint32_t nEnd = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(nFrameDelivered) + nCount, nFrameSize));
    uint32_t nReach = nFrameFill >= nEnd || bEOIFound ? std::min(nFrameFill, nEnd) : DecodeUntil(nEnd);
    uint32_t nDelivered = nReach - nFrameDelivered;
    nFrameDelivered = nReach;
    return nDelivered;
}

uint32_t GIFLZWDecompressor::DecodeUntil(uint32_t nEnd)
{
    // What changes with every code lives in locals while the codes are decoded, as few as can
    // be, so that they all stay in registers.
    uint8_t* const pOut = pFrame;
    GIFLZWString* const pStrings = pTable;
    const uint32_t nClear = nClearCode;
    uint64_t nBits = nInputBitsBuf;
    uint32_t nBitCount = nInputBitsBufSize;
    uint32_t nSize = nCodeSize;
    uint32_t nMask = (1u << nSize) - 1;
    uint32_t nNext = nTableSize;
    uint32_t nPrevLen = nPrevLength;
    uint8_t* pFill = pOut + nFrameFill;
    uint8_t* pStop = pOut + nEnd;
    uint8_t* pLast = pFill;
    const uint8_t* pIn = pBlockBuf + nBlockBufPos;
    const uint8_t* pInEnd = pBlockBuf + nBlockBufSize;
    bool bFailed = false;

    while (pFill < pStop)
    {
        if (nBitCount < nSize)
        {
            if (pIn + 8 <= pInEnd) [[likely]]
            {
                // Seven bytes or so at once; the bits of a byte taken only in part come again,
                // the same, with the next load.
                uint64_t nWord;
                std::memcpy(&nWord, pIn, 8);
                nBits |= nWord << nBitCount;
                pIn += (63 - nBitCount) >> 3;
                nBitCount |= 56;
            }
            else
            {
                bool bEnd = false;
                do
                {
                    if (pIn >= pInEnd)
                    {
                        // The only place where the stream is read, so the only place where its
                        // error can appear; a code whose bits are complete is still decoded,
                        // and it is the last.
                        nBlockBufPos = static_cast<uint8_t>(pIn - pBlockBuf);
                        bool bMore = FetchBlock();
                        pIn = pBlockBuf + nBlockBufPos;
                        pInEnd = pBlockBuf + nBlockBufSize;
                        if (ImportStreamFailed(*pStream))
                        {
                            bFailed = true;
                            pStop = pFill;
                        }
                        if (!bMore)
                        {
                            bEnd = true;
                            break;
                        }
                    }
                    nBits |= uint64_t(*pIn++) << nBitCount;
                    nBitCount += 8;
                } while (nBitCount < nSize);
                if (bEnd)
                {
                    bEOIFound = true;
                    break;
                }
            }
        }
        uint32_t nCode = static_cast<uint32_t>(nBits) & nMask;
        nBits >>= nSize;
        nBitCount -= nSize;

        // Literals and the table's codes decode alike (a literal is a root entry), so only the
        // clear code, the end code and codes from the next free one on take the branch. The
        // subtraction is unsigned: literals wrap round to large values.
        uint32_t nLength;
        if (nCode - nClear < 2 || nCode >= nNext) [[unlikely]]
        {
            if (nCode == nClear)
            {
                nNext = nEOICode + 1;
                nSize = nInputBitsReqSize + 1u;
                nMask = (1u << nSize) - 1;
                nPrevLen = 0;
                continue;
            }
            // What is left to decode is the code being defined right now (KwKwK); the end
            // code, codes above it and KwKwK without a previous code end the data.
            if (nCode != nNext || nPrevLen == 0)
            {
                bEOIFound = true;
                break;
            }
            // The previous string, which ends right here, and its own first byte.
            nLength = nPrevLen + 1;
            CopyLong(pFill, pFill - nPrevLen, nPrevLen);
            pFill[nPrevLen] = pFill[-int32_t(nPrevLen)];
        }
        else
        {
            GIFLZWString aString = pStrings[nCode];
            nLength = aString.nLength;
            if (nLength <= 8) [[likely]]
                Copy8(pFill, pOut + aString.nStart);
            else
                CopyLong(pFill, pOut + aString.nStart, nLength);
        }

        // Every code after the first of a run defines the string before it plus its own first
        // byte: in the frame, the previous string and the byte that follows it.
        if (nPrevLen != 0 && nNext < TABLE_SIZE) [[likely]]
        {
            pStrings[nNext] = GIFLZWString{int32_t(pFill - pOut) - int32_t(nPrevLen), nPrevLen + 1};
            nNext++;
            if (nNext == nMask + 1 && nNext < TABLE_SIZE) [[unlikely]]
            {
                nSize++;
                nMask = (1u << nSize) - 1;
            }
        }
        // Each entry is one byte longer than an earlier one at most, so no string exceeds
        // 4094 bytes, and the slack behind the frame holds the last one.
        assert(nLength < TABLE_SIZE);
        pLast = pFill;
        nPrevLen = nLength;
        pFill += nLength;
    }

    nInputBitsBuf = nBits;
    nInputBitsBufSize = nBitCount;
    nCodeSize = static_cast<uint16_t>(nSize);
    nTableSize = static_cast<uint16_t>(nNext);
    nPrevLength = nPrevLen;
    nBlockBufPos = static_cast<uint8_t>(pIn - pBlockBuf);
    nFrameFill = static_cast<uint32_t>(pFill - pOut);
    // After a stream error a string that runs past the pixels asked for is not delivered at
    // all: none of it would have been there for the next call either.
    if (bFailed && nFrameFill > nEnd)
        return std::max(static_cast<uint32_t>(pLast - pOut), nFrameDelivered);
    return std::min(nFrameFill, nEnd);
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
