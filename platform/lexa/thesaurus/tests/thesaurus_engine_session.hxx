// A thesaurus session on the engine's C entries, as a caller drives them, for the tests.
#ifndef LEXA_THESAURUS_ENGINE_SESSION_HXX
#define LEXA_THESAURUS_ENGINE_SESSION_HXX

#include <lexa/lexa.hxx>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The blocks are built from the outside in: application, database block, names, then the open
// itself; the destructor goes the other way. A database won't close while a look-up on it is
// alive, so a ThesLookUp has to be declared after its session and is then destroyed before it. The
// session owns its blocks and names, so hand it on by reference.
struct ThesSession
{
    void* pApp = nullptr;
    RE_db_hdr* pDb = nullptr;
    RE_db_names* pNames = nullptr;
    uint16_t nOpen = RE_RESULT_FAIL;

    ThesSession(const std::string& rFolder, const std::string& rFile, uint16_t nDialect = 0x80)
    {
        // REmemory puts the new block into the slot it is given. The slot has to be null
        // beforehand, as one that holds a block is refused.
        REmemory(&pApp, nullptr, RE_KIND_APP, RE_ACTION_OPEN, 0);
        REapp(pApp, RE_REQUEST_APP, RE_ACTION_OPEN);
        REmemory(reinterpret_cast<void**>(&pDb), pApp, RE_KIND_DB, RE_ACTION_OPEN, 0);
        // The names come zeroed from calloc, so copying at most RE_NAME_TEXT_SIZE - 1 bytes leaves
        // them ended by a 0. The destructor gives them back with free.
        pNames = static_cast<RE_db_names*>(std::calloc(1, sizeof(RE_db_names)));
        pNames->pFolder = static_cast<char*>(std::calloc(1, RE_NAME_TEXT_SIZE));
        pNames->pFile = static_cast<char*>(std::calloc(1, RE_NAME_TEXT_SIZE));
        std::strncpy(pNames->pFolder, rFolder.c_str(), RE_NAME_TEXT_SIZE - 1);
        std::strncpy(pNames->pFile, rFile.c_str(), RE_NAME_TEXT_SIZE - 1);
        pDb->pNames = pNames;
        pDb->nDialect = nDialect;
        // A failed open doesn't stop the constructor; the blocks stay in place, so a test can
        // still read pDb->pStatus for the reason.
        nOpen = REdb(pDb, RE_REQUEST_DB, RE_ACTION_OPEN);
    }

    ~ThesSession()
    {
        // The database goes before its names, because pDb->pNames points at them, and before the
        // application it was made under.
        REdb(pDb, RE_REQUEST_DB, RE_ACTION_CLOSE);
        REmemory(reinterpret_cast<void**>(&pDb), nullptr, RE_KIND_DB, RE_ACTION_CLOSE, 0);
        std::free(pNames->pFolder);
        std::free(pNames->pFile);
        std::free(pNames);
        REapp(pApp, RE_REQUEST_APP, RE_ACTION_CLOSE);
        REmemory(&pApp, nullptr, RE_KIND_APP, RE_ACTION_CLOSE, 0);
    }
};

// One look-up: the entry list and the entry block, freed at the end.
struct ThesLookUp
{
    RE_db_hdr* pDb;
    RE_entlst_hdr* pList = nullptr;
    RE_entry_hdr* pEntry = nullptr;
    RE_parse_hdr* pParser = nullptr;
    char aWord[200] = {};
    uint16_t nResult = RE_RESULT_FAIL;

    // Runs the look-up at once and keeps the answer in nResult. This happens even on a database
    // that failed to open, which is how the tests see such a look-up refused.
    ThesLookUp(RE_db_hdr* pDatabase, const char* pWord, uint8_t nMode = RE_ENTLST_MODE_STEMS)
        : pDb(pDatabase)
    {
        REmemory(reinterpret_cast<void**>(&pList), pDb, RE_KIND_ENTLST, RE_ACTION_OPEN, 0);
        REmemory(reinterpret_cast<void**>(&pEntry), pDb, RE_KIND_ENTRY, RE_ACTION_OPEN, 0);
        // The zeroed buffer keeps its final 0, so a word longer than 199 bytes is cut.
        std::strncpy(aWord, pWord, sizeof(aWord) - 1);
        pList->pWord = aWord;
        pList->nMode = nMode;
        // The serial ties the block to its database; the entry block gets it the same way in
        // OpenEntry.
        pList->nSerial = pDb->nSerial;
        nResult = REentlst(pList, RE_REQUEST_ENTLST, RE_ACTION_OPEN);
        // The word's buffer is shared and reused by the caller.
        std::memset(aWord, 'x', sizeof(aWord) - 1);
    }

    ~ThesLookUp()
    {
        // Only NewParser makes a parser, so there may be none. It goes first, since it holds
        // pointers to the entry's chunk and the list's headwords.
        if (pParser)
            REmemory(reinterpret_cast<void**>(&pParser), pDb, RE_KIND_PARSER, RE_ACTION_CLOSE, 0);
        REmemory(reinterpret_cast<void**>(&pEntry), pDb, RE_KIND_ENTRY, RE_ACTION_CLOSE, 0);
        REmemory(reinterpret_cast<void**>(&pList), pDb, RE_KIND_ENTLST, RE_ACTION_CLOSE, 0);
    }

