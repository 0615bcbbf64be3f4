// The filter dialog on a record of a real configuration: how it shows the record, what OK
// writes back, how the condition rows follow the fields and links, and the manager's filter
// button.

#include <memory>
#include <string>
#include <vector>

#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docconfig.hxx"
#include "docfilterdlg.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{

// Runs the filter dialog on the working record that Work returns and compares record and controls
// before and after. A test sets the record first, because the dialog takes its contents from it;
// then Run opens the dialog, and the script given to Run makes the choices and has to end it with
// OK or EndDialog. Changes reach the record with OK alone. ImplDocConfig works on pFile, which is
// declared first and so destroyed last.
class FilterDialogTest : public DocTest
{
protected:
    FilterDialogTest()
    {
        pFile = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pConfig = std::make_unique<ImplDocConfig>(pFile.get(), String("*"));
    }

    DocGroupConfig& Work() { return pConfig->GetWork(); }
    // Runs the dialog on the working record; the script drives it and ends it.
    short Run(std::function<void(DocFilterDialog&)> aScript)
    {
        DocFilterDialog aDialog(nullptr, pConfig.get(), DOC_NO_GROUP);
        DialogScript::OnDialog(DLG_DOCFILTER, [&](ModalDialog&) { aScript(aDialog); });
        short nResult = aDialog.Execute();
        // The registered script refers to the local dialog and to aScript, so it is removed before
        // both go out of scope. The result is 1 after OK and 0 after EndDialog(0).
        DialogScript::Clear();
        return nResult;
    }
    // Chooses an entry as the user would.
    static void Choose(ListBox* pList, uint16_t nPos)
    {
        // SelectEntryPos sets the position and Select runs the list's handler, which is what makes
        // the dependent rows and controls follow.
        pList->SelectEntryPos(nPos);
        pList->Select();
    }
    static std::vector<std::string> Entries(const ListBox& rList)
    {
        std::vector<std::string> aEntries;
        for (uint16_t n = 0; n < rList.GetEntryCount(); ++n)
            aEntries.push_back(rList.GetEntry(n).GetStr());
        return aEntries;
    }
    static int PatternCount(const ListBox& rList)
    {
        int n = 0;
        // The comparison adds 0 or 1 per entry. A result of 2 would mean that the pattern entry
        // was put in twice.
        for (const std::string& r : Entries(rList))
            n += r == "~";
        return n;
    }
    // "e", "d" or "t" for the row's one shown value control, "" for none, "?" for several.
    static std::string Shown(const DocFilterDialog::Row& rRow)
    {
        // Visibility is what counts here, not whether the row is enabled: a disabled row still
        // shows a control, while a folded area gives "".
        std::string a;
        if (rRow.pValue->IsVisible())
            a += "e";
        if (rRow.pDate->IsVisible())
            a += "d";
        if (rRow.pTime->IsVisible())
            a += "t";
        return a.size() > 1 ? "?" : a;
    }
    // Which rows have their condition list enabled, as "0", "01", "012".
    static std::string EnabledRows(const DocFilterDialog& rDialog)
    {
        // The condition list stands for its whole row: value, date, time and link have to agree
        // with it, and so does the field list in the second and third row. A row without a link
        // list has a null pLink. The first field list is left out of this and checked at the end,
        // since it must stay usable to switch the filter on.
        std::string a;
        for (uint16_t n = 0; n < 3; ++n)
        {
            const DocFilterDialog::Row& rRow = rDialog.GetRow(n);
            bool bOn = rRow.pCondition->IsEnabled();
            EXPECT_EQ(rRow.pValue->IsEnabled(), bOn);
            EXPECT_EQ(rRow.pDate->IsEnabled(), bOn);
            EXPECT_EQ(rRow.pTime->IsEnabled(), bOn);
            if (rRow.pLink)
            {
                EXPECT_EQ(rRow.pLink->IsEnabled(), bOn);
            }
            if (n > 0)
            {
                EXPECT_EQ(rRow.pField->IsEnabled(), bOn);
            }
            if (bOn)
                a += char('0' + n);
        }
        EXPECT_TRUE(rDialog.GetRow(0).pField->IsEnabled());
        return a;
    }

