// The folder information file: every situation of reading, reusing and rewriting it, its
// bytes, and the mends around the path it is written to.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <tulk/stream.hxx>

#include "docbrowser.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{
namespace fs = std::filesystem;

// A record built field by field at the offsets of the file layout.
struct RecordBytes
{
    // Cut or padded to 32 bytes in the record. A longer name has no room, so such a document gets
    // no record at all.
    std::string aName;
    // 1 for a document and 0 for a file the host did not take as one. In the bytes it stands after
    // the topic, at offset 158.
    uint8_t nFlag = 1;
    // "?" is what the file holds for a text the host gave no value for.
    std::string aTitle = "?";
    std::string aTopic = "?";
    // Day, month, year less 1900, hour, minute, second, one byte each. A date of 0 has year 0, and
    // 0 - 1900 cut to one byte is 148, hence this default.
    uint8_t aCreated[6] = {0, 0, 148, 0, 0, 0};
    std::string aCreatedBy = "?";
    uint8_t aModified[6] = {0, 0, 148, 0, 0, 0};
    std::string aModifiedBy = "?";
    uint8_t aPrinted[6] = {0, 0, 148, 0, 0, 0};
    std::string aPrintedBy = "?";
    std::string aComment = "?";
    std::string aKeywords = "?";
    std::string aUser[4] = {"?", "?", "?", "?"};

    std::string Bytes() const
    {
        std::string a;
        // Texts have a fixed width and no length or end mark: longer ones are cut and shorter ones
        // filled with spaces, so trailing spaces cannot be told from padding.
        auto Text = [&a](const std::string& rText, size_t nWidth) {
            std::string aField = rText.substr(0, nWidth);
            aField.resize(nWidth, ' ');
            a += aField;
        };
        auto Raw = [&a](const uint8_t* p, size_t n) { a.append(reinterpret_cast<const char*>(p), n); };
        Text(aName, 32);
        Text(aTitle, 63);
        Text(aTopic, 63);
        a += char(nFlag);
        Raw(aCreated, 6);
        Text(aCreatedBy, 31);
        Raw(aModified, 6);
        Text(aModifiedBy, 31);
        Raw(aPrinted, 6);
        Text(aPrintedBy, 31);
        Text(aComment, 255);
        Text(aKeywords, 127);
        for (const std::string& rUser : aUser)
            Text(rUser, 19);
        // 32 + 63 + 63 + 1 is 159, three times 6 + 31 makes 270, then 255, 127 and four times 19
        // add up to 728.
        EXPECT_EQ(a.size(), 728u);
        return a;
    }
};

std::string Header(uint16_t nVersion = 255)
{
    // The zero byte belongs to the mark, which makes it 5 bytes. With 2 bytes of version and 4 of
    // character set the header has 11.
    std::string a = std::string("ZRKB", 4) + '\0';
    // Numbers go low byte first, so version 255 becomes FF 00.
    a += char(nVersion & 0xFF);
    a += char(nVersion >> 8);
    uint32_t nCharSet = GetSystemCharSet();
    for (int i = 0; i < 4; i++)
        a += char((nCharSet >> (8 * i)) & 0xFF);
    return a;
}

// The record expected for a file once the test's host was asked about it: a document gets the
// title "T:" and its name, a file that is none keeps "?" throughout and flag 0.
RecordBytes Hosted(const std::string& rName, bool bDocument = true)
{
    RecordBytes aRecord;
    aRecord.aName = rName;
    aRecord.nFlag = bDocument ? 1 : 0;
    if (bDocument)
        aRecord.aTitle = "T:" + rName;
    return aRecord;
}

// Sets up a folder docs, lets the manager collect it and compares three things: the rows, the
// names the host was asked for, and the bytes of docs/.dmginfo. Whether a record is reused depends
// on file times, so Documents, InfoFile and Age place them on purpose, and the information file is
// written after the documents. The members are public because the set-up functions in Situations
// reach them through a FolderTest reference, which protected access would not allow.
class FolderTest : public DocTest
{
public:
    FolderTest()
    {
        fs::create_directories(Path("docs"));
        WriteFile("dmgdump.cfg", "");
        pConfig = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
    }

