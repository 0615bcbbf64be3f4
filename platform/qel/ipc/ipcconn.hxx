#ifndef QEL_IPC_IPCCONN_HXX
#define QEL_IPC_IPCCONN_HXX

#include <cstdint>
#include <vector>

// The wire between an IPC client (the process that starts an application) and the application
// it started: one Unix stream socket of a socketpair. The client keeps one end; the application
// inherits the other, whose descriptor number it finds in the environment variable QEL_IPC_FD.
//
// Every message is a frame: a 12-byte header of three little-endian uint32_t (type, number,
// payload length) followed by the payload. A payload longer than IPC_MAX_PAYLOAD ends the
// connection. The frames:
//
//   type  direction        number              payload
//   1     app -> client    0                   HELLO: the 16 bytes of the class identifier the
//                                              application serves; its first frame
//   2     client -> app    request number      TRANSACT: the request stream's bytes
//   3     app -> client    1 handled, 0 not    ANSWER to the TRANSACT: the answer stream's bytes
//   4     app -> client    request number      SERVICE: 16 bytes of a service identifier, then
//                                              the request stream's bytes
//   5     client -> app    Request's result    SERVICE_ANSWER: the answer stream's bytes
//   6     client -> app    0                   BYE: the client goes; the application ends
//
// Only the application speaks first (HELLO), and a TRANSACT is answered by exactly one ANSWER.
// While it waits for that answer the client serves any SERVICE frames that arrive before it,
// each with one SERVICE_ANSWER, so an application may call back into the client's process
// while handling a request. The application may also send SERVICE on its own, between
// requests: the client serves it from its process's event loop, or, when a TRANSACT of its
// own crossed the SERVICE on the wire, while it waits for that TRANSACT's answer. The
// application, in turn, waits for the SERVICE_ANSWER before it answers, and keeps a TRANSACT
// that arrives meanwhile for after it.
// Either side closing the socket ends the session.
enum IPCFrameType : uint32_t
{
    IPC_FRAME_HELLO = 1,
    IPC_FRAME_TRANSACT = 2,
    IPC_FRAME_ANSWER = 3,
    IPC_FRAME_SERVICE = 4,
    IPC_FRAME_SERVICE_ANSWER = 5,
    IPC_FRAME_BYE = 6
};

constexpr uint32_t IPC_MAX_PAYLOAD = 16u * 1024u * 1024u;
constexpr const char* IPC_FD_VARIABLE = "QEL_IPC_FD";

struct IPCFrame
{
    uint32_t nType = 0;
    uint32_t nNumber = 0;
    std::vector<uint8_t> aPayload;
};

// One end of the wire; closes its descriptor when destroyed.
class IPCConnection
{
public:
    explicit IPCConnection(int nFd) : mnFd(nFd) {}
    ~IPCConnection();
    IPCConnection(const IPCConnection&) = delete;
    IPCConnection& operator=(const IPCConnection&) = delete;

    bool IsOpen() const { return mnFd >= 0; }
    int GetFd() const { return mnFd; }
    void Close();

    // Both answer false, and close the connection, when the wire broke.
    bool Send(uint32_t nType, uint32_t nNumber, const void* pData, uint32_t nSize,
              const void* pData2 = nullptr, uint32_t nSize2 = 0);
    // Waits at most nTimeoutMs (negative: without limit) for a whole frame.
    bool Receive(IPCFrame& rFrame, int nTimeoutMs);

private:
    bool ReadAll(void* pData, uint32_t nSize, int nTimeoutMs);

    int mnFd;
};

#endif
