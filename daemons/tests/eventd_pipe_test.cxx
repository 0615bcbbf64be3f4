// FIFO frames, sequence numbers, request serving and the server loop of the event daemon.
#include "dispatch.hxx"
#include "pipemsg.hxx"
#include "registry.hxx"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// A non-blocking pipe standing in for a request or reply FIFO, so that reading an empty one
// returns at once instead of hanging the test.
struct Pipe
{
    int r = -1, w = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0)
        {
            r = fds[0];
            w = fds[1];
            // The tests write a whole message before the same thread serves it, so the pipe must
            // hold it all. The largest broken request takes 70016 bytes, more than the usual
            // 65536.
            fcntl(w, F_SETPIPE_SZ, 1 << 20);
        }
    }
    ~Pipe()
    {
        close(r);
        close(w);
    }
};

// Encodes a record into at most 1 MiB; when the filter fails the result is empty.
std::vector<char> Encode(xdrproc_t proc, void* record)
{
    std::vector<char> out(1 << 20);
    XDR x;
    xdrmem_create(&x, out.data(), static_cast<u_int>(out.size()), XDR_ENCODE);
    bool ok = proc(&x, record);
    out.resize(ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return out;
}

// XDR cannot encode a null string pointer, so unused strings point to this empty one.
char Empty[] = "";

// An event to a domain by id, with data1 of the given length.
struct EventRecord
{
    std::string data1;
    AppEvent ev{};
    EventRecord(int32_t pid, uint32_t domainId, size_t dataLen, bool bAllThree = false)
        : data1(dataLen, 'x')
    {
        // With its name strings empty, the target is given by pid and domain id alone.
        ev.to = DomainAddress{ Empty, pid, Empty, Empty, domainId };
        ev.from = DomainAddress{ Empty, 0, Empty, Empty, 0 };
        // The event points into this object's own data1, so a copied EventRecord would still refer
        // to the original's text.
        ev.data1 = data1.data();
        ev.data2 = bAllThree ? data1.data() : Empty;
        ev.data3 = bAllThree ? data1.data() : Empty;
    }
    std::vector<char> Request(int32_t sequence)
    {
        return MakeFrame(11, sequence, Encode(XdrProc(xdr_AppEvent), &ev));
    }
};

// Registers a live process as an application with one domain, "main" with id 3, by calling the
// handlers directly. Requests go in through one pipe and replies come out of another, while events
// for the application arrive on conn->cPipeFd.
class PipeProtocol : public ::testing::Test
{
protected:
    SleepingProcess app;
    Connection* conn = nullptr;
    Pipe request, reply;

    void SetUp() override
    {
        std::string name = "app";
        ConnectEvent e{ app.Pid(), name.data() };
        ASSERT_NE(localconnect_1_svc(&e, nullptr), nullptr);
        // The connection table is keyed by pid, and the pointer is good only until TearDown
        // disconnects the application.
        conn = static_cast<Connection*>(aApps.Get(static_cast<uint32_t>(app.Pid())));
        char domain[] = "main";
        InfoEvent d{ DomainAddress{ Empty, app.Pid(), Empty, domain, 3 }, 1 };
        domainconnect_1_svc(&d, nullptr);
    }
    void TearDown() override
    {
        int pid = app.Pid();
        localdisconnect_1_svc(&pid, nullptr);
    }
    void Serve() { pipe_serve_request(request.r, reply.w); }
};
} // namespace

