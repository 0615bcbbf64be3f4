/*
 * Loads, changes and stores the document manager's settings, kept as a vector of records with the
 * working record first and the saved groups after it. Choosing a group copies it into the working
 * record, while SetGroupByExample and InsertGroup copy the working record back into the groups.
 * Most changes stay in memory until one of the save methods runs; RemoveGroup saves by itself.
 * Reading and writing go through the configuration file's current section, so SetGroup has to
 * select the right one first.
 */
#include "docconfig.hxx"

#include <qel/app.hxx>
#include <qel/msgbox.hxx>
#include <tulk/config.hxx>

#include "docresid.hxx"

namespace
{
// Builds the name of a numbered key: Key("COLUMNID", 3) gives COLUMNID3.
String Key(const char* pStem, uint16_t nNumber)
{
    return String(pStem) + String(nNumber);
}

String Number(uint16_t n) { return String(n); }
String Number(int32_t n) { return String(n); }
String Number(uint32_t n) { return String(n); }
}

DocGroupConfig::DocGroupConfig() = default;

// Leaves the file positioned on this group's section, so a caller that wants another section must
// select it again. Each field takes what the file returns, so the member defaults don't survive a
// load.
DocGroupConfig::DocGroupConfig(Config* pConfig, uint16_t nSection)
{
    Config& rConfig = *pConfig;
    rConfig.SetGroup(Number(nSection));
    aGroupName = rConfig.ReadKey(String("GROUPNAME"));
    aSection = rConfig.ReadKey(String("SECTION"));
    aFilterTitle = rConfig.ReadKey(String("FILTERTITLE"));
    aFilterTopic = rConfig.ReadKey(String("FILTERTOPIC"));
    aFilterAuthor = rConfig.ReadKey(String("FILTERAUTHOR"));
    aFilterKeywords = rConfig.ReadKey(String("FILTERKEYWORDS"));
    aFilterFiles = rConfig.ReadKey(String("FILTERFILES"));
    // Only the exact text TRUE switches this on; other text reads as false.
    bFilterSensitive = rConfig.ReadKey(String("FILTERSENSITIVE")) == "TRUE";
    for (uint16_t i = 0; i < DOC_FILTER_ROWS; i++)
    {
        // A stored field number of 0 is raised to 1, so no row is loaded with a field below 1.
        nFilterField[i] = rConfig.ReadKey(Key("FILTERFIELD", i)).ToUInt16();
        if (nFilterField[i] < 1)
            nFilterField[i] = 1;
        // The key's spelling must stay the same here and in Write, or stored conditions would no
        // longer be found.
        nFilterCondition[i] = rConfig.ReadKey(Key("FILLTERCONDITION", i)).ToInt32();
        aFilterValue[i] = rConfig.ReadKey(Key("FILTERVALUE", i));
        aFilterDate[i] = Date(rConfig.ReadKey(Key("FILTERDATE", i)).ToUInt32());
        aFilterTime[i] = Time(rConfig.ReadKey(Key("FILTERTIME", i)).ToUInt32());
        // Three filter rows have two links between them, so the last row has no link key.
        if (i < DOC_FILTER_LINKS)
            nFilterLink[i] = rConfig.ReadKey(Key("FILTERLINK", i)).ToInt32();
    }
    nSortColumnId = rConfig.ReadKey(String("SORTCOLUMNID")).ToUInt16();
    bSortAscending = rConfig.ReadKey(String("SORTORDER")) == "UP";
    for (uint16_t j = 0; j < DOC_COLUMNS; j++)
        nColumnId[j] = rConfig.ReadKey(Key("COLUMNID", j)).ToUInt16();
    for (uint16_t j = 0; j < DOC_COLUMNS; j++)
        nColumnWidth[j] = rConfig.ReadKey(Key("COLUMNWIDTH", j)).ToUInt16();
    nFrozenColumns = rConfig.ReadKey(String("FROZENCOLUMNS")).ToUInt16();
    for (uint16_t i = 0; i < DOC_INFO_FIELDS; i++)
        aInfo[i] = rConfig.ReadKey(Key("INFO", i));
    aPaths = rConfig.ReadKey(String("PATHS"));
    aGuis = rConfig.ReadKey(String("GUIS"));
}

