#ifndef DOCMANAGER_DOCFILEDLG_HXX
#define DOCMANAGER_DOCFILEDLG_HXX

#include <cstdint>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <tulk/fsys.hxx>
#include <tulk/link.hxx>

// A name the user typed for a file or folder inside a given folder: one plain part, so that
// joining it to the folder never leads anywhere else ("a/b", "..", "/etc" are not plain).
bool IsPlainName(const String& rName);

// Makes one sub-folder under a given folder.
class DocFolderDialog : public ModalDialog
{
public:
    DocFolderDialog(Window* pParent, const DirEntry& rParentFolder);
    ~DocFolderDialog() override;

    // The new folder, or the current-folder entry when no folder of that name exists there.
    DirEntry GetFolder() const;

    // The dialog's controls, for the test scripts that drive it.
    Edit& GetNameField() { return aEdName; }
    OKButton& GetOKButton() { return aBtnOK; }

private:
    DECLARE_LINK(ModifyHdl, Edit*);
    DECLARE_LINK(OKHdl, OKButton*);

    FixedText aFtName;
    Edit aEdName;
    GroupBox aGrpName;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    DirEntry aParent;
};

#endif
