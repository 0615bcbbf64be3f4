// Request frames from an application's FIFO, read and decoded as the request server does.
#include "pipemsg.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
        int64_t deadline = pipe_now_ms() + PIPEMSG_READ_TIMEOUT_MS;
        uint32_t type = 0;
        if (pipe_read_timed(fds[0], &type, 4, deadline) != 4)
            break;
        if (type == PIPEMSG_APPEVENT)
        {
            AppEvent event;
            memset(&event, 0, sizeof event);
            pipe_transfer(fds[0], &event, XdrProc(xdr_AppEvent), XDR_DECODE, false, deadline);
            xdr_free(XdrProc(xdr_AppEvent), reinterpret_cast<char*>(&event));
        }
        else if (type == PIPEMSG_INFOEVENT)
        {
            InfoEvent request;
            memset(&request, 0, sizeof request);
            pipe_transfer(fds[0], &request, XdrProc(xdr_InfoEvent), XDR_DECODE, false, deadline);
            xdr_free(XdrProc(xdr_InfoEvent), reinterpret_cast<char*>(&request));
        }
    }
    close(fds[0]);
    return 0;
}
