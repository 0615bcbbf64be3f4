// Real daemons for the integration tests: a portmapper (started only when none answers) and
// the daemon programs, each stopped by its pid.
#ifndef DAEMONS_TESTS_DAEMON_HARNESS_HXX
#define DAEMONS_TESTS_DAEMON_HARNESS_HXX

#include <string>
#include <sys/types.h>
#include <vector>

bool PortmapperAnswers();
// Port of a program registered with the local portmapper (TCP unless told), 0 when none.
unsigned short RegisteredPort(unsigned long program, unsigned long version, bool bUdp = false);
std::string BinaryPath(const char* name);

class PortmapperGuard
{
public:
    PortmapperGuard();      // waits until rpcinfo answers
    ~PortmapperGuard();
    bool Ok() const { return mbOk; }

private:
    pid_t mnPid = -1;
    bool mbOk = false;
};

class DaemonProcess
{
public:
    DaemonProcess() = default;
    ~DaemonProcess();
    // Starts the program and waits until it is registered; extraEnv are NAME=VALUE pairs.
    bool Start(const std::string& path, unsigned long program, unsigned long version,
               const std::vector<std::string>& extraEnv = {});
    void Stop();
    pid_t Pid() const { return mnPid; }
    std::string Stderr() const;

private:
    pid_t mnPid = -1;
    unsigned long mnProgram = 0;
    unsigned long mnVersion = 0;
    std::string maStderrPath;
};

// Starts a program with its standard output and error going to outputPath.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& outputPath);
// Ends a program started here: TERM, then KILL when it does not go within two seconds.
void StopProgram(pid_t pid);

// Runs a program with arguments to its end; answers the exit status, collects its stderr.
int RunToEnd(const std::vector<std::string>& argv, std::string* pStderr, int timeoutSeconds);

#endif
