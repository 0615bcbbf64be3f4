// The columns dialog on the working record: what the list shows, what the arrows move and what
// OK writes back; and the manager's columns button running it.

#include <memory>
#include <numeric>
#include <vector>

#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "doccolumnsdlg.hxx"
#include "docconfig.hxx"
#include "docinfo.hxx"
#include "docresid.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{

// Has to match the text the dialog inserts, as the tests compare list entries with it.
const char* const SEPARATOR = "--------------------";

// Field ids count from 1, so position i holds field i + 1.
std::vector<uint16_t> InOrder()
{
    std::vector<uint16_t> aIds(DOC_COLUMNS);
    std::iota(aIds.begin(), aIds.end(), uint16_t(1));
    return aIds;
}

std::vector<uint16_t> Swapped(std::vector<uint16_t> aIds, size_t nA, size_t nB)
{
    // nA and nB are positions, not field ids: 1 and 2 on InOrder give 1, 3, 2, 4 and so on. The
    // list comes in by value, so the caller's own stays as it is.
    std::swap(aIds[nA], aIds[nB]);
    return aIds;
}

// Holds a configuration without a manager, so that the dialog can run directly on the working
// record and the record can be read back afterwards.
class ColumnsDialogTest : public DocTest
{
protected:
    ColumnsDialogTest()
    {
        pFile = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pConfig = std::make_unique<ImplDocConfig>(pFile.get(), String("*"));
    }

    DocGroupConfig& Work() { return pConfig->GetWork(); }
    void SetColumns(const std::vector<uint16_t>& rIds, uint16_t nFrozen)
    {
        // The copy doesn't check the length, so rIds must not hold more ids than nColumnId has
        // room for.
        std::copy(rIds.begin(), rIds.end(), Work().nColumnId);
        Work().nFrozenColumns = nFrozen;
    }
    std::vector<uint16_t> Columns() { return {std::begin(Work().nColumnId), std::end(Work().nColumnId)}; }
    static std::vector<std::string> Entries(ListBox& rList)
    {
        std::vector<std::string> aEntries;
        for (uint16_t n = 0; n < rList.GetEntryCount(); ++n)
            aEntries.push_back(rList.GetEntry(n).GetStr());
        return aEntries;
    }
    std::string Title(uint16_t nId) { return GetDocFieldTitle(nId, Work()).GetStr(); }
    // Runs the dialog on the working record; the script drives it and ends it.
    short Run(std::function<void(DocColumnsDialog&)> aScript)
    {
        DocColumnsDialog aDialog(nullptr, pConfig.get(), DOC_NO_GROUP);
        // The script is registered first because Execute returns when the dialog has ended. It
        // refers to the local dialog, so it is cleared before that goes out of scope.
        DialogScript::OnDialog(DLG_DOCCOLUMNS, [&](ModalDialog&) { aScript(aDialog); });
        short nResult = aDialog.Execute();
        DialogScript::Clear();
        return nResult;
    }
    // Selects the entry as the user would, then clicks an arrow.
    static void Move(DocColumnsDialog& rDialog, uint16_t nPos, bool bUp)
    {
        rDialog.GetColumnList().SelectEntryPos(nPos);
        rDialog.GetColumnList().Select();
        if (bUp)
            rDialog.GetUpButton().Click();
        else
            rDialog.GetDownButton().Click();
    }

    // pConfig was given this plain pointer, so pFile is declared first and destroyed last.
    std::unique_ptr<Config> pFile;
    std::unique_ptr<ImplDocConfig> pConfig;
};

TEST_F(ColumnsDialogTest, ShowsTheTitlesWithTheSeparatorAtTheFrozenBoundary)
{
    Work().aInfo[1] = "Project";
    std::vector<std::string> aShown;
    Run([&](DocColumnsDialog& r) {
        aShown = Entries(r.GetColumnList());
        EXPECT_EQ(r.GetColumnList().GetSelectEntryPos(), 0);
        EXPECT_FALSE(r.GetUpButton().IsEnabled());
        EXPECT_TRUE(r.GetDownButton().IsEnabled());
        r.EndDialog(0);
    });
    std::vector<std::string> aExpected;
    // Three frozen columns put the separator at entry 3. Fields 1 to 3 stand one entry below their
    // number and the later ones at their number: field 2 is entry 1, field 17 (user field 1) is
    // entry 17 and field 20 is entry 20.
    for (uint16_t nId : InOrder())
    {
        aExpected.push_back(Title(nId));
        if (nId == 3)
            aExpected.push_back(SEPARATOR);
    }
    EXPECT_EQ(aShown, aExpected);
    EXPECT_EQ(aShown[1], Res(STR_DOC_FIELD_SIZE).GetStr());
    EXPECT_EQ(aShown[17], "Project");
    EXPECT_EQ(aShown[20], Res(STR_DOC_FIELD_FOLDER).GetStr());
}

