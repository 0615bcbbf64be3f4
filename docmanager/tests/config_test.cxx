// The configuration file: its case rules, what absent keys read as, the default group, the
// group operations and the export string.

#include <filesystem>

#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docconfig.hxx"
#include "doctestenv.hxx"

namespace
{
// The tests put dmgdump.cfg into the temporary folder first and open it afterwards. ImplDocConfig
// gets only a raw pointer to the Config, so each test declares the Config before it and the Config
// is destroyed last.
class ConfigTest : public DocTest
{
protected:
    // Works on a copy, so whatever the configuration code writes never reaches the source tree.
    // VELK_SOURCE_DIR has to name that tree. copy_file without options fails when the target
    // exists, so a test can call this once per temporary folder.
    std::unique_ptr<Config> OpenFixture()
    {
        const char* pSource = std::getenv("VELK_SOURCE_DIR");
        std::filesystem::copy_file(std::string(pSource) + "/docmanager/tests/data/dmgdump.cfg",
                                   Path("dmgdump.cfg"));
        return Open();
    }
    // Each call makes a new Config on the same path, which lets a test look at what an earlier one
    // left on disk.
    std::unique_ptr<Config> Open() { return std::make_unique<Config>(String(Path("dmgdump.cfg").c_str())); }
    // Joins the group names in list order, each followed by a comma: groups A and B give "A,B,",
    // no group gives an empty string. Group k is record k + 1, because record 0 is the working
    // record.
    static std::string Groups(ImplDocConfig& r)
    {
        std::string aNames;
        for (uint16_t k = 0; k < r.GetGroupCount(); k++)
            aNames += std::string(r.GetRecord(k + 1)->aGroupName.GetStr()) + ",";
        return aNames;
    }
};

TEST_F(ConfigTest, FixtureReadsWithTheCaseRules)
{
    auto pFile = OpenFixture();
    // The pattern is what a default group filters by. The fixture has groups of its own, so
    // "*.doc" must not show up in them: Reports, which stores no FILTERFILES, reads an empty
    // string below.
    ImplDocConfig aConfig(pFile.get(), String("*.doc"));

    EXPECT_TRUE(aConfig.IsViewSingle()) << "VIEWMODE is upper-cased before the comparison";
    // The whole mask is compared, so this also checks that the delete right is missing.
    EXPECT_EQ(aConfig.GetAccess(), DOC_ACCESS_COPY | DOC_ACCESS_PRINT | DOC_ACCESS_RENAME);
    // "3=Never read" follows a missing "2": the list ends at the gap.
    EXPECT_EQ(Groups(aConfig), "Letters,Reports,");
    // GetCurGroup counts from 1 and answers 0 for no current group, while SetCurGroup,
    // RemoveGroup, MoveGroup, InsertGroup and SetGroupByExample take indexes from 0. Here 2 means
    // Reports, the group at index 1.
    EXPECT_EQ(aConfig.GetCurGroup(), 2);

    const DocGroupConfig& rLetters = *aConfig.GetRecord(1);
    EXPECT_FALSE(rLetters.bFilterSensitive) << "\"true\" in lower case is not TRUE";
    EXPECT_FALSE(rLetters.bSortAscending) << "\"up\" in lower case is descending";
    EXPECT_EQ(rLetters.aFilterTitle, "*plan*");
    EXPECT_EQ(rLetters.nFilterField[0], 2);
    EXPECT_EQ(rLetters.nFilterCondition[0], 3);
    // Dates and times are compared as the packed integers they are stored as, without any
    // formatting in between.
    EXPECT_EQ(rLetters.aFilterDate[0].GetDate(), 19970101u);
    EXPECT_EQ(rLetters.aFilterTime[0].GetTime(), 12304500);
    EXPECT_EQ(rLetters.nFilterField[1], 1) << "a stored 0 is raised to 1";
    EXPECT_EQ(rLetters.nFilterField[2], 1) << "an absent field reads as 1";
    EXPECT_EQ(rLetters.nColumnId[0], 3);
    EXPECT_EQ(rLetters.nColumnId[2], 0) << "absent numbers read 0, not the new-record default";
    EXPECT_EQ(rLetters.nColumnWidth[0], 120);
    EXPECT_EQ(rLetters.aInfo[0], "Client");
    EXPECT_EQ(rLetters.aInfo[1], "");
    EXPECT_EQ(rLetters.aPaths, "/srv/a;/srv/b/**");

    const DocGroupConfig& rReports = *aConfig.GetRecord(2);
    EXPECT_TRUE(rReports.bFilterSensitive);
    EXPECT_TRUE(rReports.bSortAscending);
    EXPECT_EQ(rReports.nFilterField[0], 1) << "a group without FILTERFIELD0 reads field 1";
    EXPECT_EQ(rReports.nFilterCondition[0], 0);
    EXPECT_EQ(rReports.aFilterValue[0], "");
    EXPECT_EQ(rReports.aFilterFiles, "");

    // The working record is a full copy of the current group, name included.
    EXPECT_EQ(aConfig.GetWork().aGroupName, "Reports");
    EXPECT_TRUE(aConfig.GetWork().bSortAscending);
}

// Only the whole word OFF, in any case, takes a right away. An empty value, another word such as
// "no", and "OFF " with a trailing blank leave it granted.
TEST_F(ConfigTest, AccessRightsAreGrantedUnlessOff)
{
    const struct
    {
        const char* pValue;
        bool bGranted;
    } aCases[] = {{"OFF", false}, {"off", false}, {"OfF", false}, {"", true}, {"no", true},
                  {"OFF ", true}, {"0", true}};
    for (const auto& rCase : aCases)
    {
        // The file holds one group so that the default group, with its message box and its write
        // to the file, stays out of this test.
        WriteFile("dmgdump.cfg", std::string("[GENERAL]\nACCESS_FILEDELETE=") + rCase.pValue +
                                     "\n[GROUPS]\n0=A\n[0]\nGROUPNAME=A\n");
        auto pFile = Open();
        ImplDocConfig aConfig(pFile.get(), String("*"));
        EXPECT_EQ((aConfig.GetAccess() & DOC_ACCESS_DELETE) != 0, rCase.bGranted) << rCase.pValue;
        // The other rights have no key in the file at all, so this shows that an absent key
        // grants.
        EXPECT_EQ(aConfig.GetAccess() & ~DOC_ACCESS_DELETE,
                  DOC_ACCESS_COPY | DOC_ACCESS_PRINT | DOC_ACCESS_RENAME);
    }
}

TEST_F(ConfigTest, NoGroupMakesTheDefaultGroupAndWritesIt)
{
    WriteFile("dmgdump.cfg", "[GENERAL]\nVIEWMODE=SINGLE\n");
    {
        // The inner block ends the first Config before the file is read again below, so the later
        // checks see the disk and not this object's memory.
        auto pFile = Open();
        ImplDocConfig aConfig(pFile.get(), String("*.txt"));
        ASSERT_EQ(DialogScript::GetMessBoxTexts().size(), 1u);
        EXPECT_EQ(DialogScript::GetMessBoxTexts()[0], Res(STR_DOC_NOGROUP).GetStr());
        // The file says SINGLE, yet the view is not single: on the way through the default group
        // the stored VIEWMODE does not count.
        EXPECT_FALSE(aConfig.IsViewSingle());
        ASSERT_EQ(aConfig.GetGroupCount(), 1);
        EXPECT_EQ(aConfig.GetCurGroup(), 1);
        EXPECT_EQ(aConfig.GetRecord(1)->aGroupName, Res(STR_DOC_DEFGROUP));
        EXPECT_EQ(aConfig.GetRecord(1)->aSection, Res(STR_DOC_DEFSECTION));
        EXPECT_EQ(aConfig.GetWork().aFilterFiles, "*.txt");
        EXPECT_EQ(aConfig.GetWork().nFrozenColumns, 3);
    }
    // Written at once: a second start reads the group and asks nothing.
    Config aFile(String(Path("dmgdump.cfg").c_str()));
    aFile.SetGroup(String("GROUPS"));
    // The group's index is used twice: as the key in GROUPS that holds the name, and as the name
    // of the section with the group's fields. Group 0 is therefore key "0" in [GROUPS] and section
    // [0].
    EXPECT_EQ(aFile.ReadKey(String("0")), Res(STR_DOC_DEFGROUP));
    aFile.SetGroup(String("0"));
    EXPECT_EQ(aFile.ReadKey(String("FILTERFILES")), "*.txt");
    EXPECT_EQ(aFile.ReadKey(String("SORTORDER")), "UP");
    EXPECT_EQ(aFile.ReadKey(String("FILTERFIELD0")), "65535");
    // The key has to match this spelling letter for letter, since stored files are read by it.
    EXPECT_EQ(aFile.ReadKey(String("FILLTERCONDITION0")), "0");
    EXPECT_EQ(aFile.ReadKey(String("COLUMNWIDTH19")), "65535");
    // The positions pin the order in which the keys are written. The first filter takes keys 8 to
    // 13, six of them from FILTERFIELD0 to FILTERLINK0, and the second takes 14 to 19. The third
    // has no link key, so it takes only 20 to 24, and SORTCOLUMNID follows at 25. A key added or
    // moved before these shifts the numbers.
    EXPECT_EQ(aFile.GetKeyName(0), "GROUPNAME");
    EXPECT_EQ(aFile.GetKeyName(7), "FILTERSENSITIVE");
    EXPECT_EQ(aFile.GetKeyName(8), "FILTERFIELD0");
    EXPECT_EQ(aFile.GetKeyName(13), "FILTERLINK0");
    EXPECT_EQ(aFile.GetKeyName(24), "FILTERTIME2");
    EXPECT_EQ(aFile.GetKeyName(25), "SORTCOLUMNID");
    EXPECT_EQ(aFile.GetKeyName(uint16_t(aFile.GetKeyCount() - 1)), "GUIS");
    aFile.SetGroup(String("GENERAL"));
    EXPECT_EQ(aFile.ReadKey(String("ACTUALGROUP")), "") << "GENERAL is written by the close button only";
}

// A number past the last group falls back to the first group. Zero and an empty value, which reads
// as zero, mean that no group is current, and the working record is then a fresh one that carries
// the pattern passed to the constructor.
TEST_F(ConfigTest, StoredCurrentGroupOutOfRangeOrZero)
{
    for (const char* pStored : {"7", "0", ""})
    {
        WriteFile("dmgdump.cfg", std::string("[GENERAL]\nACTUALGROUP=") + pStored +
                                     "\n[GROUPS]\n0=A\n1=B\n[0]\nGROUPNAME=A\n[1]\nGROUPNAME=B\n");
        auto pFile = Open();
        ImplDocConfig aConfig(pFile.get(), String("*.dft"));
        if (std::string(pStored) == "7")
        {
            EXPECT_EQ(aConfig.GetCurGroup(), 1);
            EXPECT_EQ(aConfig.GetWork().aGroupName, "A");
        }
        else
        {
            EXPECT_EQ(aConfig.GetCurGroup(), 0) << pStored;
            EXPECT_EQ(aConfig.GetWork().aGroupName, "");
            EXPECT_EQ(aConfig.GetWork().aFilterFiles, "*.dft");
        }
    }
}

TEST_F(ConfigTest, SaveAndReadKeepEveryField)
{
    // An empty file makes the constructor add the default group, which is the group at index 0
    // that SetGroupByExample overwrites below.
    WriteFile("dmgdump.cfg", "");
    DocGroupConfig aSaved;
    {
        auto pFile = Open();
        ImplDocConfig aConfig(pFile.get(), String("*"));
        DocGroupConfig& rWork = aConfig.GetWork();
        rWork.aFilterKeywords = "a;b";
        rWork.bFilterSensitive = true;
        // The values go to different slots of the arrays, among them the last column, 19, so an
        // index mixed up in writing or reading would show. The negative condition checks that the
        // sign survives as well.
        rWork.nFilterField[1] = 20;
        rWork.nFilterCondition[2] = -3;
        rWork.aFilterValue[2] = "x y";
        rWork.aFilterDate[1] = Date(20261231);
        rWork.aFilterTime[2] = Time(23595875);
        rWork.nFilterLink[1] = 2;
        rWork.nSortColumnId = 9;
        rWork.bSortAscending = false;
        rWork.nColumnId[4] = 17;
        rWork.nColumnWidth[19] = 33;
        rWork.aInfo[3] = "Budget";
        rWork.aPaths = "/p;/q/**";
        rWork.aGuis = "44";
        // The changes so far are in the working record only. SetGroupByExample copies them into
        // the group, and that has to come before SaveConfig for them to be stored with it.
        ASSERT_TRUE(aConfig.SetGroupByExample(0));
        aConfig.SaveConfig();
        // Copied by value because aConfig ends with this block, while the comparison needs the
        // record afterwards.
        aSaved = *aConfig.GetRecord(1);
    }
    auto pFile = Open();
    ImplDocConfig aConfig(pFile.get(), String("*"));
    // The cast names the overload that takes an index; the other one takes a group name.
    aConfig.SetCurGroup(uint16_t(0));
    // Comparing the export strings checks the fields in one go, and a failure prints both records.
    EXPECT_EQ(aConfig.GetRecord(1)->Export(), aSaved.Export());
    EXPECT_EQ(aConfig.GetRecord(1)->aFilterTime[2].GetTime(), 23595875);
}

TEST_F(ConfigTest, GroupOperations)
{
    WriteFile("dmgdump.cfg", "[GROUPS]\n0=A\n1=B\n2=C\n[0]\nGROUPNAME=A\nSECTION=S\n"
                             "[1]\nGROUPNAME=B\nSECTION=S\n[2]\nGROUPNAME=C\nSECTION=T\n");
    auto pFile = Open();
    ImplDocConfig aConfig(pFile.get(), String("*"));
    ASSERT_EQ(Groups(aConfig), "A,B,C,");

    // Storing into the current group keeps the group's own name and section.
    ASSERT_TRUE(aConfig.SetCurGroup(uint16_t(1)));
    // The name is changed together with a filter field to show that only the filter reaches the
    // group: after the group is loaded again it is still called B.
    aConfig.GetWork().aGroupName = "renamed";
    aConfig.GetWork().aFilterTitle = "*x*";
    ASSERT_TRUE(aConfig.SetGroupByExample(1));
    ASSERT_TRUE(aConfig.SetCurGroup(uint16_t(1)));
    EXPECT_EQ(aConfig.GetWork().aGroupName, "B");
    EXPECT_EQ(aConfig.GetWork().aFilterTitle, "*x*");

    ASSERT_TRUE(aConfig.SetCurGroup(String("C")));
    EXPECT_EQ(aConfig.GetCurGroup(), 3);
    EXPECT_FALSE(aConfig.SetCurGroup(String("c"))) << "names are compared with case";
    // A name that is not found leaves the current group as it was.
    EXPECT_EQ(aConfig.GetCurGroup(), 3);

    aConfig.GetWork().aPaths = "/w";
    // The new group is made from the working record, which was loaded from C, so it is a second C
    // with the changed paths. Index 3 equals the number of groups and appends; it becomes record
    // 4. Index 9 would leave a gap and is refused.
    ASSERT_TRUE(aConfig.InsertGroup(3));
    EXPECT_EQ(aConfig.GetRecord(4)->aPaths, "/w");
    EXPECT_EQ(aConfig.GetRecord(4)->aGroupName, "C");
    EXPECT_FALSE(aConfig.InsertGroup(9));
    ASSERT_TRUE(aConfig.RemoveGroup(3));

    // The second index is the place the group has after the move: A goes from 0 to 2, and B and C
    // each move up by one.
    ASSERT_TRUE(aConfig.MoveGroup(0, 2));
    EXPECT_EQ(Groups(aConfig), "B,C,A,");
}

// The current group number follows its group through moves and removals.
TEST_F(ConfigTest, CurrentGroupStaysOnItsGroup)
{
    // The current number must change whenever groups shift across it. In "move across upward" B is
    // current as number 2; D moves from index 3 to 0, the order becomes D,A,B,C, and the current
    // number has to become 3. Removing the current group leaves none current.
    const struct
    {
        const char* pOperation;
        uint16_t nCurrentName;     // index into "ABCD" of the current group before
        uint16_t nFrom, nTo;       // nTo 65535: remove nFrom
        const char* pOrderAfter;
        char cCurrentAfter;        // 0: none current
    } aCases[] = {
        {"remove before", 2, 0, 65535, "B,C,D,", 'C'},
        {"remove the current", 2, 2, 65535, "A,B,D,", 0},
        {"remove after", 1, 3, 65535, "A,B,C,", 'B'},
        {"move the current", 0, 0, 3, "B,C,D,A,", 'A'},
        {"move across downward", 2, 0, 3, "B,C,D,A,", 'C'},
        {"move across upward", 1, 3, 0, "D,A,B,C,", 'B'},
        {"move elsewhere", 0, 2, 3, "A,B,D,C,", 'A'},
    };
    for (const auto& rCase : aCases)
    {
        // Written anew for every case, because the operations change the file's groups.
        WriteFile("dmgdump.cfg", "[GROUPS]\n0=A\n1=B\n2=C\n3=D\n[0]\nGROUPNAME=A\n[1]\nGROUPNAME=B\n"
                                 "[2]\nGROUPNAME=C\n[3]\nGROUPNAME=D\n");
        auto pFile = Open();
        ImplDocConfig aConfig(pFile.get(), String("*"));
        aConfig.SetCurGroup(rCase.nCurrentName);
        if (rCase.nTo == 65535)
            ASSERT_TRUE(aConfig.RemoveGroup(rCase.nFrom)) << rCase.pOperation;
        else
            ASSERT_TRUE(aConfig.MoveGroup(rCase.nFrom, rCase.nTo)) << rCase.pOperation;
        EXPECT_EQ(Groups(aConfig), rCase.pOrderAfter) << rCase.pOperation;
        if (!rCase.cCurrentAfter)
            EXPECT_EQ(aConfig.GetCurGroup(), 0) << rCase.pOperation;
        else
        {
            // This has to stop the test at 0: GetRecord(0) is the working record, and its name
            // could match although no group is current.
            ASSERT_GT(aConfig.GetCurGroup(), 0) << rCase.pOperation;
            EXPECT_EQ(aConfig.GetRecord(aConfig.GetCurGroup())->aGroupName, String(rCase.cCurrentAfter))
                << rCase.pOperation;
        }
    }
}

// With a single group the only valid index is 0, so 1 is already one past the end. A refused call
// must leave both the records and the current group untouched.
TEST_F(ConfigTest, IndexesThatNameNoGroupAreRefused)
{
    WriteFile("dmgdump.cfg", "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n0=A\n[0]\nGROUPNAME=A\nFILTERTITLE=t\n");
    auto pFile = Open();
    ImplDocConfig aConfig(pFile.get(), String("*"));
    // In 16 bits 65535 + 1 is 0, the number of the working record, so this index slips past a
    // check that looks at the record number alone.
    EXPECT_FALSE(aConfig.RemoveGroup(65535)) << "the working record is no group";
    EXPECT_FALSE(aConfig.RemoveGroup(1));
    EXPECT_FALSE(aConfig.MoveGroup(0, 1));
    EXPECT_FALSE(aConfig.SetCurGroup(uint16_t(1)));
    EXPECT_FALSE(aConfig.SetGroupByExample(5));
    // The two records are the working record and group A.
    EXPECT_EQ(aConfig.GetRecordCount(), 2u);
    EXPECT_EQ(aConfig.GetCurGroup(), 1);

    // Assigning the working record to itself keeps it whole.
    EXPECT_TRUE(aConfig.SetGroupByExample(65535));
    // Choosing the working record itself succeeds but leaves no group current, and its contents
    // stay, as the title "t" read from group A shows.
    EXPECT_TRUE(aConfig.SetCurGroup(uint16_t(65535)));
    EXPECT_EQ(aConfig.GetCurGroup(), 0);
    EXPECT_EQ(aConfig.GetWork().aFilterTitle, "t");
    DocGroupConfig& rWork = aConfig.GetWork();
    // The detour through the address keeps compilers from warning about a plain self-assignment.
    rWork = *&rWork;
    EXPECT_EQ(rWork.aGroupName, "A");
}

TEST_F(ConfigTest, RemovingTheLastGroupLeavesNoGroupsSection)
{
    WriteFile("dmgdump.cfg", "[GROUPS]\n0=A\n[0]\nGROUPNAME=A\n");
    {
        auto pFile = Open();
        ImplDocConfig aConfig(pFile.get(), String("*"));
        // SaveConfig is not called, so the removal has to reach the file without it. Both the
        // entry in GROUPS and the group's own section have to go.
        ASSERT_TRUE(aConfig.RemoveGroup(0));
        EXPECT_EQ(aConfig.GetCurGroup(), 0);
    }
    Config aFile(String(Path("dmgdump.cfg").c_str()));
    EXPECT_FALSE(aFile.HasGroup(String("GROUPS")));
    EXPECT_FALSE(aFile.HasGroup(String("0")));
}

TEST_F(ConfigTest, ExportStringByteForByte)
{
    // ACTUALGROUP=1 loads group G into the working record too, which is why the same record text
    // is expected twice in the full export.
    WriteFile("dmgdump.cfg", "[GENERAL]\nACTUALGROUP=1\n[GROUPS]\n0=G\n[0]\nGROUPNAME=G\nSECTION=S\nFILTERFILES=*\n"
                             "FILTERFIELD0=65535\nFILTERDATE0=20261219\nFILTERTIME0=3040500\n"
                             "FILTERLINK1=-2\nSORTCOLUMNID=65535\nSORTORDER=UP\n"
                             "INFO0=Info 0\nINFO1=Info 1\nINFO2=Info 2\nINFO3=Info 3\nGUIS=4\n");
    auto pFile = Open();
    ImplDocConfig aConfig(pFile.get(), String("*"));
    std::string aColumns = "[";
    // A column is written as a letter and its width, the letter counting from A for id 0. The file
    // has no column keys, so all twenty have id 0 and width 0 and read "A0;".
    for (int j = 0; j < 20; j++)
        aColumns += "A0;";
    aColumns += "]";
    // Each filter gives field, condition, value, date, time and link, each closed by a semicolon;
    // the third has no link and ends one item earlier. Field 1 in the second and third comes from
    // the absent keys. After the filters follow the sort column 65535 and T for ascending.
    const std::string aRecord = "G;S;[][][][][*][F]([65535;0;;20261219;3040500;0;][1;0;;0;0;-2;][1;0;;0;0;])"
                                "65535;T;" + aColumns + "0;[Info 0;Info 1;Info 2;Info 3;][][4]";
    EXPECT_EQ(std::string(aConfig.GetRecord(1)->Export().GetStr()), aRecord);
    // A record is opened by "[" but closed by "}", and "!" ends the string. These characters
    // belong to the format and are compared as they are.
    const std::string aAll = "@DocManager[2.1][F][1][2][" + aRecord + "}[" + aRecord + "}!";
    EXPECT_EQ(std::string(aConfig.Export().GetStr()), aAll);

    // A new record: column letters B to U with automatic widths, three frozen columns.
    DocGroupConfig aNew;
    std::string aNewExport = aNew.Export().GetStr();
    // A new record has ids 1 to 20, hence B to U, while a record read from a file without column
    // keys has only A. The 3 after the bracket is the number of frozen columns.
    EXPECT_NE(aNewExport.find("[B65535;C65535;D65535;E65535;F65535;G65535;H65535;I65535;J65535;"
                              "K65535;L65535;M65535;N65535;O65535;P65535;Q65535;R65535;S65535;"
                              "T65535;U65535;]3;[Info 0;Info 1;Info 2;Info 3;][][]"),
              std::string::npos)
        << aNewExport;
    // rfind with position 0 can match only at the start, so the result 0 means that the string
    // begins with this text.
    EXPECT_EQ(aNewExport.rfind(";;[][][][][*][F]([65535;0;;", 0), 0u) << aNewExport;
}

TEST_F(ConfigTest, ExceptionPathsStartEmpty)
{
    WriteFile("dmgdump.cfg", "[GROUPS]\n0=A\n[0]\nGROUPNAME=A\n");
    auto pFile = Open();
    ImplDocConfig aConfig(pFile.get(), String("*"));
    EXPECT_FALSE(aConfig.IsExceptionPath(String("")));
    EXPECT_FALSE(aConfig.IsExceptionPath(String("/tmp")));
}
}
