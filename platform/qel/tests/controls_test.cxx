/*
 * Drives the toolkit's list boxes, menus, buttons, fields and status bar on a headless display:
 * tests queue display events on a backend object and let the event loop deliver them. The fixture
 * installs its own backend, timer clock and resources for the toolkit before each test and
 * withdraws them afterwards. A test acts either by program, calling a control's methods, or as the
 * user, posting presses and keys; counting handler calls tells the two apart. Menus and drop-downs
 * run a loop inside the call that opens them, so their answer, a script or a posted call, must be
 * arranged beforehand. Results are read from the controls' state or from their pixels.
 */
#include <qel/app.hxx>
#include <qel/combobox.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/field.hxx>
#include <qel/fixed.hxx>
#include <qel/headless.hxx>
#include <qel/loop.hxx>
#include <qel/lstbox.hxx>
#include <qel/menu.hxx>
#include <qel/menubtn.hxx>
#include <qel/morebtn.hxx>
#include <qel/resmgr.hxx>
#include <qel/status.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Owns what the toolkit reaches through global pointers. SetUp hands out the addresses of these
// members and TearDown withdraws them while the members still exist, so a test's windows must be
// locals that die before TearDown runs.
class Controls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        SetTimerClock(&aClock);
        pMgr.reset(ResMgr::CreateResMgr(String("qelctrl312"), LANGUAGE_ENGLISH_US));
        // A fatal failure here skips the test's body, but TearDown still runs, so it has to cope
        // with a set-up that stopped half way.
        ASSERT_NE(pMgr, nullptr);
        Resource::SetResManager(pMgr.get());
        // Decides how the date and time fields write and read their text, whatever the language of
        // the resources: the date 20261218 shows as "18.12.2026", and hundredths follow a comma.
        aApp.SetAppInternational(International(LANGUAGE_GERMAN));
        // Counted in milliseconds on the virtual clock, so a list that hangs costs no real minute
        // of waiting.
        aFloatGuard.SetTimeout(60000);
        aFloatGuard.SetTimeoutHdl(LINK(this, Controls, CloseFloat));
    }
    void TearDown() override
    {
        // The tests start the guard but do not stop it, so it may still be pending here. It has to
        // end before its clock is withdrawn below.
        aFloatGuard.Stop();
        // Scripts left behind by OnPopup would answer the menus of the next test, including those
        // that are meant to run a real floating list.
        MenuScript::Clear();
        DialogScript::Clear();
        Resource::SetResManager(nullptr);
        SetTimerClock(nullptr);
        SetDisplayBackend(nullptr);
    }

    // Only queues the event; nothing reacts until a loop runs. rPos is in screen pixels, not those
    // of a window, and the button is the left one for a press and a release alike.
    void Post(DisplayEventKind eKind, FrameId nFrame, const Point& rPos, uint16_t nClicks = 1, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = eKind;
        e.nFrame = nFrame;
        e.aPos = rPos;
        e.nButtons = MOUSE_LEFT;
        e.nClicks = nClicks;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
    }
    // A click as the display reports it, at a point of rWin, then the loop handles it.
    void Click(Window& rWin, const Point& rAt, uint16_t nClicks = 1, uint16_t nModifier = 0)
    {
        // Events carry screen positions, while tests think in the pixels of the control, so the
        // point is converted here. The frame is that of the window around the control, and finding
        // the control under the point is left to the toolkit, as for a real click.
        Point p = rWin.OutputToScreenPixel(rAt);
        // A double click is a single press and release that carry the count 2, not two pairs of
        // events. The modifier goes with both halves.
        Post(DisplayEventKind::MouseButtonDown, rWin.GetFrameId(), p, nClicks, nModifier);
        Post(DisplayEventKind::MouseButtonUp, rWin.GetFrameId(), p, nClicks, nModifier);
        Drain();
    }
    // Queues a key for a frame without running the loop. Use it from inside a call that a menu's
    // loop is running; use Key elsewhere, which also waits for the result.
    void PostKey(FrameId nFrame, uint16_t nCode, char c = 0, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::KeyInput;
        e.nFrame = nFrame;
        e.nKeyCode = nCode;
        // Through unsigned char, so that a character above 127 does not become a negative number
        // where char is signed, and then a wrong, large code.
        e.nChar = static_cast<unsigned char>(c);
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
    }
    // The key is addressed to the top window's frame and goes on to whichever control has the
    // focus, so a test must see to the focus first.
    void Key(Window& rTop, uint16_t nCode, char c = 0, uint16_t nModifier = 0)
    {
        PostKey(rTop.GetFrameId(), nCode, c, nModifier);
        Drain();
    }
    void Drain()
    {
        // False asks the loop not to wait for input, so this ends once nothing is left to handle.
        // A handler that opens a menu keeps this call from returning until the menu is closed.
        while (EventLoop::ProcessOnce(false))
        {
        }
    }
    // Once the loop runs a floating list (a menu, a drop-down), sends it these keys. Should
    // they go astray, the guard closes the list a virtual minute later, so that the test fails
    // instead of waiting for ever.
    void KeysToFloat(std::vector<uint16_t> aKeys)
    {
        // Call this before opening the list: the opening call does not return until the list ends,
        // so the keys can only be sent from a call its own loop picks up. The keys are captured by
        // copy because the lambda runs after this function has returned.
        EventLoop::PostCall([this, aKeys] {
            Window* pFloat = WindowSystem::GetModal();
            // Fails and leaves the lambda alone, not the test, so the code after the opening call
            // still runs.
            ASSERT_NE(pFloat, nullptr);
            for (uint16_t nKey : aKeys)
                PostKey(pFloat->GetFrameId(), nKey);
            aFloatGuard.Start();
        });
    }
    // Ends a list that the posted input failed to end.
    DECLARE_LINK(CloseFloat, Timer*);

    // Members are destroyed from the last to the first, so the guard timer goes before the clock
    // and the backend it was used with.
    HeadlessBackend aBackend;
    VirtualTimerClock aClock;
    std::unique_ptr<ResMgr> pMgr;
    Application aApp;
    Timer aFloatGuard;
};

IMPLEMENT_LINK(Controls, CloseFloat, Timer*, )
{
    // A non-fatal failure, so that the list is still closed below. Closing counts as giving up,
    // and the blocked opening call then returns to the test with nothing chosen.
    ADD_FAILURE() << "the floating list did not end from the keys sent to it";
    // The list may have ended just before the guard fired, in which case there is nothing modal to
    // close.
    if (Window* pFloat = WindowSystem::GetModal())
        pFloat->Close();
    return 0;
}

