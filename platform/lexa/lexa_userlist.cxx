/*
 * Runs the commands of user word lists and finds their words. Each command arrives in a caller's
 * block, and its list pointer is looked up in the shared registry before use, so create must come
 * first and discard ends the list. Words sit in a vector in the order added, with a hash map from
 * text to position; adding, deleting and listing have to keep the two and the cursor in step. Find
 * tries several capitalisations against that map. The two C functions at the end touch no list:
 * they turn inline hyphen marks into positions and back.
 */
#include "lexa_userlist.hxx"

#include <cstring>

#include "lexa_charset.hxx"
#include "lexa_registry.hxx"

namespace
{
LexaRegistry& Lists()
{
    // never destroyed: a caller's static object may still close its block at exit
    static LexaRegistry* pLists = new LexaRegistry;
    return *pLists;
}

uint16_t Fail(UserListBlock& rBlock, uint16_t nError)
{
    rBlock.nError = nError;
    return LEXA_FAILURE;
}

// A listed word and its marks must fit into the block's word field together.
constexpr size_t MAX_MARKED = sizeof(UserListBlock::aWord) - 1;
}

const LexaUserList* LexaUserList::FromBlock(const UserListBlock* pBlock)
{
    if (!pBlock || !Lists().Contains(pBlock->pEngine))
        return nullptr;
    return static_cast<const LexaUserList*>(pBlock->pEngine);
}

uint16_t LexaUserList::Command(char* pWord, int16_t nLen, uint8_t nLanguage, UserListBlock* pBlock)
{
    if (!pBlock)
        return LEXA_FAILURE;
    UserListBlock& rBlock = *pBlock;
    LexaUserList* pList = Lists().Contains(rBlock.pEngine) ? static_cast<LexaUserList*>(rBlock.pEngine) : nullptr;

    if (rBlock.nCommand == LEXA_USR_CREATE)
    {
        if (pList)
        {
            // Create on a block with a live list starts afresh and drops the old words. The
            // registry forgets the list before it is freed, so it never vouches for a dead
            // pointer.
            Lists().Remove(pList);
            delete pList;
        }
        pList = new LexaUserList;
        Lists().Add(pList);
        rBlock.pEngine = pList;
        rBlock.cHyphMark = HYPH_MARK;
        rBlock.nListValue = 1;
        rBlock.nError = 0;
        return LEXA_USR_OK;
    }
    if (!pList)
        return Fail(rBlock, LEXA_USR_ERR_NOTCREATED);

    std::string_view aWord;
    // nLen is only an upper bound, as an earlier NUL ends the word. A null pointer or a length of
    // 0 or less gives an empty word, which Add and Delete refuse.
    if (pWord && nLen > 0)
        aWord = std::string_view(pWord, strnlen(pWord, static_cast<size_t>(nLen)));

    switch (rBlock.nCommand)
    {
    case LEXA_USR_ADD:
        return pList->Add(aWord, nLanguage, rBlock);
    case LEXA_USR_DELETE:
        return pList->Delete(aWord, rBlock);
    case LEXA_USR_DISCARD:
        Lists().Remove(pList);
        delete pList;
        rBlock.pEngine = nullptr;
        return LEXA_USR_OK;
    case LEXA_USR_START_LIST:
        pList->m_bListing = true;
        pList->m_nCursor = 0;
        return LEXA_USR_OK;
    case LEXA_USR_NEXT_WORD:
        return pList->Next(rBlock);
    case LEXA_USR_END_LIST:
        if (!pList->m_bListing)
            return Fail(rBlock, LEXA_USR_ERR_NOTLISTING);
        pList->m_bListing = false;
        return LEXA_USR_OK;
    default:
        return Fail(rBlock, LEXA_USR_ERR_BADCOMMAND);
    }
}

