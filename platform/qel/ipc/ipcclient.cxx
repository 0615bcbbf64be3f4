/*
 * Starts an application as a child process joined by a socket pair, and carries requests to it and
 * service calls back from it. Connect launches it, checks its greeting and starts watching the
 * descriptor; Transact sends a request and reads frames until the answer, serving calls that
 * arrive meanwhile, and ServeIncoming takes those that arrive in between. mbInTransact keeps these
 * two from running inside each other. The wire is closed before the child is collected by Reap.
 */
#include <qel/ipc/ipcclient.hxx>

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <qel/ipc/ipcconn.hxx>
#include <qel/ipc/ipcsvc.hxx>
#include <qel/loop.hxx>

extern char** environ;

QelIPCClient::QelIPCClient(const QelGlobalName& rClassId, const ApplicationType& rAppType)
    : maClassId(rClassId), maAppType(rAppType)
{
}

QelIPCClient::~QelIPCClient()
{
    DeleteClient();
}

void QelIPCClient::SetTimeouts(int nConnectMs, int nAnswerMs)
{
    mnConnectTimeout = nConnectMs;
    mnAnswerTimeout = nAnswerMs;
}

bool QelIPCClient::IsConnected() const
{
    // An open wire alone isn't enough, as it also exists between Launch and the accepted greeting.
    return mbConnected && mpConnection && mpConnection->IsOpen();
}

bool QelIPCClient::Launch()
{
    const String& rPath = maAppType.GetPath();
    // A relative path would start whatever program lies in the current folder.
    if (rPath.Len() == 0 || rPath.GetChar(0) != '/')
        return false;

    std::vector<std::string> aArgs;
    aArgs.emplace_back(maAppType.GetName().Len() ? maAppType.GetName().GetStr() : rPath.GetStr());
    const String& rArguments = maAppType.GetArguments();
    for (uint16_t i = 0, n = rArguments.GetTokenCount(' '); i < n; ++i)
    {
        // Empty tokens, as between two blanks in a row, are dropped. There is no quoting, so an
        // argument cannot contain a blank.
        String aArg = rArguments.GetToken(i, ' ');
        if (aArg.Len())
            aArgs.emplace_back(aArg.GetStr());
    }

    int aFds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aFds) != 0)
        return false;

    // Everything the child needs is made before fork: after it only exec-safe calls remain.
    std::vector<std::string> aEnv;
    // An inherited entry is left out so that the child finds only its own descriptor number.
    // Checking for "=" after the name keeps variables whose names merely begin the same way.
    const size_t nVarLen = std::strlen(IPC_FD_VARIABLE);
    for (char** p = environ; p && *p; ++p)
        if (std::strncmp(*p, IPC_FD_VARIABLE, nVarLen) != 0 || (*p)[nVarLen] != '=')
            aEnv.emplace_back(*p);
    aEnv.push_back(std::string(IPC_FD_VARIABLE) + "=" + std::to_string(aFds[1]));
    std::vector<char*> aArgv;
    // The pointers lead into the strings of aArgs, which must not change from here until execve;
    // the same holds for aEnv below.
    for (std::string& r : aArgs)
        aArgv.push_back(r.data());
    aArgv.push_back(nullptr);
    std::vector<char*> aEnvp;
    for (std::string& r : aEnv)
        aEnvp.push_back(r.data());
    aEnvp.push_back(nullptr);

    pid_t nPid = ::fork();
    if (nPid < 0)
    {
        ::close(aFds[0]);
        ::close(aFds[1]);
        return false;
    }
    // close_range also marks aFds[1], so the fcntl that clears its mark must come after it. execve
    // returns only on failure, and _exit then ends the child without running the parent's exit
    // handlers or flushing its copied buffers.
    if (nPid == 0)
    {
        // The application gets its wire and the standard streams, none of the caller's other
        // descriptors.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::fcntl(aFds[1], F_SETFD, 0);
        ::execve(rPath.GetStr(), aArgv.data(), aEnvp.data());
        ::_exit(127);
    }
    ::close(aFds[1]);
    // The parent's copy of the child's end is closed by now; while it stayed open, the end of the
    // application could not show as a hangup on aFds[0].
    mnPid = nPid;
    mpConnection = std::make_unique<IPCConnection>(aFds[0]);
    return true;
}

bool QelIPCClient::Connect()
{
    if (IsConnected())
        return true;
    // An earlier connection may have left a child to collect, and Launch overwrites mnPid.
    DeleteClient();
    if (!Launch())
        return false;
    IPCFrame aHello;
    if (mpConnection->Receive(aHello, mnConnectTimeout) && aHello.nType == IPC_FRAME_HELLO &&
        aHello.aPayload.size() == 16)
    {
        QelGlobalName aAnnounced;
        aAnnounced.SetBytes(aHello.aPayload.data());
        if (aAnnounced == maClassId)
        {
            mbConnected = true;
            mnWatchedFd = mpConnection->GetFd();
            // The callback holds this, so the watch must end before the object does; the
            // destructor sees to it through DeleteClient.
            EventLoop::WatchDescriptor(mnWatchedFd, [this] { ServeIncoming(); });
            return true;
        }
    }
    // An application that failed to connect isn't wanted: no grace period.
    Disconnect();
    mpConnection.reset();
    Reap(false);
    return false;
}