TEST_F(PipeProtocol, EventRequestIsDeliveredThenAnsweredWithTheRequestSequence)
{
    EventRecord e(app.Pid(), 3, 5);
    ASSERT_TRUE(WriteAll(request.w, e.Request(77)));
    // The counter is shared by the whole process, so the test compares with its present value
    // instead of a fixed number.
    int32_t before = pipe_last_sequence();
    Serve();

    // The reply is a bool frame, byte for byte.
    const unsigned char expected[] = { 0, 0, 0, 0, 4, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 1 };
    // Type 0, length 4 and sequence 77 are in the machine's little-endian order; the payload is an
    // XDR bool, with its 1 in the last byte.
    std::vector<char> got = ReadAvailable(reply.r);
    ASSERT_EQ(got.size(), sizeof expected);
    EXPECT_EQ(memcmp(got.data(), expected, sizeof expected), 0);

    Frame delivered;
    ASSERT_TRUE(ReadFrame(conn->cPipeFd, delivered));
    EXPECT_EQ(delivered.type, 11u);
    EXPECT_EQ(delivered.sequence, before + 1);

    // Every new message takes the next number; replies do not use the counter.
    ASSERT_TRUE(WriteAll(request.w, e.Request(5)));
    Serve();
    ASSERT_TRUE(ReadFrame(conn->cPipeFd, delivered));
    // Exactly two above the start: the reply sent between the two events took no number.
    EXPECT_EQ(delivered.sequence, before + 2);
    Frame answer;
    ASSERT_TRUE(ReadFrame(reply.r, answer));
    EXPECT_EQ(answer.sequence, 5);
}

TEST_F(PipeProtocol, LargeRecordsGoOutAsOneWholeFrame)
{
    // Empty addresses take 40 bytes, the three data strings 12 plus their texts: 3000 in all
    // for the first; the second is larger than a FIFO holds by default.
    struct Case
    {
        size_t textLen;
        bool allThree;
        uint32_t length;
    };
    for (const Case& c : { Case{ 2948, false, 3000 }, Case{ 60000, true, 180052 } })
    {
        SCOPED_TRACE(c.length);
        EventRecord e(app.Pid(), 3, c.textLen, c.allThree);
        // Written and read back through the same descriptor, so the test plays the application's
        // reader.
        ASSERT_TRUE(pipe_transfer(conn->cPipeFd, &e.ev, XdrProc(xdr_AppEvent), XDR_ENCODE, false));
        int queued = Queued(conn->cPipeFd);
        Frame f;
        ASSERT_TRUE(ReadFrame(conn->cPipeFd, f));
        EXPECT_EQ(f.length, c.length);
        // The queue is measured before reading and must hold the 12 header bytes and the full
        // payload: 12 + 3000, then 12 + 180052, where 180052 is 52 + 3 * 60000.
        EXPECT_EQ(queued, static_cast<int>(12 + c.length));
        EXPECT_EQ(Queued(conn->cPipeFd), 0);
    }
}

TEST_F(PipeProtocol, InfoRequestIsAnsweredOnlyWhenFound)
{
    char app_[] = "app";
    char domain[] = "main";
    char missing[] = "missing";
    // Pid and domain id are left 0, so the names alone must find the domain; the answer then
    // carries the real pid and id 3.
    InfoEvent found{ DomainAddress{ Empty, 0, app_, domain, 0 }, 1 };
    InfoEvent notFound{ DomainAddress{ Empty, 0, app_, missing, 0 }, 1 };

    ASSERT_TRUE(WriteAll(request.w, MakeFrame(10, 41, Encode(XdrProc(xdr_InfoEvent), &notFound))));
    Serve();
    // A failed lookup sends nothing at all, so a client has to bound its own wait.
    EXPECT_TRUE(ReadAvailable(reply.r).empty());

    ASSERT_TRUE(WriteAll(request.w, MakeFrame(10, 42, Encode(XdrProc(xdr_InfoEvent), &found))));
    Serve();
    Frame f;
    ASSERT_TRUE(ReadFrame(reply.r, f));
    EXPECT_EQ(f.type, 10u);
    EXPECT_EQ(f.sequence, 42);
    InfoEvent answer{};
    XDR x;
    xdrmem_create(&x, f.payload.data(), f.length, XDR_DECODE);
    ASSERT_TRUE(xdr_InfoEvent(&x, &answer));
    xdr_destroy(&x);
    EXPECT_EQ(answer.addr.pid, app.Pid());
    EXPECT_EQ(answer.addr.domainId, 3u);
    // Frees the strings that decoding allocated for the answer.
    xdr_free(XdrProc(xdr_InfoEvent), reinterpret_cast<char*>(&answer));
}

