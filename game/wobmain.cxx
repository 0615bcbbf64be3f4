/*
 * Runs the game window: it turns button clicks and timer ticks into calls on aModel and shows what
 * the model reports back. The model gets three links at construction, for the end of the game, the
 * points and the next piece. One timer moves the piece forward, a second one shortens the first
 * one's interval. StartGame and StopGame switch the timers, the buttons and the model together,
 * and the end of a game also goes through StopGame.
 */
#include "wobmain.hxx"

#include <cmath>
#include <cstdio>
#include <qel/gdiobj.hxx>
#include <qel/resmgr.hxx>

namespace
{
struct ButtonPlace
{
    uint16_t nPicture;
    int32_t x;
    int32_t y;
};

// Indexed by the button constants, so the rows must stay in their order.
const ButtonPlace aButtonPlaces[WobMainWin::BTN_COUNT] = {
    {256, 430, 10},  {257, 475, 10},  {258, 520, 10},  {263, 475, 235}, {262, 475, 325},
    {260, 430, 280}, {261, 520, 280}, {270, 475, 280}, {264, 430, 370}, {265, 430, 415},
    {266, 475, 370}, {267, 475, 415}, {268, 520, 370}, {269, 520, 415}};

const Rectangle aPreviewBox(452, 145, 536, 229);
const uint32_t nFirstFallInterval = 1500;
const uint32_t nSpeedUpInterval = 50000;
}

// Returns only when the window is closed. The window takes over pResMgr and deletes it, so the
// caller must not.
extern "C" void StartTetris(Window* pParent, ResMgr* pResMgr)
{
    WobMainWin* pWin = new WobMainWin(pParent, pResMgr);
    pWin->Execute();
    delete pWin;
}

// The base is built first, so the dialogs can already load pictures through GetResMgr in their own
// constructors. Building aStartupDlg plays the whole intro before the body below begins.
WobMainWin::WobMainWin(Window* pParent, ResMgr* pResMgr)
    : WobBaseWin(pParent, pResMgr),
      aModel(this, LINK(this, WobMainWin, GameOver), LINK(this, WobMainWin, ShowPlayPoints),
             LINK(this, WobMainWin, ChangePreview)),
      aButtons{{this, 0}, {this, 0}, {this, 0}, {this, 0}, {this, 0}, {this, 0}, {this, 0},
               {this, 0}, {this, 0}, {this, 0}, {this, 0}, {this, 0}, {this, 0}, {this, 0}},
      aPointsText(this, 0), aSetupDlg(this), aBestListDlg(this), aGameOverDlg(this), aStartupDlg(this),
      aLevelPicture(this, 0)
{
    for (int i = 0; i < BTN_COUNT; ++i)
        aButtons[i].SetBitmap(Bitmap(ResId(aButtonPlaces[i].nPicture, GetResMgr())));

    Brush aBackground(Color(COL_LIGHTGRAY), 1);
    aBackground.SetTransparent(true);
    SetOutputSizePixel(Size(580, 490));
    SetBackgroundBrush(aBackground);
    SetText(String("CubeGame - 3D falling blocks"));

    for (int i = 0; i < BTN_COUNT; ++i)
    {
        aButtons[i].SetPosSizePixel(Point(aButtonPlaces[i].x, aButtonPlaces[i].y), Size(40, 40));
        aButtons[i].Show();
    }
    EnableGameButtons(false);

    // A transparent background would leave the old number under the new one: the text is
    // redrawn on its own, without the window behind it.
    aPointsText.SetBackgroundBrush(Brush(Color(COL_LIGHTGRAY), 1));
    aPointsText.SetText(String("Punkte:0"));
    aPointsText.SetPosSizePixel(Point(10, 430), Size(200, 23));
    Font aFont(aPointsText.GetFont());
    aFont.SetTransparent(true);
    aPointsText.SetFont(aFont);
    aPointsText.Show();

    aLevelPicture.SetPosSizePixel(Point(453, 55), Size(85, 85));
    aLevelPicture.SetBitmap(Bitmap(ResId(271, GetResMgr())));
    aLevelPicture.Show();

    aButtons[BTN_START].SetClickHdl(LINK(this, WobMainWin, StartGame));
    aButtons[BTN_STOP].SetClickHdl(LINK(this, WobMainWin, StopGame));
    aButtons[BTN_BESTLIST].SetClickHdl(LINK(this, WobMainWin, ShowBestList));
    aButtons[BTN_UP].SetClickHdl(LINK(this, WobMainWin, GoUp));
    aButtons[BTN_DOWN].SetClickHdl(LINK(this, WobMainWin, GoDown));
    aButtons[BTN_LEFT].SetClickHdl(LINK(this, WobMainWin, GoLeft));
    aButtons[BTN_RIGHT].SetClickHdl(LINK(this, WobMainWin, GoRight));
    aButtons[BTN_DROP].SetClickHdl(LINK(this, WobMainWin, DropObject));
    aButtons[BTN_TURNLEFT].SetClickHdl(LINK(this, WobMainWin, TurnLeft));
    aButtons[BTN_TURNRIGHT].SetClickHdl(LINK(this, WobMainWin, TurnRight));
    aButtons[BTN_TURNBACK].SetClickHdl(LINK(this, WobMainWin, TurnBack));
    aButtons[BTN_TURNFW].SetClickHdl(LINK(this, WobMainWin, TurnFw));
    aButtons[BTN_TURNSELFLEFT].SetClickHdl(LINK(this, WobMainWin, TurnSelfLft));
    aButtons[BTN_TURNSELFRIGHT].SetClickHdl(LINK(this, WobMainWin, TurnSelfRgt));
    aFallTimer.SetTimeoutHdl(LINK(this, WobMainWin, GoForward));
    aSpeedTimer.SetTimeoutHdl(LINK(this, WobMainWin, TimeDown));
    aSpeedTimer.SetTimeout(nSpeedUpInterval);
    pPreview = nullptr;
}

