/*
 * Runs the document manager dialog: it chooses a section and group of the configuration, has the
 * browser list the documents in that group's folders, and carries out commands on the selected
 * rows. The first Execute goes through Init, which builds the configuration and browser and fills
 * the boxes; later calls only collect again. Choosing flows from section to group to file list,
 * through FillSectionBox, SelectSection and CollectFiles. The settings dialogs edit a working
 * record shared through the configuration and set bChanged, and QuerySave settles those edits
 * before the handlers switch groups or end the dialog.
 */
#include "docmgr.hxx"

#include <climits>

#include <qel/app.hxx>
#include <qel/gdiobj.hxx>
#include <qel/mapmode.hxx>
#include <qel/menu.hxx>
#include <qel/msgbox.hxx>
#include <qel/system.hxx>
#include <tulk/config.hxx>

#include "doccolumnsdlg.hxx"
#include "docfiledlg.hxx"
#include "docgroupdlg.hxx"
#include "docfilterdlg.hxx"
#include "docpathdlg.hxx"
#include "docresid.hxx"
#include "docsortdlg.hxx"
#include "docsummary.hxx"

namespace
{
String SubMarker()
{
    return String(DocMgrResId(STR_DOC_SUBMARKER));
}

// Commands of the command button and the context menu.
constexpr uint16_t CMD_DELETE = 20;
constexpr uint16_t CMD_INFO = 21;
constexpr uint16_t CMD_COPY = 22;
constexpr uint16_t CMD_RENAME = 23;
constexpr uint16_t CMD_PRINTDOCS = 24;
// WatchControls steps from CMD_DELETE up to this id, so the ids must stay without gaps and this
// one the highest.
constexpr uint16_t CMD_PRINTLIST = 25;
}

// Compares only the tail of the path: with a marker of 2 characters and a path of 10, the text
// from position 8 on must equal the marker. An empty marker or a path shorter than the marker
// answers 0, which also keeps the subtraction below from wrapping.
unsigned char TestSub(const String& rPath)
{
    String aMarker = SubMarker();
    if (aMarker.Len() == 0 || rPath.Len() < aMarker.Len())
        return 0;
    return rPath.Copy(uint16_t(rPath.Len() - aMarker.Len())) == aMarker ? 1 : 0;
}

// A path that already ends in the marker comes back unchanged, so repeated calls never append it
// twice.
String WithSub(const String& rPath)
{
    return TestSub(rPath) ? rPath : rPath + SubMarker();
}

// Takes off one marker at most; a path without one comes back as it is.
String WoutSub(const String& rPath)
{
    if (!TestSub(rPath))
        return rPath;
    return rPath.Copy(0, uint16_t(rPath.Len() - SubMarker().Len()));
}

DocManager::DocManager(Window* pParent, const String& rText, const String& rDefPaths, unsigned char bOpen)
    : DocManager(pParent, rText, nullptr, rDefPaths, bOpen)
{
}

DocManager::DocManager(Window* pParent, Config* pConfig, const String& rDefPaths, unsigned char bOpen)
    : DocManager(pParent, String(), pConfig, rDefPaths, bOpen)
{
}

// The other two constructors end here. A null pConfig is allowed: Init then creates a
// configuration file object of its own, while one passed in stays the caller's and must outlive
// the dialog.
DocManager::DocManager(Window* pParent, const String& rText, Config* pConfig, const String& rDefPaths,
                       unsigned char bOpen)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCMANAGER)),
      aSectionLabel(this, ResId(90)),
      aSections(this, ResId(91)),
      aGroupLabel(this, ResId(92)),
      aGroups(this, ResId(93)),
      aSummary(this, ResId(95)),
      aReadOnly(this, ResId(94)),
      aOpen(this, ResId(10)),
      aClose(this, ResId(11)),
      aCommands(this, ResId(34)),
      aStatus(this, ResId(20)),
      pBrowser(std::make_unique<DocBrowser>(this)),
      aGroupsButton(this, ResId(13)),
      aPathsButton(this, ResId(14)),
      aFilterButton(this, ResId(15)),
      aSortButton(this, ResId(16)),
      aColumnsButton(this, ResId(17)),
      aText(rText),
      pConfigFile(pConfig),
      bOpenMode(bOpen != 0)
{
    Construct(rDefPaths);
}