TEST_F(PipeProtocol, UnknownTypeConsumesOnlyItsTypeWord)
{
    std::vector<char> bytes = MakeFrame(5, 1, std::vector<char>(20, 'z'));
    ASSERT_TRUE(WriteAll(request.w, bytes));
    Serve();
    // The frame has 12 header and 20 payload bytes. Only the 4 of the type word are read, which
    // leaves 28 in the pipe.
    EXPECT_EQ(Queued(request.r), static_cast<int>(bytes.size() - 4));
    EXPECT_TRUE(ReadAvailable(reply.r).empty());
}

// Each broken request must be taken from the pipe whole, without a reply; a good request follows
// to show that reading starts at a frame boundary again.
TEST_F(PipeProtocol, BrokenRequestsAreDroppedAndTheNextOneIsReadInStep)
{
    EventRecord good(app.Pid(), 3, 8);
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
    };
    // The length word lies at offset 4, after the type. Only the 12 header bytes are sent, so
    // nothing is left over once the length is refused.
    std::vector<char> huge = MakeFrame(11, 9, {});
    const uint32_t tooLong = 0xFFFFFFF0u;
    memcpy(&huge[4], &tooLong, 4);
    const Case cases[] = {
        { "announced length beyond the maximum", huge },
        { "payload that does not decode", MakeFrame(11, 9, std::vector<char>(16, '\xff')) },
        { "string longer than the cap", [] {
              // The first string of the event announces 70000 bytes, beyond the cap.
              std::vector<char> p(4 + 70000, 'a');
              // The length is big-endian in XDR: 0x00011170 is 70000.
              p[0] = 0;
              p[1] = 1;
              p[2] = 0x11;
              p[3] = 0x70;
              return MakeFrame(11, 9, p);
          }() },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(request.w, c.bytes));
        auto start = Clock::now();
        Serve();
        // A daemon waiting for bytes that never come would need about five seconds, so a quick
        // return shows that the message was dropped for its content.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        EXPECT_TRUE(ReadAvailable(reply.r).empty());
        EXPECT_EQ(Queued(request.r), 0);

        ASSERT_TRUE(WriteAll(request.w, good.Request(60)));
        Serve();
        Frame f;
        ASSERT_TRUE(ReadFrame(reply.r, f));
        EXPECT_EQ(f.sequence, 60);
        // Takes the delivered event away so that the next case finds the application's FIFO empty.
        ASSERT_TRUE(ReadFrame(conn->cPipeFd, f));
    }
}

TEST_F(PipeProtocol, StalledWriterLosesItsMessageAfterTheReadBound)
{
    EventRecord good(app.Pid(), 3, 8);
    std::vector<char> partial = good.Request(30);
    // 20 bytes are the 12 of the header and 8 of the 60 payload bytes.
    partial.resize(20);  // type, header and a few payload bytes, then nothing
    ASSERT_TRUE(WriteAll(request.w, partial));
    auto start = Clock::now();
    Serve();
    auto waited = Clock::now() - start;
    // The lower limit shows that the daemon did wait for the rest, the upper one that it gave up.
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    EXPECT_LT(waited, std::chrono::seconds(8));
    EXPECT_TRUE(ReadAvailable(reply.r).empty());

    ASSERT_TRUE(WriteAll(request.w, good.Request(31)));
    Serve();
    Frame f;
    ASSERT_TRUE(ReadFrame(reply.r, f));
    // Sequence 31 shows that the partial message was discarded and the new one was not taken for
    // its missing tail.
    EXPECT_EQ(f.sequence, 31);
}