WobMainWin::~WobMainWin()
{
    // The timers stop before anything is torn down, and the preview goes while the window it draws
    // on still exists.
    aFallTimer.Stop();
    aSpeedTimer.Stop();
    delete pPreview;
}

void WobMainWin::EnableGameButtons(bool bEnable)
{
    // Relies on the start button lying before BTN_STOP in the enumeration; callers switch that one
    // themselves. The best list stays usable at all times.
    for (int i = BTN_STOP; i < BTN_COUNT; ++i)
        if (i != BTN_BESTLIST)
            aButtons[i].Enable(bEnable);
}

void WobMainWin::ClearPreviewBox()
{
    SetPen(Pen(Color(COL_BLUE), 0, 1));
    SetFillInBrush(Brush(Color(COL_LIGHTGRAY), 1));
    DrawRect(aPreviewBox);
}

// Redraws everything whatever rectangle is passed. The box has to be cleared before the preview is
// painted, as it would cover the piece.
void WobMainWin::Paint(const Rectangle& /*rRect*/)
{
    ClearPreviewBox();
    if (pPreview)
        pPreview->Paint(0);
    aModel.Paint();
}

IMPLEMENT_LINK(WobMainWin, StartGame, ImageButton*, /*pButton*/)
{
    // Blocks until the dialog closes. Its result is not looked at, so the game starts however the
    // dialog was left.
    aSetupDlg.Execute();
    const WobTetrisDifLevel eLevel = aSetupDlg.GetChosenDifLevel();
    aModel.SetDifLevel(eLevel);
    // A checked box means no filling, which is 1 for lines only.
    aModel.SetDrawLinesOnlyTo(aSetupDlg.GetFillingState() ? 1 : 0);
    aLevelPicture.SetBitmap(Bitmap(ResId(uint16_t(270 + eLevel), GetResMgr())));
    aButtons[BTN_START].Disable();
    EnableGameButtons(true);
    // Makes the first step at once instead of after the first 1500 ms.
    aModel.Forward();
    // Set anew for each game, because TimeDown has shortened it during the last one.
    aFallTimer.SetTimeout(nFirstFallInterval);
    aFallTimer.Start();
    aSpeedTimer.Start();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, StopGame, ImageButton*, /*pButton*/)
{
    aFallTimer.Stop();
    aSpeedTimer.Stop();
    aModel.Stop();
    // Draws the stopped model's picture at once. This also paints the preview again, so the box is
    // cleared once more below before the piece is deleted.
    Paint(Rectangle(Point(0, 0), PixelToLogic(GetOutputSizePixel())));
    aButtons[BTN_START].Enable();
    EnableGameButtons(false);
    ClearPreviewBox();
    delete pPreview;
    pPreview = nullptr;
    return 0;
}

