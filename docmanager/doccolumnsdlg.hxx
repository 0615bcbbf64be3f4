#ifndef DOCMANAGER_DOCCOLUMNSDLG_HXX
#define DOCMANAGER_DOCCOLUMNSDLG_HXX

#include <cstdint>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <tulk/link.hxx>

#include "docconfig.hxx"

// Orders the columns of one record (the working record, or a saved group) and sets how many
// leading columns stay frozen: the list shows the column titles with a separator at the frozen
// boundary, and the arrows move the selected entry, the separator included. Execute answers 1
// when the record was rewritten; any other result leaves it untouched.
class DocColumnsDialog : public ModalDialog
{
public:
    DocColumnsDialog(Window* pParent, ImplDocConfig* pConfig, uint16_t nGroup);
    ~DocColumnsDialog() override;

    // The dialog's controls, for the test scripts that drive it.
    ListBox& GetColumnList() { return aLbColumns; }
    OKButton& GetOKButton() { return aBtnOK; }
    ImageButton& GetUpButton() { return aBtnUp; }
    ImageButton& GetDownButton() { return aBtnDown; }

private:
    DECLARE_LINK(OKHdl, Button*);
    DECLARE_LINK(UpHdl, Button*);
    DECLARE_LINK(DownHdl, Button*);
    DECLARE_LINK(EntriesHdl, ListBox*);

    // Exchanges the list entries nUpper and nUpper + 1 and selects nSelect, then brings the
    // separator's place or the working order along with them.
    void SwapEntries(uint16_t nUpper, uint16_t nSelect);

    // The frame is made first: a later sibling would cover the list.
    GroupBox aGrpColumns;
    ListBox aLbColumns;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    ImageButton aBtnUp;
    ImageButton aBtnDown;
    ImplDocConfig* pConfig = nullptr;
    uint16_t nGroup = 65535;
    uint16_t aColumnIds[DOC_COLUMNS] = {};
    // Where the separator stands in the list; a user field may carry the separator's text, so
    // its place is kept rather than looked up.
    uint16_t nSeparatorPos = 0;
};

#endif
