/*
 * Decides whether a document passes the filter of the configuration's work group, and sorts rows
 * of documents by one field. Matches first applies the four fixed text filters, each of which can
 * reject alone, and then joins up to three free conditions by their links. SortDocInfos stores
 * field and direction in file-level variables, picks a comparison function by the kind of field
 * and hands it to qsort. Both halves rely on GetDocFieldKind to choose how values are compared.
 */
#include "docmatch.hxx"

#include <cstdlib>

#include <qel/app.hxx>
#include <qel/intl.hxx>
#include <tulk/wildcard.hxx>

#include "docconfig.hxx"
#include "docinfo.hxx"

namespace
{
const International& Intl()
{
    // Stands in when there is no application object to ask.
    static International aDefault;
    return GetpApp() ? GetpApp()->GetAppInternational() : aDefault;
}

String Folded(const String& rText, bool bSensitive)
{
    String aText(rText);
    if (!bSensitive)
        aText.ToUpper();
    return aText;
}

bool TextFilterPasses(const String& rFilter, const String& rText, bool bSensitive)
{
    // An empty filter sets no condition. Otherwise both sides are folded alike, since raising only
    // one to capitals would make equal texts differ.
    if (rFilter.Len() == 0)
        return true;
    return WildCard(Folded(rFilter, bSensitive), 0).Matches(Folded(rText, bSensitive));
}

// A code not listed clears rKnown and gives false, so the condition fails. rKnown is never set to
// true here; the caller has to start it that way.
template <class T> bool Compare(const T& rLeft, const T& rRight, int32_t nCode, bool& rKnown)
{
    switch (nCode)
    {
    case DOC_COND_EQUAL: return rLeft == rRight;
    case DOC_COND_GREATER_EQUAL: return !(rLeft < rRight);
    case DOC_COND_LESS_EQUAL: return !(rLeft > rRight);
    case DOC_COND_GREATER: return rLeft > rRight;
    case DOC_COND_LESS: return rLeft < rRight;
    case DOC_COND_NOT_EQUAL: return !(rLeft == rRight);
    default: rKnown = false; return false;
    }
}

// Any id other than the created and modified dates yields the printed date, so the caller must
// have made sure that the field is a date.
const Date& DateOf(const DocInfo& rInfo, uint16_t nField)
{
    return nField == DOCFIELD_CREATED_DATE ? rInfo.aCreatedDate
           : nField == DOCFIELD_MODIFIED_DATE ? rInfo.aModifiedDate
                                              : rInfo.aPrintedDate;
}

const Time& TimeOf(const DocInfo& rInfo, uint16_t nField)
{
    return nField == DOCFIELD_CREATED_TIME ? rInfo.aCreatedTime
           : nField == DOCFIELD_MODIFIED_TIME ? rInfo.aModifiedTime
                                              : rInfo.aPrintedTime;
}

bool Condition(const DocInfo& rInfo, const DocGroupConfig& rWork, uint16_t i)
{
    uint16_t nField = rWork.nFilterField[i];
    int32_t nCode = rWork.nFilterCondition[i];
    bool bKnown = true;
    bool bResult = false;
    switch (GetDocFieldKind(nField))
    {
    case DocFieldKind::Text:
    {
        String aText = Folded(rInfo.GetText(nField), rWork.bFilterSensitive);
        String aValue = Folded(rWork.aFilterValue[i], rWork.bFilterSensitive);
        if (nCode == DOC_COND_PATTERN)
            return WildCard(aValue, 0).Matches(aText);
        bResult = Compare(aText, aValue, nCode, bKnown);
        break;
    }
    case DocFieldKind::Number:
    {
        uint32_t nValue = rWork.aFilterValue[i].ToUInt32();
        if (nCode == DOC_COND_PATTERN)
            return WildCard(String(nValue), 0).Matches(String(rInfo.nSize));
        bResult = Compare(rInfo.nSize, nValue, nCode, bKnown);
        break;
    }
    case DocFieldKind::Date:
        // A pattern is matched against the date as the international settings write it. The other
        // codes compare packed numbers and use aFilterDate, not the text in aFilterValue.
        if (nCode == DOC_COND_PATTERN)
            return WildCard(rWork.aFilterValue[i], 0).Matches(Intl().GetDate(DateOf(rInfo, nField)));
        bResult = Compare(DateOf(rInfo, nField).GetDate(), rWork.aFilterDate[i].GetDate(), nCode, bKnown);
        break;
    case DocFieldKind::Time:
        if (nCode == DOC_COND_PATTERN)
            return WildCard(rWork.aFilterValue[i], 0).Matches(Intl().GetTime(TimeOf(rInfo, nField), true, false));
        bResult = Compare(TimeOf(rInfo, nField).GetTime(), rWork.aFilterTime[i].GetTime(), nCode, bKnown);
        break;
    // A linked row whose field is DOCFIELD_NONE ends here too and counts as failed.
    case DocFieldKind::Unknown:
        return false;
    }
    return bKnown && bResult;
}

// The sort state: qsort hands the comparison functions nothing but the two rows.
uint16_t nSortField = DOCFIELD_NONE;
unsigned char bSortAscending = 1;

// qsort passes the addresses of array elements that are themselves pointers, hence the two steps.
const DocInfo& Row(const void* p)
{
    return **static_cast<DocInfo* const*>(p);
}

// Compares instead of subtracting, because the difference of two unsigned sizes need not fit an
// int.
template <class T> int Order(const T& rA, const T& rB)
{
    int c = rA < rB ? -1 : (rB < rA ? 1 : 0);
    return bSortAscending ? c : -c;
}
}

