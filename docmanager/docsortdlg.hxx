#ifndef DOCMANAGER_DOCSORTDLG_HXX
#define DOCMANAGER_DOCSORTDLG_HXX

#include <cstdint>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <tulk/link.hxx>

class ImplDocConfig;

// Sets the sort field and direction of one record (the working record, or a saved group).
// The list's first entry, the name field, stands for no sorting at all, so the name field is
// never a sort key. Execute answers 1 when the record was rewritten, 0 when nothing changed.
class DocSortDialog : public ModalDialog
{
public:
    DocSortDialog(Window* pParent, ImplDocConfig* pConfig, uint16_t nGroup);
    ~DocSortDialog() override;

    // The dialog's controls, for the test scripts that drive it.
    ListBox& GetFieldList() { return aLbFields; }
    RadioButton& GetAscendingButton() { return aRbAscending; }
    RadioButton& GetDescendingButton() { return aRbDescending; }
    OKButton& GetOKButton() { return aBtnOK; }
    CancelButton& GetCancelButton() { return aBtnCancel; }

private:
    DECLARE_LINK(OKHdl, OKButton*);
    DECLARE_LINK(EntriesHdl, ListBox*);

    ImplDocConfig* pConfig = nullptr;
    uint16_t nGroup = 65535;
    ListBox aLbFields;
    // The frame is made before the buttons it holds, so that it lies beneath them.
    GroupBox aGrpDirection;
    RadioButton aRbAscending;
    RadioButton aRbDescending;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    bool bWasAscending = false;   // the direction checked when the buttons were disabled
};

#endif
