// Matching documents against the working record's filters, and sorting them.

#include <tulk/config.hxx>

#include "docconfig.hxx"
#include "docinfo.hxx"
#include "docmatch.hxx"
#include "doctestenv.hxx"

namespace
{
// Checks Matches and SortDocInfos on documents built in memory. An ImplDocConfig, made from a file
// with the single group G, supplies the working record; the tests write filters into it and ask
// through Passes whether a document gets through. Each condition is one row spread over parallel
// arrays for field, code, value, date and time, and a separate link array joins the rows. The
// working record isn't reset within a test, so filters and links set earlier still count in later
// checks.
class MatchTest : public DocTest
{
protected:
    MatchTest()
    {
        WriteFile("dmgdump.cfg", "[GROUPS]\n0=G\n[0]\nGROUPNAME=G\n");
        pFile = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
        pConfig = std::make_unique<ImplDocConfig>(pFile.get(), String("*"));
    }
    DocGroupConfig& Work() { return pConfig->GetWork(); }
    bool Passes(const DocInfo& r) { return Matches(r, *pConfig) != 0; }

    // Size, author and dates are set by hand, so the documents need no files behind them. Fields
    // without a parameter, such as the keywords, stay as DocInfo creates them.
    static DocInfo Doc(const char* pPath, uint32_t nSize, const char* pTitle, const char* pAuthor = "?",
                       uint32_t nCreated = 0, int32_t nTime = 0)
    {
        DocInfo a;
        a.aEntry = DirEntry(String(pPath));
        a.nSize = nSize;
        a.aTitle = String(pTitle);
        a.aCreatedBy = String(pAuthor);
        a.aCreatedDate = Date(nCreated);
        a.aCreatedTime = Time(nTime);
        return a;
    }
    // Overwrites the whole row, so nothing of an earlier condition in row i remains. The link is
    // left alone: the caller sets it to say how row i is joined to row i + 1.
    void Condition(uint16_t i, uint16_t nField, int32_t nCode, const char* pValue, uint32_t nDate = 0,
                   int32_t nTime = 0)
    {
        Work().nFilterField[i] = nField;
        Work().nFilterCondition[i] = nCode;
        Work().aFilterValue[i] = String(pValue);
        Work().aFilterDate[i] = Date(nDate);
        Work().aFilterTime[i] = Time(nTime);
    }

