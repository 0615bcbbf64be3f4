// The event daemon's procedures called directly: registry, domains, purging, delivery rules.
#include "localpeer.hxx"
#include "pipemsg.hxx"
#include "registry.hxx"
#include "testutil.hxx"
#include "velkview.h"
#include "xdrproc.hxx"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The FIFO names differ only by pid and suffix: pid 123 with SPipe gives /tmp/123.SPipe. The tests
// compare these paths with the daemon's answers and look for the files there.
std::string PipePath(pid_t pid, const char* suffix)
{
    return "/tmp/" + std::to_string(pid) + "." + suffix;
}

// Owns the texts a DomainAddress points at; A() answers the record pointing into this copy.
struct Address
{
    std::string host, appName, domainName;
    int32_t pid;
    uint32_t id;
    DomainAddress addr{};
    Address(const std::string& h, int32_t p, const std::string& app, const std::string& domain,
            uint32_t i)
        : host(h), appName(app), domainName(domain), pid(p), id(i)
    {
    }
    // Fills the record afresh at each call, because a copied Address would otherwise still point
    // into the texts of the one it was copied from. The pointers hold only while this Address
    // stays unchanged and alive.
    DomainAddress* A()
    {
        addr = DomainAddress{ host.data(), pid, appName.data(), domainName.data(), id };
        return &addr;
    }
};

// Calls the procedure as the dispatcher would, but with a null request. The tests read the answer
// in place and do not free it.
ConnectReturnEvent* Connect(pid_t pid, const char* app)
{
    std::string name = app;
    ConnectEvent e{ pid, name.data() };
    return localconnect_1_svc(&e, nullptr);
}

void Disconnect(pid_t pid)
{
    int n = pid;
    localdisconnect_1_svc(&n, nullptr);
}

// The texts die with this function's local Address, so later lookups by name succeed only if the
// registry holds its own copies.
void AddDomain(pid_t pid, const char* app, const char* name, uint32_t id, int32_t kind)
{
    Address a("", pid, app, name, id);
    InfoEvent e{ *a.A(), kind };
    domainconnect_1_svc(&e, nullptr);
}

// Answers null for a process without an entry. TakeDelivered uses the result unchecked, so it may
// be called only for a connected process.
Connection* Conn(pid_t pid)
{
    return static_cast<Connection*>(aApps.Get(static_cast<uint32_t>(pid)));
}

// An event whose record points into its own members. The addresses are moved in before A() is
// taken, so the pointers refer to the texts held here; a copied Event would still point into the
// original.
struct Event
{
    Address to, from;
    std::string d1 = "one", d2 = "two", d3 = "three";
    AppEvent ev{};
    Event(Address t, Address f) : to(std::move(t)), from(std::move(f))
    {
        ev.to = *to.A();
        ev.from = *from.A();
        ev.data1 = d1.data();
        ev.data2 = d2.data();
        ev.data3 = d3.data();
    }
    // True means the daemon accepted the event, not that it arrived: an event for a connection
    // whose CPipe could not be opened is accepted as well.
    bool Send() { return *sendappevent_1_svc(&ev, nullptr) != 0; }
};

// The AppEvent delivered on a connection's CPipe, if one came.
bool TakeDelivered(pid_t pid, AppEvent& rOut)
{
    // Reads back through the daemon's own descriptor, so no client has to open the FIFO. The frame
    // is taken out whatever its type, so a frame of another type is lost.
    Frame f;
    if (!ReadFrame(Conn(pid)->cPipeFd, f, 50) || f.type != 11)
        return false;
    // XDR decoding allocates a string only where the pointer is null and writes into the old
    // buffer otherwise. Clearing also forgets earlier strings, so FreeEvent must have run on a
    // reused record.
    memset(&rOut, 0, sizeof rOut);
    XDR x;
    xdrmem_create(&x, f.payload.data(), f.length, XDR_DECODE);
    bool ok = xdr_AppEvent(&x, &rOut);
    xdr_destroy(&x);
    return ok;
}

// Releases the strings that decoding allocated. It suits only records filled by TakeDelivered; the
// pointers in Event::ev lead into std::string buffers and must not be freed.
void FreeEvent(AppEvent& e)
{
    xdr_free(XdrProc(xdr_AppEvent), reinterpret_cast<char*>(&e));
}