    // The manager, made on first use; its first collection comes with the first Collect.
    TestManager& Mgr()
    {
        // A test that needs another search path assigns pMgr itself before it comes here.
        if (!pMgr)
            pMgr = std::make_unique<TestManager>(pConfig.get(), String(Path("docs").c_str()));
        return *pMgr;
    }
    // Collects (the first time through the set-up); the names of the rows in order.
    std::string Collect()
    {
        // Cleared on each pass, so Asked names only the files for which the latest pass had no
        // usable record.
        Mgr().aAsked.clear();
        // There is no configuration object before Init, and Init does the first collection itself,
        // so a pass is run by one of the two and not by both.
        if (Mgr().GetDocConfig())
            Mgr().CollectFiles();
        else
            Mgr().Init();
        return Rows();
    }
    std::string Rows()
    {
        std::string aNames;
        for (long i = 0; i < Mgr().GetBrowser().GetRowCount(); i++)
            aNames += std::string(Mgr().GetBrowser().GetRow(i)->aEntry.GetName().GetStr()) + ",";
        return aNames;
    }
    std::string Asked()
    {
        std::string aNames;
        for (const std::string& r : Mgr().aAsked)
            aNames += r + ",";
        return aNames;
    }
    // Modification time relative to now, in seconds.
    void Age(const std::string& rName, int nSeconds)
    {
        struct timespec aTimes[2];
        clock_gettime(CLOCK_REALTIME, &aTimes[0]);
        // Positive seconds lie in the future. Only access and modification time can be set; the
        // change time becomes the present moment.
        aTimes[0].tv_sec += nSeconds;
        aTimes[1] = aTimes[0];
        // With AT_SYMLINK_NOFOLLOW a link gets the times itself and its target stays as it was.
        ASSERT_EQ(utimensat(AT_FDCWD, Path(rName).c_str(), aTimes, AT_SYMLINK_NOFOLLOW), 0) << rName;
    }
    void Documents(std::initializer_list<const char*> aNames)
    {
        for (const char* p : aNames)
        {
            // The content is the file's own name, so the size is known: 5 bytes for "x.txt".
            WriteFile(std::string("docs/") + p, p);
            Age(std::string("docs/") + p, -100);
        }
    }
    // Setting a document's times moves its change time to now: an information file written
    // after it lies ahead of now, and a document changed since then further ahead.
    void InfoFile(const std::string& rBytes, int nAge = 5)
    {
        WriteFile("docs/.dmginfo", rBytes);
        Age("docs/.dmginfo", nAge);
    }
    std::string Info() { return ReadFile("docs/.dmginfo"); }
    // symlink_status looks at the link itself, so a link counts as present even if its target is
    // missing.
    bool InfoExists() { return fs::exists(fs::symlink_status(Path("docs/.dmginfo"))); }
    int64_t InfoMTime()
    {
        struct stat aStat;
        if (stat(Path("docs/.dmginfo").c_str(), &aStat) != 0)
            return -1;
        // Nanoseconds, so that a rewrite within the same second is noticed too.
        return int64_t(aStat.st_mtim.tv_sec) * 1000000000 + aStat.st_mtim.tv_nsec;
    }

    std::unique_ptr<Config> pConfig;
    std::unique_ptr<TestManager> pMgr;
};