    std::unique_ptr<Config> pFile;
    std::unique_ptr<ImplDocConfig> pConfig;
};

TEST_F(FilterDialogTest, ShowsTheRecordAndOKWritesItBack)
{
    struct Case
    {
        const char* pName;
        // Field numbers as stored; 65535 in the first row stands for no filter.
        uint16_t nField[3];
        int32_t nCondition[3];
        int32_t nLink[2];
        // What the dialog shows: selected field and condition positions of each row.
        uint16_t nFieldPos[3];
        uint16_t nConditionPos[3];
        std::string aShown;         // each row's value control
        // A row is on if the first field is set and the links before it are not 0: links {1, 0}
        // give "01".
        std::string aEnabled;
    };
    const uint16_t NONE = LISTBOX_ENTRY_NOTFOUND;
    const Case aCases[] = {
        {"defaults", {65535, 1, 1}, {0, 0, 0}, {0, 0}, {0, 0, 0}, {0, 0, 0}, "eee", ""},
        {"date, folder, time", {5, 20, 9}, {1, 2, 3}, {1, 2}, {5, 19, 8}, {1, 2, 3}, "det", "012"},
        {"pattern on text rows", {3, 4, 20}, {6, 6, 6}, {2, 1}, {3, 3, 19}, {6, 6, 6}, "eee", "012"},
        {"second link off", {7, 12, 2}, {5, 4, 0}, {1, 0}, {7, 11, 1}, {5, 4, 0}, "ete", "01"},
        // Stored values that no entry stands for select nothing and are written back as stored.
        {"out of range", {30, 0, 40}, {9, 7, 65535}, {1, 1}, {NONE, NONE, NONE}, {NONE, NONE, NONE},
         "eee", "012"},
    };
    for (const Case& r : aCases)
    {
        // Each case sets all the filter fields compared below, so nothing is carried over from the
        // case before.
        SCOPED_TRACE(r.pName);
        DocGroupConfig& w = Work();
        w.aFilterTitle = "t*";
        w.aFilterTopic = "topic";
        w.aFilterAuthor = "au";
        w.aFilterKeywords = "kw";
        w.aFilterFiles = "*.txt";
        w.bFilterSensitive = true;
        for (uint16_t n = 0; n < 3; ++n)
        {
            w.nFilterField[n] = r.nField[n];
            w.nFilterCondition[n] = r.nCondition[n];
            w.aFilterValue[n] = String(n == 0 ? "v0" : n == 1 ? "v1" : "v2");
            w.aFilterDate[n] = Date(20260101 + n);
            // The last two digits are hundredths of a second, so the third row holds 10:20:30.02
            // and shows whether they survive the dialog.
            w.aFilterTime[n] = Time(int32_t(10203000 + n));
        }
        w.nFilterLink[0] = r.nLink[0];
        w.nFilterLink[1] = r.nLink[1];
        // w refers to the live record that OK writes to, so a copy is needed for comparing the
        // exported text afterwards.
        const DocGroupConfig aBefore = w;

        EXPECT_EQ(Run([&](DocFilterDialog& d) {
                      EXPECT_EQ(d.GetTitleEdit().GetText(), "t*");
                      EXPECT_EQ(d.GetTopicEdit().GetText(), "topic");
                      EXPECT_EQ(d.GetAuthorEdit().GetText(), "au");
                      EXPECT_EQ(d.GetKeywordsEdit().GetText(), "kw");
                      EXPECT_EQ(d.GetFilesEdit().GetText(), "*.txt");
                      EXPECT_TRUE(d.GetCaseBox().IsChecked());
                      std::string aShown;
                      for (uint16_t n = 0; n < 3; ++n)
                      {
                          const DocFilterDialog::Row& rRow = d.GetRow(n);
                          EXPECT_EQ(rRow.pField->GetSelectEntryPos(), r.nFieldPos[n]) << n;
                          EXPECT_EQ(rRow.pCondition->GetSelectEntryPos(), r.nConditionPos[n]) << n;
                          EXPECT_EQ(rRow.pValue->GetText(), w.aFilterValue[n]);
                          EXPECT_EQ(rRow.pDate->GetDate(), w.aFilterDate[n]);
                          EXPECT_EQ(rRow.pTime->GetTime(), w.aFilterTime[n]);
                          aShown += Shown(rRow);
                      }
                      EXPECT_EQ(aShown, r.aShown);
                      EXPECT_EQ(EnabledRows(d), r.aEnabled);
                      d.GetOKButton().Click();
                  }),
                  1);
        EXPECT_EQ(w.Export(), aBefore.Export());
    }
}