TEST_F(ColumnsDialogTest, MovesAndWhatOKWrites)
{
    struct Step
    {
        // An entry of the list, with the separator counted.
        uint16_t nPos;
        bool bUp;
    };
    struct Case
    {
        const char* pWhat;
        uint16_t nFrozen;
        std::vector<Step> aSteps;
        std::vector<uint16_t> aWrittenIds;
        uint16_t nWrittenFrozen;
    };
    // With 3 frozen columns fields 1 to 3 are entries 0 to 2, the separator is entry 3 and field 4
    // is entry 4. Moving entry 4 up swaps field 4 with the separator: the ids stay and the count
    // becomes 4. Moving entry 5 up swaps fields 5 and 4, positions 4 and 3 of the ids, and the
    // count stays 3. A count of 25 is cut to the 20 columns.
    const Case aCases[] = {
        {"nothing moved", 3, {}, InOrder(), 3},
        {"separator up", 3, {{3, true}}, InOrder(), 2},
        {"separator down", 3, {{3, false}}, InOrder(), 4},
        {"title below the separator up", 3, {{4, true}}, InOrder(), 4},
        {"title above the separator down", 3, {{2, false}}, InOrder(), 2},
        {"two titles above", 3, {{1, false}}, Swapped(InOrder(), 1, 2), 3},
        {"two titles below", 3, {{5, true}}, Swapped(InOrder(), 3, 4), 3},
        {"up and back", 3, {{5, true}, {4, false}}, InOrder(), 3},
        {"no frozen column", 0, {{20, true}}, Swapped(InOrder(), 18, 19), 0},
        {"all frozen", 20, {{0, false}}, Swapped(InOrder(), 0, 1), 20},
        {"all frozen, the last can't go down", 20, {{20, false}}, InOrder(), 20},
        {"first can't go up", 3, {{0, true}}, InOrder(), 3},
        {"a count past the columns puts the separator last", 25, {}, InOrder(), 20},
    };
    for (const Case& rCase : aCases)
    {
        // OK rewrote the record in the case before, so it is set anew.
        SetColumns(InOrder(), rCase.nFrozen);
        EXPECT_EQ(Run([&](DocColumnsDialog& r) {
                      for (const Step& rStep : rCase.aSteps)
                          Move(r, rStep.nPos, rStep.bUp);
                      r.GetOKButton().Click();
                  }),
                  1)
            << rCase.pWhat;
        EXPECT_EQ(Columns(), rCase.aWrittenIds) << rCase.pWhat;
        EXPECT_EQ(Work().nFrozenColumns, rCase.nWrittenFrozen) << rCase.pWhat;
    }
}

TEST_F(ColumnsDialogTest, ArrowsFollowTheSelection)
{
    SetColumns(InOrder(), 20);
    Run([&](DocColumnsDialog& r) {
        // Entry 19 is field 20 and entry 20 the separator; the move swaps them, and the selection
        // goes along with the title.
        Move(r, 19, false);
        EXPECT_EQ(r.GetColumnList().GetSelectEntryPos(), 20);
        EXPECT_EQ(r.GetColumnList().GetEntry(19).GetStr(), std::string(SEPARATOR));
        EXPECT_TRUE(r.GetUpButton().IsEnabled());
        EXPECT_FALSE(r.GetDownButton().IsEnabled()) << "the last entry";
        r.EndDialog(0);
    });
}

TEST_F(ColumnsDialogTest, StoredIdsOutsideTheFieldsShowEmptyAndAreWrittenBack)
{
    std::vector<uint16_t> aIds = InOrder();
    // Position 0 is entry 0, but position 5 is entry 6, behind the separator. The move swaps 99
    // with field 2, and both odd ids are stored as they were.
    aIds[0] = 99;
    aIds[5] = 0;
    SetColumns(aIds, 3);
    std::vector<std::string> aShown;
    Run([&](DocColumnsDialog& r) {
        aShown = Entries(r.GetColumnList());
        Move(r, 0, false);
        r.GetOKButton().Click();
    });
    EXPECT_EQ(aShown[0], "");
    EXPECT_EQ(aShown[6], "");
    EXPECT_EQ(Columns(), Swapped(aIds, 0, 1));
}

