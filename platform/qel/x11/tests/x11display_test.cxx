// The backend's own layer against a real server: rasters shown in Motif windows, input and
// close requests coming back from the outside tools.

#include "../x11display.hxx"
#include "xvfbserver.hxx"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Tests X11Display directly, one layer below the backend: the sink answers exposures by putting
// its raster and writes the other callbacks, except mouse moves, into a text log. FillPattern
// prepares the raster, ShowFrame creates a frame and dispatches until it is exposed, and the tests
// then compare a screenshot with the raster or look for exact log entries. Callbacks run while the
// display dispatches, so waits go through DispatchUntil. The fixture's tests share one server; the
// 16-bit test starts its own.
struct RecordingSink : X11FrameSink
{
    // Not owned. It has to be set before a frame is shown, because the first exposure already
    // draws through it.
    X11Display* pDisplay = nullptr;
    uint32_t nFrame = 0;
    std::vector<uint32_t> aRaster;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    // Distance between rows in pixels, not bytes: pixel (x, y) is aRaster[y * nStride + x].
    int32_t nStride = 0;
    std::vector<std::string> aLog;

    // Puts just the exposed part, from whatever aRaster holds at that moment. It draws into
    // nFrame, so a sink serves one frame at a time.
    void FrameExposed(int32_t nX, int32_t nY, int32_t nW, int32_t nH) override
    {
        pDisplay->PutRaster(nFrame, aRaster.data(), nWidth, nHeight, nStride, nX, nY, nW, nH);
    }
    // Entries read "down 3 30,40 m0 x1" and "up 3 30,40 m0": button, position, modifiers and, for
    // presses only, the click count.
    void FrameMouseButton(bool bDown, int32_t nX, int32_t nY, uint16_t nButton, uint16_t nClicks,
                          uint16_t nMods) override
    {
        aLog.push_back(std::string(bDown ? "down " : "up ") + std::to_string(nButton) + " " +
                       std::to_string(nX) + "," + std::to_string(nY) + " m" + std::to_string(nMods) +
                       (bDown ? " x" + std::to_string(nClicks) : std::string()));
    }
    void FrameWheel(int32_t nX, int32_t nY, uint16_t nButton, uint16_t nMods) override
    {
        aLog.push_back("wheel " + std::to_string(nButton) + " " + std::to_string(nX) + "," + std::to_string(nY) +
                       " m" + std::to_string(nMods));
    }
    void FrameMouseMove(int32_t, int32_t, uint16_t, uint16_t) override {}
    void FrameKey(uint32_t nKeySym, uint32_t nChar, uint16_t nMods) override
    {
        // No character gives '', one below 0x80 stands for itself, and a higher one is written in
        // decimal: 0xE9 becomes U+233.
        std::string aChar = nChar < 0x80 ? std::string(nChar ? 1 : 0, char(nChar)) : "U+" + std::to_string(nChar);
        aLog.push_back("key " + std::to_string(nKeySym) + " '" + aChar +
                       "' m" + std::to_string(nMods));
    }
    void FrameCloseRequest() override { aLog.push_back("close"); }
    void FrameResized(int32_t nW, int32_t nH) override
    {
        aLog.push_back("resized " + std::to_string(nW) + "x" + std::to_string(nH));
    }

    // Compares whole entries, so a press is found only with its click count. Neither order nor
    // repetition is checked.
    bool Logged(const std::string& rEntry) const
    {
        for (const std::string& r : aLog)
            if (r == rEntry)
                return true;
        return false;
    }
};

// A picture where neighbouring pixels and all three channels differ, so that any shift,
// swap or lost row shows.
void FillPattern(RecordingSink& rSink, int32_t nWidth, int32_t nHeight, int32_t nStride)
{
    rSink.nWidth = nWidth;
    rSink.nHeight = nHeight;
    rSink.nStride = nStride;
    // Fills the padding at the end of each row as well, so that a reader who ignores the stride
    // brings visibly wrong pixels into the picture. nStride must be at least nWidth, or rows
    // overwrite each other.
    rSink.aRaster.assign(static_cast<size_t>(nStride) * nHeight, 0xDEADBE);
    // Red follows x, green y and blue both: pixel (2, 1) is 14, 5, 3, that is 0x0E0503.
    for (int32_t y = 0; y < nHeight; ++y)
        for (int32_t x = 0; x < nWidth; ++x)
            rSink.aRaster[static_cast<size_t>(y) * nStride + x] =
                static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF));
}

// Up to nMs / 20 rounds of dispatching, with the condition checked before each and once more at
// the end for what the last round brought.
bool DispatchUntil(X11Display& rDisplay, const std::function<bool()>& rDone, int nMs = 10000)
{
    for (int i = 0; i < nMs / 20; ++i)
    {
        if (rDone())
            return true;
        rDisplay.Dispatch(20);
    }
    return rDone();
}

