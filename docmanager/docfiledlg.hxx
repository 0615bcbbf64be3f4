#ifndef DOCMANAGER_DOCFILEDLG_HXX
#define DOCMANAGER_DOCFILEDLG_HXX

#include <cstdint>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <tulk/fsys.hxx>
#include <tulk/link.hxx>

#include "docdirbox.hxx"

class DocManager;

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

// Copies or moves the documents selected in the manager into a folder of the tree. Execute
// answers 1 after OK (whatever succeeded), 0 after Cancel; GetDoneCount tells how many
// documents reached the folder.
class DocCopyDialog : public ModalDialog
{
public:
    explicit DocCopyDialog(DocManager* pManager);
    ~DocCopyDialog() override;

    uint16_t GetDoneCount() const { return nDone; }

    // The dialog's controls, for the test scripts that drive it.
    DocDirBox& GetDirBox() { return aDirBox; }
    CheckBox& GetMoveBox() { return aCbMove; }
    OKButton& GetOKButton() { return aBtnOK; }
    PushButton& GetFolderButton() { return aBtnFolder; }

private:
    DECLARE_LINK(OKHdl, OKButton*);
    DECLARE_LINK(FolderHdl, PushButton*);
    bool CopyOne(const DirEntry& rDoc, const DirEntry& rDest);
    bool MoveOne(const DirEntry& rDoc, const DirEntry& rDest);

    FixedText aFtDirs;
    DocDirBox aDirBox;
    GroupBox aGrpTarget;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    PushButton aBtnFolder;
    CheckBox aCbMove;
    DocManager* pManager = nullptr;
    uint16_t nDone = 0;
};

// Gives the first document selected in the manager a new name in its folder. Execute answers
// 1 after OK, 0 after Cancel; GetDoneCount is 1 when the document was renamed.
class DocRenameDialog : public ModalDialog
{
public:
    explicit DocRenameDialog(DocManager* pManager);
    ~DocRenameDialog() override;

    uint16_t GetDoneCount() const { return nDone; }

    // The dialog's controls, for the test scripts that drive it.
    Edit& GetOldNameField() { return aEdOldName; }
    Edit& GetNewNameField() { return aEdNewName; }
    OKButton& GetOKButton() { return aBtnOK; }

private:
    DECLARE_LINK(ModifyHdl, Edit*);
    DECLARE_LINK(OKHdl, OKButton*);

    FixedText aFtOldName;
    Edit aEdOldName;
    FixedText aFtNewName;
    Edit aEdNewName;
    GroupBox aGrpName;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    bool bHasDoc = false;       // the manager had a document selected
    DirEntry aDoc;
    uint16_t nDone = 0;
};

#endif