// A dialog built wholly from resources, with one control of nearly every kind under test. Its
// members are public so that the tests can reach them directly.
class GroupsDialog : public ModalDialog
{
public:
    explicit GroupsDialog(Window* pParent)
        : ModalDialog(pParent, ResId(33000)), aFields(this, ResId(46)), aColumns(this, ResId(115)),
          aSection(this, ResId(11)), aClose(this, ResId(11)), aSettings(this, ResId(22)), aMore(this, ResId(23)),
          aDate(this, ResId(49)), aTime(this, ResId(50)), aEmpty(this, ResId(60))
    {
        // The dialog's resource has to stay current while the members above look up their own ids
        // in it, so it is released only here, after the last of them. A control added to the class
        // belongs in the initializer list, before this call.
        Resource::GetResManager()->PopContext();
    }

    ListBox aFields;
    MultiListBox aColumns;
    ComboBox aSection;
    CancelButton aClose;
    MenuButton aSettings;
    MoreButton aMore;
    DateField aDate;
    TimeField aTime;
    ListBox aEmpty;
};

// Counts handler calls and remembers the argument of the last one.
class Recorder
{
public:
    DECLARE_LINK(Record, void*);
    int n = 0;
    void* pLast = nullptr;
};

// Taking void* lets one recorder stand behind handlers that pass a list box, a button, a field or
// a menu. The pointer is kept only to be compared, not to be used as an object.
IMPLEMENT_LINK(Recorder, Record, void*, p)
{
    ++n;
    pLast = p;
    return 0;
}

// Checks that a menu's handler runs while Execute has not yet returned.
class Watcher
{
public:
    // The two pointers refer to locals of the test, which must outlive the menu that holds the
    // link.
    DECLARE_LINK(Selected, Menu*);
    bool* pReturned;
    uint16_t* pSeen;
};

IMPLEMENT_LINK(Watcher, Selected, Menu*, pMenu)
{
    // The test raises the flag right after Execute, so a handler that ran late, from the loop for
    // instance, would find it true and fail here.
    EXPECT_FALSE(*pReturned);
    *pSeen = pMenu->GetCurItemId();
    return 0;
}

// Copies the texts in list order, so that a whole list can be compared in one step and a failure
// prints all of it.
std::vector<String> Entries(const ListBox& r)
{
    std::vector<String> a;
    for (uint16_t i = 0; i < r.GetEntryCount(); ++i)
        a.push_back(r.GetEntry(i));
    return a;
}
}

TEST_F(Controls, ResourcesBuildEveryKind)
{
    GroupsDialog aDlg(nullptr);
    // The comparison covers order as well as content; the selection that came with the resource is
    // checked next, with position 1 standing for "Title".
    EXPECT_EQ(Entries(aDlg.aFields), (std::vector<String>{String("None"), String("Title"), String("Date")}));
    EXPECT_EQ(aDlg.aFields.GetSelectEntryPos(), 1);
    EXPECT_EQ(aDlg.aFields.GetPosPixel(), Point(8, 8));
    EXPECT_EQ(aDlg.aColumns.GetSelectEntryCount(), 2);
    // The combo box and the cancel button share id 11: each finds its own statement.
    EXPECT_EQ(aDlg.aSection.GetText(), String("Work"));
    EXPECT_EQ(aDlg.aSection.GetEntryCount(), 2);
    EXPECT_EQ(aDlg.aSection.GetPosPixel(), Point(8, 76));
    EXPECT_EQ(aDlg.aClose.GetPosPixel(), Point(230, 220));
    PopupMenu* pMenu = aDlg.aSettings.GetPopupMenu();
    ASSERT_NE(pMenu, nullptr);
    ASSERT_EQ(pMenu->GetItemCount(), 4);
    // A separator has a position like any item but the id 0, so it counts towards the four items
    // above.
    EXPECT_EQ(pMenu->GetItemId(2), 0);   // the separator
    EXPECT_EQ(pMenu->GetItemText(11), String("~Filter"));
    EXPECT_FALSE(pMenu->IsItemEnabled(12));
    EXPECT_TRUE(aDlg.aMore.GetState());
    EXPECT_EQ(aDlg.aDate.GetDate(), Date(20261218));
    EXPECT_EQ(aDlg.aDate.GetText(), String("18.12.2026"));
    EXPECT_EQ(aDlg.aTime.GetFormat(), TIMEF_SEC);
    // The value also holds hundredths that this format leaves out; the time field's own test looks
    // at them.
    EXPECT_EQ(aDlg.aTime.GetText(), String("21:05:30"));
    EXPECT_EQ(aDlg.aTime.GetPosPixel(), Point(130, 140));
    EXPECT_TRUE(aDlg.aTime.IsVisible());
    EXPECT_EQ(aDlg.aEmpty.GetEntryCount(), 0);
    // A list without entries answers "not found" rather than position 0, which would name an entry
    // that does not exist.
    EXPECT_EQ(aDlg.aEmpty.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
}

TEST_F(Controls, ListBoxEntriesKeepPositionsAndSelection)
{
    ListBox aList(nullptr);
    // Each row builds on the list left by the one before. "b" goes into an empty list at 0; "d"
    // asks for 5 but only one entry exists, so it lands at 1; "a" at 0 pushes both along; "c" at 2
    // then falls between "b" and "d", giving a, b, c, d.
    struct Case
    {
        const char* pText;
        uint16_t nAsked, nGot;
    } aCases[] = {{"b", LISTBOX_APPEND, 0}, {"d", 5, 1}, {"a", 0, 0}, {"c", 2, 2}};
    for (const Case& c : aCases)
        EXPECT_EQ(aList.InsertEntry(String(c.pText), c.nAsked), c.nGot) << c.pText;
    EXPECT_EQ(Entries(aList), (std::vector<String>{String("a"), String("b"), String("c"), String("d")}));
    EXPECT_EQ(aList.GetEntryPos(String("c")), 2);
    EXPECT_EQ(aList.GetEntryPos(String("C")), LISTBOX_ENTRY_NOTFOUND);   // exact, not by case
    EXPECT_EQ(aList.GetEntryPos(String("")), LISTBOX_ENTRY_NOTFOUND);
    // Four entries have positions 0 to 3, so 4 is the first one past the end and answers an empty
    // text.
    EXPECT_EQ(aList.GetEntry(4), String());

    aList.SelectEntry(String("c"));
    aList.InsertEntry(String("0"), 0);   // the selection moves with its entry
    EXPECT_EQ(aList.GetSelectEntry(), String("c"));
    EXPECT_EQ(aList.GetSelectEntryPos(), 3);
    aList.RemoveEntry(String("zz"));      // absent: nothing happens
    aList.RemoveEntry(uint16_t(99));
    EXPECT_EQ(aList.GetEntryCount(), 5);
    // Takes out the "0" inserted above, so the selected "c" moves back from 3 to 2 and stays
    // selected.
    aList.RemoveEntry(uint16_t(0));
    EXPECT_EQ(aList.GetSelectEntryPos(), 2);
    aList.RemoveEntry(String("c"));       // the selected entry goes: nothing is selected
    EXPECT_EQ(aList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(aList.GetSelectEntry(), String());

    aList.SelectEntryPos(1);
    aList.SelectEntryPos(7);              // past the end: no selection
    EXPECT_EQ(aList.GetSelectEntryCount(), 0);
    // Selects again first, because the call before left nothing selected; only then does it show
    // that false takes a selection away.
    aList.SelectEntryPos(1);
    aList.SelectEntryPos(1, false);
    EXPECT_EQ(aList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    aList.Clear();
    EXPECT_EQ(aList.GetEntryCount(), 0);
    // Clear leaves no old positions behind: asking for 3 in the emptied list gives 0.
    EXPECT_EQ(aList.InsertEntry(String("x"), 3), 0);
}

TEST_F(Controls, ListBoxHandlersRunOnlyForTheUser)
{
    GroupsDialog aDlg(nullptr);
    ListBox& rList = aDlg.aFields;
    Recorder aSelect, aDouble;
    rList.SetSelectHdl(LINK(&aSelect, Recorder, Record));
    rList.SetDoubleClickHdl(LINK(&aDouble, Recorder, Record));
    EXPECT_EQ(rList.GetSelectHdl(), LINK(&aSelect, Recorder, Record));
    rList.SelectEntryPos(2);
    rList.SelectEntry(String("None"));
    rList.SetNoSelection();
    EXPECT_EQ(aSelect.n, 0);
    // Select and DoubleClick are what the control calls for user input. Calling them directly runs
    // the handlers without any change of the selection, which is empty at this point.
    rList.Select();
    rList.DoubleClick();
    EXPECT_EQ(aSelect.n, 1);
    EXPECT_EQ(aSelect.pLast, &rList);
    EXPECT_EQ(aDouble.n, 1);

    aDlg.Show();
    // A line is the text's height plus 2, and the first one starts below a border of 1 pixel. Line
    // n therefore begins at 1 + n * nLine, and the extra 3 puts a click inside it instead of on
    // its edge.
    int32_t nLine = rList.GetTextHeight() + 2;
    Click(rList, Point(20, 1 + 2 * nLine + 3));   // the third line
    EXPECT_EQ(rList.GetSelectEntryPos(), 2);
    EXPECT_EQ(aSelect.n, 2);
    Click(rList, Point(20, 1 + 2 * nLine + 3));   // no change, no call
    EXPECT_EQ(aSelect.n, 2);
    // The selection moves from the third line to the first, so this one click calls both handlers:
    // the select count goes from 2 to 3 and the double-click count from 1 to 2.
    Click(rList, Point(20, 4), 2);                // a double click on the first line
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);
    EXPECT_EQ(aSelect.n, 3);
    EXPECT_EQ(aDouble.n, 2);
    Click(rList, Point(20, 58));                  // below the last entry: nothing
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);

    // From position 0, Down goes to 1 and End to 2, which makes two calls; the second End changes
    // nothing and adds none. That takes the count from 3 to 5.
    Key(aDlg, KEY_DOWN);
    Key(aDlg, KEY_END);
    Key(aDlg, KEY_END);   // already there: no call
    EXPECT_EQ(rList.GetSelectEntryPos(), 2);
    EXPECT_EQ(aSelect.n, 5);
    Key(aDlg, KEY_HOME);
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);
    EXPECT_EQ(aSelect.n, 6);

    // A disabled list takes no input.
    rList.Disable();
    Click(rList, Point(20, 1 + nLine + 3));
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);
}

