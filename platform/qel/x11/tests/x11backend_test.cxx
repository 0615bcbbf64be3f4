// The X11 backend as the toolkit's loop sees it: frames, presents and the events it reports,
// driven from outside by xdotool against a private Xvfb.

#include "../x11backend.hxx"
#include "../x11display.hxx"
#include "xvfbserver.hxx"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Drives an X11Backend on a private server and checks both of its sides: pixels by screenshot,
// events by what the sink has collected. The suite shares one Xvfb, while each test gets its own
// connection and backend. Backend and test run in one thread, so waiting goes through WaitUntil,
// which alternates between checking a condition and pumping WaitForEvents. Tests of pixels and
// input begin with ShowFrame, which answers the first exposures and leaves an empty event log;
// then RunTool starts an outside program, and Of picks the events to compare.
struct RecordingSink : DisplayEventSink
{
    std::vector<DisplayEvent> aEvents;
    void DeliverDisplayEvent(const DisplayEvent& rEvent) override { aEvents.push_back(rEvent); }

    // Copies the events of one kind in order of arrival, so an index into the result is a position
    // in time among that kind only.
    std::vector<DisplayEvent> Of(DisplayEventKind eKind) const
    {
        std::vector<DisplayEvent> aResult;
        for (const DisplayEvent& r : aEvents)
            if (r.eKind == eKind)
                aResult.push_back(r);
        return aResult;
    }
};

class X11BackendTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pServer = new XvfbServer;
        if (!pServer->Start())
            FAIL() << pServer->GetError();
        // A generous double-click time, so that a loaded machine still sees the double
        // click as one and the separate clicks as separate.
        ASSERT_TRUE(SetServerResources(pServer->GetDisplayName(), "*multiClickTime: 800\n"));
    }
    // The fixture objects, and with them their backends, are gone by now, so no connection
    // outlives the server.
    static void TearDownTestSuite()
    {
        delete pServer;
        pServer = nullptr;
    }

    void SetUp() override
    {
        // A server that failed to start stops the test here, before its empty name reaches Open.
        ASSERT_FALSE(pServer->GetDisplayName().empty());
        std::unique_ptr<X11Display> pDisplay = X11Display::Open(pServer->GetDisplayName().c_str());
        ASSERT_TRUE(pDisplay);
        pBackend = std::make_unique<X11Backend>(std::move(pDisplay));
        pBackend->SetEventSink(&aSink);
    }

    // Counts rounds, not clock time: the default makes 500 rounds of up to 20 ms, and a round that
    // returns early counts in full. The condition is checked before each wait, so one that already
    // holds returns without pumping.
    bool WaitUntil(const std::function<bool()>& rDone, int nMs = 10000)
    {
        for (int i = 0; i < nMs / 20; ++i)
        {
            if (rDone())
                return true;
            pBackend->WaitForEvents(20);
        }
        // Events of the last round have not been looked at yet; with nMs below 20 this is the only
        // check.
        return rDone();
    }

    // A frame on screen showing aRaster, as the toolkit keeps one: Expose answered by Present.
    FrameId ShowFrame(const char* pTitle, const Size& rSize)
    {
        aRasterSize = rSize;
        aRaster.assign(static_cast<size_t>(rSize.Width()) * rSize.Height(), 0);
        // The multiplier is odd, so no two pixels of a raster under 2^24 pixels get the same
        // colour and any displaced copy shows. Pixel 0 is 0, pixel 1 is 0x3779B1; the mask keeps
        // the top byte clear.
        for (size_t i = 0; i < aRaster.size(); ++i)
            aRaster[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        FrameId nFrame = pBackend->CreateFrame(rSize, pTitle, 0);
        EXPECT_NE(nFrame, 0u);
        pBackend->SetFramePos(nFrame, Point(40, 50));
        pBackend->ShowFrame(nFrame);
        // Clearing the log after each round keeps an Expose from being answered twice, and drops
        // the other events of setting up, which would spoil the counts the tests make.
        EXPECT_TRUE(WaitUntil([&] {
            for (const DisplayEvent& r : aSink.aEvents)
                if (r.eKind == DisplayEventKind::Expose)
                    pBackend->Present(r.nFrame, aRaster.data(), aRasterSize, r.aArea);
            aSink.aEvents.clear();
            return pBackend->IsFrameExposed(nFrame);
        }));
        // Screenshots and tools use connections of their own, so the presented pixels have to be
        // at the server before the test goes on.
        pBackend->Sync();
        return nFrame;
    }

    // Succeeds once the tool has ended with status 0 and rDone holds, pumping the backend
    // meanwhile. The failure text reads rArgs[1], so pass at least two arguments.
    void RunTool(const std::vector<std::string>& rArgs, const std::function<bool()>& rDone)
    {
        pid_t nPid = StartTool(rArgs, pServer->GetDisplayName());
        ASSERT_GT(nPid, 0);
        int nStatus = -1;
        bool bEnded = false;
        EXPECT_TRUE(WaitUntil([&] {
            // Once the tool has ended it is not asked about again, so nStatus keeps the exit
            // status. If it never ends, nStatus stays -1 and the check below fails too.
            bEnded = bEnded || ToolEnded(nPid, &nStatus);
            return bEnded && rDone();
        })) << rArgs[0] << " " << rArgs[1];
        EXPECT_EQ(nStatus, 0);
    }

    static XvfbServer* pServer;
    std::unique_ptr<X11Backend> pBackend;
    RecordingSink aSink;
    std::vector<uint32_t> aRaster;
    Size aRasterSize;
    TempDir aTemp;
};

