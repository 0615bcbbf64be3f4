/*
 * Looks up a word in the engine's thesaurus and turns the engine's records into lists of entries,
 * meanings and synonyms. A look-up strips the word, has the engine list its headwords and then
 * parses: one path reads a headword's whole entry, the other an overview of meanings whose
 * synonyms are fetched one meaning at a time. Steps pass their outcome on in nResult and nError,
 * so a later step tests what an earlier one left. The engine's blocks hang on pRE and are released
 * in the order parser, entry, entry list, database.
 */
#include <lingu/thesaurus.hxx>

#include <lingu/hmimpl.hxx>
#include <lingu/lingubase.hxx>
#include <lingu/spellcheck.hxx>

#include <cstdlib>
#include <cstring>

namespace
{
// Shared by all Thesaurus objects and by both directions of conversion: a pointer to it is good
// only until the next conversion, and two threads can't convert at once.
char aThesBuffer[THES_BUFFER_SIZE];

// One byte is left for the terminating zero. Lengths up to this value are cast to int16_t, so
// THES_BUFFER_SIZE may not exceed 32768.
constexpr uint16_t THES_MAX_TEXT = THES_BUFFER_SIZE - 1;

// Fills the shared buffer from engine text and converts it to the application's set.
char* FromEngine(const char* pText, HMImpl* pBinding)
{
    // A null text counts as empty, and a longer one is cut at THES_MAX_TEXT. The zero is set
    // before the conversion, so the text is complete even without pSLfchcnv.
    const size_t nLen = pText ? strnlen(pText, THES_MAX_TEXT) : 0;
    std::memcpy(aThesBuffer, pText ? pText : "", nLen);
    aThesBuffer[nLen] = '\0';
    if (pBinding && pBinding->pSLfchcnv)
        pBinding->pSLfchcnv(aThesBuffer, static_cast<int16_t>(nLen), aThesBuffer, LEXA_CONV_TO_APP, 0);
    return aThesBuffer;
}

void Append(QelStrings& rList, const char* pText)
{
    rList.Insert(new String(pText), rList.Count());
}

void Clear(QelStrings& rList)
{
    rList.DeleteAndDestroy(0, rList.Count());
}

bool IsLastChunk(const RE_entry_hdr* pEntry)
{
    return pEntry->pStatus && pEntry->pStatus->nStatus == RE_STATUS_LASTCHUNK;
}

// The name record's texts: false when the text doesn't fit, which would cut or overrun them.
bool CopyName(char* pField, const String& rText)
{
    // Equal length is refused too, because the terminating zero needs the last byte.
    if (rText.Len() >= RE_NAME_TEXT_SIZE)
        return false;
    std::memcpy(pField, rText.GetStr(), rText.Len());
    pField[rText.Len()] = '\0';
    return true;
}

void FreeNames(RE_db_names* pNames)
{
    if (!pNames)
        return;
    std::free(pNames->pFolder);
    std::free(pNames->pFile);
    std::free(pNames);
}
}

char* ConvertToThesBuffer(const String& rText, uint16_t nDirection, HMImpl* pBinding)
{
    const uint16_t nLen = rText.Len() > THES_MAX_TEXT ? THES_MAX_TEXT : rText.Len();
    std::memcpy(aThesBuffer, rText.GetStr(), nLen);
    aThesBuffer[nLen] = '\0';
    if (pBinding && pBinding->pSLfchcnv)
        pBinding->pSLfchcnv(aThesBuffer, static_cast<int16_t>(nLen), aThesBuffer, nDirection, 0);
    return aThesBuffer;
}

// Chooses the parse path: an overview for these four languages, one entry at a time for the
// others. Parse and TermParser both ask it, so its answer must not change while a parser block is
// open, or the block would be closed with the wrong request.
bool Thesaurus::UsesOverview(uint16_t nLanguage)
{
    return nLanguage == 0x0409 || nLanguage == 0x0809 || nLanguage == 0x0C09 || nLanguage == 0x040B;
}

