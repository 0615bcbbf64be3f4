/*
 * Keeps user word lists in a linguistic engine and stores them in files of length-prefixed
 * records. Requests to the engine are made by filling the shared UserListBlock, the command
 * included, and then calling CallUsr, which records the result and error. Loading and adding both
 * go through AddText; listing runs as start, next word, end, and serves both the word readers and
 * SaveDictionary. A file that could not be taken in whole sets bKeepFile, which blocks saving so
 * that the file's words are not overwritten.
 */
#include <lingu/dictionary.hxx>

#include <lingu/hmimpl.hxx>
#include <lingu/lingubase.hxx>

#include <tulk/filereplace.hxx>
#include <tulk/stream.hxx>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr StreamMode DIC_READ_MODE = 0x105;
// Room for a listed word (at most the block's word field) with every hyphen mark put back.
constexpr size_t LISTED_WORD_ROOM = sizeof(UserListBlock::aWord) + sizeof(HyphMarks::aPos) / 2 + 1;
}

// calloc zeroes the block's fields; if it fails, pBlock is null, and methods have to test for
// that.
DictionaryImpl::DictionaryImpl()
    : pBlock(static_cast<UserListBlock*>(std::calloc(1, sizeof(UserListBlock))))
{
}

DictionaryImpl::~DictionaryImpl()
{
    std::free(pBlock);
}

// Returns false for a file that starts with a word instead of the magic text. rHeader is written
// only once all fields have been read, so it is unchanged on failure.
bool ReadDicHeader(QelStream& rStream, DicHeader& rHeader)
{
    uint16_t nLen = 0;
    rStream >> nLen;
    if (rStream.IsEof() || rStream.HasError() || nLen != DIC_MAGIC_LEN)
        return false;
    char aMagic[DIC_MAGIC_LEN];
    if (rStream.Read(aMagic, DIC_MAGIC_LEN) != DIC_MAGIC_LEN ||
        std::memcmp(aMagic, DIC_MAGIC, DIC_MAGIC_LEN) != 0)
        return false;
    uint16_t nLanguage = 0;
    uint8_t nNegative = 0;
    rStream >> nLanguage >> nNegative;
    if (rStream.IsEof() || rStream.HasError())
        return false;
    rHeader.nLanguage = nLanguage == DIC_HEADER_NO_LANGUAGE ? LINGU_NO_LANGUAGE : nLanguage;
    // Only the lowest bit of the stored byte counts.
    rHeader.nNegative = nNegative & 1;
    return true;
}

Dictionary::Dictionary(const DirEntry& rPath, uint8_t nNegative, uint16_t nLang,
                       LinguBaseImpl* pLinguBase)
    : aPath(rPath), pImpl(new DictionaryImpl), pBase(pLinguBase), nLanguage(nLang),
      nHMLanguage(0), nLastResult(0), nError(0), nFlags(nNegative ? DIC_FLAG_NEGATIVE : 0)
{
    if (UserListBlock* pBlock = GetBlock())
    {
        pBlock->nCommand = LEXA_USR_CREATE;
        pBlock->nSize1 = LEXA_USR_SIZE_VALUE;
        pBlock->nSize2 = LEXA_USR_SIZE_VALUE;
        pBlock->nInit = LEXA_USR_INIT_VALUE;
    }
    // The engine's list must exist, and nHMLanguage must be set, before ReadDictionary runs,
    // because it adds its words through AddText.
    CallUsr("", 0, 0);
    nHMLanguage = GetHMLanguage(nLanguage);
    ReadDictionary();
}

// Nothing is saved here, so changes since the last SaveDictionary are lost. The engine's list is
// discarded first, while the block passed with the command still exists.
Dictionary::~Dictionary()
{
    if (UserListBlock* pBlock = GetBlock())
    {
        pBlock->nCommand = LEXA_USR_DISCARD;
        CallUsr("", 0, 0);
    }
    delete pImpl;
}

// Without a block or an engine the call counts as HM_FAILURE. nError changes only on failure, so
// it says something only right after a failed call.
uint16_t Dictionary::CallUsr(const char* pWord, int16_t nLen, uint8_t nLang)
{
    UserListBlock* pBlock = GetBlock();
    HMImpl* pHM = pBase ? pBase->GetHM() : nullptr;
    uint16_t nResult = HM_FAILURE;
    if (pBlock && pHM && pHM->pIPusr)
    {
        // pIPusr takes writable text, so it gets a copy instead of the caller's constant string.
        std::vector<char> aText(pWord, pWord + std::strlen(pWord) + 1);
        nResult = pHM->pIPusr(aText.data(), nLen, nLang, pBlock);
    }
    nLastResult = nResult;
    if (nResult == HM_FAILURE)
        nError = pBlock ? pBlock->nError : 0;
    return nResult;
}

