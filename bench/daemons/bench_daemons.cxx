// Application events per second through a running eventd (over RPC on TCP, and as requests on
// a connection's FIFO), beside null calls per second of the same daemon in the same run. The
// goal: events at no less than 0.8 of the null-call rate.
#include "daemon_harness.hxx"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
char Empty[] = "";
char Text[] = "payload";
char Name[] = "bench";

// One client connection to a freshly started eventd, shared by the benchmarks. The constructor
// returns at the first step that fails and leaves ok false, which the benchmarks test before using
// the handles. Members are destroyed in reverse order, so eventd goes before the portmapper guard.
struct Setup
{
    PortmapperGuard portmapper;
    DaemonProcess eventd;
    CLIENT* client = nullptr;
    int spipe = -1, cpipe = -1, cret = -1;
    bool ok = false;

    Setup()
    {
        if (!portmapper.Ok() || !eventd.Start(BinaryPath("eventd"), VELKVIEW, VELKVIEWVERS))
            return;
        client = clnt_create("127.0.0.1", VELKVIEW, VELKVIEWVERS, "tcp");
        if (client == nullptr)
            return;
        ConnectEvent ce{ getpid(), Name };
        ConnectReturnEvent* r = localconnect_1(&ce, client);
        if (r == nullptr)
            return;
        // A non-blocking open for writing fails with ENXIO unless some process already has the
        // FIFO open for reading, so the daemon's end must be open by now. The paths live in r, so
        // the opens come before xdr_free.
        spipe = open(r->sPipe, O_WRONLY | O_NONBLOCK);
        cpipe = open(r->cPipe, O_RDONLY | O_NONBLOCK);
        cret = open(r->cRetPipe, O_RDONLY | O_NONBLOCK);
        xdr_free(XdrProc(xdr_ConnectReturnEvent), reinterpret_cast<char*>(r));
        char domain[] = "inbox";
        InfoEvent d{ DomainAddress{ Empty, getpid(), Name, domain, 1 }, 1 };
        ok = domainconnect_1(&d, client) != nullptr && spipe >= 0 && cpipe >= 0 && cret >= 0;
    }
    ~Setup()
    {
        if (client != nullptr)
        {
            int pid = getpid();
            localdisconnect_1(&pid, client);
            // clnt_destroy leaves the authentication handle alone, so it is destroyed first, while
            // the client still gives its address.
            auth_destroy(client->cl_auth);
            clnt_destroy(client);
        }
        close(spipe);
        close(cpipe);
        close(cret);
    }
};

Setup* pSetup = nullptr;

AppEvent TheEvent()
{
    return AppEvent{ DomainAddress{ Empty, getpid(), Empty, Empty, 1 },
                     DomainAddress{ Empty, 0, Empty, Empty, 0 }, Text, Empty, Empty };
}

// Reads one small frame, usually with a single read: the daemon writes each frame whole.
bool TakeFrame(int fd)
{
    char buffer[4096];
    size_t have = 0;
    // A frame is a 12-byte header with the payload length at offset 4, then the payload: length 20
    // means 32 bytes. The first test keeps the length from being read before the header is in.
    // Bytes read past the frame are dropped, so at most one frame may be waiting on the pipe.
    while (have < 12 || have < 12 + *reinterpret_cast<uint32_t*>(buffer + 4))
    {
        pollfd p{ fd, POLLIN, 0 };
        if (poll(&p, 1, 2000) != 1)
            return false;
        ssize_t n = read(fd, buffer + have, sizeof buffer - have);
        if (n <= 0)
            return false;
        have += static_cast<size_t>(n);
    }
    return true;
}

// Runs once as one item per iteration, so the report gives calls per second. SkipWithError does
// not leave the loop by itself, hence the return.
template <typename F> void Measure(benchmark::State& state, F once)
{
    if (pSetup == nullptr || !pSetup->ok)
    {
        state.SkipWithError("no portmapper or eventd");
        return;
    }
    int64_t count = 0;
    for (auto _ : state)
    {
        if (!once())
        {
            state.SkipWithError("call failed");
            return;
        }
        ++count;
    }
    state.SetItemsProcessed(count);
}

