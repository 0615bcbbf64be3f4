/*
 * Keeps engine languages open on demand and keeps the user word lists the engine sees in step with
 * the dictionary folder. NewLanguage finds or opens one block per table row, and each block points
 * at the one shared array ppActiveDics, so a change to that array reaches the languages already
 * open. Dictionaries are known by name first, through ScanDics or NewDic, and are built by OpenDic
 * when a call needs them. InitializeDics fills the shared array once; after that SetActiveDic and
 * RemoveDic keep it current. The cache of correct words is flushed where a change to the lists
 * could make a remembered answer wrong.
 */
#include <lingu/lingubase.hxx>

#include <qel/app.hxx>
#include <qel/intl.hxx>
#include <tulk/filereplace.hxx>
#include <tulk/stream.hxx>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr StreamMode DIC_READ_MODE = 0x105;

// Without an application object the settings come from a static default, so the reference stays
// valid in both cases.
const International& AppInternational()
{
    static International aDefault;
    Application* pApp = GetpApp();
    return pApp ? pApp->GetAppInternational() : aDefault;
}

// Copies a text into a fixed block field; false when it does not fit with its terminator.
bool CopyField(char* pField, size_t nFieldSize, const String& rText)
{
    // The terminator counts: a field of 8 bytes takes a text of 7 characters, while one of 8 is
    // refused with the field left untouched.
    if (size_t(rText.Len()) + 1 > nFieldSize)
        return false;
    std::memcpy(pField, rText.GetStr(), rText.Len());
    pField[rText.Len()] = 0;
    return true;
}

// The language number itself travels in the pointer argument of the error link. The receiver must
// cast it back to a number and never dereference it.
void* LanguageArg(uint16_t nLanguage)
{
    return reinterpret_cast<void*>(uintptr_t(nLanguage));
}
}

// ------------------------------------------------------------------------------ LinguBaseImpl

LinguBaseImpl::LinguBaseImpl()
    : pCache(new SpellCache),
      ppActiveDics(static_cast<UserListBlock**>(std::calloc(ACTIVE_DIC_SLOTS, sizeof(UserListBlock*))))
{
}

// The order matters: the session is closed on its block first, then the block is given back, and
// both calls go through the binding, so pHM is deleted after them.
LinguBaseImpl::~LinguBaseImpl()
{
    delete pCache;
    if (pAppBlock)
    {
        if (pHM && pHM->pREapp)
            pHM->pREapp(pAppBlock, RE_REQUEST_APP, RE_ACTION_CLOSE);
        if (pHM && pHM->pREmemory)
            pHM->pREmemory(&pAppBlock, nullptr, RE_KIND_APP, RE_ACTION_CLOSE, 0);
        pAppBlock = nullptr;
    }
    delete pHM;
    std::free(ppActiveDics);
}

void LinguBaseImpl::FlushCache()
{
    pCache->Flush();
}

void LinguBaseImpl::PutWord(const String& rWord, uint16_t nLanguage)
{
    pCache->PutWord(rWord, nLanguage);
}

bool LinguBaseImpl::CheckWord(const String& rWord, uint16_t nLanguage)
{
    return pCache->CheckWord(rWord, nLanguage);
}

// Creates the binding without loading the engine. GetHM does the loading, so a caller that only
// needs the object can stop here.
void LinguBaseImpl::NewHMImpl()
{
    if (!pHM)
        pHM = new HMImpl;
}

// Never answers null, but the engine may still be absent: while it is not loaded, each call tries
// again, and the function pointers may be null. Callers therefore test the pointer they need
// before using it.
HMImpl* LinguBaseImpl::GetHM()
{
    NewHMImpl();
    if (!pHM->IsLoaded())
        pHM->LoadDll();
    return pHM;
}

// Answers 0 at once when a block is already there. Otherwise pREmemory has to supply the block
// before pREapp can open the session on it.
uint16_t LinguBaseImpl::InitAppSession()
{
    if (pAppBlock)
        return 0;
    HMImpl* pBinding = GetHM();
    if (pBinding->pREmemory)
        pBinding->pREmemory(&pAppBlock, nullptr, RE_KIND_APP, RE_ACTION_OPEN, 0);
    if (!pBinding->pREapp)
        return HM_FAILURE;
    // Without a block the engine has nothing to open the session on.
    if (!pAppBlock)
        return HM_FAILURE;
    return pBinding->pREapp(pAppBlock, RE_REQUEST_APP, RE_ACTION_OPEN);
}

