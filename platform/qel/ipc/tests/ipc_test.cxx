/*
 * Tests the identifier type, the frame reader and the client, the last against a real process. The
 * identifier and frame tests need nothing but memory and a socketpair. The client tests take the
 * embedapp program from VELK_BINARY_DIR and steer it through the EMBEDAPP_ variables, which
 * TearDown removes again. The callback test puts recording services in this process and checks
 * which manager's service the application's call reached.
 */
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <qel/ipc/globname.hxx>
#include <qel/ipc/ipcclient.hxx>
#include <qel/ipc/ipcconn.hxx>
#include <qel/ipc/ipcsvc.hxx>
#include <qel/ipc/shmstream.hxx>

namespace
{
const QelGlobalName WRITER(0xE90B3DC2, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);

TEST(QelGlobalNameTest, Text)
{
    EXPECT_EQ(QelGlobalName(String("e90b3dc2-6072-11cf-89ca-008029E4B0B1")), WRITER);
    EXPECT_EQ(String(WRITER.GetHexName()), String("E90B3DC2-6072-11CF-89CA-008029E4B0B1"));
    // After the empty text come one digit too few, one character too many, a plus sign for the
    // first dash, and a G, which is no hex digit.
    for (const char* pBad : { "", "E90B3DC2-6072-11CF-89CA-008029E4B0B", "E90B3DC2-6072-11CF-89CA-008029E4B0B1X",
                              "E90B3DC2+6072-11CF-89CA-008029E4B0B1", "E90B3DC2-6072-11CF-89CA-008029E4B0BG" })
    {
        // Starts from a valid value, so the check below shows that a failed MakeId leaves its
        // target untouched rather than cleared.
        QelGlobalName aName = WRITER;
        EXPECT_FALSE(aName.MakeId(String(pBad))) << pBad;
        EXPECT_EQ(aName, WRITER) << pBad;
        EXPECT_TRUE(QelGlobalName(String(pBad)).IsNull()) << pBad;
    }
}

TEST(QelGlobalNameTest, StreamInNumberFormat)
{
    QelMemoryStream aStream;
    aStream << WRITER;
    ASSERT_EQ(aStream.GetSize(), 16u);
    // The first three fields are stored as little-endian numbers, so 0xE90B3DC2 becomes C2 3D 0B
    // E9 and 0x6072 becomes 72 60; the last eight bytes keep their order.
    const uint8_t aLittle[16] = { 0xC2, 0x3D, 0x0B, 0xE9, 0x72, 0x60, 0xCF, 0x11,
                                  0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1 };
    EXPECT_EQ(std::memcmp(aStream.GetData(), aLittle, 16), 0);
    aStream.Seek(0);
    QelGlobalName aRead;
    aStream >> aRead;
    EXPECT_EQ(aRead, WRITER);

    // A cut-short identifier leaves the target alone.
    QelMemoryStream aShort;
    aShort.Write(aLittle, 10);
    aShort.Seek(0);
    QelGlobalName aKept = WRITER;
    aShort >> aKept;
    EXPECT_EQ(aKept, WRITER);
}

TEST(IPCConnectionTest, OversizedOrCutFramesEndTheConnection)
{
    for (bool bOversized : { true, false })
    {
        int aFds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, aFds), 0);
        IPCConnection aReader(aFds[0]);
        // One header announces IPC_MAX_PAYLOAD + 1 bytes and is refused for its length alone; the
        // other announces 100, of which only 3 come before the socket closes. The array is written
        // in host order, which matches the wire on a little-endian machine.
        uint32_t aHeader[3] = { IPC_FRAME_ANSWER, 1, bOversized ? IPC_MAX_PAYLOAD + 1 : 100 };
        ASSERT_EQ(::write(aFds[1], aHeader, sizeof(aHeader)), static_cast<ssize_t>(sizeof(aHeader)));
        ASSERT_EQ(::write(aFds[1], "abc", 3), 3);
        ::close(aFds[1]);
        IPCFrame aFrame;
        EXPECT_FALSE(aReader.Receive(aFrame, 1000));
        EXPECT_FALSE(aReader.IsOpen());
    }
}

class QelIPCClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* pBin = std::getenv("VELK_BINARY_DIR");
        // A fatal failure in SetUp keeps the test body from running, and the string below from
        // being built on null.
        ASSERT_NE(pBin, nullptr);
        maApp = std::string(pBin) + "/bin/embedapp";
    }
    void TearDown() override
    {
        ::unsetenv("EMBEDAPP_MODE");
        ::unsetenv("EMBEDAPP_URLS");
    }
    ApplicationType Writer() const
    {
        return ApplicationType(String(maApp.c_str()), String("vwriter3"), String("/EMBEDDING"), String(), String());
    }
    // Signal 0 only probes for the process. One that has ended but wasn't waited for still exists
    // to kill, so true also means it was reaped.
    static bool Gone(pid_t nPid) { return ::kill(nPid, 0) != 0 && errno == ESRCH; }

    std::string maApp;
};

TEST_F(QelIPCClientTest, EveryCallIsSafeWithoutAConnection)
{
    QelSharedMemoryStream aRequest(4000, 4000);
    aRequest << int32_t(1);
    for (const char* pPath : { "embedapp", "/nowhere/vwriter3" })
    {
        QelIPCClient aClient(WRITER, ApplicationType(String(pPath), String("vwriter3"), String("/EMBEDDING"),
                                                     String(), String()));
        EXPECT_FALSE(aClient.Connect()) << pPath;
        EXPECT_FALSE(aClient.Transact(0, &aRequest)) << pPath;
        // Nothing is connected at this point, and Disconnect comes twice, to show that neither the
        // order nor the repetition matters.
        aClient.Disconnect();
        aClient.DeleteClient();
        aClient.Disconnect();
        EXPECT_FALSE(aClient.Transact(0, &aRequest)) << pPath;
    }
}

