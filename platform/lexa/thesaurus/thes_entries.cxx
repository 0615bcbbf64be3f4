// The engine's thesaurus entries. Every block is allocated here by REmemory and registered with
// its kind, so that a call with a block of the wrong kind, a freed block or a block of another
// database fails with 8 instead of reading foreign memory.
#include <lexa/lexa.hxx>

#include "thes_database.hxx"
#include "thes_manifest.hxx"
#include "thes_parse_result.hxx"
#include "thes_text.hxx"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
// Blocks come from calloc and go back through free, so no constructor or destructor runs for them.
// They hold plain data alone; anything that needs construction hangs off a pointer. aPublic stands
// first, so the pointer in the caller's slot is also the pointer to the public header.
struct AppBlock
{
    RE_app_hdr aPublic;
    bool bOpen;
    // Allocated database blocks, open or not; FreeBlock refuses the application block until this
    // is back to 0.
    uint32_t nChildren;
};

struct DbBlock
{
    RE_db_hdr aPublic;
    RE_status aStatus;
    AppBlock* pOwner;
    // Owned, and null while the database is closed. Its address doubles as the token that the
    // parsers compare with pParserData.
    ThesDatabase* pData;
    // Counts allocated lists, entries and parsers. Closing an entry or a parser doesn't lower it;
    // freeing its block through REmemory does.
    uint32_t nChildren;
};

// Backs the pointers handed out in the list's header: pHeadwords points into aRecords, and each
// record's pText into aTexts. They hold until the next look-up with this block or until it is
// freed.
struct EntlstState
{
    std::string aWord;
    std::vector<std::string> aTexts;
    std::vector<RE_hw_rec> aRecords;
};

struct EntlstBlock
{
    RE_entlst_hdr aPublic;
    RE_status aStatus;
    DbBlock* pOwner;
    EntlstState* pState;
};

// Holds the entry's chunks and the position in them; the header's pChunk points into
// aChunks[nCurrent].
struct EntryState
{
    std::vector<std::string> aChunks;
    size_t nCurrent = 0;
};

struct EntryBlock
{
    RE_entry_hdr aPublic;
    RE_status aStatus;
    DbBlock* pOwner;
    EntryState* pState;
};

// Marks a parser that is reading no meaning. 0 can't serve, since it is the index of the first
// meaning.
constexpr uint16_t NO_MEANING = 0xFFFF;
// The longest word looked up: what the callers' shared 200-byte buffer holds.
constexpr size_t MAX_WORD = 199;

struct ParserBlock
{
    RE_parse_hdr aPublic;
    DbBlock* pOwner;
    // Owned. The header's pResult points at this object's header, so whoever replaces or deletes
    // it must update that pointer too.
    ThesParseResult* pResult;
    uint16_t nReading;     // overview: the meaning whose synonyms are being read
    uint16_t nChunk;       // overview: chunks of that meaning's entry seen so far
};

// Guards the registry map alone. It is released before a block's contents are touched, so callers
// must keep calls on the same block from overlapping.
std::mutex& RegistryMutex()
{
    static std::mutex aMutex;
    return aMutex;
}

std::unordered_map<void*, int16_t>& Registry()
{
    static std::unordered_map<void*, int16_t> aBlocks;
    return aBlocks;
}

// The pointer serves only as a map key here and isn't dereferenced, so any address may be asked
// about, null included.
bool IsBlock(void* p, int16_t nKind)
{
    if (!p)
        return false;
    std::lock_guard<std::mutex> aLock(RegistryMutex());
    auto it = Registry().find(p);
    return it != Registry().end() && it->second == nKind;
}

void Register(void* p, int16_t nKind)
{
    std::lock_guard<std::mutex> aLock(RegistryMutex());
    Registry()[p] = nKind;
}

void Unregister(void* p)
{
    std::lock_guard<std::mutex> aLock(RegistryMutex());
    Registry().erase(p);
}

// The one way from a caller's void* to a typed block. The cast holds because AllocateBlock
// registers each block under the kind that matches its struct.
template <class T> T* As(void* p, int16_t nKind)
{
    return IsBlock(p, nKind) ? static_cast<T*>(p) : nullptr;
}

