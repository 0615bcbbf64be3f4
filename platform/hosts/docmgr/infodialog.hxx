#ifndef HOSTS_DOCMGR_INFODIALOG_HXX
#define HOSTS_DOCMGR_INFODIALOG_HXX

#include <memory>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <tulk/fsys.hxx>

// The host's document information dialog: title, topic, keywords and comment of a file, kept
// in its shared-metadata extended attributes.
class DocInfoDialog : public ModalDialog
{
public:
    DocInfoDialog(Window* pParent, const DirEntry& rEntry);
    ~DocInfoDialog() override;

    // Writes the edited fields back; true when an attribute changed. A field that can't be
    // written leaves the others written and answers what did change.
    bool Store();

    Edit& GetField(int i) { return *aFields[i].pEdit; }

private:
    struct Field
    {
        std::unique_ptr<FixedText> pLabel;
        std::unique_ptr<Edit> pEdit;
        String aOld;
    };
    DirEntry aEntry;
    Field aFields[4];
    OKButton aOK;
    CancelButton aCancel;
};

// Runs the dialog and stores on OK; true when the information changed.
bool RunDocInfoDialog(Window* pParent, const DirEntry& rEntry);

#endif
