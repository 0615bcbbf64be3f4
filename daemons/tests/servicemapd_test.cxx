// The service map daemon's procedures called directly: services, token, purging, listing.
#include "qelportmap.h"
#include "services.hxx"
#include "testutil.hxx"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
// Calls the daemon's service procedures in-process, without RPC, and compares their answers with
// the daemon's own globals, aServiceDataList and nTransactingProcess. Service owns the strings
// that a ServiceData only points to, and the small wrappers turn each procedure's result pointer
// into a plain value. Those globals outlive a test, so the fixture empties the list and gives the
// token back after each one.
struct Service
{
    std::string s1, s2, s3, s4;
    ServiceData data{};
    Service(std::string a, std::string b, std::string c, std::string d, int number, int pid)
        : s1(std::move(a)), s2(std::move(b)), s3(std::move(c)), s4(std::move(d))
    {
        // The pointers are taken from the members, since the parameters have been moved from. A
        // copied Service still points into the original's strings, so the original must outlive
        // the copy's use.
        data = ServiceData{ s1.data(), s2.data(), s3.data(), s4.data(), number, pid };
    }
};

bool Register(Service s)
{
    return *register_service_1_svc(&s.data, nullptr) != 0;
}

bool Revoke(Service s)
{
    return *revoke_service_1_svc(&s.data, nullptr) != 0;
}

// Returns the number of the matching entry, or 0 for none. The strings come by value because the
// request needs writable char pointers.
int Lookup(std::string k1, std::string k2, std::string r1, std::string r2, std::string r3)
{
    ServiceRequestData q{ ServiceKey{ k1.data(), k2.data() }, r1.data(), r2.data(), r3.data() };
    return *get_service_1_svc(&q, nullptr);
}

std::string Dump()
{
    return *dump_tables_1_svc(nullptr, nullptr);
}

bool GetToken(int pid)
{
    return *get_token_1_svc(&pid, nullptr) != 0;
}

int ReturnToken(int pid)
{
    return *return_token_1_svc(&pid, nullptr);
}

class ServiceMap : public ::testing::Test
{
protected:
    const int self = getpid();
    void TearDown() override
    {
        while (aServiceDataList.Count() > 0)
        {
            // The strings are copied out before Revoke removes the entry they belong to. Each pass
            // must remove one entry, or the ASSERT ends the loop.
            ServiceData* p = static_cast<ServiceData*>(aServiceDataList.GetObject(0));
            Service s(p->s1, p->s2, p->s3, p->s4, p->number, p->pid);
            ASSERT_TRUE(Revoke(s));
        }
        // Returning it in the current holder's name always matches, whichever process a test left
        // there.
        ReturnToken(nTransactingProcess);
    }
};
} // namespace

TEST_F(ServiceMap, ListingShowsTokenAndEntriesInColumns)
{
    EXPECT_EQ(Dump(), "Transaction token is currently at process 0.\n");
    // One-letter strings show the padding: 14 blanks and the letter fill a column of 15.
    ASSERT_TRUE(Register(Service("a", "b", "c", "d", 7, self)));
    ASSERT_TRUE(GetToken(self));
    // The fourth string of a registration is never kept.
    EXPECT_EQ(Dump(), "Transaction token is currently at process " + std::to_string(self) + ".\n"
                          + std::string(14, ' ') + "a\t" + std::string(14, ' ') + "b\t7\t"
                          + std::string(14, ' ') + "c\t" + std::string(15, ' ') + "\t"
                          + std::to_string(self) + "\n");
}

TEST_F(ServiceMap, RegisterRevokeAndLookupMatchTheirFields)
{
    ASSERT_TRUE(Register(Service("app", "host", "svc", "", 40, self)));
    // An equal registration is kept as a second entry, and each Revoke below takes away just one
    // of them.
    ASSERT_TRUE(Register(Service("app", "host", "svc", "", 40, self)));
    EXPECT_EQ(aServiceDataList.Count(), 2u);

    // Look-up compares s1 with k1, s2 with r1 and s3 with r2, nothing else.
    EXPECT_EQ(Lookup("app", "ignored", "host", "svc", "ignored"), 40);
    EXPECT_EQ(Lookup("app", "", "host", "SVC", ""), 0);
    EXPECT_EQ(Lookup("app", "", "other", "svc", ""), 0);

    // Revoke compares s1, s3, number and pid, not s2.
    EXPECT_FALSE(Revoke(Service("app", "host", "svc", "", 41, self)));
    EXPECT_FALSE(Revoke(Service("app", "host", "svc", "", 40, self + 1)));
    EXPECT_TRUE(Revoke(Service("app", "different", "svc", "x", 40, self)));
    EXPECT_EQ(aServiceDataList.Count(), 1u);
    EXPECT_TRUE(Revoke(Service("app", "host", "svc", "", 40, self)));
    EXPECT_FALSE(Revoke(Service("app", "host", "svc", "", 40, self)));
    EXPECT_EQ(Lookup("app", "", "host", "svc", ""), 0);

    // The strings are null, so the procedure has to refuse without reading them.
    StartServiceData start{ ServiceKey{ nullptr, nullptr }, nullptr, nullptr, TRUE };
    EXPECT_FALSE(*start_service_1_svc(&start, nullptr));
}