// ---------------------------------------------------------------------------------- LinguBase

LinguBase::LinguBase(const DirEntry& rDataFolder, const DirEntry& rDicFolder)
    : pImpl(nullptr), aDicFolder(rDicFolder), aDataFolder(rDataFolder),
      nSystemLanguage(AppInternational().GetLanguage())
{
    pImpl = new LinguBaseImpl;
}

LinguBase::~LinguBase()
{
    SaveDics();
    // Every open language points at the buffer of active user lists: close the languages
    // while those lists still exist.
    for (uint16_t nRow = 0; nRow < LINGU_LANGUAGE_ROWS; ++nRow)
        _DelLanguage(nRow);
    std::memset(pImpl->ppActiveDics, 0, ACTIVE_DIC_SLOTS * sizeof(UserListBlock*));
    // The dictionaries were built with a pointer to pImpl, so they go before it does.
    aDicList.DeleteAndDestroy(0, aDicList.Count());
    delete pImpl;
}

// Makes a language current, opening it at first use. A language stays open when another becomes
// current, so switching back only changes nActualLanguage and nCurrentRow.
bool LinguBase::NewLanguage(uint16_t nLanguage)
{
    // No language needs no block. The call succeeds and leaves the current language and row as
    // they were.
    if (nLanguage == LINGU_NO_LANGUAGE)
        return true;
    // Nearly always the language asked for is the one in use: its row needs no search.
    uint16_t nRow = GetLanguage(pImpl->nCurrentRow) == nLanguage ? pImpl->nCurrentRow : GetLanguagePos(nLanguage);
    if (pImpl->aLangBlocks[nRow])
    {
        nActualLanguage = nLanguage;
        pImpl->nCurrentRow = nRow;
        return true;
    }
    return OpenLanguage(nLanguage, nRow);
}

// Builds the block for one table row and has the engine open it. On failure the row is left null,
// so the next NewLanguage for this language tries again from the start.
bool LinguBase::OpenLanguage(uint16_t nLanguage, uint16_t nRow)
{
    const LanguageTable* pRow = GetHMNames(nLanguage);
    if (!pRow)
        return SetLangError(nLanguage), false;

    // Both the spelling and the hyphenation file must exist, even if the caller wants only one of
    // the two services.
    DirEntry aSplPath = aDataFolder + DirEntry(pRow->pSplFile);
    DirEntry aHypPath = aDataFolder + DirEntry(pRow->pHypFile);
    if (!aSplPath.Exists() || !aHypPath.Exists())
        return SetLangError(nLanguage), false;

    // The engine gets a folder that does not depend on the current folder.
    DirEntry aFolderEntry = aSplPath.GetPath();
    aFolderEntry.ToAbs();
    String aFolder = aFolderEntry.GetFull();
    if (aFolder.Len())
        aFolder += DirEntry::GetAccessDelimiter();

    // The system language gets the full or the reduced cache. Of the other languages only the
    // first one opened gets a cache, and later ones get 0. With reduced caches, opening the system
    // language and then two others gives LINGU_CACHE_REDUCED, LINGU_CACHE_REDUCED_OTHER and 0.
    uint8_t bReduced = nFlags & LINGU_REDUCED_CACHES;
    uint16_t nCacheSize = bReduced ? LINGU_CACHE_REDUCED : LINGU_CACHE_FULL;
    if (nLanguage != nSystemLanguage)
    {
        if (!(nFlags & LINGU_OTHER_CACHE_GIVEN))
        {
            nCacheSize = bReduced ? LINGU_CACHE_REDUCED_OTHER : LINGU_CACHE_FULL;
            nFlags |= LINGU_OTHER_CACHE_GIVEN;
        }
        else
            nCacheSize = 0;
    }

    // Zeroed memory, so the fields not set below start at 0. It comes from calloc and must be
    // released with free, not delete.
    LangBlock* pBlock = static_cast<LangBlock*>(std::calloc(1, sizeof(LangBlock)));
    if (!pBlock)
        return SetLangError(nLanguage), false;
    // A folder that does not fit the block's fields would be cut or overrun them: the
    // language cannot be opened from there.
    if (!CopyField(pBlock->aSplFolder, sizeof(pBlock->aSplFolder), aFolder) ||
        !CopyField(pBlock->aHypFolder, sizeof(pBlock->aHypFolder), aFolder) ||
        !CopyField(pBlock->aSplFile, sizeof(pBlock->aSplFile), aSplPath.GetName()) ||
        !CopyField(pBlock->aHypFile, sizeof(pBlock->aHypFile), aHypPath.GetName()))
    {
        std::free(pBlock);
        return SetLangError(nLanguage), false;
    }
    pBlock->nCommand = LEXA_CMD_OPEN;
    pBlock->nFullMode = 1;
    pBlock->nOpened = 1;
    // The array is shared, not copied: the block sees later changes to the active lists without
    // being opened again. The array must therefore outlive every open block.
    pBlock->pActiveDics = pImpl->ppActiveDics;
    pBlock->nLanguage = uint8_t(pRow->nHMLanguage);
    pBlock->nDialect = pRow->nDialect;
    pBlock->nDialect2 = pRow->nDialect;
    pBlock->nCacheSize = nCacheSize;
    pImpl->aLangBlocks[nRow] = pBlock;

    HMImpl* pHM = pImpl->GetHM();
    // Opening is a normal call of the spelling entry with an empty word; nCommand tells the engine
    // what is wanted.
    char aEmpty[1] = {0};
    nLastResult = pHM->pICspl ? pHM->pICspl(aEmpty, pBlock) : HM_FAILURE;
    if (nLastResult != HM_FAILURE)
    {
        nActualLanguage = nLanguage;
        pImpl->nCurrentRow = nRow;
        return true;
    }
    // The error code lives in the block, so it is read before the block is freed.
    nEngineError = pBlock->nError;
    std::free(pBlock);
    pImpl->aLangBlocks[nRow] = nullptr;
    return false;
}

