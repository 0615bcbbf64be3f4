#ifndef DOCMANAGER_DOCMATCH_HXX
#define DOCMANAGER_DOCMATCH_HXX

#include <cstdint>
#include <vector>

class DocGroupConfig;
class DocInfo;
class ImplDocConfig;

// Condition codes of the filter rows.
constexpr int32_t DOC_COND_EQUAL = 0;
constexpr int32_t DOC_COND_GREATER_EQUAL = 1;
constexpr int32_t DOC_COND_LESS_EQUAL = 2;
constexpr int32_t DOC_COND_GREATER = 3;
constexpr int32_t DOC_COND_LESS = 4;
constexpr int32_t DOC_COND_NOT_EQUAL = 5;
constexpr int32_t DOC_COND_PATTERN = 6;

// Whether the working record filters at all: a text filter or a condition row.
bool IsFilterActive(const DocGroupConfig& rWork);
// Non-zero when the document passes the working record's filters. A condition on a field id
// or with a code outside the known ones is false.
unsigned char Matches(const DocInfo& rInfo, ImplDocConfig& rConfig);

// The comparison functions of the sort; they read the sort field and order that SortDocInfos
// sets, and are valid only inside it.
int CompareSize(const void* pA, const void* pB);
int CompareDate(const void* pA, const void* pB);
int CompareTime(const void* pA, const void* pB);
int CompareText(const void* pA, const void* pB);
// Sorts the pointers by the field (1 to 20), ascending or descending.
void SortDocInfos(std::vector<DocInfo*>& rRows, uint16_t nField, bool bAscending);

#endif
