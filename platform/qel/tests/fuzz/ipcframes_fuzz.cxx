// The frames a peer sends over the IPC wire, from arbitrary bytes: the frame reader, and the
// application's end taking requests and the answers to the services it calls.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <qel/ipc/globname.hxx>
#include <qel/ipc/ipcconn.hxx>
#include <qel/ipc/ipcserver.hxx>
#include <qel/ipc/shmstream.hxx>

namespace
{
const QelGlobalName CLASS_ID(0xE90B3DC2, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
const QelGlobalName SERVICE_ID(0x5C1D0E77, 0x1A2B, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);

// A wire whose peer has sent the bytes and nothing more; rFds[1] is the peer's end.
void MakeWire(const uint8_t* pData, size_t nSize, int (&rFds)[2])
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, rFds) != 0)
        std::abort();
    for (size_t nDone = 0; nDone < nSize;)
    {
        ssize_t n = ::write(rFds[1], pData + nDone, nSize - nDone);
        if (n <= 0)
            std::abort();
        nDone += size_t(n);
    }
    ::shutdown(rFds[1], SHUT_WR);
}

void ReadFrames(const uint8_t* pData, size_t nSize)
{
    int aFds[2];
    MakeWire(pData, nSize, aFds);
    IPCConnection aConnection(aFds[0]);
    IPCFrame aFrame;
    for (int i = 0; i < 64 && aConnection.Receive(aFrame, 0); ++i)
        if (aFrame.aPayload.size() > IPC_MAX_PAYLOAD)
            std::abort();
    if (aConnection.IsOpen())
        aConnection.Close();
    ::close(aFds[1]);
}

void ServeRequests(const uint8_t* pData, size_t nSize)
{
    int aFds[2];
    MakeWire(pData, nSize, aFds);
    ::setenv(IPC_FD_VARIABLE, std::to_string(aFds[0]).c_str(), 1);
    {
        QelIPCServer aServer(CLASS_ID);
        if (!aServer.Open())
            std::abort();
        uint32_t nRequest = 0;
        QelSharedMemoryStream aIn(256, 256);
        for (int i = 0; i < 64 && aServer.WaitRequest(nRequest, aIn); ++i)
        {
            int32_t nValue = 0;
            aIn >> nValue;
            QelSharedMemoryStream aOut(16, 16);
            if (nRequest & 1)
            {
                // The service's question stays small: the peer never reads what it is sent.
                QelSharedMemoryStream aQuestion(16, 16);
                aQuestion << nValue;
                int32_t nResult = 0;
                if (!aServer.CallService(SERVICE_ID, nRequest, aQuestion, nResult, &aOut))
                    break;
                aOut.Seek(0);
                aOut >> nValue;
            }
            QelSharedMemoryStream aAnswer(16, 16);
            aAnswer << nValue;
            if (!aServer.Answer(true, &aAnswer))
                break;
        }
    }
    ::close(aFds[1]);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // What the peer sends must fit the socket's buffer before anyone reads it.
    if (nSize > 65536)
        return 0;
    ReadFrames(pData, nSize);
    ServeRequests(pData, nSize);
    return 0;
}
