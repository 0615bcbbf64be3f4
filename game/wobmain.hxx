/*
 * Declares the main window, which joins the player's controls to the game model it holds. The
 * button and timer handlers take a pointer to a control, while GameOver, ShowPlayPoints and
 * ChangePreview take the kinds of pointer that the model passes through its three links. The
 * window can thus call aModel directly, and results come back to it as calls. The accessors hand
 * out the window's own members, not copies.
 */
#ifndef GAME_WOBMAIN_HXX
#define GAME_WOBMAIN_HXX

#include <cstdint>
#include <qel/control.hxx>
#include <qel/fixed.hxx>
#include <qel/timer.hxx>
#include <tulk/link.hxx>
#include "wob3dobj.hxx"
#include "wobbest.hxx"
#include "wobdlg.hxx"
#include "wobstatus.hxx"

class ResMgr;

extern "C" void StartTetris(Window* pParent, ResMgr* pResMgr);

// The game's main window: the well, the buttons, the points, the starting level's picture and
// the preview of the next piece.
class WobMainWin : public WobBaseWin
{
public:
    WobMainWin(Window* pParent, ResMgr* pResMgr);
    ~WobMainWin() override;

    void Paint(const Rectangle& rRect) override;

    DECLARE_LINK(StartGame, ImageButton*);
    DECLARE_LINK(StopGame, ImageButton*);
    DECLARE_LINK(ShowBestList, ImageButton*);
    DECLARE_LINK(GoUp, ImageButton*);
    DECLARE_LINK(GoDown, ImageButton*);
    DECLARE_LINK(GoLeft, ImageButton*);
    DECLARE_LINK(GoRight, ImageButton*);
    DECLARE_LINK(DropObject, ImageButton*);
    DECLARE_LINK(TurnLeft, ImageButton*);
    DECLARE_LINK(TurnRight, ImageButton*);
    DECLARE_LINK(TurnBack, ImageButton*);
    DECLARE_LINK(TurnFw, ImageButton*);
    DECLARE_LINK(TurnSelfLft, ImageButton*);
    DECLARE_LINK(TurnSelfRgt, ImageButton*);
    DECLARE_LINK(GoForward, AutoTimer*);
    DECLARE_LINK(TimeDown, AutoTimer*);
    // The model sets its points to zero soon after this call returns, so the final score must be
    // read through the pointer before then.
    DECLARE_LINK(GameOver, uint32_t*);
    DECLARE_LINK(ShowPlayPoints, uint32_t*);
    DECLARE_LINK(ChangePreview, WobTetrisObjectType*);

    enum ButtonIndex
    {
        BTN_START, BTN_STOP, BTN_BESTLIST, BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT, BTN_DROP,
        // BTN_COUNT must stay last: it sizes aButtons, so a new button goes before it.
        BTN_TURNLEFT, BTN_TURNRIGHT, BTN_TURNBACK, BTN_TURNFW, BTN_TURNSELFLEFT, BTN_TURNSELFRIGHT, BTN_COUNT
    };
    ImageButton& GetButton(int n) { return aButtons[n]; }
    WobStatusControler& GetModel() { return aModel; }
    AutoTimer& GetFallTimer() { return aFallTimer; }
    AutoTimer& GetSpeedTimer() { return aSpeedTimer; }
    const FixedText& GetPointsText() const { return aPointsText; }
    const FixedBitmap& GetLevelPicture() const { return aLevelPicture; }
    const Wob3DTetrisObject* GetPreview() const { return pPreview; }
    WobSetupDialog& GetSetupDialog() { return aSetupDlg; }
    WobBestListDlg& GetBestListDialog() { return aBestListDlg; }

private:
    void ClearPreviewBox();
    void EnableGameButtons(bool bEnable);

    WobStatusControler aModel;
    AutoTimer aFallTimer;
    AutoTimer aSpeedTimer;
    ImageButton aButtons[BTN_COUNT];
    FixedText aPointsText;
    // Null while there is no preview, so a caller of GetPreview() has to test it.
    Wob3DTetrisObject* pPreview = nullptr;
    WobSetupDialog aSetupDlg;
    WobBestListDlg aBestListDlg;
    WobGameOverDlg aGameOverDlg;
    WobStartupDlg aStartupDlg;
    FixedBitmap aLevelPicture;
};

#endif
