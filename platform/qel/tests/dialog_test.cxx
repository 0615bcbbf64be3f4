/*
 * Tests dialogs, controls, message boxes, resources and application windows of the toolkit against
 * a headless display. The fixture installs the display, the timer clock and the resource manager
 * as global settings before each of its tests and withdraws them afterwards. Input takes two
 * paths: a test calls Click or Type on a control directly, or it posts display events that wait
 * until the event loop delivers them. Execute returns only once the dialog has ended, so a test
 * registers a DialogScript handler beforehand, and that handler drives the dialog from inside.
 */
#include <qel/app.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <qel/headless.hxx>
#include <qel/loop.hxx>
#include <qel/msgbox.hxx>
#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The globals point into this object. Windows local to a test body are destroyed before TearDown
// runs, and the members only after it, so no window outlives the display it was made on.
class Toolkit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        SetTimerClock(&aClock);
        pMgr.reset(ResMgr::CreateResMgr(String("qeltest312"), LANGUAGE_ENGLISH_US));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // manager.
        ASSERT_NE(pMgr, nullptr);
        // From here on a ResId that names no manager is looked up in this one. pMgr keeps the
        // ownership.
        Resource::SetResManager(pMgr.get());
    }
    void TearDown() override
    {
        // Handlers are global and most of them match by the number 32000; one left behind would
        // act on the dialog of a later test.
        DialogScript::Clear();
        // Withdrawn while pMgr still holds the manager, so the global pointer never dangles.
        Resource::SetResManager(nullptr);
        SetTimerClock(nullptr);
        SetDisplayBackend(nullptr);
    }

    // Sends input through the display as a user would produce it.
    void Click(Window& rWin, const Point& rAt = Point(2, 2))
    {
        // The events are only queued here. They take effect when the loop runs, within Execute or
        // through EventLoop::ProcessOnce.
        FrameId n = rWin.GetFrameId();
        // An event names a frame and a position but no control; finding the control under the
        // position is part of what is tested.
        Point p = rWin.OutputToScreenPixel(rAt);
        DisplayEvent e;
        e.nFrame = n;
        e.aPos = p;
        e.nButtons = MOUSE_LEFT;
        e.eKind = DisplayEventKind::MouseButtonDown;
        aBackend.PostEvent(e);
        // The same event serves for the release, so position, frame and nButtons stay as they were
        // for the press.
        e.eKind = DisplayEventKind::MouseButtonUp;
        aBackend.PostEvent(e);
    }
    // rTop only supplies the frame; the focus decides which control gets the key. Plain characters
    // are sent with nCode 0, as in Key(aDlg, 0, 'Z').
    void Key(Window& rTop, uint16_t nCode, char c = 0, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::KeyInput;
        e.nFrame = rTop.GetFrameId();
        e.nKeyCode = nCode;
        // Where char is signed, a byte above 0x7F would otherwise be widened as a negative number.
        e.nChar = static_cast<unsigned char>(c);
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
    }

    HeadlessBackend aBackend;
    VirtualTimerClock aClock;
    std::unique_ptr<ResMgr> pMgr;
};

// Built from dialog 32000 as a caller of the toolkit builds its dialogs: the children from
// plain ResIds of their numbers, shared across kinds.
class ResolutionDialog : public ModalDialog
{
public:
    // The base class opens the context of dialog 32000, and the plain ResIds of the members are
    // resolved inside it. The number 1 can recur because a lookup goes by kind as well: group box
    // 1, radio button 1 and edit 1 are different resources.
    explicit ResolutionDialog(Window* pParent)
        : ModalDialog(pParent, ResId(32000)), aGroup(this, ResId(1)), aSmall(this, ResId(1)), aMedium(this, ResId(2)),
          aLarge(this, ResId(3)), aOK(this, ResId(1)), aCancel(this, ResId(1)), aHelp(this, ResId(1)),
          aApply(this, ResId(1)), aKeep(this, ResId(1)), aName(this, ResId(1)), aLabel(this, ResId(1)),
          aPicture(this, ResId(1)), aUp(this, ResId(1)), aKey(ResId(256))
    {
        // Leaves the dialog's context once the last member has read from it. Without this, later
        // plain ResIds would still be looked up inside the dialog.
        Resource::GetResManager()->PopContext();
    }

    // Members are constructed in the order of declaration, whatever the initializer list says, so
    // keep both in the same order.
    GroupBox aGroup;
    RadioButton aSmall, aMedium, aLarge;
    OKButton aOK;
    CancelButton aCancel;
    HelpButton aHelp;
    PushButton aApply;
    CheckBox aKeep;
    Edit aName;
    FixedText aLabel;
    FixedBitmap aPicture;
    ImageButton aUp;
    String aKey;
};

