// Holds back a TCP connection from the RPC library until a whole call record is waiting on it.
// The library reads a connection with a blocking wait of half a minute per try, so a caller that
// sends part of a record and stops would freeze the whole single-threaded daemon; the gate only
// peeks at the record marks and hands the descriptor on once nothing can block the library.
// (The library's own non-blocking mode would do this, but it cuts every record of more than one
// fragment short after its first.) The gate also closes connections that never bring a call.
#ifndef DAEMONS_RECORDGATE_HXX
#define DAEMONS_RECORDGATE_HXX

#include <rpc/rpc.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <sys/select.h>
#include <sys/types.h>
#include <vector>

// The largest call record whose argument needs nArgumentBytes: the call header with the largest
// credential and verifier, and room for the marks of many fragments.
constexpr uint32_t RecordGateCallBound(uint32_t nArgumentBytes)
{
    return nArgumentBytes + 6 * 4 + 2 * (8 + MAX_AUTH_BYTES) + 4096;
}

class RecordGate
{
public:
    // Connections whose record has not arrived within this many seconds are dropped.
    static const int HOLD_SECONDS = 5;
    // Connections that have not brought a whole call are dropped after this long without a
    // byte. One that has stays as long as its caller keeps it, unless descriptors run short.
    static const int IDLE_SECONDS = 30;

    enum class Scan { Complete, Incomplete, Bad };
    // Whether nData waiting bytes are whole records of at most nLimit bytes each; when not yet,
    // rNeed is how many bytes must be waiting before it can tell.
    static Scan ScanRecords(const uint8_t* pData, size_t nData, uint32_t nLimit, size_t& rNeed);

    // pName prefixes the messages on standard error.
    RecordGate(uint32_t nMaxRecord, const char* pName);

    // Sizes the receive buffer of a listening socket, which its connections inherit when they
    // are accepted, so that the window they offer already fits the largest record.
    void PrepareListener(int fd);

    // The time left until the earliest connection is due; false when none is watched.
    bool GetTimeout(struct timeval& rTimeout);

    // A connection the library has just accepted under fd.
    void Admit(int fd);
    // Drops the connection that has been quiet longest, one that never brought a call before
    // any that did, so that a newcomer gets its number; false when there is none.
    bool DropLeastActive(fd_set& rReady);

    // Takes every TCP connection whose records have not all arrived out of rReady, and puts in
    // every connection it drops (shut down, so that the library sees its end and destroys it).
    // Only descriptors below nWidth that are in svc_fdset are looked at.
    void Filter(fd_set& rReady, int nWidth);

private:
    enum class Kind : uint8_t { Unknown, Other, Connection };

    struct Slot
    {
        dev_t nDev = 0;
        ino_t nIno = 0;
        Kind eKind = Kind::Unknown;
        bool bHeld = false;
        bool bLowWater = false;
        bool bDropped = false;    // shut down; the library destroys it in this pass
        bool bServed = false;     // a whole call went through
        uint32_t nLimit = 0;      // the largest record this connection's buffer takes
        ssize_t nSeen = 0;        // bytes waiting when it was last looked at
        struct timespec aSince{}; // held since
        struct timespec aLast{};  // last bytes seen, or the accept
    };

    Slot* Classify(int fd);
    void Hold(int fd, Slot& rSlot, size_t nNeed, ssize_t nSeen);
    void Release(int fd, Slot& rSlot);
    void Drop(int fd, Slot& rSlot, fd_set& rReady, const char* pWhy);
    bool IsTimed(const Slot& rSlot) const;
    bool IsDue(const Slot& rSlot, const struct timespec& rNow) const;
    int64_t DueMs(const Slot& rSlot) const;
    int WantedBuffer() const;

    uint32_t mnMaxRecord;
    const char* mpName;
    std::array<Slot, FD_SETSIZE> maSlots;
    std::vector<uint8_t> maPeek;
};

#endif