XvfbServer* X11BackendTest::pServer = nullptr;

TEST_F(X11BackendTest, PresentCopiesExactlyTheInclusiveArea)
{
    FrameId nFrame = ShowFrame("Present", Size(31, 17));
    // Kept from before the raster turns magenta: the shown picture must equal this copy except
    // where Present was told to work.
    std::vector<uint32_t> aShown = aRaster;
    for (uint32_t& r : aRaster)
        r = 0xFF00FF;
    // Right and bottom belong to the area: this is three pixels of row 6, not an empty rectangle.
    pBackend->Present(nFrame, aRaster.data(), aRasterSize, Rectangle(5, 6, 7, 6));
    // The last pixel of the raster, index 16 * 31 + 30 = 526 of 527, where an edge counted wrongly
    // would lose it.
    pBackend->Present(nFrame, aRaster.data(), aRasterSize, Rectangle(Point(30, 16), Size(1, 1)));
    pBackend->Sync();
    for (int32_t x = 5; x <= 7; ++x)
        aShown[6 * 31 + x] = 0xFF00FF;
    aShown[16 * 31 + 30] = 0xFF00FF;

    RgbPicture aShot;
    ASSERT_TRUE(Screenshot(pServer->GetDisplayName(), pBackend->GetShellWindowId(nFrame), aTemp.GetPath(), aShot));
    ASSERT_EQ(aShot.nWidth, 31);
    ASSERT_EQ(aShot.nHeight, 17);
    EXPECT_EQ(aShot.aPixels, aShown);
}

