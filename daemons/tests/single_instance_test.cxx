// One daemon of a kind per host: a second one started while the first serves refuses and
// leaves the first reachable; a registration left by a daemon that is gone is taken over.
#include "daemon_harness.hxx"
#include "qelportmap.h"
#include "velkview.h"
#include "xdrproc.hxx"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
struct Program
{
    const char* name;
    unsigned long program;
    unsigned long version;
    const char* names;
};

const Program aPrograms[] = {
    { "eventd", VELKVIEW, VELKVIEWVERS, "VELKVIEW, VELKVIEWVERS" },
    { "servicemapd", QELPORTMAP, QELPORTMAPVERSION, "QELPORTMAP, QELPORTMAPVERSION" },
};

bool AnswersNullCall(const Program& p, const char* protocol)
{
    CLIENT* c = clnt_create("127.0.0.1", p.program, p.version, protocol);
    if (c == nullptr)
        return false;
    struct timeval wait{ 5, 0 };
    bool ok = clnt_call(c, NULLPROC, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, wait)
              == RPC_SUCCESS;
    auth_destroy(c->cl_auth);
    clnt_destroy(c);
    return ok;
}

class SingleInstance : public ::testing::Test
{
protected:
    PortmapperGuard portmapper;
    void SetUp() override { ASSERT_TRUE(portmapper.Ok()) << "no portmapper answers and rpcbind -f did not start"; }
};
} // namespace

TEST_F(SingleInstance, SecondDaemonRefusesWhileTheFirstAnswers)
{
    for (const Program& p : aPrograms)
    {
        DaemonProcess first;
        ASSERT_TRUE(first.Start(BinaryPath(p.name), p.program, p.version)) << first.Stderr();
        const unsigned short tcp = RegisteredPort(p.program, p.version);
        const unsigned short udp = RegisteredPort(p.program, p.version, true);

        std::string err;
        EXPECT_EQ(RunToEnd({ BinaryPath(p.name) }, &err, 60), 1) << p.name;
        EXPECT_EQ(err, std::string(p.name) + ": already running (" + p.names + " answers at its registered port)\n");

        EXPECT_EQ(RegisteredPort(p.program, p.version), tcp) << p.name;
        EXPECT_EQ(RegisteredPort(p.program, p.version, true), udp) << p.name;
        EXPECT_TRUE(AnswersNullCall(p, "tcp")) << p.name;
        EXPECT_TRUE(AnswersNullCall(p, "udp")) << p.name;
        EXPECT_TRUE(first.Stderr().empty()) << first.Stderr();
    }
}

TEST_F(SingleInstance, StaleRegistrationIsTakenOver)
{
    for (const Program& p : aPrograms)
    {
        DaemonProcess gone;
        ASSERT_TRUE(gone.Start(BinaryPath(p.name), p.program, p.version)) << gone.Stderr();
        // Killed, it keeps its registration.
        kill(gone.Pid(), SIGKILL);
        for (int i = 0; i < 100 && AnswersNullCall(p, "tcp"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(RegisteredPort(p.program, p.version), 0) << p.name;
        ASSERT_FALSE(AnswersNullCall(p, "tcp")) << p.name;

        const std::string output = "/tmp/velk-single-instance-" + std::string(p.name);
        pid_t next = StartProgram({ BinaryPath(p.name) }, output);
        bool answered = false;
        for (int i = 0; i < 300 && !answered; ++i)
        {
            answered = AnswersNullCall(p, "tcp") && AnswersNullCall(p, "udp");
            if (!answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(answered) << p.name;
        StopProgram(next);
        pmap_unset(p.program, p.version);
        unlink(output.c_str());
    }
}