TEST_F(Controls, MultiListBoxSelectsManyByMouseAndKeys)
{
    GroupsDialog aDlg(nullptr);
    MultiListBox& rList = aDlg.aColumns;
    // The resource selects the first and third entries. The index given to GetSelectEntry and
    // GetSelectEntryPos counts the selected entries, not the lines: 1 means the second selected
    // one, "c", and 2 is already past the end.
    EXPECT_TRUE(rList.IsEntryPosSelected(0));
    EXPECT_FALSE(rList.IsEntryPosSelected(1));
    EXPECT_EQ(rList.GetSelectEntry(1), String("c"));
    EXPECT_EQ(rList.GetSelectEntryPos(2), LISTBOX_ENTRY_NOTFOUND);
    rList.SelectEntryPos(1);
    // Unlike the single-selection list, where a position past the end clears the selection, this
    // one keeps what it has, so the three entries stay selected.
    rList.SelectEntryPos(9);   // past the end changes nothing here
    EXPECT_EQ(rList.GetSelectEntryCount(), 3);

    Recorder aSelect;
    rList.SetSelectHdl(LINK(&aSelect, Recorder, Record));
    aDlg.Show();
    int32_t nLine = rList.GetTextHeight() + 2;
    auto Line = [nLine](int n) { return Point(20, 1 + n * nLine + 3); };
    Click(rList, Line(1));                 // a plain click: that one only
    EXPECT_EQ(rList.GetSelectEntryCount(), 1);
    Click(rList, Line(2), 1, KEY_MOD1);    // Control adds...
    EXPECT_EQ(rList.GetSelectEntryCount(), 2);
    Click(rList, Line(1), 1, KEY_MOD1);    // ...and takes away
    EXPECT_FALSE(rList.IsEntryPosSelected(1));
    Click(rList, Line(0), 1, KEY_SHIFT);   // Shift: the range from the last click
    EXPECT_EQ(rList.GetSelectEntryCount(), 2);
    EXPECT_TRUE(rList.IsEntryPosSelected(0) && rList.IsEntryPosSelected(1));
    EXPECT_FALSE(rList.IsEntryPosSelected(2));
    Key(aDlg, KEY_SPACE, ' ');             // Space toggles the entry with the focus
    EXPECT_FALSE(rList.IsEntryPosSelected(0));
    EXPECT_EQ(aSelect.n, 5);
}

TEST_F(Controls, ListBoxScrollsToWhatTheUserReaches)
{
    GroupsDialog aDlg(nullptr);
    ListBox& rList = aDlg.aEmpty;   // 40 pixels high: two lines
    for (int i = 0; i < 10; ++i)
        rList.InsertEntry(String(int32_t(i)));
    // Depends on the height of the font, so the expectations below are worked out from it. With
    // two visible lines, End puts 8 at the top and Page Up selects 7.
    uint16_t nVisible = rList.GetVisibleLineCount();
    ASSERT_LT(nVisible, 10);
    aDlg.Show();
    rList.GrabFocus();
    Key(aDlg, KEY_END);
    EXPECT_EQ(rList.GetSelectEntryPos(), 9);
    EXPECT_EQ(rList.GetTopEntry(), 10 - nVisible);
    Key(aDlg, KEY_PAGEUP);
    EXPECT_EQ(rList.GetSelectEntryPos(), 9 - nVisible);
    rList.SelectEntryPos(0);   // by program, too, the selection is brought into view
    EXPECT_EQ(rList.GetTopEntry(), 0);
    // The down box of the scroll strip at the bottom right.
    Size s = rList.GetOutputSizePixel();
    // The strip scrolls the view without touching the selection, so the selected entry 0 may end
    // up out of sight.
    Click(rList, Point(s.Width() - 5, s.Height() - 4));
    EXPECT_EQ(rList.GetTopEntry(), 1);
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);
    // Clamped to the last position that still fills the list: with ten entries and two visible
    // lines, 8.
    rList.SetTopEntry(500);
    EXPECT_EQ(rList.GetTopEntry(), 10 - nVisible);
}