// Every row of the table of situations: what the folder holds, whom the host is asked for,
// which rows come out and what the file holds afterwards.
TEST_F(FolderTest, Situations)
{
    // The file that is no document gets a record when the file is written from nothing, as in the
    // first case. When new files are appended to a good file, c.nodoc is asked for but gets none.
    const std::string aA = Hosted("a.txt").Bytes(), aB = Hosted("b.txt").Bytes(),
                      aC = Hosted("c.nodoc", false).Bytes(), aD = Hosted("d.txt").Bytes();
    struct Case
    {
        const char* pSituation;
        std::function<void(FolderTest&)> aSetUp;
        const char* pAsked;
        const char* pRows;
        std::function<std::string()> aFileAfter;    // "" = no file
        bool bUntouched = false;                    // same bytes and modification time
    };
    const Case aCases[] = {
        {"no information file", [](FolderTest& r) { r.Documents({"a.txt", "b.txt", "c.nodoc"}); },
         "a.txt,b.txt,c.nodoc,", "a.txt,b.txt,", [&] { return Header() + aA + aB + aC; }},
        {"no information file, nothing matches", [](FolderTest&) {}, "", "", [] { return std::string(); }},
        {"good file, nothing changed",
         [&](FolderTest& r) { r.Documents({"b.txt", "a.txt"}); r.InfoFile(Header() + aB + aA); },
         "", "b.txt,a.txt,", [&] { return Header() + aB + aA; }, true},
        {"good file, a document newer than it",
         [&](FolderTest& r) {
             r.Documents({"a.txt", "b.txt"});
             // Offset 32 is the start of the title, so "T:b.txt" becomes "stalext". If the old
             // record were reused, these bytes would still be in the file afterwards.
             r.InfoFile(Header() + aA + Hosted("b.txt").Bytes().replace(32, 5, "stale"));
             // The information file lies 5 seconds ahead and b.txt now 10, so b.txt is the newer
             // one and a.txt, 100 seconds back, is not.
             r.Age("docs/b.txt", 10);
         },
         "b.txt,", "a.txt,b.txt,", [&] { return Header() + aA + aB; }},
        {"good file, a file new to it",
         [&](FolderTest& r) { r.Documents({"a.txt", "b.txt", "d.txt", "c.nodoc"}); r.InfoFile(Header() + aB); },
         "a.txt,c.nodoc,d.txt,", "b.txt,a.txt,d.txt,", [&] { return Header() + aB + aA + aD; }},
        {"good file, a record without its file",
         [&](FolderTest& r) {
             r.Documents({"a.txt", "d.txt"});
             // Two of the three records have no file, as b.txt is not written either. They have to
             // go, and the file gets shorter, from three records to two.
             r.InfoFile(Header() + aA + Hosted("gone.txt").Bytes() + aB);
             r.Age("docs/a.txt", 10);
         },
         "a.txt,d.txt,", "a.txt,d.txt,", [&] { return Header() + aA + aD; }},
        {"magic not ZRKB",
         [&](FolderTest& r) { r.Documents({"a.txt", "b.txt"}); r.InfoFile("ZRKX" + Header().substr(4) + aA); },
         "a.txt,b.txt,", "a.txt,b.txt,", [&] { return "ZRKX" + Header().substr(4) + aA; }, true},
        {"version not 255",
         [&](FolderTest& r) { r.Documents({"a.txt", "b.txt"}); r.InfoFile(Header(254) + aA); },
         "a.txt,b.txt,", "a.txt,b.txt,", [&] { return Header() + aA + aB; }},
        {"our header cut shorter than 7 bytes",
         [](FolderTest& r) { r.Documents({"a.txt", "b.txt"}); r.InfoFile(std::string("ZRKB\0", 5)); },
         "a.txt,b.txt,", "a.txt,b.txt,", [&] { return Header() + aA + aB; }},
        {"partial record at the end",
         [&](FolderTest& r) { r.Documents({"a.txt"}); r.InfoFile(Header() + aA + aB.substr(0, 100)); },
         "", "a.txt,", [&] { return Header() + aA + aB.substr(0, 100); }, true},
        {"two records of one name",
         [&](FolderTest& r) { r.Documents({"a.txt"}); r.InfoFile(Header() + aA + aA); },
         "", "a.txt,", [&] { return Header() + aA; }},
    };
    for (const Case& rCase : aCases)
    {
        SCOPED_TRACE(rCase.pSituation);
        // The manager of the previous case goes first, so Collect starts over with Init and cannot
        // draw on rows it already has.
        pMgr.reset();
        fs::remove_all(Path("docs"));
        fs::create_directories(Path("docs"));
        rCase.aSetUp(*this);
        // Taken before the collection; without an information file it is -1.
        int64_t nBefore = InfoMTime();
        std::string aBefore = InfoExists() ? Info() : std::string();
        EXPECT_EQ(Collect(), rCase.pRows);
        EXPECT_EQ(Asked(), rCase.pAsked);
        std::string aAfter = rCase.aFileAfter();
        if (aAfter.empty())
            EXPECT_FALSE(InfoExists());
        else
            EXPECT_EQ(Info(), aAfter);
        if (rCase.bUntouched)
        {
            // The time is compared as well, because writing the same bytes again would leave the
            // content equal.
            EXPECT_EQ(Info(), aBefore);
            EXPECT_EQ(InfoMTime(), nBefore);
        }
    }
}

