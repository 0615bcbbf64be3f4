// The real program on a private X server: pictures named on the command line show with the
// pixels grfimport decodes, and a picture saved as a native file through the window's Save
// button and the file dialog shows the same pixels when opened again.
#include <gtest/gtest.h>

#include "xvfbserver.hxx"
#include "pnmfile.hxx"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// An unset variable gives an empty string, since a std::string must not be built from a null
// pointer.
std::string Env(const char* pName)
{
    const char* p = std::getenv(pName);
    return p ? p : "";
}

// Fixture for driving the program from outside: Start runs it on the shared X server, FindWindow
// waits for a title, and ShowsPicture compares a screenshot with what Decode got from grfimport.
// The server lives for the whole suite, while the folder and the list of processes belong to one
// test.
class Vimage3OnX : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pServer = new XvfbServer;
        if (!pServer->Start())
            GTEST_SKIP() << pServer->GetError();
    }
    static void TearDownTestSuite()
    {
        delete pServer;
        pServer = nullptr;
    }
    // Runs even when an ASSERT ended the test early. All tests share one display and find windows
    // by title, so a program left running could be mistaken for the next test's. Waiting for each
    // process also means it is gone before aDir is destroyed.
    void TearDown() override
    {
        for (pid_t n : aStarted)
        {
            kill(n, SIGTERM);
            waitpid(n, nullptr, 0);
        }
    }

    // The process is recorded for TearDown, so a test may start several programs and need not stop
    // them itself.
    pid_t Start(const std::vector<std::string>& rFiles)
    {
        std::vector<std::string> aArgs = { VIMAGE3_BIN };
        aArgs.insert(aArgs.end(), rFiles.begin(), rFiles.end());
        const pid_t n = StartTool(aArgs, pServer->GetDisplayName());
        aStarted.push_back(n);
        return n;
    }
    // The id of the first shown window whose title matches, waiting up to 20 s.
    uint32_t FindWindow(const std::string& rTitle)
    {
        const std::string aOut = aDir.GetPath() + "/search.txt";
        for (int i = 0; i < 200; ++i)
        {
            // xdotool takes the name as a regular expression that may match anywhere in a title: a
            // short title such as "Open" has to be anchored, and the dot in "photo.gif" matches
            // any character.
            if (RunTool({ "xdotool", "search", "--onlyvisible", "--name", rTitle }, pServer->GetDisplayName(),
                        aOut.c_str()) == 0)
            {
                // xdotool prints one id per line and stoul stops at the first character that is no
                // digit, so "4194307\n4194310" gives 4194307.
                const std::string aIds = ReadTextFile(aOut);
                if (!aIds.empty())
                    return uint32_t(std::stoul(aIds));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // No window has the id 0 in X, so callers test for it before they send clicks.
        return 0;
    }
    // Must be done before Start or Decode: child processes inherit the environment as it is when
    // they are started. Each stream is a temporary that closes at the end of its statement, so the
    // files are complete by then.
    void SetUp() override
    {
        // The PhotoCD sample holds the smallest resolution only; both the program (through
        // the graphic filter's settings) and grfimport are told to read that one.
        setenv("VELK_CONFIG_DIR", aDir.GetPath().c_str(), 1);
        std::ofstream(aDir.GetPath() + "/grfilter.cfg") << "[PCD - Photo CD]\nPCD-IMPORT-RESOLUTION=BASE/16\n";
        std::ofstream(aDir.GetPath() + "/pcd.cfg") << "PCD-IMPORT-RESOLUTION=BASE/16\n";
    }
    PnmPicture Decode(const std::string& rModule, const std::string& rFile)
    {
        const std::string aOut = aDir.GetPath() + "/expected.pam";
        std::vector<std::string> aArgs = { GRFIMPORT_BIN };
        if (rModule == "pcdread" || rModule == "xbmread")
            aArgs.insert(aArgs.end(), { "--config", aDir.GetPath() + "/pcd.cfg" });
        aArgs.insert(aArgs.end(), { rModule, rFile, aOut });
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a picture. After a failure the caller goes on with whatever was parsed.
        EXPECT_EQ(RunTool(aArgs, "", nullptr), 0) << rFile;
        PnmPicture aPicture;
        EXPECT_TRUE(ParsePnm(ReadTextFile(aOut), aPicture)) << rFile;
        return aPicture;
    }
    // Whether the screenshot of the window shows the picture somewhere, pixel for pixel.
    bool ShowsPicture(uint32_t nWindow, const PnmPicture& rPicture, std::string& rWhy)
    {
        // The window may be shown before its picture is painted, so a fresh screenshot is taken on
        // each of up to 40 tries, 250 ms apart: at least 10 s before giving up. rWhy means
        // something only when the result is false.
        for (int nTry = 0; nTry < 40; ++nTry)
        {
            RgbPicture aShot;
            if (Screenshot(pServer->GetDisplayName(), nWindow, aDir.GetPath(), aShot) && FindIn(aShot, rPicture))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            rWhy = "no place of the screenshot shows the picture";
        }
        return false;
    }
    // Tries each place where the whole picture fits. For a 23x17 picture in a 100x50 shot, x runs
    // from 0 to 77 and y from 0 to 33. A picture larger than the shot in either direction never
    // enters the loops and is not found.
    static bool FindIn(const RgbPicture& rShot, const PnmPicture& rPicture)
    {
        const int32_t w = int32_t(rPicture.nWidth), h = int32_t(rPicture.nHeight);
        for (int32_t y = 0; y + h <= rShot.nHeight; ++y)
            for (int32_t x = 0; x + w <= rShot.nWidth; ++x)
            {
                bool bSame = true;
                // bSame in both loop conditions leaves a place at its first differing pixel, which
                // keeps the search over all places affordable. The mask drops the top byte, so
                // only the 24 colour bits count.
                for (int32_t py = 0; py < h && bSame; ++py)
                    for (int32_t px = 0; px < w && bSame; ++px)
                        bSame = (rShot.Get(x + px, y + py) & 0xFFFFFF) == rPicture.RGB(uint32_t(px), uint32_t(py));
                if (bSame)
                    return true;
            }
        return false;
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static and run once around all tests
    // of the fixture.
    static XvfbServer* pServer;
    TempDir aDir;
    std::vector<pid_t> aStarted;
};

XvfbServer* Vimage3OnX::pServer = nullptr;
}

TEST_F(Vimage3OnX, CommandLinePicturesShowWithTheirDecodedPixels)
{
    const std::string aData = Env("VELK_SOURCE_DIR") + "/imagein/";
    struct Case
    {
        const char* pModule;
        std::string aFile;
    };
    const std::vector<Case> aCases = { { "gifread", aData + "gif/tests/data/photo.gif" },
                                       { "pcxread", aData + "pcx/tests/data/photo24.pcx" },
                                       { "xbmread", aData + "xbm/tests/data/bits11.xbm" },
                                       { "pcdread", aData + "pcd/tests/data/base16.pcd" } };
    // Programs from earlier rounds keep running until TearDown, so the file name in the title
    // tells the windows apart: ".../pcx/tests/data/photo24.pcx" is looked for as "VelkImage -
    // photo24.pcx".
    for (const Case& r : aCases)
    {
        const PnmPicture aExpected = Decode(r.pModule, r.aFile);
        Start({ r.aFile });
        const uint32_t nWindow = FindWindow("VelkImage - " + std::filesystem::path(r.aFile).filename().string());
        ASSERT_NE(nWindow, 0u) << r.aFile;
        std::string aWhy;
        EXPECT_TRUE(ShowsPicture(nWindow, aExpected, aWhy)) << r.aFile << ": " << aWhy;
    }
}

TEST_F(Vimage3OnX, SavedThroughTheFileDialogAndOpenedAgainShowsTheSamePixels)
{
    const std::string aGif = Env("VELK_SOURCE_DIR") + "/imagein/gif/tests/data/photo.gif";
    const PnmPicture aExpected = Decode("gifread", aGif);
    Start({ aGif });
    const uint32_t nWindow = FindWindow("VelkImage - photo.gif");
    ASSERT_NE(nWindow, 0u);
    std::string aWhy;
    ASSERT_TRUE(ShowsPicture(nWindow, aExpected, aWhy)) << aWhy;

    // The object bar's Save button: a picture read through an import filter is saved under a
    // name the user gives, in the native format.
    const std::string& rDisplay = pServer->GetDisplayName();
    // With --window the position counts from the window's own corner, wherever the window stands.
    // 139,42 has to lie on the Save button, so a change to the bar's layout needs a new position
    // here.
    ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nWindow), "139", "42", "click", "1" }, rDisplay), 0);
    const uint32_t nDialog = FindWindow("Save As");
    ASSERT_NE(nDialog, 0u);
    const std::string aSaved = aDir.GetPath() + "/copy.yab";
    // The name field starts with the picture's name: it is cleared before the new one.
    ASSERT_EQ(RunTool({ "xdotool", "windowfocus", "--sync", std::to_string(nDialog), "key", "--repeat", "12", "BackSpace",
                        "type", "--delay", "20", aSaved }, rDisplay), 0);
    ASSERT_EQ(RunTool({ "xdotool", "key", "Return" }, rDisplay), 0);
    // Saving happens in the other process after the key press has returned, so the file is waited
    // for, up to about 10 s.
    for (int i = 0; i < 100 && !std::filesystem::exists(aSaved); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(aSaved));
    // The first four bytes tell a native file from a GIF merely copied under the new name.
    EXPECT_EQ(ReadTextFile(aSaved).substr(0, 4), "QSTG");
    ASSERT_NE(FindWindow("VelkImage - copy.yab"), 0u);

    Start({ aSaved });
    std::vector<std::string> aIds;
    const uint32_t nAgain = FindWindow("VelkImage - copy.yab");
    ASSERT_NE(nAgain, 0u);
    EXPECT_TRUE(ShowsPicture(nAgain, aExpected, aWhy)) << aWhy;
}