// The caller selects the section beforehand. Key names and value formats must match what the
// reading constructor expects, such as UP for an ascending sort.
void DocGroupConfig::Write(Config& rConfig) const
{
    rConfig.WriteKey(String("GROUPNAME"), aGroupName);
    rConfig.WriteKey(String("SECTION"), aSection);
    rConfig.WriteKey(String("FILTERTITLE"), aFilterTitle);
    rConfig.WriteKey(String("FILTERTOPIC"), aFilterTopic);
    rConfig.WriteKey(String("FILTERAUTHOR"), aFilterAuthor);
    rConfig.WriteKey(String("FILTERKEYWORDS"), aFilterKeywords);
    rConfig.WriteKey(String("FILTERFILES"), aFilterFiles);
    rConfig.WriteKey(String("FILTERSENSITIVE"), String(bFilterSensitive ? "TRUE" : "FALSE"));
    for (uint16_t i = 0; i < DOC_FILTER_ROWS; i++)
    {
        rConfig.WriteKey(Key("FILTERFIELD", i), Number(nFilterField[i]));
        rConfig.WriteKey(Key("FILLTERCONDITION", i), Number(nFilterCondition[i]));
        rConfig.WriteKey(Key("FILTERVALUE", i), aFilterValue[i]);
        rConfig.WriteKey(Key("FILTERDATE", i), Number(aFilterDate[i].GetDate()));
        rConfig.WriteKey(Key("FILTERTIME", i), Number(uint32_t(aFilterTime[i].GetTime())));
        if (i < DOC_FILTER_LINKS)
            rConfig.WriteKey(Key("FILTERLINK", i), Number(nFilterLink[i]));
    }
    rConfig.WriteKey(String("SORTCOLUMNID"), Number(nSortColumnId));
    rConfig.WriteKey(String("SORTORDER"), String(bSortAscending ? "UP" : "DOWN"));
    for (uint16_t j = 0; j < DOC_COLUMNS; j++)
        rConfig.WriteKey(Key("COLUMNID", j), Number(nColumnId[j]));
    WriteColumnWidths(rConfig);
    rConfig.WriteKey(String("FROZENCOLUMNS"), Number(nFrozenColumns));
    for (uint16_t i = 0; i < DOC_INFO_FIELDS; i++)
        rConfig.WriteKey(Key("INFO", i), aInfo[i]);
    rConfig.WriteKey(String("PATHS"), aPaths);
    rConfig.WriteKey(String("GUIS"), aGuis);
}

// Kept apart from Write so that SaveGroupColumnWidth can store the widths without writing the
// group's other fields.
void DocGroupConfig::WriteColumnWidths(Config& rConfig) const
{
    for (uint16_t j = 0; j < DOC_COLUMNS; j++)
        rConfig.WriteKey(Key("COLUMNWIDTH", j), Number(nColumnWidth[j]));
}