bool QelIPCClient::Transact(uint32_t nRequest, QelSharedMemoryStream* pRequest, QelSharedMemoryStream* pAnswer)
{
    // A service called back while this client waits might transact again; the application is
    // waiting for its service answer then, so a nested request would be taken for one.
    if (!IsConnected() || mbInTransact)
        return false;
    mbInTransact = true;
    const void* pData = pRequest ? pRequest->GetData() : nullptr;
    uint32_t nSize = pRequest ? pRequest->GetSize() : 0;
    bool bHandled = false;
    if (mpConnection->Send(IPC_FRAME_TRANSACT, nRequest, pData, nSize))
    {
        // Each Receive gets the whole timeout anew, so a call during which services are asked for
        // may last longer than mnAnswerTimeout.
        for (;;)
        {
            IPCFrame aFrame;
            if (!mpConnection->Receive(aFrame, mnAnswerTimeout))
                break;
            if (aFrame.nType == IPC_FRAME_ANSWER)
            {
                // The answer's bytes are handed over even when the application reports the request
                // as not handled.
                if (pAnswer)
                    pAnswer->SetContents(aFrame.aPayload.data(), static_cast<uint32_t>(aFrame.aPayload.size()));
                bHandled = aFrame.nNumber == 1;
                break;
            }
            if (aFrame.nType != IPC_FRAME_SERVICE)
            {
                mpConnection->Close();
                break;
            }
            ServeService(aFrame);
        }
    }
    mbInTransact = false;
    if (!mpConnection->IsOpen())
    {
        mbConnected = false;
        StopWatching();
    }
    return bHandled;
}

void QelIPCClient::ServeIncoming()
{
    // The loop may run from within a service called by Transact. The next frame belongs to that
    // Transact then, and reading it here would take away its answer.
    if (mbInTransact || !IsConnected())
        return;
    // Outside a Transact the application may only ask for a service; anything else, or a wire
    // that broke or hung up, ends the connection.
    IPCFrame aFrame;
    if (mpConnection->Receive(aFrame, mnAnswerTimeout) && aFrame.nType == IPC_FRAME_SERVICE)
    {
        mbInTransact = true;
        ServeService(aFrame);
        mbInTransact = false;
    }
    else
        mpConnection->Close();
    if (!mpConnection->IsOpen())
    {
        mbConnected = false;
        StopWatching();
    }
}

void QelIPCClient::StopWatching()
{
    // The number is kept apart from the connection, so the watch can be removed after the wire has
    // closed. Setting it to -1 lets a repeated call do nothing.
    if (mnWatchedFd >= 0)
        EventLoop::UnwatchDescriptor(mnWatchedFd);
    mnWatchedFd = -1;
}

void QelIPCClient::ServeService(const IPCFrame& rFrame)
{
    // An answer is sent in every case, as the application waits for one: a payload too short for
    // an identifier, or an unknown service, gives 0 and no data.
    int32_t nResult = 0;
    QelSharedMemoryStream aOut(256, 256);
    if (rFrame.aPayload.size() >= 16)
    {
        QelGlobalName aId;
        aId.SetBytes(rFrame.aPayload.data());
        QelIPCService* pService = mpServiceMgr ? mpServiceMgr->GetObject(aId) : QelIPCServiceMgr::FindService(aId);
        if (pService)
        {
            QelSharedMemoryStream aIn(256, 256);
            // The service's input follows its identifier: a payload of 20 bytes leaves 4, one of
            // 16 leaves none.
            aIn.SetContents(rFrame.aPayload.data() + 16, static_cast<uint32_t>(rFrame.aPayload.size() - 16));
            nResult = pService->Request(rFrame.nNumber, aIn, aOut);
        }
    }
    mpConnection->Send(IPC_FRAME_SERVICE_ANSWER, static_cast<uint32_t>(nResult), aOut.GetData(), aOut.GetSize());
}

void QelIPCClient::Disconnect()
{
    StopWatching();
    if (mpConnection && mpConnection->IsOpen())
    {
        if (mbConnected)
            mpConnection->Send(IPC_FRAME_BYE, 0, nullptr, 0);
        mpConnection->Close();
    }
    mbConnected = false;
}

void QelIPCClient::DeleteClient()
{
    // The wire must close before the wait, since its closing is what makes the application end.
    Disconnect();
    mpConnection.reset();
    Reap(true);
}

void QelIPCClient::Reap(bool bGrace)
{
    if (mnPid <= 0)
        return;
    // An application ends when its wire closes; one that doesn't within two seconds is stopped.
    for (int i = 0; bGrace && i < 200; ++i)
    {
        // WNOHANG gives 0 while the child runs, and 200 rounds of 10 ms make the two seconds. An
        // error other than EINTR means there is no child left to collect.
        pid_t n = ::waitpid(mnPid, nullptr, WNOHANG);
        if (n == mnPid || (n < 0 && errno != EINTR))
        {
            mnPid = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(mnPid, SIGKILL);
    // Repeated after an interrupting signal, as a child that isn't waited for stays behind as a
    // zombie.
    while (::waitpid(mnPid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    // Once collected, the number may go to another process, which a later Reap must not kill.
    mnPid = -1;
}
