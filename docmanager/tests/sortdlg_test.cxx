// The sort dialog on a record of a real configuration: what it shows for a stored sort key,
// what OK writes back, and how the direction follows the chosen field.

#include <memory>
#include <string>
#include <vector>

#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docconfig.hxx"
#include "docsortdlg.hxx"
#include "doctestenv.hxx"

namespace
{

class SortDialogTest : public DocTest
{
protected:
    SortDialogTest()
    {
        pFile = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pConfig = std::make_unique<ImplDocConfig>(pFile.get(), String("*"));
    }
    ~SortDialogTest() override { DialogScript::Clear(); }

    DocGroupConfig& Work() { return pConfig->GetWork(); }
    void SetSort(uint16_t nColumn, bool bAscending)
    {
        Work().nSortColumnId = nColumn;
        Work().bSortAscending = bAscending;
    }
    // Runs the dialog on a record; the script drives it and ends it.
    short Run(std::function<void(DocSortDialog&)> aScript, uint16_t nGroup = DOC_NO_GROUP)
    {
        DocSortDialog aDialog(nullptr, pConfig.get(), nGroup);
        DialogScript::OnDialog(DLG_DOCSORT, [&](ModalDialog&) { aScript(aDialog); });
        short nResult = aDialog.Execute();
        DialogScript::Clear();
        return nResult;
    }
    // Picks an entry as the user would.
    static void Pick(DocSortDialog& rDialog, uint16_t nPos)
    {
        rDialog.GetFieldList().SelectEntryPos(nPos);
        rDialog.GetFieldList().Select();
    }
    static std::vector<std::string> Entries(ListBox& rList)
    {
        std::vector<std::string> aEntries;
        for (uint16_t n = 0; n < rList.GetEntryCount(); ++n)
            aEntries.push_back(rList.GetEntry(n).GetStr());
        return aEntries;
    }

