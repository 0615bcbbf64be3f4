// Plays the game as a person would: a private X server, the launcher, clicks on Start, OK and
// a few moves, and a screenshot that must show the well and a falling piece.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
pid_t Spawn(const std::vector<std::string>& rArgs, const std::string& rDisplay, const std::string& rDir,
            const std::string& rOutput, int nDisplayFd = -1)
{
    const pid_t nPid = fork();
    if (nPid != 0)
        return nPid;
    if (!rDisplay.empty())
        setenv("DISPLAY", rDisplay.c_str(), 1);
    if (!rDir.empty() && chdir(rDir.c_str()) != 0)
        _exit(126);
    const int nOut = open(rOutput.empty() ? "/dev/null" : rOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nOut >= 0)
    {
        dup2(nOut, 1);
        dup2(nOut, 2);
    }
    const int nNull = open("/dev/null", O_RDONLY);
    if (nNull >= 0)
        dup2(nNull, 0);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != nDisplayFd)
            close(fd);
    std::vector<char*> aArgv;
    for (const std::string& s : rArgs)
        aArgv.push_back(const_cast<char*>(s.c_str()));
    aArgv.push_back(nullptr);
    execvp(aArgv[0], aArgv.data());
    _exit(127);
}

int Wait(pid_t nPid)
{
    int nStatus = 0;
    if (waitpid(nPid, &nStatus, 0) != nPid)
        return -1;
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

void Stop(pid_t& rPid)
{
    if (rPid <= 0)
        return;
    kill(rPid, SIGTERM);
    for (int i = 0; i < 50; ++i)
    {
        if (waitpid(rPid, nullptr, WNOHANG) == rPid)
        {
            rPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(rPid, SIGKILL);
    waitpid(rPid, nullptr, 0);
    rPid = -1;
}

std::string ReadText(const std::string& rPath)
{
    std::ifstream aIn(rPath);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

struct Picture
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> aPixels;
    uint32_t Get(int x, int y) const { return aPixels[size_t(y) * size_t(nWidth) + size_t(x)]; }
};

// A binary PPM as xwdtopnm writes it (maxval 255).
bool ReadPpm(const std::string& rPath, Picture& rPic)
{
    std::ifstream aIn(rPath, std::ios::binary);
    std::string aMagic;
    int nMax = 0;
    aIn >> aMagic >> rPic.nWidth >> rPic.nHeight >> nMax;
    aIn.get();
    if (aMagic != "P6" || rPic.nWidth <= 0 || rPic.nHeight <= 0 || nMax != 255)
        return false;
    std::vector<unsigned char> aData(size_t(rPic.nWidth) * size_t(rPic.nHeight) * 3);
    aIn.read(reinterpret_cast<char*>(aData.data()), std::streamsize(aData.size()));
    if (!aIn)
        return false;
    rPic.aPixels.resize(aData.size() / 3);
    for (size_t i = 0; i < rPic.aPixels.size(); ++i)
        rPic.aPixels[i] = (uint32_t(aData[3 * i]) << 16) | (uint32_t(aData[3 * i + 1]) << 8) | aData[3 * i + 2];
    return true;
}

class GameLauncherX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string aTemplate = (std::filesystem::temp_directory_path() / "cubegame-x11-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(aTemplate.data()));
        aDir = aTemplate;
        int aFds[2];
        ASSERT_EQ(0, pipe(aFds));
        nXvfb = Spawn({"Xvfb", "-displayfd", std::to_string(aFds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                       "tcp"},
                      "", aDir, aDir + "/xvfb.log", aFds[1]);
        close(aFds[1]);
        char aBuf[32] = {};
        size_t n = 0;
        while (n < sizeof(aBuf) - 1)
        {
            const ssize_t r = read(aFds[0], aBuf + n, sizeof(aBuf) - 1 - n);
            if (r <= 0 || aBuf[n + size_t(r) - 1] == '\n')
            {
                n += r > 0 ? size_t(r) : 0;
                break;
            }
            n += size_t(r);
        }
        close(aFds[0]);
        // Xvfb writes the display number it chose (":0" is a valid answer) once it is ready.
        ASSERT_TRUE(aBuf[0] >= '0' && aBuf[0] <= '9') << "Xvfb did not start: " << ReadText(aDir + "/xvfb.log");
        aDisplay = std::string(":").append(std::to_string(atoi(aBuf)));
    }
    void TearDown() override
    {
        Stop(nGame);
        Stop(nXvfb);
        std::error_code e;
        if (!HasFailure())
            std::filesystem::remove_all(aDir, e);
    }

    // Output of a tool run on the test's display.
    std::string Tool(const std::vector<std::string>& rArgs)
    {
        const std::string aOut = aDir + "/tool.out";
        Wait(Spawn(rArgs, aDisplay, aDir, aOut));
        return ReadText(aOut);
    }
    // The id of the window with that exact title, polling up to the timeout.
    std::string FindWindow(const std::string& rTitle, int nSeconds = 60)
    {
        for (int i = 0; i < nSeconds * 10; ++i)
        {
            std::string s = Tool({"xdotool", "search", "--name", "^" + rTitle + "$"});
            const size_t nEnd = s.find('\n');
            if (nEnd != std::string::npos && nEnd > 0)
                return s.substr(0, nEnd);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    }
    void Click(const std::string& rWindow, int x, int y)
    {
        Tool({"xdotool", "mousemove", "--window", rWindow, std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    bool Screenshot(const std::string& rWindow, Picture& rPic)
    {
        const std::string aXwd = aDir + "/game.xwd";
        if (Wait(Spawn({"xwd", "-silent", "-id", rWindow, "-out", aXwd}, aDisplay, aDir, "")) != 0)
            return false;
        // Kept in the test's build folder, to be looked at.
        const std::string aPpm = (std::filesystem::current_path() / "cubegame_x11.ppm").string();
        if (Wait(Spawn({"sh", "-c", "xwdtopnm \"$0\" > \"$1\"", aXwd, aPpm}, "",
                       aDir, aDir + "/convert.log")) != 0)
            return false;
        return ReadPpm(aPpm, rPic);
    }

    std::string aDir;
    std::string aDisplay;
    pid_t nXvfb = -1;
    pid_t nGame = -1;
};

TEST_F(GameLauncherX11Test, StartAndMoveShowTheWellAndAFallingPiece)
{
    nGame = Spawn({GAMELAUNCHER_BIN}, aDisplay, aDir, aDir + "/game.log");
    // The intro closes itself after about eight seconds; then the main window appears.
    const std::string aWin = FindWindow("CubeGame - 3D falling blocks");
    ASSERT_FALSE(aWin.empty()) << ReadText(aDir + "/game.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The empty well first, to tell a piece of any colour from it afterwards.
    Picture aEmpty;
    ASSERT_TRUE(Screenshot(aWin, aEmpty)) << ReadText(aDir + "/convert.log");
    ASSERT_GE(aEmpty.nWidth, 580);
    ASSERT_GE(aEmpty.nHeight, 490);

    Click(aWin, 450, 30);   // Start
    const std::string aSetup = FindWindow("Setup", 10);
    ASSERT_FALSE(aSetup.empty());
    Click(aSetup, 70, 145);   // OK
    Click(aWin, 450, 300);    // left
    Click(aWin, 495, 255);    // up
    Click(aWin, 495, 390);    // turn back
    Click(aWin, 540, 300);    // right

    // A falling piece: pixels of the well that changed; the preview shows the next piece.
    // The display may lag behind the clicks on a busy machine, so look a few times.
    Picture aPic;
    int nPiece = 0, nPreview = 0;
    for (int nTry = 0; nTry < 20 && (nPiece <= 500 || nPreview <= 50); ++nTry)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(nTry ? 250 : 0));
        ASSERT_TRUE(Screenshot(aWin, aPic)) << ReadText(aDir + "/convert.log");
        ASSERT_EQ(aEmpty.nWidth, aPic.nWidth);
        ASSERT_EQ(aEmpty.nHeight, aPic.nHeight);
        nPiece = nPreview = 0;
        for (int y = 11; y < 406; ++y)
            for (int x = 11; x < 406; ++x)
                nPiece += aPic.Get(x, y) != aEmpty.Get(x, y);
        for (int y = 146; y < 229; ++y)
            for (int x = 453; x < 536; ++x)
                nPreview += aPic.Get(x, y) != aEmpty.Get(x, y);
    }
    EXPECT_GT(nPiece, 500);
    EXPECT_GT(nPreview, 50);

    const uint32_t nGray = 0xC0C0C0, nWhite = 0xFFFFFF;
    // The well, below where a piece moved up near the top can reach: the background between
    // the frames, the opening's frame and the grid lines of the lower wall.
    EXPECT_EQ(nGray, aPic.Get(30, 380));
    EXPECT_EQ(nWhite, aPic.Get(10, 350));
    EXPECT_EQ(nWhite, aPic.Get(200, 406));
    int nGrid = 0;
    for (int y = 300; y < 406; ++y)
        for (int x = 11; x < 406; ++x)
            nGrid += aPic.Get(x, y) == nWhite;
    EXPECT_GT(nGrid, 1000);
    // The game keeps running until it is ended; it is ended by its pid here.
    EXPECT_EQ(0, waitpid(nGame, nullptr, WNOHANG));
}
}