TEST_F(PipeProtocol, ReaderThatStopsDoesNotHoldUpTheDaemon)
{
    EventRecord e(app.Pid(), 3, 1000);
    auto start = Clock::now();
    int accepted = 0;
    // Each event takes 12 + 52 + 1000 = 1064 bytes, 319200 for all 300, while nobody reads. The
    // call answers true for dropped events too.
    for (int i = 0; i < 300; ++i)
        accepted += *sendappevent_1_svc(&e.ev, nullptr) ? 1 : 0;
    EXPECT_EQ(accepted, 300);
    // One bounded wait for the first message that found the FIFO full, none after it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));

    // Whole frames only: everything queued reads back as complete events.
    int frames = 0;
    Frame f;
    while (ReadFrame(conn->cPipeFd, f, 50))
    {
        EXPECT_EQ(f.type, 11u);
        ++frames;
    }
    // Some events were queued and some dropped; either limit failing would mean that the FIFO
    // never filled or took nothing.
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 300);
    EXPECT_EQ(Queued(conn->cPipeFd), 0);

    // Once the reader drains the FIFO, delivery resumes.
    ASSERT_TRUE(*sendappevent_1_svc(&e.ev, nullptr));
    ASSERT_TRUE(ReadFrame(conn->cPipeFd, f, 50));
}

