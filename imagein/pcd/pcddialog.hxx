#ifndef IMAGEIN_PCD_PCDDIALOG_HXX
#define IMAGEIN_PCD_PCDDIALOG_HXX

// The import options of PhotoCD pictures: which of the three stored resolutions to read.

#include <tulk/link.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>

class Config;
class ResMgr;
class Window;

// Numbers in the module's resource file (base name "icd").
#define DLG_PCD_RESOLUTION 32000
#define STR_PCD_KEY 256
#define STR_PCD_VALUE_1 257
#define STR_PCD_VALUE_2 258
#define STR_PCD_VALUE_3 259

// The entry as an outside caller looks it up with the name "DoImportDialog".
typedef bool (*DoImportDialogFunc)(Window* pParent, Config* pConfig);

extern "C" bool DoImportDialog(Window* pParent, Config* pConfig);

class DlgIPCD : public ModalDialog
{
public:
    // rResMgr holds dialog 32000 and strings 256 to 259; neither it nor rConfig is owned.
    DlgIPCD(Window* pParent, Config& rConfig, ResMgr& rResMgr);
    ~DlgIPCD() override;

    DECLARE_LINK(OK, OKButton*);

private:
    String GetResString(uint16_t nId) const;

    // First, so that it lies beneath the radio buttons it frames: the toolkit stacks
    // sibling controls in the order they are made.
    GroupBox aGrpResolution;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    HelpButton aBtnHelp;
    RadioButton aRbRes1;
    RadioButton aRbRes2;
    RadioButton aRbRes3;
    Config& rConfig;
    ResMgr& rResMgr;
};

// DoImportDialog with the resource manager already made; null (no resource file) shows no
// dialog and answers false, since the key and its values come from that file.
bool ExecuteImportDialog(Window* pParent, Config* pConfig, ResMgr* pResMgr);

#endif
