// Application events per second through a running eventd (over RPC on TCP, and as requests on
// a connection's FIFO), beside null calls per second of the same daemon in the same run. The
// goal: events at no less than 0.8 of the null-call rate.
#include "daemon_harness.hxx"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
char Empty[] = "";
char Text[] = "payload";
char Name[] = "bench";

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
            auth_destroy(client->cl_auth);
            clnt_destroy(client);
        }
        close(spipe);
        close(cpipe);
        close(cret);
    }
};

Setup* pSetup = nullptr;
std::map<std::string, double> aRates;

AppEvent TheEvent()
{
    return AppEvent{ DomainAddress{ Empty, getpid(), Empty, Empty, 1 },
                     DomainAddress{ Empty, 0, Empty, Empty, 0 }, Text, Empty, Empty };
}

template <typename F> void Measure(benchmark::State& state, const char* name, F once)
{
    if (pSetup == nullptr || !pSetup->ok)
    {
        state.SkipWithError("no portmapper or eventd");
        return;
    }
    auto start = std::chrono::steady_clock::now();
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
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    aRates[name] = count / seconds;
    state.SetItemsProcessed(count);
}

void BM_NullCall(benchmark::State& state)
{
    struct timeval t{ 25, 0 };
    Measure(state, "null", [] {
        return clnt_call(pSetup->client, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void),
                         nullptr, t)
               == RPC_SUCCESS;
    });
}

void BM_AppEventOverRpc(benchmark::State& state)
{
    AppEvent ev = TheEvent();
    Measure(state, "rpc", [&] {
        bool_t* sent = sendappevent_1(&ev, pSetup->client);
        Frame f;
        return sent != nullptr && *sent && ReadFrame(pSetup->cpipe, f);
    });
}

void BM_AppEventOverFifo(benchmark::State& state)
{
    AppEvent ev = TheEvent();
    std::vector<char> payload(512);
    XDR x;
    xdrmem_create(&x, payload.data(), static_cast<u_int>(payload.size()), XDR_ENCODE);
    xdr_AppEvent(&x, &ev);
    payload.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    const std::vector<char> request = MakeFrame(11, 1, payload);
    Measure(state, "fifo", [&] {
        Frame event, reply;
        return WriteAll(pSetup->spipe, request) && ReadFrame(pSetup->cpipe, event)
               && ReadFrame(pSetup->cret, reply);
    });
}
} // namespace

BENCHMARK(BM_NullCall)->MinTime(2.0);
BENCHMARK(BM_AppEventOverRpc)->MinTime(2.0);
BENCHMARK(BM_AppEventOverFifo)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    pSetup = new Setup;
    benchmark::RunSpecifiedBenchmarks();
    if (aRates.count("null") && aRates["null"] > 0)
    {
        for (const char* road : { "rpc", "fifo" })
            if (aRates.count(road))
                printf("events over %s per null call: %.2f (goal at least 0.80)\n", road,
                       aRates[road] / aRates["null"]);
    }
    delete pSetup;
    benchmark::Shutdown();
    return 0;
}
