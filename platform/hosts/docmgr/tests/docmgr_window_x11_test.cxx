// docmgr's manager on a real X server, driven from outside with xdotool as a user would: the
// window and its dialogs show their rasters, the summary switch, deleting from the context
// menu, a dragged column border, the filter, sort and columns dialogs, closing and opening,
// copying into another folder through the folder tree, and printing the list to a PDF file.
// The checks are on the screen, on what the list holds and on the real files.

#include <qel/x11/tests/x11testkit.hxx>
#include <qel/x11/x11backend.hxx>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <doccolumnsdlg.hxx>
#include <docfiledlg.hxx>
#include <docfilterdlg.hxx>
#include <docprint.hxx>
#include <docresid.hxx>
#include <docsortdlg.hxx>
#include <docsummary.hxx>
#include <qel/app.hxx>
#include <qel/displaybackend.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "../docmgrhost.hxx"

namespace
{
namespace fs = std::filesystem;

Point Middle(const Window& rWindow)
{
    return Point(rWindow.GetSizePixel().Width() / 2, rWindow.GetSizePixel().Height() / 2);
}

// A list entry's middle, for an entry that is shown.
Point EntryMiddle(const ListBox& rList, uint16_t nPos)
{
    int32_t nLine = rList.GetTextHeight() + 2;
    return Point(20, 1 + (nPos - rList.GetTopEntry()) * nLine + nLine / 2);
}

// A menu item's middle in the menu's own window.
Point MenuItemMiddle(const Window& rMenu, int nIndex)
{
    int32_t nItem = rMenu.GetTextHeight() + 6;
    return Point(20, 1 + nIndex * nItem + nItem / 2);
}

// One thing the user does or waits for; it answers true once done.
struct Step
{
    const char* pWhat = "";
    std::function<bool()> aDo;
};

class DocMgrWindowX11Test : public ToolkitOnXvfb
{
protected:
    void SetUp() override
    {
        ToolkitOnXvfb::SetUp();
        if (HasFatalFailure())
            return;
        pInput = std::make_unique<ToolRun>(Display());
        pDll = std::make_unique<DocManagerDll>();
        ASSERT_NE(*aApp.GetAppData(DOCMGR_APPDATA_SLOT), nullptr) << "mib312.res not found";
        DialogScript::Clear();
        aDir = aTemp.GetPath();
        fs::create_directories(aDir + "/docs");
        for (const char* p : {"a.txt", "b.txt", "c.txt"})
            std::ofstream(aDir + "/docs/" + p) << p;
        WriteConfig();
    }
    void TearDown() override
    {
        DialogScript::Clear();
        pInput.reset();
        pDll.reset();
    }

    // Group G lists every file, group H those beginning with "b".
    void WriteConfig()
    {
        std::ofstream(Config()) << "[GENERAL]\nACTUALGROUP=1\nVIEWMODE=MULTI\n[GROUPS]\n0=G\n1=H\n"
                                   "[0]\nGROUPNAME=G\nSECTION=S\nFILTERFILES=*\nFILTERFIELD0=65535\n"
                                   "SORTCOLUMNID=65535\nSORTORDER=UP\nCOLUMNID0=1\nCOLUMNID1=2\n"
                                   "COLUMNWIDTH0=65535\nCOLUMNWIDTH1=65535\nFROZENCOLUMNS=1\n"
                                   "[1]\nGROUPNAME=H\nSECTION=S\nFILTERFILES=b*\nFILTERFIELD0=65535\nSORTCOLUMNID=65535\n";
    }
    std::string Config() const { return aDir + "/dm.cfg"; }
    std::string ReadKey(const char* pGroup, const char* pKey) const
    {
        ::Config aFile(String(Config().c_str()));
        aFile.SetGroup(String(pGroup));
        return aFile.ReadKey(String(pKey)).GetStr();
    }

