// Scrolling and drop-down lists as the user meets them: the wheel, dragging a thumb, and a
// one-line list that opens its entries in a floating list.

#include <qel/app.hxx>
#include <qel/dialog.hxx>
#include <qel/headless.hxx>
#include <qel/loop.hxx>
#include <qel/lstbox.hxx>
#include <qel/scrollbar.hxx>
#include <qel/timer.hxx>
#include <qel/window.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
class Lists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        SetTimerClock(&aClock);
        aFloatGuard.SetTimeout(60000);
        aFloatGuard.SetTimeoutHdl(LINK(this, Lists, CloseFloat));
        aWin.SetSizePixel(Size(300, 200));
        aList.SetPosSizePixel(Point(10, 10), Size(120, 100));
        for (int i = 0; i < 30; ++i)
            aList.InsertEntry(String("entry ") + String(int32_t(i)));
        aList.SetSelectHdl(LINK(this, Lists, Selected));
        aList.Show();
        aWin.Show();
        Drain();
    }
    void TearDown() override
    {
        aFloatGuard.Stop();
        SetTimerClock(nullptr);
        SetDisplayBackend(nullptr);
    }

    void Post(DisplayEvent e, Window& rWin, const Point& rAt)
    {
        e.nFrame = rWin.GetTopLevel()->GetFrameId();
        e.aPos = rWin.OutputToScreenPixel(rAt);
        aBackend.PostEvent(e);
    }
    void Mouse(DisplayEventKind eKind, Window& rWin, const Point& rAt)
    {
        DisplayEvent e;
        e.eKind = eKind;
        e.nButtons = MOUSE_LEFT;
        Post(e, rWin, rAt);
    }
    void Press(Window& rWin, const Point& rAt) { Mouse(DisplayEventKind::MouseButtonDown, rWin, rAt); Drain(); }
    void Release(Window& rWin, const Point& rAt) { Mouse(DisplayEventKind::MouseButtonUp, rWin, rAt); Drain(); }
    void Click(Window& rWin, const Point& rAt) { Press(rWin, rAt); Release(rWin, rAt); }
    // A move with the left button held (a drag) or with no button.
    void Move(Window& rWin, const Point& rAt, bool bHeld = true)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::MouseMove;
        e.nButtons = bHeld ? MOUSE_LEFT : 0;
        Post(e, rWin, rAt);
        Drain();
    }
    void Wheel(Window& rWin, int16_t nDelta, uint16_t nModifier = 0, bool bSideways = false)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::Wheel;
        e.nWheelDelta = nDelta;
        e.bWheelHorizontal = bSideways;
        e.nModifier = nModifier;
        Post(e, rWin, Point(5, 5));
        Drain();
    }
    void Key(uint16_t nCode, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::KeyInput;
        e.nFrame = aWin.GetFrameId();
        e.nKeyCode = nCode;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
        Drain();
    }
    void Drain()
    {
        while (EventLoop::ProcessOnce(false))
        {
        }
    }
    // Once the loop runs a floating list, sends it these keys; should they go astray, the
    // guard closes the list a virtual minute later so that the test fails instead of hanging.
    void KeysToFloat(std::vector<uint16_t> aKeys)
    {
        EventLoop::PostCall([this, aKeys] {
            Window* pFloat = WindowSystem::GetModal();
            ASSERT_NE(pFloat, nullptr);
            for (uint16_t nKey : aKeys)
            {
                DisplayEvent e;
                e.eKind = DisplayEventKind::KeyInput;
                e.nFrame = pFloat->GetFrameId();
                e.nKeyCode = nKey;
                aBackend.PostEvent(e);
            }
            aFloatGuard.Start();
        });
    }
    // Makes the list a drop-down one showing entry 2.
    void MakeDropDown()
    {
        aList.SetStyle(aList.GetStyle() | WB_DROPDOWN);
        aList.SetSizePixel(Size(120, 26));
        aList.SelectEntryPos(2);
        aList.GrabFocus();
        Drain();
    }
    DECLARE_LINK(CloseFloat, Timer*);
    DECLARE_LINK(Selected, ListBox*);

    HeadlessBackend aBackend;
    VirtualTimerClock aClock;
    Application aApp;
    Timer aFloatGuard;
    WorkWindow aWin{nullptr};
    ListBox aList{&aWin};
    int nSelected = 0;
};

IMPLEMENT_LINK(Lists, CloseFloat, Timer*, )
{
    ADD_FAILURE() << "the floating list did not end from the keys sent to it";
    if (Window* pFloat = WindowSystem::GetModal())
        pFloat->Close();
    return 0;
}

