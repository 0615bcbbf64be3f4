// Load on a real eventd: 500 connected applications exchange 100,000 events through their
// request FIFOs; every event must arrive exactly once, in order per sender, and the daemon's
// memory must stay flat.
#include "daemon_harness.hxx"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
// Drives eventd from a single thread: it connects 500 processes over RPC, then sends, polls and
// drains until all events and replies are in or it gives up. A request goes into the sender's
// spipe; its reply comes back on the sender's reply FIFO, and the event comes out of the target's
// event FIFO. Both sides work out the target with TargetOf, so a receiver can judge a delivery
// from the sender and counter in its text alone. Daemon memory is sampled warm, at the end and
// after a second round of connecting.
const int Apps = 500;
const int Events = 100000;
const int PerSender = Events / Apps;
const int Window = 8;   // requests a sender keeps in flight

char Empty[] = "";

long RssKb(pid_t pid)
{
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    // The label is 6 characters long; atol skips the blanks after it and stops at the unit. A
    // status text without that line gives -1.
    return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
}

// Frames arriving on a non-blocking FIFO, reassembled from whatever each read gives.
struct FrameReader
{
    int fd = -1;
    std::vector<char> buffer;
    // Takes one frame off the front, or returns false and leaves the buffer alone while the frame
    // is incomplete. With 30 bytes buffered and a length of 10 it removes 12 + 10 = 22; the 8 left
    // over wait for a later Fill.
    bool Next(Frame& f)
    {
        if (buffer.size() < 12)
            return false;
        uint32_t length;
        memcpy(&length, &buffer[4], 4);
        if (buffer.size() < 12 + length)
            return false;
        memcpy(&f.type, &buffer[0], 4);
        f.length = length;
        memcpy(&f.sequence, &buffer[8], 4);
        f.payload.assign(buffer.begin() + 12, buffer.begin() + 12 + length);
        buffer.erase(buffer.begin(), buffer.begin() + 12 + length);
        return true;
    }
    // Reads until the FIFO is empty; only a non-blocking descriptor ends this loop without new
    // data, by failing with EAGAIN.
    void Fill()
    {
        char chunk[65536];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0)
            buffer.insert(buffer.end(), chunk, chunk + n);
    }
};

struct App
{
    std::unique_ptr<SleepingProcess> process;
    int spipe = -1;
    FrameReader events, replies;
    int sent = 0, answered = 0;
    std::vector<int> lastFrom;   // per sender, the last counter received
};

// The sequence is counter + 1, so a sender's replies should be numbered 1, 2, 3 and so on. The 512
// bytes are only room for encoding; the payload shrinks to what XDR wrote.
std::vector<char> EventRequest(int32_t toPid, int from, int counter)
{
    std::string text = std::to_string(from) + ":" + std::to_string(counter);
    AppEvent ev{ DomainAddress{ Empty, toPid, Empty, Empty, 1 },
                 DomainAddress{ Empty, 0, Empty, Empty, 0 }, text.data(), Empty, Empty };
    std::vector<char> payload(512);
    XDR x;
    xdrmem_create(&x, payload.data(), static_cast<u_int>(payload.size()), XDR_ENCODE);
    xdr_AppEvent(&x, &ev);
    payload.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    return MakeFrame(11, counter + 1, payload);
}

// The offset runs from 1 to Apps - 1, so nobody is its own target. Sender 499 with counter 0 gives
// (499 + 1 + 0) % 500 = 0.
int TargetOf(int sender, int counter)
{
    return (sender + 1 + counter % (Apps - 1)) % Apps;
}
} // namespace