    std::unique_ptr<Config> pFile;
    std::unique_ptr<ImplDocConfig> pConfig;
};

TEST_F(SortDialogTest, OffersEveryFieldByItsTitle)
{
    std::vector<std::string> aShown;
    Run([&](DocSortDialog& r) {
        aShown = Entries(r.GetFieldList());
        r.EndDialog(0);
    });
    const std::vector<std::string> aTitles = {
        "Name", "Size", "Title", "Topic", "Created", "Created at", "Author",
        "Modified", "Modified at", "Modified by", "Printed", "Printed at", "Printed by",
        "Comment", "Keywords", "Info 0", "Info 1", "Info 2", "Info 3", "Folder"};
    EXPECT_EQ(aShown, aTitles);
}

struct FillCase
{
    uint16_t nStored;
    bool bStoredAscending;
    uint16_t nSelected;
    bool bAscending;
    bool bDescending;
    bool bEnabled;
};

TEST_F(SortDialogTest, FillsFromTheStoredKey)
{
    const FillCase aCases[] = {
        {65535, true, 0, false, false, false},
        {20, true, 19, true, false, true},
        {5, false, 4, false, true, true},
        {2, true, 1, true, false, true},
        // The name field is the list's "not sorted" entry, so it can't be shown as a key.
        {1, true, 0, false, false, false},
        // A key that names no field selects nothing; the direction stays as stored.
        {21, false, LISTBOX_ENTRY_NOTFOUND, false, true, true},
    };
    for (const FillCase& rCase : aCases)
    {
        SetSort(rCase.nStored, rCase.bStoredAscending);
        Run([&](DocSortDialog& r) {
            EXPECT_EQ(r.GetFieldList().GetSelectEntryPos(), rCase.nSelected) << rCase.nStored;
            EXPECT_EQ(r.GetAscendingButton().IsChecked(), rCase.bAscending) << rCase.nStored;
            EXPECT_EQ(r.GetDescendingButton().IsChecked(), rCase.bDescending) << rCase.nStored;
            EXPECT_EQ(r.GetAscendingButton().IsEnabled(), rCase.bEnabled) << rCase.nStored;
            EXPECT_EQ(r.GetDescendingButton().IsEnabled(), rCase.bEnabled) << rCase.nStored;
            r.EndDialog(0);
        });
    }
}

struct OkCase
{
    uint16_t nStored;
    bool bStoredAscending;
    uint16_t nPick;           // LISTBOX_ENTRY_NOTFOUND: keep the opening selection
    bool bClickDescending;
    uint16_t nWritten;
    bool bWrittenAscending;
};

TEST_F(SortDialogTest, OkWritesTheFieldAndTheDirection)
{
    const OkCase aCases[] = {
        // Back from "not sorted", the direction is the one the record had.
        {65535, true, 1, false, 2, true},
        {65535, false, 1, false, 2, false},
        {65535, true, 1, true, 2, false},
        {3, true, 19, false, 20, true},
        {3, true, 4, true, 5, false},
        {7, true, 0, false, 65535, false},   // not sorted always stores descending
        {65535, true, LISTBOX_ENTRY_NOTFOUND, false, 65535, false},
        // A stored name key is written back as "not sorted": it is never a key.
        {1, true, LISTBOX_ENTRY_NOTFOUND, false, 65535, false},
        {21, true, LISTBOX_ENTRY_NOTFOUND, false, 65535, true},
    };
    for (const OkCase& rCase : aCases)
    {
        SetSort(rCase.nStored, rCase.bStoredAscending);
        EXPECT_EQ(Run([&](DocSortDialog& r) {
                      if (rCase.nPick != LISTBOX_ENTRY_NOTFOUND)
                          Pick(r, rCase.nPick);
                      if (rCase.bClickDescending)
                          r.GetDescendingButton().Click();
                      r.GetOKButton().Click();
                  }),
                  1);
        EXPECT_EQ(Work().nSortColumnId, rCase.nWritten) << rCase.nStored << " pick " << rCase.nPick;
        EXPECT_EQ(Work().bSortAscending, rCase.bWrittenAscending) << rCase.nStored << " pick " << rCase.nPick;
    }
}

TEST_F(SortDialogTest, TheDirectionComesBackAfterNotSorted)
{
    SetSort(8, true);
    Run([](DocSortDialog& r) {
        Pick(r, 0);
        EXPECT_FALSE(r.GetAscendingButton().IsChecked());
        EXPECT_FALSE(r.GetDescendingButton().IsChecked());
        EXPECT_FALSE(r.GetAscendingButton().IsEnabled());
        Pick(r, 0);   // staying on "not sorted" forgets nothing
        Pick(r, 10);
        EXPECT_TRUE(r.GetAscendingButton().IsChecked());
        EXPECT_FALSE(r.GetDescendingButton().IsChecked());
        EXPECT_TRUE(r.GetAscendingButton().IsEnabled());
        EXPECT_TRUE(r.GetDescendingButton().IsEnabled());
        r.GetDescendingButton().Click();
        Pick(r, 12);   // another field keeps the chosen direction
        EXPECT_TRUE(r.GetDescendingButton().IsChecked());
        r.GetOKButton().Click();
    });
    EXPECT_EQ(Work().nSortColumnId, 13);
    EXPECT_FALSE(Work().bSortAscending);
}

TEST_F(SortDialogTest, EditsTheGroupItWasOpenedFor)
{
    ASSERT_TRUE(pConfig->InsertGroup(0));
    DocGroupConfig& rGroup = *pConfig->GetRecord(1);
    rGroup.aInfo[0] = "Client";
    rGroup.aInfo[3] = "Due";
    rGroup.nSortColumnId = 65535;
    SetSort(4, true);
    std::vector<std::string> aShown;
    Run(
        [&](DocSortDialog& r) {
            aShown = Entries(r.GetFieldList());
            Pick(r, 15);
            r.GetOKButton().Click();
        },
        0);
    ASSERT_EQ(aShown.size(), 20u);
    EXPECT_EQ(aShown[15], "Client");
    EXPECT_EQ(aShown[18], "Due");
    EXPECT_EQ(rGroup.nSortColumnId, 16);
    EXPECT_EQ(Work().nSortColumnId, 4) << "the working record is not the group";
}

TEST_F(SortDialogTest, CancelChangesNothing)
{
    SetSort(6, false);
    EXPECT_EQ(Run([](DocSortDialog& r) {
                  Pick(r, 0);
                  r.GetCancelButton().Click();
              }),
              0);
    EXPECT_EQ(Work().nSortColumnId, 6);
    EXPECT_FALSE(Work().bSortAscending);
}

} // namespace