// Joins the fields into one line of text in a fixed order. Unlike Write, it touches no
// configuration file.
String DocGroupConfig::Export() const
{
    String aOut;
    aOut += aGroupName;
    aOut += ';';
    aOut += aSection;
    aOut += ';';
    for (const String* pText : {&aFilterTitle, &aFilterTopic, &aFilterAuthor, &aFilterKeywords,
                                &aFilterFiles})
    {
        aOut += '[';
        aOut += *pText;
        aOut += ']';
    }
    aOut += bFilterSensitive ? "[T]" : "[F]";
    aOut += '(';
    for (uint16_t i = 0; i < DOC_FILTER_ROWS; i++)
    {
        aOut += '[';
        aOut += Number(nFilterField[i]);
        aOut += ';';
        aOut += Number(nFilterCondition[i]);
        aOut += ';';
        aOut += aFilterValue[i];
        aOut += ';';
        aOut += Number(aFilterDate[i].GetDate());
        aOut += ';';
        aOut += Number(uint32_t(aFilterTime[i].GetTime()));
        aOut += ';';
        // The first two rows end with their link number; the third closes right after its time.
        if (i < DOC_FILTER_LINKS)
        {
            aOut += Number(nFilterLink[i]);
            aOut += ';';
        }
        aOut += ']';
    }
    aOut += ')';
    aOut += Number(nSortColumnId);
    aOut += ';';
    aOut += bSortAscending ? "T" : "F";
    aOut += ';';
    aOut += '[';
    for (uint16_t j = 0; j < DOC_COLUMNS; j++)
    {
        // The column id becomes a letter counted from A, followed by the width: id 1 with width
        // 65535 gives B65535; and id 20 gives the letter U. Only the low byte of the id counts.
        aOut += char('A' + (nColumnId[j] & 0xFF));
        aOut += Number(nColumnWidth[j]);
        aOut += ';';
    }
    aOut += ']';
    aOut += Number(nFrozenColumns);
    aOut += ';';
    aOut += '[';
    for (uint16_t i = 0; i < DOC_INFO_FIELDS; i++)
    {
        aOut += aInfo[i];
        aOut += ';';
    }
    aOut += ']';
    aOut += '[';
    aOut += aPaths;
    aOut += ']';
    aOut += '[';
    aOut += aGuis;
    aOut += ']';
    return aOut;
}

ImplDocConfig::ImplDocConfig(Config* pConfigFile, const String& rDefPattern) : pConfig(pConfigFile)
{
    nExceptionCount = aExceptionPaths.GetTokenCount(';');

    pConfig->SetGroup(String("GENERAL"));
    String aViewMode = pConfig->ReadKey(String("VIEWMODE"));
    bViewSingle = aViewMode.ToUpper() == "SINGLE";
    nCurGroup = pConfig->ReadKey(String("ACTUALGROUP")).ToUInt16();
    static const struct
    {
        const char* pKey;
        uint16_t nBit;
    } aRights[] = {{"ACCESS_FILECOPY", DOC_ACCESS_COPY},
                   {"ACCESS_FILEDELETE", DOC_ACCESS_DELETE},
                   {"ACCESS_FILEPRINT", DOC_ACCESS_PRINT},
                   {"ACCESS_FILERENAME", DOC_ACCESS_RENAME}};
    // A right is withheld only when its key says OFF; other text, empty text included, grants it.
    // With only copying set to OFF the result is 2 + 4 + 8 = 14.
    for (const auto& rRight : aRights)
    {
        String aValue = pConfig->ReadKey(String(rRight.pKey));
        if (aValue.ToUpper() != "OFF")
            nAccess |= rRight.nBit;
    }

    // The working record must go in before any group, since GetWork and GetGroupCount both count
    // on it being record 0.
    auto pWork = std::make_unique<DocGroupConfig>();
    pWork->aFilterFiles = rDefPattern;
    aRecords.push_back(std::move(pWork));

    for (uint16_t i = 0; i < DOC_NO_GROUP; i++)
    {
        // Selected anew on each pass because constructing a group record switches the file to that
        // group's own section.
        pConfig->SetGroup(String("GROUPS"));
        // The first number without a name ends the loading, so groups have to be numbered from 0
        // without gaps: with no entry for 2, an entry for 3 is not reached.
        if (pConfig->ReadKey(Number(i), String()).Len() == 0)
            break;
        aRecords.push_back(std::make_unique<DocGroupConfig>(pConfig, i));
    }

    if (GetGroupCount() > 0)
    {
        // The stored number is one-based. A 3 selects index 2, a number beyond the last group
        // falls back to the first group, and 0 wraps to 65535, which means no current group and
        // leaves the working record with its defaults.
        uint16_t nStored = nCurGroup;
        if (nStored > GetGroupCount())
            SetCurGroup(uint16_t(0));
        else
            SetCurGroup(uint16_t(nStored - 1));
        return;
    }

    // With no group in the file, the user is told and one default group is created and saved at
    // once, so the next start finds it.
    InfoBox aNotice(GetpApp() ? GetpApp()->GetAppWindow() : nullptr,
                    String(DocMgrResId(STR_DOC_NOGROUP)));
    aNotice.Execute();
    bViewSingle = false;
    auto pDefault = std::make_unique<DocGroupConfig>();
    pDefault->aFilterFiles = rDefPattern;
    pDefault->aGroupName = String(DocMgrResId(STR_DOC_DEFGROUP));
    pDefault->aSection = String(DocMgrResId(STR_DOC_DEFSECTION));
    aRecords.push_back(std::move(pDefault));
    SaveConfig();
    // Makes the new group current and copies it into the working record, replacing whatever group
    // number was read from the file.
    SetCurGroup(uint16_t(0));
}

