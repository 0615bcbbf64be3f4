#include "recordgate.hxx"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace
{
// Room left in the window beyond the largest record, so that the kernel never has to report a
// connection readable because its window closed while a record that fits is still arriving.
const uint32_t WINDOW_SLACK = 65536;

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct timespec Now()
{
    struct timespec aNow{};
    clock_gettime(CLOCK_MONOTONIC, &aNow);
    return aNow;
}

int64_t MillisecondsBetween(const struct timespec& rFrom, const struct timespec& rTo)
{
    return int64_t(rTo.tv_sec - rFrom.tv_sec) * 1000 + (rTo.tv_nsec - rFrom.tv_nsec) / 1000000;
}

void SetLowWater(int fd, size_t nBytes)
{
    int nValue = int(std::min<size_t>(std::max<size_t>(nBytes, 1), INT_MAX));
    setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &nValue, sizeof nValue);
}
} // namespace

RecordGate::RecordGate(uint32_t nMaxRecord, const char* pName)
    : mnMaxRecord(nMaxRecord), mpName(pName)
{
}

int RecordGate::WantedBuffer() const
{
    return int(std::min<uint64_t>(uint64_t(mnMaxRecord) + WINDOW_SLACK, INT_MAX / 2));
}

// A daemon run by root may go past the system's cap on receive buffers (rmem_max); anyone
// else gets what the cap allows, and records beyond that are refused.
static void AskForReceiveBuffer(int fd, int nWanted)
{
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &nWanted, sizeof nWanted) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &nWanted, sizeof nWanted);
}

void RecordGate::PrepareListener(int fd)
{
    AskForReceiveBuffer(fd, WantedBuffer());
}

RecordGate::Slot* RecordGate::Classify(int fd)
{
    struct stat aStat;
    if (fstat(fd, &aStat) != 0)
        return nullptr;
    Slot& rSlot = maSlots[fd];
    if (rSlot.eKind != Kind::Unknown && rSlot.nDev == aStat.st_dev && rSlot.nIno == aStat.st_ino)
        return &rSlot;

    rSlot = Slot();
    rSlot.nDev = aStat.st_dev;
    rSlot.nIno = aStat.st_ino;
    rSlot.eKind = Kind::Other;
    int nProtocol = 0;
    int nListening = 0;
    socklen_t nLen = sizeof nProtocol;
    if (!S_ISSOCK(aStat.st_mode) || getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &nProtocol, &nLen) != 0
        || nProtocol != IPPROTO_TCP)
        return &rSlot;
    nLen = sizeof nListening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &nListening, &nLen) != 0 || nListening != 0)
        return &rSlot;

    // The whole record has to fit the receive buffer to be seen by peeking. The kernel may
    // grant less than asked (it doubles the request for its own bookkeeping, up to a limit).
    int nWanted = WantedBuffer();
    AskForReceiveBuffer(fd, nWanted);
    int nGranted = 0;
    nLen = sizeof nGranted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &nGranted, &nLen) != 0 || nGranted <= 0)
        nGranted = 2 * nWanted;
    uint32_t nUsable = uint32_t(nGranted) / 2;
    nUsable = nUsable > 2 * WINDOW_SLACK ? nUsable - WINDOW_SLACK : nUsable / 2;
    rSlot.nLimit = std::min(mnMaxRecord, nUsable);
    rSlot.eKind = Kind::Connection;
    rSlot.aLast = Now();
    if (maPeek.size() < size_t(nGranted))
        maPeek.resize(size_t(nGranted));
    return &rSlot;
}

// Waiting bytes are let through only when they are whole records: the library goes on reading
// as long as it holds bytes of a further record, so a record cut off behind a complete one
// would block it just the same.
RecordGate::Scan RecordGate::ScanRecords(const uint8_t* pData, size_t nData, uint32_t nLimit,
                                         size_t& rNeed)
{
    size_t nStart = 0;
    size_t nOffset = 0;
    for (;;)
    {
        if (nOffset + 4 > nData)
        {
            rNeed = nOffset + 4;
            return Scan::Incomplete;
        }
        uint32_t nMark = BigEndian32(pData + nOffset);
        uint64_t nEnd = uint64_t(nOffset) + 4 + (nMark & 0x7FFFFFFFu);
        if (nEnd - nStart > nLimit)
            return Scan::Bad;
        if (nEnd > nData)
        {
            rNeed = size_t(nEnd);
            return Scan::Incomplete;
        }
        nOffset = size_t(nEnd);
        if ((nMark & 0x80000000u) != 0)
        {
            nStart = nOffset;
            if (nOffset == nData)
                return Scan::Complete;
        }
    }
}

// A held connection is due when its call is late, one that never brought a call when it has
// been idle too long.
bool RecordGate::IsTimed(const Slot& rSlot) const
{
    return rSlot.eKind == Kind::Connection && !rSlot.bDropped && (rSlot.bHeld || !rSlot.bServed);
}

bool RecordGate::IsDue(const Slot& rSlot, const struct timespec& rNow) const
{
    if (!IsTimed(rSlot))
        return false;
    if (rSlot.bHeld)
        return MillisecondsBetween(rSlot.aSince, rNow) >= HOLD_SECONDS * 1000;
    return MillisecondsBetween(rSlot.aLast, rNow) >= IDLE_SECONDS * 1000;
}

// Milliseconds from rSlot's start (its hold, or its last bytes) until it is due.
int64_t RecordGate::DueMs(const Slot& rSlot) const
{
    return rSlot.bHeld ? HOLD_SECONDS * 1000 : IDLE_SECONDS * 1000;
}