TEST_F(PipeProtocol, LargeFrameForAReaderThatStopsIsNeverWrittenInPart)
{
    // Small events fill the FIFO until one is dropped; the reader then takes a little, which
    // leaves room for part of a large event, but not for all of it.
    EventRecord small(app.Pid(), 3, 1000);
    // Starting from -1 lets the first pass run. The loop ends when a send leaves the queued size
    // unchanged, which means that the event was dropped.
    for (int before = -1; Queued(conn->cPipeFd) != before;)
    {
        before = Queued(conn->cPipeFd);
        ASSERT_TRUE(*sendappevent_1_svc(&small.ev, nullptr));
    }
    std::vector<char> bytes(8192);
    // 8192 bytes are seven whole frames of 1064 and 744 bytes of the eighth. They stay at the
    // front of the buffer, so later reads complete the split frame.
    ASSERT_EQ(read(conn->cPipeFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EventRecord large(app.Pid(), 3, 20000);
    // The large frame needs 12 + 52 + 20000 = 20064 bytes, but only 8192 were freed. The call
    // still answers true when the event is dropped.
    EXPECT_TRUE(*sendappevent_1_svc(&large.ev, nullptr));

    // The reader comes back: what it finds, and what follows, are whole events.
    for (std::vector<char> more; !(more = ReadAvailable(conn->cPipeFd)).empty();)
        bytes.insert(bytes.end(), more.begin(), more.end());
    // Sent after the drain: had part of the large frame been written, this event would land inside
    // its announced length and the walk below would fall out of step.
    ASSERT_TRUE(*sendappevent_1_svc(&small.ev, nullptr));
    std::vector<char> last = ReadAvailable(conn->cPipeFd);
    EXPECT_FALSE(last.empty());
    bytes.insert(bytes.end(), last.begin(), last.end());

    size_t at = 0;
    int events = 0;
    // Steps from header to header by the announced length, so a single torn frame shows up as a
    // wrong type, a length past the end or a payload that does not decode.
    while (at + 12 <= bytes.size())
    {
        uint32_t type, length;
        memcpy(&type, &bytes[at], 4);
        memcpy(&length, &bytes[at + 4], 4);
        ASSERT_EQ(type, 11u) << "frame " << events << " at byte " << at;
        ASSERT_LE(at + 12 + length, bytes.size()) << "frame " << events << " cut short";
        AppEvent ev{};
        XDR x;
        xdrmem_create(&x, &bytes[at + 12], length, XDR_DECODE);
        EXPECT_TRUE(xdr_AppEvent(&x, &ev)) << "frame " << events;
        xdr_destroy(&x);
        xdr_free(XdrProc(xdr_AppEvent), reinterpret_cast<char*>(&ev));
        at += 12 + length;
        ++events;
    }
    // Ending exactly at the last byte rules out a leftover partial header.
    EXPECT_EQ(at, bytes.size());
    EXPECT_GT(events, 2);
}

// Both FIFOs and the RPC socket are ready before the first pass. Each pass serves a single
// request, so the order can be read from the queue sizes.
TEST(ServerLoop, RequestFifosGoFirstInTableOrderThenRpcSockets)
{
    SleepingProcess a, b;
    char name[] = "app";
    ConnectEvent ea{ a.Pid(), name }, eb{ b.Pid(), name };
    ASSERT_NE(localconnect_1_svc(&ea, nullptr), nullptr);
    ASSERT_NE(localconnect_1_svc(&eb, nullptr), nullptr);
    Connection* first = static_cast<Connection*>(aApps.GetObject(0));
    Connection* second = static_cast<Connection*>(aApps.GetObject(1));

    SVCXPRT* udp = svcudp_create(RPC_ANYSOCK);
    ASSERT_NE(udp, nullptr);
    // Protocol 0 registers the dispatcher in this process only and leaves the portmapper alone.
    ASSERT_TRUE(svc_register(udp, VELKVIEW, VELKVIEWVERS, velkview_1, 0));
    int client = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(udp->xp_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A null call: xid, CALL, RPC version 2, program, version, procedure 0, two empty auths.
    const uint32_t call[] = { htonl(0x1234), 0, htonl(2), htonl(VELKVIEW), htonl(VELKVIEWVERS),
                              0, 0, 0, 0, 0 };
    ASSERT_EQ(sendto(client, call, sizeof call, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(sizeof call));

    // Two request frames of an unknown type wait on each FIFO: 4 bytes go per pass served.
    std::vector<char> two = MakeFrame(5, 0, {});
    // Cut to 8 bytes, the frame is two words, each consumed as an unknown type.
    two.resize(8);
    ASSERT_TRUE(WriteAll(first->sPipeFd, two));
    ASSERT_TRUE(WriteAll(second->sPipeFd, two));
    struct timeval none{ 0, 0 };
    const int width = eventd_select_width();
    EXPECT_LE(width, FD_SETSIZE);

    char answer[512];
    // Bytes left after each pass: the first FIFO goes from 8 to 4 to 0 while the second keeps its
    // 8, then the second empties the same way.
    const int expectFirst[] = { 4, 0, 0, 0 };
    const int expectSecond[] = { 8, 8, 4, 0 };
    for (int pass = 0; pass < 4; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(eventd_serve_once(width, &none));
        EXPECT_EQ(Queued(first->sPipeFd), expectFirst[pass]);
        EXPECT_EQ(Queued(second->sPipeFd), expectSecond[pass]);
        // The client socket is non-blocking, so no answer yet shows as -1 at once.
        EXPECT_LT(recv(client, answer, sizeof answer, 0), 0) << "RPC served before the FIFOs";
    }
    // With both FIFOs empty, the fifth pass reaches the RPC socket.
    ASSERT_TRUE(eventd_serve_once(width, &none));
    pollfd p{ client, POLLIN, 0 };
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    // An accepted null reply is six words: xid, message type, reply status, two for the empty
    // verifier, and accept status.
    EXPECT_GE(recv(client, answer, sizeof answer, 0), 24);

    close(client);
    // The dispatcher list and the connection table are global to the process, so they are cleared
    // for the tests that follow.
    svc_unregister(VELKVIEW, VELKVIEWVERS);
    svc_destroy(udp);
    int pa = a.Pid(), pb = b.Pid();
    localdisconnect_1_svc(&pa, nullptr);
    localdisconnect_1_svc(&pb, nullptr);
}

// A closed descriptor left in svc_fdset makes select fail with EBADF. The loop must drop that
// descriptor and carry on, or each later pass would fail the same way.
TEST(ServerLoop, DescriptorClosedUnderTheLoopLeavesTheSet)
{
    testing::internal::CaptureStderr();
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // FD_SET on a number of FD_SETSIZE or above would write outside the set.
    ASSERT_LT(fd, FD_SETSIZE);
    FD_SET(fd, &svc_fdset);
    close(fd);
    struct timeval none{ 0, 0 };
    EXPECT_TRUE(eventd_serve_once(eventd_select_width(), &none));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(FD_ISSET(fd, &svc_fdset));
    EXPECT_NE(err.find("no longer watched"), std::string::npos) << err;
    // A second pass shows that the set is usable again after the removal.
    EXPECT_TRUE(eventd_serve_once(eventd_select_width(), &none));
}