void Dictionary::SetLanguage(uint16_t nLang)
{
    nLanguage = nLang;
    // Makes the next save write the new language into the file's header.
    nFlags |= DIC_FLAG_MODIFIED;
}

// True does not mean that the file was read whole: a cut record or a refused word also ends in
// true, and bKeepFile tells of the loss. False means that the file could not be opened or that its
// first record is too long.
bool Dictionary::ReadDictionary()
{
    QelFileStream aStream(aPath.GetFull(), DIC_READ_MODE);
    if (!aStream.IsOpen() || aStream.HasError())
    {
        // Only a file that is not there yet may be created at the next save; one that is
        // there but cannot be read keeps its words.
        if (FileStat(aPath).GetKind() == FSYS_KIND_NONE)
            nFlags |= DIC_FLAG_MODIFIED;
        else
            bKeepFile = true;
        return false;
    }

    uint16_t nLen = 0;
    aStream >> nLen;
    if (aStream.IsEof() || aStream.HasError())
        return true; // an empty file is an empty dictionary
    if (nLen > DIC_MAX_FIRST_RECORD)
    {
        bKeepFile = true;
        return false;
    }
    // The first record goes into this buffer too, so DIC_MAX_FIRST_RECORD must not exceed its
    // size.
    char aRecord[DIC_MAX_WORD_RECORD + 1];
    if (aStream.Read(aRecord, nLen) != nLen)
    {
        bKeepFile = true;
        return true;
    }
    // The first record is either the magic text or, in a file without a header, already a word.
    // nHave is the length of the word in hand, and 0 means there is none.
    size_t nHave = nLen;
    if (nLen == DIC_MAGIC_LEN && std::memcmp(aRecord, DIC_MAGIC, DIC_MAGIC_LEN) == 0)
    {
        uint16_t nLang = 0;
        uint8_t nNegative = 0;
        aStream >> nLang >> nNegative;
        if (aStream.IsEof() || aStream.HasError())
        {
            bKeepFile = true;
            return true;
        }
        nLanguage = nLang == DIC_HEADER_NO_LANGUAGE ? LINGU_NO_LANGUAGE : nLang;
        // The file's negative flag replaces the one given to the constructor; the other flags
        // stay.
        nFlags = uint8_t((nFlags & ~DIC_FLAG_NEGATIVE) | (nNegative & 1));
        nHave = 0;
    }

    for (;;)
    {
        // A word the engine refuses would be missing from the next save; a record of marks
        // only holds no word.
        if (nHave && !AddText(aRecord, nHave) && nError != LEXA_USR_ERR_BADWORD)
        {
            bKeepFile = true;
            if (nError == LEXA_USR_ERR_FULL)
                bOverfull = true;
        }
        aStream >> nLen;
        // The end shows only once a read met it: the word in hand was the last one.
        if (aStream.IsEof() || aStream.HasError())
            break;
        if (nLen > DIC_MAX_WORD_RECORD || aStream.Read(aRecord, nLen) != nLen)
        {
            // What follows cannot be read as words; a save would lose it.
            bKeepFile = true;
            break;
        }
        // A record of length 0 leaves no word in hand and is passed over.
        nHave = nLen;
    }
    return true;
}

// Takes nLen bytes that need no terminator. The text is copied because pIPstrip changes it in
// place, moving the hyphen marks into the block's aMarks, from where they reach the engine with
// the word.
bool Dictionary::AddText(char* pText, size_t nLen)
{
    std::vector<char> aText(pText, pText + nLen);
    aText.push_back(0);
    UserListBlock* pBlock = GetBlock();
    HMImpl* pHM = pBase ? pBase->GetHM() : nullptr;
    if (!pBlock || !pHM)
        return false;
    pBlock->nCommand = LEXA_USR_ADD;
    pBlock->nNegative = IsNegative() ? 1 : 0;
    if (pHM->pIPstrip)
        pHM->pIPstrip(aText.data(), &pBlock->aMarks, pBlock->cHyphMark);
    size_t nTextLen = std::strlen(aText.data());
    // The engine takes the length as a signed 16-bit number; without the limit a longer text would
    // turn negative.
    if (nTextLen > 0x7FFF)
        nTextLen = 0x7FFF;
    if (CallUsr(aText.data(), int16_t(nTextLen), uint8_t(nHMLanguage)) == HM_FAILURE)
        return false;
    nFlags |= DIC_FLAG_MODIFIED;
    return true;
}

