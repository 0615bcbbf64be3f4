// Callers that send only part of a call over TCP and keep the connection open must not stop
// either daemon from answering everybody else; the daemon drops them after five seconds.
#include "both_daemons.hxx"
#include "daemon_harness.hxx"
#include "qelportmap.h"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
char Empty[] = "";

// Alive and not a zombie waiting to be reaped.
bool Running(pid_t pid)
{
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t at = stat.rfind(')');
    return at != std::string::npos && at + 2 < stat.size() && stat[at + 2] != 'Z';
}

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

sockaddr_in Loopback(unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int ConnectRaw(unsigned long program)
{
    sockaddr_in a = Loopback(RegisteredPort(program, 1));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(s);
        return -1;
    }
    return s;
}

void AppendWord(std::vector<char>& rBytes, uint32_t nWord)
{
    uint32_t n = htonl(nWord);
    const char* p = reinterpret_cast<const char*>(&n);
    rBytes.insert(rBytes.end(), p, p + 4);
}

// A whole record: the mark and a call of the null procedure without credentials.
std::vector<char> NullCallRecord(unsigned long program, uint32_t xid)
{
    std::vector<char> bytes;
    AppendWord(bytes, 0x80000000u | 40);
    for (uint32_t w : { xid, 0u, 2u, static_cast<uint32_t>(program), 1u, 0u, 0u, 0u, 0u, 0u })
        AppendWord(bytes, w);
    return bytes;
}

