/*
 * Turns small reads, writes and seeks into fewer device calls through one buffer window shared by
 * both directions. ReadImpl and Write copy while mnPos is inside the window; outside it they call
 * FlushBuffer, then move the window or, for requests of at least a buffer's size, use the device
 * directly. Pending writes must go out before the window moves, since only the buffer holds them.
 * ReadLine sits on ReadImpl, the number operators on Read and Write.
 */
#include <tulk/stream.hxx>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr uint32_t DEFAULT_BUFFER_SIZE = 4096;
    constexpr uint32_t MAX_POS = 0xFFFFFFFE;   // 0xFFFFFFFF is STREAM_SEEK_TO_END
}

QelStream::QelStream() : maBuffer(DEFAULT_BUFFER_SIZE) {}

QelStream::~QelStream() = default;

// Only a real error blocks later codes; a warning is overwritten by whatever comes next.
void QelStream::SetError(ErrCode nError)
{
    if (!IsStreamError(mnError))
        mnError = nError;
}

void QelStream::ResetError()
{
    mnError = ERRCODE_NONE;
}

// Pending bytes are dropped, not written, so call Flush first to keep them. The error, number
// format and access flags stay as they are.
void QelStream::ResetState()
{
    mnPos = 0;
    mnBufStart = 0;
    mnBufFill = 0;
    mbBufDirty = false;
    mnDirtyStart = mnDirtyEnd = 0;
    mbEof = false;
}

void QelStream::DiscardBuffer()
{
    mnBufFill = 0;
    mbBufDirty = false;
    mnDirtyStart = mnDirtyEnd = 0;
}

bool QelStream::FlushBuffer()
{
    if (!mbBufDirty)
        return true;
    // Only the dirty span goes out, to its own device position: with mnBufStart 4096 and dirty
    // bytes [10, 30), 20 bytes are written at 4106.
    uint32_t nLen = mnDirtyEnd - mnDirtyStart;
    SeekPos(mnBufStart + mnDirtyStart);
    uint32_t nDone = PutData(maBuffer.data() + mnDirtyStart, nLen);
    mbBufDirty = false;
    mnDirtyStart = mnDirtyEnd = 0;
    if (nDone != nLen)
    {
        SetError(STREAM_ERROR_WRITE);
        mnBufFill = 0;   // what the buffer shows is no longer what the device holds
        return false;
    }
    return true;
}

// Answers a short count without setting a read error, which lets ReadLine take the end of the data
// as a normal line end; Read adds the error.
uint32_t QelStream::ReadImpl(void* pData, uint32_t nSize)
{
    uint8_t* pOut = static_cast<uint8_t*>(pData);
    uint32_t nTotal = 0;
    const uint32_t nBufSize = static_cast<uint32_t>(maBuffer.size());
    while (nTotal < nSize)
    {
        uint32_t nWant = nSize - nTotal;
        if (mnBufFill && mnPos >= mnBufStart && mnPos < mnBufStart + mnBufFill)
        {
            uint32_t nOff = mnPos - mnBufStart;
            uint32_t n = std::min(nWant, mnBufFill - nOff);
            std::memcpy(pOut + nTotal, maBuffer.data() + nOff, n);
            nTotal += n;
            mnPos += n;
            continue;
        }
        if (!FlushBuffer())
            break;
        // A request that would fill the buffer skips it and saves a copy. With 4096 bytes buffered
        // from position 0, a read of 5000 there copies those, and the remaining 904 refill the
        // window instead.
        if (nBufSize == 0 || nWant >= nBufSize)
        {
            mnBufFill = 0;
            if (SeekPos(mnPos) != mnPos)
                break;
            uint32_t n = GetData(pOut + nTotal, nWant);
            nTotal += n;
            mnPos += n;
            break;
        }
        mnBufStart = mnPos;
        mnBufFill = 0;
        if (SeekPos(mnPos) != mnPos)
            break;
        mnBufFill = GetData(maBuffer.data(), nBufSize);
        if (mnBufFill == 0)
            break;
    }
    if (nTotal < nSize)
        mbEof = true;
    return nTotal;
}

uint32_t QelStream::Read(void* pData, uint32_t nSize)
{
    if (!mbReadable)
    {
        SetError(STREAM_ERROR_READ);
        return 0;
    }
    uint32_t n = ReadImpl(pData, nSize);
    if (n < nSize)
        SetError(STREAM_ERROR_READ);
    return n;
}

