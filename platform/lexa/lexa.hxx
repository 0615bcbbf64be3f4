// The linguistic engine liblexa312: its 14 C entries and the parameter blocks that the
// linguistic services hand to them. Both sides include this one header; the engine is opened
// by the file name "liblexa312.so" and its entries are bound by name, so nothing links it.
//
// Layout rule: the blocks were defined for a 32-bit build, where every offset below holds
// exactly. On x86_64 the only pointer field of a LangBlock (the active list buffer at 1156)
// widens to 8 bytes and takes the 4 unused bytes behind it, so every other offset and the
// block size stay the same on both builds. The block is packed to 4 bytes to keep it so;
// the static_asserts at the end check both layouts. In a UserListBlock the engine's own
// pointer at 24 widens into reserved bytes in the same way.
//
// All words handed to the engine are zero-terminated texts in the engine's one-byte
// character set (see SLfchcnv); the engine converts them to each dictionary's own encoding.
#ifndef LEXA_LEXA_HXX
#define LEXA_LEXA_HXX

#include <cstddef>
#include <cstdint>

#include "lexa_thesaurus.hxx"

// ---------------------------------------------------------------------------------------------
// Results. Every result the services read is 16 bits wide; LEXA_FAILURE means failure
// everywhere.
enum : uint16_t
{
    LEXA_FAILURE                 = 8,

    // ICspl verify (LEXA_CMD_VERIFY)
    LEXA_VERIFY_CORRECT          = 10,  // correct; the caller may cache the word
    LEXA_VERIFY_CORRECT_NOCACHE  = 4,   // correct, but not to be cached
    LEXA_VERIFY_CONDITIONAL      = 2,   // conditionally correct (see LEXA_ERR_CONDITIONAL)
    LEXA_VERIFY_WRONG_ALT        = 3,   // wrong, alternatives are in the block already
    LEXA_VERIFY_WRONG_ASK        = 11,  // wrong, alternatives come with LEXA_CMD_ALTERNATIVES
    LEXA_VERIFY_WRONG            = 0,   // wrong, no alternatives

    // ICspl open, close, alternatives and hyphenate answer this on success
    LEXA_DONE                    = 10,

    // IPusr: success; while listing, another word was delivered
    LEXA_USR_OK                  = 0
};

// ---------------------------------------------------------------------------------------------
// ICspl commands (LangBlock::nCommand)
enum : uint32_t
{
    LEXA_CMD_OPEN         = 1,
    LEXA_CMD_CLOSE        = 2,
    LEXA_CMD_VERIFY       = 3,
    LEXA_CMD_HYPHENATE    = 7,
    LEXA_CMD_ALTERNATIVES = 100
};

// LangBlock::nStatus (offset 554)
enum : uint16_t
{
    LEXA_STATUS_ALTSPELLING = 0x40      // the hyphenated word has an alternative spelling
};

// LangBlock::nError (offset 556): status bits after a verify, else an error number
enum : uint16_t
{
    LEXA_ERR_FLAGGED     = 0x20,        // the word is wrong whatever the result says
    LEXA_ERR_CONDITIONAL = 0x400,       // a result 2 is only conditionally correct

    // error numbers after a failed call (the whole word, bits above are not set with them)
    LEXA_ERR_NOFILE      = 1,           // a data file (manifest) cannot be read
    LEXA_ERR_NODICT      = 2,           // no dictionary backs the engine language and dialect
    LEXA_ERR_BADCOMMAND  = 3,           // a command the engine does not know
    LEXA_ERR_NOTOPEN     = 4,           // the block was not opened
    LEXA_ERR_TOOLONG     = 5,           // the word exceeds the engine's word length
    LEXA_ERR_NOWORD      = 6,           // no word was verified before fetching alternatives
    LEXA_ERR_NOMEMORY    = 7
};

// Lengths the engine accepts
enum : uint16_t
{
    LEXA_MAX_VERIFY_LEN  = 64,          // longest word ICspl verifies
    LEXA_MAX_HYPH_LEN    = 63,          // longest word ICspl hyphenates
    LEXA_MAX_ALTERNATIVES = 20
};

// Conversion directions of SLfchcnv
enum : uint16_t
{
    LEXA_CONV_TO_APP    = 0,
    LEXA_CONV_TO_ENGINE = 1
};

