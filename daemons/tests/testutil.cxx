/*
 * Gives the daemon tests a child process to stand for an application, and carries frames, plain
 * bytes, file contents and shell output for them. A frame is three 32-bit words (type, payload
 * length, sequence) and then the payload; MakeFrame builds that layout and ReadFrame takes it
 * apart, so the two must change together. Frame reads wait in poll, so a silent peer fails the
 * test instead of hanging it.
 */
#include "testutil.hxx"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

SleepingProcess::SleepingProcess()
{
    mnPid = fork();
    if (mnPid == 0)
    {
        // Goes with the test, should the test end before it could stop it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        // Reached only when exec failed; _exit skips the exit handlers and stream flushes the
        // child inherited from the test.
        _exit(127);
    }
}

SleepingProcess::~SleepingProcess()
{
    Stop();
}

void SleepingProcess::Stop()
{
    // Makes a second Stop, such as the destructor's, do nothing. It also covers a failed fork,
    // where kill(-1) would signal every process the user may signal.
    if (mnPid <= 0)
        return;
    kill(mnPid, SIGKILL);
    waitpid(mnPid, nullptr, 0);
    mnPid = -1;
}

namespace
{
// The timeout starts anew for each poll, so a peer that trickles bytes can take longer than
// timeoutMs in total. End of file is a failure even after some of the n bytes have come.
bool ReadExactly(int fd, void* p, size_t n, int timeoutMs)
{
    char* c = static_cast<char*>(p);
    size_t done = 0;
    while (done < n)
    {
        pollfd pf{ fd, POLLIN, 0 };
        if (poll(&pf, 1, timeoutMs) <= 0)
            return false;
        ssize_t r = read(fd, c + done, n - done);
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}
} // namespace

bool ReadFrame(int fd, Frame& rFrame, int timeoutMs)
{
    uint32_t header[3];
    if (!ReadExactly(fd, header, sizeof header, timeoutMs))
        return false;
    rFrame.type = header[0];
    rFrame.length = header[1];
    memcpy(&rFrame.sequence, &header[2], 4);
    rFrame.payload.assign(rFrame.length, 0);
    return rFrame.length == 0 || ReadExactly(fd, rFrame.payload.data(), rFrame.length, timeoutMs);
}

std::vector<char> ReadAvailable(int fd)
{
    std::vector<char> out;
    char buf[4096];
    for (;;)
    {
        pollfd pf{ fd, POLLIN, 0 };
        // A timeout of zero only looks, so a blocking descriptor with nothing queued ends the loop
        // instead of stalling it.
        if (poll(&pf, 1, 0) <= 0)
            break;
        ssize_t r = read(fd, buf, sizeof buf);
        if (r <= 0)
            break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

std::vector<char> MakeFrame(uint32_t type, int32_t sequence, const std::vector<char>& payload)
{
    uint32_t header[3] = { type, static_cast<uint32_t>(payload.size()), 0 };
    memcpy(&header[2], &sequence, 4);
    std::vector<char> out(sizeof header + payload.size());
    memcpy(out.data(), header, sizeof header);
    if (!payload.empty())
        memcpy(out.data() + sizeof header, payload.data(), payload.size());
    return out;
}

bool WriteAll(int fd, const std::vector<char>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A full non-blocking FIFO is waited on for up to 100 ms and tried again, with no limit on
        // the attempts.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
        {
            pollfd pf{ fd, POLLOUT, 0 };
            poll(&pf, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int Queued(int fd)
{
    // Stays -1 when ioctl fails, which tells a failure from an empty queue.
    int n = -1;
    ioctl(fd, FIONREAD, &n);
    return n;
}

std::string LocalNodeName()
{
    struct utsname u;
    uname(&u);
    return u.nodename;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunCommand(const std::string& command, std::string* pOutput)
{
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return -1;
    char buf[4096];
    size_t n;
    std::string out;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    if (pOutput != nullptr)
        *pOutput = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