IMPLEMENT_LINK(Lists, Selected, ListBox*, )
{
    ++nSelected;
    return 0;
}

TEST(ScrollBarGeometry, ThumbStandsForTheShownPart)
{
    struct Case
    {
        int32_t nTrack;
        int64_t nRange, nVisible, nPos;
        int32_t nThumbStart, nThumbLength;
        bool bScrollable;
    } aCases[] = {
        {100, 40, 10, 0, 0, 25, true},       // a quarter shown, at the start
        {100, 40, 10, 30, 75, 25, true},     // at the end
        {100, 40, 10, 15, 37, 25, true},     // half way
        {100, 40, 10, 99, 75, 25, true},     // past the end: clamped
        {100, 40, 10, -5, 0, 25, true},      // before the start: clamped
        {100, 100000, 10, 0, 0, 8, true},    // never thinner than a grip
        {100, 10, 40, 0, 0, 100, false},     // everything shows: the thumb fills the track
        {0, 40, 10, 5, 0, 0, true},          // no track at all
    };
    for (const Case& c : aCases)
    {
        ScrollBarGeometry aBar(c.nTrack, c.nRange, c.nVisible, c.nPos);
        EXPECT_EQ(aBar.GetThumbStart(), c.nThumbStart) << c.nRange << "/" << c.nPos;
        EXPECT_EQ(aBar.GetThumbLength(), c.nThumbLength) << c.nRange << "/" << c.nPos;
        EXPECT_EQ(aBar.IsScrollable(), c.bScrollable) << c.nRange << "/" << c.nPos;
    }
}

TEST(ScrollBarGeometry, ADraggedThumbGivesThePositionItStandsFor)
{
    ScrollBarGeometry aBar(100, 40, 10, 10);   // thumb at 25..49
    EXPECT_EQ(aBar.HitTest(24), ScrollBarGeometry::Part::PageBack);
    EXPECT_EQ(aBar.HitTest(25), ScrollBarGeometry::Part::Thumb);
    EXPECT_EQ(aBar.HitTest(49), ScrollBarGeometry::Part::Thumb);
    EXPECT_EQ(aBar.HitTest(50), ScrollBarGeometry::Part::PageForward);
    // Every position comes back from where its thumb is drawn.
    for (int64_t nPos = 0; nPos <= 30; ++nPos)
        EXPECT_EQ(aBar.GetPosForThumbStart(ScrollBarGeometry(100, 40, 10, nPos).GetThumbStart()), nPos);

    ScrollThumbDrag aDrag;
    aDrag.Start(30, aBar);                  // held 5 pixels into the thumb
    EXPECT_EQ(aDrag.GetPos(30, aBar), 10);  // not moved: the position stays
    EXPECT_EQ(aDrag.GetPos(55, aBar), 20);
    EXPECT_EQ(aDrag.GetPos(500, aBar), 30); // dragged past the end
    EXPECT_EQ(aDrag.GetPos(-500, aBar), 0);
}

TEST_F(Lists, TheWheelScrollsWithoutSelecting)
{
    aList.SelectEntryPos(1);
    Wheel(aList, 1);
    EXPECT_EQ(aList.GetTopEntry(), 3);
    Wheel(aList, 1);
    EXPECT_EQ(aList.GetTopEntry(), 6);
    Wheel(aList, -1);
    EXPECT_EQ(aList.GetTopEntry(), 3);
    for (int i = 0; i < 20; ++i)
        Wheel(aList, 1);
    EXPECT_EQ(aList.GetTopEntry(), 30 - aList.GetVisibleLineCount());
    for (int i = 0; i < 20; ++i)
        Wheel(aList, -1);
    EXPECT_EQ(aList.GetTopEntry(), 0);
    EXPECT_EQ(aList.GetSelectEntryPos(), 1);
    EXPECT_EQ(nSelected, 0);

    // Sideways (a tilt, or Shift with the wheel) is nothing a list scrolls.
    Wheel(aList, 1, KEY_SHIFT);
    Wheel(aList, 1, 0, true);
    EXPECT_EQ(aList.GetTopEntry(), 0);
    // A disabled list takes none.
    aList.Disable();
    Wheel(aList, 1);
    EXPECT_EQ(aList.GetTopEntry(), 0);
}

