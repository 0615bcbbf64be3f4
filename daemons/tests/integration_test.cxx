// Both daemons as real programs, registered with a real portmapper, called by the generated
// client stubs and by an independent client.
#include "both_daemons.hxx"
#include "daemon_harness.hxx"
#include "qelportmap.h"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// An unused string field has to be empty rather than null, because XDR cannot encode a null
// string. Many records share this buffer, so nothing may write into it.
char Empty[] = "";

// Owns one TCP client. clnt_create asks the portmapper for the port and answers null on failure,
// so tests check c before use. Copying a handle would destroy the client twice.
struct ClientHandle
{
    CLIENT* c;
    ClientHandle(unsigned long program, unsigned long version)
        : c(clnt_create("127.0.0.1", program, version, "tcp"))
    {
    }
    ~ClientHandle()
    {
        if (c != nullptr)
        {
            // clnt_destroy does not release the authentication handle, and the pointer to it is
            // lost with the client, so it has to go first.
            auth_destroy(c->cl_auth);
            clnt_destroy(c);
        }
    }
};

// Error output is merged into the result and the exit status is dropped, so a failing script shows
// up as text that differs from the expected one.
std::string Python(const std::string& args)
{
    std::string out;
    const char* dir = getenv("DAEMONS_TEST_DIR");
    RunCommand("python3 " + std::string(dir ? dir : ".") + "/rpc_client.py " + args
                   + " 2>&1",
               &out);
    return out;
}
} // namespace

TEST(Daemons, BothProgramsAreRegisteredOverUdpAndTcp)
{
    std::string listing;
    ASSERT_EQ(RunCommand("rpcinfo -p 127.0.0.1", &listing), 0);
    std::istringstream lines(listing);
    std::string line, program, version, proto;
    std::set<std::string> seen;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        // Further columns are ignored. The heading line also yields an entry, which matches none
        // of the expected ones.
        if (words >> program >> version >> proto)
            seen.insert(program + " " + version + " " + proto);
    }
    for (const char* expected : { "536871040 1 udp", "536871040 1 tcp", "654645616 1 udp",
                                  "654645616 1 tcp" })
        EXPECT_EQ(seen.count(expected), 1u) << expected << "\n" << listing;
}

