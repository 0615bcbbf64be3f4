/*
 * Edits the search paths that a record holds for the running interface. The constructor splits the
 * record's paths into the list box and aKept, the buttons and the checkbox change the list box
 * alone, and OKHdl joins both parts and writes them back. Until then the record is untouched, so
 * cancelling needs no undo.
 */
#include "docpathdlg.hxx"

#include <qel/app.hxx>
#include <qel/system.hxx>

#include "docconfig.hxx"
#include "docmgr.hxx"
#include "docresid.hxx"

namespace
{

// Each path owns one character in aGuis, so this number must stay a single digit; two characters
// would shift the digits of the paths behind it.
String RunningGuiDigit()
{
    return String(uint16_t(System::GetGUIType() + 1));
}

} // namespace

DocPathsDialog::DocPathsDialog(Window* pParent, ImplDocConfig* pDocConfig, uint16_t nGroupIndex)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCPATHS)),
      aFtPaths(this, ResId(20)),
      aLbPaths(this, ResId(21)),
      aBtnAdd(this, ResId(32)),
      aBtnRemove(this, ResId(26)),
      aBtnRemoveAll(this, ResId(33)),
      aFtDirs(this, ResId(22)),
      aDirBox(this, ResId(23), pDocConfig),
      aCbInclude(this, ResId(26)),
      aGrpPaths(this, ResId(27)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19)),
      pConfig(pDocConfig),
      nGroup(nGroupIndex)
{
    FreeResource();
    aBtnOK.SetClickHdl(LINK(this, DocPathsDialog, OKHdl));
    aBtnAdd.SetClickHdl(LINK(this, DocPathsDialog, AddHdl));
    aBtnRemove.SetClickHdl(LINK(this, DocPathsDialog, RemoveHdl));
    aBtnRemoveAll.SetClickHdl(LINK(this, DocPathsDialog, RemoveAllHdl));
    aCbInclude.SetClickHdl(LINK(this, DocPathsDialog, IncludeHdl));
    aLbPaths.SetSelectHdl(LINK(this, DocPathsDialog, PathsHdl));
    aDirBox.SetSelectHdl(LINK(this, DocPathsDialog, DirectoriesHdl));

    if (const DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup))
    {
        String aDigit = RunningGuiDigit();
        uint16_t nPaths = pRecord->aPaths.Len() ? pRecord->aPaths.GetTokenCount(';') : 0;
        for (uint16_t i = 0; i < nPaths; ++i)
        {
            String aPath = pRecord->aPaths.GetToken(i, ';');
            // With paths "a;b;c", digits "12" and a running digit of 1, a goes to the list, b is
            // kept with 2, and c is kept with an empty digit.
            String aPathDigit = i < pRecord->aGuis.Len() ? String(pRecord->aGuis.GetChar(i)) : String();
            if (aPathDigit == aDigit)
                aLbPaths.InsertEntry(aPath);
            else
                aKept.push_back(KeptPath{aPath, aPathDigit});
        }
    }
    aLbPaths.SelectEntryPos(0);
    // Called directly to bring the buttons and the checkbox in line with the first entry, or to
    // disable them when the list is empty.
    PathsHdl(&aLbPaths);
}

DocPathsDialog::~DocPathsDialog() = default;

IMPLEMENT_LINK(DocPathsDialog, PathsHdl, ListBox*, pList)
{
    (void)pList;
    bool bAny = aLbPaths.GetEntryCount() > 0;
    aBtnRemove.Enable(bAny);
    aBtnRemoveAll.Enable(bAny);
    aCbInclude.Enable(bAny);
    aCbInclude.Check(bAny && TestSub(aLbPaths.GetSelectEntry()) != 0);
    return 0;
}

// A folder whose name holds the list separator can't be stored as one path, so it is never
// offered for adding.
IMPLEMENT_LINK(DocPathsDialog, DirectoriesHdl, ListBox*, pList)
{
    (void)pList;
    String aDir = aDirBox.GetDir(aDirBox.GetSelectEntryPos());
    bool bAddable = aDir.Len() > 0 && aDir.Search(';') == STRING_NOTFOUND;
    // Compared without the marker, so a folder listed with its subfolders also counts as present.
    for (uint16_t n = 0; bAddable && n < aLbPaths.GetEntryCount(); ++n)
        if (WoutSub(aLbPaths.GetEntry(n)) == aDir)
            bAddable = false;
    aBtnAdd.Enable(bAddable);
    return 0;
}