// ---------------------------------------------------------------------------------------------
// IPusr commands (UserListBlock::nCommand)
enum : uint32_t
{
    LEXA_USR_CREATE     = 0,
    LEXA_USR_ADD        = 2,
    LEXA_USR_DELETE     = 3,
    LEXA_USR_DISCARD    = 4,
    LEXA_USR_START_LIST = 5,
    LEXA_USR_END_LIST   = 6,
    LEXA_USR_NEXT_WORD  = 7
};

// Values the services put into a UserListBlock
enum : uint32_t
{
    LEXA_USR_SIZE_VALUE   = 0x800,      // offsets 12 and 16, before creation
    LEXA_USR_INIT_VALUE   = 1,          // offset 152, before creation
    LEXA_USR_LIST_VALUE_A = 0x75,       // offset 748, when listing starts
    LEXA_USR_LIST_VALUE_B = 0x66        // offset 756, when listing starts
};

// IPusr error numbers (UserListBlock::nError after a result of LEXA_FAILURE)
enum : uint16_t
{
    LEXA_USR_ERR_NOTCREATED = 1,        // the list was never created or already discarded
    LEXA_USR_ERR_BADCOMMAND = 2,
    LEXA_USR_ERR_BADWORD    = 3,        // empty, too long or a negative length
    LEXA_USR_ERR_NOTFOUND   = 4,        // delete of a word that is not in the list
    LEXA_USR_ERR_NOTLISTING = 5,        // next word or end without a started listing
    LEXA_USR_ERR_FULL       = 6,        // the list holds as many words as it can
    LEXA_USR_ERR_END        = 7         // listing: no further word
};

// Longest word of a user list, without its hyphen marks
enum : uint16_t { LEXA_USR_MAX_WORD = 200 };

#pragma pack(push, 4)

struct UserListBlock;

// Hyphen marks of one word, as IPstrip records them and IPinsert puts them back.
// nCount is 0 when the word had no mark (the services test the first 32 bits for that);
// aPos[i] is the position in the stripped word before which mark i stands, ascending.
struct HyphMarks
{
    uint32_t nCount;
    uint16_t aPos[240];
};

// The per-language block of ICspl, 1184 bytes, allocated zero-filled by the services.
struct LangBlock
{
    uint32_t nCommand;              //    0 LEXA_CMD_*
    uint8_t  aReserved4[4];         //    4
    uint8_t  nLanguage;             //    8 engine language
    uint8_t  aReserved9[11];        //    9
    uint32_t nDialect;              //   20 engine dialect mask
    uint32_t nDialect2;             //   24 the same mask again
    char     aSplFolder[128];       //   28 folder of the spelling data file, ends with '/'
    char     aSplFile[129];         //  156 name of the spelling data file
    char     aHypFolder[128];       //  285 folder of the hyphenation data file
    char     aHypFile[131];         //  413 name of the hyphenation data file
    uint32_t nFullMode;             //  544 1 for open and hyphenate, 0 for verify and fetch
    uint8_t  aReserved548[6];       //  548
    uint16_t nStatus;               //  554 LEXA_STATUS_*
    uint16_t nError;                //  556 LEXA_ERR_*
    uint8_t  aReserved558[4];       //  558
    uint8_t  cMarkFF;               //  562 application character 0xFF in the engine set
    uint8_t  aReserved563[65];      //  563
    uint32_t nOpened;               //  628 1, set at open
    uint8_t  bHasFullStop;          //  632 1 when the word to verify contains '.'
    uint8_t  aReserved633[4];       //  633
    char     aLeading[11];          //  637 leading part split off the word
    char     aTrailing[104];        //  648 trailing part split off the word
    uint32_t aHyphMap[2];           //  752 break map of the word
    uint8_t  aReserved760[36];      //  760
    uint16_t nAlternatives;         //  796 number of alternatives, at most 20
    uint8_t  aReserved798[2];       //  798
    char     aAltText[240];         //  800 alternatives, each zero-terminated
    uint16_t aAltOffset[20];        // 1040 offset of each alternative in aAltText
    char     aAltWord[68];          // 1080 alternative spelling (hyphenation)
    uint32_t aAltHyphMap[2];        // 1148 break map of the alternative spelling
    UserListBlock** pActiveDics;    // 1156 null-terminated list of active user lists
#if UINTPTR_MAX == 0xFFFFFFFFu
    uint8_t  aReserved1160[4];      // 1160 (taken by pActiveDics on 64-bit builds)
#endif
    uint16_t nCacheSize;            // 1164 cache the engine may use for this language
    uint8_t  aReserved1166[2];      // 1166
    void*    pEngine;               // 1168 the engine's own state; the services never touch it
#if UINTPTR_MAX == 0xFFFFFFFFu
    uint8_t  aReserved1172[12];     // 1172
#else
    uint8_t  aReserved1176[8];      // 1176
#endif
};

