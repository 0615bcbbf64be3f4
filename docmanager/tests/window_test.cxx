// The manager window headless: which commands the selection and the rights allow, on the
// command button and in the context menu; deleting; editing a document's information; the
// save query; closing and opening; column widths; the summary pane.

#include <sys/stat.h>

#include <filesystem>

#include <qel/menu.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docsortdlg.hxx"
#include "docsummary.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{
namespace fs = std::filesystem;

// A host whose answers a test can change between two commands. No dialog opens for editing: the
// path is noted and bInfoChanged is returned at once, so a command runs straight through.
class WindowManager : public TestManager
{
public:
    using TestManager::TestManager;
    bool ExecuteInfoDialog(Window*, const DirEntry& rEntry) override
    {
        aEdited.push_back(rEntry.GetFull().GetStr());
        return bInfoChanged;
    }
    DocInfo* CreateDocInfo(const DirEntry& rEntry) override
    {
        // Without an answer the base class isn't called either, so such a request does not show up
        // in aAsked.
        return bNoAnswer ? nullptr : TestManager::CreateDocInfo(rEntry);
    }
    bool bInfoChanged = true;
    bool bNoAnswer = false;
    std::vector<std::string> aEdited;
};

// The constructor only writes the files. Each test then calls Make, because the settings must be
// on disk before the Config and the manager are built from them, and works through Select and the
// window's own controls.
class WindowTest : public DocTest
{
protected:
    WindowTest()
    {
        // Each file holds its own name, so each is 5 bytes long; the size check after editing
        // relies on it.
        for (const char* p : {"a.txt", "b.txt", "c.txt"})
            WriteFile(std::string("docs/") + p, p);
    }
    // The text passed in lands inside [GENERAL], so it must be whole lines, each with its newline.
    // Group G lists every file and H only b*. ACTUALGROUP counts from 1 while the group sections
    // count from 0, so 1 means G in section [0]. The returned reference lasts until the next call.
    WindowManager& Make(const std::string& rGeneral = "", unsigned char bOpenMode = 1)
    {
        WriteFile("dmgdump.cfg", "[GENERAL]\nACTUALGROUP=1\n" + rGeneral +
                                     "[GROUPS]\n0=G\n1=H\n[0]\nGROUPNAME=G\nSECTION=S\nFILTERFILES=*\nFILTERFIELD0=65535\n"
                                     "SORTCOLUMNID=65535\nSORTORDER=UP\nFROZENCOLUMNS=1\n"
                                     "COLUMNID0=1\nCOLUMNID1=2\nCOLUMNWIDTH0=65535\nCOLUMNWIDTH1=65535\n"
                                     "[1]\nGROUPNAME=H\nSECTION=S\nFILTERFILES=b*\nFILTERFIELD0=65535\nSORTCOLUMNID=65535\n");
        // The old manager was built on the old Config, so it must go before that is replaced; a
        // test may call Make several times.
        pMgr.reset();
        pConfig = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pMgr = std::make_unique<WindowManager>(pConfig.get(), String(Path("docs").c_str()), bOpenMode);
        pMgr->Init();
        return *pMgr;
    }
    void Select(std::initializer_list<long> aRows)
    {
        DocBrowser& rList = pMgr->GetBrowser();
        rList.SetNoSelection();
        for (long n : aRows)
            rList.SelectRow(n, true, true);
        // Selecting rows in code is followed by the list's handler, as after a click, so that
        // buttons and menu match the rows before a test looks at them.
        rList.Select();
    }
    std::string Enabled()
    {
        std::string aIds;
        PopupMenu* pMenu = pMgr->GetCommandButton().GetPopupMenu();
        for (uint16_t nId = 20; nId <= 25; nId++)
            if (pMenu->IsItemEnabled(nId))
                aIds += std::to_string(nId) + ",";
        return aIds;
    }
    // What the context menu offers, chosen nothing.
    std::string ContextEnabled()
    {
        // Stays "none" if no menu opens at all, which differs from the empty string of a menu with
        // every item disabled.
        std::string aIds = "none";
        MenuScript::OnPopup([&aIds](PopupMenu& rMenu, Window*, const Point&) -> uint16_t {
            aIds.clear();
            for (uint16_t nId = 20; nId <= 25; nId++)
                if (rMenu.IsItemEnabled(nId))
                    aIds += std::to_string(nId) + ",";
            // Zero chooses no item, so looking at the menu runs no command.
            return 0;
        });
        pMgr->GetBrowser().Command(CommandEvent(Point(5, 5), 1, true));
        // The script refers to the local string, so it may not stay behind after the return.
        MenuScript::Clear();
        return aIds;
    }

