#include "xdrproc.hxx"
#include "pipemsg.hxx"

#include "forward.hxx"
#include "velkview.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <map>
#include <set>
#include <unistd.h>

namespace
{
int32_t nSequence = 1;
int32_t nLastRequestSequence = 0;
// Descriptors whose reader let a write time out; they get no further waits.
std::set<int> aStalledFds;
// What each FIFO holds, asked once rather than before every write.
std::map<int, size_t> aCapacities;

const size_t PIPE_PAGE = 4096;

int RemainingMs(int64_t deadlineMs)
{
    int64_t left = deadlineMs - pipe_now_ms();
    if (left <= 0)
        return 0;
    return left > 60000 ? 60000 : static_cast<int>(left);
}

// Answers false when fd did not become ready for events before the deadline.
bool WaitFor(int fd, short events, int64_t deadlineMs)
{
    for (;;)
    {
        pollfd p{ fd, events, 0 };
        int n = poll(&p, 1, RemainingMs(deadlineMs));
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0 && !(p.revents & POLLNVAL);
        if (n == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

// Whether the FIFO has room for size more bytes in whole. Pages the reader has begun and the
// one the writer fills may each hold back up to a page.
bool HasRoomFor(int fd, size_t capacity, size_t size)
{
    int queued = 0;
    if (ioctl(fd, FIONREAD, &queued) != 0 || queued < 0)
        return false;
    return static_cast<size_t>(queued) + size + 2 * PIPE_PAGE <= capacity;
}

// Writes one frame. A frame of at most PIPE_BUF bytes goes in whole or not at all; so does a
// longer one, which is begun only when the FIFO has room for all of it: a reader that stops
// must never be left with part of a frame, which would put everything after it out of step.
// Never waits past the write timeout, and not at all for a reader that let an earlier write
// time out.
bool WriteFrame(int fd, const char* data, size_t size)
{
    if (fd < 0)
        return false;
    auto known = aCapacities.find(fd);
    if (known == aCapacities.end())
    {
        int capacity = fcntl(fd, F_GETPIPE_SZ);
        known = aCapacities.emplace(fd, capacity > 0 ? static_cast<size_t>(capacity) : 0).first;
    }
    // A frame larger than the FIFO could never go in whole; the FIFO grows to take it.
    if (known->second < size + 2 * PIPE_PAGE)
    {
        int capacity = fcntl(fd, F_SETPIPE_SZ, static_cast<int>(size + 2 * PIPE_PAGE));
        if (capacity > 0)
            known->second = static_cast<size_t>(capacity);
    }

    bool stalled = aStalledFds.count(fd) != 0;
    int64_t deadline = pipe_now_ms() + (stalled ? 0 : PIPEMSG_WRITE_TIMEOUT_MS);
    // A FIFO that could not grow to take the frame whole is left to the loop below, which
    // writes bit by bit as its reader makes room.
    if (size > PIPE_BUF && known->second >= size + 2 * PIPE_PAGE)
    {
        while (!HasRoomFor(fd, known->second, size))
        {
            // The reader frees room without saying so: look again shortly.
            if (RemainingMs(deadline) == 0)
            {
                if (!stalled)
                    fprintf(stderr, "eventd: the reader of descriptor %d does not read; message dropped\n", fd);
                aStalledFds.insert(fd);
                return false;
            }
            poll(nullptr, 0, RemainingMs(deadline) < 5 ? RemainingMs(deadline) : 5);
        }
    }
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = write(fd, data + done, size - done);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline))
            continue;
        if (done == 0 && !stalled)
            fprintf(stderr, "eventd: the reader of descriptor %d does not read; message dropped\n", fd);
        else if (done != 0)
            fprintf(stderr, "eventd: write to descriptor %d broke off after %zu of %zu bytes\n", fd,
                    done, size);
        aStalledFds.insert(fd);
        return false;
    }
    aStalledFds.erase(fd);
    return true;
}
} // namespace

int64_t pipe_now_ms()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int32_t pipe_last_sequence()
{
    return nSequence;
}

int32_t pipe_last_request_sequence()
{
    return nLastRequestSequence;
}

ssize_t pipe_read_timed(int fd, void* buffer, size_t count, int64_t deadlineMs)
{
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count)
    {
        ssize_t n = read(fd, p + done, count - done);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !WaitFor(fd, POLLIN, deadlineMs))
            break;
    }
    return static_cast<ssize_t>(done);
}

void pipe_discard_pending(int fd)
{
    char scrap[4096];
    // Bounded, so that a writer that never stops cannot keep the daemon here.
    for (size_t total = 0; total < 4 * PIPEMSG_MAX_PAYLOAD;)
    {
        pollfd p{ fd, POLLIN, 0 };
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            return;
        ssize_t n = read(fd, scrap, sizeof scrap);
        if (n <= 0)
            return;
        total += static_cast<size_t>(n);
    }
}

void pipe_forget_fd(int fd)
{
    aStalledFds.erase(fd);
    aCapacities.erase(fd);
}

