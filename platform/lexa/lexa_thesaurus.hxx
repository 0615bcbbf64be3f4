// The thesaurus blocks of the linguistic engine, shared by the engine (liblexa312) and its
// caller (libverbo312), and the thesaurus entries REapp, REdb, REentlst, REentry, REetpar1,
// REetpar2, REmemory.
//
// Layout: the blocks were designed for a 32-bit machine. Built for 32 bits, every field below
// sits at its historical byte offset (checked by the static_asserts at the end). On x86_64 the
// pointer fields widen to 8 bytes and everything after them moves down by the natural alignment;
// the relative order of the fields and the width of every non-pointer field stay the same. Both
// sides include this one header, so they always agree on the layout actually built.
//
// The engine allocates every block with REmemory and may keep state of its own behind the public
// part; the reserved byte runs are the engine's too. The caller only touches the fields named here.
#ifndef LEXA_THESAURUS_HXX
#define LEXA_THESAURUS_HXX

#include <cstddef>
#include <cstdint>

// Results of the thesaurus entries.
constexpr uint16_t RE_RESULT_OK = 0;
constexpr uint16_t RE_RESULT_WARNING = 4;  // look at the block's status record
constexpr uint16_t RE_RESULT_FAIL = 8;

// Requests.
constexpr int16_t RE_REQUEST_APP = 100;
constexpr int16_t RE_REQUEST_DB = 100;
constexpr int16_t RE_REQUEST_ENTLST = 240;
constexpr int16_t RE_REQUEST_ENTRY = 495;
constexpr int16_t RE_REQUEST_PARSE = 495;     // REetpar1; REetpar2 for one meaning
constexpr int16_t RE_REQUEST_OVERVIEW = 490;  // REetpar2 for the overview of all meanings

// Actions.
constexpr int16_t RE_ACTION_OPEN = 470;  // open, allocate, start
constexpr int16_t RE_ACTION_CLOSE = 480; // close, free, end
constexpr int16_t RE_ACTION_NEXT = 430;  // continue with the next chunk

// Block kinds of REmemory.
constexpr int16_t RE_KIND_APP = 510;
constexpr int16_t RE_KIND_DB = 520;
constexpr int16_t RE_KIND_ENTLST = 540;
constexpr int16_t RE_KIND_ENTRY = 550;
constexpr int16_t RE_KIND_PARSER = 590;

// Status codes in a status record.
constexpr uint16_t RE_STATUS_NONE = 0;
constexpr uint16_t RE_STATUS_LASTCHUNK = 0xFEA0; // the entry's current chunk is its last
constexpr uint16_t RE_STATUS_NOMATCH = 0xFED0;   // no headword for the word
constexpr uint16_t RE_STATUS_BADWORD = 0xFEA2;   // the word can't be a headword (empty, too long)
constexpr uint16_t RE_STATUS_STEMSONLY = 0xFEB0; // with result 4: headwords only through stems

// Error numbers in a status record (after a result of 8).
constexpr uint16_t RE_ERR_NONE = 0;
constexpr uint16_t RE_ERR_NODATA = 1;      // the data file or what it names can't be read
constexpr uint16_t RE_ERR_BADBLOCK = 2;    // a block is missing or belongs to another database
constexpr uint16_t RE_ERR_BADREF = 3;      // an entry reference the database doesn't know
constexpr uint16_t RE_ERR_SEQUENCE = 4;    // out of order: a chunk after the last, closing what a look-up uses
constexpr uint16_t RE_ERR_BADREQUEST = 5;  // a request or action the entry doesn't know

// The database format of the engine's databases (database field 14). With it, entry lists run
// in mode 3: the headword is searched as written and through its stems. Mode 1 searches only
// the word as written.
constexpr uint16_t RE_DB_FORMAT_STEMS = 6;
constexpr uint8_t RE_ENTLST_MODE_STEMS = 3;
constexpr uint8_t RE_ENTLST_MODE_EXACT = 1;

// Text sizes the caller allocates for the name record.
constexpr size_t RE_NAME_TEXT_SIZE = 128;

// Size of a headword record on the original 32-bit layout.
constexpr size_t RE_HW_REC_SIZE_32 = 20;