    // Runs docmgr's manager over the docs folder through the steps, each one from the loop
    // that runs at the time (the manager's, a dialog's, a menu's); a step that sends input is
    // followed once the input has reached the server. The last step ends the manager; should
    // it not, the stepper's time limit does. Answers Execute's result; the manager and its
    // configuration are gone afterwards, the configuration written.
    short Run(std::vector<Step> aSteps)
    {
        auto pConfig = std::make_unique<::Config>(String(Config().c_str()));
        DocMgrHost aMgr(pConfig.get(), String((aDir + "/docs").c_str()), true);
        pMgr = &aMgr;
        size_t nDone = 0;
        bool bInputFailed = false;
        std::string aOnTop;
        std::unique_ptr<Stepper> pStepper;
        DialogScript::OnDialogOf<DocManager>([&](DocManager& r) {
            pStepper = std::make_unique<Stepper>(r, [&] {
                if (Window* pTop = WindowSystem::GetModal())
                    aOnTop = typeid(*pTop).name();
                while (nDone < aSteps.size() && !bInputFailed)
                {
                    if (pInput->IsStarted() && !pInput->Ended())
                        break;
                    if (pInput->IsStarted() && !pInput->EndedWell())
                        bInputFailed = true;
                    else if (aSteps[nDone].aDo())
                        ++nDone;
                    else
                        break;
                }
                return false;
            }, std::chrono::seconds(40));
        });
        short nResult = aMgr.Execute();
        const char* pStuck = nDone < aSteps.size() ? aSteps[nDone].pWhat : "";
        EXPECT_FALSE(bInputFailed) << "xdotool failed before: " << pStuck;
        EXPECT_EQ(nDone, aSteps.size()) << "stuck at: " << pStuck << "; rows: " << testing::PrintToString(RowNames());
        EXPECT_FALSE(pStepper && pStepper->bTimedOut && nDone == aSteps.size())
            << "the last step did not end the manager; on top: " << aOnTop;
        pStepper.reset();
        DialogScript::Clear();
        pMgr = nullptr;
        return nResult;
    }

    // The window the user works in now: the innermost dialog or menu, once it is shown.
    template <class T = Window> T* Shown() const
    {
        T* p = dynamic_cast<T*>(WindowSystem::GetModal());
        return p && IsOnScreen(*pBackend, *p) ? p : nullptr;
    }
    // Whether the screen shows what the window drew (a paint may still be on its way).
    bool ShowsItsRaster(Window& rTop, bool bMenu = false)
    {
        RgbPicture aShot;
        uint32_t nId = bMenu ? pBackend->GetAreaWindowId(rTop.GetFrameId()) : pBackend->GetShellWindowId(rTop.GetFrameId());
        return ShootWindow(*pBackend, Display(), nId, aTemp.GetPath(), aShot) &&
               CountWrongPixels(aShot, rTop) == 0;
    }
    // A point of any window, in its own pixels, then what xdotool does there.
    void At(Window& rWindow, const Point& rAt, const std::vector<std::string>& rThen = {"click", "1"})
    {
        pInput->Start(PointerAt(pBackend->GetAreaWindowId(rWindow.GetFrameId()), rWindow.OutputToScreenPixel(rAt), rThen));
    }
    void Click(Window& rWindow) { At(rWindow, Middle(rWindow)); }
    void Keys(const std::vector<std::string>& rKeys)
    {
        std::vector<std::string> aArgs = {"xdotool", "key"};
        aArgs.insert(aArgs.end(), rKeys.begin(), rKeys.end());
        pInput->Start(aArgs);
    }
    void Type(const std::string& rText) { pInput->Start({"xdotool", "type", rText}); }

    DocBrowser& List() const { return pMgr->GetBrowser(); }
    Point RowMiddle(long nRow) const
    {
        Rectangle aCell = List().GetFieldRect(nRow, List().GetColumnId(0));
        return aCell.TopLeft() + Point(aCell.GetWidth() / 2, aCell.GetHeight() / 2);
    }
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> aNames;
        for (long n = 0; n < List().GetRowCount(); ++n)
            aNames.push_back(List().GetRow(n)->aEntry.GetName().GetStr());
        return aNames;
    }