// A refreshed record is written where the old one stood, and the file keeps its length.
TEST_F(FolderTest, ChangedDocumentIsRewrittenInPlace)
{
    Documents({"a.txt", "b.txt", "e.txt"});
    // The record to be refreshed is the middle one, from byte 11 + 728 = 739 on, so a wrong
    // position would damage a neighbour.
    InfoFile(Header() + Hosted("a.txt").Bytes() + Hosted("b.txt").Bytes() + Hosted("e.txt").Bytes());
    Age("docs/b.txt", 10);
    Mgr().aInfos["b.txt"].aTitle = String("New title");
    Collect();
    RecordBytes aB = Hosted("b.txt");
    aB.aTitle = "New title";
    EXPECT_EQ(Info(), Header() + Hosted("a.txt").Bytes() + aB.Bytes() + Hosted("e.txt").Bytes());
    EXPECT_EQ(Mgr().GetBrowser().GetRow(1)->aTitle, "New title");

    // Once the file is younger than every document, the next pass reuses every record.
    Age("docs/.dmginfo", 20);
    EXPECT_EQ(Collect(), "a.txt,b.txt,e.txt,");
    EXPECT_EQ(Asked(), "");
}

TEST_F(FolderTest, RecordsReadBack)
{
    Documents({"x.txt", "y.txt", "z.nodoc"});
    RecordBytes aX;
    aX.aName = "x.txt";
    // The spaces inside must stay and the two at the end go, since they look like padding.
    aX.aTitle = "A         title  ";
    aX.aTopic = "";
    const uint8_t aCreated[6] = {31, 12, 99, 23, 59, 58};
    std::copy(aCreated, aCreated + 6, aX.aCreated);
    const uint8_t aModified[6] = {1, 2, 126, 7, 8, 9};
    std::copy(aModified, aModified + 6, aX.aModified);
    aX.aCreatedBy = "ann";
    // Tab, line feed and 1F come back as spaces, while the zero byte and the bytes from 7F up stay
    // as they are.
    aX.aComment = std::string("tab\there\nnext\x1f") + '\0' + "end\x7f\x80\xff";
    aX.aKeywords = "k1;k2";
    // 20 characters for a field of 19, so the final letter is lost.
    aX.aUser[2] = "a user field in full";
    aX.aUser[3] = "u3";
    RecordBytes aY = Hosted("y.txt");
    aY.nFlag = 0;     // cached as no document: not listed
    InfoFile(Header() + aX.Bytes() + aY.Bytes() + Hosted("z.nodoc", false).Bytes());

    EXPECT_EQ(Collect(), "x.txt,");
    EXPECT_EQ(Asked(), "");
    // With no call to the host, all that is compared here comes from the record, apart from size
    // and path.
    const DocInfo& r = *Mgr().GetBrowser().GetRow(0);
    EXPECT_EQ(r.aTitle, "A         title");
    EXPECT_EQ(r.aTopic, "");
    EXPECT_EQ(r.aCreatedDate.GetDate(), 19991231u);
    EXPECT_EQ(r.aCreatedTime.GetTime(), 23595800);
    EXPECT_EQ(r.aModifiedDate.GetDate(), 20260201u);
    EXPECT_EQ(r.aModifiedTime.GetTime(), 7080900);
    EXPECT_EQ(r.aPrintedDate.GetDate(), 20480000u) << "a stored date 0 reads back as the year 2048";
    EXPECT_EQ(r.aCreatedBy, "ann");
    // The text has a zero byte inside, so it is compared by length and not as a C string.
    EXPECT_EQ(std::string(r.aComment.GetStr(), r.aComment.Len()), std::string("tab here next ") + '\0' + "end\x7f\x80\xff");
    EXPECT_EQ(r.aKeywords, "k1;k2");
    EXPECT_EQ(r.aUserField[2], "a user field in ful");
    EXPECT_EQ(r.aUserField[3], "u3");
    EXPECT_EQ(r.nSize, 5u) << "the size comes from the file system";
    EXPECT_EQ(std::string(r.aEntry.GetFull().GetStr()), Path("docs/x.txt"));
}