bool Send(int s, const std::vector<char>& bytes, size_t from, size_t n)
{
    return send(s, bytes.data() + from, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

// Waits until the daemon has closed the connection; false when it is still open at the end.
bool ClosedWithin(int s, int timeoutMs)
{
    Clock::time_point start = Clock::now();
    char buf[512];
    for (;;)
    {
        int nLeft = timeoutMs - static_cast<int>(MillisecondsSince(start));
        if (nLeft <= 0)
            return false;
        pollfd p{ s, POLLIN, 0 };
        if (poll(&p, 1, nLeft) <= 0)
            return false;
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            return true;
    }
}

// A generated client whose calls go out in fragments of a few kilobytes and that gives up
// after two seconds, so that a daemon that stalls fails the test instead of slowing it.
struct FragmentingClient
{
    int nSocket = RPC_ANYSOCK;
    CLIENT* c = nullptr;
    FragmentingClient(unsigned long program)
    {
        sockaddr_in a = Loopback(RegisteredPort(program, 1));
        c = clnttcp_create(&a, program, 1, &nSocket, 4000, 0);
        struct timeval t{ 2, 0 };
        if (c != nullptr)
            clnt_control(c, CLSET_TIMEOUT, reinterpret_cast<char*>(&t));
    }
    ~FragmentingClient()
    {
        if (c != nullptr)
        {
            auth_destroy(c->cl_auth);
            clnt_destroy(c);
        }
    }
};

// The descriptors a process holds, and the highest of them.
std::vector<int> Descriptors(pid_t pid)
{
    std::vector<int> fds;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (dir == nullptr)
        return fds;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            fds.push_back(atoi(e->d_name));
    closedir(dir);
    return fds;
}

bool NullCallOverTcp(unsigned long program)
{
    FragmentingClient h(program);
    struct timeval t{ 2, 0 };
    return h.c != nullptr
           && clnt_call(h.c, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t)
                  == RPC_SUCCESS;
}

struct Stall
{
    const char* what;
    unsigned long program;
    int s;
};
} // namespace

TEST(DaemonsStall, CallersThatStopPartWayAreDroppedWhileOthersAreServed)
{
    // Every stall is opened first so that all of them are held while the other calls run.
    std::vector<Stall> stalls;
    std::vector<Stall> badMarks;
    for (unsigned long program : { (unsigned long)VELKVIEW, (unsigned long)QELPORTMAP })
    {
        std::vector<char> call = NullCallRecord(program, 7);
        int half = ConnectRaw(program);
        ASSERT_GE(half, 0);
        ASSERT_TRUE(Send(half, call, 0, call.size() / 2));
        stalls.push_back({ "half a record", program, half });

        // The library reads on as long as it holds bytes of a further call.
        std::vector<char> two = call;
        std::vector<char> second = NullCallRecord(program, 8);
        two.insert(two.end(), second.begin(), second.begin() + 10);
        int behind = ConnectRaw(program);
        ASSERT_GE(behind, 0);
        ASSERT_TRUE(Send(behind, two, 0, two.size()));
        stalls.push_back({ "a whole call and half of the next", program, behind });

        // A fragment that claims 2 GiB, and a record far beyond the daemon's largest call.
        for (uint32_t mark : { 0x7FFFFFF0u, 0x80000000u | (8u << 20) })
        {
            std::vector<char> bytes;
            AppendWord(bytes, mark);
            bytes.insert(bytes.end(), call.begin() + 4, call.end());
            int bad = ConnectRaw(program);
            ASSERT_GE(bad, 0);
            ASSERT_TRUE(Send(bad, bytes, 0, bytes.size()));
            badMarks.push_back({ "bad record mark", program, bad });
        }
    }
    Clock::time_point start = Clock::now();

    {
        FragmentingClient h(VELKVIEW);
        ASSERT_NE(h.c, nullptr);
        std::string big(50000, 'x');
        AppEvent ev{ DomainAddress{ Empty, 1, Empty, Empty, 1 }, DomainAddress{ Empty, 0, Empty, Empty, 0 },
                     big.data(), big.data(), Empty };
        bool_t* result = sendappevent_1(&ev, h.c);
        ASSERT_NE(result, nullptr) << "eventd did not answer a large call while callers stalled";
        EXPECT_FALSE(*result);
        struct timeval t{ 2, 0 };
        EXPECT_EQ(clnt_call(h.c, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t),
                  RPC_SUCCESS);
    }
    {
        FragmentingClient h(QELPORTMAP);
        ASSERT_NE(h.c, nullptr);
        std::string s1(4000, 'a'), s2(4000, 'b'), s3(4000, 'c');
        ServiceData data{ s1.data(), s2.data(), s3.data(), Empty, 42, getpid() };
        bool_t* registered = register_service_1(&data, h.c);
        ASSERT_NE(registered, nullptr) << "servicemapd did not answer a large call while callers stalled";
        EXPECT_TRUE(*registered);
        ServiceRequestData ask{ ServiceKey{ s1.data(), Empty }, s2.data(), s3.data(), Empty };
        int* number = get_service_1(&ask, h.c);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(*number, 42);
    }
    EXPECT_LT(MillisecondsSince(start), 3000);

    for (const Stall& rBad : badMarks)
    {
        EXPECT_TRUE(ClosedWithin(rBad.s, 1000)) << rBad.what << " on program " << rBad.program;
        close(rBad.s);
    }
    for (const Stall& rStall : stalls)
    {
        EXPECT_TRUE(ClosedWithin(rStall.s, 9000 - static_cast<int>(MillisecondsSince(start))))
            << rStall.what << " on program " << rStall.program << " still open";
        close(rStall.s);
    }
    long nElapsed = MillisecondsSince(start);
    EXPECT_GE(nElapsed, 4000) << "a stalled caller was dropped before its five seconds";
    EXPECT_LT(nElapsed, 9000);
    EXPECT_NE(pEventd->Stderr().find("dropped TCP connection"), std::string::npos);
    for (DaemonProcess* pDaemon : { pEventd, pServicemapd })
        EXPECT_TRUE(Running(pDaemon->Pid())) << pDaemon->Stderr();
}

TEST(DaemonsStall, CallArrivingInPiecesIsAnsweredOnceWhole)
{
    for (unsigned long program : { (unsigned long)VELKVIEW, (unsigned long)QELPORTMAP })
    {
        std::vector<char> call = NullCallRecord(program, 0x1234);
        int s = ConnectRaw(program);
        ASSERT_GE(s, 0);
        // The mark alone, then the call in two parts: the daemon waits for the rest each time.
        for (auto [from, n] : { std::pair<size_t, size_t>{ 0, 2 }, { 2, 20 }, { 22, call.size() - 22 } })
        {
            ASSERT_TRUE(Send(s, call, from, n));
            usleep(300000);
        }
        pollfd p{ s, POLLIN, 0 };
        ASSERT_EQ(poll(&p, 1, 2000), 1) << "no reply from program " << program;
        uint32_t reply[7] = {};
        ASSERT_EQ(recv(s, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
        EXPECT_EQ(ntohl(reply[0]), 0x80000000u | 24);
        EXPECT_EQ(ntohl(reply[1]), 0x1234u);   // xid
        EXPECT_EQ(ntohl(reply[2]), 1u);        // REPLY
        EXPECT_EQ(ntohl(reply[3]), 0u);        // MSG_ACCEPTED
        EXPECT_EQ(ntohl(reply[6]), 0u);        // SUCCESS
        close(s);
    }
}

TEST(DaemonsStall, FloodOfIdleConnectionsLeavesRoomForNewCallersAndNoDescriptorBehind)
{
    const int Idle = 1100;
    struct rlimit lim;
    getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < Idle + 200)
    {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, Idle + 200);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    ASSERT_GE(lim.rlim_cur, static_cast<rlim_t>(Idle + 200)) << "cannot raise the descriptor limit";

    for (DaemonProcess* pDaemon : { pEventd, pServicemapd })
    {
        const unsigned long program = pDaemon == pEventd ? VELKVIEW : QELPORTMAP;
        SCOPED_TRACE(program);
        const size_t baseline = Descriptors(pDaemon->Pid()).size();
        // A caller that keeps its handle between calls, from before the flood.
        FragmentingClient kept(program);
        ASSERT_NE(kept.c, nullptr);
        struct timeval t{ 2, 0 };
        ASSERT_EQ(clnt_call(kept.c, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t),
                  RPC_SUCCESS);
        std::vector<int> idle;
        for (int i = 0; i < Idle; ++i)
        {
            int s = ConnectRaw(program);
            ASSERT_GE(s, 0) << "connection " << i;
            idle.push_back(s);
        }
        // Every connection has been taken in (or turned away) before the new caller comes.
        for (int i = 0; i < 100 && Descriptors(pDaemon->Pid()).size() < FD_SETSIZE - 20; ++i)
            usleep(50000);

        Clock::time_point asked = Clock::now();
        EXPECT_TRUE(NullCallOverTcp(program)) << "no answer during a flood of idle connections";
        EXPECT_LT(MillisecondsSince(asked), 1000);
        for (int fd : Descriptors(pDaemon->Pid()))
            EXPECT_LT(fd, FD_SETSIZE) << "a descriptor select cannot watch is held";
        // The flood made room from its own connections, not from callers that made calls.
        EXPECT_EQ(clnt_call(kept.c, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t),
                  RPC_SUCCESS);

        for (int s : idle)
            close(s);
        size_t now = 0;
        // The kept handle's connection counts until its client goes.
        for (int i = 0; i < 100 && (now = Descriptors(pDaemon->Pid()).size()) != baseline + 1; ++i)
            usleep(50000);
        EXPECT_EQ(now, baseline + 1);
        EXPECT_TRUE(NullCallOverTcp(program));
        EXPECT_TRUE(Running(pDaemon->Pid())) << pDaemon->Stderr();
    }
}

TEST(DaemonsStall, ConnectionsThatBringNoCallAreClosedAfterTheirTimeLimit)
{
    // One never sends a byte and goes after 30 seconds, none before; one that made a call is
    // its caller's to keep, as a client keeps its handle between calls.
    std::vector<Stall> silent, served;
    for (unsigned long program : { (unsigned long)VELKVIEW, (unsigned long)QELPORTMAP })
    {
        int s = ConnectRaw(program);
        ASSERT_GE(s, 0);
        silent.push_back({ "a connection that never sent a byte", program, s });
        int called = ConnectRaw(program);
        ASSERT_GE(called, 0);
        served.push_back({ "a connection after its call", program, called });
    }
    auto Call = [](const Stall& rConn, uint32_t xid) {
        std::vector<char> call = NullCallRecord(rConn.program, xid);
        pollfd p{ rConn.s, POLLIN, 0 };
        uint32_t reply[7] = {};
        return Send(rConn.s, call, 0, call.size()) && poll(&p, 1, 2000) == 1
               && recv(rConn.s, reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply)
               && ntohl(reply[1]) == xid;
    };
    for (const Stall& rConn : served)
        ASSERT_TRUE(Call(rConn, 9)) << rConn.what << " on program " << rConn.program;

    Clock::time_point start = Clock::now();
    for (const Stall& rConn : silent)
        EXPECT_FALSE(ClosedWithin(rConn.s, 28000 - static_cast<int>(MillisecondsSince(start))))
            << rConn.what << " on program " << rConn.program << " closed early";
    for (const Stall& rConn : silent)
    {
        EXPECT_TRUE(ClosedWithin(rConn.s, 34000 - static_cast<int>(MillisecondsSince(start))))
            << rConn.what << " on program " << rConn.program << " still open";
        close(rConn.s);
    }
    for (const Stall& rConn : served)
    {
        EXPECT_TRUE(Call(rConn, 10)) << rConn.what << " on program " << rConn.program << " was closed";
        close(rConn.s);
    }
    EXPECT_NE(pServicemapd->Stderr().find("brought no call"), std::string::npos);
}