    std::unique_ptr<Config> pConfig;
    std::unique_ptr<WindowManager> pMgr;
};

TEST_F(WindowTest, CommandTable)
{
    // Items 21 and 23 need exactly one row, and 25 needs none. Item 24 also goes away in open mode
    // 0. Each right takes out one item: delete 20, copy 22, rename 23, print 24. With printing off
    // and two rows, 24 falls to the right and 21 and 23 to the row count, which leaves
    // "20,22,25,".
    const struct
    {
        const char* pRightOff;       // the access key set to OFF, or ""
        unsigned char bOpenMode;
        std::initializer_list<long> aRows;
        const char* pEnabled;
        bool bOpen;
    } aCases[] = {
        {"", 1, {}, "25,", false},
        {"", 1, {0}, "20,21,22,23,24,25,", true},
        {"", 1, {0, 2}, "20,22,24,25,", true},
        {"", 0, {0}, "20,21,22,23,25,", true},
        {"ACCESS_FILEDELETE", 1, {0}, "21,22,23,24,25,", true},
        {"ACCESS_FILEPRINT", 1, {0, 1}, "20,22,25,", true},
        {"ACCESS_FILECOPY", 1, {0}, "20,21,23,24,25,", true},
        {"ACCESS_FILERENAME", 1, {1}, "20,21,22,24,25,", true},
    };
    for (const auto& r : aCases)
    {
        // An empty name writes no key at all, so those cases run with the default rights.
        std::string aGeneral = *r.pRightOff ? std::string(r.pRightOff) + "=off\n" : "";
        Make(aGeneral, r.bOpenMode);
        Select(r.aRows);
        SCOPED_TRACE(std::string(r.pRightOff) + " open mode " + std::to_string(r.bOpenMode) + " rows " +
                     std::to_string(r.aRows.size()));
        EXPECT_EQ(Enabled(), r.pEnabled);
        EXPECT_EQ(pMgr->GetOpenButton().IsEnabled(), r.bOpen);
        // The context menu offers the same, and nothing without a selection.
        EXPECT_EQ(ContextEnabled(), r.aRows.size() ? std::string(r.pEnabled) : std::string("none"));
        EXPECT_EQ(pMgr->GetReadOnlySwitch().IsVisible(), r.bOpenMode != 0);
    }
}

TEST_F(WindowTest, DeleteRemovesFilesAndRowsAndReportsFailures)
{
    Make();
    ASSERT_EQ(pMgr->GetBrowser().GetRowCount(), 3);
    // b.txt becomes a folder that is not empty: it can't be deleted.
    fs::remove(Path("docs/b.txt"));
    // The list was read while b.txt was still a file, so its row stays and the command does try to
    // delete it.
    WriteFile("docs/b.txt/inner", "x");
    Select({0, 1, 2});
    DialogScript::Clear();
    // One script serves both kinds of box: yes to the question, OK to the failure message.
    DialogScript::OnMessBox([](MessBox& rBox) -> short {
        return dynamic_cast<QueryBox*>(&rBox) ? RET_YES : RET_OK;
    });
    // The status text starts with the number of rows, here the single digit 3. Cutting it off
    // leaves the words that must still follow the 1 after deleting.
    const std::string aRest = std::string(pMgr->GetStatusText().GetStr()).substr(1);
    pMgr->Command(20);
    EXPECT_FALSE(fs::exists(Path("docs/a.txt")));
    EXPECT_FALSE(fs::exists(Path("docs/c.txt")));
    ASSERT_EQ(pMgr->GetBrowser().GetRowCount(), 1);
    EXPECT_EQ(pMgr->GetBrowser().GetRow(0)->aEntry.GetName(), "b.txt");
    EXPECT_EQ(pMgr->GetBrowser().GetSelectRowCount(), 0);
    const auto& rTexts = DialogScript::GetMessBoxTexts();
    // The question comes first and one failure message after it, so the message is at index 1.
    ASSERT_EQ(rTexts.size(), 2u);
    EXPECT_EQ(rTexts[1], std::string(Res(STR_DOC_DELETE_FAIL1).GetStr()) + "b.txt" + Res(STR_DOC_DELETE_FAIL2).GetStr());
    EXPECT_EQ(std::string(pMgr->GetStatusText().GetStr()), "1" + aRest);

    // Answering no deletes nothing.
    DialogScript::Clear();
    DialogScript::OnMessBox([](MessBox&) -> short { return RET_NO; });
    Select({0});
    pMgr->Command(20);
    EXPECT_EQ(pMgr->GetBrowser().GetRowCount(), 1);
}