TEST_F(FolderTest, RecordFieldsAreCutAndDatesStored)
{
    Documents({"a.txt"});
    DocInfo aInfo;
    aInfo.aTitle = String(std::string(70, 't').c_str());
    aInfo.aCreatedDate = Date(19991231);
    // 23:59:58.75; the record has no byte for the hundredths, so 58 seconds are stored.
    aInfo.aCreatedTime = Time(23595875);
    aInfo.aModifiedDate = Date(20260101);
    aInfo.aPrintedTime = Time(-1020300);
    Mgr().aInfos["a.txt"] = aInfo;
    Collect();
    RecordBytes aExpect;
    aExpect.aName = "a.txt";
    aExpect.aTitle = std::string(63, 't');
    const uint8_t aCreated[6] = {31, 12, 99, 23, 59, 58};
    std::copy(aCreated, aCreated + 6, aExpect.aCreated);
    const uint8_t aModified[6] = {1, 1, 126, 0, 0, 0};
    std::copy(aModified, aModified + 6, aExpect.aModified);
    // No printing date was set, which gives year byte 148. The time was negative, and its parts
    // are stored without the sign as 1, 2, 3.
    const uint8_t aPrinted[6] = {0, 0, 148, 1, 2, 3};
    std::copy(aPrinted, aPrinted + 6, aExpect.aPrinted);
    EXPECT_EQ(Info(), Header() + aExpect.Bytes());
}

TEST_F(FolderTest, LongNamesAreNeverCached)
{
    // The two names lie on either side of the limit: 32 characters fill the name field exactly, 33
    // do not fit.
    const std::string a32(32, 'a'), a33(33, 'b');
    Documents({a32.c_str(), a33.c_str()});
    EXPECT_EQ(Collect(), a32 + "," + a33 + ",");
    EXPECT_EQ(Info(), Header() + Hosted(a32).Bytes());
    EXPECT_EQ(Collect(), a32 + "," + a33 + ",");
    // The long name is still listed on both passes; it just costs a question each time.
    EXPECT_EQ(Asked(), a33 + ",") << "the 33-character name is asked for on every pass";
}

TEST_F(FolderTest, SubfoldersFollowTheirFolderAndTheWorkingFolderStays)
{
    Documents({"top.txt", "s1/mid.txt", "s1/s2/low.txt", "t/other.txt"});
    fs::path aCwd = fs::current_path();
    pMgr = std::make_unique<TestManager>(pConfig.get(), String((Path("docs") + "/**").c_str()));
    pMgr->Init();
    // A folder's own documents come first, then each subfolder with all that is below it, so
    // low.txt in s1/s2 stands before other.txt in t.
    EXPECT_EQ(Rows(), "top.txt,mid.txt,low.txt,other.txt,");
    EXPECT_EQ(fs::current_path(), aCwd);
    EXPECT_TRUE(fs::exists(Path("docs/s1/s2/.dmginfo")));
}

TEST_F(FolderTest, SubfoldersAreReadWhateverTheFilePattern)
{
    Documents({"a.txt", "b.doc", "s1/c.txt", "s1/d.doc", "dir.txt/e.txt"});
    pMgr = std::make_unique<TestManager>(pConfig.get(), String((Path("docs") + "/**").c_str()));
    pMgr->Init();
    EXPECT_EQ(Rows(), "a.txt,b.doc,e.txt,c.txt,d.doc,");
    EXPECT_EQ(Collect(), "a.txt,b.doc,e.txt,c.txt,d.doc,");
    EXPECT_EQ(Asked(), "");
    // The pattern applies to files alone: s1 does not match "*.txt" but is still entered, and
    // dir.txt matches but gets no row.
    pMgr->GetDocConfig()->GetWork().aFilterFiles = String("*.txt");
    EXPECT_EQ(Collect(), "a.txt,e.txt,c.txt,") << "a folder named like a document is read, never listed";
}

// Mends.

