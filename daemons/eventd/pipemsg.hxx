// Message frames on a connection's FIFOs: a 12-byte header (type, payload length, sequence,
// each a 32-bit word in host byte order) and the record in XDR encoding.
#ifndef EVENTD_PIPEMSG_HXX
#define EVENTD_PIPEMSG_HXX

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <rpc/rpc.h>

enum PipeMessageType : uint32_t
{
    PIPEMSG_OTHER = 0,       // the bool that answers an event request
    PIPEMSG_INFOEVENT = 10,
    PIPEMSG_APPEVENT = 11
};

const size_t PIPEMSG_HEADER_SIZE = 12;

// Largest payload accepted from a request FIFO; a longer announced length is refused so that no
// request can make the daemon allocate without bound. Every record of the program fits well
// inside it (its strings are capped by the RPC definition).
const uint32_t PIPEMSG_MAX_PAYLOAD = 1024 * 1024;

// A whole message (header and payload) must arrive within this time once its first byte did.
const int PIPEMSG_READ_TIMEOUT_MS = 5000;

// How long a write waits for a reader that is slow to make room; a reader that lets it expire
// is taken as stalled, and further messages to it are dropped at once until one fits again.
const int PIPEMSG_WRITE_TIMEOUT_MS = 1000;

// Reads up to count bytes, waiting at most until the message's deadline. Answers the bytes read;
// fewer than count means the deadline passed, the descriptor failed, or nothing more came.
ssize_t pipe_read_timed(int fd, void* buffer, size_t count, int64_t deadlineMs);
// Reads length word, sequence word and payload of one message whose type word the caller has
// read. Answers a malloc'd payload the caller frees, or null.
char* pipe_read_message(int fd, uint32_t* length, int32_t* sequence, int64_t deadlineMs);
// XDR_DECODE: reads one message (after its type word) and decodes it into record.
// XDR_ENCODE: encodes record and writes it as one message; a new sequence unless isReply.
bool pipe_transfer(int fd, void* record, xdrproc_t proc, xdr_op direction, bool isReply,
                   int64_t deadlineMs = 0);
// Serves one request waiting on requestFd and answers on replyFd.
void pipe_serve_request(int requestFd, int replyFd);

// Throws away what is waiting on fd, so that the writer's next message is read from its start.
void pipe_discard_pending(int fd);
// Forgets what the writer knows about a descriptor that is being closed.
void pipe_forget_fd(int fd);

int64_t pipe_now_ms();
int32_t pipe_last_sequence();          // the sequence the last new message carried
int32_t pipe_last_request_sequence();

#endif