IMPLEMENT_LINK(DocPathsDialog, AddHdl, PushButton*, pButton)
{
    (void)pButton;
    String aDir = aDirBox.GetDir(aDirBox.GetSelectEntryPos());
    // Repeated here because RemoveHdl and RemoveAllHdl enable the button without looking at the
    // selected folder.
    if (aDir.Len() == 0 || aDir.Search(';') != STRING_NOTFOUND)
        return 0;
    // Enters without the marker; the checkbox can add it afterwards.
    uint16_t nPos = aLbPaths.InsertEntry(aDir);
    aLbPaths.SelectEntryPos(nPos);
    PathsHdl(&aLbPaths);
    aBtnAdd.Disable();
    return 0;
}

IMPLEMENT_LINK(DocPathsDialog, RemoveHdl, PushButton*, pButton)
{
    (void)pButton;
    uint16_t nPos = aLbPaths.GetSelectEntryPos();
    if (nPos != LISTBOX_ENTRY_NOTFOUND)
    {
        aLbPaths.RemoveEntry(nPos);
        uint16_t nCount = aLbPaths.GetEntryCount();
        // Selects the entry that moved into the gap, or the new last one: removing position 2 of
        // three entries selects position 1.
        if (nCount > 0)
            aLbPaths.SelectEntryPos(nPos < nCount ? nPos : uint16_t(nCount - 1));
    }
    PathsHdl(&aLbPaths);
    aBtnAdd.Enable();
    return 0;
}

IMPLEMENT_LINK(DocPathsDialog, RemoveAllHdl, PushButton*, pButton)
{
    (void)pButton;
    aLbPaths.Clear();
    PathsHdl(&aLbPaths);
    aBtnAdd.Enable();
    return 0;
}

IMPLEMENT_LINK(DocPathsDialog, IncludeHdl, CheckBox*, pBox)
{
    (void)pBox;
    uint16_t nPos = aLbPaths.GetSelectEntryPos();
    if (nPos == LISTBOX_ENTRY_NOTFOUND)
        return 0;
    String aPath = aLbPaths.GetEntry(nPos);
    aLbPaths.RemoveEntry(nPos);
    // Flips the marker by the entry's own text, not by the state of the box, and puts the entry
    // back in its old place, since OKHdl writes the paths in list order.
    aLbPaths.InsertEntry(TestSub(aPath) ? WoutSub(aPath) : WithSub(aPath), nPos);
    aLbPaths.SelectEntryPos(nPos);
    return 0;
}

// The running interface's paths come first, in list order, then the others in their old
// order, each with its own digit.
IMPLEMENT_LINK(DocPathsDialog, OKHdl, OKButton*, pButton)
{
    (void)pButton;
    DocGroupConfig* pRecord = GetGroupRecord(pConfig, nGroup);
    // With no record to write to, the answer is 0, as for no change.
    if (pRecord == nullptr)
    {
        EndDialog(0);
        return 0;
    }
    DocBusy(true);
    String aDigit = RunningGuiDigit();
    String aPaths;
    String aGuis;
    for (uint16_t n = 0; n < aLbPaths.GetEntryCount(); ++n)
    {
        if (n > 0)
            aPaths += ';';
        aPaths += aLbPaths.GetEntry(n);
        aGuis += aDigit;
    }
    // Paths without a digit can only stand at the end of the old record, so they also end aKept
    // and the digits before them still match. List entry x with digit 1, then b with 2 and c
    // without, give "x;b;c" and "12".
    for (const KeptPath& rKept : aKept)
    {
        if (aPaths.Len() > 0)
            aPaths += ';';
        aPaths += rKept.aPath;
        aGuis += rKept.aDigit;
    }
    // Both strings are replaced together, because a digit belongs to a path by position alone.
    pRecord->aPaths = aPaths;
    pRecord->aGuis = aGuis;
    DocBusy(false);
    EndDialog(1);
    return 0;
}