bool Dictionary::AddWord(const String& rWord, unsigned char bConvert)
{
    // The conversion holds HM_CONVERT_MAX characters: a longer word would be stored cut.
    if (bConvert && rWord.Len() > HM_CONVERT_MAX)
        return RefuseWord();
    if (bConvert)
    {
        HMImpl* pHM = pBase ? pBase->GetHM() : nullptr;
        char* pText = pHM ? Convert(rWord.GetStr(), LEXA_CONV_TO_ENGINE, pHM) : nullptr;
        if (!pText)
            return false;
        char aCopy[HM_CONVERT_MAX + 1];
        // Copies the full size whatever the word's length, so Convert's result must be at least
        // HM_CONVERT_MAX + 1 bytes long.
        std::memcpy(aCopy, pText, HM_CONVERT_MAX + 1);
        return AddText(aCopy, std::strlen(aCopy));
    }
    std::vector<char> aText(rWord.GetStr(), rWord.GetStr() + rWord.Len());
    return AddText(aText.data(), aText.size());
}

// Leaves the same result and error as a refusal by the engine, so callers need not tell the two
// apart.
bool Dictionary::RefuseWord()
{
    nLastResult = HM_FAILURE;
    nError = LEXA_USR_ERR_BADWORD;
    return false;
}

bool Dictionary::DelWord(const String& rWord)
{
    UserListBlock* pBlock = GetBlock();
    HMImpl* pHM = pBase ? pBase->GetHM() : nullptr;
    if (!pBlock || !pHM)
        return false;
    // Cut to the conversion's size it would name another word.
    if (rWord.Len() > HM_CONVERT_MAX)
        return RefuseWord();
    pBlock->nCommand = LEXA_USR_DELETE;
    char aText[HM_CONVERT_MAX + 1];
    std::memcpy(aText, Convert(rWord.GetStr(), LEXA_CONV_TO_ENGINE, pHM), HM_CONVERT_MAX + 1);
    // Words are added with their marks stripped, so the word to delete must be brought to the same
    // form.
    if (pHM->pIPstrip)
        pHM->pIPstrip(aText, &pBlock->aMarks, pBlock->cHyphMark);
    if (CallUsr(aText, int16_t(std::strlen(aText)), uint8_t(nHMLanguage)) == HM_FAILURE)
        return false;
    nFlags |= DIC_FLAG_MODIFIED;
    return true;
}

// A listing that was started has to be closed with LEXA_USR_END_LIST, as CloseRead and
// SaveDictionary do.
bool Dictionary::StartListing()
{
    UserListBlock* pBlock = GetBlock();
    if (!pBlock)
        return false;
    pBlock->nListA = LEXA_USR_LIST_VALUE_A;
    pBlock->nListB = LEXA_USR_LIST_VALUE_B;
    pBlock->nListCopy = pBlock->nListValue;
    pBlock->nCommand = LEXA_USR_START_LIST;
    return CallUsr("", 0, 0) == LEXA_USR_OK;
}

bool Dictionary::OpenRead()
{
    if (!StartListing())
        return false;
    GetBlock()->nCommand = LEXA_USR_NEXT_WORD;
    return true;
}

// Call this only after CallUsr delivered a word: pBase and its engine are used untested, and
// CallUsr fails without them. pOut must have room for the whole aWord field.
bool Dictionary::TakeListedWord(char* pOut, size_t nOutSize)
{
    UserListBlock* pBlock = GetBlock();
    HMImpl* pHM = pBase->GetHM();
    size_t nLen = strnlen(pBlock->aWord, sizeof(pBlock->aWord) - 1);
    std::memcpy(pOut, pBlock->aWord, nLen);
    pOut[nLen] = 0;
    uint32_t nMarks = pBlock->aMarks.nCount;
    if (nMarks && pHM->pIPinsert)
    {
        // Allows one character per mark plus the terminator: 5 letters with 2 marks need 8 bytes.
        // When this returns false, pOut already holds the word without marks.
        if (nLen + nMarks + 1 > nOutSize)
            return false;
        pHM->pIPinsert(pOut, &pBlock->aMarks, pBlock->cHyphMark);
    }
    return true;
}