class X11DisplayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pServer = new XvfbServer;
        if (!pServer->Start())
            FAIL() << pServer->GetError();
    }
    static void TearDownTestSuite()
    {
        delete pServer;
        pServer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(pServer->GetDisplayName().empty());
        pDisplay = X11Display::Open(pServer->GetDisplayName().c_str());
        ASSERT_TRUE(pDisplay);
        // Frames call back into the sink, which needs the display to answer; a new display is
        // opened for each test.
        aSink.pDisplay = pDisplay.get();
    }

    uint32_t ShowFrame(const char* pTitle, int32_t nW, int32_t nH, int32_t nX = 20, int32_t nY = 30)
    {
        // Three pixels of padding per row, so every test that shows a frame this way also covers a
        // stride wider than the picture.
        FillPattern(aSink, nW, nH, nW + 3);
        // The sink must know the frame number before the first dispatch, since FrameExposed draws
        // into it.
        aSink.nFrame = pDisplay->CreateFrame(&aSink, pTitle, nX, nY, nW, nH);
        pDisplay->ShowFrame(aSink.nFrame, true);
        uint32_t nFrame = aSink.nFrame;
        EXPECT_TRUE(DispatchUntil(*pDisplay, [&] { return pDisplay->IsFrameExposed(nFrame); }));
        // The raster has to be at the server before a screenshot is taken over another connection.
        pDisplay->Sync();
        return nFrame;
    }

    // Keeps dispatching while the tool runs, and ends when it has exited and the expected entry is
    // there. Needs at least two arguments, for the failure text.
    void RunToolWhileDispatching(const std::vector<std::string>& rArgs, const std::function<bool()>& rDone)
    {
        pid_t nPid = StartTool(rArgs, pServer->GetDisplayName());
        ASSERT_GT(nPid, 0);
        int nStatus = -1;
        bool bEnded = false;
        EXPECT_TRUE(DispatchUntil(*pDisplay, [&] {
            // Stops asking once the tool has ended, so that its exit status is kept.
            bEnded = bEnded || ToolEnded(nPid, &nStatus);
            return bEnded && rDone();
        })) << rArgs[0] << " " << rArgs[1];
        EXPECT_EQ(nStatus, 0);
    }

    static XvfbServer* pServer;
    std::unique_ptr<X11Display> pDisplay;
    RecordingSink aSink;
    TempDir aTemp;
};

XvfbServer* X11DisplayTest::pServer = nullptr;

TEST_F(X11DisplayTest, NoServerGivesNull)
{
    EXPECT_FALSE(X11Display::Open(":999"));
}

TEST_F(X11DisplayTest, WindowShowsRasterAtItsPlaceAndIsFoundByTitle)
{
    uint32_t nFrame = ShowFrame("Raster Probe", 123, 77, 25, 35);
    std::string aIds = aTemp.GetPath() + "/ids";
    // The anchors keep the search to this exact title. If nothing is found, nFoundId stays 0 and
    // the comparison fails.
    ASSERT_EQ(RunTool({ "xdotool", "search", "--name", "^Raster Probe$" }, pServer->GetDisplayName(), aIds.c_str()), 0);
    std::ifstream aIdFile(aIds);
    uint32_t nFoundId = 0;
    aIdFile >> nFoundId;
    EXPECT_EQ(nFoundId, pDisplay->GetShellWindowId(nFrame));
    int nX = -1;
    int nY = -1;
    // Measured at the drawing area, not the shell: the raster itself must begin at the position
    // given to CreateFrame.
    ASSERT_TRUE(GetWindowScreenPos(pServer->GetDisplayName(), pDisplay->GetAreaWindowId(nFrame), nX, nY));
    EXPECT_EQ(nX, 25);
    EXPECT_EQ(nY, 35);

    RgbPicture aShot;
    ASSERT_TRUE(Screenshot(pServer->GetDisplayName(), pDisplay->GetShellWindowId(nFrame), aTemp.GetPath(), aShot));
    ASSERT_EQ(aShot.nWidth, 123);
    ASSERT_EQ(aShot.nHeight, 77);
    int nWrong = 0;
    // Rows are 126 apart in the raster but 123 in the picture, so pixel (0, 1) is compared with
    // index 126.
    for (int32_t y = 0; y < 77; ++y)
        for (int32_t x = 0; x < 123; ++x)
            nWrong += aShot.Get(x, y) != aSink.aRaster[static_cast<size_t>(y) * aSink.nStride + x];
    EXPECT_EQ(nWrong, 0);
}