class Counter
{
public:
    DECLARE_LINK(Count, void*);
    int n = 0;
};

// The last macro argument is the parameter's name, left empty because the handler ignores what it
// is passed.
IMPLEMENT_LINK(Counter, Count, void*, )
{
    ++n;
    return 0;
}
}

TEST_F(Toolkit, StringsAndPictures)
{
    EXPECT_EQ(String(ResId(100)), String("Plain text"));
    EXPECT_EQ(String(ResId(101)), String("Quote \" backslash \\ and \xe4"));
    // An unknown number gives an empty string instead of an error.
    EXPECT_EQ(String(ResId(999)), String());
    Bitmap aArrow(ResId(200, pMgr.get()));
    ASSERT_EQ(aArrow.GetSizePixel(), Size(4, 3));
    EXPECT_EQ(aArrow.GetPixelRGB(0, 0), 0xFF0000u);
    EXPECT_EQ(aArrow.GetPixelRGB(1, 0), 0x000000u);
    // This pixel takes the toolkit's dialog colour, so the expected value is looked up and not
    // written as a number.
    EXPECT_EQ(aArrow.GetPixelRGB(3, 0), GetColorNameRGB(COL_DIALOG));
    EXPECT_TRUE(!Bitmap(ResId(201)));   // the picture file is missing
    EXPECT_TRUE(!Bitmap(ResId(202)));   // no such resource

    // A request for Swiss German is served with the German text. The second manager is named in
    // the ResId, so the global English one stays in force.
    std::unique_ptr<ResMgr> pGerman(ResMgr::CreateResMgr(String("qeltest312"), LANGUAGE_GERMAN_SWISS));
    ASSERT_NE(pGerman, nullptr);
    EXPECT_EQ(String(ResId(100, pGerman.get())), String("Einfacher Text"));
    EXPECT_EQ(ResMgr::CreateResMgr(String("nosuchfile312"), LANGUAGE_ENGLISH_US), nullptr);
    EXPECT_EQ(ResMgr::CreateResMgr(String("../data/qeltest312"), LANGUAGE_ENGLISH_US), nullptr);
}

TEST_F(Toolkit, DialogFromResourceBuildsEveryKind)
{
    ResolutionDialog aDlg(nullptr);
    EXPECT_EQ(aDlg.GetText(), String("Resolution"));
    EXPECT_EQ(aDlg.GetSizePixel(), Size(240, 160));
    EXPECT_EQ(aDlg.GetStyle(), 0x124u);
    EXPECT_EQ(aDlg.aGroup.GetText(), String("Size"));
    EXPECT_EQ(aDlg.aMedium.GetPosPixel(), Point(14, 38));
    EXPECT_TRUE(aDlg.aMedium.IsChecked());
    EXPECT_FALSE(aDlg.aSmall.IsChecked());
    EXPECT_EQ(aDlg.aOK.GetText(), String("OK"));
    // The tilde of the resource text is still there when the text is read back.
    EXPECT_EQ(aDlg.aApply.GetText(), String("~Apply"));
    EXPECT_EQ(aDlg.aName.GetText(), String("abc"));
    EXPECT_EQ(aDlg.aName.GetMaxTextLen(), 5);
    EXPECT_EQ(aDlg.aPicture.GetBitmap().GetSizePixel(), Size(4, 3));
    EXPECT_EQ(aDlg.aUp.GetSymbol(), SYMBOL_ARROW_UP);
    EXPECT_EQ(aDlg.aKey, String("PCD-IMPORT-RESOLUTION"));
    EXPECT_TRUE(aDlg.aLabel.IsVisible());
    // The context is closed: a plain ResId finds the file's own resources again.
    EXPECT_EQ(String(ResId(100)), String("Plain text"));
}

TEST_F(Toolkit, MissingDialogResourceGivesDefaults)
{
    ModalDialog aDlg(nullptr, ResId(31999));
    OKButton aOK(&aDlg, ResId(1));
    // The context has to be popped even though the dialog's resource was not found.
    Resource::GetResManager()->PopContext();
    EXPECT_FALSE(aDlg.IsResourceFound());
    // No resource supplied this text; the button brings it along itself.
    EXPECT_EQ(aOK.GetText(), String("OK"));
    // The dialog keeps its number for script matching although nothing was found under it.
    DialogScript::OnDialog(31999, [](ModalDialog& r) { r.EndDialog(9); });
    EXPECT_EQ(aDlg.Execute(), 9);
}