// Only records the choice; the files are opened later by NewLanguage. 0 stands for the system
// language, and a language without a table row is refused with the former choice kept.
bool LinguBase::SetActualLanguage(uint16_t nLanguage)
{
    if (nLanguage == LINGU_NO_LANGUAGE)
    {
        nActualLanguage = LINGU_NO_LANGUAGE;
        return true;
    }
    if (nLanguage == 0)
        nLanguage = nSystemLanguage;
    if (!GetHMNames(nLanguage))
        return false;
    nActualLanguage = nLanguage;
    return true;
}

// Closes one row. The block is freed and the row set to null even when the engine reports failure;
// the result only tells whether the engine closed it. A row out of range or not open gives false.
bool LinguBase::_DelLanguage(uint16_t nRow)
{
    if (nRow >= LINGU_LANGUAGE_ROWS || !pImpl->aLangBlocks[nRow])
        return false;
    LangBlock* pBlock = pImpl->aLangBlocks[nRow];
    pBlock->nCommand = LEXA_CMD_CLOSE;
    HMImpl* pHM = pImpl->GetHM();
    char aEmpty[1] = {0};
    nLastResult = pHM->pICspl ? pHM->pICspl(aEmpty, pBlock) : HM_FAILURE;
    std::free(pBlock);
    pImpl->aLangBlocks[nRow] = nullptr;
    return nLastResult != HM_FAILURE;
}

bool LinguBase::DelLanguage(uint16_t nLanguage)
{
    return _DelLanguage(GetLanguagePos(nLanguage));
}

// Closes every language but keeps the current choice, so the next NewLanguage reopens it. Clearing
// the flag first lets the next language other than the system one have a cache again.
void LinguBase::FlushAllLanguages()
{
    nFlags &= ~LINGU_OTHER_CACHE_GIVEN;
    for (uint16_t nRow = 0; nRow < LINGU_LANGUAGE_ROWS; ++nRow)
        _DelLanguage(nRow);
}

// Records the failure and calls the link once for a run of failures with the same language:
// failures for A, A, B, A make three calls. The result tells whether a link is set, not whether it
// was called.
bool LinguBase::SetLangError(uint16_t nLanguage)
{
    nEngineError = 0xFFFF;
    nLastResult = HM_FAILURE;
    if (nLanguage != nLastReported && aErrorLink.IsSet())
        aErrorLink.Call(LanguageArg(nLanguage));
    // Without a link nothing counts as reported, so a link set later still hears of this language.
    if (aErrorLink.IsSet())
        nLastReported = nLanguage;
    return aErrorLink.IsSet();
}

// Forgetting the last reported language also means that its next failure calls the link again.
void LinguBase::ResetError()
{
    nLastResult = 0;
    nEngineError = 0;
    nLastReported = 0;
}