// Each test's display is a new backend, often at the address of the one before it; input must
// still reach the windows of the new one.
TEST_F(Controls, ANewBackendInThePlaceOfTheLastOneGetsTheInput)
{
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        // Assigning keeps the address that SetUp registered and renews only the content, so the
        // toolkit cannot tell the displays apart by their pointers. The second round replaces a
        // backend that has already had frames; the dialog of the first is gone by then because it
        // lives inside the loop's body.
        aBackend = HeadlessBackend();
        GroupsDialog aDlg(nullptr);
        aDlg.Show();
        aDlg.aFields.GrabFocus();
        Key(aDlg, KEY_END);
        EXPECT_EQ(aDlg.aFields.GetSelectEntryPos(), 2) << "round " << nRound;
    }
}

TEST_F(Controls, ListBoxPaintsTheSelectionHighlighted)
{
    GroupsDialog aDlg(nullptr);
    aDlg.Show();
    // Pixels are read from what has been painted, so the pending painting has to be done first.
    aDlg.Update();
    ListBox& rList = aDlg.aFields;   // "Title" selected
    int32_t nLine = rList.GetTextHeight() + 2;
    uint32_t nHighlight = GetColorNameRGB(COL_HIGHLIGHT);
    // Close to the right edge, past the end of the text, so that the background of the line is
    // read and not a letter. The next check reads the first line in the same column, which is not
    // selected.
    EXPECT_EQ(rList.GetPixelRGB(rList.GetOutputSizePixel().Width() - 4, 1 + nLine + 1), nHighlight);
    EXPECT_EQ(rList.GetPixelRGB(rList.GetOutputSizePixel().Width() - 4, 2), GetColorNameRGB(COL_WINDOW));
    EXPECT_EQ(rList.GetPixelRGB(0, 0), GetColorNameRGB(COL_BLACK));
}

// A disabled control shows it: its ink (text, mark, symbol, picture) goes grey.
TEST_F(Controls, DisabledControlsAreDrawnGreyed)
{
    WorkWindow aWin(nullptr);
    aWin.SetSizePixel(Size(400, 300));
    Bitmap aPicture(Size(16, 16), 24);   // red and black stripes
    // Columns 0 to 3 and 8 to 11 are black, 4 to 7 and 12 to 15 red. The greyed picture is sampled
    // by these numbers further down, so change them together.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            aPicture.SetPixelValue(x, y, (x / 4) % 2 ? 0xFF0000 : 0x000000);

    PushButton aPush(&aWin);
    aPush.SetText(String("Start"));
    ImageButton aPictured(&aWin);
    aPictured.SetBitmap(aPicture);
    ImageButton aArrow(&aWin);
    aArrow.SetSymbol(SYMBOL_ARROW_UP);
    CheckBox aCheck(&aWin);
    aCheck.SetText(String("Fill"));
    aCheck.Check(true);
    RadioButton aRadio(&aWin);
    aRadio.SetText(String("Level"));
    aRadio.Check(true);
    Edit aEdit(&aWin);
    aEdit.SetText(String("typed"));
    ListBox aList(&aWin);
    aList.InsertEntry(String("first"));
    aList.InsertEntry(String("second"));
    ComboBox aCombo(&aWin);
    aCombo.SetText(String("chosen"));
    MenuButton aMenu(&aWin);
    aMenu.SetText(String("Menu"));
    MoreButton aMore(&aWin);
    aMore.SetText(String("More"));
    FixedText aLabel(&aWin);
    aLabel.SetText(String("Label"));
    GroupBox aGroup(&aWin);
    aGroup.SetText(String("Group"));
    FixedBitmap aFixedPicture(&aWin);
    aFixedPicture.SetBitmap(aPicture);

    struct Case
    {
        const char* pName;
        Window& rControl;
    } aCases[] = {{"push button", aPush}, {"image button", aPictured}, {"symbol button", aArrow},
                  {"check box", aCheck},  {"radio button", aRadio},    {"edit", aEdit},
                  {"list box", aList},    {"combo box", aCombo},       {"menu button", aMenu},
                  {"more button", aMore}, {"fixed text", aLabel},      {"group box", aGroup},
                  {"fixed bitmap", aFixedPicture}};
    // Thirteen rows of 22 pixels from 4 on: the last one starts at 268 and ends before 288, inside
    // the 300 pixels of the window. A few more rows would need a taller window.
    int32_t nY = 4;
    for (Case& c : aCases)
    {
        c.rControl.SetPosSizePixel(Point(4, nY), Size(90, 20));
        c.rControl.Show();
        nY += 22;
    }
    aWin.Show();
    aWin.Update();

    // Reads the whole control, row by row, so that two readings can be compared as plain vectors.
    auto Pixels = [](const Window& r) {
        std::vector<uint32_t> a;
        Size s = r.GetOutputSizePixel();
        for (int32_t y = 0; y < s.Height(); ++y)
            for (int32_t x = 0; x < s.Width(); ++x)
                a.push_back(r.GetPixelRGB(x, y));
        return a;
    };
    auto Count = [](const std::vector<uint32_t>& a, uint32_t nRGB) { return std::count(a.begin(), a.end(), nRGB); };
    for (Case& c : aCases)
    {
        std::vector<uint32_t> aEnabled = Pixels(c.rControl);
        c.rControl.Disable();
        aWin.Update();
        std::vector<uint32_t> aDisabled = Pixels(c.rControl);
        EXPECT_NE(aEnabled, aDisabled) << c.pName;
        // A mere difference would also hold for a control that got darker. The pure black and red
        // pixels must become fewer, which also requires the enabled control to have had some.
        EXPECT_LT(Count(aDisabled, 0x000000) + Count(aDisabled, 0xFF0000),
                  Count(aEnabled, 0x000000) + Count(aEnabled, 0xFF0000))
            << c.pName;
    }
    // The pictures keep their stripes, in greys.
    for (Window* p : {static_cast<Window*>(&aPictured), static_cast<Window*>(&aFixedPicture)})
    {
        // The button centres its 16 by 16 picture in 90 by 20 pixels: (90 - 16) / 2 = 37 and (20 -
        // 16) / 2 = 2. The fixed bitmap draws from its corner. One pixel further in lies in the
        // first black stripe, five in the first red one.
        Point aAt = p == &aPictured ? Point(37, 2) : Point(0, 0);
        uint32_t nDark = p->GetPixelRGB(aAt.X() + 1, aAt.Y() + 1), nLight = p->GetPixelRGB(aAt.X() + 5, aAt.Y() + 1);
        EXPECT_NE(nDark, nLight);
        // Grey means that the red, green and blue bytes are equal.
        for (uint32_t n : {nDark, nLight})
            EXPECT_TRUE((n >> 16) == ((n >> 8) & 0xFF) && (n >> 16) == (n & 0xFF)) << std::hex << n;
    }
}

