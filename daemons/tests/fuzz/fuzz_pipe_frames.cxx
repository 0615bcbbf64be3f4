// Request frames from an application's FIFO, served by the daemon's own request server: its
// frame reading and decoding, then the procedures on what it decoded, for a registry with one
// connection of domains to deliver to. Requests for other hosts reach no network.
#include "forward.hxx"
#include "pipemsg.hxx"
#include "registry.hxx"
#include "velkview.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
int nEvents = -1;   // this process's CPipe, read so that it never fills
int aReplies[2] = { -1, -1 };

CLIENT* NoOtherHost(const char*)
{
    return nullptr;
}

// The connection's FIFOs go with the process.
void Disconnect()
{
    int nPid = getpid();
    localdisconnect_1_svc(&nPid, nullptr);
}

void Drain(int fd)
{
    char aScrap[65536];
    while (read(fd, aScrap, sizeof aScrap) > 0)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    forward_client = NoOtherHost;
    char aApp[] = "app";
    ConnectEvent aConnect{ getpid(), aApp };
    ConnectReturnEvent* pPaths = localconnect_1_svc(&aConnect, nullptr);
    if (pPaths != nullptr)
    {
        nEvents = open(pPaths->cPipe, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        atexit(Disconnect);
    }
    // Domains by id and by name, of the kind events go to and of another.
    char aEmpty[] = "", aInbox[] = "inbox", aOther[] = "other";
    InfoEvent aDomains[] = { { DomainAddress{ aEmpty, getpid(), aApp, aInbox, 1 }, 1 },
                             { DomainAddress{ aEmpty, getpid(), aApp, aOther, 2 }, 2 },
                             { DomainAddress{ aEmpty, getpid(), aApp, aEmpty, 0 }, 1 } };
    for (InfoEvent& rDomain : aDomains)
        domainconnect_1_svc(&rDomain, nullptr);
    pipe2(aReplies, O_NONBLOCK | O_CLOEXEC);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 60000)
        return 0;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return 0;
    fcntl(fds[1], F_SETPIPE_SZ, 65536);
    if (write(fds[1], data, size) != static_cast<ssize_t>(size))
    {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    // With the writer gone, every read ends at once instead of waiting out the timeout.
    close(fds[1]);
    for (int queued = 1; ioctl(fds[0], FIONREAD, &queued) == 0 && queued > 0;)
    {
        pipe_serve_request(fds[0], aReplies[1]);
        Drain(aReplies[0]);
        if (nEvents >= 0)
            Drain(nEvents);
    }
    close(fds[0]);
    return 0;
}