TEST_F(QelIPCClientTest, TransactsUntilDeleted)
{
    int nInheritable = ::dup(2);     // no close-on-exec
    QelIPCClient aClient(WRITER, Writer());
    ASSERT_TRUE(aClient.Connect());
    pid_t nPid = aClient.GetProcessId();
    EXPECT_FALSE(Gone(nPid));
    // The application holds its wire, not the caller's other descriptors.
    std::string aFd = "/proc/" + std::to_string(nPid) + "/fd/" + std::to_string(nInheritable);
    EXPECT_NE(::access(aFd.c_str(), F_OK), 0) << aFd;
    ::close(nInheritable);
    QelSharedMemoryStream aRequest(4000, 4000);
    aRequest << int32_t(7) << int32_t(0) << int32_t(0) << int32_t(10) << int32_t(10);
    QelSharedMemoryStream aAnswer(16, 16);
    // Filled beforehand, so that size 0 afterwards proves the empty answer replaced the old
    // contents.
    aAnswer << int32_t(99);
    EXPECT_TRUE(aClient.Transact(0, &aRequest, &aAnswer));
    EXPECT_EQ(aAnswer.GetSize(), 0u);
    aClient.DeleteClient();
    EXPECT_TRUE(Gone(nPid));
    EXPECT_FALSE(aClient.Transact(0, &aRequest));
    // A client that was deleted can connect again.
    EXPECT_TRUE(aClient.Connect());
    EXPECT_TRUE(aClient.Transact(3, &aRequest));
}

TEST_F(QelIPCClientTest, SilentOrForeignApplicationIsStopped)
{
    // Differs from WRITER in the first field alone, which ends in C3 rather than C2.
    const QelGlobalName CALC(0xE90B3DC3, 0x6072, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
    {
        QelIPCClient aClient(CALC, Writer());     // vwriter3 announces the writer's class
        EXPECT_FALSE(aClient.Connect());
        EXPECT_EQ(aClient.GetProcessId(), -1);
    }
    ::setenv("EMBEDAPP_MODE", "silent", 1);
    QelIPCClient aClient(WRITER, Writer());
    aClient.SetTimeouts(300, 300);
    auto aStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(aClient.Connect());
    // The bound leaves a slow machine ample room beyond the 300 ms set above.
    EXPECT_LT(std::chrono::steady_clock::now() - aStart, std::chrono::seconds(5));
    EXPECT_EQ(aClient.GetProcessId(), -1);
}

class RecordingService : public QelIPCService
{
public:
    using QelIPCService::QelIPCService;
    int32_t Request(uint32_t nRequest, QelSharedMemoryStream& rIn, QelSharedMemoryStream&) override
    {
        int32_t nLen = 0;
        rIn >> nLen;
        mnCalls++;
        mnLastRequest = nRequest;
        mnLastLength = nLen;
        return 1;
    }
    int mnCalls = 0;
    uint32_t mnLastRequest = 0;
    // -1 is no real length, so a call that never came can't pass for one with length 0.
    int32_t mnLastLength = -1;
};

class OneServiceMgr : public QelIPCServiceMgr
{
public:
    // The base constructor has already entered this manager in the process's list, so the order of
    // construction decides which one FindService asks first.
    explicit OneServiceMgr(const QelGlobalName& rId) : maId(rId), maService(this) {}
    QelIPCService* GetObject(const QelGlobalName& rId) override { return rId == maId ? &maService : nullptr; }
    QelGlobalName maId;
    RecordingService maService;
};

TEST_F(QelIPCClientTest, ApplicationCallsBackTheConnectionsServices)
{
    const QelGlobalName SERVICE(0x7475B3A0, 0x8BA1, 0x11CF, 0x89, 0xCA, 0x00, 0x80, 0x29, 0xE4, 0xB0, 0xB1);
    ::setenv("EMBEDAPP_URLS", "http://example.org/|", 1);
    QelSharedMemoryStream aOpen(4000, 4000);
    aOpen << int32_t(7) << int32_t(1) << "f" << int32_t(1) << "u" << int32_t(0) << SERVICE;

    for (bool bOwnMgr : { false, true })
    {
        OneServiceMgr aFirst(SERVICE);
        OneServiceMgr aSecond(SERVICE);
        // Declared after both managers, so its destructor runs while the manager given to
        // SetServiceMgr still lives.
        QelIPCClient aClient(WRITER, Writer());
        if (bOwnMgr)
            aClient.SetServiceMgr(&aFirst);
        ASSERT_TRUE(aClient.Connect());
        EXPECT_TRUE(aClient.Transact(1, &aOpen));
        // Without a manager of its own, the most recent one of the process answers.
        RecordingService& rCalled = bOwnMgr ? aFirst.maService : aSecond.maService;
        RecordingService& rIdle = bOwnMgr ? aSecond.maService : aFirst.maService;
        EXPECT_EQ(rCalled.mnCalls, 1) << bOwnMgr;
        EXPECT_EQ(rCalled.mnLastRequest, 1u);
        // 19 is the number of characters before the bar in EMBEDAPP_URLS.
        EXPECT_EQ(rCalled.mnLastLength, 19);
        EXPECT_EQ(rIdle.mnCalls, 0) << bOwnMgr;
    }
}
}