// The per-list block of IPusr, 1124 bytes, allocated zero-filled by the services.
struct UserListBlock
{
    uint32_t  nCommand;             //    0 LEXA_USR_*
    uint8_t   aReserved4[4];        //    4
    uint16_t  nError;               //    8 LEXA_USR_ERR_* after a failure
    uint8_t   aReserved10[2];       //   10
    uint32_t  nSize1;               //   12 LEXA_USR_SIZE_VALUE
    uint32_t  nSize2;               //   16 LEXA_USR_SIZE_VALUE
    uint8_t   aReserved20[4];       //   20
    void*     pEngine;              //   24 the engine's own state; the services never touch it
#if UINTPTR_MAX == 0xFFFFFFFFu
    uint8_t   aReserved28[124];     //   28
#else
    uint8_t   aReserved32[120];     //   32
#endif
    uint32_t  nInit;                //  152 LEXA_USR_INIT_VALUE
    uint8_t   aReserved156[4];      //  156
    uint32_t  nNegative;            //  160 1 when the word added belongs to a negative list
    char      cHyphMark;            //  164 hyphen mark character, set by the engine
    uint8_t   aReserved165[3];      //  165
    uint16_t  nListValue;           //  168 set by the engine, copied to 752 to start a listing
    uint8_t   aReserved170[94];     //  170
    HyphMarks aMarks;               //  264 marks of the word added, deleted or listed
    uint32_t  nListA;               //  748 LEXA_USR_LIST_VALUE_A
    uint16_t  nListCopy;            //  752 copy of nListValue
    uint8_t   aReserved754[2];      //  754
    uint32_t  nListB;               //  756 LEXA_USR_LIST_VALUE_B
    char      aWord[364];           //  760 listed word, zero-terminated, hyphen marks stripped
};

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// The 14 entries, C linkage. The typedefs are what the services cast GetFunction's answer to.
extern "C" {

// Open, close, verify, fetch alternatives, hyphenate, as LangBlock::nCommand says.
uint16_t ICspl(char* pWord, LangBlock* pBlock);
// Create, fill, list and discard a user word list, as UserListBlock::nCommand says.
uint16_t IPusr(char* pWord, int16_t nLen, uint8_t nLanguage, UserListBlock* pBlock);
// Puts the marks back into pDest, which must have room for strlen(pDest) + nCount + 1
// bytes; a listed word with its marks always fits into sizeof(UserListBlock::aWord).
void     IPinsert(char* pDest, HyphMarks* pMarks, char cMark);
// Removes every cMark from pWord in place and records where they stood.
void     IPstrip(char* pWord, HyphMarks* pMarks, char cMark);
// Converts nLen bytes of pSrc into pDst (which may be pSrc) and terminates pDst; direction
// LEXA_CONV_TO_ENGINE or LEXA_CONV_TO_APP; the last argument is 0.
void     SLfchcnv(const char* pSrc, int16_t nLen, char* pDst, uint16_t nDirection, int nZero);

// REapp, REdb, REidxlst, REentlst, REentry, REstrtab, REetpar1, REetpar2 and REmemory, the
// thesaurus entries, are declared with their blocks and constants in lexa_thesaurus.hxx.

typedef uint16_t (*ICsplFn)(char*, LangBlock*);
typedef uint16_t (*IPusrFn)(char*, int16_t, uint8_t, UserListBlock*);
typedef void     (*IPinsertFn)(char*, HyphMarks*, char);
typedef void     (*IPstripFn)(char*, HyphMarks*, char);
typedef void     (*SLfchcnvFn)(const char*, int16_t, char*, uint16_t, int);
typedef RE_BlockEntry REappFn;
typedef RE_BlockEntry REdbFn;
typedef RE_BlockEntry REidxlstFn;
typedef RE_BlockEntry REentlstFn;
typedef RE_BlockEntry REentryFn;
typedef RE_BlockEntry REstrtabFn;
typedef RE_BlockEntry REetpar1Fn;
typedef RE_BlockEntry REetpar2Fn;
typedef RE_MemoryEntry REmemoryFn;

// ---------------------------------------------------------------------------------------------
// The engine journal, an extra entry for tests: while recording is on, every call of ICspl
// and IPusr stores a copy of the block as the caller handed it in, before the engine changed
// it. The journal keeps the last LEXA_JOURNAL_SIZE calls of the process.
enum : uint32_t { LEXA_JOURNAL_SIZE = 256 };

struct LexaJournalEntry
{
    char          aEntry[12];       // "ICspl" or "IPusr"
    char          aWord[368];       // the word argument, zero-terminated, at most 367 bytes
    int16_t       nLen;             // IPusr: length argument
    uint8_t       nLanguage;        // IPusr: language argument
    uint16_t      nResult;          // what the call answered
    LangBlock     aLang;            // ICspl: the block on entry
    UserListBlock aUser;            // IPusr: the block on entry
};

// Recording starts off, or on when the environment variable LEXA_JOURNAL is set to 1 at load.
void     LexaJournalEnable(int bOn);
// Forgets every recorded call.
void     LexaJournalClear(void);
// Number of calls held, at most LEXA_JOURNAL_SIZE.
uint32_t LexaJournalCount(void);
// Copies the call at nIndex (0 the oldest held) and answers 1, or 0 beyond the count.
int      LexaJournalGet(uint32_t nIndex, LexaJournalEntry* pEntry);

typedef void     (*LexaJournalEnableFn)(int);
typedef void     (*LexaJournalClearFn)(void);
typedef uint32_t (*LexaJournalCountFn)(void);
typedef int      (*LexaJournalGetFn)(uint32_t, LexaJournalEntry*);

} // extern "C"