// Toolkit texts are UTF-8: the window manager reads them from _NET_WM_NAME; WM_NAME, for
// those that read only that, holds the Latin-1 form (what X calls STRING). Before and after the
// window is shown; bytes that are no UTF-8 show as U+FFFD.
TEST_F(X11DisplayTest, TitlesAreUtf8)
{
    // The literal is split before "e" because a hex escape takes every hex digit that follows:
    // \x9Fe would be one escape.
    const std::string aBefore = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC";
    const std::string aAfter = "\xC3\x89tat \xFF";
    // Once the window is shown, an exposure may read the raster, so it must be filled although no
    // pixel is compared.
    FillPattern(aSink, 10, 10, 10);
    aSink.nFrame = pDisplay->CreateFrame(&aSink, aBefore.c_str(), 0, 0, 10, 10);
    // The title is read back over another connection, so it has to be at the server first. The
    // window already has its id although it has not been shown.
    pDisplay->Sync();
    uint32_t nShell = pDisplay->GetShellWindowId(aSink.nFrame);
    std::string aName;
    ASSERT_TRUE(GetWindowUtf8Name(pServer->GetDisplayName(), nShell, aName));
    EXPECT_EQ(aName, aBefore);
    ASSERT_TRUE(GetWindowName(pServer->GetDisplayName(), nShell, aName));
    // The two letters have Latin-1 codes, 0xF6 and 0xDF; the euro sign has none and becomes a
    // question mark.
    EXPECT_EQ(aName, "Gr\xF6\xDF" "e ?");
    pDisplay->ShowFrame(aSink.nFrame, true);
    pDisplay->SetFrameTitle(aSink.nFrame, aAfter.c_str());
    pDisplay->Sync();
    ASSERT_TRUE(GetWindowUtf8Name(pServer->GetDisplayName(), nShell, aName));
    // The lone 0xFF is replaced by the three bytes of U+FFFD, while the valid text before it stays
    // as it was.
    EXPECT_EQ(aName, "\xC3\x89tat \xEF\xBF\xBD");
    ASSERT_TRUE(GetWindowName(pServer->GetDisplayName(), nShell, aName));
    EXPECT_EQ(aName, "\xC9tat ?");
}

TEST_F(X11DisplayTest, PartialPutChangesOnlyThatPart)
{
    uint32_t nFrame = ShowFrame("Partial", 40, 30);
    std::vector<uint32_t> aBefore = aSink.aRaster;
    // The whole raster changes but only a part is put, so a put that copies too much shows up
    // green.
    for (uint32_t& r : aSink.aRaster)
        r = 0x00FF00;
    // Reaches past the raster on purpose: the backend clips.
    pDisplay->PutRaster(nFrame, aSink.aRaster.data(), 40, 30, aSink.nStride, 30, 20, 50, 50);
    pDisplay->Sync();
    RgbPicture aShot;
    ASSERT_TRUE(Screenshot(pServer->GetDisplayName(), pDisplay->GetShellWindowId(nFrame), aTemp.GetPath(), aShot));
    int nWrong = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
        {
            // The request for 50x50 at (30, 20) is cut to columns 30 to 39 and rows 20 to 29, 100
            // pixels; the others keep the old pattern.
            uint32_t nExpected = (x >= 30 && y >= 20) ? 0x00FF00 : aBefore[static_cast<size_t>(y) * aSink.nStride + x];
            nWrong += aShot.Get(x, y) != nExpected;
        }
    EXPECT_EQ(nWrong, 0);
}

TEST_F(X11DisplayTest, ClickAndKeysFromXdotoolArrive)
{
    uint32_t nFrame = ShowFrame("Input", 100, 60);
    std::string aArea = std::to_string(pDisplay->GetAreaWindowId(nFrame));
    // The release comes last, so once it is logged the press must be there too and can be checked
    // without waiting.
    RunToolWhileDispatching({ "xdotool", "mousemove", "--window", aArea, "30", "40", "click", "3" },
                            [&] { return aSink.Logged("up 3 30,40 m0"); });
    EXPECT_TRUE(aSink.Logged("down 3 30,40 m0 x1"));
    // The pointer rests on the window, so the keys go there.
    RunToolWhileDispatching({ "xdotool", "key", "shift+a", "ctrl+Return" },
                            [&] { return aSink.Logged("key " + std::to_string(KeySymOf("Return")) + " '\r' m2"); });
    EXPECT_TRUE(aSink.Logged("key " + std::to_string(KeySymOf("A")) + " 'A' m1"));
}