    // The steps shared by the tests.
    Step ManagerShown(bool* pRaster = nullptr)
    {
        return {"the manager is shown as it drew itself", [this, pRaster] {
                    if (Shown<DocManager>() != pMgr || !ShowsItsRaster(*pMgr))
                        return false;
                    if (pRaster)
                        *pRaster = true;
                    return true;
                }};
    }
    Step ClickRow(long nRow)
    {
        return {"click a row", [this, nRow] {
                    At(List().GetDataWindow(), RowMiddle(nRow));
                    return true;
                }};
    }
    Step RowSelected(long nRow)
    {
        return {"the row is selected", [this, nRow] { return List().IsRowSelected(nRow); }};
    }
    // Chooses the item from the menu that the step before dropped.
    Step ChooseMenuItem(int nIndex, bool* pRaster = nullptr)
    {
        return {"choose from the menu", [this, nIndex, pRaster] {
                    Window* pMenu = Shown();
                    if (pMenu == nullptr || pMenu == pMgr || dynamic_cast<ModalDialog*>(pMenu))
                        return false;
                    if (pRaster && !(*pRaster = ShowsItsRaster(*pMenu, true)))
                        return false;
                    At(*pMenu, MenuItemMiddle(*pMenu, nIndex));
                    return true;
                }};
    }
    Step ClickCommands()
    {
        return {"click the command button", [this] {
                    Click(pMgr->GetCommandButton());
                    return true;
                }};
    }
    template <class T> Step DialogShown(T** ppDialog)
    {
        return {"the dialog is shown as it drew itself", [this, ppDialog] {
                    *ppDialog = Shown<T>();
                    return *ppDialog && ShowsItsRaster(**ppDialog);
                }};
    }
    Step ClickClose()
    {
        return {"click Close", [this] {
                    Click(pMgr->GetCloseButton());
                    return true;
                }};
    }
    // Answers the query box that comes up (the save query after a dialog's OK).
    Step Answer(short nAnswer)
    {
        return {"answer the query", [this, nAnswer] {
                    MessBox* pBox = Shown<MessBox>();
                    if (pBox == nullptr)
                        return false;
                    Click(*pBox->GetButton(nAnswer));
                    return true;
                }};
    }

    Application aApp;
    std::unique_ptr<DocManagerDll> pDll;
    std::unique_ptr<ToolRun> pInput;
    TempDir aTemp;
    std::string aDir;
    DocMgrHost* pMgr = nullptr;
};

// The summary switch shows the pane; a click in the groups list lists group H; then Close
// writes the view and the group to the GENERAL section, and Open leaves it as it was.
TEST_F(DocMgrWindowX11Test, SummaryPaneAndWhatCloseAndOpenWrite)
{
    for (bool bClose : {true, false})
    {
        SCOPED_TRACE(bClose ? "Close" : "Open");
        WriteConfig();
        bool bRaster = false;
        bool bPaneRaster = false;
        short nResult = Run({
            ManagerShown(&bRaster),
            {"click the summary switch", [this] { Click(pMgr->GetSummarySwitch()); return true; }},
            {"the pane is shown", [&] {
                 DocSummaryWindow* pPane = pMgr->GetSummary();
                 return pPane && pPane->IsVisible() && List().ColCount() == 1 &&
                        (bPaneRaster = ShowsItsRaster(*pMgr));
             }},
            {"click group H", [this] {
                 ListBox& rGroups = pMgr->GetGroupList();
                 At(rGroups, EntryMiddle(rGroups, rGroups.GetEntryPos(String("H"))));
                 return true;
             }},
            {"group H is listed", [this] { return RowNames() == std::vector<std::string>{"b.txt"}; }},
            ClickRow(0),
            RowSelected(0),
            {"click Close or Open", [&] {
                 Click(bClose ? static_cast<Window&>(pMgr->GetCloseButton()) : pMgr->GetOpenButton());
                 return true;
             }},
        });
        EXPECT_TRUE(bRaster);
        EXPECT_TRUE(bPaneRaster);
        EXPECT_EQ(nResult, bClose ? 0 : 1);
        EXPECT_EQ(ReadKey("GENERAL", "VIEWMODE"), bClose ? "SINGLE" : "MULTI");
        EXPECT_EQ(ReadKey("GENERAL", "ACTUALGROUP"), bClose ? "2" : "1");
    }
}

