// docmgr's window under a private Xvfb, driven as a user would: it appears with the list
// drawn, a click and a Control-click select two rows, Return opens them, and docmgr prints
// the result and the paths.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../../../qel/x11/tests/xvfbserver.hxx"

namespace
{
namespace fs = std::filesystem;

// Runs the docmgr program as a separate process and judges it from outside, by its window's pixels
// and by what it prints. The fixture starts an X server, then fills a temporary folder with three
// documents and a configuration, and teardown ends a program still running before it stops the
// server. The test waits for the window, samples a screenshot, then sends pointer and key input at
// fixed offsets from the window's position, so it depends on the row layout and the sort order.
class DocMgrX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(aServer.Start()) << aServer.GetError();
        aDir = aTemp.GetPath();
        fs::create_directories(aDir + "/docs");
        for (const char* p : {"a.txt", "b.txt", "c.txt"})
            std::ofstream(aDir + "/docs/" + p) << p;
        // ACTUALGROUP counts from 1 while the group sections count from 0, so 1 selects section
        // [0]. The ascending sort puts a.txt, b.txt and c.txt in rows 0, 1 and 2, which the click
        // positions rely on.
        std::ofstream(aDir + "/dm.cfg") << "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n0=G\n[0]\nGROUPNAME=G\nSECTION=S\n"
                                           "FILTERFILES=*\nFILTERFIELD0=65535\nSORTCOLUMNID=1\nSORTORDER=UP\n"
                                           "COLUMNID0=1\nCOLUMNID1=2\nCOLUMNWIDTH0=65535\nCOLUMNWIDTH1=65535\n"
                                           "FROZENCOLUMNS=1\n";
    }
    void TearDown() override
    {
        // The test for a positive nPid matters because kill with -1 would signal every process the
        // user may signal.
        if (nPid > 0 && !ToolEnded(nPid, nullptr))
        {
            kill(nPid, SIGTERM);
            WaitTool(nPid);
        }
        aServer.Stop();
    }
    int Tool(const std::vector<std::string>& rArgs) { return RunTool(rArgs, aServer.GetDisplayName()); }
    // The window's id once it is mapped, 0 when it does not come.
    uint32_t FindWindow(const std::string& rTitle)
    {
        const std::string aOut = aDir + "/search";
        for (int i = 0; i < 100; i++)
        {
            // Up to 100 tries with 100 ms between them give the window at least ten seconds to
            // appear.
            if (RunTool({"xdotool", "search", "--onlyvisible", "--name", rTitle}, aServer.GetDisplayName(),
                        aOut.c_str()) == 0)
            {
                std::string aText = ReadTextFile(aOut);
                if (!aText.empty())
                    return uint32_t(std::stoul(aText));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    XvfbServer aServer;
    TempDir aTemp;
    std::string aDir;
    pid_t nPid = -1;
};

TEST_F(DocMgrX11Test, SelectAndOpenTwoDocuments)
{
    // With exec the shell becomes docmgr, so nPid is the manager's own process, the one that is
    // polled and ended.
    nPid = StartTool({"sh", "-c", "exec '" DOCMGR_BIN "' --open --config '" + aDir + "/dm.cfg' '" + aDir +
                                      "/docs' > '" + aDir + "/out'"},
                     aServer.GetDisplayName());
    ASSERT_GT(nPid, 0);
    uint32_t nWindow = FindWindow("docmgr - Document Manager");
    ASSERT_NE(nWindow, 0u) << "the manager's window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    RgbPicture aShot;
    ASSERT_TRUE(Screenshot(aServer.GetDisplayName(), nWindow, aDir, aShot));
    ASSERT_GE(aShot.nWidth, 590);
    ASSERT_GE(aShot.nHeight, 430);
    // The list's white data area holds dark text in its first rows.
    int nDark = 0;
    for (int y = 135; y < 170; y++)
        for (int x = 12; x < 80; x++)
            nDark += (aShot.Get(x, y) & 0xFF) < 0x40 ? 1 : 0;
    EXPECT_GT(nDark, 20) << "no row text drawn";

    int nX = 0, nY = 0;
    ASSERT_TRUE(GetWindowScreenPos(aServer.GetDisplayName(), nWindow, nX, nY));
    auto At = [&](int x, int y) { return std::vector<std::string>{"xdotool", "mousemove", std::to_string(nX + x),
                                                                    std::to_string(nY + y)}; };
    // Rows are 17 pixels high under the header, from y 132 in the window.
    ASSERT_EQ(Tool(At(40, 140)), 0);
    ASSERT_EQ(Tool({"xdotool", "click", "1"}), 0);
    // Row 2 spans y 166 to 182 (132 + 2 * 17), so 174 hits c.txt and skips b.txt.
    ASSERT_EQ(Tool(At(40, 174)), 0);
    ASSERT_EQ(Tool({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(Tool({"xdotool", "key", "Return"}), 0);

    int nStatus = -1;
    bool bEnded = false;
    for (int i = 0; i < 100 && !(bEnded = ToolEnded(nPid, &nStatus)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(bEnded) << "Return did not end the manager";
    // Keeps TearDown from signalling a process number that has already ended.
    nPid = -1;
    EXPECT_EQ(ReadTextFile(aDir + "/out"), "result 1\n" + aDir + "/docs/a.txt\n" + aDir + "/docs/c.txt\n");
}
}