TEST(Load, FiveHundredApplicationsExchangeAHundredThousandEvents)
{
    // The soft limit is raised before eventd starts, because child processes inherit it.
    struct rlimit lim;
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < 4 * Apps)
        GTEST_SKIP() << "needs " << 4 * Apps << " descriptors, the limit is " << lim.rlim_cur;

    PortmapperGuard portmapper;
    ASSERT_TRUE(portmapper.Ok());
    DaemonProcess eventd;
    // A small quarantine, so that the sanitizer's own hold on freed memory does not look like growth.
    ASSERT_TRUE(eventd.Start(BinaryPath("eventd"), VELKVIEW, VELKVIEWVERS,
                             { "ASAN_OPTIONS=quarantine_size_mb=4" }))
        << eventd.Stderr();
    CLIENT* client = clnt_create("127.0.0.1", VELKVIEW, VELKVIEWVERS, "tcp");
    ASSERT_NE(client, nullptr);

    std::vector<App> apps(Apps);
    // The second call reuses the same processes and ids. A failed ASSERT leaves only the lambda,
    // so the caller must check HasFatalFailure afterwards.
    auto ConnectAll = [&] {
        char name[] = "load";
        for (App& a : apps)
        {
            if (!a.process)
            {
                a.process = std::make_unique<SleepingProcess>();
                // Files a crashed earlier run left under a reused process id would block these.
                for (const char* s : { "SPipe", "SRetPipe", "CPipe", "CRetPipe" })
                    unlink(("/tmp/" + std::to_string(a.process->Pid()) + "." + s).c_str());
            }
            ConnectEvent ce{ a.process->Pid(), name };
            ConnectReturnEvent* r = localconnect_1(&ce, client);
            ASSERT_NE(r, nullptr);
            // Opening a FIFO for writing without blocking fails when nobody reads it, so the
            // daemon must have its end open by the time localconnect_1 returns.
            a.spipe = open(r->sPipe, O_WRONLY | O_NONBLOCK);
            a.events.fd = open(r->cPipe, O_RDONLY | O_NONBLOCK);
            a.replies.fd = open(r->cRetPipe, O_RDONLY | O_NONBLOCK);
            ASSERT_GE(a.spipe, 0) << strerror(errno);
            ASSERT_GE(a.events.fd, 0) << strerror(errno);
            ASSERT_GE(a.replies.fd, 0) << strerror(errno);
            // The path strings belong to r, so this must follow the three opens.
            xdr_free(XdrProc(xdr_ConnectReturnEvent), reinterpret_cast<char*>(r));
            char domain[] = "inbox";
            InfoEvent d{ DomainAddress{ Empty, a.process->Pid(), name, domain, 1 }, 1 };
            ASSERT_NE(domainconnect_1(&d, client), nullptr);
        }
    };
    auto DisconnectAll = [&] {
        for (App& a : apps)
        {
            close(a.spipe);
            close(a.events.fd);
            close(a.replies.fd);
            int pid = a.process->Pid();
            ASSERT_NE(localdisconnect_1(&pid, client), nullptr);
        }
    };
    ConnectAll();
    ASSERT_FALSE(HasFatalFailure());
    for (App& a : apps)
        a.lastFrom.assign(Apps, -1);

    // Two entries per application: index 7 is the reply FIFO of apps[3], index 6 its event FIFO.
    std::vector<pollfd> fds;
    for (App& a : apps)
    {
        fds.push_back(pollfd{ a.events.fd, POLLIN, 0 });
        fds.push_back(pollfd{ a.replies.fd, POLLIN, 0 });
    }
    int delivered = 0, replies = 0, faults = 0;
    long rssWarm = -1;
    // Gives up after 300 polls in a row without data, about 30 seconds at 100 ms each, or after 10
    // faults.
    for (int idle = 0; (delivered < Events || replies < Events) && idle < 300 && faults < 10;)
    {
        for (int s = 0; s < Apps; ++s)
        {
            App& a = apps[s];
            while (a.sent < PerSender && a.sent - a.answered < Window)
            {
                int target = TargetOf(s, a.sent);
                ASSERT_TRUE(WriteAll(a.spipe, EventRequest(apps[target].process->Pid(), s, a.sent)));
                ++a.sent;
            }
        }
        int ready = poll(fds.data(), fds.size(), 100);
        idle = ready > 0 ? 0 : idle + 1;
        for (size_t i = 0; i < fds.size() && ready > 0; ++i)
        {
            if (!(fds[i].revents & POLLIN))
                continue;
            App& a = apps[i / 2];
            Frame f;
            if (i % 2 == 1)
            {
                a.replies.Fill();
                while (a.replies.Next(f))
                {
                    // The result is a big-endian XDR integer, so a 1 sits in the last of its 4
                    // bytes. The length is tested first, as payload[3] needs it.
                    bool good = f.type == 0 && f.length == 4 && f.payload[3] == 1
                                && f.sequence == a.answered + 1;
                    faults += good ? 0 : 1;
                    ++a.answered;
                    ++replies;
                }
                continue;
            }
            a.events.Fill();
            while (a.events.Next(f))
            {
                AppEvent ev{};
                XDR x;
                xdrmem_create(&x, f.payload.data(), f.length, XDR_DECODE);
                bool decoded = xdr_AppEvent(&x, &ev);
                xdr_destroy(&x);
                int from = -1, counter = -1;
                if (decoded)
                    sscanf(ev.data1, "%d:%d", &from, &counter);
                // The range test on from must precede its use as an index. A counter above
                // lastFrom, which starts at -1, is also never negative, as TargetOf needs.
                bool good = decoded && f.type == 11 && from >= 0 && from < Apps
                            && counter > a.lastFrom[from] && &apps[TargetOf(from, counter)] == &a
                            && ev.to.domainId == 1;
                if (good)
                {
                    // Exactly once and in order: each sender's counters reach a target rising,
                    // and with no gap among those meant for it.
                    int expected = a.lastFrom[from] + 1;
                    // Steps over counters that went to other targets. For sender 3 and target 10,
                    // counters 0 to 5 go to 4 to 9, so the first one expected is 6.
                    while (expected < counter && &apps[TargetOf(from, expected)] != &a)
                        ++expected;
                    good = expected == counter;
                    a.lastFrom[from] = counter;
                }
                faults += good ? 0 : 1;
                xdr_free(XdrProc(xdr_AppEvent), reinterpret_cast<char*>(&ev));
                // Faulty deliveries count too, so a duplicate cannot keep the loop waiting. The
                // warm sample comes at event 20,000, when start-up growth is past.
                ++delivered;
                if (delivered == Events / 5)
                    rssWarm = RssKb(eventd.Pid());
            }
        }
    }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(delivered, Events);
    EXPECT_EQ(replies, Events);
    long rssEnd = RssKb(eventd.Pid());
    EXPECT_LT(rssEnd - rssWarm, 16 * 1024) << "warm " << rssWarm << " kB, end " << rssEnd << " kB";

    // Connecting and disconnecting everybody again leaves nothing behind either.
    DisconnectAll();
    ConnectAll();
    ASSERT_FALSE(HasFatalFailure());
    DisconnectAll();
    long rssAfter = RssKb(eventd.Pid());
    EXPECT_LT(rssAfter - rssEnd, 16 * 1024) << "end " << rssEnd << " kB, after " << rssAfter << " kB";
    // The disconnect call itself must have removed the FIFO: the App objects still hold their
    // processes here.
    for (App& a : apps)
        EXPECT_NE(access(("/tmp/" + std::to_string(a.process->Pid()) + ".CPipe").c_str(), F_OK), 0);

    // The auth handle is reached through client, so it goes first.
    auth_destroy(client->cl_auth);
    clnt_destroy(client);
}