TEST_F(FilterDialogTest, OKWritesWhatTheUserChose)
{
    EXPECT_EQ(Run([&](DocFilterDialog& d) {
                  d.GetTitleEdit().SetText(String("Report*"));
                  d.GetFilesEdit().SetText(String("*.odt"));
                  d.GetCaseBox().Check(true);
                  // Position 20 of the first list is field 20, the folder. It is a text field, so
                  // the pattern entry at position 6 is there to be chosen next.
                  Choose(d.GetRow(0).pField, 20);
                  Choose(d.GetRow(0).pCondition, 6);
                  d.GetRow(0).pValue->SetText(String("src*"));
                  // A link other than 0 switches on the next row, which is filled in below.
                  Choose(d.GetRow(0).pLink, 2);
                  Choose(d.GetRow(1).pField, 5);       // field 6, a time
                  d.GetRow(1).pTime->SetTime(Time(int32_t(12000000)));
                  Choose(d.GetRow(1).pLink, 1);
                  d.GetOKButton().Click();
              }),
              1);
    const DocGroupConfig& w = Work();
    EXPECT_EQ(w.aFilterTitle, "Report*");
    EXPECT_EQ(w.aFilterFiles, "*.odt");
    EXPECT_TRUE(w.bFilterSensitive);
    EXPECT_EQ(w.nFilterField[0], 20);
    EXPECT_EQ(w.nFilterCondition[0], 6);
    EXPECT_EQ(w.aFilterValue[0], "src*");
    EXPECT_EQ(w.nFilterLink[0], 2);
    EXPECT_EQ(w.nFilterField[1], 6);
    EXPECT_EQ(w.aFilterTime[1], Time(int32_t(12000000)));
    EXPECT_EQ(w.nFilterLink[1], 1);
    // The second link switched on the third row, but nothing was chosen there, so it keeps the
    // default field 1.
    EXPECT_EQ(w.nFilterField[2], 1);
}

// The field, condition and link lists are one-line drop-down boxes, whose keys choose: a
// one-line plain list's strip arrows scroll without selecting, so such a box could show one
// field while OK stored another.
TEST_F(FilterDialogTest, TheDropDownBoxesShowWhatOKStores)
{
    EXPECT_EQ(Run([&](DocFilterDialog& d) {
                  for (uint16_t n = 0; n < 3; ++n)
                  {
                      const DocFilterDialog::Row& r = d.GetRow(n);
                      // The last row has no link list, so its pointer is null and is passed over.
                      for (ListBox* p : {r.pField, r.pCondition, r.pLink})
                          if (p)
                          {
                              EXPECT_TRUE(p->IsDropDown()) << "row " << n;
                          }
                  }
                  // The keys go straight to the list box, so the tests below also show that a key
                  // press runs the selection handler.
                  auto Press = [](ListBox* p, uint16_t nCode) { p->KeyInput(KeyEvent(0, KeyCode(nCode))); };
                  ListBox* pField = d.GetRow(0).pField;
                  EXPECT_EQ(EnabledRows(d), "");
                  Press(pField, KEY_DOWN);              // (none) -> Name: the row comes on
                  EXPECT_EQ(EnabledRows(d), "0");
                  // Three more steps lead from position 1 to 4, which in the first list is also
                  // the stored field number.
                  Press(pField, KEY_DOWN);
                  Press(pField, KEY_DOWN);
                  Press(pField, KEY_DOWN);
                  EXPECT_EQ(pField->GetSelectEntry(), "Topic");
                  Press(d.GetRow(0).pCondition, KEY_END);   // the pattern "~"
                  Press(d.GetRow(0).pLink, KEY_DOWN);       // and: row 1 comes on
                  EXPECT_EQ(EnabledRows(d), "01");
                  Press(d.GetRow(1).pField, KEY_DOWN);      // Name -> Size
                  d.GetOKButton().Click();
              }),
              1);
    const DocGroupConfig& w = Work();
    EXPECT_EQ(w.nFilterField[0], 4);
    EXPECT_EQ(w.nFilterCondition[0], 6);
    EXPECT_EQ(w.nFilterLink[0], 1);
    // The second list started at position 0, field 1; one step down gives position 1, field 2.
    EXPECT_EQ(w.nFilterField[1], 2);
}

