// Forwarding between two hosts: two network namespaces joined by a veth pair, each with its own
// portmapper, node name and eventd. An event sent on one host for the other arrives there.
#include "daemon_harness.hxx"
#include "testutil.hxx"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The node name of each host is its own address, so that an address names the host both for
// the sender's daemon (where to forward) and for the receiver's (this host).
const std::string HostA = "10.231.0.1";
const std::string HostB = "10.231.0.2";

std::string TestDir()
{
    const char* dir = getenv("DAEMONS_TEST_DIR");
    return dir ? dir : ".";
}

// Waits for a client to end on its own, so that it disconnects and its FIFOs go with it; false
// when it is still running after the given time.
bool EndsWithin(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool WaitFor(const std::string& command, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i)
    {
        if (RunCommand(command + " >/dev/null 2>&1") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class TwoHosts : public ::testing::Test
{
protected:
    const std::string suffix = std::to_string(getpid());
    const std::string nsA = "velka" + suffix, nsB = "velkb" + suffix;
    bool made = false;
    pid_t hostA = -1, hostB = -1;
    pid_t stoppedEventd = -1;   // continued in any case, so that its host can stop
    std::string logA = "/tmp/velk-nshost-a-" + suffix, logB = "/tmp/velk-nshost-b-" + suffix;

    void SetUp() override
    {
        if (RunCommand("unshare --uts --mount --propagation private sh -c 'mount -t tmpfs tmpfs /run' "
                       "2>/dev/null")
            != 0)
            GTEST_SKIP() << "cannot make private node names and /run here (unshare or mount refused)";
        if (RunCommand("ip netns add " + nsA + " 2>/dev/null") != 0)
            GTEST_SKIP() << "cannot make network namespaces here (ip netns add refused)";
        made = true;
        const std::string vA = "vka" + suffix, vB = "vkb" + suffix;
        ASSERT_EQ(RunCommand("ip netns add " + nsB), 0);
        ASSERT_EQ(RunCommand("ip link add " + vA + " type veth peer name " + vB), 0);
        ASSERT_EQ(RunCommand("ip link set " + vA + " netns " + nsA + " && ip link set " + vB
                             + " netns " + nsB),
                  0);
        ASSERT_EQ(RunCommand("ip -n " + nsA + " addr add " + HostA + "/24 dev " + vA + " && ip -n "
                             + nsA + " link set " + vA + " up && ip -n " + nsB + " addr add " + HostB
                             + "/24 dev " + vB + " && ip -n " + nsB + " link set " + vB + " up"),
                  0);
        hostA = StartHost(nsA, HostA, logA);
        hostB = StartHost(nsB, HostB, logB);
        for (const std::string& ns : { nsA, nsB })
            ASSERT_TRUE(WaitFor("ip netns exec " + ns + " rpcinfo -T tcp 127.0.0.1 536871040 1", 20))
                << ns << ": " << ReadFile(ns == nsA ? logA : logB);
    }

    void TearDown() override
    {
        if (stoppedEventd > 0)
            kill(stoppedEventd, SIGCONT);
        StopProgram(hostA);
        StopProgram(hostB);
        unlink(logA.c_str());
        unlink(logB.c_str());
        if (made)
            RunCommand("ip netns del " + nsA + " 2>/dev/null; ip netns del " + nsB + " 2>/dev/null");
    }

    pid_t StartHost(const std::string& ns, const std::string& node, const std::string& log)
    {
        return StartProgram({ "ip", "netns", "exec", ns, "unshare", "--uts", "--mount",
                              "--propagation", "private", "sh", TestDir() + "/nshost.sh", node,
                              BinaryPath("eventd") },
                            log);
    }
};
} // namespace

TEST_F(TwoHosts, EventForTheOtherHostArrivesThere)
{
    const std::string received = "/tmp/velk-nsapp-" + suffix;
    pid_t app = StartProgram({ "ip", "netns", "exec", nsB, "python3", TestDir() + "/rpc_client.py",
                               "wait-event", "127.0.0.1", "bapp", "7", "30" },
                             received);
    std::string line;
    for (int i = 0; i < 100 && line.rfind("READY ", 0) != 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        line = ReadFile(received);
    }
    ASSERT_EQ(line.rfind("READY ", 0), 0u) << line;
    const std::string appPid = line.substr(6, line.find('\n') - 6);

    // A look-up for a domain of the other host is answered by that host's daemon.
    std::string info;
    RunCommand("ip netns exec " + nsA + " python3 " + TestDir() + "/rpc_client.py info 127.0.0.1 "
                   + HostB + " bapp inbox 1 2>&1",
               &info);
    EXPECT_EQ(info, "info host=" + HostB + " pid=" + appPid + " app=bapp domain=inbox id=7 kind=1\n");

    std::string sent;
    RunCommand("ip netns exec " + nsA + " python3 " + TestDir() + "/rpc_client.py send-event 127.0.0.1 "
                   + HostB + " " + appPid + " 7 across 2>&1",
               &sent);
    EXPECT_EQ(sent, "sent 1\n");

    // The registry takes changes only from its own host: a domain added from the other host is
    // refused, and an event to it finds nothing.
    std::string refused;
    RunCommand("ip netns exec " + nsA + " python3 " + TestDir() + "/rpc_client.py domain-connect "
                   + HostB + " " + appPid + " 9 2>&1",
               &refused);
    EXPECT_EQ(refused, "answered\n");
    RunCommand("ip netns exec " + nsA + " python3 " + TestDir() + "/rpc_client.py send-event 127.0.0.1 "
                   + HostB + " " + appPid + " 9 intruded 2>&1",
               &refused);
    EXPECT_EQ(refused, "sent 0\n");

    std::string out;
    for (int i = 0; i < 100 && out.find("received") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        out = ReadFile(received);
    }
    EXPECT_EQ(out, "READY " + appPid + "\nreceived to=-/7 data=across,,\n");
    if (!EndsWithin(app, 5))
        StopProgram(app);
    unlink(received.c_str());
}

namespace
{
// The eventd that runs in a network namespace: the process of that name among its pids.
pid_t EventdIn(const std::string& ns)
{
    std::string pids;
    RunCommand("ip netns pids " + ns, &pids);
    size_t at = 0;
    while (at < pids.size())
    {
        size_t end = pids.find('\n', at);
        std::string pid = pids.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? pids.size() : end + 1;
        if (!pid.empty() && ReadFile("/proc/" + pid + "/comm") == "eventd\n")
            return static_cast<pid_t>(std::stol(pid));
    }
    return -1;
}

std::string WaitForOutput(const std::string& path, const std::string& what, int seconds)
{
    std::string out;
    for (int i = 0; i < seconds * 10 && out.find(what) == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        out = ReadFile(path);
    }
    return out;
}
} // namespace

TEST_F(TwoHosts, StoppedHostHoldsUpOnlyTheCallersThatAskedForIt)
{
    const pid_t eventdB = EventdIn(nsB);
    ASSERT_GT(eventdB, 0);
    // Stopped, its host still takes the connection and the call, and never answers.
    ASSERT_EQ(kill(eventdB, SIGSTOP), 0);
    stoppedEventd = eventdB;
    const std::string viaRpc = "/tmp/velk-nsrpc-" + suffix, viaFifo = "/tmp/velk-nsfifo-" + suffix;
    auto start = std::chrono::steady_clock::now();
    pid_t rpc = StartProgram({ "ip", "netns", "exec", nsA, "python3", TestDir() + "/rpc_client.py",
                               "send-event", "127.0.0.1", HostB, "1", "7", "stalled" },
                             viaRpc);
    pid_t fifo = StartProgram({ "ip", "netns", "exec", nsA, "python3", TestDir() + "/rpc_client.py",
                                "pipe-send-event", "127.0.0.1", HostB, "1", "7", "stalled" },
                              viaFifo);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Both forwards are under way; everybody else on host A is served meanwhile.
    for (int i = 0; i < 3; ++i)
    {
        auto asked = std::chrono::steady_clock::now();
        std::string out;
        RunCommand("ip netns exec " + nsA + " python3 " + TestDir() + "/rpc_client.py event-roundtrip "
                       "127.0.0.1 2>&1",
                   &out);
        EXPECT_NE(out.find("sent 1\ndelivered type=11"), std::string::npos) << out;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
    }
    EXPECT_EQ(ReadFile(viaRpc), "");
    EXPECT_EQ(ReadFile(viaFifo), "");

    // Each forward gives up after its 25 seconds and answers its own caller.
    EXPECT_EQ(WaitForOutput(viaRpc, "sent", 35), "sent 0\n");
    EXPECT_EQ(WaitForOutput(viaFifo, "replied", 10), "replied seq=41 result=0\n");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::seconds(24));
    EXPECT_LT(elapsed, std::chrono::seconds(35));

    kill(eventdB, SIGCONT);
    stoppedEventd = -1;
    for (pid_t client : { rpc, fifo })
        if (!EndsWithin(client, 5))
            StopProgram(client);
    unlink(viaRpc.c_str());
    unlink(viaFifo.c_str());
    // Host B serves again.
    std::string info;
    RunCommand("ip netns exec " + nsB + " python3 " + TestDir() + "/rpc_client.py null 127.0.0.1 2>&1", &info);
    EXPECT_EQ(info, "ok\n");
}
