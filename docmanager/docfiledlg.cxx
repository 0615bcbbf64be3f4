/*
 * Makes folders, copies or moves the selected documents, and renames one document, each through a
 * modal dialog. Each OK handler does the file work itself, reports a failure in a message box and
 * still ends its dialog with 1, so a caller learns the outcome from GetDoneCount or GetFolder, not
 * from Execute. The copy dialog starts the folder dialog on the folder selected in its tree and
 * afterwards rebuilds the tree around the new folder. Typed names must pass IsPlainName before the
 * disk is touched.
 */
#include "docfiledlg.hxx"

#include <qel/app.hxx>
#include <qel/msgbox.hxx>

#include "docmgr.hxx"
#include "docresid.hxx"

namespace
{

// A failure message: a resource text, the file or folder, a second resource text.
void ShowFailure(Window* pParent, uint16_t nBefore, const String& rWhat, uint16_t nAfter)
{
    InfoBox aBox(pParent, String(DocMgrResId(nBefore)) + rWhat + String(DocMgrResId(nAfter)));
    aBox.Execute();
}

} // namespace

bool IsPlainName(const String& rName)
{
    // Only the whole names "." and ".." are refused, so "..a" and "a.b" pass.
    return rName.Len() > 0 && rName.Search('/') == STRING_NOTFOUND && rName != "." && rName != "..";
}

DocFolderDialog::DocFolderDialog(Window* pParent, const DirEntry& rParentFolder)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCFOLDER)),
      aFtName(this, ResId(14)),
      aEdName(this, ResId(15)),
      aGrpName(this, ResId(27)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19)),
      aParent(rParentFolder)
{
    FreeResource();
    SetText(GetText() + " [" + aParent.GetFull(FSYS_STYLE_HOST, false) + "]");
    aEdName.SetModifyHdl(LINK(this, DocFolderDialog, ModifyHdl));
    aBtnOK.SetClickHdl(LINK(this, DocFolderDialog, OKHdl));
    // Called by hand to give OK its first state: disabled while the name is empty.
    ModifyHdl(&aEdName);
}

DocFolderDialog::~DocFolderDialog() = default;

IMPLEMENT_LINK(DocFolderDialog, ModifyHdl, Edit*, pEdit)
{
    (void)pEdit;
    // Only the length is tested here; "a/b" enables OK and is refused in OKHdl.
    aBtnOK.Enable(aEdName.GetText().Len() > 0);
    return 0;
}

// A name that is not one plain part gets the failure message and makes nothing.
IMPLEMENT_LINK(DocFolderDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    String aName = aEdName.GetText();
    DirEntry aFolder = IsPlainName(aName) ? aParent + DirEntry(aName) : aParent;
    // The parent stands in for aFolder when the name is not plain; the || then skips MakeDir, so
    // it never runs on the parent.
    if (!IsPlainName(aName) || !aFolder.MakeDir(false))
        ShowFailure(this, STR_DOC_FOLDER_FAIL1, aParent.GetFull(FSYS_STYLE_HOST, true) + aName,
                    STR_DOC_FOLDER_FAIL2);
    EndDialog(1);
    return 0;
}

// Asks the disk instead of remembering what OKHdl did, so a folder of that name that existed
// before counts too.
DirEntry DocFolderDialog::GetFolder() const
{
    String aName = aEdName.GetText();
    if (IsPlainName(aName))
    {
        DirEntry aFolder = aParent + DirEntry(aName);
        if (FileStat(aFolder).IsKind(FSYS_KIND_DIR))
            return aFolder;
    }
    return DirEntry(FSYS_FLAG_CURRENT);
}

DocCopyDialog::DocCopyDialog(DocManager* pDocManager)
    : ModalDialog(pDocManager, DocMgrResId(DLG_DOCCOPY)),
      aFtDirs(this, ResId(22)),
      aDirBox(this, ResId(23), nullptr),
      aGrpTarget(this, ResId(100)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19)),
      aBtnFolder(this, ResId(35)),
      aCbMove(this, ResId(101)),
      pManager(pDocManager)
{
    FreeResource();
    aBtnOK.SetClickHdl(LINK(this, DocCopyDialog, OKHdl));
    aBtnFolder.SetClickHdl(LINK(this, DocCopyDialog, FolderHdl));
}

DocCopyDialog::~DocCopyDialog() = default;

// The base tools never replace an existing file nor copy a file onto itself; either is a
// failed copy.
bool DocCopyDialog::CopyOne(const DirEntry& rDoc, const DirEntry& rDest)
{
    return rDoc.CopyTo(rDest, FSYS_ACTION_COPYFILE) == FSYS_ERR_OK;
}