// Returns the result it stores, so that a caller can fill in the status and leave in one
// statement.
uint16_t Answer(RE_status* pStatus, uint16_t nResult, uint16_t nStatus, uint16_t nError)
{
    if (pStatus)
    {
        pStatus->nResult = nResult;
        pStatus->nStatus = nStatus;
        pStatus->nError = nError;
    }
    return nResult;
}

uint16_t Fail(RE_status* pStatus, uint16_t nError)
{
    return Answer(pStatus, RE_RESULT_FAIL, RE_STATUS_NONE, nError);
}

// Serials run from 1 to 65535 and then start at 1 again. 0 is skipped because REdb gives it to a
// closed database.
uint16_t NextSerial()
{
    static uint16_t nSerial = 0;
    ++nSerial;
    if (nSerial == 0)
        nSerial = 1;
    return nSerial;
}

// A child block may only be used with the open database it was allocated for.
bool DbReady(DbBlock* pDb, uint16_t nSerial)
{
    // The serial alone isn't enough: a zero-filled child and a closed database both carry 0, and
    // only the test of pData tells that case apart.
    return pDb && pDb->pData && pDb->aPublic.nSerial == nSerial;
}

// Reads up to the first NUL or nSize bytes, whichever comes first, so a field filled to its end
// needs no terminator. Null gives an empty text.
std::string FixedText(const char* p, size_t nSize)
{
    return p ? std::string(p, strnlen(p, nSize)) : std::string();
}