TEST(Daemons, GeneratedClientConnectsSendsAndAsks)
{
    ClientHandle h(VELKVIEW, VELKVIEWVERS);
    ASSERT_NE(h.c, nullptr);
    char app[] = "tester";
    ConnectEvent connect{ getpid(), app };
    ConnectReturnEvent* paths = localconnect_1(&connect, h.c);
    ASSERT_NE(paths, nullptr);
    const std::string prefix = "/tmp/" + std::to_string(getpid()) + ".";
    EXPECT_EQ(paths->sPipe, prefix + "SPipe");
    EXPECT_EQ(paths->cRetPipe, prefix + "CRetPipe");
    // Frees only the strings that decoding allocated. The record itself is the stub's static
    // storage, which the next call of the same stub overwrites.
    xdr_free(XdrProc(xdr_ConnectReturnEvent), reinterpret_cast<char*>(paths));

    struct stat st;
    ASSERT_EQ(stat((prefix + "CPipe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());
    int cpipe = open((prefix + "CPipe").c_str(), O_RDONLY | O_NONBLOCK);
    // A non-blocking open for writing fails unless someone has the FIFO open for reading, so this
    // also shows that the daemon is reading it.
    int spipe = open((prefix + "SPipe").c_str(), O_WRONLY | O_NONBLOCK);
    int cret = open((prefix + "CRetPipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(cpipe, 0);
    ASSERT_GE(spipe, 0);
    ASSERT_GE(cret, 0);

    char domain[] = "inbox";
    InfoEvent dc{ DomainAddress{ Empty, getpid(), app, domain, 8 }, 1 };
    ASSERT_NE(domainconnect_1(&dc, h.c), nullptr);

    // The first new message of a freshly started daemon carries 2, the next one 3.
    char text[] = "hello";
    // The target is given by pid and domain id, so its names can stay empty.
    AppEvent ev{ DomainAddress{ Empty, getpid(), Empty, Empty, 8 },
                 DomainAddress{ Empty, 0, Empty, Empty, 0 }, text, Empty, Empty };
    // The exact numbers require that no earlier test has made this daemon send a message.
    for (int32_t expected : { 2, 3 })
    {
        bool_t* sent = sendappevent_1(&ev, h.c);
        ASSERT_NE(sent, nullptr);
        EXPECT_TRUE(*sent);
        Frame f;
        ASSERT_TRUE(ReadFrame(cpipe, f));
        EXPECT_EQ(f.type, 11u);
        EXPECT_EQ(f.sequence, expected);
    }

    // The same event as a request on the SPipe: delivered, then answered on the CRetPipe.
    std::vector<char> payload(4096);
    XDR x;
    xdrmem_create(&x, payload.data(), static_cast<u_int>(payload.size()), XDR_ENCODE);
    ASSERT_TRUE(xdr_AppEvent(&x, &ev));
    // The buffer is cut to what was really encoded, so the frame's length does not cover unused
    // bytes.
    payload.resize(xdr_getpos(&x));
    xdr_destroy(&x);
    // 77 is the caller's own number and comes back only in the reply. The delivered event takes
    // the daemon's next number, 4 after the 2 and 3 above.
    ASSERT_TRUE(WriteAll(spipe, MakeFrame(11, 77, payload)));
    Frame delivered, reply;
    ASSERT_TRUE(ReadFrame(cpipe, delivered));
    EXPECT_EQ(delivered.sequence, 4);
    ASSERT_TRUE(ReadFrame(cret, reply));
    EXPECT_EQ(reply.type, 0u);
    EXPECT_EQ(reply.sequence, 77);
    // The answer is an XDR boolean: four bytes, most significant first, so true is 0, 0, 0, 1.
    ASSERT_EQ(reply.length, 4u);
    EXPECT_EQ(reply.payload[3], 1);

    InfoEvent ask{ DomainAddress{ Empty, 0, app, domain, 0 }, 1 };
    // With pid and id 0, the domain has to be found by application name, domain name and kind; the
    // answer supplies the id 8.
    InfoEvent* info = inforequest_1(&ask, h.c);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->addr.host, LocalNodeName());
    EXPECT_EQ(info->addr.domainId, 8u);
    xdr_free(XdrProc(xdr_InfoEvent), reinterpret_cast<char*>(info));

    close(cpipe);
    close(spipe);
    close(cret);
    // Disconnecting removes the entry and its FIFOs, so the test process leaves nothing registered
    // for the tests that follow.
    int pid = getpid();
    ASSERT_NE(localdisconnect_1(&pid, h.c), nullptr);
    EXPECT_NE(access((prefix + "SPipe").c_str(), F_OK), 0);
}

TEST(Daemons, BadRequestsAreAnsweredAndLeaveTheDaemonsServing)
{
    {
        ClientHandle h(VELKVIEW, VELKVIEWVERS);
        ASSERT_NE(h.c, nullptr);
        struct timeval t{ 25, 0 };
        // One character more than the protocol allows.
        std::string big(VELK_MAXSTRING + 1, 'b');
        AppEvent ev{ DomainAddress{ Empty, 1, Empty, Empty, 1 }, DomainAddress{ Empty, 0, Empty, Empty, 0 },
                     big.data(), Empty, Empty };
        bool_t result = FALSE;
        // The client's encoder refuses the string itself; send it with an uncapped routine.
        auto encodeUncapped = [](XDR* xdrs, void* p) -> bool_t {
            AppEvent* e = static_cast<AppEvent*>(p);
            return xdr_DomainAddress(xdrs, &e->to) && xdr_DomainAddress(xdrs, &e->from)
                   && xdr_string(xdrs, &e->data1, ~0u) && xdr_string(xdrs, &e->data2, ~0u)
                   && xdr_string(xdrs, &e->data3, ~0u);
        };
        // A lambda without captures converts to a plain function pointer, and the cast to the XDR
        // routine type needs that pointer.
        bool_t (*uncapped)(XDR*, void*) = encodeUncapped;
        // This status comes from the server, so the oversized string did leave the client; a
        // refusal by the client's own encoder would read RPC_CANTENCODEARGS.
        EXPECT_EQ(clnt_call(h.c, SENDAPPEVENT, XdrProc(uncapped), reinterpret_cast<caddr_t>(&ev),
                            XdrProc(xdr_bool), reinterpret_cast<caddr_t>(&result), t),
                  RPC_CANTDECODEARGS);
        // Uses the same connection, which shows that the refused call before it did not end it.
        EXPECT_EQ(clnt_call(h.c, 7, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t),
                  RPC_PROCUNAVAIL);
    }
    {
        ClientHandle h(QELPORTMAP, QELPORTMAPVERSION);
        ASSERT_NE(h.c, nullptr);
        struct timeval t{ 25, 0 };
        EXPECT_EQ(clnt_call(h.c, 8, XdrProc(xdr_void), nullptr, XdrProc(xdr_void), nullptr, t),
                  RPC_PROCUNAVAIL);
    }

    // Garbage and an absurd record length on raw TCP connections.
    for (unsigned long program : { (unsigned long)VELKVIEW, (unsigned long)QELPORTMAP })
    {
        unsigned short port = RegisteredPort(program, 1);
        ASSERT_NE(port, 0);
        // The top bit of a record mark means last fragment, the other 31 give the length. The
        // first mark announces exactly the 12 bytes that follow, too few for a call; the second a
        // last fragment of 2147483647 bytes; the third the same length with more fragments to
        // come.
        for (uint32_t mark : { 0x8000000Cu, 0xFFFFFFFFu, 0x7FFFFFFFu })
        {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            uint32_t junk[4] = { htonl(mark), 0xdeadbeef, htonl(1), htonl(2) };
            // The daemon may already have closed the connection; without MSG_NOSIGNAL the
            // resulting SIGPIPE would end the test program.
            send(s, junk, sizeof junk, MSG_NOSIGNAL);
            close(s);
        }
    }
    // Datagrams: too short for a call, a call with a cut-off argument, and noise.
    for (unsigned long program : { (unsigned long)VELKVIEW, (unsigned long)QELPORTMAP })
    {
        unsigned short port = RegisteredPort(program, 1, true);
        ASSERT_NE(port, 0);
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A well-formed call header: transaction id 7, call, RPC version 2, program, version 1,
        // procedure, then empty credentials and verifier. The argument consists of the single word
        // 1000 with nothing after it, so decoding runs out of data.
        const uint32_t cutOff[] = { htonl(7), 0, htonl(2), htonl(static_cast<uint32_t>(program)), htonl(1),
                                    htonl(program == VELKVIEW ? 11u : 1u), 0, 0, 0, 0, htonl(1000) };
        std::vector<char> noise(1400, '\x5a');
        sendto(s, "\x01\x02", 2, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        sendto(s, cutOff, sizeof cutOff, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        sendto(s, noise.data(), noise.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        close(s);
    }
    // Answers to the junk are not read; whether the daemons survived it is judged by these
    // ordinary calls.
    EXPECT_EQ(Python("null 127.0.0.1"), "ok\n");
    ClientHandle h(QELPORTMAP, QELPORTMAPVERSION);
    ASSERT_NE(h.c, nullptr);
    char** listing = dump_tables_1(nullptr, h.c);
    ASSERT_NE(listing, nullptr);
    xdr_free(XdrProc(xdr_wrapstring), reinterpret_cast<char*>(listing));
}

TEST(Daemons, EventForThisMachineUnderAnotherNameIsAnsweredAtOnce)
{
    // Forwarded, it would have the daemon call itself and wait out the whole forwarding timeout.
    ClientHandle h(VELKVIEW, VELKVIEWVERS);
    ASSERT_NE(h.c, nullptr);
    char localhost[] = "localhost";
    AppEvent ev{ DomainAddress{ localhost, 1, Empty, Empty, 1 },
                 DomainAddress{ Empty, 0, Empty, Empty, 0 }, Empty, Empty, Empty };
    // Starts as TRUE, so the FALSE expected below can only come from the reply.
    bool_t result = TRUE;
    struct timeval t{ 5, 0 };
    // An answer that took longer than the five seconds would end in RPC_TIMEDOUT instead.
    EXPECT_EQ(clnt_call(h.c, SENDAPPEVENT, XdrProc(xdr_AppEvent), reinterpret_cast<caddr_t>(&ev),
                        XdrProc(xdr_bool), reinterpret_cast<caddr_t>(&result), t),
              RPC_SUCCESS);
    EXPECT_FALSE(result);
}

TEST(Daemons, GeneratedClientUsesTheServiceMap)
{
    ClientHandle h(QELPORTMAP, QELPORTMAPVERSION);
    ASSERT_NE(h.c, nullptr);
    char s1[] = "writer", s2[] = "host", s3[] = "doc";
    ServiceData sd{ s1, s2, s3, Empty, 321, getpid() };
    bool_t* ok = register_service_1(&sd, h.c);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(*ok);
    ServiceRequestData q{ ServiceKey{ s1, Empty }, s2, s3, Empty };
    int* number = get_service_1(&q, h.c);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*number, 321);
    int pid = getpid();
    EXPECT_TRUE(*get_token_1(&pid, h.c));
    char** listing = dump_tables_1(nullptr, h.c);
    ASSERT_NE(listing, nullptr);
    // The full stop after the pid keeps a longer number with the same beginning from matching.
    EXPECT_NE(std::string(*listing).find("at process " + std::to_string(pid) + ".\n"), std::string::npos);
    EXPECT_NE(std::string(*listing).find("\t321\t"), std::string::npos);
    xdr_free(XdrProc(xdr_wrapstring), reinterpret_cast<char*>(listing));
    // The token and the entry are both given back, because a later test compares the whole dump
    // and expects the token at process 0 and no entry but its own.
    EXPECT_EQ(*return_token_1(&pid, h.c), 1);
    EXPECT_TRUE(*revoke_service_1(&sd, h.c));
}

TEST(Daemons, IndependentClientConnectsSendsAndDumps)
{
    // The client prints its own process id first; the rest follows from it.
    auto PidOf = [](const std::string& out) {
        // For output starting with "pid 1234" the line break is at position 8, so 8 - 4 = 4
        // characters are taken. Other output gives "?", and the comparison then fails showing the
        // real text.
        return out.compare(0, 4, "pid ") == 0 ? out.substr(4, out.find('\n') - 4) : std::string("?");
    };
    std::string out = Python("event-roundtrip 127.0.0.1");
    std::string p = "/tmp/" + PidOf(out) + ".";
    EXPECT_EQ(out, "pid " + PidOf(out) + "\npaths " + p + "SPipe " + p + "SRetPipe " + p + "CPipe "
                       + p + "CRetPipe\n"
                       + "sent 1\n"
                       + "delivered type=11 to=pydomain/5 data=alpha,beta,gamma\n"
                       + "info pid=True app=pyapp domain=pydomain id=5 kind=1\n"
                       + "gone True\n");

    // Each run is a new process, so the pid has to be taken from this output again.
    out = Python("dump 127.0.0.1");
    // The dump right-aligns the four texts to 15 columns: 13 spaces and "py", 11 and "host", 12
    // and "svc", and 15 spaces for the empty one.
    EXPECT_EQ(out, "pid " + PidOf(out) + "\nregistered 1\n"
                       + "Transaction token is currently at process 0.\n"
                       + std::string(13, ' ') + "py\t" + std::string(11, ' ') + "host\t9\t"
                       + std::string(12, ' ') + "svc\t" + std::string(15, ' ') + "\t" + PidOf(out)
                       + "\nrevoked 1\n");
}

TEST(Daemons, WithoutAPortmapperStartFailsWithItsMessage)
{
    // A private network and /run: no portmapper can be reached from there.
    if (RunCommand("unshare --net --mount sh -c 'mount -t tmpfs tmpfs /run' 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot make a private network namespace and /run here (unshare or mount refused)";
    struct Case
    {
        const char* program;
        const char* message;
    };
    for (const Case& c : { Case{ "eventd", "eventd: unable to register (VELKVIEW, VELKVIEWVERS, udp).\n" },
                           Case{ "servicemapd",
                                 "servicemapd: unable to register (QELPORTMAP, QELPORTMAPVERSION, udp).\n" } })
    {
        std::string err;
        int status = RunToEnd({ "unshare", "--net", "--mount", "sh", "-c",
                                "mount -t tmpfs tmpfs /run && exec \"$0\"", BinaryPath(c.program) },
                              &err, 60);
        EXPECT_EQ(status, 1) << c.program;
        EXPECT_EQ(err, c.message) << c.program;
    }
}
