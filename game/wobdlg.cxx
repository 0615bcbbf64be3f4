/*
 * Builds the game's small modal dialogs and handles their buttons. Pictures are fetched by number
 * through the resource manager of the base window, which each of these dialogs except the name
 * input takes as parent. The setup and name dialogs keep their result in a member, so the caller
 * reads it after Execute returns. The intro is driven by a timer instead and runs inside its own
 * constructor.
 */
#include "wobdlg.hxx"

#include <algorithm>
#include <cstring>
#include <qel/gdiobj.hxx>
#include <qel/resmgr.hxx>

namespace
{
Bitmap GamePicture(WobBaseWin* pBase, uint16_t nId) { return Bitmap(ResId(nId, pBase ? pBase->GetResMgr() : nullptr)); }

void Place(Window& rWin, int32_t x, int32_t y, int32_t w, int32_t h)
{
    rWin.SetPosSizePixel(Point(x, y), Size(w, h));
    rWin.Show();
}
}

WobBaseWin::WobBaseWin(Window* pParent, ResMgr* pMgr) : ModalDialog(pParent, 0x124), pResMgr(pMgr) {}

// Takes ownership of the manager, which must come from new. Members of a derived window are
// destroyed before this body runs, so dialogs held there are gone before the manager is.
WobBaseWin::~WobBaseWin() { delete pResMgr; }

WobSetupDialog::WobSetupDialog(WobBaseWin* pParent)
    : ModalDialog(pParent, 0x24), pBase(pParent), aLevelPicture(this, 0), aLevelUp(this, 0), aLevelDown(this, 0),
      aNoFilling(this, 0), aOK(this, 256)
{
    SetOutputSizePixel(Size(155, 195));
    SetText(String("Setup"));
    aLevelPicture.SetBitmap(GamePicture(pBase, 271));
    Place(aLevelPicture, 10, 10, 85, 85);
    aLevelUp.SetSymbol(SYMBOL_ARROW_UP);
    aLevelUp.SetClickHdl(LINK(this, WobSetupDialog, HigherLevel));
    Place(aLevelUp, 100, 10, 40, 40);
    aLevelDown.SetSymbol(SYMBOL_ARROW_DOWN);
    aLevelDown.SetClickHdl(LINK(this, WobSetupDialog, LowerLevel));
    Place(aLevelDown, 100, 55, 40, 40);
    aNoFilling.SetText(String("keine Fuellung"));
    aNoFilling.Check(false);
    Place(aNoFilling, 10, 100, 130, 25);
    Place(aOK, 50, 130, 40, 30);
}

WobSetupDialog::~WobSetupDialog() = default;

// The picture number is 270 plus the level's value, so a value of 2 loads 272.
void WobSetupDialog::ShowLevel() { aLevelPicture.SetBitmap(GamePicture(pBase, uint16_t(270 + eChosenLevel))); }

IMPLEMENT_LINK(WobSetupDialog, HigherLevel, ImageButton*, /*pButton*/)
{
    // Stops at the highest level instead of wrapping. The choice is a member and is still there
    // when the dialog is next opened.
    if (eChosenLevel < WOB_LEVEL_3)
    {
        eChosenLevel = WobTetrisDifLevel(eChosenLevel + 1);
        ShowLevel();
    }
    return 0;
}

IMPLEMENT_LINK(WobSetupDialog, LowerLevel, ImageButton*, /*pButton*/)
{
    if (eChosenLevel > WOB_LEVEL_1)
    {
        eChosenLevel = WobTetrisDifLevel(eChosenLevel - 1);
        ShowLevel();
    }
    return 0;
}

WobStartupDlg::WobStartupDlg(WobBaseWin* pParent)
    : ModalDialog(pParent, 4),
      aObject(this, 50.0f, 100.0f, GetTetrisObjectDef(WOB_OBJECT_1, WOB_LEVEL_2), 20.0f, 200, 0), aPicture(this, 0)
{
    SetOutputSizePixel(Size(600, 400));
    SetBackgroundBrush(Brush(Color(COL_CYAN), 1));
    aPicture.SetBitmap(GamePicture(pParent, 277));
    Place(aPicture, 150, 50, 400, 300);
    nStep = 0;
    aTimer.SetTimeout(1000);
    aTimer.SetTimeoutHdl(LINK(this, WobStartupDlg, ChangeObject));
    // The timer has to run before Execute, which does not return until the dialog closes;
    // ChangeObject is what closes it.
    aTimer.Start();
    Execute();
}

WobStartupDlg::~WobStartupDlg() = default;

IMPLEMENT_LINK(WobStartupDlg, ChangeObject, AutoTimer*, /*pTimer*/)
{
    // The first tick paints the piece built by the constructor. Ticks with nStep 1 to 6 switch to
    // types 2 to 7, and the eighth tick, with nStep 7, stops the timer and closes.
    if (nStep == 0)
        aObject.Paint(0);
    else if (nStep <= 6)
    {
        // Change only restores the background and rebuilds the piece, so Paint must follow to make
        // it visible.
        aObject.Change(50.0f, 100.0f, GetTetrisObjectDef(WobTetrisObjectType(nStep + 1), WOB_LEVEL_2), 20.0f);
        aObject.Paint(0);
    }
    else
    {
        aTimer.Stop();
        Close();
    }
    ++nStep;
    return 0;
}

WobGameOverDlg::WobGameOverDlg(WobBaseWin* pParent) : ModalDialog(pParent, 0x24), aPicture(this, 0), aOK(this, 256)
{
    SetOutputSizePixel(Size(350, 300));
    SetText(String("Spielende"));
    aPicture.SetBitmap(GamePicture(pParent, 276));
    Place(aPicture, 25, 10, 301, 201);
    Place(aOK, 155, 230, 40, 25);
}

WobGameOverDlg::~WobGameOverDlg() = default;

WobHighInputDlg::WobHighInputDlg(Window* pParent)
    : ModalDialog(pParent, 0x24), aPrompt(this, 0), aNameField(this, 257), aOK(this, 256)
{
    SetOutputSizePixel(Size(320, 190));
    SetText(String("Highscore"));
    aPrompt.SetText(String("Sie haben in Ihrem Startlevel eine hervorragende"
                           " Leistung vollbracht. Bitte geben Sie Ihren Namen ein:"));
    Place(aPrompt, 10, 10, 300, 75);
    aNameField.SetMaxTextLen(8);
    Place(aNameField, 15, 80, 110, 25);
    aOK.SetClickHdl(LINK(this, WobHighInputDlg, CmdOk));
    Place(aOK, 140, 110, 40, 40);
}

WobHighInputDlg::~WobHighInputDlg() = default;

IMPLEMENT_LINK(WobHighInputDlg, CmdOk, OKButton*, /*pButton*/)
{
    const String aText = aNameField.GetText();
    // Bounded by the buffer and not by the field's length limit: at most eight bytes are copied,
    // leaving one for the NUL.
    const size_t nLen = std::min<size_t>(aText.Len(), sizeof(aName) - 1);
    std::memcpy(aName, aText.GetStr(), nLen);
    aName[nLen] = 0;
    Close();
    return 0;
}