// Hands back the former link so that the caller can restore it afterwards.
Link LinguBase::ChgErrorLink(const Link& rLink)
{
    Link aOld = aErrorLink;
    aErrorLink = rLink;
    return aOld;
}

bool LinguBase::LoadDll()
{
    pImpl->NewHMImpl();
    return pImpl->pHM->LoadDll();
}

uint16_t LinguBase::InitAppSession()
{
    return pImpl->InitAppSession();
}

// ----------------------------------------------------------------------- active user lists

void LinguBase::InitializeDics()
{
    // The work is done once. Later activations add their list themselves in SetActiveDic, which
    // relies on this flag.
    if (nFlags & LINGU_DICS_HANDED_OVER)
        return;
    for (uint16_t n = 0; n < aDicList.Count(); ++n)
    {
        DicListElem* pElem = aDicList.GetElem(n);
        if (pElem->IsActive() && !pElem->pDic)
            OpenDic(pElem);
    }
    ReorganizeHMBuffer();
    nFlags |= LINGU_DICS_HANDED_OVER;
}

// Appends a list to the array the engine reads. Once ACTIVE_DIC_MAX lists are in, further ones are
// left out silently: they stay marked active, but the engine does not see them.
void LinguBase::AddHMBuffer(Dictionary* pDic)
{
    // The last slot always stays the terminating null.
    if (!pDic || !pDic->GetBlock() || nActiveCount >= ACTIVE_DIC_MAX)
        return;
    pImpl->ppActiveDics[nActiveCount++] = pDic->GetBlock();
}

// Rebuilds the array in list order without gaps, because a null ends it for the engine. With A, B
// and C active and B switched off, the slots become A, C, null.
void LinguBase::ReorganizeHMBuffer()
{
    std::memset(pImpl->ppActiveDics, 0, ACTIVE_DIC_SLOTS * sizeof(UserListBlock*));
    nActiveCount = 0;
    for (uint16_t n = 0; n < aDicList.Count(); ++n)
    {
        DicListElem* pElem = aDicList.GetElem(n);
        if (pElem->IsActive() && pElem->pDic)
            AddHMBuffer(pElem->pDic);
    }
}

// Hides all lists by setting the first slot to null, which makes the array look empty while the
// other slots stay in place. Calls must come in pairs with no change to the array between them: a
// second switching off would save the null over the real head.
void LinguBase::TurnDicOff(unsigned char bOff)
{
    if (bOff)
    {
        pImpl->pSavedHead = pImpl->ppActiveDics[0];
        pImpl->ppActiveDics[0] = nullptr;
    }
    else if (pImpl->pSavedHead)
    {
        pImpl->ppActiveDics[0] = static_cast<UserListBlock*>(pImpl->pSavedHead);
        pImpl->pSavedHead = nullptr;
    }
}

// --------------------------------------------------------------------------- user dictionaries

bool LinguBase::IsPlainName(const String& rName)
{
    if (!rName.Len() || rName == "." || rName == "..")
        return false;
    return rName.Search('/') == STRING_NOTFOUND && rName.Search('\0') == STRING_NOTFOUND;
}

// Adds the folder's dictionaries as inactive, unopened elements. Names already in the list are
// skipped whatever their case, so the scan can be repeated without making duplicates.
void LinguBase::ScanDics()
{
    const International& rIntl = AppInternational();
    Dir aDir(aDicFolder + DirEntry("*.*"), FSYS_KIND_FILE);
    for (uint16_t n = 0; n < aDir.Count(); ++n)
    {
        const DirEntry& rFile = aDir[n];
        String aName = rFile.GetName();
        uint16_t nLanguage = LINGU_NO_LANGUAGE;
        uint8_t nNegative = 0;
        bool bTaken = false;

        String aExt = rFile.GetExtension('.');
        if (rIntl.Lower(aExt) == "dic")
        {
            QelFileStream aStream(rFile.GetFull(), DIC_READ_MODE);
            DicHeader aHeader;
            if (aStream.IsOpen() && !aStream.HasError() && ReadDicHeader(aStream, aHeader))
            {
                nLanguage = aHeader.nLanguage;
                nNegative = aHeader.nNegative;
                bTaken = true;
            }
        }
        // Without a valid header the name decides: "a.dcn" is a negative list and "a.dcp" a
        // positive one, both without a language. A ".dic" file whose header could not be read
        // matches neither and is skipped.
        if (!bTaken)
        {
            uint16_t nDot = aName.Search('.');
            String aKind = rIntl.Lower(nDot == STRING_NOTFOUND ? aName : aName.Copy(nDot + 1));
            if (aKind == "dcn")
                nNegative = 1;
            else if (aKind != "dcp")
                continue;
        }

        String aLower = rIntl.Lower(aName);
        bool bKnown = false;
        for (uint16_t i = 0; i < aDicList.Count() && !bKnown; ++i)
            bKnown = rIntl.Lower(aDicList.GetElem(i)->aName) == aLower;
        if (bKnown)
            continue;
        DicListElem* pElem = new DicListElem(aName, nLanguage, nNegative, 0, nullptr);
        aDicList.Insert(static_cast<void*>(pElem), aDicList.Count());
        // The insertion gives no result to test, so the last element is looked up: if it is not
        // the new one, the list did not take it and it must be freed here.
        if (aDicList.GetElem(uint16_t(aDicList.Count() - 1)) != pElem)
            delete pElem; // the list is full
    }
}