TEST_F(X11BackendTest, KeysBecomeToolkitCodesAndCharacters)
{
    FrameId nFrame = ShowFrame("Keys", Size(60, 40));
    struct Case
    {
        // The key name as xdotool takes it, also used to label a failure. A zero in nCode or nChar
        // means that the event carries none.
        const char* pKeys;
        uint16_t nCode;
        uint32_t nChar;
        uint16_t nModifier;
    };
    // Shift_L alone has neither code nor character: nothing is reported for it.
    const Case aCases[] = {
        { "a", KEY_A, 'a', 0 },
        { "shift+a", KEY_A, 'A', KEY_SHIFT },
        { "Shift_L", 0, 0, 0 },
        { "ctrl+c", KEY_A + 2, 0, KEY_MOD1 },
        { "alt+x", KEY_A + 23, 'x', KEY_MOD2 },
        { "7", KEY_0 + 7, '7', 0 },
        { "F5", KEY_F1 + 4, 0, 0 },
        { "Return", KEY_RETURN, '\r', 0 },
        { "KP_Enter", KEY_RETURN, '\r', 0 },
        { "Escape", KEY_ESCAPE, 0x1B, 0 },
        { "Tab", KEY_TAB, '\t', 0 },
        { "shift+Tab", KEY_TAB, '\t', KEY_SHIFT },
        { "BackSpace", KEY_BACKSPACE, 0x08, 0 },
        { "space", KEY_SPACE, ' ', 0 },
        { "Delete", KEY_DELETE, 0, 0 },
        { "Left", KEY_LEFT, 0, 0 },
        { "Next", KEY_PAGEDOWN, 0, 0 },
        // On the server's US layout "+" is Shift with "=": xdotool holds Shift for it.
        { "plus", 0, '+', KEY_SHIFT },
        // Keysyms beyond ASCII type their character: Latin-1, Latin-9, a Unicode keysym.
        { "eacute", 0, 0xE9, 0 },
        { "EuroSign", 0, 0x20AC, 0 },
        { "oe", 0, 0x153, 0 },
        { "U263A", 0, 0x263A, 0 },
    };
    // The pointer is moved into the drawing area first so that the keys go to this frame. One
    // xdotool run sends all of them, which keeps their order equal to the table's.
    std::vector<std::string> aArgs = { "xdotool", "mousemove", "--window", std::to_string(pBackend->GetAreaWindowId(nFrame)),
                                       "5", "5", "key", "--delay", "5" };
    std::vector<Case> aExpected;
    for (const Case& r : aCases)
    {
        aArgs.push_back(r.pKeys);
        // Of the 22 cases only Shift_L drops out, leaving 21 expected events.
        if (r.nCode || r.nChar)
            aExpected.push_back(r);
    }
    // Waiting for "at least" lets surplus events through to the exact count below, which then
    // fails instead of timing out.
    RunTool(aArgs, [&] { return aSink.Of(DisplayEventKind::KeyInput).size() >= aExpected.size(); });
    std::vector<DisplayEvent> aKeys = aSink.Of(DisplayEventKind::KeyInput);
    ASSERT_EQ(aKeys.size(), aExpected.size());
    for (size_t i = 0; i < aKeys.size(); ++i)
    {
        SCOPED_TRACE(aExpected[i].pKeys);
        EXPECT_EQ(aKeys[i].nFrame, nFrame);
        EXPECT_EQ(aKeys[i].nKeyCode, aExpected[i].nCode);
        EXPECT_EQ(aKeys[i].nChar, aExpected[i].nChar);
        EXPECT_EQ(aKeys[i].nModifier, aExpected[i].nModifier);
    }
}

TEST_F(X11BackendTest, ClicksDoubleClicksAndDrags)
{
    FrameId nFrame = ShowFrame("Mouse", Size(80, 60));
    std::string aArea = std::to_string(pBackend->GetAreaWindowId(nFrame));
    // The pauses of 1.2 s exceed the 800 ms double-click time set for the server, and the 40 ms
    // delay is well within it. So the left presses count 1, then 1 and 2, and the right press
    // starts again at 1.
    RunTool({ "xdotool", "mousemove", "--window", aArea, "10", "20", "click", "1", "sleep", "1.2",
              "click", "--repeat", "2", "--delay", "40", "1", "sleep", "1.2",
              "mousedown", "3", "mousemove", "--window", aArea, "30", "25", "mouseup", "3" },
            [&] { return aSink.Of(DisplayEventKind::MouseButtonUp).size() >= 4; });

    std::vector<DisplayEvent> aDowns = aSink.Of(DisplayEventKind::MouseButtonDown);
    ASSERT_EQ(aDowns.size(), 4u);
    const uint16_t aClicks[] = { 1, 1, 2, 1 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(aDowns[i].nFrame, nFrame);
        EXPECT_EQ(aDowns[i].nClicks, aClicks[i]) << i;
        EXPECT_EQ(aDowns[i].nButtons, i < 3 ? MOUSE_LEFT : MOUSE_RIGHT);
        EXPECT_EQ(aDowns[i].aPos, Point(10, 20));
    }
    std::vector<DisplayEvent> aUps = aSink.Of(DisplayEventKind::MouseButtonUp);
    EXPECT_EQ(aUps.back().nButtons, MOUSE_RIGHT);
    EXPECT_EQ(aUps.back().aPos, Point(30, 25));
    // How many moves are reported is left open; one at the drag's end with the right button held
    // is enough.
    bool bDragged = false;
    for (const DisplayEvent& r : aSink.Of(DisplayEventKind::MouseMove))
        bDragged = bDragged || (r.aPos == Point(30, 25) && r.nButtons == MOUSE_RIGHT);
    EXPECT_TRUE(bDragged);
}