// select reports the connection again only once the bytes still missing have come (or its end
// came): the low-water mark keeps a held connection from waking the loop for every piece.
void RecordGate::Hold(int fd, Slot& rSlot, size_t nNeed, ssize_t nSeen)
{
    if (!rSlot.bHeld)
    {
        rSlot.bHeld = true;
        rSlot.aSince = Now();
    }
    rSlot.nSeen = nSeen;
    SetLowWater(fd, nNeed);
    rSlot.bLowWater = true;
}

void RecordGate::Release(int fd, Slot& rSlot)
{
    // The library reads in pieces of its own size; a low-water mark left behind would make
    // it wait for bytes that never come.
    if (rSlot.bLowWater)
        SetLowWater(fd, 1);
    rSlot.bLowWater = false;
    rSlot.bHeld = false;
    rSlot.nSeen = 0;
}

void RecordGate::Drop(int fd, Slot& rSlot, fd_set& rReady, const char* pWhy)
{
    fprintf(stderr, "%s: dropped TCP connection %d: %s\n", mpName, fd, pWhy);
    Release(fd, rSlot);
    rSlot.bDropped = true;
    shutdown(fd, SHUT_RDWR);
    FD_SET(fd, &rReady);
}

void RecordGate::Admit(int fd)
{
    if (fd >= 0 && fd < FD_SETSIZE)
        Classify(fd);
}

// Callers that have made a call go last: a flood of connections that bring none takes the
// place only of its own kind.
bool RecordGate::DropLeastActive(fd_set& rReady)
{
    int nOldest = -1;
    for (int fd = 0; fd < FD_SETSIZE; ++fd)
    {
        const Slot& rSlot = maSlots[fd];
        if (rSlot.eKind != Kind::Connection || rSlot.bDropped || !FD_ISSET(fd, &svc_fdset))
            continue;
        if (nOldest < 0)
        {
            nOldest = fd;
            continue;
        }
        const Slot& rOldest = maSlots[nOldest];
        if (rSlot.bServed != rOldest.bServed ? !rSlot.bServed
                                             : MillisecondsBetween(rSlot.aLast, rOldest.aLast) > 0)
            nOldest = fd;
    }
    if (nOldest < 0 || Classify(nOldest) != &maSlots[nOldest] || maSlots[nOldest].eKind != Kind::Connection)
        return false;
    Drop(nOldest, maSlots[nOldest], rReady, "the least active, to make room for a new one");
    return true;
}

bool RecordGate::GetTimeout(struct timeval& rTimeout)
{
    bool bAny = false;
    int64_t nLeft = 0;
    const struct timespec aNow = Now();
    for (const Slot& rSlot : maSlots)
    {
        if (!IsTimed(rSlot))
            continue;
        int64_t nSlotLeft = DueMs(rSlot) - MillisecondsBetween(rSlot.bHeld ? rSlot.aSince : rSlot.aLast, aNow);
        if (!bAny || nSlotLeft < nLeft)
            nLeft = nSlotLeft;
        bAny = true;
    }
    if (!bAny)
        return false;
    nLeft = std::max<int64_t>(nLeft, 0);
    rTimeout.tv_sec = time_t(nLeft / 1000);
    rTimeout.tv_usec = suseconds_t((nLeft % 1000) * 1000);
    return true;
}

void RecordGate::Filter(fd_set& rReady, int nWidth)
{
    const struct timespec aNow = Now();
    nWidth = std::min(nWidth, int(FD_SETSIZE));
    for (int fd = 0; fd < nWidth; ++fd)
    {
        if (!FD_ISSET(fd, &svc_fdset))
        {
            // Gone from the library: the number may come back as another socket.
            if (maSlots[fd].eKind != Kind::Unknown)
                maSlots[fd] = Slot();
            continue;
        }
        const bool bReady = FD_ISSET(fd, &rReady);
        if (!bReady && !IsDue(maSlots[fd], aNow))
            continue;
        Slot* pSlot = Classify(fd);
        if (pSlot == nullptr || pSlot->eKind != Kind::Connection || pSlot->bDropped)
            continue;
        Slot& rSlot = *pSlot;
        if (!bReady)
        {
            if (IsDue(rSlot, aNow))
                Drop(fd, rSlot, rReady,
                     rSlot.bHeld ? "its call did not arrive in time" : "it brought no call");
            continue;
        }
        rSlot.aLast = aNow;

        ssize_t nData = recv(fd, maPeek.data(), maPeek.size(), MSG_PEEK | MSG_DONTWAIT);
        if (nData < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            FD_CLR(fd, &rReady);
            if (IsDue(rSlot, aNow))
                Drop(fd, rSlot, rReady, "its call did not arrive in time");
            continue;
        }
        if (nData <= 0)
        {
            // Its end or an error: the library's read sees it at once and destroys it.
            Release(fd, rSlot);
            continue;
        }
        size_t nNeed = 0;
        switch (ScanRecords(maPeek.data(), size_t(nData), rSlot.nLimit, nNeed))
        {
        case Scan::Complete:
            Release(fd, rSlot);
            rSlot.bServed = true;
            break;
        case Scan::Bad:
            Drop(fd, rSlot, rReady, "bad record mark or record too large");
            break;
        case Scan::Incomplete:
            // Reported again with nothing new: the caller hung up part way, or its record
            // cannot fit what the buffer holds. Either way the rest never comes.
            if (rSlot.bHeld && nData == rSlot.nSeen)
                Drop(fd, rSlot, rReady, "its call was cut off");
            else if (IsDue(rSlot, aNow))
                Drop(fd, rSlot, rReady, "its call did not arrive in time");
            else
            {
                Hold(fd, rSlot, nNeed, nData);
                FD_CLR(fd, &rReady);
            }
            break;
        }
    }
}