namespace
{
// A picture of its own as a PNG file, and the same as grfimport would give it.
PnmPicture MakePng(const std::string& rFolder, const std::string& rName)
{
    // The samples are built next to the file instead of being decoded from it, so the expected
    // pixels depend on no import module. The pixel at x=2, y=1 is 22, 15, 194. The largest values
    // are 242, 240 and 200, so nothing wraps in a byte, and neighbouring pixels differ, so a plain
    // area of the window cannot match.
    PnmPicture aPicture;
    aPicture.nWidth = 23;
    aPicture.nHeight = 17;
    aPicture.nDepth = 3;
    std::string aPpm = "P6\n23 17\n255\n";
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 23; ++x)
            for (uint8_t v : { uint8_t(x * 11), uint8_t(y * 15), uint8_t(200 - x * 3) })
            {
                aPicture.aSamples.push_back(v);
                aPpm.push_back(char(v));
            }
    std::ofstream(rFolder + "/" + rName + ".ppm", std::ios::binary) << aPpm;
    // pnmtopng writes to its standard output, which RunTool sends to the file named last;
    // "clip.png" is thus made from "clip.png.ppm".
    EXPECT_EQ(RunTool({ "pnmtopng", rFolder + "/" + rName + ".ppm" }, "", (rFolder + "/" + rName).c_str()), 0);
    return aPicture;
}
}