TEST_F(Toolkit, OKAndCancelEndTheDialogUnlessTheyHaveHandlers)
{
    ResolutionDialog aDlg(nullptr);
    DialogScript::OnDialog(32000, [](ModalDialog& r) { static_cast<ResolutionDialog&>(r).aOK.Click(); });
    EXPECT_EQ(aDlg.Execute(), 1);
    // Without this the first handler would still be registered for the second run and click OK
    // there.
    DialogScript::Clear();
    DialogScript::OnDialog(32000, [](ModalDialog& r) { static_cast<ResolutionDialog&>(r).aCancel.Click(); });
    EXPECT_EQ(aDlg.Execute(), 0);

    Counter aCount;
    // A click handler takes the place of the button's default action: the click is counted, the
    // dialog keeps running, and only EndDialog(5) ends it.
    aDlg.aOK.SetClickHdl(LINK(&aCount, Counter, Count));
    DialogScript::Clear();
    DialogScript::OnDialog(32000, [&aCount](ModalDialog& r) {
        auto& d = static_cast<ResolutionDialog&>(r);
        d.aOK.Click();
        EXPECT_EQ(aCount.n, 1);
        EXPECT_TRUE(d.IsInExecute());
        d.EndDialog(5);
    });
    EXPECT_EQ(aDlg.Execute(), 5);
}

TEST_F(Toolkit, RadioButtonsAreExclusiveAndProgramChecksRunNoHandler)
{
    ResolutionDialog aDlg(nullptr);
    Counter aCount;
    aDlg.aSmall.SetClickHdl(LINK(&aCount, Counter, Count));
    aDlg.aKeep.SetClickHdl(LINK(&aCount, Counter, Count));
    aDlg.aSmall.Check();
    EXPECT_TRUE(aDlg.aSmall.IsChecked());
    // Medium was the button checked by the resource; checking Small from code releases it just as
    // a click would.
    EXPECT_FALSE(aDlg.aMedium.IsChecked());
    // Unchecking from code may leave the whole group without a checked button.
    aDlg.aSmall.Check(false);
    EXPECT_FALSE(aDlg.aSmall.IsChecked() || aDlg.aMedium.IsChecked() || aDlg.aLarge.IsChecked());
    aDlg.aKeep.Check();
    EXPECT_EQ(aCount.n, 0);

    aDlg.aLarge.Click();
    aDlg.aSmall.Click();
    EXPECT_TRUE(aDlg.aSmall.IsChecked());
    EXPECT_FALSE(aDlg.aLarge.IsChecked());
    aDlg.aKeep.Click();
    EXPECT_FALSE(aDlg.aKeep.IsChecked());
    // Two clicks reached a handler, on Small and on Keep. Large has none, and the calls to Check
    // before did not count.
    EXPECT_EQ(aCount.n, 2);
}

TEST_F(Toolkit, EditTypingRespectsMaxLengthAndReportsChanges)
{
    ResolutionDialog aDlg(nullptr);
    Counter aCount;
    aDlg.aName.SetModifyHdl(LINK(&aCount, Counter, Count));
    aDlg.aName.SetText(String("xy"));
    EXPECT_FALSE(aDlg.aName.IsModified());
    EXPECT_EQ(aCount.n, 0);
    // The resource limits the field to 5 bytes: after "xy" the characters 1, 2 and 3 fit and 4 is
    // dropped. The handler runs once for each character inserted, hence 3.
    aDlg.aName.Type(String("1234"));
    EXPECT_EQ(aDlg.aName.GetText(), String("xy123"));
    EXPECT_TRUE(aDlg.aName.IsModified());
    EXPECT_EQ(aCount.n, 3);
    aDlg.aName.SetText(String("toolongtext"));
    EXPECT_EQ(aDlg.aName.GetText(), String("toolo"));
}