TEST_F(FilterDialogTest, CancelChangesNothing)
{
    Work().nFilterField[0] = 3;
    // Taken before the dialog opens. The exported text covers the whole record, not just the
    // fields the script touches.
    const String aBefore = Work().Export();
    EXPECT_EQ(Run([&](DocFilterDialog& d) {
                  d.GetTitleEdit().SetText(String("x"));
                  Choose(d.GetRow(0).pField, 0);
                  // The third row is off at this point; a choice made there by code must not reach
                  // the record either.
                  Choose(d.GetRow(2).pCondition, 2);
                  d.EndDialog(0);
              }),
              0);
    EXPECT_EQ(Work().Export(), aBefore);
}

TEST_F(FilterDialogTest, PatternEntryFollowsTheField)
{
    Work().nFilterField[0] = 3;
    Work().nFilterCondition[0] = 6;
    Run([&](DocFilterDialog& d) {
        ListBox* pConditions = d.GetRow(0).pCondition;
        EXPECT_EQ(pConditions->GetSelectEntry(), "~");
        // The pattern makes no sense for a date, so its entry leaves the list. It was the selected
        // one, and the selection falls back to position 0.
        Choose(d.GetRow(0).pField, 8);          // a date
        EXPECT_EQ(pConditions->GetSelectEntryPos(), 0);
        EXPECT_EQ(PatternCount(*pConditions), 0);
        EXPECT_EQ(Shown(d.GetRow(0)), "d");
        Choose(d.GetRow(0).pField, 9);          // a time
        EXPECT_EQ(PatternCount(*pConditions), 0);
        EXPECT_EQ(Shown(d.GetRow(0)), "t");
        // The first step comes from a time field and must bring the pattern back; the later ones
        // go from text to text and must not add a second one. It returns at position 6, but the
        // selection stays at 0.
        for (uint16_t nText : {1, 2, 16, 20, 0})
        {
            Choose(d.GetRow(0).pField, nText);
            EXPECT_EQ(PatternCount(*pConditions), 1);
            EXPECT_EQ(pConditions->GetEntry(6), "~");
            EXPECT_EQ(pConditions->GetSelectEntryPos(), 0);
            EXPECT_EQ(Shown(d.GetRow(0)), "e");
        }
        d.GetOKButton().Click();
    });
    // The last choice in the loop was position 0, "(none)", which is stored as 65535.
    EXPECT_EQ(Work().nFilterField[0], 65535);
    EXPECT_EQ(Work().nFilterCondition[0], 0);
}

TEST_F(FilterDialogTest, FieldListsHoldTheUserFieldsAndTheFolder)
{
    // The four user names are fields 16 to 19, so index 0 is field 16 and index 3 is field 19.
    // They are set before Run because the dialog fills its lists from the record.
    Work().aInfo[0] = "Project";
    Work().aInfo[3] = "Client";
    Run([&](DocFilterDialog& d) {
        EXPECT_EQ(d.GetRow(0).pField->GetEntryCount(), 21);
        EXPECT_EQ(d.GetRow(0).pField->GetEntry(1), Res(STR_DOC_FIELD_NAME));
        EXPECT_EQ(d.GetRow(0).pField->GetEntry(16), "Project");
        EXPECT_EQ(d.GetRow(0).pField->GetEntry(19), "Client");
        EXPECT_EQ(d.GetRow(0).pField->GetEntry(20), Res(STR_DOC_FIELD_FOLDER));
        // Without "(none)" these lists have 20 entries instead of 21, and each field sits one
        // position lower: the first user field at 15, the folder at 19.
        for (uint16_t n : {1, 2})
        {
            EXPECT_EQ(d.GetRow(n).pField->GetEntryCount(), 20);
            EXPECT_EQ(d.GetRow(n).pField->GetEntry(0), Res(STR_DOC_FIELD_NAME));
            EXPECT_EQ(d.GetRow(n).pField->GetEntry(15), "Project");
            EXPECT_EQ(d.GetRow(n).pField->GetEntry(19), Res(STR_DOC_FIELD_FOLDER));
        }
        EXPECT_EQ(Entries(*d.GetRow(0).pCondition).size(), 7u);
        EXPECT_EQ(Entries(*d.GetRow(0).pLink).size(), 3u);
        d.EndDialog(0);
    });
}