TEST_F(DocMgrWindowX11Test, ContextMenuDeleteRemovesTheFileAndTheCountFollows)
{
    bool bMenuRaster = false;
    std::string aStatusBefore;
    std::string aStatusAfter;
    Run({
        ManagerShown(),
        {"the count", [&] { aStatusBefore = pMgr->GetStatusText().GetStr(); return true; }},
        ClickRow(1),
        RowSelected(1),
        {"right-click the row", [this] { At(List().GetDataWindow(), RowMiddle(1), {"click", "3"}); return true; }},
        ChooseMenuItem(0, &bMenuRaster),
        Answer(RET_YES),
        {"the row and the file are gone", [&] {
             aStatusAfter = pMgr->GetStatusText().GetStr();
             return RowNames() == std::vector<std::string>{"a.txt", "c.txt"} && !fs::exists(aDir + "/docs/b.txt");
         }},
        ClickClose(),
    });
    EXPECT_TRUE(bMenuRaster);
    EXPECT_EQ(aStatusBefore.substr(0, 2), "3 ");
    EXPECT_EQ(aStatusAfter, "2" + aStatusBefore.substr(1));
    EXPECT_FALSE(fs::exists(aDir + "/docs/b.txt"));
    EXPECT_TRUE(fs::exists(aDir + "/docs/a.txt"));
    EXPECT_TRUE(fs::exists(aDir + "/docs/c.txt"));
}

TEST_F(DocMgrWindowX11Test, DraggedColumnBorderIsWrittenToTheConfiguration)
{
    uint32_t nOld = 0;
    Run({
        ManagerShown(),
        {"drag the first column's border 40 pixels right", [&] {
             Window& rHeader = List().GetHeaderWindow();
             nOld = List().GetColumnWidth(1);
             Rectangle aTitle = List().GetHeaderRect(1);
             Point aBorder(aTitle.Left() + int32_t(nOld) - 1, aTitle.Top() + aTitle.GetHeight() / 2);
             Point aTo = rHeader.OutputToScreenPixel(aBorder + Point(40, 0));
             At(rHeader, aBorder, {"mousedown", "1", "sleep", "0.1", "mousemove", "--window",
                                   std::to_string(pBackend->GetAreaWindowId(rHeader.GetFrameId())),
                                   std::to_string(aTo.X()), std::to_string(aTo.Y()), "sleep", "0.1", "mouseup", "1"});
             return true;
         }},
        {"the column is wider and its width written", [&] {
             return List().GetColumnWidth(1) == nOld + 40 && ReadKey("0", "COLUMNWIDTH0") == std::to_string(nOld + 40);
         }},
        ClickClose(),
    });
    EXPECT_GT(nOld, 0u);
    EXPECT_EQ(ReadKey("0", "COLUMNWIDTH0"), std::to_string(nOld + 40));
    EXPECT_EQ(ReadKey("0", "COLUMNWIDTH1"), "65535");
}

// Size, descending; the save query is answered No, so the file keeps the group's settings.
TEST_F(DocMgrWindowX11Test, SortDialogSortsTheRows)
{
    std::ofstream(aDir + "/docs/a.txt") << "a";
    std::ofstream(aDir + "/docs/b.txt") << "bbbbbbbb";
    std::ofstream(aDir + "/docs/c.txt") << "cccc";
    DocSortDialog* pDialog = nullptr;
    Run({
        ManagerShown(),
        {"click Sort", [this] { Click(pMgr->GetSortButton()); return true; }},
        DialogShown(&pDialog),
        {"click Size", [&] {
             ListBox& rFields = pDialog->GetFieldList();
             uint16_t nSize = rFields.GetEntryPos(String("Size"));
             if (nSize == LISTBOX_ENTRY_NOTFOUND)
                 return false;
             At(rFields, EntryMiddle(rFields, nSize));
             return true;
         }},
        {"click Descending", [&] { Click(pDialog->GetDescendingButton()); return true; }},
        {"click OK", [&] {
             if (!pDialog->GetDescendingButton().IsChecked())
                 return false;
             Click(pDialog->GetOKButton());
             return true;
         }},
        {"the rows are sorted", [this] { return RowNames() == std::vector<std::string>{"b.txt", "c.txt", "a.txt"}; }},
        ClickClose(),
        Answer(RET_NO),
    });
    EXPECT_EQ(ReadKey("0", "SORTCOLUMNID"), "65535");
}

