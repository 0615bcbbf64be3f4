/*
 * Lets the user choose a file to open or save, or a kind of new document. In the file dialog,
 * FillLists rebuilds both lists from two pieces of state, the folder in aFolder and the selected
 * filter, so a change of either must be followed by a call to it. Double clicks and OK all go
 * through Accept, which either enters a folder and keeps the dialog open, or settles the path,
 * stores the results and lets its caller end the dialog. The new-document dialog pairs its list
 * with a vector of factories by position.
 */
#include <mib/filedlg.hxx>

#include <mib/app.hxx>
#include <mib/docfac.hxx>
#include <mib/mibres.hxx>
#include <qel/msgbox.hxx>
#include <tulk/wildcard.hxx>

namespace
{
// Names match a filter's wildcards whatever their case: "PHOTO.GIF" is a GIF file.
bool MatchesFilter(const String& rName, const String& rWildcards)
{
    String aName(rName);
    aName.ToLower();
    String aPattern(rWildcards);
    aPattern.ToLower();
    // The ';' separates alternatives, so "photo.gif" matches "*.png;*.gif" through the second one.
    return WildCard(aPattern, ';').Matches(aName);
}
}

// Control ids are counted per kind of control, which is why a text, an edit field, a list and a
// button can all have id 1. The item set is copied: the caller's own set stays as it was, and
// results are read through GetItemSet.
MibFileDialog::MibFileDialog(Window* pParent, uint32_t nBits, const MibObjectFactory& rFac, const MibItemSet& rSet)
    : ModalDialog(pParent, ResId(MIB_RES_FILEDLG, GetMibResMgr())), nDialogBits(nBits), rFactory(rFac), aItems(rSet),
      aFolderText(this, ResId(1)), aNameLabel(this, ResId(2)), aNameEdit(this, ResId(1)), aFolderLabel(this, ResId(3)),
      aFolderList(this, ResId(1)), aFileLabel(this, ResId(4)), aFileList(this, ResId(2)), aFilterLabel(this, ResId(5)),
      aFilterList(this, ResId(3)), aOKButton(this, ResId(1)), aCancelButton(this, ResId(1)),
      aFolder(DirEntry(FSYS_FLAG_CURRENT))
{
    FreeResource();
    SetText(IsOpenMode() ? GetMibText(MIB_STR_TITLE_OPEN, "Open") : GetMibText(MIB_STR_TITLE_SAVE, "Save As"));
    aAllFormats = GetMibText(MIB_STR_ALLFORMATS, "All formats");
    aFilterList.SetSelectHdl(LINK(this, MibFileDialog, FilterListHdl));
    aFolderList.SetDoubleClickHdl(LINK(this, MibFileDialog, FolderDoubleClickHdl));
    aFileList.SetSelectHdl(LINK(this, MibFileDialog, FileSelectHdl));
    aFileList.SetDoubleClickHdl(LINK(this, MibFileDialog, FileDoubleClickHdl));
    aOKButton.SetClickHdl(LINK(this, MibFileDialog, OKHdl));
    // This is only the default: SetFilterSelectHdl replaces it, and the name field then keeps its
    // extension unless the new handler changes it.
    aFilterSelectHdl = LINK(this, MibFileDialog, FilterChangedHdl);

    const MibStringItem* pFolder = dynamic_cast<const MibStringItem*>(aItems.GetItem(MIB_SID_FILE_FOLDER));
    // A missing or empty folder item leaves the current directory set in the initializer list.
    if (pFolder && pFolder->GetValue().Len())
        aFolder = DirEntry(pFolder->GetValue());
    aFolder.ToAbs();
    // The filters come first because FillLists reads the selected one. Both need aAllFormats, set
    // above.
    FillFilters();
    FillLists();
}

MibFileDialog::~MibFileDialog() = default;

void MibFileDialog::FillFilters()
{
    aFilterList.Clear();
    std::vector<String> aWildcards;
    for (uint16_t n = 0; n < rFactory.GetFilterCount(); ++n)
    {
        const MibFilter* pFilter = rFactory.GetFilter(n);
        if (IsOpenMode() ? pFilter->CanImport() : pFilter->CanExport())
            aFilterList.InsertEntry(pFilter->GetName());
    }
    // With three import filters the list gets four entries and "All formats" at position 0 becomes
    // the initial choice. With one filter the extra entry would add nothing, and saving needs one
    // definite format.
    if (IsOpenMode() && aFilterList.GetEntryCount() > 1)
        aFilterList.InsertEntry(aAllFormats, 0);
    aFilterList.SelectEntryPos(0);
}

String MibFileDialog::GetCurFilter() const
{
    return aFilterList.GetSelectEntry();
}

const MibFilter* MibFileDialog::GetCurFilterPtr() const
{
    // The displayed name is the key to the filter. The result can be null, so callers must check
    // it before use.
    return rFactory.GetFilter(GetCurFilter());
}

