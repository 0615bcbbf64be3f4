#ifndef GAME_WOBDLG_HXX
#define GAME_WOBDLG_HXX

#include <cstdint>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <qel/timer.hxx>
#include <tulk/link.hxx>
#include "wob3dobj.hxx"
#include "wobtypes.hxx"

class ResMgr;

// The game's windows: the parent of its dialogs, which load their pictures through the
// resource manager it owns.
class WobBaseWin : public ModalDialog
{
public:
    WobBaseWin(Window* pParent, ResMgr* pResMgr);
    ~WobBaseWin() override;
    ResMgr* GetResMgr() const { return pResMgr; }

private:
    ResMgr* pResMgr;
};

// The level and drawing mode chosen before each game.
class WobSetupDialog : public ModalDialog
{
public:
    explicit WobSetupDialog(WobBaseWin* pParent);
    ~WobSetupDialog() override;
    WobTetrisDifLevel GetChosenDifLevel() const { return eChosenLevel; }
    bool GetFillingState() const { return aNoFilling.IsChecked(); }

    DECLARE_LINK(HigherLevel, ImageButton*);
    DECLARE_LINK(LowerLevel, ImageButton*);

    // For tests and drivers.
    ImageButton& GetHigherButton() { return aLevelUp; }
    ImageButton& GetLowerButton() { return aLevelDown; }
    CheckBox& GetNoFillingBox() { return aNoFilling; }
    OKButton& GetOKButton() { return aOK; }
    const FixedBitmap& GetLevelPicture() const { return aLevelPicture; }

private:
    void ShowLevel();

    WobBaseWin* pBase;
    FixedBitmap aLevelPicture;
    ImageButton aLevelUp;
    ImageButton aLevelDown;
    CheckBox aNoFilling;
    OKButton aOK;
    WobTetrisDifLevel eChosenLevel = WOB_LEVEL_1;
};

// The intro: shows the seven pieces of level 2 one a second and closes itself; it runs to its
// end inside its constructor.
class WobStartupDlg : public ModalDialog
{
public:
    explicit WobStartupDlg(WobBaseWin* pParent);
    ~WobStartupDlg() override;

    DECLARE_LINK(ChangeObject, AutoTimer*);

    uint8_t GetStepCount() const { return nStep; }
    bool IsStepTimerActive() const { return aTimer.IsActive(); }

private:
    Wob3DTetrisObject aObject;
    AutoTimer aTimer;
    FixedBitmap aPicture;
    uint8_t nStep = 0;
};

class WobGameOverDlg : public ModalDialog
{
public:
    explicit WobGameOverDlg(WobBaseWin* pParent);
    ~WobGameOverDlg() override;
    OKButton& GetOKButton() { return aOK; }

private:
    FixedBitmap aPicture;
    OKButton aOK;
};

// Asks for the name of a new high score; the name of the last use stays.
class WobHighInputDlg : public ModalDialog
{
public:
    explicit WobHighInputDlg(Window* pParent);
    ~WobHighInputDlg() override;
    const char* GetInput() const { return aName; }

    DECLARE_LINK(CmdOk, OKButton*);

    Edit& GetNameField() { return aNameField; }
    OKButton& GetOKButton() { return aOK; }

private:
    FixedText aPrompt;
    Edit aNameField;
    OKButton aOK;
    char aName[9] = {};
};

#endif