ImplDocConfig::~ImplDocConfig() = default;

DocGroupConfig* ImplDocConfig::GetRecord(uint32_t nRecord)
{
    return nRecord < aRecords.size() ? aRecords[nRecord].get() : nullptr;
}

const DocGroupConfig* ImplDocConfig::GetRecord(uint32_t nRecord) const
{
    return nRecord < aRecords.size() ? aRecords[nRecord].get() : nullptr;
}

// Selecting a saved group overwrites the working record, so changes made there and not yet copied
// to a group are lost. Choosing 65535 keeps the working record as it is and only clears the
// current group.
bool ImplDocConfig::SetCurGroup(uint16_t nIndex)
{
    if (nIndex != DOC_NO_GROUP && !IsGroupIndex(nIndex))
        return false;
    nCurGroup = nIndex == DOC_NO_GROUP ? 0 : uint16_t(nIndex + 1);
    // For 65535 the working record is its own source; the copy is skipped rather than made
    // onto itself.
    if (nCurGroup != 0)
        GetWork() = *aRecords[nCurGroup];
    return true;
}

bool ImplDocConfig::SetCurGroup(const String& rName)
{
    // When several groups share a name, the one with the lowest index is chosen.
    for (uint16_t k = 0; k < GetGroupCount(); k++)
        if (aRecords[k + 1]->aGroupName == rName)
            return SetCurGroup(k);
    return false;
}

// Gives a saved group the settings of the working record while the group keeps its own name and
// section. The file is not written here.
bool ImplDocConfig::SetGroupByExample(uint16_t nIndex)
{
    if (nIndex != DOC_NO_GROUP && !IsGroupIndex(nIndex))
        return false;
    DocGroupConfig& rTarget = nIndex == DOC_NO_GROUP ? GetWork() : *aRecords[nIndex + 1];
    if (&rTarget == &GetWork())
        return true;
    // These are copies, since the assignment below overwrites every field of the target.
    String aName = rTarget.aGroupName;
    String aSection = rTarget.aSection;
    rTarget = GetWork();
    rTarget.aGroupName = aName;
    rTarget.aSection = aSection;
    return true;
}

bool ImplDocConfig::InsertGroup(uint16_t nIndex)
{
    // An index equal to the group count is allowed and appends. The upper limit keeps group
    // indexes below 65535, which stands for the working record.
    if (nIndex > GetGroupCount() || GetGroupCount() >= DOC_NO_GROUP - 1)
        return false;
    // The new group is a full copy of the working record, name and section included; the extra 1
    // steps over record 0.
    aRecords.insert(aRecords.begin() + nIndex + 1, std::make_unique<DocGroupConfig>(GetWork()));
    return true;
}

bool ImplDocConfig::RemoveGroup(uint16_t nIndex)
{
    if (!IsGroupIndex(nIndex))
        return false;
    // The name list and the highest numbered section go before the vector shrinks. Removing index
    // 1 of four groups deletes section 3, and SaveConfig then rewrites the remaining groups as 0
    // to 2. Without this the old last entry would be loaded again as a group.
    pConfig->DeleteGroup(String("GROUPS"));
    pConfig->DeleteGroup(Number(uint16_t(GetGroupCount() - 1)));
    aRecords.erase(aRecords.begin() + nIndex + 1);
    // The current group number keeps naming the same group; a removed current group leaves
    // none current.
    if (nCurGroup == nIndex + 1)
        nCurGroup = 0;
    else if (nCurGroup > nIndex + 1)
        nCurGroup--;
    SaveConfig();
    return true;
}