TEST_F(FolderTest, InformationFileNameMustBeAPlainName)
{
    TestManager& rMgr = Mgr();
    // A copy of the name, taken before the attempts, to show that a refused name leaves the old
    // one in force.
    const String aDefault = rMgr.GetDirFileName();
    // The name is put after each folder's path, so one with a slash, or "." or "..", would lead to
    // some other place.
    for (const char* pBad : {"", ".", "..", "/etc/passwd", "../up", "sub/name", "a/"})
    {
        EXPECT_FALSE(rMgr.SetDirFileName(String(pBad))) << pBad;
        EXPECT_EQ(rMgr.GetDirFileName(), aDefault);
    }
    EXPECT_TRUE(rMgr.SetDirFileName(String("index.dat")));
    EXPECT_EQ(rMgr.GetDirFileName(), "index.dat");
    Documents({"a.txt"});
    Collect();
    EXPECT_TRUE(fs::exists(Path("docs/index.dat")));
}

TEST_F(FolderTest, LinkedInformationFileIsNeverWrittenThrough)
{
    WriteFile("victim", "precious");
    Documents({"a.txt"});
    fs::create_symlink(Path("victim"), Path("docs/.dmginfo"));
    EXPECT_EQ(Collect(), "a.txt,");
    EXPECT_EQ(ReadFile("victim"), "precious");
    EXPECT_TRUE(fs::is_symlink(Path("docs/.dmginfo")));

    // Nothing matches: the link is not deleted either.
    fs::remove(Path("docs/a.txt"));
    // In an empty folder an information file of the manager's own would be deleted; here it is a
    // link and must stay.
    EXPECT_EQ(Collect(), "");
    EXPECT_TRUE(fs::is_symlink(Path("docs/.dmginfo")));
    EXPECT_EQ(ReadFile("victim"), "precious");
}

TEST_F(FolderTest, RewriteGoesThroughATemporaryFile)
{
    Documents({"a.txt"});
    // The unknown version makes the whole file due for rewriting, instead of a change to single
    // records.
    InfoFile(Header(254));
    fs::permissions(Path("docs/.dmginfo"), fs::perms(0640));
    ino_t nOld = fs::status(Path("docs/.dmginfo")).type() == fs::file_type::regular ? 0 : 1;
    struct stat aBefore, aAfter;
    ASSERT_EQ(stat(Path("docs/.dmginfo").c_str(), &aBefore), 0);
    Collect();
    ASSERT_EQ(stat(Path("docs/.dmginfo").c_str(), &aAfter), 0);
    // For a regular file nOld is 0, so the inode numbers are compared as they are. The old file
    // still exists while the new one is written, so the two cannot share a number.
    EXPECT_NE(aBefore.st_ino, aAfter.st_ino + nOld) << "a new file renamed over the old one";
    EXPECT_EQ(aAfter.st_mode & 0777, 0640u) << "the old file's access rights stay";
    EXPECT_EQ(Info(), Header() + Hosted("a.txt").Bytes());
    // The dot after the name matters: the information file itself has none there, while a leftover
    // temporary file would match.
    for (const auto& rEntry : fs::directory_iterator(Path("docs")))
        EXPECT_EQ(rEntry.path().filename().string().find(".dmginfo."), std::string::npos) << rEntry.path();
}

TEST_F(FolderTest, OnlyOurInformationFileIsDeleted)
{
    const struct
    {
        std::string aBytes;
        bool bDeleted;
    } aCases[] = {{"my own notes", false}, {"", false}, {"ZRK", false},
                  {std::string("ZRKB\0", 5), true}, {Header() + Hosted("gone").Bytes(), true}};
    for (const auto& rCase : aCases)
    {
        // No documents are ever written in this test, so each new manager finds nothing to list
        // and has to decide about the file.
        pMgr.reset();
        InfoFile(rCase.aBytes);
        EXPECT_EQ(Collect(), "");
        EXPECT_EQ(!InfoExists(), rCase.bDeleted) << rCase.aBytes;
        if (!rCase.bDeleted)
        {
            EXPECT_EQ(Info(), rCase.aBytes);
        }
    }
}