// Result, status code and error number of the last call on a block.
struct RE_status
{
    uint16_t nResult;    // 0
    uint16_t nReserved;  // 2
    uint16_t nStatus;    // 4
    uint16_t nError;     // 6
};

// Where the database's data file is: both texts are RE_NAME_TEXT_SIZE zero-filled bytes
// allocated by the caller, which also releases them and the record after closing the database.
struct RE_db_names
{
    char* pFolder;  // 0: the folder, ending with the path delimiter
    char* pFile;    // 4: the data file's name in it
};

// The database block (kind 520).
struct RE_db_hdr
{
    RE_db_names* pNames;      // 0
    uint16_t nDialect;        // 4: dialect mask of the language
    uint8_t aReserved1[8];    // 6
    uint16_t nFormat;         // 14: RE_DB_FORMAT_STEMS for stem-aware databases
    uint8_t aReserved2[8];    // 16
    uint16_t nSerial;         // 24: copied into the entry list and entry blocks
    uint8_t aReserved3[54];   // 26
    RE_status* pStatus;       // 80
};

// One headword of an entry list: 20 bytes on the 32-bit layout.
struct RE_hw_rec
{
    uint32_t nEntryRef;       // 0
    char* pText;              // 4: the headword, engine character set
    uint8_t aReserved[12];    // 8
};

// The entry list block (kind 540).
struct RE_entlst_hdr
{
    char* pWord;              // 0: the word to look up; the engine copies it
    uint8_t aReserved1[2];    // 4
    uint8_t nMode;            // 6: RE_ENTLST_MODE_*
    uint8_t nReserved2;       // 7
    uint16_t nSerial;         // 8: the database's serial
    uint16_t nReserved3;      // 10
    uint32_t nZero;           // 12
    uint8_t aReserved4[8];    // 16
    RE_status* pStatus;       // 24
    void* pParserData;        // 28: handed on to the parser block
    int16_t nHeadwords;       // 32
    uint16_t nReserved5;      // 34
    RE_hw_rec* pHeadwords;    // 36: nHeadwords records
};

// The entry block (kind 550): an entry's text arrives chunk by chunk.
struct RE_entry_hdr
{
    uint32_t nEntryRef;       // 0
    uint16_t nSerial;         // 4: the database's serial
    uint16_t nReserved1;      // 6
    uint32_t nZero;           // 8
    uint8_t aReserved2[8];    // 12
    RE_status* pStatus;       // 20: status RE_STATUS_LASTCHUNK with the last chunk
    uint8_t aReserved3[4];    // 24
    char* pChunk;             // 28: the current chunk, engine character set
};

struct RE_syn_rec;
struct RE_mng_rec;

// The parse result.
struct RE_syn_hdr
{
    uint8_t aReserved1[12];   // 0
    uint16_t nMeanings;       // 12
    uint16_t nFirstMeaning;   // 14: the meaning to show first
    uint8_t aReserved2[4];    // 16
    RE_mng_rec** ppMeanings;  // 20: nMeanings records
};

struct RE_mng_rec
{
    char* pText;              // 0
    uint8_t aReserved1[8];    // 4
    uint32_t nEntryRef;       // 12: the entry holding its synonyms (overview parser)
    uint16_t nSynonyms;       // 16
    uint16_t nReserved2;      // 18
    RE_syn_rec** ppSynonyms;  // 20: nSynonyms records
};

struct RE_syn_rec
{
    char* pText;              // 0
    char* pAnnotation;        // 4: or null
};

// The parser block (kind 590). The single-list parser (REetpar1) reads one headword's entry
// and gives all its meanings with their synonyms; the overview parser (REetpar2) first gives
// the meanings of all headwords, then the synonyms of one meaning at a time.
struct RE_parse_hdr
{
    RE_db_hdr* pDb;           // 0
    void* pParserData;        // 4: the entry list's pParserData
    RE_hw_rec* pHeadwords;    // 8: single list: the current headword; overview: all of them
    uint16_t nHeadwords;      // 12: overview
    uint16_t nMeaning;        // 14: overview: the meaning to read
    uint8_t aReserved1[12];   // 16
    char* pChunk;             // 28
    uint8_t bLastChunk;       // 32
    uint8_t aReserved2[7];    // 33
    RE_syn_hdr* pResult;      // 40
};

