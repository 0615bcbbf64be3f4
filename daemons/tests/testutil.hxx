// Helpers shared by the daemon tests: live stand-in processes, FIFO frames, XDR records.
#ifndef DAEMONS_TESTS_TESTUTIL_HXX
#define DAEMONS_TESTS_TESTUTIL_HXX

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A process that sleeps until it is stopped; its pid stands for an application.
class SleepingProcess
{
public:
    SleepingProcess();
    ~SleepingProcess();
    pid_t Pid() const { return mnPid; }
    void Stop();    // kills and reaps it

private:
    pid_t mnPid = -1;
};

struct Frame
{
    uint32_t type = 0;
    uint32_t length = 0;
    int32_t sequence = 0;
    std::vector<char> payload;
};

// Reads one frame from fd, waiting at most timeoutMs for each part; false when none came.
bool ReadFrame(int fd, Frame& rFrame, int timeoutMs = 2000);
// All bytes waiting on fd now.
std::vector<char> ReadAvailable(int fd);
// Header words in host order, then the payload.
std::vector<char> MakeFrame(uint32_t type, int32_t sequence, const std::vector<char>& payload);
bool WriteAll(int fd, const std::vector<char>& bytes);
// Bytes queued in a FIFO or pipe.
int Queued(int fd);

std::string LocalNodeName();
std::string ReadFile(const std::string& path);
// Runs a shell command; answers its exit status and collects standard output.
int RunCommand(const std::string& command, std::string* pOutput = nullptr);

#endif