void DocManager::Construct(const String& rDefPaths)
{
    // The controls are built from the dialog's resource in the initializer list, so it can be
    // released only now that all of them exist.
    FreeResource();
    aDefPaths = rDefPaths;
    // Default paths that consist of the marker alone name no folder and count as none.
    if (aDefPaths == SubMarker())
        aDefPaths = String();
    aDirFileName = String(DocMgrResId(STR_DOC_DIRFILE));
    aDefExtensions = String(DocMgrResId(STR_DOC_DEFEXT));
}

// The list goes first, while the configuration it reads still exists.
DocManager::~DocManager()
{
    pSummary.reset();
    pBrowser.reset();
    // The configuration was built on the file object that pOwnConfig may own, so it is destroyed
    // before that object.
    pDocConfig.reset();
    pOwnConfig.reset();
}

// Init already collects the files by way of FillSectionBox, so only a repeated call has to collect
// here.
short DocManager::Execute()
{
    if (pDocConfig)
        CollectFiles();
    else
        Init();
    return ModalDialog::Execute();
}

void DocManager::Init()
{
    if (pDocConfig)
        return;
    if (!pConfigFile)
    {
        pOwnConfig = std::make_unique<Config>(String("dmgdump.cfg"));
        pConfigFile = pOwnConfig.get();
    }
    pDocConfig = std::make_unique<ImplDocConfig>(pConfigFile, aDefExtensions);
    pBrowser->Initialize();
    SetMapMode(MapMode(MAP_APPFONT));
    Font aFont(GetFont());
    aFont.SetWeight(WEIGHT_NORMAL);
    aStatus.SetFont(aFont);
    aCommands.SetSelectHdl(LINK(this, DocManager, CommandsHdl));
    aSections.SetSelectHdl(LINK(this, DocManager, SectionHdl));
    aGroups.SetSelectHdl(LINK(this, DocManager, GroupHdl));
    aSummary.SetClickHdl(LINK(this, DocManager, SummaryHdl));
    aOpen.SetClickHdl(LINK(this, DocManager, OpenHdl));
    aClose.SetClickHdl(LINK(this, DocManager, CloseHdl));
    aPathsButton.SetClickHdl(LINK(this, DocManager, PathsHdl));
    aGroupsButton.SetClickHdl(LINK(this, DocManager, GroupsHdl));
    aFilterButton.SetClickHdl(LINK(this, DocManager, FilterHdl));
    aSortButton.SetClickHdl(LINK(this, DocManager, SortHdl));
    aColumnsButton.SetClickHdl(LINK(this, DocManager, ColumnsHdl));
    if (!bOpenMode)
        aReadOnly.Hide();
    // The box must show the stored setting before ResizeBrowser runs, because that reads the box
    // and not the configuration.
    aSummary.Check(pDocConfig->IsViewSingle());
    ResizeBrowser();
    aOpen.SetText(String(DocMgrResId(bOpenMode ? STR_DOC_OPEN : STR_DOC_SELECT)));
    // Comes after the configuration, the browser and the layout are ready, since it selects the
    // current group and collects its files at once.
    FillSectionBox(1);
    pBrowser->GrabFocus();
}

const DirEntry* DocManager::GetFirstDoc()
{
    return pBrowser->GetFirstDoc();
}

const DirEntry* DocManager::GetNextDoc()
{
    return pBrowser->GetNextDoc();
}

// Always false in select mode, where Init hides the box.
bool DocManager::IsReadOnly() const
{
    return bOpenMode && aReadOnly.IsChecked();
}

// Empty until the first Execute has created the configuration.
String DocManager::GetConfig() const
{
    return pDocConfig ? pDocConfig->Export() : String();
}

// On a refused name the former one stays in force.
bool DocManager::SetDirFileName(const String& rName)
{
    // A name no folder can hold would never be cached at all.
    if (rName.Len() == 0 || rName.Len() > NAME_MAX || rName.Search('/') != STRING_NOTFOUND || rName == "." ||
        rName == "..")
        return false;
    aDirFileName = rName;
    return true;
}

String DocManager::GetStatusText() const
{
    return aStatus.GetText();
}