class Registry : public ::testing::Test
{
protected:
    // The registry is global to the test program, so entries left by one test would be found by
    // the next. Key 0 is taken again each round, since every disconnect shrinks the table; this
    // also runs after a failed ASSERT.
    void TearDown() override
    {
        while (aApps.Count() > 0)
            Disconnect(static_cast<pid_t>(aApps.GetKey(0)));
    }
};
} // namespace

TEST_F(Registry, ConnectMakesPrivateFifosAndAnswersTheirPathsInOrder)
{
    // A separate live process supplies a pid whose FIFO names do not collide with the test's own.
    // It has to stay alive, since a connect purges the entries of ended processes.
    SleepingProcess app;
    ConnectReturnEvent* r = Connect(app.Pid(), "writer");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sPipe, PipePath(app.Pid(), "SPipe"));
    EXPECT_EQ(r->sRetPipe, PipePath(app.Pid(), "SRetPipe"));
    EXPECT_EQ(r->cPipe, PipePath(app.Pid(), "CPipe"));
    EXPECT_EQ(r->cRetPipe, PipePath(app.Pid(), "CRetPipe"));
    for (const char* s : { "SPipe", "SRetPipe", "CPipe", "CRetPipe" })
    {
        struct stat st;
        // lstat does not follow links, so a symbolic link to a FIFO would fail the next check.
        ASSERT_EQ(lstat(PipePath(app.Pid(), s).c_str(), &st), 0) << s;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << s;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << s;
        EXPECT_EQ(st.st_uid, getuid()) << s;
    }
    Connection* c = Conn(app.Pid());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->sPipeFd, -1);
    EXPECT_NE(c->cPipeFd, -1);
    // Requests come in on the SPipe, so its descriptor has to be in the set that the RPC library's
    // select loop watches.
    EXPECT_TRUE(FD_ISSET(c->sPipeFd, &svc_fdset));
    // Descriptors that select never watches keep out of its set, where the limit allows.
    if (getdtablesize() > FD_SETSIZE + 64)
    {
        // With an FD_SETSIZE of 1024 this is checked only when the process may open more than 1088
        // descriptors.
        EXPECT_GE(c->cPipeFd, FD_SETSIZE);
    }

    // A second connect for the same process gets no answer and changes nothing.
    int oldFd = c->sPipeFd;
    EXPECT_EQ(Connect(app.Pid(), "other"), nullptr);
    EXPECT_EQ(Conn(app.Pid()), c);
    EXPECT_EQ(c->appName, String("writer"));
    EXPECT_EQ(c->sPipeFd, oldFd);

    Disconnect(app.Pid());
    EXPECT_EQ(Conn(app.Pid()), nullptr);
    // A closed descriptor left in the set would make select fail, or would watch whatever file
    // gets that number next.
    EXPECT_FALSE(FD_ISSET(oldFd, &svc_fdset));
    for (const char* s : { "SPipe", "SRetPipe", "CPipe", "CRetPipe" })
        EXPECT_NE(access(PipePath(app.Pid(), s).c_str(), F_OK), 0) << s;
    Disconnect(app.Pid());  // unknown process: nothing happens
}