TEST_F(DocMgrWindowX11Test, FilterDialogFiltersTheRows)
{
    DocFilterDialog* pDialog = nullptr;
    Run({
        ManagerShown(),
        {"click Filter", [this] { Click(pMgr->GetFilterButton()); return true; }},
        DialogShown(&pDialog),
        {"click the files pattern", [&] { Click(pDialog->GetFilesEdit()); return true; }},
        {"clear it", [this] { Keys({"End", "BackSpace", "BackSpace", "BackSpace"}); return true; }},
        {"type c*", [this] { Type("c*"); return true; }},
        {"the pattern is typed", [&] { return pDialog->GetFilesEdit().GetText() == "c*"; }},
        {"click OK", [&] { Click(pDialog->GetOKButton()); return true; }},
        {"only c.txt is listed", [this] { return RowNames() == std::vector<std::string>{"c.txt"}; }},
        ClickClose(),
        Answer(RET_YES),
    });
    EXPECT_EQ(ReadKey("0", "FILTERFILES"), "c*");
}

// The field and condition boxes drop their lists down; what is chosen there shows in the box
// and is what OK applies: Name matching "b*" leaves b.txt.
TEST_F(DocMgrWindowX11Test, FilterDialogsDropDownListsChooseTheCondition)
{
    DocFilterDialog* pDialog = nullptr;
    bool bFloatRaster = false;
    auto Choose = [&](const char* pWhat, ListBox* DocFilterDialog::Row::*pList, int nIndex) {
        return std::vector<Step>{
            {pWhat, [&, pList] {
                 if (!(pDialog->GetRow(0).*pList)->IsReallyVisible())
                     Click(pDialog->GetMoreButton());   // unfold the conditions first
                 else
                     Click(*(pDialog->GetRow(0).*pList));
                 return (pDialog->GetRow(0).*pList)->IsReallyVisible();
             }},
            ChooseMenuItem(nIndex, &bFloatRaster),
            {"the box shows the choice", [&, pList, nIndex] {
                 ListBox& rList = *(pDialog->GetRow(0).*pList);
                 return Shown<DocFilterDialog>() == pDialog && rList.GetSelectEntryPos() == nIndex &&
                        ShowsItsRaster(*pDialog);
             }},
        };
    };
    std::vector<Step> aSteps = {
        ManagerShown(),
        {"click Filter", [this] { Click(pMgr->GetFilterButton()); return true; }},
        DialogShown(&pDialog),
    };
    // The field list: Name (1); the handler brings the row's other controls on.
    for (Step& r : Choose("open the field list", &DocFilterDialog::Row::pField, 1))
        aSteps.push_back(r);
    aSteps.push_back({"the row is on", [&] { return pDialog->GetRow(0).pCondition->IsEnabled(); }});
    for (Step& r : Choose("open the condition list", &DocFilterDialog::Row::pCondition, 6))   // "~"
        aSteps.push_back(r);
    for (Step step : std::vector<Step>{
             {"click the value", [&] { Click(*pDialog->GetRow(0).pValue); return true; }},
             {"type b*", [this] { Type("b*"); return true; }},
             {"the value is typed", [&] { return pDialog->GetRow(0).pValue->GetText() == "b*"; }},
             {"click OK", [&] { Click(pDialog->GetOKButton()); return true; }},
             {"only b.txt is listed", [this] { return RowNames() == std::vector<std::string>{"b.txt"}; }},
             ClickClose(),
             Answer(RET_YES),
         })
        aSteps.push_back(step);
    Run(aSteps);
    EXPECT_TRUE(bFloatRaster) << "the floating list showed what it drew";
    EXPECT_EQ(ReadKey("0", "FILTERFIELD0"), "1");
    EXPECT_EQ(ReadKey("0", "FILLTERCONDITION0"), "6");
    EXPECT_EQ(ReadKey("0", "FILTERVALUE0"), "b*");
}

