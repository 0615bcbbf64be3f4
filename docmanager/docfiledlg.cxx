#include "docfiledlg.hxx"

#include <qel/msgbox.hxx>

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
    ModifyHdl(&aEdName);
}

DocFolderDialog::~DocFolderDialog() = default;

IMPLEMENT_LINK(DocFolderDialog, ModifyHdl, Edit*, pEdit)
{
    (void)pEdit;
    aBtnOK.Enable(aEdName.GetText().Len() > 0);
    return 0;
}

// A name that is not one plain part gets the failure message and makes nothing.
IMPLEMENT_LINK(DocFolderDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    String aName = aEdName.GetText();
    DirEntry aFolder = IsPlainName(aName) ? aParent + DirEntry(aName) : aParent;
    if (!IsPlainName(aName) || !aFolder.MakeDir(false))
        ShowFailure(this, STR_DOC_FOLDER_FAIL1, aParent.GetFull(FSYS_STYLE_HOST, true) + aName,
                    STR_DOC_FOLDER_FAIL2);
    EndDialog(1);
    return 0;
}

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