// Squeezed to nothing or to a sliver, every control still paints inside itself.
TEST_F(Controls, ControlsPaintAtAnySize)
{
    GroupsDialog aDlg(nullptr);
    StatusBar aBar(&aDlg);
    aBar.InsertItem(1, 500);
    aBar.SetItemText(1, String("wider than the bar"));
    aBar.SetText(String("text"));
    aBar.Show();
    // More entries than fit, so that the list also has to draw its scroll strip in these sizes.
    for (int i = 0; i < 20; ++i)
        aDlg.aEmpty.InsertEntry(String("entry"));
    Window* aControls[] = {&aDlg.aFields, &aDlg.aColumns, &aDlg.aSection, &aDlg.aSettings, &aDlg.aMore,
                           &aDlg.aDate,   &aDlg.aTime,    &aDlg.aEmpty,   &aBar};
    aDlg.Show();
    for (Size aSize : {Size(0, 0), Size(1, 1), Size(2, 40), Size(40, 2), Size(15, 15), Size(3, 300)})
    {
        for (Window* p : aControls)
        {
            p->SetPosPixel(Point(300, 250));   // partly outside the dialog, too
            p->SetSizePixel(aSize);
            p->GrabFocus();
        }
        aDlg.Update();
    }
    // This point lay inside the first list, at (8, 8), before it was moved away. It must show the
    // dialog's own background again, with no remains of the list and nothing drawn there by a
    // squeezed control.
    EXPECT_EQ(aDlg.GetPixelRGB(10, 10), GetColorNameRGB(COL_DIALOG));
}

TEST_F(Controls, PopupMenuRunsItsHandlerBeforeExecuteReturns)
{
    PopupMenu aMenu(ResId(15600));
    ASSERT_EQ(aMenu.GetItemCount(), 4);
    EXPECT_EQ(aMenu.GetItemPos(21), 1);
    EXPECT_EQ(aMenu.GetItemPos(99), MENU_ITEM_NOTFOUND);
    bool bReturned = false;
    uint16_t nSeen = 0;
    Watcher aWatcher{&bReturned, &nSeen};
    aMenu.SetSelectHdl(LINK(&aWatcher, Watcher, Selected));

    Point aAsked;
    // The script answers in place of the floating list, with an item's id and not its position,
    // and stays in force for later calls of Execute until another one replaces it.
    MenuScript::OnPopup([&aAsked](PopupMenu&, Window*, const Point& rPos) {
        aAsked = rPos;
        return uint16_t(21);
    });
    EXPECT_EQ(aMenu.Execute(Point(30, 40)), 21);
    bReturned = true;
    EXPECT_EQ(nSeen, 21);
    EXPECT_EQ(aMenu.GetCurItemId(), 21);
    EXPECT_EQ(aAsked, Point(30, 40));
    // The watcher fails whenever it runs with the flag raised, so it is lowered before the menu is
    // executed again.
    bReturned = false;

    // A disabled item, a separator or an unknown id cannot be chosen.
    nSeen = 0;
    // The choices are checked even when they come from a script. Execute answers 0, the handler is
    // not called, and the current id left at 21 by the run above is reset.
    for (uint16_t nId : {uint16_t(24), uint16_t(0), uint16_t(77)})
    {
        MenuScript::OnPopup([nId](PopupMenu&, Window*, const Point&) { return nId; });
        EXPECT_EQ(aMenu.Execute(Point()), 0) << nId;
        EXPECT_EQ(aMenu.GetCurItemId(), 0);
    }
    EXPECT_EQ(nSeen, 0);
    aMenu.EnableItem(24);
    MenuScript::OnPopup([](PopupMenu&, Window*, const Point&) { return uint16_t(24); });
    EXPECT_EQ(aMenu.Execute(Point()), 24);

    // A pushed handler stands in until it is popped.
    Recorder aPushed;
    aMenu.PushSelectHdl(LINK(&aPushed, Recorder, Record));
    // Uses the script set above, which still answers 24. While the pushed handler is in place the
    // watcher is not called; after the pop the same choice reaches the watcher and not the
    // recorder.
    aMenu.Execute(Point());
    EXPECT_EQ(aPushed.n, 1);
    aMenu.PopSelectHdl();
    nSeen = 0;
    aMenu.Execute(Point());
    EXPECT_EQ(aPushed.n, 1);
    EXPECT_EQ(nSeen, 24);
}


TEST_F(Controls, PopupMenuTakesKeysAndTheMouseInItsOwnFrame)
{
    // No script is set here, so Execute opens a real floating list. Nothing is marked at first,
    // which is why the first Down lands on the first item instead of the second.
    PopupMenu aMenu(ResId(15600));
    // Down twice passes the separator's neighbour: Delete, then Information.
    KeysToFloat({KEY_DOWN, KEY_DOWN, KEY_RETURN});
    EXPECT_EQ(aMenu.Execute(nullptr, Point()), 21);
    // The disabled Print item is skipped: Down, Down, Down wraps to Delete.
    KeysToFloat({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RETURN});
    EXPECT_EQ(aMenu.Execute(nullptr, Point()), 20);
    KeysToFloat({KEY_DOWN, KEY_ESCAPE});
    EXPECT_EQ(aMenu.Execute(nullptr, Point()), 0);
    EXPECT_EQ(aMenu.GetCurItemId(), 0);
    // A release of the button over the first item chooses it.
    EventLoop::PostCall([this] {
        Window* pFloat = WindowSystem::GetModal();
        ASSERT_NE(pFloat, nullptr);
        // The list is opened at the screen's origin, so this screen position falls within its
        // first item.
        Post(DisplayEventKind::MouseButtonDown, pFloat->GetFrameId(), Point(15, 5));
        Post(DisplayEventKind::MouseButtonUp, pFloat->GetFrameId(), Point(15, 5));
        aFloatGuard.Start();
    });
    EXPECT_EQ(aMenu.Execute(nullptr, Point()), 20);
    EXPECT_EQ(aBackend.GetFrameCount(), 0u);   // each list's frame is gone again
}

// A window owned by another has a frame and a raster of its own: repainting the owner never
// draws it into the owner's raster.
TEST_F(Controls, AnOwnedWindowIsNotDrawnIntoItsOwner)
{
    Dialog aOwner(nullptr, 0);
    aOwner.SetSizePixel(Size(200, 100));
    aOwner.Show();
    // Having a parent does not make a work window a part of the parent's picture, unlike the
    // controls in the other tests.
    WorkWindow aOwned(&aOwner);
    aOwned.SetSizePixel(Size(50, 40));
    aOwned.Show();
    aOwner.Invalidate();
    aOwner.Update();
    EXPECT_EQ(aOwner.GetPixelRGB(10, 10), GetColorNameRGB(COL_DIALOG));
    EXPECT_EQ(aOwned.GetPixelRGB(10, 10), GetColorNameRGB(COL_WHITE));
}

