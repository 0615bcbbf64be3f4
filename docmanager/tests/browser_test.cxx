// The document list's rows and columns, the manager's search paths and status line, and the
// subfolder marker.

#include <filesystem>

#include <qel/system.hxx>

#include "docmatch.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{
namespace fs = std::filesystem;

// Gives each test an empty configuration file and builds a manager on demand. Make runs Init, so
// the rows are there when it returns; after a change to the working record the tests call
// CollectFiles or InsertColumns themselves.
class BrowserTest : public DocTest
{
protected:
    BrowserTest()
    {
        WriteFile("dmgdump.cfg", "");
        pConfig = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
    }
    TestManager& Make(const std::string& rDefPaths)
    {
        // A second call in the same test replaces the manager, so a reference from the earlier
        // call is no longer valid.
        pMgr = std::make_unique<TestManager>(pConfig.get(), String(rDefPaths.c_str()));
        pMgr->Init();
        return *pMgr;
    }
    std::string Status() { return pMgr->GetStatusText().GetStr(); }
    // The status line's text for a count and the searched paths.
    static std::string Line(const char* pCount, const std::string& rPaths)
    {
        std::string aLine(pCount);
        aLine += Res(STR_DOC_STATUS_IN).GetStr();
        aLine += rPaths;
        return aLine;
    }

    // Declared before pMgr, so it is destroyed after the manager that was given its plain pointer.
    std::unique_ptr<Config> pConfig;
    std::unique_ptr<TestManager> pMgr;
};

TEST_F(BrowserTest, SubfolderMarker)
{
    const String aMarker = Res(STR_DOC_SUBMARKER);
    // Cutting the first character has to leave some text, or the next check would merely try the
    // empty string.
    ASSERT_GT(aMarker.Len(), 1);
    EXPECT_FALSE(TestSub(aMarker.Copy(1)));
    EXPECT_TRUE(TestSub(aMarker));
    EXPECT_TRUE(TestSub(String("/a") + aMarker));
    // A path that has the marker doesn't get a second one.
    EXPECT_EQ(WithSub(String("/a") + aMarker), String("/a") + aMarker);
    // Taking the marker off undoes adding it, and a path without one comes back unchanged, down to
    // the empty path and the root.
    for (const char* p : {"", "/", "/a", "/a/b c"})
    {
        EXPECT_EQ(WoutSub(WithSub(String(p))), String(p)) << p;
        EXPECT_EQ(WoutSub(String(p)), String(p));
    }
    // Default paths that are the marker alone are none.
    TestManager& rMgr = Make(aMarker.GetStr());
    EXPECT_EQ(rMgr.GetDefPaths(), "");
    EXPECT_EQ(Status(), Line("0", ""));
}

TEST_F(BrowserTest, StatusLineCountsRowsOfEverySearchPath)
{
    for (int i = 0; i < 7; i++)
        WriteFile("a/f" + std::to_string(i), "x");
    for (int i = 0; i < 5; i++)
        WriteFile("b/g" + std::to_string(i), "x");
    const std::string aPaths = Path("a") + ";" + Path("b");
    Make(aPaths);
    // Seven files in a and five in b add up to the 12 rows.
    EXPECT_EQ(pMgr->GetBrowser().GetRowCount(), 12);
    EXPECT_EQ(Status(), Line("12", aPaths));

    // One folder on two search paths is listed twice.
    Make(Path("b") + ";" + Path("b"));
    EXPECT_EQ(pMgr->GetBrowser().GetRowCount(), 10);
    // A missing folder contributes nothing, silently.
    Make(Path("nowhere") + ";" + Path("b"));
    EXPECT_EQ(pMgr->GetBrowser().GetRowCount(), 5);
}