// The base has to outlive this object, because GetHM goes through it up to the destructor. A
// database that can't be opened doesn't stop construction; it shows in nResult and nError.
Thesaurus::Thesaurus(LinguBase* pLinguBase)
    : aDataFolder(pLinguBase->GetDataFolder()),
      aEntries(1, 1),
      aMeanings(1, 1),
      aSynonyms(1, 1),
      pBase(pLinguBase),
      pRE(new REImpl),
      nLanguage(pLinguBase->GetActualLanguage())
{
    pBase->InitAppSession();
    OpenDB(nLanguage);
}

Thesaurus::~Thesaurus()
{
    // A look-up's blocks belong to the database: they go before it closes.
    EndLookUp();
    TermDB();
    delete pRE;
}

HMImpl* Thesaurus::GetHM() const
{
    return pBase->GetImpl()->GetHM();
}

RE_syn_hdr* Thesaurus::GetParseResult() const
{
    return pRE->pParser ? pRE->pParser->pResult : nullptr;
}

// Gives 0 for a missing list or a negative count; a bare cast would turn -1 into 65535. A count
// above 0 also proves that pEntLst and pHeadwords aren't null, which PrepareType1 relies on.
uint16_t Thesaurus::GetHeadwordCount() const
{
    const RE_entlst_hdr* pList = pRE->pEntLst;
    if (!pList || !pList->pHeadwords || pList->nHeadwords <= 0)
        return 0;
    return static_cast<uint16_t>(pList->nHeadwords);
}

void Thesaurus::OpenDB(uint16_t nLang)
{
    HMImpl* pHM = GetHM();
    nResult = pHM->pREmemory ? pHM->pREmemory(reinterpret_cast<void**>(&pRE->pDb), pBase->GetAppIO(),
                                               RE_KIND_DB, RE_ACTION_OPEN, 0)
                             : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL || !pRE->pDb)
    {
        nResult = RE_RESULT_FAIL;
        nError = THES_ERR_NOBLOCK;
        return;
    }

    const LanguageTable* pRow = GetHMNames(nLang);
    if (!pRow)
    {
        nResult = RE_RESULT_FAIL;
        nError = THES_ERR_NOLANGUAGE;
        return;
    }

    RE_db_names* pNames = static_cast<RE_db_names*>(std::calloc(1, sizeof(RE_db_names)));
    if (pNames)
    {
        pNames->pFolder = static_cast<char*>(std::calloc(1, RE_NAME_TEXT_SIZE));
        pNames->pFile = static_cast<char*>(std::calloc(1, RE_NAME_TEXT_SIZE));
    }
    if (!pNames || !pNames->pFolder || !pNames->pFile)
    {
        FreeNames(pNames);
        nResult = RE_RESULT_FAIL;
        nError = THES_ERR_NOBLOCK;
        return;
    }
    // From here on the names hang on the database block, so the failures below return without
    // freeing them and leave that to TermDB.
    FreeNames(pRE->pDb->pNames);
    pRE->pDb->pNames = pNames;

    String aFolder = aDataFolder.GetFull();
    if (aFolder.Len())
        aFolder += DirEntry::GetAccessDelimiter();
    // A folder that doesn't fit would name another file: the database can't be opened there.
    if (!CopyName(pNames->pFolder, aFolder) || !CopyName(pNames->pFile, String(pRow->pTheFile)))
    {
        nResult = RE_RESULT_FAIL;
        nError = RE_ERR_NODATA;
        return;
    }
    pRE->pDb->nDialect = pRow->nDialect;

    nResult = pHM->pREdb ? pHM->pREdb(pRE->pDb, RE_REQUEST_DB, RE_ACTION_OPEN) : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL && pRE->pDb->pStatus)
        nError = pRE->pDb->pStatus->nError;
}

void Thesaurus::TermDB()
{
    if (!pRE->pDb)
        return;
    HMImpl* pHM = GetHM();
    nResult = pHM->pREdb ? pHM->pREdb(pRE->pDb, RE_REQUEST_DB, RE_ACTION_CLOSE) : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL && pRE->pDb->pStatus)
        nError = pRE->pDb->pStatus->nError;
    // Kept aside because the next call releases the block that holds this pointer.
    RE_db_names* pNames = pRE->pDb->pNames;
    nResult = pHM->pREmemory ? pHM->pREmemory(reinterpret_cast<void**>(&pRE->pDb), nullptr, RE_KIND_DB,
                                               RE_ACTION_CLOSE, 0)
                             : RE_RESULT_FAIL;
    // The name record was made here; the engine reads it only while opening.
    FreeNames(pNames);
    pRE->pDb = nullptr;
}

