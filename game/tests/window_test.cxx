/*
 * Drives the game's main window and its dialogs with GoogleTest, clicking buttons from code and
 * moving time forward through Clock().Advance. Answers to a dialog are registered with
 * DialogScript before the call that opens it, because StartGame, the game-over path and
 * StartTetris run their dialogs before they return. The fixture supplies those answers, a shortcut
 * to a lost game and a second resource manager for comparing pictures. Timer checks rest on two
 * intervals: a piece falls every 1500 ms at first, and every 50000 ms the fall interval shrinks to
 * nine tenths.
 */
#include <gtest/gtest.h>

#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>
#include "gametestenv.hxx"
#include "wobmain.hxx"

namespace
{
// An expected picture that fails to load counts as a mismatch; otherwise two empty bitmaps could
// compare equal and hide a missing resource.
bool SamePicture(const Bitmap& rShown, ResMgr* pMgr, uint16_t nId)
{
    const Bitmap aExpected{ResId(nId, pMgr)};
    return !aExpected.IsEmpty() && rShown.IsEqual(aExpected);
}

// Holds what the window tests share. Expected pictures come from a manager of the fixture's own,
// so a comparison does not depend on the one handed to the window under test.
class MainWinTest : public GameDirTest
{
protected:
    MainWinTest() : pCheckMgr(CreateGameResMgr()) {}
    ~MainWinTest() override { delete pCheckMgr; }

    // Answers the setup dialog with the level and drawing mode, by its own buttons.
    void ScriptSetup(int nLevel, bool bLinesOnly = false)
    {
        // Captures by value, because the handler runs later, when ScriptSetup has already
        // returned.
        DialogScript::OnDialogOf<WobSetupDialog>([nLevel, bLinesOnly](WobSetupDialog& r) {
            // The dialog opens on its last choice, so three clicks down reach level 1 from any
            // level; further clicks at the bottom change nothing. Level 3 then takes two clicks
            // up.
            for (int i = 0; i < 3; ++i)
                r.GetLowerButton().Click();
            for (int i = 1; i < nLevel; ++i)
                r.GetHigherButton().Click();
            // A click toggles the box, so it is clicked only when its state differs from the
            // wanted one.
            if (r.GetNoFillingBox().IsChecked() != bLinesOnly)
                r.GetNoFillingBox().Click();
            r.GetOKButton().Click();
        });
    }
    // nOpenMs: how long the game-over dialog stays open (the speed-up timer runs on meanwhile).
    void ScriptGameOver(uint64_t nOpenMs = 0)
    {
        // The count lets a test prove that the game ended exactly once. Advancing the clock in
        // here fires timers while the dialog is still open.
        DialogScript::OnDialogOf<WobGameOverDlg>([this, nOpenMs](WobGameOverDlg& r) {
            ++nGameOverDialogs;
            if (nOpenMs)
                Clock().Advance(nOpenMs);
            r.GetOKButton().Click();
        });
        // Gives the high-score entry a fixed name, which the game-over test looks up in the best
        // list.
        DialogScript::OnDialogOf<WobHighInputDlg>([](WobHighInputDlg& r) {
            r.GetNameField().Type(String("Ada"));
            r.GetOKButton().Click();
        });
    }
    // Lands the falling piece and blocks the spawn place, so that the next fall tick ends the game.
    static void BlockSpawn(WobStatusControler& rModel)
    {
        rModel.Drop();
        rModel.Forward();
        // Set last, once the dropped piece has left the top: z 12 is the height that the start
        // test expects a drop to leave.
        rModel.SetOccupied(2, 2, 12, true);
    }
    // Checks both directions: start and best list must be enabled and every other button disabled.
    // During a game it answers false, since start is disabled then.
    bool OnlyIdleButtonsEnabled(WobMainWin& rWin)
    {
        for (int i = 0; i < WobMainWin::BTN_COUNT; ++i)
        {
            const bool bIdle = i == WobMainWin::BTN_START || i == WobMainWin::BTN_BESTLIST;
            if (rWin.GetButton(i).IsEnabled() != bIdle)
                return false;
        }
        return true;
    }