TEST_F(WindowTest, EditDocInfoNeverLeavesARowWithoutInformation)
{
    Make();
    Select({1});
    // Set after the list was filled, so the new title can show only if the host is asked again.
    pMgr->aInfos["b.txt"].aTitle = String("Edited");
    pMgr->Command(21);
    ASSERT_EQ(pMgr->aEdited.size(), 1u);
    EXPECT_EQ(pMgr->aEdited[0], Path("docs/b.txt"));
    ASSERT_EQ(pMgr->GetBrowser().GetRowCount(), 3);
    EXPECT_EQ(pMgr->GetBrowser().GetRow(1)->aTitle, "Edited");
    // The answer prepared above sets only a title; the size has to match the 5 bytes of the file.
    EXPECT_EQ(pMgr->GetBrowser().GetRow(1)->nSize, 5u);
    EXPECT_TRUE(pMgr->GetBrowser().IsRowSelected(1));

    // Nothing changed: the row stays as it was.
    pMgr->bInfoChanged = false;
    // A title that must not appear: it would show that the host was asked although the dialog
    // reported no change.
    pMgr->aInfos["b.txt"].aTitle = String("Not asked");
    pMgr->Command(21);
    EXPECT_EQ(pMgr->GetBrowser().GetRow(1)->aTitle, "Edited");

    // The host no longer answers for it: the row goes, the others stay whole.
    pMgr->bInfoChanged = true;
    pMgr->bNoAnswer = true;
    pMgr->Command(21);
    ASSERT_EQ(pMgr->GetBrowser().GetRowCount(), 2);
    EXPECT_EQ(pMgr->GetBrowser().GetRow(0)->aEntry.GetName(), "a.txt");
    EXPECT_EQ(pMgr->GetBrowser().GetRow(1)->aEntry.GetName(), "c.txt");
    // The selected row has gone and no other takes its place in the selection.
    EXPECT_FALSE(pMgr->GetOpenButton().IsEnabled());
}

TEST_F(WindowTest, CloseWritesTheGeneralSectionAndOpenDoesNot)
{
    for (bool bClose : {false, true})
    {
        Make("VIEWMODE=MULTI\n");
        pMgr->GetSummarySwitch().Check(true);
        // Check only sets the state; the handler is called by hand to do what a click would.
        pMgr->GetSummarySwitch().GetClickHdl().Call(&pMgr->GetSummarySwitch());
        pMgr->GetGroupList().SelectEntry(String("H"));
        pMgr->GetGroupList().GetSelectHdl().Call(&pMgr->GetGroupList());
        EXPECT_EQ(pMgr->GetBrowser().GetRowCount(), 1) << "group H lists b* only";
        PushButton& rButton = bClose ? pMgr->GetCloseButton() : pMgr->GetOpenButton();
        rButton.GetClickHdl().Call(&rButton);
        // Manager and Config are both gone before the file is read, so anything they write while
        // closing counts too. After Close the file holds SINGLE and 2, H being the second group;
        // after Open it still holds MULTI and 1.
        pMgr.reset();
        pConfig.reset();
        Config aFile(String(Path("dmgdump.cfg").c_str()));
        aFile.SetGroup(String("GENERAL"));
        EXPECT_EQ(aFile.ReadKey(String("VIEWMODE")), bClose ? "SINGLE" : "MULTI");
        EXPECT_EQ(aFile.ReadKey(String("ACTUALGROUP")), bClose ? "2" : "1");
    }
}

TEST_F(WindowTest, NoSaveQueryWhileNoDialogChangedTheSettings)
{
    Make();
    // Changes the working record directly, past every dialog. The question depends on a confirmed
    // dialog, not on comparing the settings.
    pMgr->GetDocConfig()->GetWork().aFilterTitle = String("*changed*");
    DialogScript::Clear();
    int nAsked = 0;
    DialogScript::OnMessBox([&nAsked](MessBox&) -> short {
        nAsked++;
        return RET_YES;
    });
    pMgr->QuerySave();
    EXPECT_EQ(nAsked, 0);
}

TEST_F(WindowTest, DraggedColumnWidthIsWritten)
{
    Make();
    DocBrowser& rList = pMgr->GetBrowser();
    rList.SetColumnWidth(2, 123);
    rList.ColumnResized(2);
    // Column id 2 is the second column, at index 1. The width must reach the working record and
    // the stored one, where record 1 belongs to section [0].
    EXPECT_EQ(pMgr->GetDocConfig()->GetWork().nColumnWidth[1], 123);
    EXPECT_EQ(pMgr->GetDocConfig()->GetRecord(1)->nColumnWidth[1], 123);
    // A second Config reads the file while the manager is still open, so the width was written at
    // once and not on closing.
    Config aFile(String(Path("dmgdump.cfg").c_str()));
    aFile.SetGroup(String("0"));
    EXPECT_EQ(aFile.ReadKey(String("COLUMNWIDTH1")), "123");
    EXPECT_EQ(aFile.ReadKey(String("COLUMNWIDTH0")), "65535");
}