void Thesaurus::SetLanguage(uint16_t nLang)
{
    // The running look-up's blocks belong to the database about to close.
    EndLookUp();
    // Changed only after EndLookUp, because TermParser picks the closing call by nLanguage: on the
    // way from 0x0407 to 0x0409 the old result still has to be closed by pREetpar1.
    nLanguage = nLang;
    TermDB();
    OpenDB(nLanguage);
    if (nResult == RE_RESULT_FAIL)
        pBase->SetLangError(nLang);
}

// True means that headwords were found and Parse was called; a failure inside Parse shows only in
// nResult. The old result is cleared first, so an earlier error doesn't block a new look-up, but a
// failure to close the old blocks does.
bool Thesaurus::LookUp(const String& rWord)
{
    aCore = CustomStrip(rWord, aLeading, aTrailing);
    const uint16_t nStar = aCore.Search('*');
    if (nStar != STRING_NOTFOUND)
        aCore = aCore.Copy(0, nStar);

    nResult = 0;
    nError = 0;
    nListStatus = 0;

    TermParser();
    TermEntryList();
    if (nResult == RE_RESULT_FAIL)
        return false;

    InitEntryList(aCore);
    if (nResult == RE_RESULT_FAIL)
        return false;
    // A warning can still come with headwords. A word found only through its stem,
    // RE_STATUS_STEMSONLY, goes on to Parse, while no match and a bad word end here.
    if (nResult == RE_RESULT_WARNING)
    {
        if (!pRE->pEntLst || !pRE->pEntLst->pStatus)
            return false;
        nListStatus = pRE->pEntLst->pStatus->nStatus;
        if (nListStatus == RE_STATUS_NOMATCH || nListStatus == RE_STATUS_BADWORD)
            return false;
    }
    Parse();
    return true;
}

// The parser goes first because it points at headwords and parser data of the entry list. Both
// steps null their pointers, so a second call has nothing left to release.
void Thesaurus::EndLookUp()
{
    TermParser();
    TermEntryList();
}

void Thesaurus::SetEntry(uint16_t nEntry)
{
    // Only the headwords of the look-up can become the current entry.
    if (nEntry >= aEntries.Count() || nEntry >= GetHeadwordCount())
    {
        nResult = RE_RESULT_FAIL;
        return;
    }
    nCurrentEntry = nEntry;
    TermParser();
    Parse();
}

// On the single-list path the synonyms are already in the result and only the list is rebuilt. On
// the overview path ParseMngs has to fetch them first.
void Thesaurus::SetMeaning(uint16_t nMeaning)
{
    const RE_syn_hdr* pHeader = GetParseResult();
    if (!pHeader || nMeaning >= pHeader->nMeanings)
    {
        nResult = RE_RESULT_FAIL;
        return;
    }
    nCurrentMeaning = nMeaning;
    if (UsesOverview(nLanguage))
        ParseMngs(nMeaning);
    CreaSynonymLst(GetParseResult(), nMeaning);
}