// When the plain move fails, the document is copied and the original deleted; an original
// that stays would leave the document twice, so then the copy goes again and the move failed.
bool DocCopyDialog::MoveOne(const DirEntry& rDoc, const DirEntry& rDest)
{
    if (rDoc.MoveTo(rDest) == FSYS_ERR_OK)
        return true;
    // If the move failed because rDest exists, the copy fails as well and both files stay as they
    // were.
    if (!CopyOne(rDoc, rDest))
        return false;
    // An original that is gone counts as moved even if Kill reported an error; removing the copy
    // then would lose the document.
    if (rDoc.Kill() == FSYS_ERR_OK || !rDoc.Exists())
        return true;
    // This can only delete the copy just made, because CopyOne fails when a file already lies at
    // rDest.
    rDest.Kill();
    return false;
}

IMPLEMENT_LINK(DocCopyDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    DocBusy(true);
    DirEntry aTarget(aDirBox.GetDir(aDirBox.GetSelectEntryPos()));
    bool bMove = aCbMove.IsChecked();
    // Without a manager the loop is skipped and the dialog ends with a count of 0.
    for (const DirEntry* pDoc = pManager ? pManager->GetFirstDoc() : nullptr; pDoc; pDoc = pManager->GetNextDoc())
    {
        DirEntry aDoc(*pDoc);
        String aName = aDoc.GetName(FSYS_STYLE_HOST);
        DirEntry aDest = aTarget + DirEntry(aName);
        // A failure does not stop the loop. With three documents, one of whose names is taken in
        // the target, nDone becomes 2 and one message appears.
        if (bMove ? MoveOne(aDoc, aDest) : CopyOne(aDoc, aDest))
            ++nDone;
        else if (bMove)
            ShowFailure(this, STR_DOC_MOVE_FAIL1, aName, STR_DOC_MOVE_FAIL2);
        else
            ShowFailure(this, STR_DOC_COPY_FAIL1, aName, STR_DOC_COPY_FAIL2);
    }
    DocBusy(false);
    EndDialog(1);
    return 0;
}

IMPLEMENT_LINK(DocCopyDialog, FolderHdl, PushButton*, pButton)
{
    (void)pButton;
    DocFolderDialog aFolderDialog(this, DirEntry(aDirBox.GetDir(aDirBox.GetSelectEntryPos())));
    if (aFolderDialog.Execute() == 1)
    {
        DirEntry aFolder = aFolderDialog.GetFolder();
        // The current-folder entry means that no folder was made or found; the tree then keeps its
        // state.
        if (aFolder != DirEntry(FSYS_FLAG_CURRENT))
        {
            // ReadDirs closes everything and selects the root, so SelectDir has to follow it to
            // open the path down to the new folder.
            aDirBox.ReadDirs();
            aDirBox.SelectDir(aFolder.GetFull(FSYS_STYLE_HOST, false));
        }
    }
    return 0;
}

DocRenameDialog::DocRenameDialog(DocManager* pManager)
    : ModalDialog(pManager, DocMgrResId(DLG_DOCRENAME)),
      aFtOldName(this, ResId(110)),
      aEdOldName(this, ResId(111)),
      aFtNewName(this, ResId(112)),
      aEdNewName(this, ResId(113)),
      aGrpName(this, ResId(27)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19))
{
    FreeResource();
    if (const DirEntry* pDoc = pManager ? pManager->GetFirstDoc() : nullptr)
    {
        bHasDoc = true;
        // A copy of the entry, so that OKHdl does not depend on the manager's selection later.
        aDoc = *pDoc;
        aEdOldName.SetText(aDoc.GetName(FSYS_STYLE_HOST));
        aEdNewName.SetText(aDoc.GetName(FSYS_STYLE_HOST));
    }
    aEdNewName.SetModifyHdl(LINK(this, DocRenameDialog, ModifyHdl));
    aBtnOK.SetClickHdl(LINK(this, DocRenameDialog, OKHdl));
    ModifyHdl(&aEdNewName);
}

DocRenameDialog::~DocRenameDialog() = default;

IMPLEMENT_LINK(DocRenameDialog, ModifyHdl, Edit*, pEdit)
{
    (void)pEdit;
    // Without a document OK stays disabled whatever is typed.
    aBtnOK.Enable(bHasDoc && aEdNewName.GetText().Len() > 0);
    return 0;
}

// The new name stays in the document's folder: a name that is not one plain part is refused
// with the rename message.
IMPLEMENT_LINK(DocRenameDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    String aOldName = aEdOldName.GetText();
    String aNewName = aEdNewName.GetText();
    // An unchanged name touches nothing and shows no message; the count stays 0.
    if (bHasDoc && aNewName != aOldName)
    {
        DirEntry aDest(aDoc);
        aDest.SetName(aNewName, FSYS_STYLE_HOST);
        // IsPlainName stands first so that MoveTo never sees a destination built from a name such
        // as "../x".
        if (IsPlainName(aNewName) && aDoc.MoveTo(aDest) == FSYS_ERR_OK)
            ++nDone;
        else
            ShowFailure(this, STR_DOC_RENAME_FAIL1, aOldName, STR_DOC_RENAME_FAIL2);
    }
    EndDialog(1);
    return 0;
}