void DocManager::Command(uint16_t nId)
{
    switch (nId)
    {
    case CMD_DELETE:
        DeleteSelected();
        break;
    case CMD_INFO:
        pBrowser->EditDocInfo();
        break;
    case CMD_COPY:
    {
        DocCopyDialog aDialog(this);
        // Collecting again is needed only if the dialog was confirmed and at least one file was
        // really handled.
        if (aDialog.Execute() == 1 && aDialog.GetDoneCount() > 0)
            CollectFiles();
        break;
    }
    case CMD_RENAME:
    {
        DocRenameDialog aDialog(this);
        if (aDialog.Execute() == 1 && aDialog.GetDoneCount() > 0)
            CollectFiles();
        break;
    }
    case CMD_PRINTDOCS:
        // The documents are not printed here: the dialog ends with 10, which tells the caller of
        // Execute this apart from 1 for open and 0 for close.
        EndDialog(10);
        break;
    case CMD_PRINTLIST:
        pBrowser->PrintList();
        break;
    default:
        break;
    }
}

bool DocManager::IsCommandEnabled(uint16_t nId) const
{
    long nSelected = pBrowser->GetSelectRowCount();
    // Without a configuration there are no rights, which leaves at most the information and list
    // printing commands enabled.
    uint16_t nRights = pDocConfig ? pDocConfig->GetAccess() : 0;
    switch (nId)
    {
    case CMD_DELETE: return nSelected >= 1 && (nRights & DOC_ACCESS_DELETE);
    case CMD_INFO: return nSelected == 1;
    case CMD_PRINTDOCS: return nSelected >= 1 && bOpenMode && (nRights & DOC_ACCESS_PRINT);
    case CMD_COPY: return nSelected >= 1 && (nRights & DOC_ACCESS_COPY);
    case CMD_RENAME: return nSelected == 1 && (nRights & DOC_ACCESS_RENAME);
    case CMD_PRINTLIST: return true;
    default: return false;
    }
}

void DocManager::WatchControls()
{
    aOpen.Enable(pBrowser->GetSelectRowCount() >= 1);
    PopupMenu* pMenu = aCommands.GetPopupMenu();
    if (!pMenu)
        return;
    for (uint16_t nId = CMD_DELETE; nId <= CMD_PRINTLIST; nId++)
        pMenu->EnableItem(nId, IsCommandEnabled(nId));
}

void DocManager::DeleteSelected()
{
    QueryBox aAsk(this, DocMgrResId(QBX_DOCDELETE));
    if (aAsk.Execute() != RET_YES)
        return;
    DocBusy(true);
    // Asks for the first selected document anew on each round, because every round takes one row
    // out of the selection. The loop ends when none is left.
    for (const DirEntry* pDoc = pBrowser->GetFirstDoc(); pDoc; pDoc = pBrowser->GetFirstDoc())
    {
        // A copy, because the entry is still needed for RowRemoved and the message while the
        // browser's rows change.
        const DirEntry aDoc(*pDoc);
        if (aDoc.Kill() == FSYS_ERR_OK)
            pBrowser->RowRemoved(aDoc);
        else
        {
            String aText{DocMgrResId(STR_DOC_DELETE_FAIL1)};
            aText += aDoc.GetName();
            aText += String(DocMgrResId(STR_DOC_DELETE_FAIL2));
            InfoBox(this, aText).Execute();
            // The file that could not be deleted must leave the selection, or the loop would fetch
            // it again without end.
            pBrowser->SelectRow(pBrowser->FirstSelectedRow(false), false, true);
        }
    }
    WatchControls();
    String aStatusText = GetStatusText();
    // The status text is taken to begin with the row count, up to the first blank. After deleting
    // 2 of 12 rows, the leading "12" is cut and "10" put in its place; the rest of the text stays.
    uint16_t nOld = aStatusText.GetToken(0, ' ').Len();
    aStatusText.Erase(0, nOld);
    aStatusText.Insert(String(uint32_t(pBrowser->GetRowCount())), 0);
    GetStatusLine().SetText(aStatusText);
    DocBusy(false);
}