TEST_F(BrowserTest, PathsOfTheRunningInterfaceOnly)
{
    WriteFile("p/a", "x");
    WriteFile("q/b", "x");
    WriteFile("r/c", "x");
    WriteFile("d/default", "x");
    // A digit of aGuis belongs to the path at the same place in aPaths and names an interface as
    // its type plus 1. For type 0 the digits below are 121, so p and r are searched and q is left
    // out.
    const std::string aDigit = std::to_string(System::GetGUIType() + 1);
    const std::string aOther = aDigit == "1" ? "2" : "1";
    TestManager& rMgr = Make(Path("d"));
    DocGroupConfig& rWork = rMgr.GetDocConfig()->GetWork();
    rWork.aPaths = String((Path("p") + ";" + Path("q") + ";" + Path("r")).c_str());
    rWork.aGuis = String((aDigit + aOther + aDigit).c_str());
    rMgr.CollectFiles();
    EXPECT_EQ(Status(), Line("2", Path("p") + ";" + Path("r")));
    // A GUIS shorter than PATHS leaves the later paths out.
    rWork.aGuis = String(aDigit.c_str());
    rMgr.CollectFiles();
    EXPECT_EQ(Status(), Line("1", Path("p")));
    // No path for this interface: the default paths.
    rWork.aGuis = String((aOther + aOther + aOther).c_str());
    rMgr.CollectFiles();
    EXPECT_EQ(Status(), Line("1", Path("d")));
}

TEST_F(BrowserTest, FilterAndSortApplyToTheCollection)
{
    WriteFile("d/b.txt", "bb");
    WriteFile("d/a.txt", "a");
    WriteFile("d/c.txt", "ccc");
    TestManager& rMgr = Make(Path("d"));
    DocGroupConfig& rWork = rMgr.GetDocConfig()->GetWork();
    // Field 2 is the size. The condition keeps sizes below 3, so c.txt with its 3 bytes drops out,
    // and the descending sort puts b.txt with 2 before a.txt with 1.
    rWork.nSortColumnId = 2;
    rWork.bSortAscending = false;
    rWork.aFilterTitle = "T:?.txt";
    rWork.nFilterField[0] = 2;
    rWork.nFilterCondition[0] = DOC_COND_LESS;
    rWork.aFilterValue[0] = "3";
    rMgr.CollectFiles();
    ASSERT_EQ(rMgr.GetBrowser().GetRowCount(), 2);
    EXPECT_EQ(rMgr.GetBrowser().GetRow(0)->aEntry.GetName(), "b.txt");
    EXPECT_EQ(rMgr.GetBrowser().GetRow(1)->aEntry.GetName(), "a.txt");
    EXPECT_EQ(Status().substr(0, 1), "2");
    // Unsorted: the collected order stays.
    rWork.nSortColumnId = 65535;
    rWork.nFilterField[0] = 65535;
    rWork.aFilterTitle = "";
    rMgr.CollectFiles();
    // The files were written as b, a, c, so the collected order isn't the order of writing.
    EXPECT_EQ(rMgr.GetBrowser().GetRow(0)->aEntry.GetName(), "a.txt");
    EXPECT_EQ(rMgr.GetBrowser().GetRow(2)->aEntry.GetName(), "c.txt");
}