uint16_t LexaUserList::Add(std::string_view aWord, uint8_t nLanguage, UserListBlock& rBlock)
{
    if (aWord.empty() || aWord.size() > LEXA_USR_MAX_WORD)
        return Fail(rBlock, LEXA_USR_ERR_BADWORD);
    // A full list still takes a word it already holds, because that replaces an entry and adds
    // none.
    if (m_aWords.size() >= 0xFFFF && !m_aIndex.count(std::string(aWord)))
        return Fail(rBlock, LEXA_USR_ERR_FULL);

    Word aEntry;
    aEntry.aText.assign(aWord);
    aEntry.nLanguage = nLanguage;
    aEntry.bNegative = rBlock.nNegative != 0;
    const uint32_t nMarks = rBlock.aMarks.nCount;
    // Needs LEXA_USR_MAX_WORD to be no larger than MAX_MARKED, or this unsigned subtraction would
    // wrap.
    const size_t nRoom = MAX_MARKED - aWord.size();
    for (uint32_t i = 0; i < nMarks && i < 240 && aEntry.aMarks.size() < nRoom; ++i)
    {
        const uint16_t nPos = rBlock.aMarks.aPos[i];
        // Keeps positions ascending and inside the word, as IPinsert needs them. For six letters,
        // marks 2, 5, 4, 9 become 2, 5; position 6, after the last letter, would be allowed.
        if (nPos <= aWord.size() && (aEntry.aMarks.empty() || nPos >= aEntry.aMarks.back()))
            aEntry.aMarks.push_back(nPos);
    }

    auto aFound = m_aIndex.find(aEntry.aText);
    if (aFound != m_aIndex.end())
        m_aWords[aFound->second] = std::move(aEntry);
    else
    {
        // The index entry comes first, while aEntry still has its text; the size is the position
        // that push_back then fills.
        m_aIndex.emplace(aEntry.aText, m_aWords.size());
        m_aWords.push_back(std::move(aEntry));
    }
    rBlock.nError = 0;
    return LEXA_USR_OK;
}

uint16_t LexaUserList::Delete(std::string_view aWord, UserListBlock& rBlock)
{
    auto aFound = m_aIndex.find(std::string(aWord));
    if (aFound == m_aIndex.end())
        return Fail(rBlock, aWord.empty() ? LEXA_USR_ERR_BADWORD : LEXA_USR_ERR_NOTFOUND);
    const size_t nPos = aFound->second;
    m_aIndex.erase(aFound);
    m_aWords.erase(m_aWords.begin() + static_cast<std::ptrdiff_t>(nPos));
    // Later words have moved down one place: after deleting position 1 of four, 2 and 3 become 1
    // and 2.
    for (auto& rIndex : m_aIndex)
        if (rIndex.second > nPos)
            --rIndex.second;
    // a listing in progress keeps its place among the words that follow
    if (m_bListing && m_nCursor > nPos)
        --m_nCursor;
    rBlock.nError = 0;
    return LEXA_USR_OK;
}

uint16_t LexaUserList::Next(UserListBlock& rBlock)
{
    if (!m_bListing)
        return Fail(rBlock, LEXA_USR_ERR_NOTLISTING);
    // Cleared before the end check, so the end of the list leaves an empty word. The zeros also
    // terminate the text copied below.
    std::memset(rBlock.aWord, 0, sizeof(rBlock.aWord));
    std::memset(&rBlock.aMarks, 0, sizeof(rBlock.aMarks));
    if (m_nCursor >= m_aWords.size())
        return Fail(rBlock, LEXA_USR_ERR_END);
    const Word& rWord = m_aWords[m_nCursor++];
    std::memcpy(rBlock.aWord, rWord.aText.data(), rWord.aText.size());
    rBlock.aMarks.nCount = static_cast<uint32_t>(rWord.aMarks.size());
    for (size_t i = 0; i < rWord.aMarks.size(); ++i)
        rBlock.aMarks.aPos[i] = rWord.aMarks[i];
    rBlock.nNegative = rWord.bNegative ? 1 : 0;
    rBlock.nError = 0;
    return LEXA_USR_OK;
}