TEST_F(Registry, ForeignFilesAtFifoPathsAreNeitherOpenedNorRemoved)
{
    SleepingProcess app;
    std::string cpipe = PipePath(app.Pid(), "CPipe");
    std::string spipe = PipePath(app.Pid(), "SPipe");
    std::string target = PipePath(app.Pid(), "victim");
    { FILE* f = fopen(cpipe.c_str(), "w"); ASSERT_NE(f, nullptr); fputs("keep", f); fclose(f); }
    { FILE* f = fopen(target.c_str(), "w"); ASSERT_NE(f, nullptr); fclose(f); }
    // The link leads to an existing file, so an open that followed it would succeed and hand the
    // daemon that file.
    ASSERT_EQ(symlink(target.c_str(), spipe.c_str()), 0);

    ConnectReturnEvent* r = Connect(app.Pid(), "app");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cPipe, cpipe);
    EXPECT_EQ(r->sPipe, spipe);
    Connection* c = Conn(app.Pid());
    // The connect still succeeds and answers all paths; -1 marks the pipes that could not be used,
    // while the CRetPipe, whose path was free, is open.
    EXPECT_EQ(c->cPipeFd, -1);
    EXPECT_EQ(c->sPipeFd, -1);
    EXPECT_NE(c->cRetPipeFd, -1);

    // An event to it is accepted and reaches nobody.
    AddDomain(app.Pid(), "app", "main", 4, 1);
    Event e(Address("", app.Pid(), "app", "main", 4), Address("", 0, "", "", 0));
    EXPECT_TRUE(e.Send());

    Disconnect(app.Pid());
    // The content shows that the file was neither truncated, written to nor replaced. The checks
    // below show that the link and its target also survive, while the daemon's own CRetPipe is
    // gone.
    EXPECT_EQ(ReadFile(cpipe), "keep");
    struct stat st;
    EXPECT_EQ(lstat(spipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(access(target.c_str(), F_OK), 0);
    EXPECT_NE(access(PipePath(app.Pid(), "CRetPipe").c_str(), F_OK), 0);
    // The daemon leaves foreign files alone, so the test has to remove them itself.
    unlink(cpipe.c_str());
    unlink(spipe.c_str());
    unlink(target.c_str());
}

TEST_F(Registry, ConnectPurgesConnectionsOfEndedProcesses)
{
    SleepingProcess gone, other, next;
    ASSERT_NE(Connect(gone.Pid(), "a"), nullptr);
    ASSERT_NE(Connect(other.Pid(), "b"), nullptr);
    pid_t goneId = gone.Pid();
    gone.Stop();
    // Until some other connect purges it, the dead process's entry keeps its id.
    EXPECT_NE(Conn(goneId), nullptr);
    // This connect triggers the purge. The entry of the other live process must survive it, and
    // the FIFOs of the ended one must go along with its entry.
    ASSERT_NE(Connect(next.Pid(), "c"), nullptr);
    EXPECT_EQ(Conn(goneId), nullptr);
    EXPECT_NE(Conn(other.Pid()), nullptr);
    EXPECT_NE(Conn(next.Pid()), nullptr);
    for (const char* s : { "SPipe", "SRetPipe", "CPipe", "CRetPipe" })
        EXPECT_NE(access(PipePath(goneId, s).c_str(), F_OK), 0) << s;
}

TEST_F(Registry, DomainsKeepTheirFirstRegistrationAndGoAway)
{
    SleepingProcess app;
    ASSERT_NE(Connect(app.Pid(), "app"), nullptr);
    AddDomain(app.Pid(), "app", "first", 0, 1);     // 0 is a valid id
    // The id is already taken in this connection, so the registration is dropped whole: one domain
    // remains, with the first name and kind 1 rather than 2.
    AddDomain(app.Pid(), "app", "second", 0, 2);
    // No connection has this pid, so there is nothing to attach the domain to.
    AddDomain(app.Pid() + 100000, "app", "nobody", 3, 1);
    Connection* c = Conn(app.Pid());
    ASSERT_EQ(c->domains.Count(), 1u);
    DomainEntry* d = static_cast<DomainEntry*>(c->domains.Get(0));
    EXPECT_EQ(d->name, String("first"));
    EXPECT_EQ(d->kind, 1);

    Address gone("", app.Pid(), "", "", 0);
    domaindisconnect_1_svc(gone.A(), nullptr);
    EXPECT_EQ(c->domains.Count(), 0u);
    // The domain is already gone; a repeated disconnect must find nothing and do no harm.
    domaindisconnect_1_svc(gone.A(), nullptr);
}

TEST_F(Registry, EventsFindTheirTargetByTheRules)
{
    SleepingProcess a, b;
    ASSERT_NE(Connect(a.Pid(), "app"), nullptr);
    ASSERT_NE(Connect(b.Pid(), "app"), nullptr);
    // A search by names takes the first match in table order, which runs by pid. Sorting the two
    // pids makes the expected receiver independent of which process started first.
    pid_t first = a.Pid() < b.Pid() ? a.Pid() : b.Pid();
    pid_t second = a.Pid() < b.Pid() ? b.Pid() : a.Pid();
    AddDomain(first, "app", "view", 5, 1);
    AddDomain(second, "app", "view", 9, 1);
    AddDomain(second, "app", "tool", 6, 2);
    const std::string here = LocalNodeName();
    AppEvent got;

    struct Case
    {
        const char* what;
        Address to, from;
        bool accepted;
        pid_t receiver;       // 0: nobody
        uint32_t domainId;
    };
    // Empty names in the target select by id, which ignores the kind; a search by names takes kind
    // 1 only. The sender's own process is skipped only if its host is given as this node: with the
    // target pid open, the search moves on from 5 to 9, and with the target pid fixed to the
    // sender, nothing is left.
    const Case cases[] = {
        { "by names: first connection in table order", Address("", 0, "app", "view", 0),
          Address("", 0, "", "", 0), true, first, 5 },
        { "by names from the first: the next one", Address(here, 0, "app", "view", 0),
          Address(here, first, "", "", 0), true, second, 9 },
        { "own process named by a local sender", Address("", second, "app", "view", 0),
          Address(here, second, "", "", 0), false, 0, 0 },
        { "sender with an empty host is not excluded", Address("", second, "app", "view", 0),
          Address("", second, "", "", 0), true, second, 9 },
        { "by names, kind 2: not for events", Address("", second, "app", "tool", 0),
          Address("", 0, "", "", 0), false, 0, 0 },
        { "by id, kind 2: delivered", Address("", second, "", "", 6), Address("", 0, "", "", 0),
          true, second, 6 },
        { "by names, other application", Address("", 0, "else", "view", 0),
          Address("", 0, "", "", 0), false, 0, 0 },
        { "unknown id", Address("", first, "", "", 77), Address("", 0, "", "", 0), false, 0, 0 },
        { "names are case-sensitive", Address("", 0, "app", "View", 0), Address("", 0, "", "", 0),
          false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Event e(c.to, c.from);
        EXPECT_EQ(e.Send(), c.accepted);
        // Both pipes are read in every case, so a stray delivery is noticed and cannot be mistaken
        // for the next case's event.
        for (pid_t p : { first, second })
        {
            bool arrived = TakeDelivered(p, got);
            EXPECT_EQ(arrived, p == c.receiver);
            if (arrived)
            {
                // A target given by names is sent with id 0; the delivered event carries the id
                // that was found, such as 5 in the first case.
                EXPECT_EQ(got.to.domainId, c.domainId);
                EXPECT_STREQ(got.data1, "one");
                EXPECT_STREQ(got.data3, "three");
                FreeEvent(got);
            }
        }
    }
}

TEST_F(Registry, InfoRequestAnswersTheDomainOfThisHost)
{
    SleepingProcess app;
    ASSERT_NE(Connect(app.Pid(), "painter"), nullptr);
    AddDomain(app.Pid(), "painter", "canvas", 12, 3);

    Address addr("", 0, "painter", "canvas", 0);
    InfoEvent request{ *addr.A(), 3 };
    InfoEvent* r = inforequest_1_svc(&request, nullptr);
    ASSERT_NE(r, nullptr);
    // The request left host, pid and id open; the answer fills them in from the matching
    // registration.
    EXPECT_EQ(r->addr.host, LocalNodeName());
    EXPECT_EQ(r->addr.pid, app.Pid());
    EXPECT_STREQ(r->addr.appName, "painter");
    EXPECT_STREQ(r->addr.domainName, "canvas");
    EXPECT_EQ(r->addr.domainId, 12u);
    EXPECT_EQ(r->kind, 3);

    // The names still match, but the kind has to match as well, so there is no answer.
    InfoEvent wrongKind{ *addr.A(), 1 };
    EXPECT_EQ(inforequest_1_svc(&wrongKind, nullptr), nullptr);
}

TEST_F(Registry, LongestNamesTheProtocolTakesAreKeptWhole)
{
    // A name that passes the RPC layer must reach the registry whole, or nobody finds it by it.
    SleepingProcess app;
    // VELK_MAXSTRING is the longest string the XDR routines pass; one character more is refused
    // while decoding.
    const std::string longest(VELK_MAXSTRING, 'n');
    ASSERT_NE(Connect(app.Pid(), longest.c_str()), nullptr);
    AddDomain(app.Pid(), longest.c_str(), longest.c_str(), 2, 1);

    Address addr("", 0, longest, longest, 0);
    InfoEvent request{ *addr.A(), 1 };
    InfoEvent* r = inforequest_1_svc(&request, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->addr.appName, longest);
    EXPECT_EQ(r->addr.domainName, longest);
    Event e(Address("", 0, longest, longest, 0), Address("", 0, "", "", 0));
    EXPECT_TRUE(e.Send());
    AppEvent got;
    ASSERT_TRUE(TakeDelivered(app.Pid(), got));
    EXPECT_EQ(got.to.domainId, 2u);
    FreeEvent(got);
}

TEST_F(Registry, RequestsNamingThisMachineAreNotForwardedToItself)
{
    // Answered without a forward; that a running daemon does not call itself is shown by
    // the integration test, where a forward to it would wait out the whole RPC timeout.
    auto start = std::chrono::steady_clock::now();
    Event e(Address("localhost", 0, "app", "view", 0), Address("", 0, "", "", 0));
    // The registry is empty, so a search on this machine finds no target and the event is refused.
    EXPECT_FALSE(e.Send());
    Address addr("127.0.0.1", 0, "app", "view", 0);
    InfoEvent request{ *addr.A(), 1 };
    EXPECT_EQ(inforequest_1_svc(&request, nullptr), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(Registry, ConnectThatWouldOverflowTheSelectSetIsRefused)
{
    struct rlimit lim;
    getrlimit(RLIMIT_NOFILE, &lim);
    // Raises the soft limit as far as an unprivileged process may. It stays raised for the rest of
    // the test program.
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < FD_SETSIZE + 64)
        GTEST_SKIP() << "the descriptor limit " << lim.rlim_cur << " does not reach past the select set";

    // Started before the descriptors are used up, since starting a process may need some itself.
    SleepingProcess app;
    // Take every free descriptor below FD_SETSIZE, as many earlier connections would.
    std::vector<int> fillers;
    for (;;)
    {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        // open returns the lowest free number, so the first one at or past FD_SETSIZE proves that
        // every smaller one is taken.
        if (fd >= FD_SETSIZE)
        {
            close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    testing::internal::CaptureStderr();
    ConnectReturnEvent* r = Connect(app.Pid(), "late");
    std::string err = testing::internal::GetCapturedStderr();
    // Closed before the checks, so that the second connect below finds room in the select set
    // again.
    for (int fd : fillers)
        close(fd);

    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(Conn(app.Pid()), nullptr);
    EXPECT_NE(err.find("descriptor set"), std::string::npos) << err;
    // A refused connect must leave no FIFOs behind, as no entry remains through which a disconnect
    // could remove them.
    for (const char* s : { "SPipe", "SRetPipe", "CPipe", "CRetPipe" })
        EXPECT_NE(access(PipePath(app.Pid(), s).c_str(), F_OK), 0) << s;
    // With room again, the same process connects.
    EXPECT_NE(Connect(app.Pid(), "late"), nullptr);
}

TEST(LocalPeer, OnlyAddressesOfThisHostCountAsLocal)
{
    struct Case
    {
        int family;
        const char* text;
        bool local;
    };
    // The whole 127 block is loopback, not just its first address, and an IPv4 address mapped into
    // IPv6 is judged by the IPv4 part. The addresses expected to be foreign come from ranges
    // reserved for documentation, so no host should own them.
    const Case cases[] = {
        { AF_INET, "127.0.0.1", true },  { AF_INET, "127.8.9.10", true },
        { AF_INET6, "::1", true },       { AF_INET6, "::ffff:127.0.0.1", true },
        { AF_INET, "192.0.2.1", false }, { AF_INET6, "2001:db8::1", false },
        { AF_INET6, "::ffff:192.0.2.1", false },
    };
    for (const Case& c : cases)
    {
        sockaddr_storage ss{};
        ss.ss_family = static_cast<sa_family_t>(c.family);
        // inet_pton writes only the bare address, whose place in the structure differs between the
        // two families.
        void* where = c.family == AF_INET ? static_cast<void*>(&reinterpret_cast<sockaddr_in*>(&ss)->sin_addr)
                                          : static_cast<void*>(&reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr);
        ASSERT_EQ(inet_pton(c.family, c.text, where), 1) << c.text;
        EXPECT_EQ(IsLocalAddress(reinterpret_cast<sockaddr*>(&ss)), c.local) << c.text;
    }
    sockaddr un{};
    un.sa_family = AF_LOCAL;
    // A local socket has no network address; its peer can only be on this host.
    EXPECT_TRUE(IsLocalAddress(&un));
    // A null request is what the tests above pass when they call procedures directly.
    EXPECT_TRUE(IsLocalCaller(nullptr));
    EXPECT_TRUE(IsHostThisMachine("localhost"));
    EXPECT_FALSE(IsHostThisMachine("192.0.2.1"));
}