TEST_F(X11BackendTest, OnlyOutsideSizeChangesAreReported)
{
    FrameId nFrame = ShowFrame("Sizes", Size(50, 40));
    // Two changes in a row, so that the server's notice of the first can arrive when the second is
    // already asked for. Neither may come back as a Resize.
    pBackend->SetFrameSize(nFrame, Size(70, 45));
    pBackend->SetFrameSize(nFrame, Size(90, 55));
    // Puts the backend's own sizes at the server before the tool's, so that 120x80 is the last
    // one.
    pBackend->Sync();
    RunTool({ "xdotool", "windowsize", std::to_string(pBackend->GetShellWindowId(nFrame)), "120", "80" },
            [&] { return !aSink.Of(DisplayEventKind::Resize).empty(); });
    std::vector<DisplayEvent> aResizes = aSink.Of(DisplayEventKind::Resize);
    ASSERT_EQ(aResizes.size(), 1u);
    EXPECT_EQ(aResizes[0].aSize, Size(120, 80));

    // The drawing area follows the shell: its new part takes clicks.
    aSink.aEvents.clear();
    // (110, 75) lies outside all the earlier sizes, the largest being 90x55, so a click there
    // arrives only if the drawing area has grown.
    RunTool({ "xdotool", "mousemove", "--window", std::to_string(pBackend->GetAreaWindowId(nFrame)), "110", "75",
              "click", "1" },
            [&] { return !aSink.Of(DisplayEventKind::MouseButtonUp).empty(); });
    EXPECT_EQ(aSink.Of(DisplayEventKind::MouseButtonUp)[0].aPos, Point(110, 75));
}

TEST_F(X11BackendTest, WindowManagerCloseIsReportedAndFrameStays)
{
    FrameId nFrame = ShowFrame("Closing", Size(40, 40));
    ASSERT_TRUE(SendDeleteWindow(pServer->GetDisplayName(), pBackend->GetShellWindowId(nFrame)));
    ASSERT_TRUE(WaitUntil([&] { return !aSink.Of(DisplayEventKind::Close).empty(); }));
    EXPECT_EQ(aSink.Of(DisplayEventKind::Close)[0].nFrame, nFrame);
    EXPECT_NE(pBackend->GetShellWindowId(nFrame), 0u);
    pBackend->DestroyFrame(nFrame);
    // Destroying a frame a second time must do nothing; its window id then reads 0.
    pBackend->DestroyFrame(nFrame);
    EXPECT_EQ(pBackend->GetShellWindowId(nFrame), 0u);
}

TEST_F(X11BackendTest, WakeUpEndsAnEndlessWait)
{
    // Called before the wait begins, so the wake-up has to be remembered; otherwise the wait of -1
    // would never return.
    pBackend->WakeUp();
    EXPECT_FALSE(pBackend->WaitForEvents(-1));
    EXPECT_FALSE(pBackend->WaitForEvents(0));
}

TEST_F(X11BackendTest, FrameIdsAreNotReusedAcrossBackends)
{
    FrameId nFirst = pBackend->CreateFrame(Size(10, 10), "One", 0);
    // The first backend is gone before the second exists, so the ids must differ even without a
    // live frame to avoid. pBackend is null from here on, and the fixture's helpers cannot be
    // used.
    pBackend.reset();
    std::unique_ptr<X11Display> pDisplay = X11Display::Open(pServer->GetDisplayName().c_str());
    ASSERT_TRUE(pDisplay);
    X11Backend aSecond(std::move(pDisplay));
    FrameId nSecond = aSecond.CreateFrame(Size(10, 10), "Two", 0);
    EXPECT_NE(nSecond, 0u);
    EXPECT_NE(nSecond, nFirst);
}

} // namespace
