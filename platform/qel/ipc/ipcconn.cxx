/*
 * Sends and receives length-prefixed frames over one stream socket. Send writes a 12-byte header
 * and up to two payload pieces through SendAll; Receive takes the same shape apart with two
 * ReadAll calls, header first, since only the header tells how much follows. Once a frame breaks
 * off midway there is no frame boundary left to find in the stream, so both close the descriptor,
 * and later calls answer false at once.
 */
#include <qel/ipc/ipcconn.hxx>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

IPCConnection::~IPCConnection()
{
    Close();
}

void IPCConnection::Close()
{
    if (mnFd >= 0)
        ::close(mnFd);
    // With -1 here a second Close, such as the destructor's after a failed Send, does nothing.
    mnFd = -1;
}

static void PutUInt32(uint8_t* p, uint32_t n)
{
    // Lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
    p[2] = static_cast<uint8_t>(n >> 16);
    p[3] = static_cast<uint8_t>(n >> 24);
}

static uint32_t GetUInt32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static bool SendAll(int nFd, const void* pData, uint32_t nSize)
{
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    while (nSize)
    {
        // A peer that went away must not kill this process with SIGPIPE.
        ssize_t n = ::send(nFd, p, nSize, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nSize -= static_cast<uint32_t>(n);
    }
    return true;
}

bool IPCConnection::Send(uint32_t nType, uint32_t nNumber, const void* pData, uint32_t nSize,
                         const void* pData2, uint32_t nSize2)
{
    if (mnFd < 0)
        return false;
    // Summed in 64 bits, since two uint32_t sizes could wrap and slip under the limit. Nothing is
    // sent yet, so a refusal leaves the connection open.
    uint64_t nTotal = static_cast<uint64_t>(nSize) + nSize2;
    if (nTotal > IPC_MAX_PAYLOAD)
        return false;
    uint8_t aHeader[12];
    PutUInt32(aHeader, nType);
    PutUInt32(aHeader + 4, nNumber);
    PutUInt32(aHeader + 8, static_cast<uint32_t>(nTotal));
    if (!SendAll(mnFd, aHeader, sizeof(aHeader)) || (nSize && !SendAll(mnFd, pData, nSize)) ||
        (nSize2 && !SendAll(mnFd, pData2, nSize2)))
    {
        Close();
        return false;
    }
    return true;
}

bool IPCConnection::ReadAll(void* pData, uint32_t nSize, int nTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole loop, so a peer that trickles bytes can't restart the wait
    // with each piece.
    const Clock::time_point aDeadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    uint8_t* p = static_cast<uint8_t*>(pData);
    while (nSize)
    {
        int nWait = -1;
        if (nTimeoutMs >= 0)
        {
            auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(aDeadline - Clock::now()).count();
            nWait = nLeft > 0 ? static_cast<int>(nLeft) : 0;
        }
        pollfd aPoll = { mnFd, POLLIN, 0 };
        int nReady = ::poll(&aPoll, 1, nWait);
        if (nReady < 0 && errno == EINTR)
            continue;
        if (nReady <= 0)
            return false;
        ssize_t n = ::read(mnFd, p, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the peer closed its end before nSize bytes came.
        if (n <= 0)
            return false;
        p += n;
        nSize -= static_cast<uint32_t>(n);
    }
    return true;
}

bool IPCConnection::Receive(IPCFrame& rFrame, int nTimeoutMs)
{
    if (mnFd < 0)
        return false;
    uint8_t aHeader[12];
    if (!ReadAll(aHeader, sizeof(aHeader), nTimeoutMs))
    {
        Close();
        return false;
    }
    rFrame.nType = GetUInt32(aHeader);
    rFrame.nNumber = GetUInt32(aHeader + 4);
    uint32_t nLength = GetUInt32(aHeader + 8);
    // Checked before the resize, so a bad length can't make this process allocate more than
    // IPC_MAX_PAYLOAD.
    if (nLength > IPC_MAX_PAYLOAD)
    {
        Close();
        return false;
    }
    rFrame.aPayload.resize(nLength);
    if (nLength && !ReadAll(rFrame.aPayload.data(), nLength, nTimeoutMs))
    {
        Close();
        return false;
    }
    return true;
}
