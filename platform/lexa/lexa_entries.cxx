// The C entries ICspl and IPusr: each call is recorded in the journal, then run by the state
// behind its block.
#include <cstring>

#include "lexa.hxx"
#include "lexa_journal.hxx"
#include "lexa_language.hxx"
#include "lexa_userlist.hxx"

extern "C" uint16_t ICspl(char* pWord, LangBlock* pBlock)
{
    LexaJournalEntry* pEntry = LexaJournalBegin("ICspl", pWord);
    if (pEntry && pBlock)
        std::memcpy(&pEntry->aLang, pBlock, sizeof(LangBlock));
    const uint16_t nResult = LexaLanguage::Command(pWord, pBlock);
    if (pEntry)
        pEntry->nResult = nResult;
    return nResult;
}

extern "C" uint16_t IPusr(char* pWord, int16_t nLen, uint8_t nLanguage, UserListBlock* pBlock)
{
    LexaJournalEntry* pEntry = LexaJournalBegin("IPusr", pWord);
    if (pEntry)
    {
        pEntry->nLen = nLen;
        pEntry->nLanguage = nLanguage;
        if (pBlock)
            std::memcpy(&pEntry->aUser, pBlock, sizeof(UserListBlock));
    }
    const uint16_t nResult = LexaUserList::Command(pWord, nLen, nLanguage, pBlock);
    if (pEntry)
        pEntry->nResult = nResult;
    return nResult;
}