void MibFileDialog::SetCurFilter(const String& rName)
{
    // An unknown name keeps both the selection and the listed files.
    if (aFilterList.GetEntryPos(rName) == LISTBOX_ENTRY_NOTFOUND)
        return;
    aFilterList.SelectEntry(rName);
    FillLists();
}

void MibFileDialog::SetFolder(const DirEntry& rFolder)
{
    aFolder = rFolder;
    aFolder.ToAbs();
    FillLists();
}

void MibFileDialog::FillLists()
{
    aFolderText.SetText(aFolder.GetFull());
    aFolderList.Clear();
    aFileList.Clear();
    // The root has no parent to go to. Elsewhere ".." is put in by hand as the first entry, so the
    // loop below skips the one the directory may report.
    if (aFolder.GetFull() != String("/"))
        aFolderList.InsertEntry(String(".."));
    Dir aFolders(aFolder, FSYS_KIND_DIR);
    for (uint16_t n = 0; n < aFolders.Count(); ++n)
    {
        const String aName = aFolders[n].GetName();
        if (aName != String(".") && aName != String(".."))
            aFolderList.InsertEntry(aName);
    }

    // The wildcards of the current filter; "All formats" stands for every filter's.
    String aWildcards;
    const String aCur = GetCurFilter();
    // Joins the patterns with the separator MatchesFilter expects: "*.gif" and "*.jpg;*.jpeg"
    // become "*.gif;*.jpg;*.jpeg".
    for (uint16_t n = 0; n < rFactory.GetFilterCount(); ++n)
    {
        const MibFilter* pFilter = rFactory.GetFilter(n);
        const bool bUsable = IsOpenMode() ? pFilter->CanImport() : pFilter->CanExport();
        if (bUsable && (pFilter->GetName().Equals(aCur) || aCur.Equals(aAllFormats)))
        {
            if (aWildcards.Len())
                aWildcards += ';';
            aWildcards += pFilter->GetWildcard();
        }
    }
    Dir aFiles(aFolder, FSYS_KIND_FILE);
    for (uint16_t n = 0; n < aFiles.Count(); ++n)
    {
        const String aName = aFiles[n].GetName();
        // Without a usable filter the pattern is empty and no file is listed, rather than every
        // file.
        if (aWildcards.Len() && MatchesFilter(aName, aWildcards))
            aFileList.InsertEntry(aName);
    }
}

IMPLEMENT_LINK(MibFileDialog, FilterListHdl, ListBox*, /*pList*/)
{
    // The lists are filled before the handler runs, so it finds the dialog already showing the new
    // filter's files.
    FillLists();
    aFilterSelectHdl.Call(this);
    return 0;
}

IMPLEMENT_LINK(MibFileDialog, FilterChangedHdl, void*, /*pCaller*/)
{
    const MibFilter* pFilter = GetCurFilterPtr();
    String aName = aNameEdit.GetText();
    if (IsOpenMode() || !pFilter || !pFilter->GetExtension().Len() || !aName.Len())
        return 0;
    // Only the part after the last dot is exchanged: with the extension "png", "photo.old.gif"
    // becomes "photo.old.png", and "photo" becomes "photo.png".
    const uint16_t nDot = aName.SearchBackward('.');
    if (nDot != STRING_NOTFOUND)
        aName.Erase(nDot);
    aNameEdit.SetText(aName + String(".") + pFilter->GetExtension());
    return 0;
}

IMPLEMENT_LINK(MibFileDialog, FolderDoubleClickHdl, ListBox*, pList)
{
    const String aName = pList->GetSelectEntry();
    // The result isn't needed: for a folder Accept answers false after entering it, and the dialog
    // stays open.
    if (aName.Len())
        Accept(aName);
    return 0;
}

IMPLEMENT_LINK(MibFileDialog, FileSelectHdl, ListBox*, pList)
{
    // A single click only fills the name field; OK reads it from there.
    aNameEdit.SetText(pList->GetSelectEntry());
    return 0;
}

IMPLEMENT_LINK(MibFileDialog, FileDoubleClickHdl, ListBox*, pList)
{
    const String aName = pList->GetSelectEntry();
    if (aName.Len() && Accept(aName))
        EndDialog(1);
    return 0;
}

IMPLEMENT_LINK(MibFileDialog, OKHdl, Button*, /*pButton*/)
{
    String aName = aNameEdit.GetText();
    // Blanks around a typed name are dropped, and a name of blanks alone does nothing.
    aName.EraseLeadingChars().EraseTrailingChars();
    if (aName.Len() && Accept(aName))
        EndDialog(1);
    return 0;
}

