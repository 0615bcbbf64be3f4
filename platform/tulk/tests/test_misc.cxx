/*
 * Checks several small services: dates and times packed into decimal integers, wildcard matching,
 * library loading, URL splitting and memory blocks. Wildcards and URLs run through tables whose
 * rows hold an input and the expected answers. The date and library tests change process-wide
 * state, the clock and the current folder, and set it back because later code in the same process
 * would see it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

#include <tulk/datetime.hxx>
#include <tulk/library.hxx>
#include <tulk/memory.hxx>
#include <tulk/urlobj.hxx>
#include <tulk/wildcard.hxx>

#include "tempdir.hxx"

TEST(DateTime, FixedClockAndPackedValues)
{
    // The digits are packed as year, month, day and as hour, minute, second, hundredths: 21354599
    // is 21:35:45 and 99 hundredths.
    DateTimeClock::SetFixed(20261218, 21354599);
    Date aToday;
    Time aNow;
    EXPECT_EQ(aToday.GetDate(), 20261218u);
    EXPECT_EQ(aToday.GetYear(), 2026);
    EXPECT_EQ(aToday.GetMonth(), 12);
    EXPECT_EQ(aToday.GetDay(), 18);
    // Friday being 4 means that the count starts with Monday as 0.
    EXPECT_EQ(aToday.GetDayOfWeek(), 4);           // a Friday
    EXPECT_EQ(aNow.GetTime(), 21354599);
    EXPECT_EQ(aNow.GetHour(), 21);
    EXPECT_EQ(aNow.GetMin(), 35);
    EXPECT_EQ(aNow.GetSec(), 45);
    EXPECT_EQ(aNow.Get100Sec(), 99);
    DateTimeClock::Reset();
    EXPECT_FALSE(DateTimeClock::IsFixed());

    EXPECT_EQ(Date(29, 2, 2024).IsValid(), true);
    EXPECT_EQ(Date(29, 2, 2023).IsValid(), false);
    // Month and day are both 0 here, which is no calendar date.
    EXPECT_EQ(Date(20480000).IsValid(), false);
    EXPECT_TRUE(Date(1, 1, 2000) < Date(2, 1, 2000));
    EXPECT_EQ(Time(13, 5, 7, 9).GetTime(), 13050709);
    EXPECT_EQ(Time(0, 90).GetTime(), 1300000);     // minutes carry into hours
    // The fields of a negative time come from its magnitude: 1050000 reads as 01:05:00.00.
    Time t(int32_t(-1050000));
    EXPECT_EQ(t.GetHour(), 1);
    EXPECT_EQ(t.GetMin(), 5);
}

TEST(WildCard, PatternsAndAlternatives)
{
    struct Case { const char* pattern; char sep; const char* text; bool matches; };
    // A star may match nothing, a question mark needs one character, and the pattern must cover
    // the whole text: "*a*b" fails on "ab_a" because that ends in a. With a separator, one
    // matching alternative is enough; "a;;b" contains an empty one, which matches the empty text.
    const Case aCases[] = {
        {"*", 0, "", true},
        {"*", 0, "anything", true},
        {"*.gif", 0, "a.gif", true},
        {"*.gif", 0, "a.GIF", false},
        {"a?c", 0, "abc", true},
        {"a?c", 0, "ac", false},
        {"*a*b*", 0, "xxaxxbxx", true},
        {"*a*b", 0, "ab_a", false},
        {"", 0, "", true},
        {"", 0, "x", false},
        {"*.gif;*.pcx", ';', "x.pcx", true},
        {"*.gif;*.pcx", ';', "x.xbm", false},
        {"*.gif;*.pcx", 0, "x.pcx", false},       // no separator: one pattern
        {"red,green", ',', "green", true},
        {"a;;b", ';', "", true},
        {"12*", 0, "1234", true},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(WildCard(c.pattern, c.sep).Matches(c.text), c.matches)
            << c.pattern << " / " << c.text;
}

TEST(Library, LoaderSearchNeverTheCurrentFolder)
{
    Library aLib("libtulktestmod.so");
    ASSERT_TRUE(aLib.ModulFound()) << aLib.GetErrorText().GetStr();
    auto pFn = reinterpret_cast<int (*)()>(aLib.GetFunction("TulkTestAnswer"));
    ASSERT_NE(pFn, nullptr);
    EXPECT_EQ(pFn(), 42);
    EXPECT_EQ(aLib.GetFunction("NoSuchFunction"), nullptr);

    Library aMissing("libnosuchlibrary312.so");
    EXPECT_FALSE(aMissing.ModulFound());
    EXPECT_EQ(aMissing.GetFunction("TulkTestAnswer"), nullptr);

    // A copy of the module in the current folder is not picked up by a relative path.
    TempDir aDir;
    const char* pBin = getenv("VELK_BINARY_DIR");
    ASSERT_NE(pBin, nullptr);
    std::string aLibPath = std::string(pBin) + "/lib/libtulktestmod.so";
    {
        // The inner block closes both streams, so the copy is completely written before the loader
        // opens it.
        std::ifstream aIn(aLibPath, std::ios::binary);
        std::ofstream aOut(aDir.Path() + "/libcwdonly.so", std::ios::binary);
        aOut << aIn.rdbuf();
    }
    // Given a null buffer, getcwd() allocates one, which is freed below once the old folder has
    // been restored.
    char* pOld = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(aDir.Path().c_str()), 0);
    Library aRelative("./libcwdonly.so");
    Library aBare("libcwdonly.so");
    ASSERT_EQ(chdir(pOld), 0);
    free(pOld);
    EXPECT_FALSE(aRelative.ModulFound());
    EXPECT_FALSE(aBare.ModulFound());
    // The same copy loads by its absolute path, which shows that the two refusals came from the
    // form of the name and not from a broken file.
    Library aAbsolute(String((aDir.Path() + "/libcwdonly.so").c_str()));
    EXPECT_TRUE(aAbsolute.ModulFound());
}

TEST(INetURLObject, LastNameAndPath)
{
    struct Case { const char* url; bool error; const char* host; const char* path; const char* last; };
    // The host comes without user, password and port, and the path without query and fragment. The
    // path keeps its percent codes while the last name is decoded: "b%20c.txt" becomes "b c.txt".
    // A path ending in a slash has an empty last name.
    const Case aCases[] = {
        {"http://www.example.com/docs/letter.vwr", false, "www.example.com", "/docs/letter.vwr", "letter.vwr"},
        {"http://user:pw@host:8080/a/b%20c.txt?x=1#top", false, "host", "/a/b%20c.txt", "b c.txt"},
        {"http://host", false, "host", "", ""},
        {"http://host/dir/", false, "host", "/dir/", ""},
        {"file:///tmp/x.gif", false, "", "/tmp/x.gif", "x.gif"},
        {"no scheme here", true, "", "", ""},
        {"/just/a/path", true, "", "", ""},
    };
    for (const Case& c : aCases)
    {
        INetURLObject aURL{String(c.url)};
        EXPECT_EQ(aURL.HasError(), c.error) << c.url;
        EXPECT_EQ(aURL.GetHost(), c.host) << c.url;
        EXPECT_EQ(aURL.GetPath(), c.path) << c.url;
        EXPECT_EQ(aURL.HasPath(), *c.path != 0) << c.url;
        EXPECT_EQ(aURL.GetLastName(), c.last) << c.url;
    }
}

TEST(Memory, ZeroFillAndEmptyBlocks)
{
    unsigned char* p = static_cast<unsigned char*>(QelMemAlloc(4096, QELMEM_ZEROFILL));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(p[i], 0);
    QelMemFree(p);
    // A request for 0 bytes still returns a non-null block that has to be freed; freeing null is
    // accepted too.
    void* pEmpty = QelMemAlloc(0);
    EXPECT_NE(pEmpty, nullptr);
    QelMemFree(pEmpty);
    QelMemFree(nullptr);
}
