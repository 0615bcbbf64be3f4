// docmgr --list over real folders whose files carry shared-metadata extended attributes.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Outcome of one docmgr run. The status starts at -1 and goes back to -1 when the command did not
// exit by itself, so it cannot be mistaken for a real exit code, which lies between 0 and 255.
struct Result
{
    int nStatus = -1;
    std::string aOut;
    std::string aErr;
};

// Gives each test a fresh temporary folder that is also docmgr's working folder, so relative
// arguments and files docmgr makes there never meet those of another test.
class DocMgrHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string and not a literal.
        // aDir is set after the check and holds no trailing slash, which is why the tests join
        // with "/".
        std::string aTemplate = (fs::temp_directory_path() / "docmgr-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(aTemplate.data()), nullptr);
        aDir = aTemplate;
    }
    void TearDown() override { fs::remove_all(aDir); }

    void Write(const std::string& rName, const std::string& rBytes)
    {
        fs::create_directories(fs::path(aDir + "/" + rName).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // bytes are in the file before docmgr is started.
        std::ofstream(aDir + "/" + rName, std::ios::binary) << rBytes;
    }
    // Stores the value without a terminating null. Flag 0 creates the attribute or replaces it,
    // which lets a test set the same key twice. A failed assertion leaves this helper but not the
    // calling test, which runs on with the failure recorded.
    void Attr(const std::string& rName, const char* pKey, const std::string& rValue)
    {
        ASSERT_EQ(setxattr((aDir + "/" + rName).c_str(), pKey, rValue.data(), rValue.size(), 0), 0)
            << "extended attributes are needed on " << aDir;
    }
    // As an unprivileged user when asked (the test runs as root then).
    Result Run(const std::vector<std::string>& rArgs, bool bAsNobody = false)
    {
        // The shell changes into aDir first, so "docs" means aDir/docs. Taking both display
        // variables away makes the "needs an X display" case come out the same on a desktop and on
        // a build server. Paths and arguments stand in single quotes, so none of them may hold a
        // single quote.
        std::string aCommand = std::string("cd '") + aDir + "' && env -u DISPLAY -u QEL_DISPLAY " +
                               (bAsNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") + "'" +
                               DOCMGR_BIN + "'";
        for (const std::string& r : rArgs)
            aCommand += " '" + r + "'";
        // The shell opens this file before it starts env and setpriv, so the error output is
        // caught even when docmgr runs as a user who may not write to aDir.
        aCommand += " 2>'" + aDir + "/stderr'";
        Result aResult;
        FILE* pPipe = popen(aCommand.c_str(), "r");
        char aBuf[4096];
        size_t n;
        // Reads to the end of the output before pclose. As the error output goes to a file and not
        // to a second pipe, docmgr cannot block on one stream while the test waits on the other.
        while ((n = fread(aBuf, 1, sizeof(aBuf), pPipe)) > 0)
            aResult.aOut.append(aBuf, n);
        int nStatus = pclose(pPipe);
        aResult.nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        std::ifstream aErr(aDir + "/stderr");
        std::ostringstream aText;
        aText << aErr.rdbuf();
        aResult.aErr = aText.str();
        // Removed so that a later run or a walk over aDir does not meet a file the test itself
        // made.
        fs::remove(aDir + "/stderr");
        return aResult;
    }
    // The newline that ends the text adds no empty last line: "a\nb\n" gives two entries. Tests
    // count on this when they expect the documents plus one summary line.
    static std::vector<std::string> Lines(const std::string& rText)
    {
        std::vector<std::string> aLines;
        std::istringstream aIn(rText);
        for (std::string aLine; std::getline(aIn, aLine);)
            aLines.push_back(aLine);
        return aLines;
    }
    // Keeps empty cells, the last one included: "a\t\tb\t" gives "a", "", "b", "". The result has
    // one cell more than the line has tabs, so cell 0 exists even for an empty line.
    static std::vector<std::string> Cells(const std::string& rLine)
    {
        std::vector<std::string> aCells;
        size_t nStart = 0;
        for (size_t nTab; (nTab = rLine.find('\t', nStart)) != std::string::npos; nStart = nTab + 1)
            aCells.push_back(rLine.substr(nStart, nTab - nStart));
        aCells.push_back(rLine.substr(nStart));
        return aCells;
    }

    std::string aDir;
};

TEST_F(DocMgrHostTest, ListsATreeWithItsAttributes)
{
    Write("docs/report.txt", "twelve bytes");
    Write("docs/notes.md", "n");
    Write("docs/sub/deep.txt", "deep");
    Attr("docs/report.txt", "user.dublincore.title", "Quarterly report");
    Attr("docs/report.txt", "user.dublincore.subject", "Finance");
    Attr("docs/report.txt", "user.xdg.tags", "q3,budget");
    Attr("docs/report.txt", "user.xdg.comment", "draft");
    const std::string aDocs = aDir + "/docs";

    Result a = Run({"--list", "--config", aDir + "/dm.cfg", "docs"});
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    std::vector<std::string> aLines = Lines(a.aOut);
    // Two documents and the summary. deep.txt is missing because a plain folder argument does not
    // reach into subfolders.
    ASSERT_EQ(aLines.size(), 3u) << a.aOut;
    EXPECT_EQ(aLines[2], "2 documents in " + aDocs);
    std::vector<std::string> aNotes = Cells(aLines[0]), aReport = Cells(aLines[1]);
    // Cell 0 is the path, so a column's number is also its index here: column 1 is the name and
    // column 2 the size.
    ASSERT_EQ(aReport.size(), 21u) << "the path and the twenty columns";
    EXPECT_EQ(aNotes[0], aDocs + "/notes.md");
    EXPECT_EQ(aReport[0], aDocs + "/report.txt");
    EXPECT_EQ(aReport[1], "report.txt");
    EXPECT_EQ(aReport[2], "12");
    EXPECT_EQ(aReport[3], "Quarterly report");
    EXPECT_EQ(aReport[4], "Finance");
    // The test wrote the file itself, so the owner must be the account it runs under.
    EXPECT_EQ(aReport[7], std::string(getpwuid(geteuid())->pw_name));
    EXPECT_EQ(aReport[11], "---") << "never printed";
    EXPECT_EQ(aReport[14], "draft");
    EXPECT_EQ(aReport[15], "q3,budget");
    EXPECT_EQ(aReport[20], aDocs);
    // The first start made the default group and said so.
    EXPECT_NE(a.aErr.find("Standard"), std::string::npos) << a.aErr;
    EXPECT_TRUE(fs::exists(aDocs + "/.dmginfo"));

    // The second run reads the records, and says nothing.
    Result b = Run({"--list", "--config", aDir + "/dm.cfg", aDocs});
    // This run names the folder by its absolute path and the first by "docs"; equal output shows
    // that both lead to the same listing. The group is in dm.cfg by now, so it is not announced
    // again.
    EXPECT_EQ(b.nStatus, 0);
    EXPECT_EQ(b.aOut, a.aOut);
    EXPECT_EQ(b.aErr, "");
}

// The expected text covers several settings at once. The filter drops b.log, the two column
// numbers leave name and size, and the ascending sort on column 2 puts c.txt with 2 bytes before
// a.txt with 4. The summary names the group's PATHS and not the folder given as argument.
TEST_F(DocMgrHostTest, ConfigurationDecidesColumnsFilterAndSubfolders)
{
    Write("docs/a.txt", "aaaa");
    Write("docs/b.log", "b");
    Write("docs/sub/c.txt", "cc");
    Write("dm.cfg", "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n0=Texts\n[0]\nGROUPNAME=Texts\nSECTION=S\n"
                    "FILTERFILES=*.txt\nFILTERFIELD0=65535\nSORTCOLUMNID=2\nSORTORDER=UP\n"
                    "COLUMNID0=1\nCOLUMNID1=2\nCOLUMNWIDTH0=65535\nCOLUMNWIDTH1=65535\nFROZENCOLUMNS=1\n"
                    "PATHS=" + aDir + "/docs/**\nGUIS=4\n");
    Result a = Run({"--list", "--config", aDir + "/dm.cfg", aDir});
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    EXPECT_EQ(a.aOut, aDir + "/docs/sub/c.txt\tc.txt\t2\n" + aDir + "/docs/a.txt\ta.txt\t4\n" +
                          "2 documents in " + aDir + "/docs/**\n");
}

TEST_F(DocMgrHostTest, UnreadableAndSpecialFilesAreNoDocuments)
{
    Write("docs/ok.txt", "x");
    // Nobody writes to this pipe, so a plain open for reading would wait for ever, and Run sets no
    // time limit.
    ASSERT_EQ(mkfifo((aDir + "/docs/pipe").c_str(), 0600), 0);
    Result a = Run({"--list", "--config", aDir + "/dm.cfg", aDir + "/docs"});
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    EXPECT_EQ(Lines(a.aOut).size(), 2u) << a.aOut;
}

TEST_F(DocMgrHostTest, BadArgumentsExitWithAReason)
{
    Write("f.txt", "x");
    // Every case must fail before anything is listed. 19 lies just below the accepted range, and
    // the name of 256 characters is one longer than the 255 bytes a Linux file name may usually
    // have.
    const struct
    {
        std::vector<std::string> aArgs;
        const char* pReason;
    } aCases[] = {
        {{}, "no folder given"},
        {{"--list"}, "no folder given"},
        {{"."}, "needs an X display"},
        {{"--command", "19", "."}, "from 20 to 25"},
        {{"--list", "missing"}, "not a folder: missing"},
        {{"--list", "f.txt"}, "not a folder"},
        {{"--list", "--bogus", "."}, "unknown option --bogus"},
        {{".", "--info-file"}, "--info-file needs a value"},
        {{"--list", ".", "--config"}, "--config needs a value"},
        {{".", "--command"}, "--command needs a value"},
        {{"--list", "--info-file", "../x", "."}, "plain file name"},
        {{"--list", "--info-file", "/etc/passwd", "."}, "plain file name"},
        {{"--list", "--info-file", std::string(256, 'i'), "."}, "plain file name"},
    };
    for (const auto& r : aCases)
    {
        Result a = Run(r.aArgs);
        EXPECT_EQ(a.nStatus, 1) << r.pReason;
        EXPECT_EQ(a.aOut, "");
        // rfind with position 0 can match at the very start alone, so this tests the prefix.
        // Together with the count of newlines below, it holds the error output to a single line
        // that begins with the program's name.
        EXPECT_EQ(a.aErr.rfind("docmgr: ", 0), 0u) << a.aErr;
        EXPECT_NE(a.aErr.find(r.pReason), std::string::npos) << a.aErr;
        EXPECT_EQ(std::count(a.aErr.begin(), a.aErr.end(), '\n'), 1) << a.aErr;
    }
}

TEST_F(DocMgrHostTest, OwnConfigurationInTheWorkingFolderAndAnotherInfoFile)
{
    Write("docs/a.txt", "x");
    Result a = Run({"--list", "--info-file", "index.dat", "docs"});
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    // Without --config the configuration lands in the working folder, which Run made aDir.
    EXPECT_TRUE(fs::exists(aDir + "/dmgdump.cfg"));
    EXPECT_TRUE(fs::exists(aDir + "/docs/index.dat"));
    EXPECT_FALSE(fs::exists(aDir + "/docs/.dmginfo"));
}

// Editing a document's attributes changes its change time only; the next run shows the edit.
TEST_F(DocMgrHostTest, EditedAttributesShowAtTheNextRun)
{
    Write("docs/a.txt", "x");
    Attr("docs/a.txt", "user.dublincore.title", "Old title");
    const std::string aConfig = aDir + "/dm.cfg";
    Result a = Run({"--list", "--config", aConfig, "docs"});
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    // Cell 3 is the title. at() throws when the run printed too little, where an index would read
    // past the end.
    EXPECT_EQ(Cells(Lines(a.aOut).at(0)).at(3), "Old title");
    // A later tick of the file system's clock than the information file's write.
    usleep(20000);
    Attr("docs/a.txt", "user.dublincore.title", "New title");
    Result b = Run({"--list", "--config", aConfig, "docs"});
    ASSERT_EQ(b.nStatus, 0) << b.aErr;
    EXPECT_EQ(Cells(Lines(b.aOut).at(0)).at(3), "New title");
}

// FOLDER/** searches the subfolders; whatever a name or an attribute holds, a document is one
// line of tab-separated cells.
TEST_F(DocMgrHostTest, SubfolderMarkerAndOneLinePerDocument)
{
    // Printed raw, the newlines in the path, the name and the title would break the second
    // document into four lines, and the tabs would add cells. The three lines and 21 cells below
    // show that neither happens.
    Write("docs/top.txt", "t");
    Write("docs/sub/tab\there\nnew.txt", "x");
    Attr("docs/sub/tab\there\nnew.txt", "user.dublincore.title", "back\\slash\r\nline");
    Result a = Run({"--list", "--config", aDir + "/dm.cfg", "docs/**"});
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    std::vector<std::string> aLines = Lines(a.aOut);
    ASSERT_EQ(aLines.size(), 3u) << a.aOut;
    std::vector<std::string> aTop = Cells(aLines[0]), aSub = Cells(aLines[1]);
    EXPECT_EQ(aTop[0], aDir + "/docs/top.txt");
    ASSERT_EQ(aSub.size(), 21u);
    EXPECT_EQ(aSub[0], aDir + "/docs/sub/tab\\there\\nnew.txt");
    EXPECT_EQ(aSub[1], "tab\\there\\nnew.txt");
    // The backslash itself is doubled, so a real backslash followed by "n" can be told from an
    // escaped newline.
    EXPECT_EQ(aSub[3], "back\\\\slash\\r\\nline");
    EXPECT_EQ(aLines[2], "2 documents in " + aDir + "/docs/**");
}

// Folder arguments longer together than the manager's path list holds are refused whole: no
// folder is read, and none gets an information file.
TEST_F(DocMgrHostTest, FoldersTooLongTogetherAreRefused)
{
    std::vector<std::string> aArgs = {"--list", "--config", aDir + "/dm.cfg"};
    // Counting from 1000 keeps all names at 224 characters. Under /tmp an absolute path is then
    // 248 long, so 285 of them come to 70680 characters before separators, while the 200 used
    // further down come to 49600.
    for (int i = 0; i < 285; i++)
    {
        std::string aName = std::string(220, 'f') + std::to_string(1000 + i);
        fs::create_directories(aDir + "/" + aName);
        Write(aName + "/doc.txt", "x");
        aArgs.push_back(aName);
    }
    // The name the cut would have ended in.
    fs::create_directories(aDir + "/" + std::string(220, 'f').substr(0, 100));
    Result a = Run(aArgs);
    EXPECT_EQ(a.nStatus, 1);
    EXPECT_EQ(a.aOut, "");
    EXPECT_NE(a.aErr.find("too long together"), std::string::npos) << a.aErr;
    // This has to precede the second run, which does read folders and so may leave information
    // files in them.
    for (const auto& rEntry : fs::recursive_directory_iterator(aDir))
        EXPECT_NE(rEntry.path().filename(), ".dmginfo") << rEntry.path();

    // As many as fit are searched, each as named.
    aArgs.resize(3 + 200);
    // The first three arguments are the options, so 200 folders remain. With one document in each,
    // that makes 200 lines and the summary.
    Result b = Run(aArgs);
    ASSERT_EQ(b.nStatus, 0) << b.aErr;
    EXPECT_EQ(Lines(b.aOut).size(), 201u);
}

// Folders an unprivileged user may read but not write, or enter but not read.
class DocMgrAccessTest : public DocMgrHostTest
{
protected:
    void SetUp() override
    {
        DocMgrHostTest::SetUp();
        // Changing the user takes root as well as the tool. The skip also returns from SetUp, and
        // the test body is then not run.
        if (geteuid() != 0 || system("setpriv --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs root and setpriv to run docmgr as an unprivileged user";
        // mkdtemp makes the folder with mode 0700, which would keep the other user out. 0755 lets
        // it enter and read, but not write.
        fs::permissions(aDir, fs::perms(0755));
        // The user's own configuration, in a folder it may write.
        fs::create_directories(aDir + "/cfg");
        fs::permissions(aDir + "/cfg", fs::perms(0777));
        // A ready group keeps docmgr from announcing a default one, so tests can compare the error
        // output exactly. Its single column makes a document's line just the path, a tab and the
        // name.
        Write("cfg/dm.cfg", "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n0=G\n[0]\nGROUPNAME=G\nSECTION=S\n"
                            "FILTERFILES=*\nFILTERFIELD0=65535\nSORTCOLUMNID=1\nSORTORDER=UP\nCOLUMNID0=1\n"
                            "COLUMNWIDTH0=65535\nFROZENCOLUMNS=1\n");
        fs::permissions(aDir + "/cfg/dm.cfg", fs::perms(0666));
    }
    std::string Config() const { return aDir + "/cfg/dm.cfg"; }
    // A missing file also reads as empty, so tests check that the first copy is not empty before
    // they compare against it.
    std::string Bytes(const std::string& rName) const
    {
        std::ifstream aIn(aDir + "/" + rName, std::ios::binary);
        std::ostringstream aText;
        aText << aIn.rdbuf();
        return aText.str();
    }
};

TEST_F(DocMgrAccessTest, InformationFileTheUserCannotWriteStillListsTheDocuments)
{
    Write("docs/a.txt", "a");
    Write("docs/b.txt", "b");
    const std::string aDocs = aDir + "/docs";
    ASSERT_EQ(Run({"--list", "--config", Config(), aDocs}).nStatus, 0);
    const std::string aCached = Bytes("docs/.dmginfo");
    ASSERT_FALSE(aCached.empty());
    // Added after the information file was written, so a listing taken from the stored records
    // alone would lack c.txt.
    Write("docs/c.txt", "c");

    Result a = Run({"--list", "--config", Config(), aDocs}, true);
    ASSERT_EQ(a.nStatus, 0) << a.aErr;
    EXPECT_EQ(a.aOut, aDocs + "/a.txt\ta.txt\n" + aDocs + "/b.txt\tb.txt\n" + aDocs + "/c.txt\tc.txt\n" +
                          "3 documents in " + aDocs + "\n");
    EXPECT_EQ(a.aErr, "");
    // The new document is shown but not recorded: the file must stay as the first run left it,
    // byte for byte.
    EXPECT_EQ(Bytes("docs/.dmginfo"), aCached);
}

TEST_F(DocMgrAccessTest, FolderThatCannotBeReadIsReportedAndKeepsItsFile)
{
    Write("locked/a.txt", "a");
    Write("docs/b.txt", "b");
    const std::string aLocked = aDir + "/locked", aDocs = aDir + "/docs";
    ASSERT_EQ(Run({"--list", "--config", Config(), aLocked}).nStatus, 0);
    const std::string aCached = Bytes("locked/.dmginfo");
    ASSERT_FALSE(aCached.empty());
    // The last digit counts for the unprivileged user: 1 allows entering the folder but not
    // listing it.
    fs::permissions(aLocked, fs::perms(0311));

    Result a = Run({"--list", "--config", Config(), aLocked}, true);
    EXPECT_EQ(a.nStatus, 1);
    EXPECT_EQ(a.aErr, "docmgr: cannot read the folder " + aLocked + "\n");
    EXPECT_EQ(Lines(a.aOut), std::vector<std::string>{"0 documents in " + aLocked + " - cannot be read: " + aLocked});

    // One readable folder is enough for status 0, whereas the unreadable one alone gave 1. The
    // error line and the note in the summary stay in both cases.
    Result b = Run({"--list", "--config", Config(), aLocked, aDocs}, true);
    EXPECT_EQ(b.nStatus, 0) << "one of the folders was read";
    EXPECT_EQ(b.aErr, "docmgr: cannot read the folder " + aLocked + "\n");
    EXPECT_EQ(b.aOut, aDocs + "/b.txt\tb.txt\n1 documents in " + aLocked + ";" + aDocs + " - cannot be read: " +
                          aLocked + "\n");
    fs::permissions(aLocked, fs::perms(0755));
    // An unreadable folder must not be taken for an empty one, or its stored records would be
    // replaced by none.
    EXPECT_EQ(Bytes("locked/.dmginfo"), aCached);
}
}