TEST_F(Vimage3OnX, APictureOnTheClipboardOfAnotherProgramIsPastedThroughTheWindow)
{
    const PnmPicture aPicture = MakePng(aDir.GetPath(), "clip.png");
    const std::string aGif = Env("VELK_SOURCE_DIR") + "/imagein/gif/tests/data/photo.gif";
    Start({ aGif });
    const uint32_t nWindow = FindWindow("VelkImage - photo.gif");
    ASSERT_NE(nWindow, 0u);
    const std::string& rDisplay = pServer->GetDisplayName();
    // An X clipboard is served by the program that owns it for as long as it runs. With -quiet
    // xclip stays in the foreground, so this process id is the owner's and TearDown can end it.
    const pid_t nXclip = StartTool({ "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                                     aDir.GetPath() + "/clip.png" }, rDisplay);
    aStarted.push_back(nXclip);
    // The Paste button comes on once the program sees the clipboard's picture (within a second,
    // longer on a busy machine).
    std::string aWhy;
    // A click that comes before the button is on has no effect, so each round clicks again and
    // then looks. Rounds take a little over a second, about 20 s in all.
    for (int i = 0; i < 20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nWindow), "231", "42", "click", "1" }, rDisplay), 0);
        RgbPicture aShot;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (Screenshot(rDisplay, nWindow, aDir.GetPath(), aShot) && FindIn(aShot, aPicture))
            break;
    }
    // The loop ends the same way whether the picture was seen or the rounds ran out; this check
    // decides.
    EXPECT_TRUE(ShowsPicture(nWindow, aPicture, aWhy)) << aWhy;
}

TEST_F(Vimage3OnX, APictureOrAFileDraggedFromAnotherProgramIsTaken)
{
    const PnmPicture aPicture = MakePng(aDir.GetPath(), "drag.png");
    const std::string aData = Env("VELK_SOURCE_DIR") + "/imagein/gif/tests/data/";
    Start({ aData + "photo.gif" });
    const uint32_t nWindow = FindWindow("VelkImage - photo.gif");
    ASSERT_NE(nWindow, 0u);
    const std::string& rDisplay = pServer->GetDisplayName();
    EXPECT_EQ(RunTool({ XDNDSOURCE_BIN, "--window", std::to_string(nWindow), "--at", "300,300", "--png",
                        aDir.GetPath() + "/drag.png" }, rDisplay), 0);
    std::string aWhy;
    // Checked before the next drop, which puts another picture into the same window.
    EXPECT_TRUE(ShowsPicture(nWindow, aPicture, aWhy)) << aWhy;

    EXPECT_EQ(RunTool({ XDNDSOURCE_BIN, "--window", std::to_string(nWindow), "--file", aData + "sixteen.gif" }, rDisplay), 0);
    EXPECT_NE(FindWindow("VelkImage - sixteen.gif"), 0u);
    const PnmPicture aSixteen = Decode("gifread", aData + "sixteen.gif");
    EXPECT_TRUE(ShowsPicture(nWindow, aSixteen, aWhy)) << aWhy;
}