TEST_F(Toolkit, MouseAndKeysThroughTheDisplay)
{
    ResolutionDialog aDlg(nullptr);
    Counter aApplied;
    aDlg.aApply.SetClickHdl(LINK(&aApplied, Counter, Count));
    // The handler ends nothing itself. It queues the whole sequence, the loop of Execute works
    // through it in order, and the final Return closes the dialog with OK's result.
    DialogScript::OnDialog(32000, [&](ModalDialog&) {
        Click(aDlg.aApply);                 // a mouse click on Apply
        Click(aDlg.aLarge);                 // selects Large
        Click(aDlg.aName, Point(120, 5));   // focus into the field, then type
        Key(aDlg, KEY_BACKSPACE, 0x08);
        Key(aDlg, 0, 'Z');
        Key(aDlg, KEY_TAB, '\t');           // on to the next control...
        Key(aDlg, KEY_SPACE, ' ');          // ...Space on a check box or button
        Key(aDlg, KEY_RETURN, '\r');        // the default button: OK
    });
    EXPECT_EQ(aDlg.Execute(), 1);
    EXPECT_EQ(aApplied.n, 1);
    EXPECT_TRUE(aDlg.aLarge.IsChecked());
    // The click at x 120 lies to the right of "abc" and puts the cursor at its end, so Backspace
    // takes the "c" and "Z" follows "ab".
    EXPECT_EQ(aDlg.aName.GetText(), String("abZ"));
}

TEST_F(Toolkit, EscapeAndWindowManagerCloseEndWithZero)
{
    ResolutionDialog aDlg(nullptr);
    DialogScript::OnDialog(32000, [&](ModalDialog&) { Key(aDlg, KEY_ESCAPE, 0x1B); });
    EXPECT_EQ(aDlg.Execute(), 0);
    DialogScript::Clear();
    DialogScript::OnDialog(32000, [&](ModalDialog& r) {
        DisplayEvent e;
        e.eKind = DisplayEventKind::Close;
        e.nFrame = r.GetFrameId();
        aBackend.PostEvent(e);
    });
    EXPECT_EQ(aDlg.Execute(), 0);
}

TEST_F(Toolkit, InputBehindAModalDialogIsIgnored)
{
    WorkWindow aMain(nullptr);
    aMain.SetSizePixel(Size(200, 100));
    PushButton aBehind(&aMain, 0);
    aBehind.SetPosSizePixel(Point(0, 0), Size(50, 20));
    aBehind.Show();
    Counter aCount;
    aBehind.SetClickHdl(LINK(&aCount, Counter, Count));
    aMain.Show();
    ModalDialog aDlg(&aMain, 0);
    // This dialog has no resource number to match, so the handler finds it by address.
    DialogScript::AddHandler([&](ModalDialog& r) { return &r == &aDlg; },
                             [&](ModalDialog& r) {
                                 Click(aBehind);
                                 // Gives the loop a turn while the dialog is still modal; after
                                 // EndDialog the click would no longer meet a modal dialog.
                                 EventLoop::ProcessOnce(false);
                                 r.EndDialog(1);
                             });
    EXPECT_EQ(aDlg.Execute(), 1);
    EXPECT_EQ(aCount.n, 0);
}

TEST_F(Toolkit, DialogAppearsWithItsControlsPainted)
{
    ResolutionDialog aDlg(nullptr);
    DialogScript::OnDialog(32000, [&](ModalDialog& r) {
        EXPECT_TRUE(aBackend.IsFrameVisible(r.GetFrameId()));
        EXPECT_EQ(aBackend.GetFrameTitle(r.GetFrameId()), "Resolution");
        r.EndDialog(2);
    });
    EXPECT_EQ(aDlg.Execute(), 2);
    // The frame and its last presented pixels can still be read after Execute, though the frame is
    // hidden by then.
    FrameId n = aDlg.GetFrameId();
    // The OK button's black frame and its face, as presented to the display.
    EXPECT_EQ(aBackend.GetPresentedPixel(n, 150, 8), 0x000000u);
    // The button starts at (150, 8), so this looks at (190, 28), away from its frame.
    EXPECT_EQ(aBackend.GetPresentedPixel(n, 150 + 40, 8 + 20), GetColorNameRGB(COL_DIALOG));
    EXPECT_EQ(aBackend.GetPresentedPixel(n, 10, 120), GetColorNameRGB(COL_WINDOW));   // edit field
    EXPECT_FALSE(aBackend.IsFrameVisible(n));
}