// A file of that name that isn't ours, also one too short to hold a header, is never used nor
// changed: the documents come from the host on every pass.
TEST_F(FolderTest, SomeoneElsesInformationFileIsLeftAlone)
{
    for (const std::string& rBytes : {std::string(), std::string("ZRK"), std::string("ZRKX\0\xff", 6),
                                      std::string("my own notes, longer than a header")})
    {
        SCOPED_TRACE(testing::PrintToString(rBytes));
        pMgr.reset();
        fs::remove_all(Path("docs"));
        fs::create_directories(Path("docs"));
        Documents({"a.txt", "b.txt"});
        InfoFile(rBytes);
        int64_t nBefore = InfoMTime();
        // A second pass shows that nothing was saved on the first: both documents are asked for
        // again.
        for (int nPass = 0; nPass < 2; nPass++)
        {
            EXPECT_EQ(Collect(), "a.txt,b.txt,");
            EXPECT_EQ(Asked(), "a.txt,b.txt,");
        }
        EXPECT_EQ(Info(), rBytes);
        EXPECT_EQ(InfoMTime(), nBefore);
    }
}

// Editing a document's attributes moves its change time only; its record must not be reused.
TEST_F(FolderTest, ChangedAttributesAreReadAgain)
{
    Documents({"a.txt", "b.txt"});
    EXPECT_EQ(Collect(), "a.txt,b.txt,");
    EXPECT_EQ(Mgr().GetBrowser().GetRow(0)->aTitle, "T:a.txt");

    // Changes what the host will answer, not the file, so the new title shows up only if a.txt is
    // really asked for again.
    Mgr().aInfos["a.txt"].aTitle = String("Edited");
    // What setfattr does to the times: the change time moves, the modification time stays.
    // File times tick coarser than the clock: the change falls between two ticks of the
    // information file's writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const char aValue[] = "Edited";
    ASSERT_EQ(setxattr(Path("docs/a.txt").c_str(), "user.test", aValue, sizeof(aValue) - 1, 0), 0)
        << "extended attributes are needed on " << Dir();
    // The refreshed information file must get a later time than the change, or the last pass would
    // ask for a.txt again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Collect(), "a.txt,b.txt,");
    EXPECT_EQ(Asked(), "a.txt,");
    EXPECT_EQ(Mgr().GetBrowser().GetRow(0)->aTitle, "Edited");
    EXPECT_EQ(Info().size(), Header().size() + 2 * 728) << "the record is refreshed in place";

    // The refreshed record is younger than the change: the next pass asks for nothing.
    EXPECT_EQ(Collect(), "a.txt,b.txt,");
    EXPECT_EQ(Asked(), "");
    EXPECT_EQ(Mgr().GetBrowser().GetRow(0)->aTitle, "Edited");
}