// T must be valid with all its bytes zero, because no constructor runs. Null when memory runs out;
// FreeBlock releases the block with std::free.
template <class T> T* Allocate()
{
    // The public parts are what the caller reads: zero-filled, like the rest.
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// The owner is checked first, then the block is allocated, linked, counted and registered. The
// slot is written last, so a failure leaves it as it was. An application block has no owner, and
// pOwner is ignored for it.
uint16_t AllocateBlock(void** ppSlot, void* pOwner, int16_t nKind)
{
    void* pBlock = nullptr;
    switch (nKind)
    {
    case RE_KIND_APP:
    {
        AppBlock* p = Allocate<AppBlock>();
        pBlock = p;
        break;
    }
    case RE_KIND_DB:
    {
        AppBlock* pApp = As<AppBlock>(pOwner, RE_KIND_APP);
        if (!pApp)
            return RE_RESULT_FAIL;
        DbBlock* p = Allocate<DbBlock>();
        if (!p)
            return RE_RESULT_FAIL;
        p->pOwner = pApp;
        // The status lives in the private part; the caller reaches it through this pointer in the
        // header.
        p->aPublic.pStatus = &p->aStatus;
        ++pApp->nChildren;
        pBlock = p;
        break;
    }
    case RE_KIND_ENTLST:
    case RE_KIND_ENTRY:
    case RE_KIND_PARSER:
    {
        DbBlock* pDb = As<DbBlock>(pOwner, RE_KIND_DB);
        if (!pDb)
            return RE_RESULT_FAIL;
        if (nKind == RE_KIND_ENTLST)
        {
            EntlstBlock* p = Allocate<EntlstBlock>();
            if (!p)
                return RE_RESULT_FAIL;
            p->pOwner = pDb;
            p->pState = new EntlstState;
            p->aPublic.pStatus = &p->aStatus;
            pBlock = p;
        }
        else if (nKind == RE_KIND_ENTRY)
        {
            EntryBlock* p = Allocate<EntryBlock>();
            if (!p)
                return RE_RESULT_FAIL;
            p->pOwner = pDb;
            p->pState = new EntryState;
            p->aPublic.pStatus = &p->aStatus;
            pBlock = p;
        }
        else
        {
            ParserBlock* p = Allocate<ParserBlock>();
            if (!p)
                return RE_RESULT_FAIL;
            p->pOwner = pDb;
            // The zero from calloc would mean that meaning 0 is being read.
            p->nReading = NO_MEANING;
            pBlock = p;
        }
        // Counted only once the block exists; a failed allocation has returned before this and
        // must not hold the database back.
        ++pDb->nChildren;
        break;
    }
    default:
        return RE_RESULT_FAIL;
    }
    // Catches a failed application block; the other kinds have already returned on null.
    if (!pBlock)
        return RE_RESULT_FAIL;
    Register(pBlock, nKind);
    *ppSlot = pBlock;
    return RE_RESULT_OK;
}

// On failure both block and slot stay as they are, so the caller can free the children and try
// again. A null or unregistered pointer fails too.
uint16_t FreeBlock(void** ppSlot, int16_t nKind)
{
    void* pBlock = *ppSlot;
    if (!IsBlock(pBlock, nKind))
        return RE_RESULT_FAIL;
    switch (nKind)
    {
    case RE_KIND_APP:
    {
        AppBlock* p = static_cast<AppBlock*>(pBlock);
        // Its databases point at it: they go first.
        if (p->nChildren)
            return RE_RESULT_FAIL;
        break;
    }
    case RE_KIND_DB:
    {
        DbBlock* p = static_cast<DbBlock*>(pBlock);
        // Entry lists, entries and parsers of a look-up point at it: they go first.
        if (p->nChildren)
            return Fail(&p->aStatus, RE_ERR_SEQUENCE);
        // A database may be freed without being closed first; after a close pData is null and the
        // delete does nothing.
        delete p->pData;
        --p->pOwner->nChildren;
        break;
    }
    case RE_KIND_ENTLST:
    {
        EntlstBlock* p = static_cast<EntlstBlock*>(pBlock);
        delete p->pState;
        --p->pOwner->nChildren;
        break;
    }
    case RE_KIND_ENTRY:
    {
        EntryBlock* p = static_cast<EntryBlock*>(pBlock);
        delete p->pState;
        --p->pOwner->nChildren;
        break;
    }
    case RE_KIND_PARSER:
    {
        ParserBlock* p = static_cast<ParserBlock*>(pBlock);
        delete p->pResult;
        --p->pOwner->nChildren;
        break;
    }
    default:
        return RE_RESULT_FAIL;
    }
    // Must come before the free: afterwards another thread could be given the same address and
    // register it, and this call would erase the new block's record.
    Unregister(pBlock);
    std::free(pBlock);
    *ppSlot = nullptr;
    return RE_RESULT_OK;
}

// Needs nCurrent to be a valid index. With two chunks, index 0 gives 0 + 1 >= 2, false, so more
// follows; index 1 gives 2 >= 2 and reports RE_STATUS_LASTCHUNK.
void SetChunk(EntryBlock* pEntry)
{
    EntryState& rState = *pEntry->pState;
    pEntry->aPublic.pChunk = rState.aChunks[rState.nCurrent].data();
    const bool bLast = rState.nCurrent + 1 >= rState.aChunks.size();
    Answer(&pEntry->aStatus, RE_RESULT_OK, bLast ? RE_STATUS_LASTCHUNK : RE_STATUS_NONE, RE_ERR_NONE);
}

// The meaning's text comes first, then each synonym behind a bar: "(noun) house" with "home" and
// "dwelling" becomes "(noun) house|home|dwelling" before the conversion. The parsers rely on that
// order when they take field 0 as the text.
std::string JoinChunk(const ThesMeaning& rMeaning)
{
    std::string aChunk = rMeaning.aText;
    for (const std::string& rSynonym : rMeaning.aSynonyms)
        aChunk += "|" + rSynonym;
    return ThesText::Latin1ToEngine(aChunk);
}

// A chunk's synonyms, without its leading meaning text.
std::vector<std::string> ChunkSynonyms(const char* pChunk)
{
    // Counts on SplitChunk giving at least one field even for an empty text; the erase below needs
    // it.
    std::vector<std::string> aFields = SplitChunk(pChunk ? pChunk : "");
    aFields.erase(aFields.begin());
    return aFields;
}
}