TEST_F(FilterDialogTest, RowsFollowTheLinksAndTheMoreButton)
{
    Work().nFilterField[0] = 3;
    Work().nFilterField[1] = 5;
    Work().nFilterLink[0] = 1;
    Work().nFilterLink[1] = 2;
    Run([&](DocFilterDialog& d) {
        EXPECT_EQ(EnabledRows(d), "012");
        EXPECT_EQ(Shown(d.GetRow(1)), "d");
        Choose(d.GetRow(0).pLink, 0);
        // The third row goes off too, although its own link is still 2: a row depends on all the
        // links before it.
        EXPECT_EQ(EnabledRows(d), "0");
        EXPECT_EQ(d.GetRow(1).pLink->GetSelectEntryPos(), 2) << "the second link keeps its place";

        // Folding hides the whole area; unfolding shows one value control per row again.
        d.GetMoreButton().Click();
        EXPECT_FALSE(d.GetRow(0).pField->IsVisible());
        EXPECT_EQ(Shown(d.GetRow(0)), "");
        EXPECT_EQ(EnabledRows(d), "0");
        d.GetMoreButton().Click();
        EXPECT_TRUE(d.GetRow(0).pField->IsVisible());
        // Showing each control of the row again would give "?"; the one that fits the field has to
        // be picked anew.
        EXPECT_EQ(Shown(d.GetRow(0)), "e");
        EXPECT_EQ(EnabledRows(d), "0");

        Choose(d.GetRow(0).pLink, 1);
        // The second link kept its value while it was disabled, so both rows come back with one
        // choice.
        EXPECT_EQ(EnabledRows(d), "012");
        Choose(d.GetRow(0).pField, 0);
        EXPECT_EQ(EnabledRows(d), "");
        d.GetOKButton().Click();
    });
    // Rows that are off are written back as they stand; with no first field the links and the
    // second field are still stored.
    EXPECT_EQ(Work().nFilterLink[0], 1);
    EXPECT_EQ(Work().nFilterLink[1], 2);
    EXPECT_EQ(Work().nFilterField[1], 5);
    EXPECT_EQ(Work().nFilterField[0], 65535);
}

TEST_F(FilterDialogTest, ManagersFilterButtonRunsTheDialogOnTheWorkingRecord)
{
    for (const char* p : {"a.txt", "b.txt", "c.txt"})
        WriteFile(std::string("docs/") + p, p);
    for (bool bOK : {false, true})
    {
        // Each round has its own configuration object and manager. The manager is declared after
        // the file it uses and so goes first.
        Config aFile(String(Path("mgr.cfg").c_str()));
        TestManager aMgr(&aFile, String(Path("docs").c_str()));
        aMgr.Init();
        ASSERT_EQ(aMgr.GetBrowser().GetRowCount(), 3);
        DialogScript::OnDialogOf<DocFilterDialog>([bOK](DocFilterDialog& d) {
            d.GetFilesEdit().SetText(String("b*"));
            if (bOK)
                d.GetOKButton().Click();
            else
                d.EndDialog(0);
        });
        aMgr.GetFilterButton().Click();
        DialogScript::Clear();
        // Cancelling leaves the pattern at "*" with all three rows. With OK the manager reads the
        // list again at once, and "b*" leaves one row.
        EXPECT_EQ(aMgr.GetDocConfig()->GetWork().aFilterFiles, bOK ? "b*" : "*");
        EXPECT_EQ(aMgr.GetBrowser().GetRowCount(), bOK ? 1 : 3);
    }
}

} // namespace