// ---------------------------------------------------------------------------------------------
static_assert(sizeof(HyphMarks) == 484);
static_assert(sizeof(LangBlock) == 1184);
static_assert(sizeof(UserListBlock) == 1124);

static_assert(offsetof(LangBlock, nCommand) == 0);
static_assert(offsetof(LangBlock, nLanguage) == 8);
static_assert(offsetof(LangBlock, nDialect) == 20);
static_assert(offsetof(LangBlock, nDialect2) == 24);
static_assert(offsetof(LangBlock, aSplFolder) == 28);
static_assert(offsetof(LangBlock, aSplFile) == 156);
static_assert(offsetof(LangBlock, aHypFolder) == 285);
static_assert(offsetof(LangBlock, aHypFile) == 413);
static_assert(offsetof(LangBlock, nFullMode) == 544);
static_assert(offsetof(LangBlock, nStatus) == 554);
static_assert(offsetof(LangBlock, nError) == 556);
static_assert(offsetof(LangBlock, cMarkFF) == 562);
static_assert(offsetof(LangBlock, nOpened) == 628);
static_assert(offsetof(LangBlock, bHasFullStop) == 632);
static_assert(offsetof(LangBlock, aLeading) == 637);
static_assert(offsetof(LangBlock, aTrailing) == 648);
static_assert(offsetof(LangBlock, aHyphMap) == 752);
static_assert(offsetof(LangBlock, nAlternatives) == 796);
static_assert(offsetof(LangBlock, aAltText) == 800);
static_assert(offsetof(LangBlock, aAltOffset) == 1040);
static_assert(offsetof(LangBlock, aAltWord) == 1080);
static_assert(offsetof(LangBlock, aAltHyphMap) == 1148);
static_assert(offsetof(LangBlock, pActiveDics) == 1156);
static_assert(offsetof(LangBlock, nCacheSize) == 1164);
static_assert(offsetof(LangBlock, pEngine) == 1168);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(void*) == 4);
#else
static_assert(sizeof(void*) == 8);  // pActiveDics covers 1156..1163, pEngine 1168..1175
#endif

static_assert(offsetof(UserListBlock, nCommand) == 0);
static_assert(offsetof(UserListBlock, nError) == 8);
static_assert(offsetof(UserListBlock, nSize1) == 12);
static_assert(offsetof(UserListBlock, nSize2) == 16);
static_assert(offsetof(UserListBlock, pEngine) == 24);
static_assert(offsetof(UserListBlock, nInit) == 152);
static_assert(offsetof(UserListBlock, nNegative) == 160);
static_assert(offsetof(UserListBlock, cHyphMark) == 164);
static_assert(offsetof(UserListBlock, nListValue) == 168);
static_assert(offsetof(UserListBlock, aMarks) == 264);
static_assert(offsetof(UserListBlock, nListA) == 748);
static_assert(offsetof(UserListBlock, nListCopy) == 752);
static_assert(offsetof(UserListBlock, nListB) == 756);
static_assert(offsetof(UserListBlock, aWord) == 760);

#endif // LEXA_LEXA_HXX