TEST_F(BrowserTest, FieldTexts)
{
    TestManager& rMgr = Make("");
    const DocBrowser& rList = rMgr.GetBrowser();
    const International& rIntl = GetpApp()->GetAppInternational();
    DocInfo a;
    a.aEntry = DirEntry(String("/srv/d/x.txt"));
    a.nSize = 4096;
    // Created at 10:00 and modified at 11:00 on the same day, with a print stamp equal to the
    // creation stamp, which stands for not printed.
    a.aCreatedDate = Date(20260101);
    a.aCreatedTime = Time(10000000);
    a.aModifiedDate = Date(20260101);
    a.aModifiedTime = Time(11000000);
    a.aPrintedDate = a.aCreatedDate;
    a.aPrintedTime = a.aCreatedTime;
    a.aPrintedBy = "pat";
    a.aUserField[2] = "u2";
    EXPECT_EQ(rList.GetFieldString(a, 1), "x.txt");
    EXPECT_EQ(rList.GetFieldString(a, 2), "4096");
    EXPECT_EQ(rList.GetFieldString(a, 5), rIntl.GetDate(a.aCreatedDate));
    EXPECT_EQ(rList.GetFieldString(a, 6), rIntl.GetTime(a.aCreatedTime, true, false));
    EXPECT_EQ(rList.GetFieldString(a, 8), "---") << "same day, another time";
    EXPECT_EQ(rList.GetFieldString(a, 9), rIntl.GetTime(a.aModifiedTime, true, false));
    for (uint16_t n : {11, 12, 13})
        EXPECT_EQ(rList.GetFieldString(a, n), "---") << "never printed: field " << n;
    // A different time on the same day is enough to count as printed.
    a.aPrintedTime = Time(12000000);
    EXPECT_EQ(rList.GetFieldString(a, 11), rIntl.GetDate(a.aPrintedDate));
    EXPECT_EQ(rList.GetFieldString(a, 13), "pat");
    // User fields 0 to 3 are fields 16 to 19, so index 2 is field 18.
    EXPECT_EQ(rList.GetFieldString(a, 18), "u2");
    EXPECT_EQ(rList.GetFieldString(a, 20), "/srv/d");
    // Numbers outside 1 to 20 give an empty text.
    EXPECT_EQ(rList.GetFieldString(a, 0), "");
    EXPECT_EQ(rList.GetFieldString(a, 21), "");
}

TEST_F(BrowserTest, ColumnsFollowTheWorkingRecord)
{
    TestManager& rMgr = Make("");
    DocBrowser& rList = rMgr.GetBrowser();
    ASSERT_EQ(rList.ColCount(), 20);
    // Columns are asked for by position from 0, while field ids start at 1.
    for (uint16_t i = 0; i < 20; i++)
        EXPECT_EQ(rList.GetColumnId(i), i + 1);
    EXPECT_TRUE(rList.IsFrozen(1) && rList.IsFrozen(2) && rList.IsFrozen(3));
    EXPECT_FALSE(rList.IsFrozen(4));
    // Default widths are counted in characters of the list's font, so the test measures an X
    // instead of fixing pixels.
    const uint32_t nX = uint32_t(rList.GetTextSize(String("X")).Width());
    EXPECT_EQ(rList.GetColumnWidth(1), 10 * nX);
    EXPECT_EQ(rList.GetColumnWidth(2), 8 * nX);
    EXPECT_EQ(rList.GetColumnWidth(3), 15 * nX);
    EXPECT_EQ(rList.GetColumnWidth(20), 2 * rList.GetColumnWidth(1));
    EXPECT_EQ(rList.GetColumnTitle(20), Res(STR_DOC_FIELD_FOLDER));
    EXPECT_EQ(rList.GetColumnTitle(16), "Info 0");

    DocGroupConfig& rWork = rMgr.GetDocConfig()->GetWork();
    // Index 3 holds the width of field 4. The swap puts field 20 first and field 1 last, so a
    // frozen count of 1 covers field 20 alone.
    rWork.aInfo[0] = "i";
    rWork.nColumnWidth[3] = 77;
    std::swap(rWork.nColumnId[0], rWork.nColumnId[19]);
    rWork.nFrozenColumns = 1;
    rList.InsertColumns();
    EXPECT_EQ(rList.GetColumnId(0), 20);
    EXPECT_EQ(rList.GetColumnId(19), 1);
    EXPECT_EQ(rList.GetColumnWidth(16), 50u) << "a narrow title gets the minimum";
    EXPECT_EQ(rList.GetColumnWidth(4), 77u);
    EXPECT_TRUE(rList.IsFrozen(20));
    EXPECT_FALSE(rList.IsFrozen(2));
}
}