TEST_F(Toolkit, MessageBoxesFromCodeAndResources)
{
    InfoBox aInfo(nullptr, String("Saved."));
    QueryBox aQuery(nullptr, ResId(15600));
    EXPECT_EQ(aQuery.GetMessText(), String("Delete the file?"));
    // GetButton gives null for a button the box does not have, and the lines below dereference the
    // result.
    ASSERT_NE(aQuery.GetButton(RET_YES), nullptr);
    EXPECT_EQ(aQuery.GetButton(RET_CANCEL), nullptr);
    EXPECT_TRUE(aQuery.GetButton(RET_NO)->GetStyle() & WB_DEFBUTTON);

    // Unscripted, the boxes run; a click on Yes answers 2.
    DialogScript::OnDialogOf<QueryBox>([](QueryBox& r) { r.GetButton(RET_YES)->Click(); });
    EXPECT_EQ(aQuery.Execute(), RET_YES);
    DialogScript::OnDialogOf<InfoBox>([](InfoBox& r) { r.GetButton(RET_OK)->Click(); });
    EXPECT_EQ(aInfo.Execute(), RET_OK);
    // The texts are recorded in the order the boxes ran, not the order they were built.
    EXPECT_EQ(DialogScript::GetMessBoxTexts(), (std::vector<std::string>{"Delete the file?", "Saved."}));

    // The handler that clicks Yes is still registered, yet the answer given here wins.
    DialogScript::OnMessBox([](MessBox&) { return RET_NO; });
    EXPECT_EQ(aQuery.Execute(), RET_NO);
}

namespace
{
class SizeWatcher : public WorkWindow
{
public:
    SizeWatcher() : WorkWindow(nullptr) {}
    void Resize() override { aSeen.push_back(GetOutputSizePixel()); }
    std::vector<Size> aSeen;
};
}

TEST_F(Toolkit, WindowManagerResizeAndCloseOfTheApplicationWindow)
{
    Application aApp;
    SizeWatcher aMain;
    aMain.SetSizePixel(Size(100, 80));
    aApp.SetAppWindow(&aMain);
    aMain.Show();
    FrameId n = aMain.GetFrameId();
    DisplayEvent e;
    e.nFrame = n;
    e.eKind = DisplayEventKind::Resize;
    e.aSize = Size(150, 90);
    // Both events are queued before Execute and handled in this order. Without the Close, Execute
    // would not return.
    aBackend.PostEvent(e);
    DisplayEvent c;
    c.nFrame = n;
    c.eKind = DisplayEventKind::Close;
    aBackend.PostEvent(c);
    aApp.Execute();   // ends because the window manager closed the application's window
    // Earlier size changes may have been recorded too, so only the last entry counts.
    EXPECT_EQ(aMain.aSeen.back(), Size(150, 90));
    // (149, 89) is the last pixel of the new 150 by 90 area and lay outside the old 100 by 80 one;
    // white shows that the added part was painted.
    EXPECT_EQ(aMain.GetBitmap(Point(149, 89), Size(1, 1)).GetPixelRGB(0, 0), 0xFFFFFFu);
    EXPECT_FALSE(aMain.IsVisible());
}

TEST_F(Toolkit, ApplicationResourceManagerUsesItsLanguage)
{
    Application aApp;
    aApp.SetAppInternational(International(LANGUAGE_GERMAN));
    std::unique_ptr<ResMgr> pGerman(aApp.CreateResManager(String("qeltest")));
    ASSERT_NE(pGerman, nullptr);
    EXPECT_EQ(String(ResId(100, pGerman.get())), String("Einfacher Text"));
    // There is no French text, so the manager is still created and falls back to the English one.
    aApp.SetAppInternational(International(LANGUAGE_FRENCH));
    std::unique_ptr<ResMgr> pFallback(aApp.CreateResManager(String("qeltest")));
    ASSERT_NE(pFallback, nullptr);
    EXPECT_EQ(String(ResId(100, pFallback.get())), String("Plain text"));
}

// A FIFO where a resource file or a picture is expected is refused at once: reading it would
// wait for a writer for ever.
TEST(Resources, FifosAreNoFiles)
{
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char aTemplate[] = "/tmp/qelfifo.XXXXXX";
    ASSERT_NE(mkdtemp(aTemplate), nullptr);
    const std::string aDir = aTemplate;
    ASSERT_EQ(mkfifo((aDir + "/pipe.res").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((aDir + "/pipe.xpm").c_str(), 0600), 0);
    EXPECT_EQ(ResMgr::CreateResMgrFromFile(aDir + "/pipe.res"), nullptr);
    // The manager itself is created, as the text is valid; the pipe is met only when the bitmap is
    // loaded, which then comes out empty.
    std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgrFromText("bitmap 300 \"pipe.xpm\"\n", aDir));
    ASSERT_NE(pMgr, nullptr);
    EXPECT_TRUE(!Bitmap(ResId(300, pMgr.get())));
    // rmdir removes only an empty directory, so both pipes go first.
    unlink((aDir + "/pipe.res").c_str());
    unlink((aDir + "/pipe.xpm").c_str());
    rmdir(aDir.c_str());
}
