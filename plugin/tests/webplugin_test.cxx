// The plug-in driven through the test browser, with embedapp playing the suite's applications.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
// The identifier expected for the writer when the page gives no "useapp"; with that attribute a
// different one is expected, as ServiceIdentifierFollowsUseapp shows.
const char* const WRITER_SERVICE = "7475B3A0-8BA1-11CF-89CA-008029E4B0B1";

struct BrowserRun
{
    int nStatus = -1;
    std::string aOut;            // what the browser printed
    std::string aErr;            // what it said on standard error
    std::string aLog;            // what the applications received
};

// A file that does not exist reads as an empty string, which is how a run without any application
// shows up as an empty log.
std::string ReadFile(const fs::path& rPath)
{
    std::ifstream aIn(rPath, std::ios::binary);
    std::stringstream aText;
    aText << aIn.rdbuf();
    return aText.str();
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& rText, const std::string& rPart)
{
    int n = 0;
    for (size_t nPos = rText.find(rPart); nPos != std::string::npos; nPos = rText.find(rPart, nPos + 1))
        ++n;
    return n;
}

// Gives each test a temporary folder with its own configuration, documents and program links, and
// runs the browser as a child process whose output and log land there as well. A test may call
// Browse repeatedly; the configuration stays until it is written again.
class WebPluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Whoever starts the tests must set this variable to the build folder, where bin and lib
        // are looked up.
        const char* pBin = std::getenv("VELK_BINARY_DIR");
        ASSERT_NE(pBin, nullptr);
        maBin = pBin;
        std::string aTemplate = (fs::temp_directory_path() / "webplugin.XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a modifiable string.
        ASSERT_NE(::mkdtemp(aTemplate.data()), nullptr);
        maDir = aTemplate;
        // The three names lead to the same embedapp, and its log gives the name it was started
        // under. That name tells the tests which application was chosen.
        for (const char* pName : { "vwriter3", "vcalc3", "vdraw3" })
            fs::create_symlink(maBin / "bin" / "embedapp", maDir / pName);
        // Only the writer's entry has a tail after the semicolon, yet the tests expect the
        // /EMBEDDING argument from all three applications, so it cannot depend on that tail.
        WriteConfig({ "writer=" + (maDir / "vwriter3").string() + ";/EMBEDDING",
                      "calc=" + (maDir / "vcalc3").string(), "draw=" + (maDir / "vdraw3").string() });
    }

    void TearDown() override { fs::remove_all(maDir); }

    // Replaces the whole file, including the keys from SetUp.
    void WriteConfig(const std::vector<std::string>& rKeys)
    {
        std::ofstream aOut(maDir / "hox.cfg");
        // The first section is a decoy: its writer does not exist, so a lookup that ignored
        // section names would fail to start anything.
        aOut << "[Other]\nwriter=/nowhere/vwriter3\n[VelkIPC2]\n";
        for (const std::string& rKey : rKeys)
            aOut << rKey << "\n";
    }

    std::string Document(const std::string& rName)
    {
        fs::path aPath = maDir / rName;
        // The text is 14 bytes long, the size expected in the application's log. The temporary
        // stream is closed at the end of the statement, before the path is handed out.
        std::ofstream(aPath) << "document text\n";
        return aPath.string();
    }

    // Runs the browser to its end with the given options after the plug-in and the document, then
    // collects what it and the applications wrote. The extra environment entries have the form
    // NAME=value and reach the browser alone, not the test process.
    BrowserRun Browse(const std::string& rDocument, std::vector<std::string> aArgs,
               const std::vector<std::string>& rEnv = {})
    {
        fs::path aOutFile = maDir / "browser.out";
        fs::path aLogFile = maDir / "app.log";
        fs::path aErrFile = maDir / "browser.err";
        // Without this, a run that starts no application would be credited with the log of the run
        // before it.
        fs::remove(aOutFile);
        fs::remove(aErrFile);
        fs::remove(aLogFile);
        std::vector<std::string> aAll = { (maBin / "bin" / "testbrowser").string(),
                                          (maBin / "lib" / "libwebplugin.so").string(), rDocument };
        aAll.insert(aAll.end(), aArgs.begin(), aArgs.end());
        pid_t nPid = ::fork();
        if (nPid == 0)
        {
            // From here to execv is the child, so the redirections and variables leave the test
            // process as it was.
            int nFd = ::open(aOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(nFd, 1);
            ::dup2(::open(aErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            ::setenv("VELK_CONFIG_DIR", maDir.c_str(), 1);
            ::setenv("EMBEDAPP_LOG", aLogFile.c_str(), 1);
            // Being set last, these entries can override the two above. putenv keeps the pointer
            // itself, and the strings stay alive until execv replaces the process.
            for (const std::string& r : rEnv)
                ::putenv(const_cast<char*>(r.c_str()));
            std::vector<char*> aArgv;
            for (std::string& r : aAll)
                aArgv.push_back(r.data());
            // execv needs the closing null. It returns only on failure, and the child then leaves
            // with 127, without running the exit handlers inherited from the test process.
            aArgv.push_back(nullptr);
            ::execv(aArgv[0], aArgv.data());
            ::_exit(127);
        }
        BrowserRun aRun;
        int nStatus = 0;
        ::waitpid(nPid, &nStatus, 0);
        // A death by signal becomes 128 plus its number, so signal 11 gives 139 and cannot pass
        // for a normal end with 0.
        aRun.nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        aRun.aOut = ReadFile(aOutFile);
        aRun.aErr = ReadFile(aErrFile);
        aRun.aLog = ReadFile(aLogFile);
        return aRun;
    }

    // Every run must end with the plug-in's blocks freed and the browser content.
    static void ExpectClean(const BrowserRun& r)
    {
        // These checks do not stop the test, so one run can report several failures, each with the
        // browser's output.
        EXPECT_EQ(r.nStatus, 0) << r.aOut;
        EXPECT_NE(r.aOut.find("table: ok"), std::string::npos) << r.aOut;
        EXPECT_NE(r.aOut.find("blocks left: 0\n"), std::string::npos) << r.aOut;
        EXPECT_EQ(r.aOut.find("not allocated"), std::string::npos) << r.aOut;
        EXPECT_NE(r.aOut.find("NPP_Destroy -> 0\n"), std::string::npos) << r.aOut;
    }

    fs::path maBin;
    fs::path maDir;
};

TEST_F(WebPluginTest, ApplicationChosenByUseappMimeTypeOrExtension)
{
    struct Case
    {
        std::vector<std::string> aArgs;
        const char* pDocument;
        const char* pStarted;    // the program started, "" for none
    };
    // The rows pin the rules of choice. A known "useapp" beats the extension, and the last known
    // one wins over both earlier and unknown ones. Attribute name and value ignore case, as does
    // the extension, which is taken after the last dot. A matching MIME type also beats the
    // extension, but not when it carries parameters.
    const Case aCases[] = {
        { {}, "doc.vkt", "vwriter3" },
        { {}, "Doc.VkG", "vdraw3" },
        { {}, "doc.txt", "" },
        { {}, "a.b.vkt", "vwriter3" },
        { {}, "doc.vkt.txt", "" },
        { { "--type", "text/html" }, "doc.txt", "vwriter3" },
        { { "--type", "text/html" }, "doc.vkg", "vwriter3" },
        { { "--type", "text/html; charset=utf-8" }, "doc.txt", "" },
        { { "--attr", "useapp=application/x-velkcalc" }, "doc.txt", "vcalc3" },
        { { "--attr", "USEAPP=Application/X-VelkDraw" }, "doc.vkt", "vdraw3" },
        { { "--attr", "useapp=application/x-velkdraw", "--attr", "useapp=application/x-velkcalc" }, "doc.vkt", "vcalc3" },
        { { "--attr", "useapp=application/x-velkcalc", "--attr", "useapp=application/x-other" }, "doc.vkt", "vcalc3" },
        { { "--attr", "useapp=application/x-other" }, "doc.vkg", "vdraw3" },
        { { "--attr", "useapp=application/x-other" }, "doc.txt", "" },
        // A last name without a dot has no extension: only "useapp" can choose.
        { {}, "README", "" },
        { { "--attr", "useapp=application/x-velkwriter" }, "README", "vwriter3" },
        // The browser's own first attribute is never read as "useapp".
        { { "--bare", "--attr", "useapp=application/x-velkcalc" }, "doc.txt", "" },
    };
    for (const Case& c : aCases)
    {
        std::string aTrace = std::string(c.pDocument) + " " + testing::PrintToString(c.aArgs);
        BrowserRun r = Browse(Document(c.pDocument), c.aArgs);
        ExpectClean(r);
        bool bStarted = *c.pStarted != 0;
        // A started application means one stream call; otherwise the single call must answer 2,
        // NPAPI's invalid instance error. The type 3 is NP_ASFILE and is expected either way.
        EXPECT_EQ(Count(r.aOut, bStarted ? "NPP_NewStream" : "-> 2 stype=3"), 1) << aTrace << r.aOut;
        if (bStarted)
        {
            EXPECT_EQ(Count(r.aOut, "-> 0 stype=3"), 1) << aTrace << r.aOut;
            // rfind limited to position 0 is a test for the beginning: it yields 0 only if the log
            // opens with this text.
            EXPECT_EQ(r.aLog.rfind("start " + std::string(c.pStarted) + " /EMBEDDING\n", 0), 0u) << aTrace << r.aLog;
            EXPECT_EQ(Count(r.aLog, "open "), 1) << aTrace << r.aLog;
        }
        else
            EXPECT_EQ(r.aLog, "") << aTrace;
    }
}

TEST_F(WebPluginTest, RequestsInEitherOrderOfWindowAndStream)
{
    std::string aDoc = Document("letter.vkt");
    // The window's rectangle comes before the document is opened, whichever the browser delivered
    // first. The negative y checks that the sign survives the trip.
    std::string aExpected = "start vwriter3 /EMBEDDING\n"
                            "wininfo win=77 x=5 y=-6 w=300 h=200\n"
                            "open win=77 file=" + aDoc + " url=file://" + aDoc + " filter=Text (plain) service=" +
                            WRITER_SERVICE + " bytes=14\n"
                            "close win=77\n"
                            "bye\n";
    for (bool bStreamFirst : { false, true })
    {
        std::vector<std::string> aArgs = { "--attr", "filter=Text (plain)", "--window", "5,-6,300,200@77" };
        if (bStreamFirst)
            aArgs.push_back("--stream-first");
        BrowserRun r = Browse(aDoc, aArgs);
        ExpectClean(r);
        // The whole log is compared, so an extra, missing or reordered request fails the test.
        EXPECT_EQ(r.aLog, aExpected) << (bStreamFirst ? "stream first" : "window first");
    }
}

TEST_F(WebPluginTest, WindowInformationOnlyWhenTheRectangleChanges)
{
    // The stream comes first and the first window has the identifier 0, so nothing can be sent
    // yet. The second rectangle is reported, its repetition is not, and the move to x=10 is: two
    // reports from four calls.
    BrowserRun r = Browse(Document("doc.vkt"), { "--stream-first", "--window", "0,0,1,1@0", "--window", "0,0,400,300@9",
                                          "--window", "0,0,400,300@9", "--window", "10,0,400,300@9" });
    ExpectClean(r);
    EXPECT_EQ(Count(r.aLog, "wininfo"), 2) << r.aLog;
    // The open request follows directly on the first report, which shows that it waited for a
    // usable window.
    EXPECT_NE(r.aLog.find("wininfo win=9 x=0 y=0 w=400 h=300\nopen win=9"), std::string::npos) << r.aLog;
    EXPECT_NE(r.aLog.find("wininfo win=9 x=10 y=0 w=400 h=300\nclose win=9\nbye\n"), std::string::npos) << r.aLog;
}

TEST_F(WebPluginTest, WindowIdZeroClosesTheApplication)
{
    BrowserRun r = Browse(Document("doc.vkt"), { "--close-window" });
    ExpectClean(r);
    EXPECT_NE(r.aOut.find("@0 -> 0\n"), std::string::npos) << r.aOut;
    // Destroying the instance afterwards must not send a second close request.
    EXPECT_EQ(Count(r.aLog, "close "), 1) << r.aLog;
    EXPECT_EQ(r.aLog.substr(r.aLog.size() - 4), "bye\n") << r.aLog;
}

TEST_F(WebPluginTest, URLStandsInForAMissingFileName)
{
    std::string aDoc = Document("doc.vkt");
    BrowserRun r = Browse(aDoc, { "--no-file", "--url", "http://example.org/docs/doc.vkt" });
    ExpectClean(r);
    // The space after "filter=" belongs to the check: it shows that the filter was sent empty.
    EXPECT_NE(r.aLog.find("file=http://example.org/docs/doc.vkt url=http://example.org/docs/doc.vkt filter= "),
              std::string::npos) << r.aLog;
}

TEST_F(WebPluginTest, FilterOfAtMostAHundredCharacters)
{
    // The two lengths sit on either side of the limit. The longer filter is dropped as a whole,
    // not cut to 100 characters.
    for (size_t nLen : { 100u, 101u })
    {
        std::string aFilter(nLen, 'f');
        BrowserRun r = Browse(Document("doc.vkt"), { "--attr", "filter=" + aFilter });
        ExpectClean(r);
        std::string aSent = nLen <= 100 ? aFilter : "";
        // The text on both sides pins the value exactly, so a shortened filter would not match.
        EXPECT_NE(r.aLog.find(" filter=" + aSent + " service="), std::string::npos) << nLen;
    }
}

TEST_F(WebPluginTest, FailedLaunchAnswersInvalidInstance)
{
    struct Case
    {
        const char* pWhat;
        std::vector<std::string> aKeys;
        std::vector<std::string> aEnv;
    };
    const Case aCases[] = {
        { "no key", {}, {} },
        { "missing program", { "writer=/nowhere/at/all/vwriter3" }, {} },
        { "relative path", { "writer=vwriter3" }, {} },
        { "ends before announcing", { "writer=@/vwriter3" }, { "EMBEDAPP_MODE=exit" } },
        { "announces another class", { "writer=@/vwriter3" }, { "EMBEDAPP_CLASS=E90B3DC3-6072-11CF-89CA-008029E4B0B1" } },
    };
    for (const Case& c : aCases)
    {
        std::vector<std::string> aKeys;
        for (std::string aKey : c.aKeys)
        {
            // The "@" stands for the test's folder, whose name is not known until the test runs.
            if (size_t nAt = aKey.find('@'); nAt != std::string::npos)
                aKey.replace(nAt, 1, maDir.string());
            aKeys.push_back(aKey);
        }
        // This removes the keys from SetUp, so in the first case no application is configured at
        // all.
        WriteConfig(aKeys);
        BrowserRun r = Browse(Document("doc.vkt"), {}, c.aEnv);
        ExpectClean(r);
        EXPECT_EQ(Count(r.aOut, "-> 2 stype=3"), 1) << c.pWhat << "\n" << r.aOut;
        // The log itself may not be empty, since the last two cases do run embedapp. What matters
        // is that no window is announced to a program that failed the launch.
        EXPECT_EQ(r.aLog.find("wininfo"), std::string::npos) << c.pWhat;
    }
}

TEST_F(WebPluginTest, UnreadableDocumentEndsTheBrowserWithOneLine)
{
    fs::create_directory(maDir / "folder");
    // Opening a pipe that has no writer would block, so the browser has to recognise it before
    // reading.
    ASSERT_EQ(::mkfifo((maDir / "pipe").c_str(), 0600), 0);
    std::string aUnreadable = Document("locked.vkt");
    // Deleting a file depends on the rights to its folder, so TearDown can still remove this one.
    fs::permissions(aUnreadable, fs::perms::none);
    struct Case
    {
        std::string aDocument;
        std::string aReason;
    };
    std::vector<Case> aCases = { { (maDir / "none.vkt").string(), "No such file or directory" },
                                 { (maDir / "folder").string(), "it is a folder" },
                                 { (maDir / "pipe").string(), "it is not a regular file" } };
    // root reads whatever the mode says.
    if (::geteuid() != 0)
        aCases.push_back({ aUnreadable, "Permission denied" });
    for (const Case& c : aCases)
    {
        BrowserRun r = Browse(c.aDocument, {});
        // ExpectClean does not fit here: the browser gives up with status 1 and prints nothing on
        // standard output, so the plug-in's calls never appear.
        EXPECT_EQ(r.nStatus, 1) << c.aDocument;
        EXPECT_EQ(r.aErr, "testbrowser: cannot read " + c.aDocument + ": " + c.aReason + "\n");
        EXPECT_EQ(r.aOut, "") << c.aDocument;
        EXPECT_EQ(r.aLog, "") << c.aDocument;
    }
}

TEST_F(WebPluginTest, NoApplicationConfiguredIsNamedWithItsFileAndSection)
{
    const std::string aConfig = (maDir / "hox.cfg").string();
    struct Case
    {
        const char* pWhat;
        std::vector<std::string> aKeys;    // none: no hox.cfg at all
        bool bFile;
        std::string aErr;
    };
    // In the last case an application is configured, but not the one that a .vkt document needs,
    // and the message then lists what the section does name.
    const Case aCases[] = {
        { "no file", {}, false, "testbrowser: no application is configured: " + aConfig + " does not exist\n" },
        { "no key", {}, true,
          "testbrowser: no application is configured: section [VelkIPC2] of " + aConfig
              + " names none of vwriter3, vcalc3, vdraw3\n" },
        { "another program", { "draw=" + (maDir / "vdraw3").string() }, true,
          "testbrowser: the plug-in started no application for " + (maDir / "doc.vkt").string()
              + " (section [VelkIPC2] of " + aConfig + " names vdraw3)\n" },
    };
    for (const Case& c : aCases)
    {
        // Clears the file left by SetUp or the case before, so the first case really runs without
        // one.
        fs::remove(aConfig);
        if (c.bFile)
            WriteConfig(c.aKeys);
        // Every stream fails alike; it is said once.
        BrowserRun r = Browse(Document("doc.vkt"), { "--streams", "2" });
        // A plug-in that starts no application still ends cleanly, with status 0.
        ExpectClean(r);
        EXPECT_EQ(Count(r.aOut, "-> 2 stype=3"), 2) << c.pWhat << "\n" << r.aOut;
        // Two streams failed, so comparing the whole text also proves that the message was not
        // repeated.
        EXPECT_EQ(r.aErr, c.aErr) << c.pWhat;
    }
    // A document the configured application starts for has nothing said about it.
    WriteConfig({ "writer=" + (maDir / "vwriter3").string() });
    BrowserRun r = Browse(Document("doc.vkt"), {});
    ExpectClean(r);
    EXPECT_EQ(r.aErr, "");
}

TEST_F(WebPluginTest, ProgramPathFromTheConfiguration)
{
    // Neither a longer name that contains the program's nor an over-long path is taken; the
    // path ends at the first ";".
    std::string aLong = "/" + std::string(300, 'd') + "/vwriter3";
    // Both decoys come before the real entry, so a search that stopped at the first path
    // containing the program's name would pick the wrong one. The long path has 310 characters.
    WriteConfig({ "docs=/opt/vwriter3-docs/viewer;x", "long=" + aLong,
                  "writer=" + (maDir / "vwriter3").string() + ";second;third" });
    BrowserRun r = Browse(Document("doc.vkt"), {});
    ExpectClean(r);
    EXPECT_EQ(Count(r.aOut, "-> 0 stype=3"), 1) << r.aOut;
    EXPECT_EQ(r.aLog.rfind("start vwriter3 /EMBEDDING\n", 0), 0u) << r.aLog;
}

TEST_F(WebPluginTest, URLRequestsOfTheApplication)
{
    // Each line is a URL and a target divided by "|". The first four may pass: http, https, a
    // relative URL and mailto. The other eight must be stopped for their scheme, a leading space,
    // a control character or an empty URL; the one for /c fails by the tab in its target alone.
    std::string aURLs = "http://example.org/a|_blank\n"
                        "https://example.org/b|\n"
                        "page.html#top|frame1\n"
                        "mailto:someone@example.org|\n"
                        "javascript:alert(1)|_self\n"
                        "JavaScript:alert(2)|\n"
                        "data:text/html,<b>x</b>|\n"
                        "file:///etc/passwd|\n"
                        " javascript:alert(3)|\n"
                        "java\tscript:alert(4)|\n"
                        "http://example.org/c|bad\ttarget\n"
                        "|_blank";
    BrowserRun r = Browse(Document("doc.vkt"), {}, { "EMBEDAPP_URLS=" + aURLs });
    ExpectClean(r);
    EXPECT_EQ(Count(r.aOut, "NPN_GetURL"), 4) << r.aOut;
    // The calls must follow each other in the order asked, and an empty target reaches the browser
    // as null.
    EXPECT_NE(r.aOut.find("NPN_GetURL url=http://example.org/a target=_blank\n"
                          "NPN_GetURL url=https://example.org/b target=(null)\n"
                          "NPN_GetURL url=page.html#top target=frame1\n"
                          "NPN_GetURL url=mailto:someone@example.org target=(null)\n"),
              std::string::npos) << r.aOut;
    // Every request is answered as handled, served or not.
    EXPECT_EQ(Count(r.aLog, "loadurl "), 12) << r.aLog;
    // The application gets the same answer for a refused URL as for a served one, so it cannot
    // tell them apart from the reply.
    EXPECT_EQ(Count(r.aLog, " -> 1\n"), 12) << r.aLog;
}

// The user follows a link in the embedded document: the application asks on its own, while the
// browser runs its loop or while the plug-in is sending a request of its own.
TEST_F(WebPluginTest, URLTheApplicationAsksForOnItsOwn)
{
    std::string aDoc = Document("doc.vkt");
    // With the loop, the request comes after 200 ms of a 1000 ms wait. Without it, the browser
    // goes straight to closing, and the request meets the plug-in's own close request on the way.
    for (bool bLoop : { true, false })
    {
        std::vector<std::string> aArgs = { "--close-window" };
        // The loop has to run before the window is closed, so it goes to the front.
        if (bLoop)
            aArgs.insert(aArgs.begin(), { "--loop", "1000" });
        BrowserRun r = Browse(aDoc, aArgs,
                              { "EMBEDAPP_URLS=http://example.org/later|_blank", "EMBEDAPP_URL_DELAY=200",
                                "QEL_DISPLAY=headless" });
        const char* pHow = bLoop ? "from the loop" : "crossing the close request";
        ExpectClean(r);
        std::string aGetURL = "NPN_GetURL url=http://example.org/later target=_blank\n";
        EXPECT_EQ(Count(r.aOut, aGetURL), 1) << pHow << "\n" << r.aOut;
        if (bLoop)
        {
            // The browser's loop line comes after the call, so the URL was served from within the
            // loop and not during shutdown.
            EXPECT_LT(r.aOut.find(aGetURL), r.aOut.find("event loop 1000 ms\n")) << r.aOut;
        }
        EXPECT_NE(r.aLog.find("loadurl http://example.org/later -> 1\n"), std::string::npos) << pHow << "\n" << r.aLog;
        // Serving a request in the middle of the close must not lead to a second close.
        EXPECT_EQ(Count(r.aLog, "close win="), 1) << pHow << "\n" << r.aLog;
        EXPECT_EQ(r.aLog.substr(r.aLog.size() - 4), "bye\n") << pHow << "\n" << r.aLog;
    }
}

TEST_F(WebPluginTest, ServiceIdentifierFollowsUseapp)
{
    struct Case
    {
        const char* pUseapp;
        const char* pDocument;
        const char* pService;
    };
    // With "useapp" present even the writer has an identifier other than WRITER_SERVICE. The last
    // row shows that the attribute's presence decides this, even when its value is unknown and the
    // extension chooses the application.
    const Case aCases[] = {
        { "application/x-velkwriter", "doc.vkt", "7B477940-897E-11CF-89CA-008029E4B0B1" },
        { "application/x-velkcalc", "doc.vkt", "7B477941-897E-11CF-89CA-008029E4B0B1" },
        // Chosen by the extension after "useapp" named no known type.
        { "application/x-other", "doc.vkg", "7B477942-897E-11CF-89CA-008029E4B0B1" },
    };
    for (const Case& c : aCases)
    {
        BrowserRun r = Browse(Document(c.pDocument), { "--attr", std::string("useapp=") + c.pUseapp },
                       { "EMBEDAPP_URLS=http://example.org/x|" });
        ExpectClean(r);
        EXPECT_NE(r.aLog.find(std::string("service=") + c.pService), std::string::npos) << r.aLog;
        // A logged identifier alone would not show that the service answers, so a URL is also sent
        // through it to the browser.
        EXPECT_NE(r.aOut.find("NPN_GetURL url=http://example.org/x target=(null)\n"), std::string::npos)
            << c.pUseapp << "\n" << r.aOut;
    }
}

TEST_F(WebPluginTest, LaterStreamClosesTheEarlierApplication)
{
    BrowserRun r = Browse(Document("doc.vkt"), { "--streams", "2", "--window", "1,2,3,4@5" });
    ExpectClean(r);
    std::string aOne = "start vwriter3 /EMBEDDING\nwininfo win=5 x=1 y=2 w=3 h=4\nopen win=5";
    // The second application is a new process and must be told the rectangle again, although the
    // window did not change between the streams.
    EXPECT_EQ(Count(r.aLog, aOne), 2) << r.aLog;
    // Both applications are closed and leave, so the first is not left running when the second
    // takes over.
    EXPECT_EQ(Count(r.aLog, "close win=5\nbye\n"), 2) << r.aLog;
}
}
