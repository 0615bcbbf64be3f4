#ifndef DOCMANAGER_DOCINFO_HXX
#define DOCMANAGER_DOCINFO_HXX

#include <cstdint>

#include <tulk/datetime.hxx>
#include <tulk/fsys.hxx>
#include <tulk/string.hxx>

// Document field ids, shared by the columns, the sort key, the filter conditions, the summary
// pane and list printing.
constexpr uint16_t DOCFIELD_NAME = 1;
constexpr uint16_t DOCFIELD_SIZE = 2;
constexpr uint16_t DOCFIELD_TITLE = 3;
constexpr uint16_t DOCFIELD_TOPIC = 4;
constexpr uint16_t DOCFIELD_CREATED_DATE = 5;
constexpr uint16_t DOCFIELD_CREATED_TIME = 6;
constexpr uint16_t DOCFIELD_AUTHOR = 7;
constexpr uint16_t DOCFIELD_MODIFIED_DATE = 8;
constexpr uint16_t DOCFIELD_MODIFIED_TIME = 9;
constexpr uint16_t DOCFIELD_MODIFIED_BY = 10;
constexpr uint16_t DOCFIELD_PRINTED_DATE = 11;
constexpr uint16_t DOCFIELD_PRINTED_TIME = 12;
constexpr uint16_t DOCFIELD_PRINTED_BY = 13;
constexpr uint16_t DOCFIELD_COMMENT = 14;
constexpr uint16_t DOCFIELD_KEYWORDS = 15;
constexpr uint16_t DOCFIELD_USER0 = 16;          // to DOCFIELD_USER0 + 3
constexpr uint16_t DOCFIELD_FOLDER = 20;
constexpr uint16_t DOCFIELD_COUNT = 20;
constexpr uint16_t DOCFIELD_NONE = 65535;

enum class DocFieldKind
{
    Text,
    Number,
    Date,
    Time,
    Unknown
};
DocFieldKind GetDocFieldKind(uint16_t nField);
// The field's title: its string resource, or the group's name of a user field.
class DocGroupConfig;
String GetDocFieldTitle(uint16_t nField, const DocGroupConfig& rWork);

// The size that marks a file that is not a document.
constexpr uint32_t DOC_NOT_A_DOCUMENT = 0xFFFFFFFF;
// The size of a document as the file system reports it; files too big for 32 bits are
// capped below the "not a document" mark, so they stay documents.
uint32_t GetDocSize(const FileStat& rStat);

// One document: its path, its size and what the host read out of it.
class DocInfo
{
public:
    DocInfo() = default;
    DocInfo(const DocInfo& r) = default;
    DocInfo& operator=(const DocInfo& r) = default;
    ~DocInfo() = default;

    bool IsDocument() const { return nSize != DOC_NOT_A_DOCUMENT; }
    // The text of a field as matching and sorting see it (dates and times aside); empty for
    // fields that are no text.
    String GetText(uint16_t nField) const;
    // The full path text of the document's folder.
    String GetFolderText() const;

    DirEntry aEntry = DirEntry(String("?"));
    uint32_t nSize = 0;
    String aTitle = String("?");
    String aTopic = String("?");
    Date aCreatedDate = Date(uint32_t(0));
    Time aCreatedTime = Time(int32_t(0));
    String aCreatedBy = String("?");
    Date aModifiedDate = Date(uint32_t(0));
    Time aModifiedTime = Time(int32_t(0));
    String aModifiedBy = String("?");
    Date aPrintedDate = Date(uint32_t(0));
    Time aPrintedTime = Time(int32_t(0));
    String aPrintedBy = String("?");
    String aComment = String("?");
    String aKeywords = String("?");
    String aUserField[4] = {String("?"), String("?"), String("?"), String("?")};
};

// A date as the information file keeps it: day, month, year - 1900 modulo 256.
struct DocDate
{
    uint8_t nDay = 0;
    uint8_t nMonth = 0;
    uint8_t nYear = 0;
};

// A time as the information file keeps it: hours, minutes, seconds.
struct DocTime
{
    uint8_t nHour = 0;
    uint8_t nMin = 0;
    uint8_t nSec = 0;
};

// The 728 bytes of one record of the folder information file, in memory as on disk. Texts
// are padded with blanks to their width and carry no terminator.
class DocRecord
{
public:
    static constexpr uint32_t NAME_WIDTH = 32;

    DocRecord();
    explicit DocRecord(const DocInfo& rInfo);

    static void WriteString(char* pField, unsigned long nWidth, const String& rText);
    static void WriteDate(DocDate& rTo, const Date& rDate);
    static void WriteTime(DocTime& rTo, const Time& rTime);
    String ReadString(const char* pField, uint16_t nWidth) const;
    // The length of a field's text without its trailing blanks.
    static uint16_t TextLen(const char* pField, uint16_t nWidth);
    Date ReadDate(const DocDate& rDate) const;
    Time ReadTime(const DocTime& rTime) const;

    String GetName() const { return ReadString(aName, NAME_WIDTH); }
    bool IsDocument() const { return nDocument != 0; }
    // Blanks in place of the control characters 1 to 31 of the comment.
    void CleanComment();
    // The descriptive fields, dates and times into rInfo (entry and size stay).
    void ReadInto(DocInfo& rInfo) const;

    char aName[32];
    char aTitle[63];
    char aTopic[63];
    uint8_t nDocument;
    DocDate aCreatedDate;
    DocTime aCreatedTime;
    char aCreatedBy[31];
    DocDate aModifiedDate;
    DocTime aModifiedTime;
    char aModifiedBy[31];
    DocDate aPrintedDate;
    DocTime aPrintedTime;
    char aPrintedBy[31];
    char aComment[255];
    char aKeywords[127];
    char aUserField[4][19];
};

constexpr uint32_t DOC_RECORD_SIZE = 728;
constexpr uint32_t DOC_HEADER_SIZE = 11;
constexpr uint16_t DOC_FILE_VERSION = 255;

#endif