// A window whose first press runs a menu, as a list's context menu does; the call runs from
// the menu's loop.
class MenuOnPress : public Window
{
public:
    explicit MenuOnPress(Window* pParent) : Window(pParent) {}
    void MouseButtonDown(const MouseEvent& rEvent) override
    {
        // Only the first press opens the menu; later ones are just counted, so that a click sent
        // here by mistake shows in nPresses.
        if (nPresses++ > 0)
            return;
        // Posted before Execute, which blocks until the menu has ended. aWhileShown therefore has
        // to be set before the first press.
        EventLoop::PostCall(aWhileShown);
        PopupMenu(ResId(15600)).Execute(this, rEvent.GetPosPixel());
    }
    int nPresses = 0;
    std::function<void()> aWhileShown;
};

// The menu's loop takes the release of the press that opened it; the next click still goes
// where it is aimed, not to the window pressed before.
TEST_F(Controls, AClickAfterAMenuOpenedByAPressReachesItsTarget)
{
    WorkWindow aTop(nullptr);
    aTop.SetSizePixel(Size(200, 100));
    MenuOnPress aList(&aTop);
    aList.SetPosSizePixel(Point(0, 0), Size(100, 100));
    aList.Show();
    PushButton aButton(&aTop);
    aButton.SetPosSizePixel(Point(120, 10), Size(60, 24));
    aButton.Show();
    Recorder aClicks;
    aButton.SetClickHdl(LINK(&aClicks, Recorder, Record));
    aTop.Show();
    const Point aAt = aList.OutputToScreenPixel(Point(10, 10));
    aList.aWhileShown = [&] {
        // The release goes to the window that was pressed, not to the menu, as it would with the
        // button held down while the menu appears. Escape then closes the menu.
        Post(DisplayEventKind::MouseButtonUp, aTop.GetFrameId(), aAt);
        PostKey(WindowSystem::GetModal()->GetFrameId(), KEY_ESCAPE);
        aFloatGuard.Start();
    };
    // A press without its release: the release must come only while the menu is shown, and Drain
    // returns when the menu has closed.
    Post(DisplayEventKind::MouseButtonDown, aTop.GetFrameId(), aAt);
    Drain();
    Click(aButton, Point(10, 10));
    // Still 1, so the second press did not go to the list; the button got it and reported one
    // click.
    EXPECT_EQ(aList.nPresses, 1);
    EXPECT_EQ(aClicks.n, 1);
}

// A floating list never has the keyboard focus: the keys typed in its owner's window are its
// keys, and a press there gives it up.
TEST_F(Controls, APopupMenuTakesItsOwnersKeysAndAPressThereGivesItUp)
{
    WorkWindow aTop(nullptr);
    aTop.SetSizePixel(Size(200, 100));
    aTop.Show();
    PopupMenu aMenu(ResId(15600));
    EventLoop::PostCall([&] {
        // Addressed to the owner's frame, not the list's. Down marks the first item and Return
        // takes it, which gives 20.
        PostKey(aTop.GetFrameId(), KEY_DOWN);
        PostKey(aTop.GetFrameId(), KEY_RETURN);
        aFloatGuard.Start();
    });
    EXPECT_EQ(aMenu.Execute(&aTop, Point(10, 10)), 20);
    EventLoop::PostCall([&] {
        // Well away from the menu opened at (10, 10), so the press counts as giving up and Execute
        // answers 0.
        Post(DisplayEventKind::MouseButtonDown, aTop.GetFrameId(), Point(150, 80));
        Post(DisplayEventKind::MouseButtonUp, aTop.GetFrameId(), Point(150, 80));
        aFloatGuard.Start();
    });
    EXPECT_EQ(aMenu.Execute(&aTop, Point(10, 10)), 0);
    // The one that remains is the frame of aTop.
    EXPECT_EQ(aBackend.GetFrameCount(), 1u);   // the list's frame is gone
}

TEST_F(Controls, MenuButtonReportsTheChosenItem)
{
    GroupsDialog aDlg(nullptr);
    Recorder aSelect;
    aDlg.aSettings.SetSelectHdl(LINK(&aSelect, Recorder, Record));
    Window* pAskedFor = nullptr;
    Point aAskedAt;
    MenuScript::OnPopup([&](PopupMenu&, Window* pWindow, const Point& rPos) {
        // The position is relative to the window handed over with it, here the button itself, so
        // it does not depend on where the dialog stands.
        pAskedFor = pWindow;
        aAskedAt = rPos;
        return uint16_t(11);
    });
    aDlg.Show();
    Click(aDlg.aSettings, Point(10, 10));
    EXPECT_EQ(pAskedFor, &aDlg.aSettings);
    EXPECT_EQ(aAskedAt, Point(0, 24));   // under the button
    EXPECT_EQ(aDlg.aSettings.GetCurItemId(), 11);
    EXPECT_EQ(aSelect.n, 1);
    // The recorder keeps a bare address, so the cast picks the Button part of the object, which is
    // what the handler is given.
    EXPECT_EQ(aSelect.pLast, static_cast<Button*>(&aDlg.aSettings));

    aDlg.aSettings.GetPopupMenu()->EnableItem(11, false);
    // The script still answers 11, but that item is now disabled. The button drops its earlier
    // choice to 0 and does not call the handler.
    aDlg.aSettings.Click();
    EXPECT_EQ(aDlg.aSettings.GetCurItemId(), 0);
    EXPECT_EQ(aSelect.n, 1);

    PopupMenu aOther;
    aOther.InsertItem(11, String("Other"));
    aDlg.aSettings.SetPopupMenu(&aOther);
    aDlg.aSettings.Click();
    EXPECT_EQ(aSelect.n, 2);
    EXPECT_EQ(aOther.GetCurItemId(), 11);
    // The button goes back to the menu from its resource. This has to happen before the end of the
    // test, because aOther is declared after the dialog and so is destroyed first.
    aDlg.aSettings.SetPopupMenu(nullptr);
    EXPECT_EQ(aDlg.aSettings.GetPopupMenu()->GetItemCount(), 4);
}

TEST_F(Controls, MoreButtonTogglesItsWindows)
{
    GroupsDialog aDlg(nullptr);
    Recorder aClick;
    aDlg.aMore.SetClickHdl(LINK(&aClick, Recorder, Record));
    aDlg.aMore.AddWindow(&aDlg.aSection);
    aDlg.aMore.AddWindow(&aDlg.aDate);
    aDlg.aMore.AddWindow(&aDlg.aDate);   // once is enough
    aDlg.aMore.Click();                   // on -> off
    EXPECT_FALSE(aDlg.aMore.GetState());
    EXPECT_FALSE(aDlg.aSection.IsVisible());
    EXPECT_FALSE(aDlg.aDate.IsVisible());
    // The dialog is not shown yet, so IsVisible tells a control's own state and not whether it can
    // be seen on the screen.
    EXPECT_TRUE(aDlg.aTime.IsVisible());
    aDlg.Show();
    Click(aDlg.aMore, Point(10, 10));     // off -> on, by the mouse
    EXPECT_TRUE(aDlg.aSection.IsVisible());
    EXPECT_TRUE(aDlg.aDate.IsVisible());
    EXPECT_EQ(aClick.n, 2);
    // One removal is enough although the field was added twice. Had it been kept twice, the next
    // click would still hide it.
    aDlg.aMore.RemoveWindow(&aDlg.aDate);
    aDlg.aMore.Click();
    EXPECT_FALSE(aDlg.aSection.IsVisible());
    EXPECT_TRUE(aDlg.aDate.IsVisible());
}