// The target index counts after the group has been taken out: moving index 0 to 2 in A B C D gives
// B C A D. Only memory changes, so the new order needs SaveConfig to reach the file.
bool ImplDocConfig::MoveGroup(uint16_t nFrom, uint16_t nTo)
{
    if (!IsGroupIndex(nFrom) || !IsGroupIndex(nTo))
        return false;
    std::unique_ptr<DocGroupConfig> pGroup = std::move(aRecords[nFrom + 1]);
    aRecords.erase(aRecords.begin() + nFrom + 1);
    aRecords.insert(aRecords.begin() + nTo + 1, std::move(pGroup));
    if (nCurGroup != 0)
    {
        // The current number follows its group. After a move from 0 to 2, a current index 2
        // becomes 1; after a move from 3 to 1, a current index 1 becomes 2.
        uint16_t nCur = uint16_t(nCurGroup - 1);
        if (nCur == nFrom)
            nCur = nTo;
        else if (nFrom < nCur && nCur <= nTo)
            nCur--;
        else if (nTo <= nCur && nCur < nFrom)
            nCur++;
        nCurGroup = uint16_t(nCur + 1);
    }
    return true;
}

// Writes each group's name into the list and its fields into its numbered section. The working
// record, the view mode and the current group number are not part of this, and sections beyond the
// last group are not deleted here.
void ImplDocConfig::SaveConfig()
{
    for (uint16_t k = 0; k < GetGroupCount(); k++)
    {
        const DocGroupConfig& rGroup = *aRecords[k + 1];
        pConfig->SetGroup(String("GROUPS"));
        pConfig->WriteKey(Number(k), rGroup.aGroupName);
        pConfig->SetGroup(Number(k));
        rGroup.Write(*pConfig);
    }
    Flush();
}

// Stores the one-based group number in the form the constructor reads back. The access rights are
// only read, never written.
void ImplDocConfig::SaveGeneralSection()
{
    pConfig->SetGroup(String("GENERAL"));
    pConfig->WriteKey(String("VIEWMODE"), String(bViewSingle ? "SINGLE" : "MULTI"));
    pConfig->WriteKey(String("ACTUALGROUP"), Number(nCurGroup));
    Flush();
}

void ImplDocConfig::SaveGroupColumnWidth(uint16_t nIndex)
{
    // The index 65535 ends here too, because the working record has no section of its own.
    if (!IsGroupIndex(nIndex))
        return;
    pConfig->SetGroup(Number(nIndex));
    aRecords[nIndex + 1]->WriteColumnWidths(*pConfig);
    Flush();
}

void ImplDocConfig::Flush()
{
    pConfig->Flush();
}

bool ImplDocConfig::IsExceptionPath(const String& rPath) const
{
    String aUpper = rPath;
    aUpper.ToUpper();
    for (uint16_t i = 0; i < nExceptionCount; i++)
        if (aExceptionPaths.GetToken(i, ';') == aUpper)
            return true;
    return false;
}

// The record count in the text includes the working record, so two saved groups give 3, and the
// working record is exported first.
String ImplDocConfig::Export() const
{
    String aOut("@DocManager[2.1]");
    aOut += bViewSingle ? "[T]" : "[F]";
    aOut += '[';
    aOut += Number(nCurGroup);
    aOut += ']';
    aOut += '[';
    aOut += Number(uint32_t(aRecords.size()));
    aOut += ']';
    for (const auto& pRecord : aRecords)
    {
        aOut += '[';
        aOut += pRecord->Export();
        aOut += '}';
    }
    aOut += '!';
    return aOut;
}

DocGroupConfig* GetGroupRecord(ImplDocConfig* pConfig, uint16_t nGroup)
{
    if (pConfig == nullptr)
        return nullptr;
    // Index 4 names record 5. The sum is made in 32 bits, and an index past the last group comes
    // back from GetRecord as null.
    return pConfig->GetRecord(nGroup == DOC_NO_GROUP ? 0 : uint32_t(nGroup) + 1);
}