// More documents than a 16-bit count holds: all are listed, and all come from their records
// on the next pass.
TEST_F(FolderTest, FolderOfMoreThan65535Documents)
{
    // A 16-bit count would wrap to 70000 - 65536 = 4464.
    const int nDocs = 70000;
    for (int i = 0; i < nDocs; i++)
    {
        char aName[16];
        snprintf(aName, sizeof(aName), "d%05d", i);
        // The files are empty and keep their present times, as the information file is written
        // after them anyway.
        int nFd = ::open(Path(std::string("docs/") + aName).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(nFd, 0);
        ::close(nFd);
    }
    Collect();
    EXPECT_EQ(Mgr().GetBrowser().GetRowCount(), nDocs);
    EXPECT_EQ(Mgr().aAsked.size(), size_t(nDocs));
    EXPECT_EQ(Info().size(), Header().size() + size_t(nDocs) * 728);
    Collect();
    EXPECT_EQ(Mgr().GetBrowser().GetRowCount(), nDocs);
    EXPECT_TRUE(Mgr().aAsked.empty());
    // rfind with position 0 looks only at the start, so the status text has to begin with the full
    // count.
    EXPECT_EQ(std::string(Mgr().GetStatusText().GetStr()).rfind("70000 ", 0), 0u) << Mgr().GetStatusText().GetStr();
}

TEST_F(FolderTest, FolderThatCannotBeEnteredIsSkipped)
{
    Documents({"a.txt"});
    Collect();
    // The working folder is now one that does hold a document and an information file, so reading
    // it by mistake would show in the checks below.
    ASSERT_EQ(chdir(Path("docs").c_str()), 0);
    // The list still holds a.txt from the first pass, and this call does not go through Collect,
    // which would clear it.
    Mgr().aAsked.clear();
    Mgr().GetBrowser().ReadWriteDocInfos(DirEntry(String(Path("no-such-folder").c_str())), 0);
    EXPECT_EQ(Asked(), "") << "the working folder must not be read in its place";
    EXPECT_EQ(Mgr().GetBrowser().GetUnreadFolders(), std::vector<String>{String(Path("no-such-folder").c_str())});
    EXPECT_EQ(Info(), Header() + Hosted("a.txt").Bytes());
    EXPECT_EQ(fs::current_path(), fs::path(Path("docs")));
}

TEST_F(FolderTest, LinkLoopsEndTheDescent)
{
    Documents({"a.txt", "sub/b.txt"});
    // A link's text is resolved from the folder it lies in, so "up" leads from sub back to docs,
    // and "self" leads from docs to docs. Followed without a check, both would go round, and a.txt
    // would be listed more than once.
    fs::create_directory_symlink("..", Path("docs/sub/up"));
    fs::create_directory_symlink(".", Path("docs/self"));
    pMgr = std::make_unique<TestManager>(pConfig.get(), String((Path("docs") + "/**").c_str()));
    pMgr->Init();
    EXPECT_EQ(Rows(), "a.txt,b.txt,");
}

TEST_F(FolderTest, EmptyAndRelativeSearchPathsAreSkipped)
{
    Documents({"a.txt"});
    WriteFile("here.txt", "x");
    // From here "docs" and "." would both name real folders, so they are skipped for being
    // relative and not for being missing.
    ASSERT_EQ(chdir(Dir().c_str()), 0);
    const std::string aDocs = Path("docs");
    // Split at the semicolons this gives the absolute folder twice, two relative entries and empty
    // ones. The repeated folder is read twice, which is why a.txt has two rows.
    pMgr = std::make_unique<TestManager>(pConfig.get(), String((aDocs + ";;docs;.;" + aDocs + ";").c_str()));
    pMgr->Init();
    EXPECT_EQ(Rows(), "a.txt,a.txt,") << "only the absolute entries are read";
    EXPECT_FALSE(fs::exists(Path(".dmginfo")));
}

TEST_F(FolderTest, HugeFileStaysADocument)
{
    Documents({"small.txt"});
    {
        std::ofstream aOut(Path("docs/huge.bin"));
    }
    // Exactly 2 to the power of 32 bytes, which would wrap to 0 in 32 bits. Resizing leaves a
    // hole, so hardly any disk space is used.
    fs::resize_file(Path("docs/huge.bin"), uintmax_t(4) << 30);
    EXPECT_EQ(Collect(), "huge.bin,small.txt,");
    // Sizes that do not fit are held at 4294967294. The record stores no size, so the second pass
    // gets it from the file system again.
    EXPECT_EQ(Mgr().GetBrowser().GetRow(0)->nSize, 0xFFFFFFFEu);
    EXPECT_EQ(Collect(), "huge.bin,small.txt,") << "and from its record too";
    EXPECT_EQ(Mgr().GetBrowser().GetRow(0)->nSize, 0xFFFFFFFEu);
}

TEST_F(FolderTest, RowsOfAFolderShareOneSpellingOfItsPath)
{
    Documents({"a.txt", "b.txt"});
    fs::create_directory_symlink(Path("docs"), Path("link"));
    const std::string aLink = Path("link");
    pMgr = std::make_unique<TestManager>(pConfig.get(), String(aLink.c_str()));
    pMgr->Init();
    // Now a.txt and b.txt come from their records and c.txt from the host, so rows made in both
    // ways stand side by side.
    Documents({"c.txt"});
    EXPECT_EQ(Collect(), "a.txt,b.txt,c.txt,");
    EXPECT_EQ(Asked(), "c.txt,");
    for (long i = 0; i < Mgr().GetBrowser().GetRowCount(); i++)
    {
        const DocInfo& r = *Mgr().GetBrowser().GetRow(i);
        // The path must begin with the link as the user gave it, and not with the folder docs it
        // leads to.
        EXPECT_EQ(std::string(r.aEntry.GetFull().GetStr()), aLink + "/" + r.aEntry.GetName().GetStr());
        EXPECT_EQ(std::string(r.GetFolderText().GetStr()), aLink);
    }
    for (const std::string& rPath : Mgr().aAskedPaths)
        EXPECT_EQ(rPath.rfind(aLink + "/", 0), 0u) << rPath;
}
}