TEST_F(Controls, DateFieldReadsWhatTheUserTypes)
{
    GroupsDialog aDlg(nullptr);
    DateField& rField = aDlg.aDate;
    Recorder aModify;
    rField.SetModifyHdl(LINK(&aModify, Recorder, Record));
    rField.SetDate(Date(20250301));
    EXPECT_EQ(rField.GetText(), String("01.03.2025"));
    EXPECT_EQ(aModify.n, 0);

    aDlg.Show();
    rField.GrabFocus();
    // 2025 is not a leap year, so the day before 1 March is 28 February.
    Key(aDlg, KEY_DOWN);                  // a day back, across the month
    EXPECT_EQ(rField.GetDate(), Date(20250228));
    EXPECT_EQ(aModify.n, 1);
    rField.SetText(String());
    // Typing goes through the field like a user's keys, while SetText above only replaces the
    // text. A two-digit year is completed to a full one: 99 becomes 1999, and 9 further down
    // becomes 2009.
    rField.Type(String("24.12.99"));
    EXPECT_EQ(rField.GetDate(), Date(19991224));
    rField.Type(String("9"));             // "24.12.999": still a date, of the year 999
    EXPECT_EQ(rField.GetDate(), Date(9991224));
    Key(aDlg, KEY_BACKSPACE, 0x08);
    Key(aDlg, KEY_BACKSPACE, 0x08);       // "24.12.9": 2009
    Key(aDlg, KEY_BACKSPACE, 0x08);       // "24.12." is no date: the last one stays
    EXPECT_EQ(rField.GetText(), String("24.12."));
    EXPECT_EQ(rField.GetDate(), Date(20091224));
    rField.SetText(String("31.02.2026"));
    // SetText alone does not make the field read its text; Modify does. There is no 31 February,
    // so the earlier date stays.
    rField.Modify();
    EXPECT_EQ(rField.GetDate(), Date(20091224));
    aDlg.aTime.GrabFocus();               // leaving the field shows the value again
    EXPECT_EQ(rField.GetText(), String("24.12.2009"));

    // Order and separator come from the language: "24/12/2026" is a date in British English, but
    // would need a month 24 in American English. A fourth part, a year of five digits and 29
    // February outside a leap year are refused.
    struct Case
    {
        LanguageType eLanguage;
        const char* pText;
        bool bValid;
        uint32_t nDate;
    } aCases[] = {
        {LANGUAGE_ENGLISH_US, "12/24/2026", true, 20261224}, {LANGUAGE_ENGLISH_UK, "24/12/2026", true, 20261224},
        {LANGUAGE_GERMAN, "1.1.49", true, 20490101},         {LANGUAGE_GERMAN, "29.2.2024", true, 20240229},
        {LANGUAGE_GERMAN, "29.2.2025", false, 0},            {LANGUAGE_ENGLISH_US, "24/12/2026", false, 0},
        {LANGUAGE_GERMAN, "1.2.3.4", false, 0},              {LANGUAGE_GERMAN, "1.2.20261", false, 0},
    };
    for (const Case& c : aCases)
    {
        Date aDate(uint32_t(0));
        EXPECT_EQ(DateFormatter::ParseDate(String(c.pText), International(c.eLanguage), aDate), c.bValid) << c.pText;
        if (c.bValid)
        {
            EXPECT_EQ(aDate, Date(c.nDate)) << c.pText;
        }
    }
}

TEST_F(Controls, TimeFieldKeepsItsValueWhateverItShows)
{
    GroupsDialog aDlg(nullptr);
    TimeField& rField = aDlg.aTime;
    // Shown with seconds only, the hundredths stay in the value.
    EXPECT_EQ(rField.GetTime(), Time(int32_t(21053009)));
    rField.SetFormat(TIMEF_NONE);
    EXPECT_EQ(rField.GetText(), String("21:05"));
    rField.SetFormat(TIMEF_100TH_SEC);
    EXPECT_EQ(rField.GetText(), String("21:05:30,09"));
    EXPECT_EQ(rField.GetTime(), Time(int32_t(21053009)));

    Recorder aModify;
    rField.SetModifyHdl(LINK(&aModify, Recorder, Record));
    rField.SetFormat(TIMEF_SEC);
    rField.SetTime(Time(23, 59, 10, 5));
    EXPECT_EQ(aModify.n, 0);
    aDlg.Show();
    rField.GrabFocus();
    // 23:59:10 and a minute is 00:00:10: the hour wraps round, and the seconds and the hidden 5
    // hundredths are kept.
    Key(aDlg, KEY_UP);                    // a minute on, past midnight
    EXPECT_EQ(rField.GetTime(), Time(0, 0, 10, 5));
    EXPECT_EQ(rField.GetText(), String("00:00:10"));
    rField.SetText(String());
    rField.Type(String("7:45"));
    EXPECT_EQ(rField.GetTime(), Time(7, 45));
    rField.Type(String("9"));             // "7:459" is no time
    EXPECT_EQ(rField.GetTime(), Time(7, 45));
    // One call for the Up key, four for the characters of "7:45" and one for the "9". A change of
    // the text counts even when it cannot be read as a time, while SetText, SetTime and SetFormat
    // add nothing.
    EXPECT_EQ(aModify.n, 6);
    aDlg.aDate.GrabFocus();
    EXPECT_EQ(rField.GetText(), String("07:45:00"));

    // Both "." and "," lead to the hundredths, and the digits count as they stand: ",5" gives 5
    // hundredths and not 50. Hours end at 23 and minutes at 59, and a number alone is no time.
    struct Case
    {
        const char* pText;
        bool bValid;
        int32_t nTime;
    } aCases[] = {{"0:00", true, 0},          {"23:59:59.99", true, 23595999}, {"12:30:15,5", true, 12301505},
                  {"24:00", false, 0},        {"12:60", false, 0},             {"12", false, 0},
                  {"1:2:3:4:5", false, 0}};
    for (const Case& c : aCases)
    {
        // Starts at a value that none of the rows expects, so that the row with 0 passes only if
        // ParseTime has really stored its result.
        Time aTime(int32_t(-1));
        EXPECT_EQ(TimeFormatter::ParseTime(String(c.pText), aTime), c.bValid) << c.pText;
        if (c.bValid)
        {
            EXPECT_EQ(aTime.GetTime(), c.nTime) << c.pText;
        }
    }
}