    // Declared before pConfig, which holds a raw pointer to it: members are destroyed in reverse
    // order, so the file outlives its user.
    std::unique_ptr<Config> pFile;
    std::unique_ptr<ImplDocConfig> pConfig;
};

TEST_F(MatchTest, TextFilters)
{
    const DocInfo aPlan = Doc("/d/p.txt", 1, "Project PLAN");
    const struct
    {
        const char* pTitle;
        const char* pKeywordsFilter;
        bool bSensitive;
        const char* pKeywords;
        bool bPasses;
    } aCases[] = {
        {"*plan*", "", false, "", true},
        {"*plan*", "", true, "", false},
        {"*PLAN", "", true, "", true},
        {"", "*draft*,*final*", false, "x; FINAL y", true},
        {"", "*draft*;*final*", false, "final", true},
        {"", "*draft*,*final*", false, "review", false},
        {"", "", false, "", true},
    };
    // Title and keywords are both checked, and an empty filter lets everything through. "*plan*"
    // finds "Project PLAN" only while case is ignored. A keyword filter is a list split at a comma
    // or semicolon, and one matching pattern is enough: "x; FINAL y" passes through "*final*".
    // Each case sets all three settings, so none carries over.
    for (const auto& r : aCases)
    {
        Work().aFilterTitle = String(r.pTitle);
        Work().aFilterKeywords = String(r.pKeywordsFilter);
        Work().bFilterSensitive = r.bSensitive;
        DocInfo aDoc = aPlan;
        aDoc.aKeywords = String(r.pKeywords);
        EXPECT_EQ(Passes(aDoc), r.bPasses) << r.pTitle << " / " << r.pKeywordsFilter << " / " << r.pKeywords;
    }
}

TEST_F(MatchTest, ConditionsAndLinks)
{
    const DocInfo aBigAnn = Doc("/d/a", 5000, "x", "ann"), aBigBob = Doc("/d/b", 5000, "x", "bob"),
                  aSmallAnn = Doc("/d/c", 10, "x", "ann"), aSmallBob = Doc("/d/d", 10, "x", "bob");
    Condition(0, 2, DOC_COND_GREATER, "1000");
    Condition(1, 7, DOC_COND_EQUAL, "ann");
    // Link 1 means and, link 2 means or, and 0 ends the chain. Here size > 1000 and author ann
    // must both hold, which only aBigAnn fulfils.
    Work().nFilterLink[0] = 1;
    Work().nFilterLink[1] = 0;
    EXPECT_TRUE(Passes(aBigAnn));
    EXPECT_FALSE(Passes(aBigBob));
    EXPECT_FALSE(Passes(aSmallAnn));
    Work().nFilterLink[0] = 2;
    EXPECT_TRUE(Passes(aBigBob));
    EXPECT_TRUE(Passes(aSmallAnn));
    EXPECT_FALSE(Passes(aSmallBob));

    // A or (B and C): size > 1000, or author bob and size < 100.
    Condition(2, 2, DOC_COND_LESS, "100");
    Work().nFilterLink[0] = 2;
    Work().nFilterLink[1] = 1;
    Condition(1, 7, DOC_COND_EQUAL, "bob");
    // This case shows that and binds tighter than or. For aBigAnn, size > 1000 holds and size <
    // 100 doesn't; read from left to right as (A or B) and C, the chain would refuse it.
    EXPECT_TRUE(Passes(aBigAnn));
    EXPECT_TRUE(Passes(aSmallBob));
    EXPECT_FALSE(Passes(aSmallAnn));
    // (A and B) or C.
    Work().nFilterLink[0] = 1;
    Work().nFilterLink[1] = 2;
    EXPECT_TRUE(Passes(aBigBob));
    // aSmallAnn fails both A and B but passes through C, as 10 < 100. aBigAnn meets only A: its
    // author isn't bob and 5000 isn't below 100.
    EXPECT_TRUE(Passes(aSmallAnn));
    EXPECT_FALSE(Passes(aBigAnn));

    // Field 65535 in row 0: no condition at all.
    Work().nFilterField[0] = 65535;
    EXPECT_TRUE(Passes(aSmallAnn));
}

TEST_F(MatchTest, ConditionKinds)
{
    const DocInfo aDoc = Doc("/srv/docs/a.txt", 1234, "Title", "Ann", 19970101, -5000000);
    // Field 20 is the folder without the file name, so "/srv/docs" is equal and "/srv" is not.
    // Text is ordered byte by byte, with a prefix before the longer text: "Title" comes after
    // "Tit", so less-or-equal fails. Sizes compare as numbers, 1234 against 1235. The created time
    // is negative and must count as less than 0; taken as unsigned it would be a huge value and
    // fail.
    const struct
    {
        uint16_t nField;
        int32_t nCode;
        const char* pValue;
        uint32_t nDate;
        int32_t nTime;
        bool bSensitive;
        bool bPasses;
    } aCases[] = {
        {20, DOC_COND_PATTERN, "/srv/*", 0, 0, false, true},
        {20, DOC_COND_PATTERN, "/other*", 0, 0, false, false},
        {20, DOC_COND_EQUAL, "/srv/docs", 0, 0, true, true},
        {20, DOC_COND_EQUAL, "/srv", 0, 0, true, false},
        {1, DOC_COND_EQUAL, "A.TXT", 0, 0, false, true},
        {1, DOC_COND_EQUAL, "A.TXT", 0, 0, true, false},
        {3, DOC_COND_LESS, "U", 0, 0, true, true},
        {3, DOC_COND_GREATER_EQUAL, "Title", 0, 0, true, true},
        {3, DOC_COND_LESS_EQUAL, "Tit", 0, 0, true, false},
        {3, DOC_COND_NOT_EQUAL, "Title", 0, 0, true, false},
        {2, DOC_COND_EQUAL, "1234", 0, 0, false, true},
        {2, DOC_COND_GREATER_EQUAL, "1235", 0, 0, false, false},
        {2, DOC_COND_PATTERN, "1234", 0, 0, false, true},
        {2, DOC_COND_PATTERN, "12*", 0, 0, false, false},   // the pattern does not survive the number
        {5, DOC_COND_GREATER_EQUAL, "", 19970101, 0, false, true},
        {5, DOC_COND_GREATER, "", 19970101, 0, false, false},
        {5, DOC_COND_LESS, "", 19970102, 0, false, true},
        {6, DOC_COND_LESS, "", 0, 0, false, true},          // times compare signed
        {6, DOC_COND_EQUAL, "", 0, -5000000, false, true},
        // Unknown fields and codes never pass.
        {0, DOC_COND_EQUAL, "", 0, 0, false, false},
        {21, DOC_COND_NOT_EQUAL, "x", 0, 0, false, false},
        {3, 7, "Title", 0, 0, false, false},
        {2, -1, "1234", 0, 0, false, false},
        {5, 9, "", 19970101, 0, false, false},
    };
    for (const auto& r : aCases)
    {
        Condition(0, r.nField, r.nCode, r.pValue, r.nDate, r.nTime);
        // Link 0 ends the chain after row 0, so each case judges a single condition.
        Work().nFilterLink[0] = 0;
        Work().bFilterSensitive = r.bSensitive;
        EXPECT_EQ(Passes(aDoc), r.bPasses) << "field " << r.nField << " code " << r.nCode << " " << r.pValue;
    }
}

TEST_F(MatchTest, DateAndTimePatternsMatchTheirText)
{
    // The patterns are made with the application's own date and time formats, so the test holds
    // under any regional setting.
    const International& rIntl = GetpApp()->GetAppInternational();
    const DocInfo aDoc = Doc("/d/a", 1, "t", "?", 20261219, 13050700);
    String aDateText = rIntl.GetDate(Date(20261219));
    String aTimeText = rIntl.GetTime(Time(13050700), true, false);
    Condition(0, 5, DOC_COND_PATTERN, aDateText.GetStr());
    EXPECT_TRUE(Passes(aDoc)) << aDateText.GetStr();
    // This replaces the date condition in row 0, so from here on only the time is compared.
    Condition(0, 6, DOC_COND_PATTERN, aTimeText.GetStr());
    EXPECT_TRUE(Passes(aDoc)) << aTimeText.GetStr();
    // No time of day starts with 99, so this must fail; it shows that the pattern is really
    // compared with the text.
    Condition(0, 6, DOC_COND_PATTERN, "99*");
    EXPECT_FALSE(Passes(aDoc));
}

TEST_F(MatchTest, Sorting)
{
    std::vector<DocInfo> aDocs = {Doc("/d/b", 300, "beta", "?", 20000101, -10),
                                  Doc("/d/a", 12, "alpha", "?", 19990101, 5),
                                  Doc("/d/c", 5000, "Gamma", "?", 20100101, 0)};
    // Sorts pointers and leaves aDocs as it is, so every case starts from the order b, a, c. The
    // result is the file names joined in sorted order: sizes 12, 300 and 5000 ascending give
    // "abc".
    auto Order = [&](uint16_t nField, bool bUp) {
        std::vector<DocInfo*> aRows;
        for (DocInfo& r : aDocs)
            aRows.push_back(&r);
        SortDocInfos(aRows, nField, bUp);
        std::string aNames;
        for (DocInfo* p : aRows)
            aNames += p->aEntry.GetName().GetStr();
        return aNames;
    };
    // Field 3 ascending puts "Gamma" before "alpha" and "beta", hence "cab". Field 6 is signed
    // here too: -10, 0, 5 belong to b, c, a.
    const struct
    {
        uint16_t nField;
        bool bUp;
        const char* pOrder;
    } aCases[] = {
        {2, false, "cba"}, {2, true, "abc"}, {1, true, "abc"}, {1, false, "cba"},
        {3, true, "cab"},                   // byte order: upper case first
        {5, true, "abc"}, {6, true, "bca"}, {6, false, "acb"},
    };
    for (const auto& r : aCases)
        EXPECT_EQ(Order(r.nField, r.bUp), r.pOrder) << "field " << r.nField << (r.bUp ? " up" : " down");
}
}