uint32_t QelStream::Write(const void* pData, uint32_t nSize)
{
    if (!mbWritable)
    {
        SetError(STREAM_ERROR_WRITE);
        return 0;
    }
    // The part that fits is still written: at 0xFFFFFFF0 at most 14 bytes go through, with the
    // error set.
    if (nSize > MAX_POS - mnPos)
    {
        SetError(STREAM_ERROR_TOOBIG);
        nSize = MAX_POS - mnPos;
    }
    const uint8_t* pIn = static_cast<const uint8_t*>(pData);
    uint32_t nTotal = 0;
    const uint32_t nBufSize = static_cast<uint32_t>(maBuffer.size());
    while (nTotal < nSize)
    {
        uint32_t nLeft = nSize - nTotal;
        // Into the buffer while the write continues what the buffer holds without a gap.
        if (nBufSize && mnPos >= mnBufStart && mnPos <= mnBufStart + mnBufFill &&
            mnPos - mnBufStart < nBufSize)
        {
            uint32_t nOff = mnPos - mnBufStart;
            uint32_t n = std::min(nLeft, nBufSize - nOff);
            std::memcpy(maBuffer.data() + nOff, pIn + nTotal, n);
            if (mbBufDirty)
            {
                // One span covers all pending writes: merging [0, 4) with [10, 12) gives [0, 12).
                // The bytes between already hold valid stream content, because a write enters the
                // buffer only without a gap.
                mnDirtyStart = std::min(mnDirtyStart, nOff);
                mnDirtyEnd = std::max(mnDirtyEnd, nOff + n);
            }
            else
            {
                mbBufDirty = true;
                mnDirtyStart = nOff;
                mnDirtyEnd = nOff + n;
            }
            mnBufFill = std::max(mnBufFill, nOff + n);
            nTotal += n;
            mnPos += n;
            continue;
        }
        if (!FlushBuffer())
            break;
        mnBufFill = 0;
        if (nBufSize == 0 || nLeft >= nBufSize)
        {
            SeekPos(mnPos);
            uint32_t n = PutData(pIn + nTotal, nLeft);
            nTotal += n;
            mnPos += n;
            if (n < nLeft)
                SetError(STREAM_ERROR_WRITE);
            break;
        }
        // An empty window starting at mnPos passes the test at the top of the loop, so the next
        // pass buffers the rest.
        mnBufStart = mnPos;
    }
    return nTotal;
}

// nSize must be 1, 2 or 4 and match the type behind pData. The target is assigned only after a
// full read, though a short one still moves the position.
bool QelStream::ReadNumber(void* pData, uint32_t nSize)
{
    uint8_t aBytes[4];
    if (Read(aBytes, nSize) != nSize)
        return false;
    uint32_t n = 0;
    for (uint32_t i = 0; i < nSize; ++i)
    {
        // Any format other than little-endian counts as big-endian. Bytes 12 34 (hex) give 0x3412
        // as little-endian, with shifts 0 and 1, and 0x1234 as big-endian, with shifts 1 and 0.
        uint32_t nShift = mnNumberFormat == NUMBERFORMAT_INT_LITTLEENDIAN ? i : nSize - 1 - i;
        n |= static_cast<uint32_t>(aBytes[i]) << (8 * nShift);
    }
    if (nSize == 1)
        *static_cast<uint8_t*>(pData) = static_cast<uint8_t>(n);
    else if (nSize == 2)
        *static_cast<uint16_t*>(pData) = static_cast<uint16_t>(n);
    else
        *static_cast<uint32_t*>(pData) = n;
    return true;
}

void QelStream::WriteNumber(const void* pData, uint32_t nSize)
{
    uint32_t n;
    if (nSize == 1)
        n = *static_cast<const uint8_t*>(pData);
    else if (nSize == 2)
        n = *static_cast<const uint16_t*>(pData);
    else
        n = *static_cast<const uint32_t*>(pData);
    uint8_t aBytes[4];
    for (uint32_t i = 0; i < nSize; ++i)
    {
        uint32_t nShift = mnNumberFormat == NUMBERFORMAT_INT_LITTLEENDIAN ? i : nSize - 1 - i;
        aBytes[i] = static_cast<uint8_t>(n >> (8 * nShift));
    }
    Write(aBytes, nSize);
}

QelStream& QelStream::operator>>(uint8_t& r) { ReadNumber(&r, 1); return *this; }
QelStream& QelStream::operator>>(uint16_t& r) { ReadNumber(&r, 2); return *this; }
QelStream& QelStream::operator>>(uint32_t& r) { ReadNumber(&r, 4); return *this; }

// Reads into an unsigned temporary and copies it only on success, so r keeps its value after a
// short read.
QelStream& QelStream::operator>>(int8_t& r)
{
    uint8_t n;
    if (ReadNumber(&n, 1))
        r = static_cast<int8_t>(n);
    return *this;
}

QelStream& QelStream::operator>>(char& r)
{
    uint8_t n;
    if (ReadNumber(&n, 1))
        r = static_cast<char>(n);
    return *this;
}

QelStream& QelStream::operator>>(int16_t& r)
{
    uint16_t n;
    if (ReadNumber(&n, 2))
        r = static_cast<int16_t>(n);
    return *this;
}