    std::vector<std::string> Headwords() const
    {
        std::vector<std::string> aTexts;
        for (int i = 0; i < pList->nHeadwords; ++i)
            aTexts.push_back(pList->pHeadwords[i].pText);
        return aTexts;
    }

    // On success pEntry holds the entry's first chunk. nRef has to come from a headword or an
    // overview meaning of the same database; others are refused.
    uint16_t OpenEntry(uint32_t nRef)
    {
        pEntry->nEntryRef = nRef;
        pEntry->nSerial = pDb->nSerial;
        return REentry(pEntry, RE_REQUEST_ENTRY, RE_ACTION_OPEN);
    }

    // Reads the status left by the latest REentry call, so it has to be asked again after each
    // chunk.
    bool LastChunk() const { return pEntry->pStatus->nStatus == RE_STATUS_LASTCHUNK; }

    // Meant for one call per look-up, since the slot must be empty. ParseSingle makes this call
    // itself; for an overview the test makes it and then sets the headwords.
    uint16_t NewParser()
    {
        const uint16_t n = REmemory(reinterpret_cast<void**>(&pParser), pDb, RE_KIND_PARSER, RE_ACTION_OPEN, 0);
        if (n == RE_RESULT_OK)
        {
            pParser->pDb = pDb;
            pParser->pParserData = pList->pParserData;
        }
        return n;
    }

    // The single-list parse of headword nHeadword: every chunk through REetpar1. Answers the
    // number of chunks read, 0 on a failure.
    int ParseSingle(int nHeadword)
    {
        // nHeadword isn't checked, so it has to be below pList->nHeadwords.
        if (NewParser() != RE_RESULT_OK || OpenEntry(pList->pHeadwords[nHeadword].nEntryRef) != RE_RESULT_OK)
            return 0;
        pParser->pHeadwords = &pList->pHeadwords[nHeadword];
        int nChunks = 1;
        pParser->pChunk = pEntry->pChunk;
        // The parser learns from this flag that no more chunks follow, so it is set together with
        // the chunk before each REetpar1.
        pParser->bLastChunk = LastChunk();
        if (REetpar1(pParser, RE_REQUEST_PARSE, RE_ACTION_OPEN) != RE_RESULT_OK)
            return 0;
        // Entry and parser move in step: both start with OPEN and go on with NEXT. An entry of
        // three chunks takes one OPEN and two NEXT calls on each, and the answer is 3.
        while (!LastChunk())
        {
            if (REentry(pEntry, RE_REQUEST_ENTRY, RE_ACTION_NEXT) != RE_RESULT_OK)
                return 0;
            ++nChunks;
            pParser->pChunk = pEntry->pChunk;
            pParser->bLastChunk = LastChunk();
            if (REetpar1(pParser, RE_REQUEST_PARSE, RE_ACTION_NEXT) != RE_RESULT_OK)
                return 0;
        }
        return nChunks;
    }

    // The overview parse's reading of one meaning's synonyms.
    uint16_t ReadMeaning(uint16_t nMeaning)
    {
        // The overview must be open and nMeaning below its nMeanings, as the entry reference is
        // read from the result unchecked.
        const RE_mng_rec* pMeaning = pParser->pResult->ppMeanings[nMeaning];
        uint16_t n = OpenEntry(pMeaning->nEntryRef);
        if (n != RE_RESULT_OK)
            return n;
        pParser->nMeaning = nMeaning;
        pParser->pChunk = pEntry->pChunk;
        pParser->bLastChunk = LastChunk();
        n = REetpar2(pParser, RE_REQUEST_PARSE, RE_ACTION_OPEN);
        // Runs to the last chunk even if the meaning came earlier, since only the parser knows
        // where it is. A failure of either call ends the loop and becomes the answer.
        while (n == RE_RESULT_OK && !LastChunk())
        {
            n = REentry(pEntry, RE_REQUEST_ENTRY, RE_ACTION_NEXT);
            if (n != RE_RESULT_OK)
                break;
            pParser->pChunk = pEntry->pChunk;
            pParser->bLastChunk = LastChunk();
            n = REetpar2(pParser, RE_REQUEST_PARSE, RE_ACTION_NEXT);
        }
        return n;
    }
};

// "word" or "word (annotation)" of each synonym of one meaning.
inline std::vector<std::string> SynonymTexts(const RE_mng_rec* pMeaning)
{
    std::vector<std::string> aTexts;
    for (uint16_t i = 0; i < pMeaning->nSynonyms; ++i)
    {
        const RE_syn_rec* pSynonym = pMeaning->ppSynonyms[i];
        std::string aText = pSynonym->pText;
        // The annotation goes in square brackets, as in "glad [similar term]"; without one the
        // word stands alone.
        if (pSynonym->pAnnotation)
            aText += std::string(" [") + pSynonym->pAnnotation + "]";
        aTexts.push_back(aText);
    }
    return aTexts;
}

#endif