const LexaUserList::Word* LexaUserList::FindExact(const std::string& rWord, uint8_t nLanguage) const
{
    auto aFound = m_aIndex.find(rWord);
    if (aFound == m_aIndex.end())
        return nullptr;
    const Word& rEntry = m_aWords[aFound->second];
    // Language 0 on either side matches everything; otherwise the two must be equal.
    if (rEntry.nLanguage != 0 && nLanguage != 0 && rEntry.nLanguage != nLanguage)
        return nullptr;
    return &rEntry;
}

// Tries the likeliest spellings in turn. With "London" listed, "LONDON" fails as itself, as
// "lONDON" and as "london", then matches as "London". The reverse does not hold: "london" never
// finds "London".
const LexaUserList::Word* LexaUserList::Find(std::string_view aWord, uint8_t nLanguage) const
{
    if (aWord.empty())
        return nullptr;
    std::string aText(aWord);
    if (const Word* p = FindExact(aText, nLanguage))
        return p;
    const unsigned char cFirst = static_cast<unsigned char>(aText[0]);
    if (!LexaIsUpper(cFirst))
        return nullptr;
    std::string aLowFirst = aText;
    aLowFirst[0] = static_cast<char>(LexaToLower(cFirst));
    if (const Word* p = FindExact(aLowFirst, nLanguage))
        return p;
    // A single letter was already covered by lowering the first one. Characters that are not
    // letters do not count against a word in capitals.
    bool bAllUpper = aText.size() > 1;
    for (char c : aText)
        if (LexaIsLetter(static_cast<unsigned char>(c)) && !LexaIsUpper(static_cast<unsigned char>(c)))
            bAllUpper = false;
    if (!bAllUpper)
        return nullptr;
    std::string aLower = LexaLower(aText);
    if (const Word* p = FindExact(aLower, nLanguage))
        return p;
    aLower[0] = static_cast<char>(LexaToUpper(static_cast<unsigned char>(aLower[0])));
    return FindExact(aLower, nLanguage);
}

// Compacts the text in place; nOut never passes nIn, so no unread character is overwritten.
// "ba=nan=a" becomes "banana" with marks 2 and 5. Marks past the 240th leave the text but are not
// recorded.
extern "C" void IPstrip(char* pWord, HyphMarks* pMarks, char cMark)
{
    if (pMarks)
        std::memset(pMarks, 0, sizeof(*pMarks));
    if (!pWord || cMark == '\0')
        return;
    size_t nOut = 0;
    for (size_t nIn = 0; pWord[nIn]; ++nIn)
    {
        if (pWord[nIn] == cMark)
        {
            if (pMarks && pMarks->nCount < 240)
                pMarks->aPos[pMarks->nCount++] = static_cast<uint16_t>(nOut > 0xFFFF ? 0xFFFF : nOut);
            continue;
        }
        pWord[nOut++] = pWord[nIn];
    }
    pWord[nOut] = '\0';
}

// The caller must provide room for the text, its marks and the terminator, since no size is passed
// in.
extern "C" void IPinsert(char* pDest, HyphMarks* pMarks, char cMark)
{
    if (!pDest || !pMarks || cMark == '\0')
        return;
    const uint32_t nCount = pMarks->nCount < 240 ? pMarks->nCount : 240;
    size_t nLen = std::strlen(pDest);
    const size_t nBase = nLen;
    // from the last mark to the first, so the positions of the earlier ones stay valid
    for (uint32_t i = nCount; i-- > 0;)
    {
        // Positions refer to the unmarked text, hence the comparison with nBase and not the
        // growing nLen.
        const size_t nPos = pMarks->aPos[i];
        if (nPos > nBase)
            continue;
        std::memmove(pDest + nPos + 1, pDest + nPos, nLen - nPos + 1);
        pDest[nPos] = cMark;
        ++nLen;
    }
}