extern "C" {

// Allocates or frees a block, depending on nAction. The slot must be null for an open, and is set
// to null again by a successful close. The last argument is not used.
uint16_t REmemory(void** ppSlot, void* pOwner, int16_t nKind, int16_t nAction, int32_t)
{
    if (!ppSlot)
        return RE_RESULT_FAIL;
    if (nAction == RE_ACTION_OPEN)
    {
        // A slot that still holds a block would lose it.
        if (*ppSlot)
            return RE_RESULT_FAIL;
        return AllocateBlock(ppSlot, pOwner, nKind);
    }
    if (nAction == RE_ACTION_CLOSE)
        return FreeBlock(ppSlot, nKind);
    return RE_RESULT_FAIL;
}

// The flag only decides whether REdb may open a database; closing the application leaves open
// databases open. The block has no status, so the return value is the only answer.
uint16_t REapp(void* pBlock, int16_t nRequest, int16_t nAction)
{
    AppBlock* pApp = As<AppBlock>(pBlock, RE_KIND_APP);
    if (!pApp || nRequest != RE_REQUEST_APP)
        return RE_RESULT_FAIL;
    if (nAction == RE_ACTION_OPEN)
        pApp->bOpen = true;
    else if (nAction == RE_ACTION_CLOSE)
        pApp->bOpen = false;
    else
        return RE_RESULT_FAIL;
    return RE_RESULT_OK;
}

uint16_t REdb(void* pBlock, int16_t nRequest, int16_t nAction)
{
    DbBlock* pDb = As<DbBlock>(pBlock, RE_KIND_DB);
    if (!pDb)
        return RE_RESULT_FAIL;
    if (nRequest != RE_REQUEST_DB)
        return Fail(&pDb->aStatus, RE_ERR_BADREQUEST);
    if (nAction == RE_ACTION_OPEN)
    {
        if (!pDb->pOwner->bOpen)
            return Fail(&pDb->aStatus, RE_ERR_SEQUENCE);
        const RE_db_names* pNames = pDb->aPublic.pNames;
        if (!pNames)
            return Fail(&pDb->aStatus, RE_ERR_NODATA);
        // The two parts are joined without a separator, so the folder must end in its own:
        // "/data/" and "thes" give "/data/thes".
        const std::string aPath = FixedText(pNames->pFolder, RE_NAME_TEXT_SIZE)
                                  + FixedText(pNames->pFile, RE_NAME_TEXT_SIZE);
        ThesManifest aManifest;
        // Paths pass through as the bytes they are, like the spelling data paths.
        if (!aManifest.Read(aPath, pDb->aPublic.nDialect))
            return Fail(&pDb->aStatus, RE_ERR_NODATA);
        // Opened beside the current data, which is replaced only on success: a failed reopen
        // leaves the earlier database and its serial in use.
        std::unique_ptr<ThesDatabase> pData = ThesDatabase::Open(aManifest);
        if (!pData)
            return Fail(&pDb->aStatus, RE_ERR_NODATA);
        delete pDb->pData;
        pDb->pData = pData.release();
        pDb->aPublic.nFormat = RE_DB_FORMAT_STEMS;
        // Entry references belong to one ThesDatabase object. The new serial makes lists and
        // entries that still carry the earlier one fail with RE_ERR_BADBLOCK.
        pDb->aPublic.nSerial = NextSerial();
        return Answer(&pDb->aStatus, RE_RESULT_OK, RE_STATUS_NONE, RE_ERR_NONE);
    }
    if (nAction == RE_ACTION_CLOSE)
    {
        // The children must be freed, not just closed, because nChildren counts allocated blocks.
        if (pDb->nChildren)
            return Fail(&pDb->aStatus, RE_ERR_SEQUENCE);
        delete pDb->pData;
        pDb->pData = nullptr;
        pDb->aPublic.nSerial = 0;
        return Answer(&pDb->aStatus, RE_RESULT_OK, RE_STATUS_NONE, RE_ERR_NONE);
    }
    return Fail(&pDb->aStatus, RE_ERR_BADREQUEST);
}

uint16_t REentlst(void* pBlock, int16_t nRequest, int16_t nAction)
{
    EntlstBlock* pList = As<EntlstBlock>(pBlock, RE_KIND_ENTLST);
    if (!pList)
        return RE_RESULT_FAIL;
    // Opening is the only action; a list's results go with the next look-up or with the block.
    if (nRequest != RE_REQUEST_ENTLST || nAction != RE_ACTION_OPEN)
        return Fail(&pList->aStatus, RE_ERR_BADREQUEST);
    if (!DbReady(pList->pOwner, pList->aPublic.nSerial))
        return Fail(&pList->aStatus, RE_ERR_BADBLOCK);

    EntlstState& rState = *pList->pState;
    // Emptied before anything can fail, so that a warning below leaves a count of 0 and no pointer
    // to earlier headwords.
    rState.aRecords.clear();
    rState.aTexts.clear();
    pList->aPublic.nHeadwords = 0;
    pList->aPublic.pHeadwords = nullptr;
    // REetpar1 and REetpar2 accept a parser for reading only when its pParserData equals this
    // pointer.
    pList->aPublic.pParserData = pList->pOwner->pData;

    // The caller's word usually sits in a shared buffer that it reuses: keep a copy.
    rState.aWord = ThesText::EngineToLatin1(FixedText(pList->aPublic.pWord, MAX_WORD + 1));
    // The read above takes up to 200 bytes, one more than allowed, so that an overlong word can be
    // noticed instead of being cut to fit. The length is checked after the conversion.
    if (rState.aWord.empty() || rState.aWord.size() > MAX_WORD)
        return Answer(&pList->aStatus, RE_RESULT_WARNING, RE_STATUS_BADWORD, RE_ERR_NONE);

    const bool bStems = pList->aPublic.nMode == RE_ENTLST_MODE_STEMS;
    bool bExact = false;
    const std::vector<ThesHeadword> aFound = pList->pOwner->pData->FindHeadwords(rState.aWord, bStems, bExact);
    if (aFound.empty())
        return Answer(&pList->aStatus, RE_RESULT_WARNING, RE_STATUS_NOMATCH, RE_ERR_NONE);

    for (const ThesHeadword& rHeadword : aFound)
    {
        // nHeadwords is a signed 16-bit count: 0x7FFF is the most it can hold.
        if (rState.aRecords.size() >= 0x7FFF)
            break;
        rState.aTexts.push_back(ThesText::Latin1ToEngine(rHeadword.aText));
        RE_hw_rec aRecord{};
        aRecord.nEntryRef = rHeadword.nEntryRef;
        rState.aRecords.push_back(aRecord);
    }
    // The pointers are set in a second pass because push_back may move the strings, and a short
    // string keeps its characters inside the object. Taken in the first loop, they could dangle.
    for (size_t i = 0; i < rState.aRecords.size(); ++i)
        rState.aRecords[i].pText = rState.aTexts[i].data();
    pList->aPublic.nHeadwords = static_cast<int16_t>(rState.aRecords.size());
    pList->aPublic.pHeadwords = rState.aRecords.data();
    // Headwords found only through stems are another word than the one asked for: say so.
    if (!bExact)
        return Answer(&pList->aStatus, RE_RESULT_WARNING, RE_STATUS_STEMSONLY, RE_ERR_NONE);
    return Answer(&pList->aStatus, RE_RESULT_OK, RE_STATUS_NONE, RE_ERR_NONE);
}

uint16_t REentry(void* pBlock, int16_t nRequest, int16_t nAction)
{
    EntryBlock* pEntry = As<EntryBlock>(pBlock, RE_KIND_ENTRY);
    if (!pEntry)
        return RE_RESULT_FAIL;
    if (nRequest != RE_REQUEST_ENTRY)
        return Fail(&pEntry->aStatus, RE_ERR_BADREQUEST);
    if (!DbReady(pEntry->pOwner, pEntry->aPublic.nSerial))
        return Fail(&pEntry->aStatus, RE_ERR_BADBLOCK);
    EntryState& rState = *pEntry->pState;

    if (nAction == RE_ACTION_OPEN)
    {
        std::vector<ThesMeaning> aMeanings;
        // pChunk points into these strings, so it is reset along with them, before the reference
        // is checked.
        rState.aChunks.clear();
        rState.nCurrent = 0;
        pEntry->aPublic.pChunk = nullptr;
        if (!pEntry->pOwner->pData->GetMeanings(pEntry->aPublic.nEntryRef, aMeanings))
            return Fail(&pEntry->aStatus, RE_ERR_BADREF);
        // One meaning a chunk: the caller reads an entry as the stream of chunks it is.
        for (const ThesMeaning& rMeaning : aMeanings)
            rState.aChunks.push_back(JoinChunk(rMeaning));
        // A known reference without meanings still gives one empty chunk; SetChunk needs an
        // element at index 0.
        if (rState.aChunks.empty())
            rState.aChunks.emplace_back();
        SetChunk(pEntry);
        return RE_RESULT_OK;
    }
    if (nAction == RE_ACTION_NEXT)
    {
        // Stepping past the last chunk fails and leaves pChunk on the chunk it showed.
        if (rState.aChunks.empty() || rState.nCurrent + 1 >= rState.aChunks.size())
            return Fail(&pEntry->aStatus, RE_ERR_SEQUENCE);
        ++rState.nCurrent;
        SetChunk(pEntry);
        return RE_RESULT_OK;
    }
    if (nAction == RE_ACTION_CLOSE)
    {
        rState.aChunks.clear();
        rState.nCurrent = 0;
        pEntry->aPublic.pChunk = nullptr;
        return Answer(&pEntry->aStatus, RE_RESULT_OK, RE_STATUS_NONE, RE_ERR_NONE);
    }
    return Fail(&pEntry->aStatus, RE_ERR_BADREQUEST);
}

// Builds a result from the chunks of one entry: RE_ACTION_OPEN starts it with the first chunk and
// each RE_ACTION_NEXT adds one more as a new meaning, synonyms included. Parsers have no status,
// so failures show in the return value alone.
uint16_t REetpar1(void* pBlock, int16_t nRequest, int16_t nAction)
{
    ParserBlock* pParser = As<ParserBlock>(pBlock, RE_KIND_PARSER);
    if (!pParser || nRequest != RE_REQUEST_PARSE)
        return RE_RESULT_FAIL;
    RE_parse_hdr& rPublic = pParser->aPublic;
    // Handled before the database checks, so a result can be dropped even when the header no
    // longer matches the database.
    if (nAction == RE_ACTION_CLOSE)
    {
        delete pParser->pResult;
        pParser->pResult = nullptr;
        rPublic.pResult = nullptr;
        return RE_RESULT_OK;
    }
    if (rPublic.pDb != &pParser->pOwner->aPublic || !pParser->pOwner->pData
        || rPublic.pParserData != pParser->pOwner->pData || !rPublic.pHeadwords)
        return RE_RESULT_FAIL;
    if (nAction == RE_ACTION_OPEN)
    {
        delete pParser->pResult;
        pParser->pResult = new ThesParseResult;
        rPublic.pResult = pParser->pResult->GetHeader();
    }
    else if (nAction != RE_ACTION_NEXT || !pParser->pResult)
        return RE_RESULT_FAIL;

    ThesParseResult& rResult = *pParser->pResult;
    std::vector<std::string> aFields = SplitChunk(rPublic.pChunk ? rPublic.pChunk : "");
    // All chunks come from the same entry, so the count so far is the new meaning's place in it:
    // with two meanings present, the third chunk gets 2.
    const uint16_t nLocal = rResult.GetCount();
    if (!rResult.AddMeaning(aFields[0], rPublic.pHeadwords->nEntryRef, nLocal))
        return RE_RESULT_FAIL;
    aFields.erase(aFields.begin());
    // The count has grown by the meaning just added, so count - 1 is its index.
    rResult.AddSynonyms(static_cast<uint16_t>(rResult.GetCount() - 1), aFields);
    return RE_RESULT_OK;
}

// Works in two stages. RE_REQUEST_OVERVIEW lists the meanings of all given headwords straight from
// the database, without synonyms. RE_REQUEST_PARSE then fills in the synonyms of one of them from
// its entry's chunks, which must be passed in order from the first.
uint16_t REetpar2(void* pBlock, int16_t nRequest, int16_t nAction)
{
    ParserBlock* pParser = As<ParserBlock>(pBlock, RE_KIND_PARSER);
    if (!pParser)
        return RE_RESULT_FAIL;
    RE_parse_hdr& rPublic = pParser->aPublic;

    if (nRequest == RE_REQUEST_OVERVIEW)
    {
        if (nAction == RE_ACTION_CLOSE)
        {
            delete pParser->pResult;
            pParser->pResult = nullptr;
            rPublic.pResult = nullptr;
            pParser->nReading = NO_MEANING;
            return RE_RESULT_OK;
        }
        if (nAction != RE_ACTION_OPEN)
            return RE_RESULT_FAIL;
        DbBlock* pDb = pParser->pOwner;
        if (rPublic.pDb != &pDb->aPublic || !pDb->pData || rPublic.pParserData != pDb->pData
            || (rPublic.nHeadwords && !rPublic.pHeadwords))
            return RE_RESULT_FAIL;
        // Built apart from the current result, so a bad reference halfway through leaves the
        // earlier one in place.
        auto pResult = std::make_unique<ThesParseResult>();
        for (uint16_t i = 0; i < rPublic.nHeadwords; ++i)
        {
            std::vector<ThesMeaning> aMeanings;
            const uint32_t nRef = rPublic.pHeadwords[i].nEntryRef;
            if (!pDb->pData->GetMeanings(nRef, aMeanings))
                return RE_RESULT_FAIL;
            // The place within the entry is stored in 16 bits, and the bound keeps the cast from
            // wrapping. A refused meaning ends only this headword's loop; what was added before
            // stays.
            for (size_t k = 0; k < aMeanings.size() && k < 0xFFFF; ++k)
                if (!pResult->AddMeaning(ThesText::Latin1ToEngine(aMeanings[k].aText), nRef, static_cast<uint16_t>(k)))
                    break;
        }
        delete pParser->pResult;
        pParser->pResult = pResult.release();
        rPublic.pResult = pParser->pResult->GetHeader();
        // The old index belonged to the result just deleted.
        pParser->nReading = NO_MEANING;
        return RE_RESULT_OK;
    }

    if (nRequest != RE_REQUEST_PARSE || !pParser->pResult)
        return RE_RESULT_FAIL;
    ThesParseResult& rResult = *pParser->pResult;
    if (nAction == RE_ACTION_CLOSE)
    {
        // Clears the meaning the header names at this moment, which need not be the one in
        // nReading.
        if (rPublic.nMeaning < rResult.GetCount())
            rResult.ClearSynonyms(rPublic.nMeaning);
        pParser->nReading = NO_MEANING;
        return RE_RESULT_OK;
    }
    if (nAction == RE_ACTION_OPEN)
    {
        if (rPublic.nMeaning >= rResult.GetCount())
            return RE_RESULT_FAIL;
        // Kept here so that later chunks go to the same meaning even if the caller changes
        // nMeaning in between.
        pParser->nReading = rPublic.nMeaning;
        // Counts calls, not contents. For a meaning at place 2 of its entry, the open brings chunk
        // 0 and two nexts bring 1 and 2; only the last adds synonyms.
        pParser->nChunk = 0;
        // Reading a meaning a second time would otherwise add its synonyms to those already there.
        rResult.ClearSynonyms(pParser->nReading);
        // Only the meaning read has synonyms to show: it is the one to show first.
        rResult.SetFirstMeaning(pParser->nReading);
    }
    else if (nAction == RE_ACTION_NEXT && pParser->nReading != NO_MEANING)
        ++pParser->nChunk;
    else
        return RE_RESULT_FAIL;
    // The meaning's entry holds all meanings of its headword, one a chunk: take its own.
    if (pParser->nChunk == rResult.GetLocal(pParser->nReading))
        rResult.AddSynonyms(pParser->nReading, ChunkSynonyms(rPublic.pChunk));
    // Chunks of the entry's other meanings are passed over with RE_RESULT_OK too, so the caller
    // can feed the whole entry without knowing which one counts.
    return RE_RESULT_OK;
}

// Fails for whatever is asked and touches none of its arguments, so no block's status changes.
uint16_t REidxlst(void*, int16_t, int16_t)
{
    return RE_RESULT_FAIL;
}

// Answers as REidxlst does.
uint16_t REstrtab(void*, int16_t, int16_t)
{
    return RE_RESULT_FAIL;
}

} // extern "C"