IMPLEMENT_LINK(WobMainWin, ShowBestList, ImageButton*, /*pButton*/)
{
    aBestListDlg.Execute();
    return 0;
}

// This and the following move and turn handlers only pass the click on; whether the piece can move
// is left to aModel.
IMPLEMENT_LINK(WobMainWin, GoUp, ImageButton*, /*pButton*/)
{
    aModel.Up();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, GoDown, ImageButton*, /*pButton*/)
{
    aModel.Down();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, GoLeft, ImageButton*, /*pButton*/)
{
    aModel.Left();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, GoRight, ImageButton*, /*pButton*/)
{
    aModel.Right();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, DropObject, ImageButton*, /*pButton*/)
{
    aModel.Drop();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TurnLeft, ImageButton*, /*pButton*/)
{
    aModel.TurnLeft();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TurnRight, ImageButton*, /*pButton*/)
{
    aModel.TurnRight();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TurnBack, ImageButton*, /*pButton*/)
{
    aModel.TurnBack();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TurnFw, ImageButton*, /*pButton*/)
{
    aModel.TurnForward();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TurnSelfLft, ImageButton*, /*pButton*/)
{
    aModel.TurnSelfLeft();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TurnSelfRgt, ImageButton*, /*pButton*/)
{
    aModel.TurnSelfRight();
    return 0;
}

// The fall timer's tick, the same model step that StartGame makes by hand.
IMPLEMENT_LINK(WobMainWin, GoForward, AutoTimer*, /*pTimer*/)
{
    aModel.Forward();
    return 0;
}

IMPLEMENT_LINK(WobMainWin, TimeDown, AutoTimer*, /*pTimer*/)
{
    // Each tick cuts the interval by a tenth, rounded down: 1500, 1350, 1215, 1093.
    const uint32_t nInterval = uint32_t(std::floor(aFallTimer.GetTimeout() * 0.9));
    aFallTimer.SetTimeout(nInterval);
    return 0;
}

IMPLEMENT_LINK(WobMainWin, GameOver, uint32_t*, pPoints)
{
    // Modal dialogs still let timers run, so the fall has to stop before the first one opens.
    aFallTimer.Stop();
    aGameOverDlg.Execute();
    // The points are read through the pointer before StopGame stops the model. The level is that
    // of the setup dialog, which was last opened at the start of this game.
    aBestListDlg.NewScore(uint8_t(aSetupDlg.GetChosenDifLevel()), pPoints ? *pPoints : 0);
    // The handler ignores its button, so null is fine here.
    StopGame(nullptr);
    return 0;
}

IMPLEMENT_LINK(WobMainWin, ShowPlayPoints, uint32_t*, pPoints)
{
    if (!pPoints)
        return 0;
    char aBuf[32];
    // The cast makes the argument match %lu whatever type uint32_t is; ten digits at most fit the
    // buffer easily.
    std::snprintf(aBuf, sizeof(aBuf), "Punkte:%lu", static_cast<unsigned long>(*pPoints));
    aPointsText.SetText(String(aBuf));
    return 0;
}

// Replaces the preview piece; a null pNext just leaves the box empty.
IMPLEMENT_LINK(WobMainWin, ChangePreview, WobTetrisObjectType*, pNext)
{
    ClearPreviewBox();
    delete pPreview;
    pPreview = nullptr;
    if (!pNext)
        return 0;
    // Built in the shape the current level gives this type, with cubes of edge 12 and a vanishing
    // point of its own to the right of the box.
    pPreview = new Wob3DTetrisObject(this, 484.0f, 187.0f, GetTetrisObjectDef(*pNext, aModel.GetCurrentDifLevel()),
                                     12.0f, 594, 157);
    pPreview->Paint(0);
    return 0;
}