// Buttons 4 to 7 are the wheel's notches: one report per press, none as a button.
TEST_F(X11DisplayTest, WheelNotchesArriveAsWheel)
{
    uint32_t nFrame = ShowFrame("Wheel", 100, 60);
    std::string aArea = std::to_string(pDisplay->GetAreaWindowId(nFrame));
    // The notch with Shift held is the last one and the only one with m1, so waiting for it covers
    // the four before it.
    RunToolWhileDispatching({ "xdotool", "mousemove", "--window", aArea, "30", "40", "click", "4", "click", "5",
                              "click", "6", "click", "7", "keydown", "shift", "click", "5", "keyup", "shift" },
                            [&] { return aSink.Logged("wheel 5 30,40 m1"); });
    for (const char* p : { "wheel 4 30,40 m0", "wheel 5 30,40 m0", "wheel 6 30,40 m0", "wheel 7 30,40 m0" })
        EXPECT_TRUE(aSink.Logged(p)) << p;
    // A notch must not be reported a second time as a press or release of buttons 4 to 7.
    for (const std::string& r : aSink.aLog)
        EXPECT_FALSE(r.rfind("down", 0) == 0 || r.rfind("up", 0) == 0) << r;
}

TEST_F(X11DisplayTest, WindowManagerCloseIsARequestOnly)
{
    uint32_t nFrame = ShowFrame("Close", 50, 50);
    ASSERT_TRUE(SendDeleteWindow(pServer->GetDisplayName(), pDisplay->GetShellWindowId(nFrame)));
    EXPECT_TRUE(DispatchUntil(*pDisplay, [&] { return aSink.Logged("close"); }));
    // The toolkit decides: the window stays until it is destroyed.
    EXPECT_TRUE(pDisplay->IsFrameViewable(nFrame));
    pDisplay->DestroyFrame(nFrame);
    pDisplay->Sync();
    // xdotool's search exits with 1 when no window matches, which shows that the window has gone
    // from the server.
    EXPECT_EQ(RunTool({ "xdotool", "search", "--name", "^Close$" }, pServer->GetDisplayName()), 1);
}

TEST_F(X11DisplayTest, WindowDestroyedByAnotherClientCountsAsClose)
{
    uint32_t nFrame = ShowFrame("Doomed", 50, 50);
    // windowclose destroys the window from outside without asking the program, unlike the close
    // request of a window manager.
    RunToolWhileDispatching({ "xdotool", "windowclose", std::to_string(pDisplay->GetShellWindowId(nFrame)) },
                            [&] { return aSink.Logged("close"); });
    // Everything the toolkit still does with the frame must be harmless.
    pDisplay->PutRaster(nFrame, aSink.aRaster.data(), 50, 50, aSink.nStride, 0, 0, 50, 50);
    pDisplay->ShowFrame(nFrame, false);
    pDisplay->DestroyFrame(nFrame);
    // X reports errors late: a request for the destroyed window fails only when the server's
    // answer is read. Dispatching and syncing here bring such an error out within this test.
    pDisplay->Dispatch(0);
    pDisplay->Sync();
}

// A server whose pixels are not 0x00RRGGBB gets converted ones.
TEST(X11DisplayDepth, SixteenBitServerShowsRasterQuantized)
{
    // A server of its own, because the colour depth is fixed when it starts and the fixture's
    // server is shared.
    XvfbServer aServer;
    ASSERT_TRUE(aServer.Start(16)) << aServer.GetError();
    std::unique_ptr<X11Display> pDisplay = X11Display::Open(aServer.GetDisplayName().c_str());
    ASSERT_TRUE(pDisplay);
    RecordingSink aSink;
    aSink.pDisplay = pDisplay.get();
    FillPattern(aSink, 64, 48, 64);
    aSink.nFrame = pDisplay->CreateFrame(&aSink, "Sixteen", 0, 0, 64, 48);
    pDisplay->ShowFrame(aSink.nFrame, true);
    ASSERT_TRUE(DispatchUntil(*pDisplay, [&] { return pDisplay->IsFrameExposed(aSink.nFrame); }));
    pDisplay->Sync();
    TempDir aTemp;
    RgbPicture aShot;
    ASSERT_TRUE(Screenshot(aServer.GetDisplayName(), pDisplay->GetShellWindowId(aSink.nFrame), aTemp.GetPath(), aShot));
    ASSERT_EQ(aShot.nWidth, 64);
    // The server keeps the top bits; xwdtopnm scales them back to 0..255 truncating.
    auto aQuantize = [](uint32_t nValue, int nBits) {
        // With 5 bits, 200 becomes 25 and then 25 * 255 / 31 = 205; with 6 bits, 100 becomes 25
        // and then 25 * 255 / 63 = 101.
        return ((nValue >> (8 - nBits)) * 255) / ((1u << nBits) - 1);
    };
    int nWrong = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            uint32_t n = aSink.aRaster[static_cast<size_t>(y) * 64 + x];
            // Red and blue keep 5 bits and green 6, the layout of a 16-bit pixel.
            uint32_t nExpected = aQuantize(n >> 16 & 0xFF, 5) << 16 | aQuantize(n >> 8 & 0xFF, 6) << 8 |
                                 aQuantize(n & 0xFF, 5);
            nWrong += aShot.Get(x, y) != nExpected;
        }
    EXPECT_EQ(nWrong, 0);
}

} // namespace