void Thesaurus::InitEntryList(const String& rWord)
{
    HMImpl* pHM = GetHM();
    if (!pHM->pREmemory)
    {
        nResult = RE_RESULT_FAIL;
        nError = THES_ERR_NOBLOCK;
        return;
    }
    nResult = pHM->pREmemory(reinterpret_cast<void**>(&pRE->pEntLst), pRE->pDb, RE_KIND_ENTLST, RE_ACTION_OPEN, 0);
    if (nResult != RE_RESULT_FAIL && pRE->pEntLst)
        nResult = pHM->pREmemory(reinterpret_cast<void**>(&pRE->pEntry), pRE->pDb, RE_KIND_ENTRY, RE_ACTION_OPEN, 0);
    if (nResult == RE_RESULT_FAIL || !pRE->pEntLst || !pRE->pEntry || !pRE->pDb)
    {
        nResult = RE_RESULT_FAIL;
        nError = THES_ERR_NOBLOCK;
        return;
    }

    RE_entlst_hdr* pList = pRE->pEntLst;
    // The list points into the shared buffer, so the engine has to be called before the first
    // FromEngine below overwrites the word.
    pList->pWord = ConvertToThesBuffer(rWord, LEXA_CONV_TO_ENGINE, pHM);
    pList->nSerial = pRE->pDb->nSerial;
    pList->nZero = 0;
    pList->nMode = pRE->pDb->nFormat == RE_DB_FORMAT_STEMS ? RE_ENTLST_MODE_STEMS : RE_ENTLST_MODE_EXACT;
    nCurrentEntry = 0;

    nResult = pHM->pREentlst ? pHM->pREentlst(pList, RE_REQUEST_ENTLST, RE_ACTION_OPEN) : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL || nResult == RE_RESULT_WARNING)
    {
        if (pList->pStatus)
        {
            nError = pList->pStatus->nError;
            nListStatus = pList->pStatus->nStatus;
        }
        // A warning without a no-match goes on to be parsed: its headwords have to be listed
        // too, or the entries wouldn't be the ones parsed.
        if (nResult == RE_RESULT_FAIL || !pList->pStatus || nListStatus == RE_STATUS_NOMATCH
            || nListStatus == RE_STATUS_BADWORD)
            return;
    }

    // Entry i has to stay headword i, because SetEntry uses one number for both.
    const uint16_t nCount = GetHeadwordCount();
    for (uint16_t i = 0; i < nCount; ++i)
        Append(aEntries, FromEngine(pList->pHeadwords[i].pText, pHM));
}

void Thesaurus::TermEntryList()
{
    Clear(aEntries);
    HMImpl* pHM = GetHM();
    if (pRE->pEntry)
    {
        if (pHM->pREmemory)
            pHM->pREmemory(reinterpret_cast<void**>(&pRE->pEntry), nullptr, RE_KIND_ENTRY, RE_ACTION_CLOSE, 0);
        pRE->pEntry = nullptr;
    }
    if (pRE->pEntLst)
    {
        nResult = pHM->pREmemory ? pHM->pREmemory(reinterpret_cast<void**>(&pRE->pEntLst), nullptr,
                                                   RE_KIND_ENTLST, RE_ACTION_CLOSE, 0)
                                 : RE_RESULT_FAIL;
        pRE->pEntLst = nullptr;
    }
}

void Thesaurus::Parse()
{
    if (UsesOverview(nLanguage))
        PrepareType2();
    else
        PrepareType1();
    // A preparation that failed leaves nothing to list.
    if (nResult == RE_RESULT_FAIL)
        return;

    nResult = (pRE->pEntry && pRE->pEntry->pStatus) ? pRE->pEntry->pStatus->nResult : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL)
    {
        if (pRE->pEntLst && pRE->pEntLst->pStatus)
            nError = pRE->pEntLst->pStatus->nError;
        return;
    }
    RE_syn_hdr* pHeader = GetParseResult();
    if (!pHeader)
        return;
    CreaMeaningLst(pHeader);
    CreaSynonymLst(pHeader, pHeader->nFirstMeaning);
}

// The caller has already given the parser the first chunk with RE_ACTION_OPEN; the others follow
// here with RE_ACTION_NEXT. An entry of one chunk skips the loop, one of three runs it twice, with
// bLastChunk 0 and then 1. Without a status block only a failed read ends it.
void Thesaurus::ReadChunks(RE_BlockEntry fnParser, int16_t nRequest)
{
    HMImpl* pHM = GetHM();
    RE_entry_hdr* pEntry = pRE->pEntry;
    RE_parse_hdr* pParser = pRE->pParser;
    while (!IsLastChunk(pEntry))
    {
        const uint16_t nNext = pHM->pREentry ? pHM->pREentry(pEntry, RE_REQUEST_ENTRY, RE_ACTION_NEXT) : RE_RESULT_FAIL;
        if (nNext == RE_RESULT_FAIL)
        {
            nResult = RE_RESULT_FAIL;
            break;
        }
        pParser->pChunk = pEntry->pChunk;
        pParser->bLastChunk = IsLastChunk(pEntry) ? 1 : 0;
        if (fnParser)
            fnParser(pParser, nRequest, RE_ACTION_NEXT);
    }
}