void LinguBase::SaveDics()
{
    for (uint16_t n = 0; n < aDicList.Count(); ++n)
        if (Dictionary* pDic = aDicList.GetElem(n)->pDic)
            pDic->SaveDictionary();
}

// Answers the position of the list, new or already known, or QELARRAY_NOTFOUND. A valid position
// alone does not mean success: when the file cannot be written the element stays in the list and
// nEngineError is 1.
uint16_t LinguBase::NewDic(const String& rName, uint16_t nLanguage, unsigned char bNegative)
{
    const International& rIntl = AppInternational();
    String aName = rIntl.Lower(rName);
    // The name comes from the caller: it must name a file inside the dictionary folder.
    if (!IsPlainName(aName))
    {
        nEngineError = 1;
        return QELARRAY_NOTFOUND;
    }
    for (uint16_t n = 0; n < aDicList.Count(); ++n)
        if (rIntl.Lower(aDicList.GetElem(n)->aName) == aName)
        {
            nEngineError = 0;
            return n;
        }

    DirEntry aPath = aDicFolder + DirEntry(aName);
    // A file of that name already there is taken as it is, never emptied. Its header then
    // says what the list is, as it does when the folder is scanned: the words it holds keep
    // the language and the kind they were written with.
    bool bExists = FileStat(aPath).GetKind() != FSYS_KIND_NONE;
    uint16_t nElemLanguage = nLanguage;
    uint8_t nElemNegative = bNegative ? 1 : 0;
    if (bExists)
    {
        // If the header cannot be read, the language and kind given by the caller stand.
        QelFileStream aProbe(aPath.GetFull(), DIC_READ_MODE);
        DicHeader aHeader;
        if (aProbe.IsOpen() && !aProbe.HasError() && ReadDicHeader(aProbe, aHeader))
        {
            nElemLanguage = aHeader.nLanguage;
            nElemNegative = aHeader.nNegative;
        }
    }

    uint16_t nPos = aDicList.Count();
    DicListElem* pElem = new DicListElem(aName, nElemLanguage, nElemNegative, 0, nullptr);
    aDicList.Insert(static_cast<void*>(pElem), nPos);
    if (aDicList.GetElem(nPos) != pElem)
    {
        delete pElem;
        nEngineError = 1;
        return QELARRAY_NOTFOUND;
    }
    OpenDic(pElem);
    if (bExists)
    {
        nEngineError = 0;
        return nPos;
    }
    // Whole or not at all: a header cut short would make the file unreadable as a dictionary.
    QelReplaceStream aStream(aPath.GetFull());
    if (!aStream.IsOpen() || aStream.HasError())
    {
        nEngineError = 1;
        return nPos;
    }
    // The header record in the order ReadDicHeader expects: the length 6, the six magic
    // characters, the language, then one byte for the kind. Nothing counts as written until Commit
    // succeeds.
    aStream << uint16_t(DIC_MAGIC_LEN);
    aStream.Write(DIC_MAGIC, DIC_MAGIC_LEN);
    aStream << nLanguage << uint8_t(bNegative ? 1 : 0);
    nEngineError = aStream.Commit() ? 0 : 1;
    return nPos;
}