// The application block (kind 510): all engine state of one session is the engine's.
struct RE_app_hdr
{
    uint8_t aReserved[16];
};

extern "C" {
uint16_t REapp(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REdb(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REentlst(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REentry(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REetpar1(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REetpar2(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REmemory(void** ppSlot, void* pOwner, int16_t nKind, int16_t nAction, int32_t nZero);
// Bound by the caller, never called; they answer 8.
uint16_t REidxlst(void* pBlock, int16_t nRequest, int16_t nAction);
uint16_t REstrtab(void* pBlock, int16_t nRequest, int16_t nAction);
}

typedef uint16_t (*RE_BlockEntry)(void* pBlock, int16_t nRequest, int16_t nAction);
typedef uint16_t (*RE_MemoryEntry)(void** ppSlot, void* pOwner, int16_t nKind, int16_t nAction,
                                   int32_t nZero);

#if UINTPTR_MAX == 0xFFFFFFFFu
#define RE_LAYOUT(type, field, off32, off64) \
    static_assert(offsetof(type, field) == (off32), #type "::" #field)
#else
#define RE_LAYOUT(type, field, off32, off64) \
    static_assert(offsetof(type, field) == (off64), #type "::" #field)
#endif

RE_LAYOUT(RE_status, nResult, 0, 0);
RE_LAYOUT(RE_status, nStatus, 4, 4);
RE_LAYOUT(RE_status, nError, 6, 6);
RE_LAYOUT(RE_db_names, pFile, 4, 8);
RE_LAYOUT(RE_db_hdr, nDialect, 4, 8);
RE_LAYOUT(RE_db_hdr, nFormat, 14, 18);
RE_LAYOUT(RE_db_hdr, nSerial, 24, 28);
RE_LAYOUT(RE_db_hdr, pStatus, 80, 88);
RE_LAYOUT(RE_hw_rec, pText, 4, 8);
RE_LAYOUT(RE_entlst_hdr, nMode, 6, 10);
RE_LAYOUT(RE_entlst_hdr, nSerial, 8, 12);
RE_LAYOUT(RE_entlst_hdr, nZero, 12, 16);
RE_LAYOUT(RE_entlst_hdr, pStatus, 24, 32);
RE_LAYOUT(RE_entlst_hdr, pParserData, 28, 40);
RE_LAYOUT(RE_entlst_hdr, nHeadwords, 32, 48);
RE_LAYOUT(RE_entlst_hdr, pHeadwords, 36, 56);
RE_LAYOUT(RE_entry_hdr, nSerial, 4, 4);
RE_LAYOUT(RE_entry_hdr, nZero, 8, 8);
RE_LAYOUT(RE_entry_hdr, pStatus, 20, 24);
RE_LAYOUT(RE_entry_hdr, pChunk, 28, 40);
RE_LAYOUT(RE_syn_hdr, nMeanings, 12, 12);
RE_LAYOUT(RE_syn_hdr, nFirstMeaning, 14, 14);
RE_LAYOUT(RE_syn_hdr, ppMeanings, 20, 24);
RE_LAYOUT(RE_mng_rec, nEntryRef, 12, 16);
RE_LAYOUT(RE_mng_rec, nSynonyms, 16, 20);
RE_LAYOUT(RE_mng_rec, ppSynonyms, 20, 24);
RE_LAYOUT(RE_syn_rec, pAnnotation, 4, 8);
RE_LAYOUT(RE_parse_hdr, pParserData, 4, 8);
RE_LAYOUT(RE_parse_hdr, pHeadwords, 8, 16);
RE_LAYOUT(RE_parse_hdr, nHeadwords, 12, 24);
RE_LAYOUT(RE_parse_hdr, nMeaning, 14, 26);
RE_LAYOUT(RE_parse_hdr, pChunk, 28, 40);
RE_LAYOUT(RE_parse_hdr, bLastChunk, 32, 48);
RE_LAYOUT(RE_parse_hdr, pResult, 40, 56);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(RE_hw_rec) == RE_HW_REC_SIZE_32, "headword record");
static_assert(sizeof(RE_db_names) == 8, "name record");
#endif

#undef RE_LAYOUT

#endif