QelStream& QelStream::operator>>(int32_t& r)
{
    uint32_t n;
    if (ReadNumber(&n, 4))
        r = static_cast<int32_t>(n);
    return *this;
}

QelStream& QelStream::operator<<(uint8_t n) { WriteNumber(&n, 1); return *this; }
QelStream& QelStream::operator<<(uint16_t n) { WriteNumber(&n, 2); return *this; }
QelStream& QelStream::operator<<(uint32_t n) { WriteNumber(&n, 4); return *this; }

QelStream& QelStream::operator<<(int8_t n)
{
    uint8_t u = static_cast<uint8_t>(n);
    WriteNumber(&u, 1);
    return *this;
}

QelStream& QelStream::operator<<(char c)
{
    uint8_t u = static_cast<uint8_t>(c);
    WriteNumber(&u, 1);
    return *this;
}

QelStream& QelStream::operator<<(int16_t n)
{
    uint16_t u = static_cast<uint16_t>(n);
    WriteNumber(&u, 2);
    return *this;
}

QelStream& QelStream::operator<<(int32_t n)
{
    uint32_t u = static_cast<uint32_t>(n);
    WriteNumber(&u, 4);
    return *this;
}

QelStream& QelStream::operator<<(const char* pStr)
{
    if (pStr)
        Write(pStr, static_cast<uint32_t>(std::strlen(pStr)));
    return *this;
}

uint32_t QelStream::Seek(uint32_t nPos)
{
    mbEof = false;
    // The window's end counts as inside, so a write there can carry on in the buffer. Pending
    // bytes stay pending.
    if (nPos != STREAM_SEEK_TO_END && mnBufFill && nPos >= mnBufStart && nPos <= mnBufStart + mnBufFill)
    {
        mnPos = nPos;
        return mnPos;
    }
    FlushBuffer();
    mnBufFill = 0;
    // Asked after the flush, since pending bytes may have made the device longer.
    uint32_t nEnd = SeekPos(STREAM_SEEK_TO_END);
    if (nPos == STREAM_SEEK_TO_END || (nPos > nEnd && !mbWritable))
        mnPos = nEnd;
    else
        mnPos = nPos;
    return mnPos;
}

uint32_t QelStream::SeekRel(int32_t nOffset)
{
    // Worked out in 64 bits so that neither end wraps: from position 10, an offset of -25 gives
    // -15 and lands at 0.
    int64_t nTarget = static_cast<int64_t>(mnPos) + nOffset;
    if (nTarget < 0)
        nTarget = 0;
    // Keeps the target from turning into STREAM_SEEK_TO_END.
    if (nTarget > MAX_POS)
        nTarget = MAX_POS;
    return Seek(static_cast<uint32_t>(nTarget));
}

// Fetches single bytes through the window and gathers them in aChunk, so rStr grows by up to 256
// characters at once. A "\r" is held back in bCR until the next byte decides about it: "a\r\r\n"
// gives "a\r".
bool QelStream::ReadLine(String& rStr)
{
    rStr = String();
    if (!mbReadable)
    {
        SetError(STREAM_ERROR_READ);
        return false;
    }
    char aChunk[256];
    uint16_t nChunk = 0;
    bool bAny = false;
    bool bCR = false;
    for (;;)
    {
        char c;
        if (ReadImpl(&c, 1) != 1)
            break;   // ReadImpl marked the end
        bAny = true;
        if (c == '\n')
        {
            bCR = false;
            break;
        }
        if (bCR)
        {
            // A "\r" not followed by "\n" belongs to the text.
            if (nChunk == sizeof(aChunk))
            {
                rStr.Append(aChunk, nChunk);
                nChunk = 0;
            }
            aChunk[nChunk++] = '\r';
            bCR = false;
        }
        if (c == '\r')
        {
            bCR = true;
            continue;
        }
        if (nChunk == sizeof(aChunk))
        {
            rStr.Append(aChunk, nChunk);
            nChunk = 0;
        }
        aChunk[nChunk++] = c;
    }
    // The data ended right after a "\r", which therefore belongs to the text.
    if (bCR)
    {
        if (nChunk == sizeof(aChunk))
        {
            rStr.Append(aChunk, nChunk);
            nChunk = 0;
        }
        aChunk[nChunk++] = '\r';
    }
    rStr.Append(aChunk, nChunk);
    // An empty line still answers true, since its "\n" was read.
    return bAny;
}

void QelStream::Flush()
{
    FlushBuffer();
    FlushData();
}

void QelStream::SetBufferSize(uint32_t nSize)
{
    // The window describes the old buffer, so pending bytes go out and it is emptied before the
    // swap. It restarts at mnPos, where the next write can enter the new buffer.
    FlushBuffer();
    mnBufFill = 0;
    mnBufStart = mnPos;
    std::vector<uint8_t>(nSize).swap(maBuffer);
}