TEST_F(ColumnsDialogTest, NoSelectionMovesNothing)
{
    SetColumns(InOrder(), 3);
    Run([&](DocColumnsDialog& r) {
        r.GetColumnList().SetNoSelection();
        r.GetColumnList().Select();
        EXPECT_FALSE(r.GetUpButton().IsEnabled());
        EXPECT_FALSE(r.GetDownButton().IsEnabled());
        // Even a click that reaches the handlers leaves list and order alone.
        r.GetUpButton().Click();
        r.GetDownButton().Click();
        EXPECT_EQ(r.GetColumnList().GetEntryCount(), DOC_COLUMNS + 1);
        EXPECT_EQ(r.GetColumnList().GetEntry(3).GetStr(), std::string(SEPARATOR));
        // The list still works after the empty selection: this swaps fields 5 and 4.
        Move(r, 5, true);
        r.GetOKButton().Click();
    });
    EXPECT_EQ(Columns(), Swapped(InOrder(), 3, 4));
    EXPECT_EQ(Work().nFrozenColumns, 3);
}

TEST_F(ColumnsDialogTest, AUserFieldNamedLikeTheSeparatorIsATitle)
{
    Work().aInfo[0] = SEPARATOR;
    std::vector<uint16_t> aIds = Swapped(InOrder(), 0, 15);   // field 16 leads
    SetColumns(aIds, 3);
    Run([&](DocColumnsDialog& r) {
        // Entry 0 has the separator's text here, while the real separator is entry 3. A search by
        // text would find entry 0 and store a count of 0. The move itself swaps fields 3 and 2.
        Move(r, 2, true);
        r.GetOKButton().Click();
    });
    EXPECT_EQ(Columns(), Swapped(aIds, 1, 2));
    EXPECT_EQ(Work().nFrozenColumns, 3);
}

TEST_F(ColumnsDialogTest, CancelChangesNothing)
{
    std::vector<uint16_t> aIds = Swapped(InOrder(), 4, 9);
    SetColumns(aIds, 5);
    Work().nColumnWidth[2] = 77;
    EXPECT_EQ(Run([&](DocColumnsDialog& r) {
                  // With 5 frozen columns entry 5 is the separator, so the moves change the
                  // boundary as well as titles, and none of it may reach the record.
                  Move(r, 5, true);
                  Move(r, 1, false);
                  Move(r, 10, true);
                  r.EndDialog(0);
              }),
              0);
    EXPECT_EQ(Columns(), aIds);
    EXPECT_EQ(Work().nFrozenColumns, 5);
    EXPECT_EQ(Work().nColumnWidth[2], 77);
}

TEST_F(ColumnsDialogTest, TheManagersButtonRunsItAndRebuildsTheColumns)
{
    WriteFile("docs/a.txt", "a");
    // One frozen column makes the list start with field 1, the separator and field 2, so moving
    // entry 2 up raises the count to 2.
    WriteFile("dmgdump.cfg", "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n0=G\n[0]\nGROUPNAME=G\nSECTION=S\n"
                             "FILTERFILES=*\nFILTERFIELD0=65535\nSORTCOLUMNID=65535\nSORTORDER=UP\n"
                             "FROZENCOLUMNS=1\nCOLUMNID0=1\nCOLUMNID1=2\nCOLUMNID2=3\n");
    Config aFile(String(Path("dmgdump.cfg").c_str()));
    TestManager aMgr(&aFile, String(Path("docs").c_str()));
    aMgr.Init();
    DocBrowser& rList = aMgr.GetBrowser();
    ASSERT_FALSE(rList.IsFrozen(2));

    bool bRan = false;
    DialogScript::OnDialogOf<DocColumnsDialog>([&](DocColumnsDialog& r) {
        bRan = true;
        Move(r, 2, true);        // Size above the separator
        r.GetOKButton().Click();
    });
    aMgr.GetColumnsButton().Click();
    DialogScript::Clear();
    ASSERT_TRUE(bRan);
    EXPECT_TRUE(rList.IsFrozen(2));
    EXPECT_EQ(aMgr.GetDocConfig()->GetWork().nFrozenColumns, 2);

    // The change counts as unsaved: leaving the group asks whether to keep it.
    DialogScript::OnMessBox([](MessBox&) { return short(RET_NO); });
    // The answer No is set up beforehand, since QuerySave puts its question while it runs.
    aMgr.QuerySave();
    EXPECT_EQ(DialogScript::GetMessBoxTexts().size(), 1u);
    DialogScript::Clear();
}

} // namespace