// Both preparations start with a parser block from the engine.
bool Thesaurus::OpenParser()
{
    HMImpl* pHM = GetHM();
    nResult = pHM->pREmemory ? pHM->pREmemory(reinterpret_cast<void**>(&pRE->pParser), pRE->pDb, RE_KIND_PARSER,
                                               RE_ACTION_OPEN, 0)
                             : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL || !pRE->pParser)
    {
        nResult = RE_RESULT_FAIL;
        nError = THES_ERR_NOBLOCK;
        return false;
    }
    return true;
}

// Opens the entry before starting pREetpar1, because the parser's first chunk is taken from the
// opened entry. The range check comes before the headword is indexed.
void Thesaurus::PrepareType1()
{
    HMImpl* pHM = GetHM();
    if (!OpenParser())
        return;
    if (nCurrentEntry >= GetHeadwordCount() || !pRE->pEntry || !pRE->pDb)
    {
        nResult = RE_RESULT_FAIL;
        return;
    }

    RE_parse_hdr* pParser = pRE->pParser;
    RE_entry_hdr* pEntry = pRE->pEntry;
    RE_hw_rec* pHeadword = &pRE->pEntLst->pHeadwords[nCurrentEntry];
    pParser->pHeadwords = pHeadword;
    pEntry->nEntryRef = pHeadword->nEntryRef;
    pEntry->nSerial = pRE->pDb->nSerial;
    pEntry->nZero = 0;

    nResult = pHM->pREentry ? pHM->pREentry(pEntry, RE_REQUEST_ENTRY, RE_ACTION_OPEN) : RE_RESULT_FAIL;
    if (nResult == RE_RESULT_FAIL)
    {
        if (pRE->pEntLst->pStatus)
            nError = pRE->pEntLst->pStatus->nError;
        return;
    }

    pParser->pDb = pRE->pDb;
    pParser->pParserData = pRE->pEntLst->pParserData;
    pParser->pChunk = pEntry->pChunk;
    pParser->bLastChunk = IsLastChunk(pEntry) ? 1 : 0;
    if (pHM->pREetpar1)
        pHM->pREetpar1(pParser, RE_REQUEST_PARSE, RE_ACTION_OPEN);
    ReadChunks(pHM->pREetpar1, RE_REQUEST_PARSE);
}

// Has pREetpar2 build the overview from all headwords first; ParseMngs needs its meaning records
// to find the entry to read.
void Thesaurus::PrepareType2()
{
    HMImpl* pHM = GetHM();
    if (!OpenParser())
        return;
    RE_parse_hdr* pParser = pRE->pParser;
    pParser->pDb = pRE->pDb;
    pParser->pParserData = pRE->pEntLst ? pRE->pEntLst->pParserData : nullptr;
    pParser->pHeadwords = pRE->pEntLst ? pRE->pEntLst->pHeadwords : nullptr;
    pParser->nHeadwords = GetHeadwordCount();
    if (pHM->pREetpar2)
        pHM->pREetpar2(pParser, RE_REQUEST_OVERVIEW, RE_ACTION_OPEN);
    ParseMngs(nCurrentEntry);
}

// Swaps the synonyms held in the result: the meaning read before is closed, then the new one's
// entry is opened and parsed. For "glad", going from meaning 0 to 1 leaves the first with 0
// synonyms and the second with 2.
void Thesaurus::ParseMngs(uint16_t nMeaning)
{
    const RE_syn_hdr* pHeader = GetParseResult();
    // Only meanings of the overview can be read; the rest would index past its records.
    if (!pHeader || !pHeader->ppMeanings || nMeaning >= pHeader->nMeanings || !pRE->pEntry || !pRE->pDb)
    {
        nResult = RE_RESULT_FAIL;
        return;
    }
    HMImpl* pHM = GetHM();
    RE_parse_hdr* pParser = pRE->pParser;
    RE_entry_hdr* pEntry = pRE->pEntry;
    pEntry->nEntryRef = pHeader->ppMeanings[nMeaning]->nEntryRef;
    pEntry->nSerial = pRE->pDb->nSerial;
    pEntry->nZero = 0;

    bool bRead = true;
    if (nParsedMeaning != THES_NO_MEANING)
    {
        // The parser block has one field for the meaning to work on: it names the old one for
        // closing here and the new one for parsing below.
        pParser->nMeaning = nParsedMeaning;
        const uint16_t nEnd = pHM->pREetpar2 ? pHM->pREetpar2(pParser, RE_REQUEST_PARSE, RE_ACTION_CLOSE) : RE_RESULT_FAIL;
        bRead = nEnd != RE_RESULT_FAIL;
    }
    if (bRead)
    {
        nResult = pHM->pREentry ? pHM->pREentry(pEntry, RE_REQUEST_ENTRY, RE_ACTION_OPEN) : RE_RESULT_FAIL;
        bRead = nResult != RE_RESULT_FAIL;
    }
    if (bRead)
    {
        pParser->pChunk = pEntry->pChunk;
        pParser->bLastChunk = IsLastChunk(pEntry) ? 1 : 0;
        pParser->nMeaning = nMeaning;
        if (pHM->pREetpar2)
            pHM->pREetpar2(pParser, RE_REQUEST_PARSE, RE_ACTION_OPEN);
        ReadChunks(pHM->pREetpar2, RE_REQUEST_PARSE);
    }
    nParsedMeaning = nMeaning;
}