void DocManager::QuerySave()
{
    if (!bChanged)
        return;
    // GetCurGroup counts from 1 with 0 for no group, while the calls below take an index from 0:
    // group 3 becomes index 2, and 0 becomes DOC_NO_GROUP.
    uint16_t nIndex = pDocConfig->GetCurGroup() == 0 ? DOC_NO_GROUP : uint16_t(pDocConfig->GetCurGroup() - 1);
    QueryBox aAsk(this, DocMgrResId(QBX_DOCSAVE));
    String aText{DocMgrResId(STR_DOC_SAVE1)};
    aText += pDocConfig->GetWork().aGroupName;
    aText += String(DocMgrResId(STR_DOC_SAVE2));
    aAsk.SetMessText(aText);
    if (aAsk.Execute() == RET_YES)
    {
        pDocConfig->SetGroupByExample(nIndex);
        pDocConfig->SaveConfig();
    }
    else
        pDocConfig->SetCurGroup(nIndex);
}

// Whether pSummary exists records whether the list has already given up the pane's width. A call
// that finds box and pane in agreement therefore changes nothing, and the width is never taken or
// returned twice.
void DocManager::ResizeBrowser()
{
    const int32_t nPane = LogicToPixel(Size(240, 0), MapMode(MAP_APPFONT)).Width();
    Size aList = pBrowser->GetSizePixel();
    if (aSummary.IsChecked() && !pSummary)
    {
        aList.Width() -= nPane;
        pBrowser->SetSizePixel(aList);
        pBrowser->SetMode(BROWSER_MODE_SINGLE);
        pSummary = std::make_unique<DocSummaryWindow>(this);
        Point aPos = pBrowser->GetPosPixel();
        // The pane starts where the narrowed list ends: a list at 10, cut from 1000 to 640 pixels
        // for a pane of 360, puts it at 650.
        pSummary->SetPosPixel(Point(aPos.X() + aList.Width(), aPos.Y()));
        pSummary->SetSizePixel(Size(nPane, aList.Height()));
        pSummary->Show();
    }
    else if (!aSummary.IsChecked() && pSummary)
    {
        aList.Width() += nPane;
        pBrowser->SetSizePixel(aList);
        pBrowser->SetMode(BROWSER_MODE_MULTI);
        pSummary.reset();
    }
}

IMPLEMENT_LINK(DocManager, CommandsHdl, MenuButton*, )
{
    Command(aCommands.GetCurItemId());
    return 0;
}

IMPLEMENT_LINK(DocManager, SectionHdl, ListBox*, )
{
    QuerySave();
    SelectSection(aSections.GetSelectEntry(), 1);
    return 0;
}

IMPLEMENT_LINK(DocManager, GroupHdl, ListBox*, )
{
    QuerySave();
    pDocConfig->SetCurGroup(aGroups.GetSelectEntry());
    // QuerySave leaves the flag as it was, so it is cleared here for the newly chosen group.
    bChanged = false;
    CollectFiles();
    return 0;
}

// An unsorted list has no order to sort into: it is collected again in the folders' order.
IMPLEMENT_LINK(DocManager, SortHdl, Button*, )
{
    DocSortDialog aDialog(this, pDocConfig.get(), DOC_NO_GROUP);
    if (aDialog.Execute() != 1)
        return 0;
    bChanged = true;
    if (pDocConfig->GetWork().nSortColumnId < DOCFIELD_NONE)
    {
        pBrowser->SetNoSelection();
        pBrowser->SortFiles(true);
    }
    else
        CollectFiles();
    return 0;
}

IMPLEMENT_LINK(DocManager, SummaryHdl, Button*, )
{
    pDocConfig->SetViewSingle(aSummary.IsChecked());
    ResizeBrowser();
    pBrowser->InsertColumns();
    return 0;
}

IMPLEMENT_LINK(DocManager, ColumnsHdl, Button*, )
{
    auto pDialog = std::make_unique<DocColumnsDialog>(this, pDocConfig.get(), DOC_NO_GROUP);
    if (pDialog->Execute() == 1)
    {
        bChanged = true;
        pBrowser->InsertColumns();
    }
    return 0;
}

IMPLEMENT_LINK(DocManager, OpenHdl, Button*, )
{
    QuerySave();
    EndDialog(1);
    return 0;
}

IMPLEMENT_LINK(DocManager, GroupsHdl, Button*, )
{
    QuerySave();
    bChanged = false;
    DocGroupsDialog aDialog(this);
    // The boxes are refilled whatever the answer, since groups may have been renamed or deleted;
    // the files are collected again only on 1.
    FillSectionBox(aDialog.Execute() == 1);
    return 0;
}