TEST_F(WindowTest, SummarySwitchShowsThePaneAndOneColumn)
{
    Make("VIEWMODE=SINGLE\n");
    ASSERT_NE(pMgr->GetSummary(), nullptr);
    DocBrowser& rList = pMgr->GetBrowser();
    EXPECT_EQ(rList.ColCount(), 1);
    EXPECT_EQ(rList.GetColumnId(0), 1);
    EXPECT_FALSE(rList.IsMultiSelection());
    // Noted now, because switching the summary off removes the pane.
    const int32_t nPane = pMgr->GetSummary()->GetSizePixel().Width();
    EXPECT_EQ(pMgr->GetSummary()->GetPosPixel().X(), rList.GetPosPixel().X() + rList.GetSizePixel().Width());
    pMgr->GetSummarySwitch().Check(false);
    pMgr->GetSummarySwitch().GetClickHdl().Call(&pMgr->GetSummarySwitch());
    EXPECT_EQ(pMgr->GetSummary(), nullptr);
    // The two columns from the settings come back; showing one was only a matter of the view.
    EXPECT_EQ(rList.ColCount(), 2);
    EXPECT_TRUE(rList.IsMultiSelection());
    EXPECT_GT(rList.GetSizePixel().Width(), nPane);
}
}

namespace
{
std::vector<std::string> RowNames(DocBrowser& rList)
{
    std::vector<std::string> aNames;
    for (long n = 0; n < rList.GetRowCount(); ++n)
        aNames.push_back(rList.GetRow(n)->aEntry.GetName().GetStr());
    return aNames;
}
} // namespace

TEST_F(WindowTest, SortButtonSortsOrRestoresTheFoldersOrder)
{
    // Rewritten before Make, which reads the sizes. With 7, 5 and 9 bytes, descending size gives
    // c, a, b, an order that neither the names nor their reverse would give.
    WriteFile("docs/a.txt", "aaaaaaa");
    WriteFile("docs/c.txt", "ccccccccc");
    Make();
    DocBrowser& rList = pMgr->GetBrowser();
    // Remembered rather than spelled out, since the order in which a folder lists its files isn't
    // fixed.
    const std::vector<std::string> aUnsorted = RowNames(rList);
    int nAsked = 0;
    DialogScript::OnMessBox([&nAsked](MessBox&) -> short {
        nAsked++;
        return RET_NO;
    });

    // Cancel changes neither the rows nor the settings.
    DialogScript::OnDialogOf<DocSortDialog>([](DocSortDialog& r) { r.GetCancelButton().Click(); });
    rList.SelectRow(0, true, true);
    pMgr->GetSortButton().Click();
    EXPECT_EQ(RowNames(rList), aUnsorted);
    EXPECT_EQ(rList.GetSelectRowCount(), 1);
    // A cancelled dialog must not count as a change, so there is no question.
    pMgr->QuerySave();
    EXPECT_EQ(nAsked, 0);

    DialogScript::Clear();
    DialogScript::OnMessBox([&nAsked](MessBox&) -> short {
        nAsked++;
        return RET_NO;
    });
    DialogScript::OnDialogOf<DocSortDialog>([](DocSortDialog& r) {
        r.GetFieldList().SelectEntryPos(1);   // size
        r.GetFieldList().Select();
        r.GetDescendingButton().Click();
        r.GetOKButton().Click();
    });
    pMgr->GetSortButton().Click();
    EXPECT_EQ(pMgr->GetDocConfig()->GetWork().nSortColumnId, DOCFIELD_SIZE);
    EXPECT_EQ(RowNames(rList), (std::vector<std::string>{"c.txt", "a.txt", "b.txt"}));
    // Sorting drops the selection, while Cancel above kept it.
    EXPECT_EQ(rList.GetSelectRowCount(), 0);
    pMgr->QuerySave();
    EXPECT_EQ(nAsked, 1) << "a confirmed sort dialog changed the settings";

    DialogScript::Clear();
    DialogScript::OnDialogOf<DocSortDialog>([](DocSortDialog& r) {
        // Entry 0 stands for "not sorted"; confirming it must bring back the remembered order, not
        // just leave the last sorting in place.
        r.GetFieldList().SelectEntryPos(0);
        r.GetFieldList().Select();
        r.GetOKButton().Click();
    });
    pMgr->GetSortButton().Click();
    EXPECT_EQ(pMgr->GetDocConfig()->GetWork().nSortColumnId, DOCFIELD_NONE);
    EXPECT_EQ(RowNames(rList), aUnsorted);
}
