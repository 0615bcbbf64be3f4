/*
 * Serves one client over an inherited socket. Open must come first: it wraps the descriptor in an
 * IPCConnection and sends HELLO; after that the application alternates WaitRequest and Answer, and
 * may use CallService. The two reading methods share maCrossed: CallService puts aside the
 * requests it meets while it waits for its own answer, and WaitRequest hands those out before it
 * reads the socket again.
 */
#include <qel/ipc/ipcserver.hxx>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include <qel/ipc/ipcconn.hxx>

QelIPCServer::QelIPCServer(const QelGlobalName& rClassId) : maClassId(rClassId) {}

// Defined here, where IPCConnection is a complete type, because the unique_ptr has to delete it.
QelIPCServer::~QelIPCServer() = default;

bool QelIPCServer::IsOpen() const
{
    return mpConnection && mpConnection->IsOpen();
}

bool QelIPCServer::Open()
{
    if (IsOpen())
        return true;
    const char* pValue = std::getenv(IPC_FD_VARIABLE);
    if (!pValue || !*pValue)
        return false;
    char* pEnd = nullptr;
    long nFd = std::strtol(pValue, &pEnd, 10);
    ::unsetenv(IPC_FD_VARIABLE);
    // The value must be a number to its last character, and F_GETFD fails on a descriptor that
    // isn't open.
    if (*pEnd || nFd < 0 || nFd > 65535 || ::fcntl(static_cast<int>(nFd), F_GETFD) < 0)
        return false;
    ::fcntl(static_cast<int>(nFd), F_SETFD, FD_CLOEXEC);
    mpConnection = std::make_unique<IPCConnection>(static_cast<int>(nFd));
    return mpConnection->Send(IPC_FRAME_HELLO, 0, maClassId.GetBytes(), 16);
}

bool QelIPCServer::WaitRequest(uint32_t& rRequest, QelSharedMemoryStream& rIn)
{
    if (!IsOpen())
        return false;
    IPCFrame aFrame;
    // Kept requests came off the wire earlier, so they go first to hold the client's order.
    if (!maCrossed.empty())
    {
        aFrame = std::move(maCrossed.front());
        maCrossed.erase(maCrossed.begin());
    }
    else if (!mpConnection->Receive(aFrame, -1) || aFrame.nType != IPC_FRAME_TRANSACT)
    {
        mpConnection->Close();
        return false;
    }
    rRequest = aFrame.nNumber;
    rIn.SetContents(aFrame.aPayload.data(), static_cast<uint32_t>(aFrame.aPayload.size()));
    return true;
}

bool QelIPCServer::Answer(bool bHandled, QelSharedMemoryStream* pOut)
{
    if (!IsOpen())
        return false;
    return mpConnection->Send(IPC_FRAME_ANSWER, bHandled ? 1 : 0, pOut ? pOut->GetData() : nullptr,
                              pOut ? pOut->GetSize() : 0);
}

bool QelIPCServer::CallService(const QelGlobalName& rId, uint32_t nRequest, QelSharedMemoryStream& rIn,
                               int32_t& rResult, QelSharedMemoryStream* pOut)
{
    rResult = 0;
    if (!IsOpen() || !mpConnection->Send(IPC_FRAME_SERVICE, nRequest, rId.GetBytes(), 16, rIn.GetData(), rIn.GetSize()))
        return false;
    IPCFrame aFrame;
    for (;;)
    {
        if (!mpConnection->Receive(aFrame, -1))
            return false;
        if (aFrame.nType == IPC_FRAME_SERVICE_ANSWER)
            break;
        if (aFrame.nType != IPC_FRAME_TRANSACT)
        {
            // Between the call and its answer only a TRANSACT may arrive; any other frame means
            // the two sides are out of step.
            mpConnection->Close();
            return false;
        }
        // The client sent a request before it saw this call; it serves the call before it
        // reads on, so the answer follows.
        maCrossed.push_back(std::move(aFrame));
        aFrame = IPCFrame();
    }
    rResult = static_cast<int32_t>(aFrame.nNumber);
    if (pOut)
        pOut->SetContents(aFrame.aPayload.data(), static_cast<uint32_t>(aFrame.aPayload.size()));
    return true;
}
