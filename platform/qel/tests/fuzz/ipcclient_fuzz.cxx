// What a started application sends its client, from arbitrary bytes: its hello, the answers to
// the client's requests, and the service calls it makes while the client waits.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzdir.hxx"
#include <qel/ipc/apptype.hxx>
#include <qel/ipc/globname.hxx>
#include <qel/ipc/ipcclient.hxx>
#include <qel/ipc/ipcsvc.hxx>
#include <qel/ipc/shmstream.hxx>

namespace
{
const QelGlobalName CLASS_ID(0xE90B3DC2, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
const QelGlobalName SERVICE_ID(0x5C1D0E77, 0x1A2B, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);

// Reads a counted text and answers it back, as the suite's services read their fields.
class EchoService : public QelIPCService
{
public:
    using QelIPCService::QelIPCService;
    int32_t Request(uint32_t nRequest, QelSharedMemoryStream& rIn, QelSharedMemoryStream& rOut) override
    {
        int32_t nLen = 0;
        rIn >> nLen;
        if (nLen < 0 || nLen > 4096)
            return 0;
        std::string aText(size_t(nLen), '\0');
        if (rIn.Read(aText.data(), uint32_t(nLen)) != uint32_t(nLen))
            return 0;
        rOut << nLen;
        rOut.Write(aText.data(), uint32_t(nLen));
        return nRequest == 0 ? 0 : 1;
    }
};

class EchoServiceMgr : public QelIPCServiceMgr
{
public:
    QelIPCService* GetObject(const QelGlobalName& rId) override
    {
        return rId == SERVICE_ID ? &maService : nullptr;
    }

private:
    EchoService maService{this};
};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("IPCREPLAY_FILE", (FuzzDir() + "/frames").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 65536)
        return 0;
    FuzzWriteFile(FuzzDir() + "/frames", pData, nSize);

    static EchoServiceMgr aMgr;
    QelIPCClient aClient(CLASS_ID, ApplicationType(String(IPCREPLAY), String("ipcreplay"), String(), String(), String()));
    aClient.SetTimeouts(5000, 5000);
    aClient.SetServiceMgr(&aMgr);
    if (aClient.Connect())
    {
        QelSharedMemoryStream aRequest(64, 64);
        aRequest << int32_t(7);
        QelSharedMemoryStream aAnswer(64, 64);
        for (uint32_t n = 0; n < 4 && aClient.IsConnected(); ++n)
        {
            aClient.Transact(n, &aRequest, &aAnswer);
            if (aAnswer.Tell() != 0)
                std::abort();
        }
    }
    // The replaying application ends when the wire closes: waiting for it here spares the
    // client's grace period.
    const pid_t nPid = aClient.GetProcessId();
    aClient.Disconnect();
    if (nPid > 0)
        while (::waitpid(nPid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    return 0;
}
