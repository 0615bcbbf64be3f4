/*
 * Classifies and names document fields, gives their text, and converts documents to and from
 * fixed-width binary records. Building a DocRecord from a DocInfo packs texts, dates and times
 * into byte fields, and ReadInto unpacks them again. The record keeps neither folder nor size,
 * only the name and a flag for being a document, so a reader has to supply entry and size from
 * elsewhere.
 */
#include "docinfo.hxx"

#include <cstddef>
#include <cstring>

#include "docconfig.hxx"
#include "docresid.hxx"

// A member added, resized or moved would make existing files unreadable, so these checks pin the
// layout. Name, title and topic take 32 + 63 + 63 bytes, which puts nDocument at 158.
static_assert(sizeof(DocRecord) == DOC_RECORD_SIZE, "the record is 728 bytes without padding");
static_assert(offsetof(DocRecord, nDocument) == 158);
static_assert(offsetof(DocRecord, aCreatedBy) == 165);
static_assert(offsetof(DocRecord, aComment) == 270);
static_assert(offsetof(DocRecord, aUserField) == 652);

DocFieldKind GetDocFieldKind(uint16_t nField)
{
    switch (nField)
    {
    case DOCFIELD_SIZE:
        return DocFieldKind::Number;
    case DOCFIELD_CREATED_DATE:
    case DOCFIELD_MODIFIED_DATE:
    case DOCFIELD_PRINTED_DATE:
        return DocFieldKind::Date;
    case DOCFIELD_CREATED_TIME:
    case DOCFIELD_MODIFIED_TIME:
    case DOCFIELD_PRINTED_TIME:
        return DocFieldKind::Time;
    default:
        // Ids from 1 to 20 not listed above are text; 0, 21 and DOCFIELD_NONE are unknown.
        return nField >= 1 && nField <= DOCFIELD_COUNT ? DocFieldKind::Text : DocFieldKind::Unknown;
    }
}

String GetDocFieldTitle(uint16_t nField, const DocGroupConfig& rWork)
{
    if (nField == DOCFIELD_NAME)
        return String(DocMgrResId(STR_DOC_FIELD_NAME));
    if (nField == DOCFIELD_SIZE)
        return String(DocMgrResId(STR_DOC_FIELD_SIZE));
    if (nField == DOCFIELD_FOLDER)
        return String(DocMgrResId(STR_DOC_FIELD_FOLDER));
    if (nField >= DOCFIELD_USER0 && nField < DOCFIELD_USER0 + 4)
        return rWork.aInfo[nField - DOCFIELD_USER0];
    // Relies on these resource ids running in the same order as the field ids.
    if (nField >= DOCFIELD_TITLE && nField <= DOCFIELD_KEYWORDS)
        return String(DocMgrResId(uint16_t(STR_DOC_FIELD_NAME + nField)));
    return String();
}

uint32_t GetDocSize(const FileStat& rStat)
{
    uint32_t nSize = rStat.GetSize();
    return nSize == DOC_NOT_A_DOCUMENT ? DOC_NOT_A_DOCUMENT - 1 : nSize;
}

String DocInfo::GetText(uint16_t nField) const
{
    switch (nField)
    {
    case DOCFIELD_NAME:
        return aEntry.GetName();
    case DOCFIELD_TITLE:
        return aTitle;
    case DOCFIELD_TOPIC:
        return aTopic;
    case DOCFIELD_AUTHOR:
        return aCreatedBy;
    case DOCFIELD_MODIFIED_BY:
        return aModifiedBy;
    case DOCFIELD_PRINTED_BY:
        return aPrintedBy;
    case DOCFIELD_COMMENT:
        return aComment;
    case DOCFIELD_KEYWORDS:
        return aKeywords;
    case DOCFIELD_FOLDER:
        return GetFolderText();
    default:
        if (nField >= DOCFIELD_USER0 && nField < DOCFIELD_USER0 + 4)
            return aUserField[nField - DOCFIELD_USER0];
        return String();
    }
}

String DocInfo::GetFolderText() const
{
    // ToAbs changes the entry it is called on, so a copy is used and the document keeps its own
    // path.
    DirEntry aAbs(aEntry);
    aAbs.ToAbs();
    return aAbs.GetPath().GetFull(FSYS_STYLE_HOST, false, 0xFFF9);
}