TEST_F(Lists, TheThumbFollowsTheMouseWhileItIsDragged)
{
    Size s = aList.GetOutputSizePixel();
    int32_t x = s.Width() - 5;
    int32_t nTrackTop = 14, nTrack = s.Height() - 28;   // between the arrow boxes
    uint16_t nMaxTop = uint16_t(30 - aList.GetVisibleLineCount());
    ScrollBarGeometry aBar(nTrack, 30, aList.GetVisibleLineCount(), 0);
    Point aGrip(x, nTrackTop + aBar.GetThumbLength() / 2);

    Press(aList, aGrip);
    EXPECT_EQ(aList.GetTopEntry(), 0) << "a press on the thumb does not page";
    Move(aList, Point(x, aGrip.Y() + (nTrack - aBar.GetThumbLength()) / 2));
    EXPECT_NEAR(aList.GetTopEntry(), nMaxTop / 2, 1);
    Move(aList, Point(x, 1000));            // far below the list: still dragging, at the end
    EXPECT_EQ(aList.GetTopEntry(), nMaxTop);
    Release(aList, Point(x, 1000));
    Move(aList, aGrip, false);
    EXPECT_EQ(aList.GetTopEntry(), nMaxTop) << "moves after the release scroll nothing";
    EXPECT_EQ(aList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);

    // A press in the track above the thumb pages back.
    Click(aList, Point(x, nTrackTop + 2));
    EXPECT_EQ(aList.GetTopEntry(), nMaxTop - aList.GetVisibleLineCount());
    EXPECT_EQ(nSelected, 0);
}

TEST_F(Lists, ADropDownListShowsItsChoiceAndTellsOfIt)
{
    MakeDropDown();
    EXPECT_EQ(aList.GetVisibleLineCount(), 1);
    uint32_t nShowing2 = 0;
    auto Ink = [this] {
        // The dark pixels of the text area: they change with the entry shown.
        aWin.Update();
        uint32_t n = 0;
        for (int32_t y = 2; y < 24; ++y)
            for (int32_t x = 2; x < 100; ++x)
                n = n * 31 + aList.GetPixelRGB(x, y);
        return n;
    };
    nShowing2 = Ink();

    struct Case
    {
        const char* pHow;
        std::vector<uint16_t> aFloatKeys;
        std::function<void()> aOpen;
        uint16_t nExpected;
        int nSelectCalls;
    } aCases[] = {
        {"Alt+Down, then Down and Return", {KEY_DOWN, KEY_RETURN}, [this] { Key(KEY_DOWN, KEY_MOD2); }, 3, 1},
        {"F4, then Up twice", {KEY_UP, KEY_UP, KEY_RETURN}, [this] { Key(KEY_F1 + 3); }, 0, 1},
        {"a click on the box", {KEY_DOWN, KEY_RETURN}, [this] { Click(aList, Point(20, 13)); }, 3, 1},
        {"a click on its button, the shown one again", {KEY_RETURN}, [this] { Click(aList, Point(113, 13)); }, 2, 1},
        {"Escape", {KEY_DOWN, KEY_ESCAPE}, [this] { Key(KEY_F1 + 3); }, 2, 0},
    };
    for (Case& c : aCases)
    {
        aList.SelectEntryPos(2);
        nSelected = 0;
        KeysToFloat(c.aFloatKeys);
        c.aOpen();
        aFloatGuard.Stop();
        EXPECT_EQ(WindowSystem::GetModal(), nullptr) << c.pHow;
        EXPECT_EQ(aList.GetSelectEntryPos(), c.nExpected) << c.pHow;
        EXPECT_EQ(nSelected, c.nSelectCalls) << c.pHow;
    }

    // The choosing by keys in the box itself.
    aList.SelectEntryPos(2);
    nSelected = 0;
    Key(KEY_DOWN);
    EXPECT_EQ(aList.GetSelectEntryPos(), 3);
    EXPECT_EQ(nSelected, 1);
    EXPECT_NE(Ink(), nShowing2) << "the box shows the new entry";
    Key(KEY_HOME);
    Key(KEY_UP);   // already first: nothing changes, nothing is told
    EXPECT_EQ(aList.GetSelectEntryPos(), 0);
    EXPECT_EQ(nSelected, 2);

    // By program: shown, but no handler runs; the wheel does not change the choice.
    aList.SelectEntryPos(2);
    EXPECT_EQ(Ink(), nShowing2);
    Wheel(aList, 1);
    EXPECT_EQ(aList.GetSelectEntryPos(), 2);
    EXPECT_EQ(nSelected, 2);

    // Disabled or empty, it opens nothing.
    aList.Disable();
    aList.DropDown();
    aList.Enable();
    aList.Clear();
    aList.DropDown();
    EXPECT_EQ(nSelected, 2);
}
}