// Size moved up twice passes the separator and then Name: Size becomes the first column.
TEST_F(DocMgrWindowX11Test, ColumnsDialogReordersTheColumns)
{
    DocColumnsDialog* pDialog = nullptr;
    Run({
        ManagerShown(),
        {"click Columns", [this] { Click(pMgr->GetColumnsButton()); return true; }},
        DialogShown(&pDialog),
        {"click Size", [&] {
             ListBox& rColumns = pDialog->GetColumnList();
             At(rColumns, EntryMiddle(rColumns, rColumns.GetEntryPos(String("Size"))));
             return true;
         }},
        {"click up", [&] {
             if (!pDialog->GetUpButton().IsEnabled())
                 return false;
             Click(pDialog->GetUpButton());
             return true;
         }},
        {"click up again", [&] {
             if (pDialog->GetColumnList().GetSelectEntryPos() != 1)
                 return false;
             Click(pDialog->GetUpButton());
             return true;
         }},
        {"Size is first", [&] { return pDialog->GetColumnList().GetSelectEntryPos() == 0; }},
        {"click OK", [&] { Click(pDialog->GetOKButton()); return true; }},
        {"the list shows Size first", [this] {
             return Shown<DocManager>() == pMgr && List().ColCount() == 2 && List().GetColumnId(0) == 2 &&
                    List().GetColumnId(1) == 1;
         }},
        ClickClose(),
        Answer(RET_YES),
    });
    EXPECT_EQ(ReadKey("0", "COLUMNID0"), "2");
    EXPECT_EQ(ReadKey("0", "COLUMNID1"), "1");
}

// a.txt is copied into a folder beside the docs folder, opened in the tree level by level
// with double clicks.
TEST_F(DocMgrWindowX11Test, CopyDialogCopiesADocumentIntoAnotherFolder)
{
    fs::create_directories(aDir + "/target");
    std::vector<std::string> aParts;
    for (const fs::path& rPart : fs::path(aDir + "/target").relative_path())
        aParts.push_back(rPart.string());
    DocCopyDialog* pDialog = nullptr;
    size_t nPart = 0;
    uint16_t nLine = 0;   // the line of the last part opened, 0 the root
    // The tree line of a sub-folder of the folder at line nParent (0 the root), as the user
    // reads it: two blanks more than its parent, the marker, a blank, the name.
    auto Child = [](const ListBox& rTree, uint16_t nParent, const std::string& rName) -> uint16_t {
        auto Indent = [&rTree](uint16_t n) { return std::string(rTree.GetEntry(n).GetStr()).find_first_not_of(' '); };
        const size_t nIndent = nParent == 0 ? 2 : Indent(nParent) + 2;
        for (uint16_t n = uint16_t(nParent + 1); n < rTree.GetEntryCount() && Indent(n) >= nIndent; n++)
            if (Indent(n) == nIndent && std::string(rTree.GetEntry(n).GetStr()).substr(nIndent + 2) == rName)
                return n;
        return LISTBOX_ENTRY_NOTFOUND;
    };
    Run({
        ManagerShown(),
        ClickRow(0),
        RowSelected(0),
        ClickCommands(),
        ChooseMenuItem(2),
        DialogShown(&pDialog),
        {"open the tree down to the target", [&] {
             DocDirBox& rTree = pDialog->GetDirBox();
             if (nPart == aParts.size())
                 return rTree.GetSelectEntryPos() == nLine;
             uint16_t nFound = Child(rTree, nLine, aParts[nPart]);
             if (nFound == LISTBOX_ENTRY_NOTFOUND)
                 return false;
             // Scrolled as the user would with the strip, so that the line is shown.
             if (nFound < rTree.GetTopEntry() || nFound >= rTree.GetTopEntry() + rTree.GetVisibleLineCount())
                 rTree.SetTopEntry(nFound);
             nLine = nFound;
             bool bLast = ++nPart == aParts.size();
             At(rTree, EntryMiddle(rTree, nFound), bLast ? std::vector<std::string>{"click", "1"}
                                                        : std::vector<std::string>{"click", "--repeat", "2", "--delay", "80", "1"});
             return false;
         }},
        {"click OK", [&] { Click(pDialog->GetOKButton()); return true; }},
        {"the copy is there", [this] { return Shown<DocManager>() == pMgr && fs::exists(aDir + "/target/a.txt"); }},
        ClickClose(),
    });
    EXPECT_EQ(ReadTextFile(aDir + "/target/a.txt"), "a.txt");
    EXPECT_TRUE(fs::exists(aDir + "/docs/a.txt")) << "copied, not moved";
    EXPECT_FALSE(fs::exists(aDir + "/target/b.txt"));
}

