/*
 * Keeps the latest calls in a ring shared by the whole process. LexaJournalBegin tests the switch
 * and has Record claim a slot under the mutex; the caller fills in the rest after the lock is
 * released, so an entry is complete only once its call has returned.
 */
#include "lexa_journal.hxx"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
struct Journal
{
    // Runs at the first use of the journal; later changes of the variable have no effect.
    Journal()
    {
        const char* pEnv = std::getenv("LEXA_JOURNAL");
        bOn = pEnv && std::strcmp(pEnv, "1") == 0;
    }
    std::atomic<bool> bOn{false};
    std::mutex        aMutex;
    LexaJournalEntry  aEntries[LEXA_JOURNAL_SIZE];
    uint32_t          nNext = 0;   // slot of the next call
    uint32_t          nCount = 0;
};

Journal& TheJournal()
{
    static Journal* pJournal = new Journal;  // lives as long as the process; entries outlive callers
    return *pJournal;
}

// Out of line: the journal is nearly always off, and the way out should cost no more than the
// test.
[[gnu::noinline]] LexaJournalEntry* Record(Journal& rJ, const char* pEntry, const char* pWord)
{
    std::lock_guard<std::mutex> aGuard(rJ.aMutex);
    LexaJournalEntry& rE = rJ.aEntries[rJ.nNext];
    // Clears what an overwritten call left behind and supplies the terminators, as the copies
    // below stop one byte short.
    std::memset(&rE, 0, sizeof(rE));
    std::strncpy(rE.aEntry, pEntry, sizeof(rE.aEntry) - 1);
    if (pWord)
        std::strncpy(rE.aWord, pWord, sizeof(rE.aWord) - 1);
    rJ.nNext = (rJ.nNext + 1) % LEXA_JOURNAL_SIZE;
    if (rJ.nCount < LEXA_JOURNAL_SIZE)
        ++rJ.nCount;
    return &rE;
}
}

LexaJournalEntry* LexaJournalBegin(const char* pEntry, const char* pWord)
{
    Journal& rJ = TheJournal();
    // Relaxed order is enough, since the flag only switches recording and the mutex orders the
    // ring.
    if (!rJ.bOn.load(std::memory_order_relaxed))
        return nullptr;
    return Record(rJ, pEntry, pWord);
}

extern "C" void LexaJournalEnable(int bOn)
{
    TheJournal().bOn = bOn != 0;
}

extern "C" void LexaJournalClear(void)
{
    Journal& rJ = TheJournal();
    std::lock_guard<std::mutex> aGuard(rJ.aMutex);
    rJ.nNext = 0;
    rJ.nCount = 0;
}

extern "C" uint32_t LexaJournalCount(void)
{
    Journal& rJ = TheJournal();
    std::lock_guard<std::mutex> aGuard(rJ.aMutex);
    return rJ.nCount;
}

extern "C" int LexaJournalGet(uint32_t nIndex, LexaJournalEntry* pEntry)
{
    Journal& rJ = TheJournal();
    std::lock_guard<std::mutex> aGuard(rJ.aMutex);
    if (!pEntry || nIndex >= rJ.nCount)
        return 0;
    // After 300 calls nNext is 44 and nCount 256, so index 0 reads slot 44; after 3 calls it reads
    // slot 0.
    const uint32_t nOldest = (rJ.nNext + LEXA_JOURNAL_SIZE - rJ.nCount) % LEXA_JOURNAL_SIZE;
    *pEntry = rJ.aEntries[(nOldest + nIndex) % LEXA_JOURNAL_SIZE];
    return 1;
}