// An empty string means that no further word was delivered.
String Dictionary::GetNextWord()
{
    UserListBlock* pBlock = GetBlock();
    if (!pBlock)
        return String();
    pBlock->nCommand = LEXA_USR_NEXT_WORD;
    if (CallUsr("", 0, 0) != LEXA_USR_OK)
        return String();
    // Listed words may be far longer than the conversion buffer: convert them in a buffer
    // of their own, whole.
    char aWord[LISTED_WORD_ROOM];
    TakeListedWord(aWord, sizeof(aWord));
    size_t nLen = std::strlen(aWord);
    HMImpl* pHM = pBase->GetHM();
    // Converts in place, so the length is measured again afterwards.
    if (pHM->pSLfchcnv)
        pHM->pSLfchcnv(aWord, int16_t(nLen), aWord, LEXA_CONV_TO_APP, 0);
    return String(aWord, uint16_t(std::strlen(aWord)));
}

bool Dictionary::CloseRead()
{
    UserListBlock* pBlock = GetBlock();
    if (!pBlock)
        return false;
    pBlock->nCommand = LEXA_USR_END_LIST;
    return CallUsr("", 0, 0) == LEXA_USR_OK;
}

// Also returns false when there is nothing to save or bKeepFile forbids it, so false alone does
// not mean a write error.
bool Dictionary::SaveDictionary()
{
    if (!IsModified() || bKeepFile)
        return false;
    if (!StartListing())
        return false;
    UserListBlock* pBlock = GetBlock();
    // The words go to a new file that takes the old one's place only when whole: a full disk
    // or a failing write leaves every word of the old file.
    QelReplaceStream aStream(aPath.GetFull());
    if (!aStream.IsOpen() || aStream.HasError())
    {
        // The listing is already running and must be ended on this path too.
        pBlock->nCommand = LEXA_USR_END_LIST;
        CallUsr("", 0, 0);
        return false;
    }
    pBlock->nCommand = LEXA_USR_NEXT_WORD;
    aStream << uint16_t(DIC_MAGIC_LEN);
    aStream.Write(DIC_MAGIC, DIC_MAGIC_LEN);
    aStream << nLanguage << uint8_t(nFlags & DIC_FLAG_NEGATIVE);

    for (;;)
    {
        pBlock->nCommand = LEXA_USR_NEXT_WORD;
        uint16_t nResult = CallUsr("", 0, 0);
        if (nResult == HM_FAILURE)
            break;
        char aWord[LISTED_WORD_ROOM];
        // A record longer than a reader accepts would end the next reading there: such a
        // word is written without its marks.
        if (!TakeListedWord(aWord, sizeof(aWord)) || std::strlen(aWord) > DIC_MAX_WORD_RECORD)
        {
            size_t nLen = strnlen(pBlock->aWord, DIC_MAX_WORD_RECORD);
            std::memcpy(aWord, pBlock->aWord, nLen);
            aWord[nLen] = 0;
        }
        uint16_t nLen = uint16_t(std::strlen(aWord));
        aStream << nLen;
        aStream.Write(aWord, nLen);
        // A result other than LEXA_USR_OK and HM_FAILURE still brings a word; it has been written
        // above and is the last one.
        if (nResult != LEXA_USR_OK)
            break;
    }
    pBlock->nCommand = LEXA_USR_END_LIST;
    CallUsr("", 0, 0);
    const bool bWritten = aStream.Commit();
    // The flag is cleared only after a successful commit, so a failed save can be tried again.
    if (bWritten)
        nFlags &= ~DIC_FLAG_MODIFIED;
    return bWritten;
}

DicListElem::DicListElem(const String& rName, uint16_t nLang, uint8_t nNegative, uint8_t nActive,
                         Dictionary* pDictionary)
    : aName(rName), pDic(pDictionary), nLanguage(nLang),
      nFlags(uint8_t((nNegative ? DICELEM_FLAG_NEGATIVE : 0) | (nActive ? DICELEM_FLAG_ACTIVE : 0)))
{
}

// The element owns the dictionary it was given, which may be null.
DicListElem::~DicListElem()
{
    delete pDic;
}

void DicListElem::SetActive(bool bOn)
{
    if (bOn)
        nFlags |= DICELEM_FLAG_ACTIVE;
    else
        nFlags &= ~DICELEM_FLAG_ACTIVE;
}

void DicLst::DeleteAndDestroy(uint16_t nPos, uint16_t nLen)
{
    if (nLen == 0 || nPos >= Count())
        return;
    // Cuts the range to the list's end: with 5 elements, position 3 and length 10, two are
    // deleted.
    if (nLen > Count() - nPos)
        nLen = uint16_t(Count() - nPos);
    // The elements are deleted before Remove, since afterwards their positions no longer lead to
    // them.
    for (uint16_t n = nPos; n < nPos + nLen; ++n)
        delete static_cast<DicListElem*>(GetObject(n));
    Remove(nPos, nLen);
}