TEST_F(Controls, ComboBoxOffersItsEntriesToTheField)
{
    GroupsDialog aDlg(nullptr);
    ComboBox& rBox = aDlg.aSection;
    // The entries are now Work, Archive and Home, so the box's text "Work" is at 0 and Down leads
    // to "Archive".
    EXPECT_EQ(rBox.InsertEntry(String("Archive"), 1), 1);
    EXPECT_EQ(rBox.InsertEntry(String("Last")), 3);
    rBox.RemoveEntry(String("Last"));
    rBox.RemoveEntry(String("absent"));
    EXPECT_EQ(rBox.GetEntryCount(), 3);
    EXPECT_EQ(rBox.GetEntryPos(String("Home")), 2);
    EXPECT_EQ(rBox.GetEntry(1), String("Archive"));

    Recorder aModify, aSelect;
    rBox.SetModifyHdl(LINK(&aModify, Recorder, Record));
    rBox.SetSelectHdl(LINK(&aSelect, Recorder, Record));
    aDlg.Show();
    rBox.GrabFocus();
    Key(aDlg, KEY_DOWN);                   // Work -> Archive
    EXPECT_EQ(rBox.GetText(), String("Archive"));
    EXPECT_TRUE(rBox.IsModified());
    EXPECT_EQ(aModify.n, 1);
    EXPECT_EQ(aSelect.n, 1);
    EXPECT_EQ(aSelect.pLast, &rBox);
    rBox.Type(String("s"));                // typing is an Edit's
    EXPECT_EQ(rBox.GetText(), String("Archives"));
    EXPECT_EQ(aSelect.n, 1);

    // The arrow box drops the list down; the third entry is taken.
    KeysToFloat({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RETURN});
    Size s = rBox.GetOutputSizePixel();
    Click(rBox, Point(s.Width() - 4, s.Height() / 2));
    EXPECT_EQ(rBox.GetText(), String("Home"));
    EXPECT_EQ(aSelect.n, 2);
    KeysToFloat({KEY_ESCAPE});
    // Giving up leaves the text as it is and does not call the select handler.
    rBox.DropDown();
    EXPECT_EQ(rBox.GetText(), String("Home"));
    EXPECT_EQ(aSelect.n, 2);
    rBox.Clear();
    EXPECT_EQ(rBox.GetEntryCount(), 0);
}

TEST_F(Controls, StatusBarLinesItsFieldsUpFromTheRight)
{
    WorkWindow aMain(nullptr);
    aMain.SetSizePixel(Size(400, 300));
    StatusBar aBar(&aMain, 5);
    EXPECT_EQ(aBar.GetStyle(), 5u);
    // Fields are given the width of their text, so the clock's width is measured with the bar's
    // own font, using a sample as long as the real text.
    uint32_t nClock = uint32_t(aBar.GetTextSize(String("::00:00:00"), 0, 0xFFFF).Width());
    ASSERT_GT(nClock, 20u);
    aBar.InsertItem(30082, 100, SIB_CENTER | SIB_IN, STATUSBAR_OFFSET, STATUSBAR_APPEND);
    // 10 is SIB_CENTER (2) and SIB_IN (8) together, and 0xFFFF is STATUSBAR_APPEND.
    aBar.InsertItem(5311, nClock, 10, 5, 0xFFFF);
    aBar.InsertItem(5311, 50);             // taken: refused
    aBar.InsertItem(0, 50);                // no id: refused
    // Position 1 puts it between the two fields already there, so the order from the left is
    // 30082, 30093, 5311.
    aBar.InsertItem(30093, 20, SIB_LEFT | SIB_FLAT, 5, 1);
    ASSERT_EQ(aBar.GetItemCount(), 3);
    EXPECT_EQ(aBar.GetItemId(1), 30093);
    EXPECT_EQ(aBar.GetItemBits(5311), 10);
    // The fields are lined up from the right edge, so the bar needs its width before their
    // rectangles are asked for.
    aBar.SetSizePixel(aBar.CalcWindowSizePixel());
    EXPECT_EQ(aBar.GetSizePixel().Width(), 400);
    aBar.SetPosPixel(Point(0, 300 - aBar.GetSizePixel().Height()));

    Rectangle aClock = aBar.GetItemRect(5311), aMark = aBar.GetItemRect(30093), aFirst = aBar.GetItemRect(30082);
    // Right is the last pixel inside the frame, so 397 leaves two pixels free in a bar of 400. The
    // frame is 4 pixels wider than the field's text width.
    EXPECT_EQ(aClock.Right(), 397);
    EXPECT_EQ(aClock.GetWidth(), int32_t(nClock) + 4);
    // The gap belongs to the field at its right: the clock's offset of 5 separates it from the
    // mark. With a text width of 60, the clock's frame would be 64 wide and run from 334 to 397,
    // and the mark would end at 328.
    EXPECT_EQ(aMark.Right(), aClock.Left() - 1 - 5);
    EXPECT_EQ(aFirst.Right(), aMark.Left() - 1 - 5);
    // The argument is an id, not a position. There is a field at position 1 but none with the id
    // 1, so the answer is empty.
    EXPECT_TRUE(aBar.GetItemRect(1).IsEmpty());

    aBar.SetItemText(5311, String("::21:05:30"));
    // A text for an unknown id is dropped and does not create a field.
    aBar.SetItemText(4711, String("nowhere"));
    EXPECT_EQ(aBar.GetItemText(5311), String("::21:05:30"));
    EXPECT_EQ(aBar.GetItemText(4711), String());

    aBar.Show();
    aMain.Show();
    aMain.Update();
    // The sunken frame's shadow at the top of the clock field, and ink inside it.
    EXPECT_EQ(aBar.GetPixelRGB(aClock.Left() + 3, aClock.Top()), GetColorNameRGB(COL_GRAY));
    bool bInk = false;
    // Stays one pixel inside the frame on each side, so that a line of the frame cannot pass for
    // text.
    for (int32_t x = aClock.Left() + 1; x < aClock.Right(); ++x)
        for (int32_t y = aClock.Top() + 1; y < aClock.Bottom(); ++y)
            bInk = bInk || aBar.GetPixelRGB(x, y) == GetColorNameRGB(COL_BLACK);
    EXPECT_TRUE(bInk);

    Recorder aClick;
    aBar.SetClickHdl(LINK(&aClick, Recorder, Record));
    Click(aBar, aFirst.TopLeft() + Point(3, 3));
    EXPECT_EQ(aBar.GetCurItemId(), 30082);
    EXPECT_EQ(aClick.n, 1);
    aBar.RemoveItem(30082);
    // Removing the current field resets the current id, so it does not go on naming a field that
    // is gone. The fields behind it move up by one, the clock from position 2 to 1.
    EXPECT_EQ(aBar.GetCurItemId(), 0);
    EXPECT_EQ(aBar.GetItemPos(5311), 1);
}
