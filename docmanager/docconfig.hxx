#ifndef DOCMANAGER_DOCCONFIG_HXX
#define DOCMANAGER_DOCCONFIG_HXX

#include <cstdint>
#include <memory>
#include <vector>

#include <tulk/datetime.hxx>
#include <tulk/string.hxx>

class Config;

constexpr uint16_t DOC_NO_GROUP = 65535;        // the group index of the working record
constexpr uint16_t DOC_FILTER_ROWS = 3;
constexpr uint16_t DOC_FILTER_LINKS = 2;
constexpr uint16_t DOC_COLUMNS = 20;
constexpr uint16_t DOC_INFO_FIELDS = 4;
constexpr uint16_t DOC_WIDTH_AUTO = 65535;

// Access rights of the configuration (bits).
constexpr uint16_t DOC_ACCESS_COPY = 1;
constexpr uint16_t DOC_ACCESS_DELETE = 2;
constexpr uint16_t DOC_ACCESS_PRINT = 4;
constexpr uint16_t DOC_ACCESS_RENAME = 8;

// One group of settings: which documents are listed and how. Each field is named in the
// comments by the key it is stored under in the group's section.
class DocGroupConfig
{
public:
    DocGroupConfig();
    // Reads the group section named by the decimal section number.
    DocGroupConfig(Config* pConfig, uint16_t nSection);
    DocGroupConfig(const DocGroupConfig& r) = default;
    DocGroupConfig& operator=(const DocGroupConfig& r) = default;
    ~DocGroupConfig() = default;

    String Export() const;
    // Writes every key of the group section, in the section's order, into the file's current
    // group.
    void Write(Config& rConfig) const;
    void WriteColumnWidths(Config& rConfig) const;

    String aGroupName;                              // GROUPNAME
    String aSection;                                // SECTION
    String aFilterTitle;                            // FILTERTITLE
    String aFilterTopic;                            // FILTERTOPIC
    String aFilterAuthor;                           // FILTERAUTHOR
    String aFilterKeywords;                         // FILTERKEYWORDS
    String aFilterFiles = String("*");              // FILTERFILES
    bool bFilterSensitive = false;                  // FILTERSENSITIVE
    uint16_t nFilterField[DOC_FILTER_ROWS] = {65535, 1, 1};     // FILTERFIELD i
    int32_t nFilterCondition[DOC_FILTER_ROWS] = {0, 0, 0};      // FILLTERCONDITION i
    String aFilterValue[DOC_FILTER_ROWS];                       // FILTERVALUE i
    Date aFilterDate[DOC_FILTER_ROWS];                          // FILTERDATE i
    Time aFilterTime[DOC_FILTER_ROWS];                          // FILTERTIME i
    int32_t nFilterLink[DOC_FILTER_LINKS] = {0, 0};             // FILTERLINK i
    uint16_t nSortColumnId = 65535;                 // SORTCOLUMNID
    bool bSortAscending = true;                     // SORTORDER
    uint16_t nColumnId[DOC_COLUMNS] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20};   // COLUMNID j
    uint16_t nColumnWidth[DOC_COLUMNS] = {65535, 65535, 65535, 65535, 65535, 65535, 65535,
                                          65535, 65535, 65535, 65535, 65535, 65535, 65535,
                                          65535, 65535, 65535, 65535, 65535, 65535};  // COLUMNWIDTH j
    uint16_t nFrozenColumns = 3;                    // FROZENCOLUMNS
    String aInfo[DOC_INFO_FIELDS] = {String("Info 0"), String("Info 1"), String("Info 2"),
                                     String("Info 3")};                   // INFO i
    String aPaths;                                  // PATHS
    String aGuis;                                   // GUIS
};

// The document manager's whole configuration: the view mode, the current group, the access
// rights and the records. Record 0 is the working record (the settings in effect), record
// k + 1 the saved group at group index k; group index 65535 names the working record.
class ImplDocConfig
{
public:
    ImplDocConfig(Config* pConfig, const String& rDefPattern);
    ~ImplDocConfig();
    ImplDocConfig(const ImplDocConfig&) = delete;
    ImplDocConfig& operator=(const ImplDocConfig&) = delete;

    // The group-changing operations answer false, and change nothing, for an index that
    // names no group.
    bool SetCurGroup(uint16_t nIndex);
    bool SetCurGroup(const String& rName);
    bool SetGroupByExample(uint16_t nIndex);
    bool InsertGroup(uint16_t nIndex);
    bool RemoveGroup(uint16_t nIndex);
    bool MoveGroup(uint16_t nFrom, uint16_t nTo);

    void SaveConfig();
    void SaveGeneralSection();
    void SaveGroupColumnWidth(uint16_t nIndex);
    bool IsExceptionPath(const String& rPath) const;
    String Export() const;

    DocGroupConfig& GetWork() { return *aRecords[0]; }
    const DocGroupConfig& GetWork() const { return *aRecords[0]; }
    // Record n: 0 the working record, k + 1 the group at index k; null past the end.
    DocGroupConfig* GetRecord(uint32_t nRecord);
    const DocGroupConfig* GetRecord(uint32_t nRecord) const;
    uint32_t GetRecordCount() const { return uint32_t(aRecords.size()); }
    uint16_t GetGroupCount() const { return uint16_t(aRecords.size() - 1); }
    // 0 = no group current, n = the group at index n - 1.
    uint16_t GetCurGroup() const { return nCurGroup; }
    bool IsViewSingle() const { return bViewSingle; }
    void SetViewSingle(bool b) { bViewSingle = b; }
    uint16_t GetAccess() const { return nAccess; }
    Config* GetConfigFile() const { return pConfig; }

private:
    bool IsGroupIndex(uint16_t nIndex) const { return nIndex < GetGroupCount(); }
    void Flush();

    bool bViewSingle = false;
    uint16_t nCurGroup = 0;
    std::vector<std::unique_ptr<DocGroupConfig>> aRecords;
    Config* pConfig = nullptr;
    uint16_t nAccess = 0;
    String aExceptionPaths;
    uint16_t nExceptionCount = 0;
};

// The record a group index names: the working record for 65535, else the saved group's; null
// for an index that names no group, or without a configuration.
DocGroupConfig* GetGroupRecord(ImplDocConfig* pConfig, uint16_t nGroup);

#endif