    ResMgr* pCheckMgr;
    int nGameOverDialogs = 0;
};

TEST_F(MainWinTest, BuiltAfterTheIntroAndIdle)
{
    const uint64_t nStart = Clock().GetMilliseconds();
    // Building the window runs the whole intro, so the start time has to be read before this line.
    WobMainWin aWin(nullptr, CreateGameResMgr());
    EXPECT_EQ(8000u, Clock().GetMilliseconds() - nStart);   // the intro ran first
    EXPECT_EQ(Size(580, 490), aWin.GetOutputSizePixel());
    EXPECT_EQ(String("Punkte:0"), aWin.GetPointsText().GetText());
    // Level pictures have the ids 270 + level, so 271 is level 1; 270 itself is the drop button's
    // picture.
    EXPECT_TRUE(SamePicture(aWin.GetLevelPicture().GetBitmap(), pCheckMgr, 271));
    EXPECT_TRUE(SamePicture(aWin.GetButton(WobMainWin::BTN_DROP).GetBitmap(), pCheckMgr, 270));
    EXPECT_EQ(Point(475, 280), aWin.GetButton(WobMainWin::BTN_DROP).GetPosPixel());
    EXPECT_EQ(nullptr, aWin.GetPreview());
    EXPECT_TRUE(OnlyIdleButtonsEnabled(aWin));
    EXPECT_FALSE(aWin.GetFallTimer().IsActive());
    EXPECT_FALSE(aWin.GetSpeedTimer().IsActive());
    // Painting shows the empty preview box and the empty well.
    aWin.Paint(Rectangle(Point(0, 0), aWin.GetOutputSizePixel()));
    // Column 452 is the box's blue edge; the stop test samples the background from 453 on.
    EXPECT_EQ(GetColorNameRGB(COL_BLUE), aWin.GetPixelRGB(452, 180));
    EXPECT_EQ(GetColorNameRGB(COL_LIGHTGRAY), aWin.GetPixelRGB(490, 180));
    EXPECT_EQ(GetColorNameRGB(COL_LIGHTGRAY), aWin.GetPixelRGB(30, 200));
    EXPECT_EQ(GetColorNameRGB(COL_WHITE), aWin.GetPixelRGB(10, 200));
}

TEST_F(MainWinTest, IntroShowsTheSevenPiecesAndClosesItself)
{
    WobBaseWin aBase(nullptr, CreateGameResMgr());
    const uint64_t nStart = Clock().GetMilliseconds();
    // The constructor returns only after the intro has played, so the checks below see a finished
    // dialog with its timer stopped.
    WobStartupDlg aIntro(&aBase);
    EXPECT_EQ(8, aIntro.GetStepCount());
    EXPECT_FALSE(aIntro.IsStepTimerActive());
    EXPECT_FALSE(aIntro.IsInExecute());
    EXPECT_EQ(8000u, Clock().GetMilliseconds() - nStart);
}

TEST_F(MainWinTest, StartShowsLevelPieceAndPreview)
{
    WobMainWin aWin(nullptr, CreateGameResMgr());
    ScriptSetup(3);
    aWin.StartGame(nullptr);
    EXPECT_TRUE(SamePicture(aWin.GetLevelPicture().GetBitmap(), pCheckMgr, 273));
    EXPECT_EQ(WOB_LEVEL_3, aWin.GetModel().GetCurrentDifLevel());
    EXPECT_TRUE(aWin.GetModel().IsFalling());
    // Starting on level 3 already brings 30 points, so the text is not zero before any move.
    EXPECT_EQ(String("Punkte:30"), aWin.GetPointsText().GetText());
    ASSERT_NE(nullptr, aWin.GetPreview());
    EXPECT_FALSE(aWin.GetButton(WobMainWin::BTN_START).IsEnabled());
    EXPECT_TRUE(aWin.GetButton(WobMainWin::BTN_TURNSELFRIGHT).IsEnabled());
    EXPECT_TRUE(aWin.GetButton(WobMainWin::BTN_BESTLIST).IsEnabled());
    // The first interval is the same on level 3 as on level 1, where the fall test also sees one
    // step after 1500 ms.
    EXPECT_EQ(1500u, aWin.GetFallTimer().GetTimeout());
    EXPECT_TRUE(aWin.GetFallTimer().IsActive());
    EXPECT_TRUE(aWin.GetSpeedTimer().IsActive());

    // The buttons reach the model.
    const int nX = aWin.GetModel().GetPosition().x;
    aWin.GetButton(WobMainWin::BTN_LEFT).Click();
    EXPECT_EQ(nX - 1, aWin.GetModel().GetPosition().x);
    aWin.GetButton(WobMainWin::BTN_DROP).Click();
    EXPECT_LT(aWin.GetModel().GetPosition().z, 12);
}

TEST_F(MainWinTest, FallAndSpeedUpOnTheClock)
{
    WobMainWin aWin(nullptr, CreateGameResMgr());
    ScriptSetup(1);
    // A hundred seconds of unattended falling may fill the well, so the game-over dialogs need an
    // answer here too.
    ScriptGameOver();
    aWin.StartGame(nullptr);
    const int nZ = aWin.GetModel().GetPosition().z;
    Clock().Advance(1500);
    EXPECT_EQ(nZ - 1, aWin.GetModel().GetPosition().z);
    // Completes the first 50000 ms since the start, when the interval goes from 1500 to 1350; the
    // next 50000 ms take it to 1215.
    Clock().Advance(50000 - 1500);
    EXPECT_EQ(1350u, aWin.GetFallTimer().GetTimeout());
    Clock().Advance(50000);
    EXPECT_EQ(1215u, aWin.GetFallTimer().GetTimeout());
    aWin.StopGame(nullptr);
    EXPECT_FALSE(aWin.GetFallTimer().IsActive());
    EXPECT_FALSE(aWin.GetSpeedTimer().IsActive());
}

TEST_F(MainWinTest, GameOverEntersTheScoreAndGoesIdle)
{
    WobMainWin aWin(nullptr, CreateGameResMgr());
    ScriptSetup(2);
    // 60000 ms spans one speed-up at 50000 ms, so that timer fires while the dialog is open.
    ScriptGameOver(60000);
    aWin.StartGame(nullptr);
    BlockSpawn(aWin.GetModel());
    // Set after BlockSpawn, so that nothing scored by the drop can change the 730 expected in the
    // list.
    aWin.GetModel().SetPoints(730);
    // The next tick of the fall timer spawns, fails and runs the game-over dialogs inside the
    // timer's handler; the stopped timer must not tick again into the same game.
    // The dialog stays open past a speed-up, which must not restart the stopped fall timer.
    Clock().Advance(1500);
    EXPECT_EQ(1, nGameOverDialogs);
    // Proves that the speed-up did happen during the dialog; without it the check for a restarted
    // fall timer would test nothing.
    EXPECT_EQ(1350u, aWin.GetFallTimer().GetTimeout());
    Clock().Advance(20000);
    EXPECT_EQ(1, nGameOverDialogs);
    EXPECT_FALSE(aWin.GetFallTimer().IsActive());
    EXPECT_FALSE(aWin.GetSpeedTimer().IsActive());
    // Level 2, first place: the score is filed under the level chosen in the setup dialog.
    EXPECT_EQ(730u, aWin.GetBestListDialog().GetEntry(2, 0).score);
    EXPECT_STREQ("Ada", aWin.GetBestListDialog().GetEntry(2, 0).name);
    EXPECT_EQ(String("Punkte:0"), aWin.GetPointsText().GetText());
    EXPECT_TRUE(OnlyIdleButtonsEnabled(aWin));
    EXPECT_EQ(nullptr, aWin.GetPreview());
    EXPECT_FALSE(aWin.GetModel().IsFalling());
}

TEST_F(MainWinTest, PointsTextShowsEveryDigit)
{
    WobMainWin aWin(nullptr, CreateGameResMgr());
    struct Case
    {
        uint32_t nPoints;
        const char* pText;
    } const aCases[] = {{0, "Punkte:0"}, {99999, "Punkte:99999"}, {123456, "Punkte:123456"},
                        {4294967295u, "Punkte:4294967295"}};
    for (const Case& c : aCases)
    {
        uint32_t n = c.nPoints;
        aWin.ShowPlayPoints(&n);
        EXPECT_EQ(String(c.pText), aWin.GetPointsText().GetText());
    }
    // A null pointer leaves the text as it was, here that of the last case, the largest 32-bit
    // value.
    aWin.ShowPlayPoints(nullptr);
    EXPECT_EQ(String("Punkte:4294967295"), aWin.GetPointsText().GetText());
}

TEST_F(MainWinTest, StopClearsWellPreviewAndPoints)
{
    WobMainWin aWin(nullptr, CreateGameResMgr());
    ScriptSetup(1);
    aWin.StartGame(nullptr);
    // Makes sure there are points to clear; otherwise the check after the stop would pass without
    // any effect.
    ASSERT_NE(String("Punkte:0"), aWin.GetPointsText().GetText());
    aWin.GetButton(WobMainWin::BTN_STOP).Click();
    EXPECT_EQ(String("Punkte:0"), aWin.GetPointsText().GetText());
    EXPECT_EQ(nullptr, aWin.GetPreview());
    EXPECT_FALSE(aWin.GetModel().IsFalling());
    EXPECT_TRUE(OnlyIdleButtonsEnabled(aWin));
    // The preview box holds only its background again.
    for (int x = 453; x < 536; x += 7)
        for (int y = 146; y < 229; y += 7)
            ASSERT_EQ(GetColorNameRGB(COL_LIGHTGRAY), aWin.GetPixelRGB(x, y)) << x << "," << y;
}

TEST_F(MainWinTest, HallOfFameDuringAGameDoesNotPause)
{
    WobMainWin aWin(nullptr, CreateGameResMgr());
    ScriptSetup(1);
    ScriptGameOver();
    aWin.StartGame(nullptr);
    const int nZ = aWin.GetModel().GetPosition().z;
    int nShown = 0;
    DialogScript::OnDialogOf<WobBestListDlg>([&](WobBestListDlg& r) {
        ++nShown;
        // Two fall intervals of 1500 ms pass while the list is open, hence the piece two layers
        // lower at the end.
        Clock().Advance(3000);
        r.EndDialog(1);
    });
    aWin.GetButton(WobMainWin::BTN_BESTLIST).Click();
    EXPECT_EQ(1, nShown);
    EXPECT_EQ(nZ - 2, aWin.GetModel().GetPosition().z);
}

TEST_F(MainWinTest, SetupKeepsItsChoiceBetweenGames)
{
    WobBaseWin aBase(nullptr, CreateGameResMgr());
    WobSetupDialog aSetup(&aBase);
    EXPECT_EQ(WOB_LEVEL_1, aSetup.GetChosenDifLevel());
    EXPECT_TRUE(SamePicture(aSetup.GetLevelPicture().GetBitmap(), pCheckMgr, 271));
    EXPECT_FALSE(aSetup.GetFillingState());
    struct Step
    {
        // The steps push past both ends: down from 1 stays at 1, and up from 3 stays at 3.
        bool bUp;
        int nLevel;
    } const aSteps[] = {{false, 1}, {true, 2}, {true, 3}, {true, 3}, {false, 2}};
    for (const Step& s : aSteps)
    {
        (s.bUp ? aSetup.GetHigherButton() : aSetup.GetLowerButton()).Click();
        EXPECT_EQ(s.nLevel, aSetup.GetChosenDifLevel());
        EXPECT_TRUE(SamePicture(aSetup.GetLevelPicture().GetBitmap(), pCheckMgr, uint16_t(270 + s.nLevel)));
    }
    // Goes from level 2 back to 3 and ticks the box, so both values differ from the defaults when
    // the dialog is closed without OK.
    aSetup.GetHigherButton().Click();
    aSetup.GetNoFillingBox().Click();
    // The dialog closed by other means leaves the choice; the next run opens on it.
    DialogScript::OnDialogOf<WobSetupDialog>([](WobSetupDialog& r) { r.Close(); });
    aSetup.Execute();
    EXPECT_EQ(WOB_LEVEL_3, aSetup.GetChosenDifLevel());
    EXPECT_TRUE(aSetup.GetFillingState());
}

TEST_F(MainWinTest, StartTetrisRunsUntilTheWindowCloses)
{
    int nRuns = 0;
    // StartTetris returns only when its window closes, so the script has to close it or the test
    // would not go on.
    DialogScript::OnDialogOf<WobMainWin>([&](WobMainWin& r) {
        ++nRuns;
        EXPECT_TRUE(r.IsReallyVisible());
        r.Close();
    });
    Window aParent(nullptr);
    StartTetris(&aParent, CreateGameResMgr());
    EXPECT_EQ(1, nRuns);
    // Without any resource file the game still runs, with empty pictures.
    StartTetris(&aParent, nullptr);
    EXPECT_EQ(2, nRuns);
}

TEST_F(MainWinTest, ClosingInTheMiddleOfAGameEndsIt)
{
    ScriptSetup(3);
    ScriptGameOver();
    bool bWasFalling = false;
    DialogScript::OnDialogOf<WobMainWin>([&](WobMainWin& r) {
        r.GetButton(WobMainWin::BTN_START).Click();
        Clock().Advance(4000);
        // Read inside the handler, because the window no longer exists once StartTetris has
        // returned. After 4000 ms two falls have passed.
        bWasFalling = r.GetModel().IsFalling() && r.GetFallTimer().IsActive();
        r.Close();
    });
    Window aParent(nullptr);
    StartTetris(&aParent, CreateGameResMgr());
    EXPECT_TRUE(bWasFalling);
    // The game's timers went with its window.
    Clock().Advance(100000);
}
}