TEST_F(Vimage3OnX, StartedWithoutFilesItAsksForOneAndTheOptionsButtonRunsThePhotoCDDialog)
{
    const std::string aData = Env("VELK_SOURCE_DIR") + "/imagein/";
    const std::string& rDisplay = pServer->GetDisplayName();
    const std::string aSettings = aDir.GetPath() + "/grfilter.cfg";
    // Replaces the BASE/16 that SetUp wrote, and must come before the start. BASE/16 found in this
    // file later can then only come from the options dialog.
    std::ofstream(aSettings) << "[PCD - Photo CD]\nPCD-IMPORT-RESOLUTION=BASE/4\n";
    Start({});
    uint32_t nDialog = FindWindow("^Open$");
    ASSERT_NE(nDialog, 0u);

    // The file types list: "All formats", then the document filters in order, PhotoCD the
    // sixth. A click on the list, Home and five steps down choose it as a user would.
    ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nDialog), "200", "252", "click", "1",
                        "key", "Home", "Down", "Down", "Down", "Down", "Down" }, rDisplay), 0);
    // Options: pcdread's resolution dialog; its first choice (Base/16), then OK.
    ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nDialog), "405", "257", "click", "1" }, rDisplay), 0);
    const uint32_t nOptions = FindWindow("PhotoCD Import");
    ASSERT_NE(nOptions, 0u);
    // Both clicks go in one xdotool run: 40,38 picks the first resolution, then 232,23 presses OK.
    ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nOptions), "40", "38", "click", "1",
                        "mousemove", "--window", std::to_string(nOptions), "232", "23", "click", "1" }, rDisplay), 0);
    bool bStored = false;
    // The program stores the setting in its own time after OK, so the file is read again for up to
    // about 5 s.
    for (int i = 0; i < 50 && !bStored; ++i)
    {
        bStored = ReadTextFile(aSettings).find("PCD-IMPORT-RESOLUTION=BASE/16") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(bStored) << ReadTextFile(aSettings);

    // The name typed into the dialog's name field opens.
    const std::string aFile = aData + "pcd/tests/data/base16.pcd";
    // The click moves the keyboard focus from the file types list to the name field before the
    // typing begins.
    ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nDialog), "220", "44", "click", "1",
                        "type", "--delay", "10", aFile }, rDisplay), 0);
    ASSERT_EQ(RunTool({ "xdotool", "key", "Return" }, rDisplay), 0);
    const uint32_t nWindow = FindWindow("VelkImage - base16.pcd");
    ASSERT_NE(nWindow, 0u);
    std::string aWhy;
    // Decode reads BASE/16 from pcd.cfg, which the dialog does not touch, so the sizes agree only
    // if the program used the newly chosen resolution.
    EXPECT_TRUE(ShowsPicture(nWindow, Decode("pcdread", aFile), aWhy)) << aWhy;
}

TEST_F(Vimage3OnX, TheWindowMenuBringsAnEarlierPictureForward)
{
    const std::string aData = Env("VELK_SOURCE_DIR") + "/imagein/";
    const std::string aFirst = aData + "gif/tests/data/photo.gif";
    const PnmPicture aExpected = Decode("gifread", aFirst);
    // The picture named last is the one in front after start-up, so the window is first looked for
    // under bits11.xbm.
    Start({ aFirst, aData + "xbm/tests/data/bits11.xbm" });
    const uint32_t nWindow = FindWindow("VelkImage - bits11.xbm");
    ASSERT_NE(nWindow, 0u);
    const std::string& rDisplay = pServer->GetDisplayName();
    // The Window menu right of Edit, then its first item, "1 photo.gif"; again should the
    // second click come before the menu showed.
    const std::string aOut = aDir.GetPath() + "/search.txt";
    bool bForward = false;
    for (int nTry = 0; nTry < 5 && !bForward; ++nTry)
    {
        ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nWindow), "200", "13", "click", "1" }, rDisplay), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(RunTool({ "xdotool", "mousemove", "--window", std::to_string(nWindow), "210", "37", "click", "1" }, rDisplay), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A single search instead of FindWindow, which would wait 20 s for the title before the
        // menu could be clicked again.
        bForward = RunTool({ "xdotool", "search", "--onlyvisible", "--name", "VelkImage - photo.gif" }, rDisplay,
                           aOut.c_str()) == 0 && !ReadTextFile(aOut).empty();
    }
    EXPECT_TRUE(bForward);
    std::string aWhy;
    // Still the id found under the old title: the same window now has to show the first picture.
    EXPECT_TRUE(ShowsPicture(nWindow, aExpected, aWhy)) << aWhy;
}
