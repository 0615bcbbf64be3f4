/*
 * Starts, watches and ends the real programs the integration tests talk to. Each launch goes
 * through Spawn, which forks, redirects the child's standard streams and executes the program;
 * Terminate ends and reaps a child. A daemon counts as started once the portmapper knows its port,
 * so a portmapper must be answering before DaemonProcess::Start is called. Its stderr goes to a
 * temporary file that can be read until the object is destroyed.
 */
#include "daemon_harness.hxx"

#include "testutil.hxx"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
std::string TempPath(const char* stem)
{
    const char* dir = getenv("TMPDIR");
    std::string pattern = std::string(dir ? dir : "/tmp") + "/" + stem + "XXXXXX";
    // mkstemp writes the final name over the XXXXXX, so it needs a writable, NUL-terminated copy.
    // The created file stays behind to reserve the name, and the caller unlinks it.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd >= 0)
        close(fd);
    return buf.data();
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& stderrPath, bool bBothOutputs = false)
{
    pid_t pid = fork();
    // Both the parent and a failed fork (-1) leave here; the rest runs in the child alone.
    if (pid != 0)
        return pid;
    // Goes with the test, should the test end before it could stop it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // putenv keeps the pointer it is given, so each pair gets a copy of its own.
    for (const std::string& e : extraEnv)
        putenv(strdup(e.c_str()));
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    // With an empty path the child goes on writing to the test's own stderr.
    if (!stderrPath.empty())
    {
        int err = open(stderrPath.c_str(), O_WRONLY | O_TRUNC | O_CREAT, 0600);
        dup2(err, 2);
        if (bBothOutputs)
            dup2(err, 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when the program could not be executed. _exit skips the exit handlers and stdio
    // buffers copied from the test process.
    _exit(127);
}

void Terminate(pid_t pid)
{
    kill(pid, SIGTERM);
    // 100 polls of 20 ms give the child about two seconds to go. Either way it ends with waitpid,
    // which leaves no zombie.
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outputPath)
{
    return Spawn(argv, {}, outputPath, true);
}

void StopProgram(pid_t pid)
{
    if (pid > 0)
        Terminate(pid);
}

bool PortmapperAnswers()
{
    return RunCommand("rpcinfo -p 127.0.0.1 >/dev/null 2>&1") == 0;
}

unsigned short RegisteredPort(unsigned long program, unsigned long version, bool bUdp)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return pmap_getport(&addr, program, version, bUdp ? IPPROTO_UDP : IPPROTO_TCP);
}

std::string BinaryPath(const char* name)
{
    const char* dir = getenv("VELK_BINARY_DIR");
    if (dir != nullptr)
        return std::string(dir) + "/bin/" + name;
    // Outside ctest (the benchmarks): the programs sit beside the running one.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no NUL, so the length comes from n. A running /b/bin/bench gives /b/bin/ plus
    // the name.
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
    return path.substr(0, path.rfind('/') + 1) + name;
}

PortmapperGuard::PortmapperGuard()
{
    if (PortmapperAnswers())
    {
        // mnPid stays -1 here, so the destructor leaves a portmapper it did not start running.
        mbOk = true;
        return;
    }
    mnPid = Spawn({ "rpcbind", "-f" }, {}, "");
    for (int i = 0; i < 100 && !mbOk; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        mbOk = PortmapperAnswers();
    }
}

PortmapperGuard::~PortmapperGuard()
{
    if (mnPid > 0)
        Terminate(mnPid);
}

bool DaemonProcess::Start(const std::string& path, unsigned long program, unsigned long version,
                          const std::vector<std::string>& extraEnv)
{
    mnProgram = program;
    mnVersion = version;
    // A registration left by an earlier run would make the wait below succeed before the new
    // daemon is up.
    pmap_unset(program, version);
    maStderrPath = TempPath("velk-daemon-stderr-");
    mnPid = Spawn({ path }, extraEnv, maStderrPath);
    for (int i = 0; i < 200; ++i)
    {
        if (RegisteredPort(program, version) != 0)
            return true;
        // The daemon ended before registering. It is reaped now, so its pid is forgotten lest Stop
        // signal an unrelated process that got the same number.
        if (waitpid(mnPid, nullptr, WNOHANG) == mnPid)
        {
            mnPid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After about ten seconds the process may still be running; mnPid is kept so that Stop can end
    // it.
    return false;
}

DaemonProcess::~DaemonProcess()
{
    Stop();
    if (!maStderrPath.empty())
        unlink(maStderrPath.c_str());
}

void DaemonProcess::Stop()
{
    if (mnPid <= 0)
        return;
    Terminate(mnPid);
    mnPid = -1;
    // A daemon ended by a signal leaves its registration behind.
    pmap_unset(mnProgram, mnVersion);
}

std::string DaemonProcess::Stderr() const
{
    return ReadFile(maStderrPath);
}

int RunToEnd(const std::vector<std::string>& argv, std::string* pStderr, int timeoutSeconds)
{
    std::string errPath = TempPath("velk-run-stderr-");
    pid_t pid = Spawn(argv, {}, errPath);
    int status = 0;
    bool done = false;
    // 50 polls of 20 ms make one second of the timeout.
    for (int i = 0; i < timeoutSeconds * 50 && !done; ++i)
    {
        done = waitpid(pid, &status, WNOHANG) == pid;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!done)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (pStderr != nullptr)
        *pStderr = ReadFile(errPath);
    unlink(errPath.c_str());
    // A timeout and a death by signal both answer -1.
    return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