TEST_F(ServiceMap, TokenGoesToOneProcessAtATime)
{
    // Live processes: the token of one that has ended is freed by the next purge.
    SleepingProcess first, second;
    const int a = first.Pid(), b = second.Pid();
    EXPECT_TRUE(GetToken(a));
    EXPECT_FALSE(GetToken(b));
    EXPECT_FALSE(GetToken(a));
    EXPECT_EQ(ReturnToken(b), 0);
    EXPECT_EQ(ReturnToken(a), 1);
    EXPECT_EQ(nTransactingProcess, 0);
    // Nobody holds it: returning it for process 0 still answers 1.
    EXPECT_EQ(ReturnToken(0), 1);
    EXPECT_TRUE(GetToken(b));
}

TEST_F(ServiceMap, EndedProcessesLoseTheirEntriesAndTheirToken)
{
    SleepingProcess holder, bare;
    ASSERT_TRUE(Register(Service("x", "y", "z", "", 1, holder.Pid())));
    ASSERT_TRUE(Register(Service("keep", "y", "z", "", 2, self)));
    ASSERT_TRUE(GetToken(holder.Pid()));
    holder.Stop();
    EXPECT_EQ(Lookup("x", "", "y", "z", ""), 0);
    EXPECT_EQ(aServiceDataList.Count(), 1u);
    EXPECT_EQ(nTransactingProcess, 0);

    // A holder without any entry loses the token too, and a live caller gets it next; a
    // process id that never ran holds it no longer than that.
    SleepingProcess next;
    ASSERT_TRUE(GetToken(bare.Pid()));
    EXPECT_FALSE(GetToken(next.Pid()));
    bare.Stop();
    EXPECT_TRUE(GetToken(next.Pid()));
    EXPECT_EQ(nTransactingProcess, next.Pid());
    ASSERT_EQ(ReturnToken(next.Pid()), 1);

    ASSERT_TRUE(GetToken(999999999));
    EXPECT_EQ(Dump(), "Transaction token is currently at process 0.\n"
                      + std::string(11, ' ') + "keep\t" + std::string(14, ' ') + "y\t2\t"
                      + std::string(14, ' ') + "z\t" + std::string(15, ' ') + "\t"
                      + std::to_string(self) + "\n");
    // Purged only when a purging procedure runs: returning it still works for its holder.
    ASSERT_TRUE(GetToken(999999999));
    EXPECT_EQ(ReturnToken(999999999), 1);
}

TEST_F(ServiceMap, OverlongListingIsCutAtWholeLines)
{
    // Lines longer than the line buffer are cut but keep their line end; entries that would
    // not fit the listing are left out.
    const std::string longText(1000, 'L');
    // The count checked at the end holds only if 40 cut lines are more than the listing can take.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Register(Service(longText, "b", "c", "", i, self)));
    const std::string head = "Transaction token is currently at process 0.\n";
    std::string listing = Dump();
    ASSERT_LT(listing.size(), SERVICEMAP_LISTING_SIZE);
    ASSERT_EQ(listing.back(), '\n');
    size_t lines = 0;
    for (size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    {
        EXPECT_LE(end - start + 1, SERVICEMAP_LINE_SIZE - 1);
        ++lines;
    }
    // The listing keeps one byte for its terminating zero, and the head takes 45. Whole lines of
    // the greatest length share the rest, rounded down, and the 1 is the head's own line.
    EXPECT_EQ(lines, 1 + (SERVICEMAP_LISTING_SIZE - 1 - head.size()) / (SERVICEMAP_LINE_SIZE - 1));
    EXPECT_EQ(listing.compare(0, head.size(), head), 0);
}