TEST_F(DocMgrWindowX11Test, ListPrintedToAPdfFile)
{
    const std::string aPrinted = aDir + "/printed";
    fs::create_directories(aPrinted);
    setenv("QEL_PRINTER_DIR", aPrinted.c_str(), 1);
    unsetenv("QEL_PRINTER");
    unsetenv("QEL_PRINT_COMMAND");
    DocPrintDialog* pDialog = nullptr;
    bool bMenuRaster = false;
    auto Pdfs = [&] {
        std::vector<std::string> aFiles;
        for (const fs::directory_entry& r : fs::directory_iterator(aPrinted))
            aFiles.push_back(r.path().string());
        return aFiles;
    };
    Run({
        ManagerShown(),
        ClickCommands(),
        ChooseMenuItem(5, &bMenuRaster),
        DialogShown(&pDialog),
        {"click OK", [&] { Click(pDialog->GetOKButton()); return true; }},
        {"the job is written", [&] { return Shown<DocManager>() == pMgr && Pdfs().size() == 1; }},
        ClickClose(),
    });
    unsetenv("QEL_PRINTER_DIR");
    EXPECT_TRUE(bMenuRaster);
    std::vector<std::string> aFiles = Pdfs();
    ASSERT_EQ(aFiles.size(), 1u);
    EXPECT_EQ(fs::path(aFiles[0]).extension(), ".pdf");
    ASSERT_EQ(RunTool({"pdftotext", "-layout", aFiles[0], aDir + "/printed.txt"}, Display()), 0);
    std::string aText = ReadTextFile(aDir + "/printed.txt");
    for (const char* p : {"Name", "a.txt", "b.txt", "c.txt"})
        EXPECT_NE(aText.find(p), std::string::npos) << p << " not printed in:\n" << aText;
}

// Automatic widths of the date, time and size columns hold their widest text and a gap, in
// the fonts of the real display; sizes stand right-aligned, apart from the next column.
TEST_F(DocMgrWindowX11Test, DateTimeAndSizeColumnsFitTheirTexts)
{
    std::ofstream(aDir + "/docs/big.bin") << std::string(1234567, 'x');
    std::ofstream(Config()) << "[GENERAL]\nACTUALGROUP=1\nVIEWMODE=MULTI\n[GROUPS]\n0=G\n"
                               "[0]\nGROUPNAME=G\nSECTION=S\nFILTERFILES=*\nFILTERFIELD0=65535\n"
                               "SORTCOLUMNID=65535\nSORTORDER=UP\nCOLUMNID0=1\nCOLUMNID1=5\nCOLUMNID2=6\n"
                               "COLUMNID3=2\nCOLUMNID4=3\nCOLUMNWIDTH0=65535\nCOLUMNWIDTH1=65535\n"
                               "COLUMNWIDTH2=65535\nCOLUMNWIDTH3=65535\nCOLUMNWIDTH4=65535\nFROZENCOLUMNS=1\n";
    std::vector<std::string> aTooNarrow;
    Run({
        ManagerShown(),
        {"measure the columns", [&] {
             DocBrowser& rList = List();
             int32_t nGap = rList.GetTextSize(String("X"), 0, 0xFFFF).Width();
             for (uint16_t nField : {uint16_t(5), uint16_t(6), uint16_t(2)})
                 for (long nRow = 0; nRow < rList.GetRowCount(); ++nRow)
                 {
                     String aText = rList.GetFieldString(*rList.GetRow(nRow), nField);
                     if (rList.GetTextSize(aText, 0, 0xFFFF).Width() + nGap > int32_t(rList.GetColumnWidth(nField)))
                         aTooNarrow.push_back(std::to_string(nField) + ": " + aText.GetStr());
                 }
             return true;
         }},
        ClickClose(),
    });
    EXPECT_TRUE(aTooNarrow.empty()) << testing::PrintToString(aTooNarrow);
}
}