// The element goes first and the file second, so the list has lost the dictionary even when
// deleting the file fails and an error is returned.
FSysError LinguBase::KillDic(uint16_t nPos)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return FSYS_ERR_NOTEXISTS;
    // An active list must leave the engine's array before its memory is freed.
    if (pElem->IsActive())
        RemoveDic(nPos);
    // A copy, because the element that holds the name is destroyed on the next line.
    String aName = pElem->aName;
    aDicList.DeleteAndDestroy(nPos, 1);
    if (!IsPlainName(aName))
        return FSYS_ERR_INVALIDNAME;
    return (aDicFolder + DirEntry(aName)).Kill();
}

void LinguBase::SetActiveDic(uint16_t nPos)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return;
    bool bWasActive = pElem->IsActive();
    if (bWasActive)
        return;
    pElem->SetActive(true);
    nFlags |= LINGU_DIC_SETTINGS_CHANGED;
    // Words the cache remembers as correct may be on a negative list that now counts.
    if (pElem->IsNegative())
        pImpl->FlushCache();
    // Before the first handover there is nothing to do here: InitializeDics will open and add
    // every active list.
    if (nFlags & LINGU_DICS_HANDED_OVER)
    {
        OpenDic(pElem);
        AddHMBuffer(pElem->pDic);
    }
}

// Saves and closes a dictionary and makes it inactive, but keeps its element, so it can be
// activated again and is then read anew through OpenDic.
void LinguBase::RemoveDic(uint16_t nPos)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return;
    pImpl->FlushCache();
    if (pElem->pDic)
    {
        pElem->pDic->SaveDictionary();
        // Out of the engine's buffer before the list it points to goes away.
        bool bWasActive = pElem->IsActive();
        // ReorganizeHMBuffer takes only active elements, so the mark has to be off before it runs.
        pElem->SetActive(false);
        if (bWasActive)
        {
            ReorganizeHMBuffer();
            nFlags |= LINGU_DIC_SETTINGS_CHANGED;
        }
        delete pElem->pDic;
        pElem->pDic = nullptr;
    }
    pElem->SetActive(false);
}

bool LinguBase::AddWord(uint16_t nPos, const String& rWord)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return false;
    // Opens the dictionary if need be, so pDic can be used below without a test.
    OpenDic(pElem);
    nFlags |= LINGU_WORD_ADDED;
    bool bDone = pElem->pDic->AddWord(rWord, true);
    if (!bDone)
        nEngineError = pElem->pDic->GetError();
    else if (pElem->IsNegative() && pElem->IsActive())
        pImpl->FlushCache(); // the cache may remember the word as correct
    return bDone;
}

bool LinguBase::DelWord(uint16_t nPos, const String& rWord)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return false;
    // The cache may remember the word as correct only because this list held it.
    pImpl->FlushCache();
    OpenDic(pElem);
    nFlags |= LINGU_DIC_SETTINGS_CHANGED;
    return pElem->pDic->DelWord(rWord);
}

void LinguBase::SetDicLanguage(uint16_t nPos, uint16_t nLanguage)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return;
    OpenDic(pElem);
    nFlags |= LINGU_DIC_SETTINGS_CHANGED;
    pElem->pDic->SetLanguage(nLanguage);
    // The element keeps its own copy because OpenDic builds the dictionary from it again after
    // RemoveDic has closed it.
    pElem->nLanguage = nLanguage;
}

// Starts a listing: call OpenRead, then GetNextWord, then CloseRead with the same position. Only
// this first step opens the dictionary; the other two give an empty word or false when it is not
// open.
bool LinguBase::OpenRead(uint16_t nPos)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem)
        return false;
    OpenDic(pElem);
    return pElem->pDic->OpenRead();
}

String LinguBase::GetNextWord(uint16_t nPos)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem || !pElem->pDic)
        return String();
    return pElem->pDic->GetNextWord();
}

bool LinguBase::CloseRead(uint16_t nPos)
{
    DicListElem* pElem = aDicList.GetElem(nPos);
    if (!pElem || !pElem->pDic)
        return false;
    return pElem->pDic->CloseRead();
}

// Does nothing for a null element or a dictionary already open, so callers may use it freely
// before each access. The element's name, kind and language go into the new object.
void LinguBase::OpenDic(DicListElem* pElem)
{
    if (pElem && !pElem->pDic)
        pElem->pDic = new Dictionary(aDicFolder + DirEntry(pElem->aName), pElem->IsNegative(),
                                     pElem->nLanguage, pImpl);
}