// Only the first condition row is asked, as Matches ignores the later ones when it is unset.
bool IsFilterActive(const DocGroupConfig& rWork)
{
    return rWork.aFilterTitle.Len() || rWork.aFilterTopic.Len() || rWork.aFilterAuthor.Len() ||
           rWork.aFilterKeywords.Len() || rWork.nFilterField[0] != DOCFIELD_NONE;
}

unsigned char Matches(const DocInfo& rInfo, ImplDocConfig& rConfig)
{
    const DocGroupConfig& rWork = rConfig.GetWork();
    bool bSensitive = rWork.bFilterSensitive;
    if (!TextFilterPasses(rWork.aFilterTitle, rInfo.aTitle, bSensitive) ||
        !TextFilterPasses(rWork.aFilterTopic, rInfo.aTopic, bSensitive) ||
        !TextFilterPasses(rWork.aFilterAuthor, rInfo.aCreatedBy, bSensitive))
        return 0;
    if (rWork.aFilterKeywords.Len())
    {
        String aPattern = Folded(rWork.aFilterKeywords, bSensitive);
        String aKeywords = Folded(rInfo.aKeywords, bSensitive);
        // The pattern is tried with each separator in turn, so both "A;B" and "A,B" can list
        // alternatives.
        if (!WildCard(aPattern, ';').Matches(aKeywords) && !WildCard(aPattern, ',').Matches(aKeywords))
            return 0;
    }
    if (rWork.nFilterField[0] == DOCFIELD_NONE)
        return 1;

    // A link of 0 ends the chain, and rows after it are not evaluated even if they are filled in.
    // A link of 1 means "and", any other value "or".
    uint16_t nConditions = rWork.nFilterLink[0] == 0 ? 1 : (rWork.nFilterLink[1] == 0 ? 2 : 3);
    bool r[DOC_FILTER_ROWS] = {false, false, false};
    for (uint16_t i = 0; i < nConditions; i++)
        r[i] = Condition(rInfo, rWork, i);
    bool bAnd0 = rWork.nFilterLink[0] == 1;
    bool bAnd1 = rWork.nFilterLink[1] == 1;
    // "And" binds tighter than "or". Results true, false, false with the links "or", "and" give
    // true || (false && false), which passes; working strictly from left to right would reject.
    bool bPass;
    if (nConditions == 1)
        bPass = r[0];
    else if (nConditions == 2)
        bPass = bAnd0 ? (r[0] && r[1]) : (r[0] || r[1]);
    else if (bAnd0 && bAnd1)
        bPass = r[0] && r[1] && r[2];
    else if (bAnd0)
        bPass = (r[0] && r[1]) || r[2];
    else if (bAnd1)
        bPass = r[0] || (r[1] && r[2]);
    else
        bPass = r[0] || r[1] || r[2];
    return bPass ? 1 : 0;
}

int CompareSize(const void* pA, const void* pB)
{
    // Rows tie if the sort state names another field. Entries that are not documents carry the
    // largest 32-bit size, so they come last in ascending order.
    if (nSortField != DOCFIELD_SIZE)
        return 0;
    return Order(Row(pA).nSize, Row(pB).nSize);
}

int CompareDate(const void* pA, const void* pB)
{
    if (GetDocFieldKind(nSortField) != DocFieldKind::Date)
        return 0;
    return Order(DateOf(Row(pA), nSortField).GetDate(), DateOf(Row(pB), nSortField).GetDate());
}

int CompareTime(const void* pA, const void* pB)
{
    if (GetDocFieldKind(nSortField) != DocFieldKind::Time)
        return 0;
    return Order(TimeOf(Row(pA), nSortField).GetTime(), TimeOf(Row(pB), nSortField).GetTime());
}

int CompareText(const void* pA, const void* pB)
{
    // Both strings stay empty for a field that is not text, which makes all rows equal.
    String aA, aB;
    if (GetDocFieldKind(nSortField) == DocFieldKind::Text)
    {
        aA = Row(pA).GetText(nSortField);
        aB = Row(pB).GetText(nSortField);
    }
    StringCompare eResult = aA.Compare(aB);
    int c = eResult == COMPARE_EQUAL ? 0 : (eResult == COMPARE_GREATER ? 1 : -1);
    return bSortAscending ? c : -c;
}

void SortDocInfos(std::vector<DocInfo*>& rRows, uint16_t nField, bool bAscending)
{
    // Both values must be in place before qsort runs. They are shared, so two sorts must not
    // overlap.
    nSortField = nField;
    bSortAscending = bAscending ? 1 : 0;
    int (*pCompare)(const void*, const void*) = CompareText;
    switch (GetDocFieldKind(nField))
    {
    case DocFieldKind::Number: pCompare = CompareSize; break;
    case DocFieldKind::Date: pCompare = CompareDate; break;
    case DocFieldKind::Time: pCompare = CompareTime; break;
    // Text fields keep CompareText, and so do unknown ones, for which all rows tie. qsort gives no
    // promise about the order of ties.
    default: break;
    }
    // Only the pointers change places; the documents themselves stay where they are.
    if (!rRows.empty())
        std::qsort(rRows.data(), rRows.size(), sizeof(DocInfo*), pCompare);
}