// Closes the parse result while the parser block still exists, then releases the block. Without a
// parser it only empties the two lists.
void Thesaurus::TermParser()
{
    Clear(aMeanings);
    Clear(aSynonyms);
    if (!pRE->pParser)
        return;
    HMImpl* pHM = GetHM();
    if (pRE->pParser->pResult)
    {
        // The result is closed by the function and request that opened it: the overview by
        // pREetpar2 with RE_REQUEST_OVERVIEW, a single entry by pREetpar1 with RE_REQUEST_PARSE.
        if (UsesOverview(nLanguage))
        {
            nResult = pHM->pREetpar2 ? pHM->pREetpar2(pRE->pParser, RE_REQUEST_OVERVIEW, RE_ACTION_CLOSE) : RE_RESULT_FAIL;
            nParsedMeaning = THES_NO_MEANING;
        }
        else
            nResult = pHM->pREetpar1 ? pHM->pREetpar1(pRE->pParser, RE_REQUEST_PARSE, RE_ACTION_CLOSE) : RE_RESULT_FAIL;
    }
    if (pHM->pREmemory)
        pHM->pREmemory(reinterpret_cast<void**>(&pRE->pParser), nullptr, RE_KIND_PARSER, RE_ACTION_CLOSE, 0);
    pRE->pParser = nullptr;
    // A meaning read with the parser just freed is no meaning of the next one.
    nParsedMeaning = THES_NO_MEANING;
}

void Thesaurus::CreaMeaningLst(RE_syn_hdr* pHeader)
{
    if (nResult == RE_RESULT_FAIL)
        return;
    Clear(aMeanings);
    if (!pHeader || !pHeader->ppMeanings)
        return;
    HMImpl* pHM = GetHM();
    for (uint16_t i = 0; i < pHeader->nMeanings; ++i)
        Append(aMeanings, FromEngine(pHeader->ppMeanings[i]->pText, pHM));
}

// Joins synonym and annotation first and converts the whole text once. "glad" with "similar term"
// gives "glad (similar term)"; an annotation that brings its own '*' gets no brackets, so
// "charmed" with "*rare" gives "charmed*rare". A meaning out of range leaves the list empty.
void Thesaurus::CreaSynonymLst(RE_syn_hdr* pHeader, uint16_t nMeaning)
{
    Clear(aSynonyms);
    if (!pHeader || !pHeader->ppMeanings || nMeaning >= pHeader->nMeanings)
        return;
    const RE_mng_rec* pMeaning = pHeader->ppMeanings[nMeaning];
    if (!pMeaning->ppSynonyms)
        return;
    HMImpl* pHM = GetHM();
    for (uint16_t i = 0; i < pMeaning->nSynonyms; ++i)
    {
        const RE_syn_rec* pSynonym = pMeaning->ppSynonyms[i];
        String aText(pSynonym->pText);
        if (pSynonym->pAnnotation)
        {
            if (pSynonym->pAnnotation[0] != '*')
                aText += " (";
            aText += String(pSynonym->pAnnotation);
            if (pSynonym->pAnnotation[0] != '*')
                aText += ")";
        }
        Append(aSynonyms, FromEngine(aText.GetStr(), pHM));
    }
}