char* pipe_read_message(int fd, uint32_t* length, int32_t* sequence, int64_t deadlineMs)
{
    uint32_t len = 0;
    int32_t seq = 0;
    if (pipe_read_timed(fd, &len, 4, deadlineMs) != 4 || pipe_read_timed(fd, &seq, 4, deadlineMs) != 4)
        return nullptr;
    if (len > PIPEMSG_MAX_PAYLOAD)
    {
        fprintf(stderr, "eventd: refused a message of %u bytes\n", len);
        return nullptr;
    }
    char* payload = static_cast<char*>(malloc(len ? len : 1));
    if (payload == nullptr)
        return nullptr;
    if (pipe_read_timed(fd, payload, len, deadlineMs) != static_cast<ssize_t>(len))
    {
        free(payload);
        return nullptr;
    }
    *length = len;
    *sequence = seq;
    return payload;
}

bool pipe_transfer(int fd, void* record, xdrproc_t proc, xdr_op direction, bool isReply,
                   int64_t deadlineMs)
{
    if (direction == XDR_DECODE)
    {
        uint32_t length = 0;
        int32_t sequence = 0;
        if (deadlineMs == 0)
            deadlineMs = pipe_now_ms() + PIPEMSG_READ_TIMEOUT_MS;
        char* payload = pipe_read_message(fd, &length, &sequence, deadlineMs);
        if (payload == nullptr)
        {
            // The rest of a broken message would be read as the start of the next one.
            pipe_discard_pending(fd);
            return false;
        }
        if (!isReply)
            nLastRequestSequence = sequence;
        XDR xdrs;
        xdrmem_create(&xdrs, payload, length, XDR_DECODE);
        bool ok = proc(&xdrs, record) != 0;
        xdr_destroy(&xdrs);
        free(payload);
        return ok;
    }
    if (direction != XDR_ENCODE)
        return false;

    for (size_t size = 1000;; size *= 2)
    {
        char* buffer = static_cast<char*>(malloc(size));
        if (buffer == nullptr)
            return false;
        XDR xdrs;
        xdrmem_create(&xdrs, buffer + PIPEMSG_HEADER_SIZE, static_cast<u_int>(size - PIPEMSG_HEADER_SIZE),
                      XDR_ENCODE);
        if (!proc(&xdrs, record))
        {
            xdr_destroy(&xdrs);
            free(buffer);
            // A record that does not fit even the largest frame a reader accepts never will.
            if (size > 2 * PIPEMSG_MAX_PAYLOAD)
                return false;
            continue;
        }
        uint32_t header[3];
        if (proc == XdrProc(xdr_AppEvent))
            header[0] = PIPEMSG_APPEVENT;
        else if (proc == XdrProc(xdr_InfoEvent))
            header[0] = PIPEMSG_INFOEVENT;
        else
            header[0] = PIPEMSG_OTHER;
        header[1] = xdr_getpos(&xdrs);
        if (!isReply)
            nSequence = static_cast<int32_t>(static_cast<uint32_t>(nSequence) + 1);
        int32_t sequence = isReply ? nLastRequestSequence : nSequence;
        memcpy(&header[2], &sequence, 4);
        memcpy(buffer, header, sizeof header);
        WriteFrame(fd, buffer, PIPEMSG_HEADER_SIZE + header[1]);
        xdr_destroy(&xdrs);
        free(buffer);
        return true;
    }
}

void pipe_serve_request(int requestFd, int replyFd)
{
    int64_t deadline = pipe_now_ms() + PIPEMSG_READ_TIMEOUT_MS;
    uint32_t type = 0;
    if (pipe_read_timed(requestFd, &type, 4, deadline) != 4)
    {
        pipe_discard_pending(requestFd);
        return;
    }
    if (type == PIPEMSG_APPEVENT)
    {
        AppEvent event;
        memset(&event, 0, sizeof event);
        if (pipe_transfer(requestFd, &event, XdrProc(xdr_AppEvent), XDR_DECODE,
                          false, deadline))
        {
            // No result: a forward's child answers.
            bool_t* result = sendappevent_1_svc(&event, nullptr);
            if (result != nullptr)
                pipe_transfer(replyFd, result, XdrProc(xdr_bool), XDR_ENCODE, true);
        }
        xdr_free(XdrProc(xdr_AppEvent), reinterpret_cast<char*>(&event));
    }
    else if (type == PIPEMSG_INFOEVENT)
    {
        InfoEvent request;
        memset(&request, 0, sizeof request);
        if (pipe_transfer(requestFd, &request, XdrProc(xdr_InfoEvent), XDR_DECODE,
                          false, deadline))
        {
            InfoEvent* reply = inforequest_1_svc(&request, nullptr);
            if (reply != nullptr)
                pipe_transfer(replyFd, reply, XdrProc(xdr_InfoEvent), XDR_ENCODE,
                              true);
        }
        xdr_free(XdrProc(xdr_InfoEvent), reinterpret_cast<char*>(&request));
    }
    forward_finish();
}