DocRecord::DocRecord()
{
    // Gives every byte a defined value. A text field left at zero is not an empty one, since
    // TextLen strips only blanks.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

DocRecord::DocRecord(const DocInfo& rInfo) : DocRecord()
{
    nDocument = rInfo.IsDocument() ? 1 : 0;
    DirEntry aCopy(rInfo.aEntry);
    WriteString(aName, sizeof(aName), aCopy.GetName());
    WriteString(aTitle, sizeof(aTitle), rInfo.aTitle);
    WriteString(aTopic, sizeof(aTopic), rInfo.aTopic);
    WriteDate(aCreatedDate, rInfo.aCreatedDate);
    WriteTime(aCreatedTime, rInfo.aCreatedTime);
    WriteString(aCreatedBy, sizeof(aCreatedBy), rInfo.aCreatedBy);
    WriteDate(aModifiedDate, rInfo.aModifiedDate);
    WriteTime(aModifiedTime, rInfo.aModifiedTime);
    WriteString(aModifiedBy, sizeof(aModifiedBy), rInfo.aModifiedBy);
    WriteDate(aPrintedDate, rInfo.aPrintedDate);
    WriteTime(aPrintedTime, rInfo.aPrintedTime);
    WriteString(aPrintedBy, sizeof(aPrintedBy), rInfo.aPrintedBy);
    WriteString(aComment, sizeof(aComment), rInfo.aComment);
    WriteString(aKeywords, sizeof(aKeywords), rInfo.aKeywords);
    for (int i = 0; i < 4; i++)
        WriteString(aUserField[i], sizeof(aUserField[i]), rInfo.aUserField[i]);
}

void DocRecord::WriteString(char* pField, unsigned long nWidth, const String& rText)
{
    // Text beyond the width is cut off without notice. "Memo" in a field of 32 bytes becomes 4
    // letters and 28 blanks.
    unsigned long nCopy = rText.Len() < nWidth ? rText.Len() : nWidth;
    std::memcpy(pField, rText.GetStr(), nCopy);
    std::memset(pField + nCopy, ' ', nWidth - nCopy);
}

void DocRecord::WriteDate(DocDate& rTo, const Date& rDate)
{
    uint32_t nValue = rDate.GetDate();
    rTo.nDay = uint8_t(nValue % 100);
    rTo.nMonth = uint8_t((nValue / 100) % 100);
    // 148 is -1900 modulo 256. For 2024 the sum is 2172, whose low byte 124 ReadDate turns back
    // into 2024. Only the years 1900 to 2155 survive this round trip.
    rTo.nYear = uint8_t((nValue / 10000) + 148);
}

void DocRecord::WriteTime(DocTime& rTo, const Time& rTime)
{
    int32_t nSigned = rTime.GetTime();
    // The sign is dropped, and negating as unsigned keeps the smallest int32_t from overflowing. A
    // value of 13452750 gives 13, 45 and 27; the hundredths are lost.
    uint32_t nValue = nSigned < 0 ? 0u - uint32_t(nSigned) : uint32_t(nSigned);
    rTo.nHour = uint8_t(nValue / 1000000);
    rTo.nMin = uint8_t((nValue / 10000) % 100);
    rTo.nSec = uint8_t((nValue / 100) % 100);
}

uint16_t DocRecord::TextLen(const char* pField, uint16_t nWidth)
{
    // Fields are mostly padding: the blanks are passed over eight at a time.
    constexpr uint64_t BLANKS = 0x2020202020202020ull;
    uint16_t nLen = nWidth;
    while (nLen >= sizeof(BLANKS))
    {
        uint64_t nWord;
        // Copied, not cast, because the field may start at an unaligned address. For "Memo" in 32
        // bytes, three blank words are passed over, the fourth stops the loop at length 8, and the
        // byte loop trims that to 4.
        std::memcpy(&nWord, pField + nLen - sizeof(nWord), sizeof(nWord));
        if (nWord != BLANKS)
            break;
        nLen = uint16_t(nLen - sizeof(nWord));
    }
    while (nLen > 0 && pField[nLen - 1] == ' ')
        nLen--;
    return nLen;
}

String DocRecord::ReadString(const char* pField, uint16_t nWidth) const
{
    // The same as the full field with its trailing blanks erased, without copying them first.
    return String(pField, TextLen(pField, nWidth));
}

Date DocRecord::ReadDate(const DocDate& rDate) const
{
    // The remainders keep an oversized day or month byte from spilling into the next part: a day
    // of 131 counts as 31.
    return Date(uint32_t(rDate.nDay % 100) + 100 * uint32_t(rDate.nMonth % 100) +
                10000 * ((uint32_t(rDate.nYear) + 1900) % 10000));
}

Time DocRecord::ReadTime(const DocTime& rTime) const
{
    return Time(uint32_t(rTime.nHour), uint32_t(rTime.nMin), uint32_t(rTime.nSec), 0u);
}

// Subtracting 1 in unsigned bytes tests both bounds at once: 1 to 31 become 0 to 30 and are
// replaced, while 0 wraps to 255 and stays, as do 32 and above.
void DocRecord::CleanComment()
{
    // Written without a branch, so the compiler can treat many bytes at once.
    for (char& c : aComment)
        c = uint8_t(uint8_t(c) - 1) < 31 ? ' ' : c;
}

void DocRecord::ReadInto(DocInfo& rInfo) const
{
    rInfo.aTitle = ReadString(aTitle, sizeof(aTitle));
    rInfo.aTopic = ReadString(aTopic, sizeof(aTopic));
    rInfo.aCreatedDate = ReadDate(aCreatedDate);
    rInfo.aCreatedTime = ReadTime(aCreatedTime);
    rInfo.aCreatedBy = ReadString(aCreatedBy, sizeof(aCreatedBy));
    rInfo.aModifiedDate = ReadDate(aModifiedDate);
    rInfo.aModifiedTime = ReadTime(aModifiedTime);
    rInfo.aModifiedBy = ReadString(aModifiedBy, sizeof(aModifiedBy));
    rInfo.aPrintedDate = ReadDate(aPrintedDate);
    rInfo.aPrintedTime = ReadTime(aPrintedTime);
    rInfo.aPrintedBy = ReadString(aPrintedBy, sizeof(aPrintedBy));
    // Taken as stored: control characters remain unless CleanComment was called before.
    rInfo.aComment = ReadString(aComment, sizeof(aComment));
    rInfo.aKeywords = ReadString(aKeywords, sizeof(aKeywords));
    for (int i = 0; i < 4; i++)
        rInfo.aUserField[i] = ReadString(aUserField[i], sizeof(aUserField[i]));
}