// Answers true only once a file is settled and aPath and the items are set. False means that the
// dialog goes on, after a folder change, an error box or a refused overwrite.
bool MibFileDialog::Accept(const String& rName)
{
    DirEntry aEntry(rName);
    // A relative name counts from the folder on display, not from the process's current directory.
    // From "/data/pics", ".." gives "/data" and "a.gif" gives "/data/pics/a.gif".
    if (!aEntry.IsAbs())
    {
        if (rName == String(".."))
            aEntry = aFolder.GetPath();
        else
            aEntry = aFolder + DirEntry(rName);
    }
    FileStat aStat(aEntry);
    if (aStat.IsKind(FSYS_KIND_DIR))
    {
        SetFolder(aEntry);
        // Otherwise the next OK would look for the folder's name inside the folder just entered.
        aNameEdit.SetText(String());
        return false;
    }
    if (IsOpenMode())
    {
        // Without the must-exist bit a missing file is accepted here, and the failure shows only
        // when the file is read.
        if ((nDialogBits & MIBFILEDLG_MUSTEXIST) && !aStat.IsKind(FSYS_KIND_FILE))
        {
            const String aText = ReplaceMark(GetMibText(MIB_STR_ERR_OPEN, "$(FILE) could not be opened: $(ERR)"), "$(FILE)",
                                             aEntry.GetFull());
            const String aReason =
                aStat.IsKind(FSYS_KIND_DEV)
                    ? GetMibText(MIB_STR_ERR_NOTAFILE, "It is not a regular file, but a folder, a device or a pipe.")
                    : GetMibText(MIB_STR_ERR_NOTFOUND, "The file does not exist.");
            ErrorBox(this, WB_OK, ReplaceMark(aText, "$(ERR)", aReason)).Execute();
            return false;
        }
    }
    else
    {
        const MibFilter* pFilter = GetCurFilterPtr();
        // The extension is added before the check for an existing file, so that the question
        // concerns the file really meant: "photo" becomes "photo.gif", which needs a new FileStat.
        // A typed extension is kept even when it differs from the filter's.
        if (pFilter && aEntry.GetExtension().Len() == 0 && pFilter->GetExtension().Len())
        {
            aEntry = DirEntry(aEntry.GetFull() + String(".") + pFilter->GetExtension());
            aStat = FileStat(aEntry);
        }
        if (aStat.GetKind() != FSYS_KIND_NONE)
        {
            QueryBox aQuery(this, WB_YES_NO | WB_DEF_NO,
                            ReplaceMark(GetMibText(MIB_STR_QUERY_OVERWRITE, "$(FILE) exists. Replace it?"), "$(FILE)",
                                    aEntry.GetFull()));
            if (aQuery.Execute() != RET_YES)
                return false;
        }
    }
    aPath = aEntry.GetFull();
    // The set ignores ids outside its ranges, so these values arrive only if the caller's set
    // covered them; aPath is set regardless. With "All formats" selected, the filter item holds
    // that text and not a filter's name.
    aItems.Put(MibStringItem(MIB_SID_FILE_NAME, aPath));
    aItems.Put(MibStringItem(MIB_SID_FILE_FOLDER, aEntry.GetPath().GetFull()));
    aItems.Put(MibStringItem(MIB_SID_FILE_FILTER, GetCurFilter()));
    return true;
}

MibNewFileDialog::MibNewFileDialog(Window* pParent, uint16_t nFlags)
    : ModalDialog(pParent, ResId(MIB_RES_NEWDLG, GetMibResMgr())), aKindLabel(this, ResId(1)), aKindList(this, ResId(1)),
      aOKButton(this, ResId(1)), aCancelButton(this, ResId(1))
{
    FreeResource();
    aKindList.SetDoubleClickHdl(LINK(this, MibNewFileDialog, DoubleClickHdl));
    MibApplication* pApp = MibApplication::Get();
    const MibObjectFactory* pDefault = pApp ? pApp->GetDefaultFactory() : nullptr;
    if (pApp)
        for (const MibObjectFactory* pFactory : pApp->GetDocumentFactories())
            if ((nFlags & 1) || pFactory == pDefault)
            {
                // Both containers grow together, since GetFactory uses the list position as index
                // into aFactories. The list must therefore keep the order of insertion.
                aFactories.push_back(pFactory);
                aKindList.InsertEntry(pFactory->GetShortName());
            }
    if (nFlags & 2)
        for (uint16_t n = 0; n < aFactories.size(); ++n)
            if (aFactories[n] == pDefault)
                aKindList.SelectEntryPos(n);
}

MibNewFileDialog::~MibNewFileDialog() = default;

const MibObjectFactory* MibNewFileDialog::GetFactory() const
{
    const uint16_t nPos = aKindList.GetSelectEntryPos();
    // The bound also turns the position of an empty selection into null.
    return nPos < aFactories.size() ? aFactories[nPos] : nullptr;
}

IMPLEMENT_LINK(MibNewFileDialog, DoubleClickHdl, ListBox*, /*pList*/)
{
    // A double click that hits no entry must not end the dialog without a choice.
    if (GetFactory())
        EndDialog(1);
    return 0;
}