IMPLEMENT_LINK(DocManager, PathsHdl, Button*, )
{
    DocPathsDialog aDialog(this, pDocConfig.get(), DOC_NO_GROUP);
    if (aDialog.Execute() == 1)
    {
        bChanged = true;
        CollectFiles();
    }
    return 0;
}

IMPLEMENT_LINK(DocManager, CloseHdl, Button*, )
{
    pDocConfig->SaveGeneralSection();
    QuerySave();
    EndDialog(0);
    return 0;
}

IMPLEMENT_LINK(DocManager, FilterHdl, Button*, )
{
    DocFilterDialog aDialog(this, pDocConfig.get(), DOC_NO_GROUP);
    if (aDialog.Execute() == 1)
    {
        bChanged = true;
        CollectFiles();
    }
    return 0;
}

void DocManager::CollectFiles()
{
    const DocGroupConfig& rWork = pDocConfig->GetWork();
    // aGuis holds one character per path, in the same order, naming the system the path belongs
    // to. With paths "a;b;c", aGuis "121" and the digit "1", the folders become "a;c". A path
    // beyond the end of aGuis is left out.
    String aDigit(uint16_t(System::GetGUIType() + 1));
    String aFolders;
    uint16_t nPaths = rWork.aPaths.GetTokenCount(';');
    for (uint16_t i = 0; i < nPaths; i++)
    {
        if (i >= rWork.aGuis.Len() || String(rWork.aGuis.GetChar(i)) != aDigit)
            continue;
        if (aFolders.Len())
            aFolders += ';';
        aFolders += rWork.aPaths.GetToken(i, ';');
    }
    // The joined folders are set in the status line before the browser is told to collect.
    aStatus.SetText(aFolders);
    pBrowser->CollectFiles(0);
    WatchControls();
}

void DocManager::FillSectionBox(unsigned char bCollect)
{
    DocBusy(true);
    aSections.Clear();
    for (uint16_t k = 0; k < pDocConfig->GetGroupCount(); k++)
    {
        // Records are numbered from 1, hence k + 1. Sections appear once each, in the order of
        // their first group: A, B, A gives A, B.
        const String& rSection = pDocConfig->GetRecord(k + 1)->aSection;
        if (aSections.GetEntryPos(rSection) == LISTBOX_ENTRY_NOTFOUND)
            aSections.InsertEntry(rSection, LISTBOX_APPEND);
    }
    DocBusy(false);
    const DocGroupConfig* pCurrent = pDocConfig->GetRecord(pDocConfig->GetCurGroup());
    // With no current record, the section comes from the working record.
    SelectSection(pCurrent ? pCurrent->aSection : pDocConfig->GetWork().aSection, bCollect);
}

// Keeps the current group if it lies in the section, otherwise makes the section's first group
// current. With sections X, Y, X and group 2 current, choosing X leaves nFirst at 0, so the first
// group is taken.
void DocManager::SelectSection(const String& rSection, unsigned char bCollect)
{
    aSections.SelectEntry(rSection);
    DocBusy(true);
    aGroups.Clear();
    uint16_t nFirst = DOC_NO_GROUP;
    bool bCurrentFound = false;
    for (uint16_t k = 0; k < pDocConfig->GetGroupCount(); k++)
    {
        const DocGroupConfig& rGroup = *pDocConfig->GetRecord(k + 1);
        if (rGroup.aSection != rSection)
            continue;
        aGroups.InsertEntry(rGroup.aGroupName, LISTBOX_APPEND);
        if (nFirst == DOC_NO_GROUP)
            nFirst = k;
        if (pDocConfig->GetCurGroup() == k + 1)
        {
            aGroups.SelectEntry(rGroup.aGroupName);
            bCurrentFound = true;
        }
    }
    if (!bCurrentFound)
    {
        aGroups.SelectEntryPos(0);
        // nFirst is an index from 0, as SetCurGroup expects, and is still DOC_NO_GROUP if the
        // section has no groups.
        pDocConfig->SetCurGroup(nFirst);
        bChanged = false;
    }
    DocBusy(false);
    if (bCollect)
        CollectFiles();
}