void BM_NullCall(benchmark::State& state)
{
    struct timeval t{ 25, 0 };
    Measure(state, [&] {
        return clnt_call(pSetup->client, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void),
                         nullptr, t)
               == RPC_SUCCESS;
    });
}

void BM_AppEventOverRpc(benchmark::State& state)
{
    AppEvent ev = TheEvent();
    Measure(state, [&] {
        // A null pointer means the RPC failed, a false value that the call itself answered no.
        // Waiting for the frame on cpipe puts delivery into the measured time.
        bool_t* sent = sendappevent_1(&ev, pSetup->client);
        return sent != nullptr && *sent && TakeFrame(pSetup->cpipe);
    });
}

void BM_AppEventOverFifo(benchmark::State& state)
{
    AppEvent ev = TheEvent();
    std::vector<char> payload(512);
    XDR x;
    // The event is encoded once, before timing, and the 512-byte buffer is cut to the length
    // written, so the loop measures writing and delivery but no XDR encoding on this side.
    xdrmem_create(&x, payload.data(), static_cast<u_int>(payload.size()), XDR_ENCODE);
    xdr_AppEvent(&x, &ev);
    payload.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    const std::vector<char> request = MakeFrame(11, 1, payload);
    Measure(state, [&] {
        // Both pipes are read on each pass; a frame left in either would be taken for the answer
        // to the next event.
        return WriteAll(pSetup->spipe, request) && TakeFrame(pSetup->cpipe) && TakeFrame(pSetup->cret);
    });
}
// The goal itself: rounds of null calls and of events taken in turn, so that a busy machine
// slows both alike; reports events per null call for each road.
void BM_EventsPerNullCall(benchmark::State& state)
{
    if (pSetup == nullptr || !pSetup->ok)
    {
        state.SkipWithError("no portmapper or eventd");
        return;
    }
    struct timeval t{ 25, 0 };
    AppEvent ev = TheEvent();
    std::vector<char> payload(512);
    XDR x;
    xdrmem_create(&x, payload.data(), static_cast<u_int>(payload.size()), XDR_ENCODE);
    xdr_AppEvent(&x, &ev);
    payload.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    const std::vector<char> request = MakeFrame(11, 1, payload);
    using Clock = std::chrono::steady_clock;
    Clock::duration nullTime{}, rpcTime{}, fifoTime{};
    const int round = 200;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        for (int i = 0; i < round; ++i)
            clnt_call(pSetup->client, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t);
        auto t1 = Clock::now();
        for (int i = 0; i < round; ++i)
        {
            sendappevent_1(&ev, pSetup->client);
            TakeFrame(pSetup->cpipe);
        }
        auto t2 = Clock::now();
        for (int i = 0; i < round; ++i)
        {
            WriteAll(pSetup->spipe, request);
            TakeFrame(pSetup->cpipe);
            TakeFrame(pSetup->cret);
        }
        auto t3 = Clock::now();
        nullTime += t1 - t0;
        rpcTime += t2 - t1;
        fifoTime += t3 - t2;
    }
    // Each road makes the same number of calls, so the time ratio is the rate ratio: 10 ms of null
    // calls against 12.5 ms of events gives 0.8.
    state.counters["rpc_events_per_null"] = std::chrono::duration<double>(nullTime) / rpcTime;
    state.counters["fifo_events_per_null"] = std::chrono::duration<double>(nullTime) / fifoTime;
}
} // namespace

// Wall-clock time counts, because the daemon's share of the work lies outside this process's CPU
// time.
BENCHMARK(BM_NullCall)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AppEventOverRpc)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AppEventOverFifo)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_EventsPerNullCall)->MinTime(4.0)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    pSetup = new Setup;
    benchmark::RunSpecifiedBenchmarks();
    delete pSetup;
    benchmark::Shutdown();
    return 0;
}
