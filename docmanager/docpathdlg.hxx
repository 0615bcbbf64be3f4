#ifndef DOCMANAGER_DOCPATHDLG_HXX
#define DOCMANAGER_DOCPATHDLG_HXX

#include <cstdint>
#include <vector>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <tulk/link.hxx>

#include "docdirbox.hxx"

class ImplDocConfig;

// Edits the search paths of one record (the working record, or a saved group) for the user
// interface that is running; the paths of the other interfaces are written back unchanged.
// Execute answers 1 when the record was rewritten, 0 when nothing changed.
class DocPathsDialog : public ModalDialog
{
public:
    DocPathsDialog(Window* pParent, ImplDocConfig* pConfig, uint16_t nGroup);
    ~DocPathsDialog() override;

    // The dialog's controls, for the test scripts that drive it.
    ListBox& GetPathList() { return aLbPaths; }
    DocDirBox& GetDirBox() { return aDirBox; }
    PushButton& GetAddButton() { return aBtnAdd; }
    PushButton& GetRemoveButton() { return aBtnRemove; }
    PushButton& GetRemoveAllButton() { return aBtnRemoveAll; }
    CheckBox& GetIncludeBox() { return aCbInclude; }
    OKButton& GetOKButton() { return aBtnOK; }

private:
    DECLARE_LINK(OKHdl, OKButton*);
    DECLARE_LINK(AddHdl, PushButton*);
    DECLARE_LINK(RemoveHdl, PushButton*);
    DECLARE_LINK(RemoveAllHdl, PushButton*);
    DECLARE_LINK(IncludeHdl, CheckBox*);
    DECLARE_LINK(PathsHdl, ListBox*);
    DECLARE_LINK(DirectoriesHdl, ListBox*);

    // A path of another interface, with its digit; a path the record gave no digit keeps none.
    struct KeptPath
    {
        String aPath;
        String aDigit;
    };

    FixedText aFtPaths;
    ListBox aLbPaths;
    PushButton aBtnAdd;
    PushButton aBtnRemove;
    PushButton aBtnRemoveAll;
    FixedText aFtDirs;
    DocDirBox aDirBox;
    CheckBox aCbInclude;
    GroupBox aGrpPaths;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    ImplDocConfig* pConfig = nullptr;
    uint16_t nGroup = 65535;
    std::vector<KeptPath> aKept;
};

#endif
