/*
 * Keeps at most 374 words in a chained hash table for lookup and in a list from newest to oldest
 * that decides which entry is reused when all are taken. A hit moves its entry to the newest end,
 * while a fresh word goes in next to a mark inside the list, so it starts behind words that were
 * hit lately. CheckWord leaves the bucket it computed in nBucket and PutWord files the word there,
 * so a failed CheckWord for the same word must come directly before PutWord.
 */
#include <lingu/spellcache.hxx>

#include <cstdlib>

SpellCache::~SpellCache()
{
    Flush();
}

uint16_t SpellCache::Hash(const String& rWord)
{
    // In 32 bits, cut to 16 at the end: shifts and exclusive ors carry nothing down into the
    // low 16 bits, so they come out as if kept in 16 bits all along.
    uint32_t h = 0;
    // For "ab", h goes from 97 to 194 ^ 98 = 160, which is also the bucket. Bytes from 0x80 up are
    // sign-extended: 0xE4 alone gives 0xFFE4, bucket 118.
    for (const char* p = rWord.GetStr(); *p; ++p)
        h = (h << 1) ^ uint32_t(int32_t(static_cast<signed char>(*p)));
    return uint16_t(uint16_t(h) % SPELLCACHE_BUCKETS);
}

// Leaves pMark and the hash chain alone, so a caller must first move the mark off the entry.
void SpellCache::Unlink(SpellCacheEntry* pEntry)
{
    if (pEntry->pNewer)
        pEntry->pNewer->pOlder = pEntry->pOlder;
    else
        pNewest = pEntry->pOlder;
    if (pEntry->pOlder)
        pEntry->pOlder->pNewer = pEntry->pNewer;
    else
        pOldest = pEntry->pNewer;
    pEntry->pNewer = pEntry->pOlder = nullptr;
}

void SpellCache::LinkNewest(SpellCacheEntry* pEntry)
{
    pEntry->pOlder = pNewest;
    pEntry->pNewer = nullptr;
    if (pNewest)
        pNewest->pNewer = pEntry;
    else
        pOldest = pEntry;
    pNewest = pEntry;
}

void SpellCache::LinkAfterMark(SpellCacheEntry* pEntry)
{
    if (!pMark || pMark == pNewest)
    {
        LinkNewest(pEntry);
        return;
    }
    SpellCacheEntry* pNext = pMark->pNewer;
    pEntry->pOlder = pMark;
    pEntry->pNewer = pNext;
    pMark->pNewer = pEntry;
    pNext->pOlder = pEntry;
}

void SpellCache::ResetMark()
{
    ++nGeneration;
    nHitCounter = 0;
    pMark = pNewest;
}

void SpellCache::UnchainFrom(uint16_t nFrom, SpellCacheEntry* pEntry)
{
    for (SpellCacheEntry** pp = &ppBuckets[nFrom]; *pp; pp = &(*pp)->pChain)
        if (*pp == pEntry)
        {
            *pp = pEntry->pChain;
            break;
        }
    pEntry->pChain = nullptr;
}

bool SpellCache::CheckWord(const String& rWord, uint16_t nLanguage)
{
    // Stored before the table is tested, because PutWord needs it even when it has yet to create
    // the table.
    nBucket = Hash(rWord);
    if (!ppBuckets)
        return false;

    SpellCacheEntry* pFound = nullptr;
    SpellCacheEntry** ppHead = &ppBuckets[nBucket];
    for (SpellCacheEntry** pp = ppHead; *pp; pp = &(*pp)->pChain)
    {
        SpellCacheEntry* p = *pp;
        if (p->nLanguage == nLanguage && p->aWord == rWord)
        {
            if (pp != ppHead)
            {
                *pp = p->pChain;
                p->pChain = *ppHead;
                *ppHead = p;
            }
            pFound = p;
            break;
        }
    }
    if (!pFound)
        return false;

    if (pFound != pNewest)
    {
        bool bReset = false;
        // In generation 0 only an entry's first hit counts; each reset admits entries with one
        // more hit. The 201st counted hit resets the mark.
        if (nGeneration >= pFound->nHits)
        {
            ++nHitCounter;
            if (nHitCounter > SPELLCACHE_HIT_THRESHOLD)
            {
                ResetMark();
                bReset = true;
            }
        }
        // The mark steps to the older neighbour first, or it would travel to the newest end with
        // the entry.
        if (!bReset && pFound == pMark)
        {
            pMark = pMark->pOlder;
            if (!pMark)
                ResetMark();
        }
        Unlink(pFound);
        LinkNewest(pFound);
    }
    ++pFound->nHits;
    pCurrent = pFound;
    return true;
}

void SpellCache::PutWord(const String& rWord, uint16_t nLanguage)
{
    if (!ppBuckets)
    {
        ppBuckets = static_cast<SpellCacheEntry**>(
            std::calloc(SPELLCACHE_BUCKETS, sizeof(SpellCacheEntry*)));
        if (!ppBuckets)
            return;
    }

    SpellCacheEntry* pEntry;
    if (nCount >= SPELLCACHE_ENTRIES)
    {
        pEntry = pOldest;
        // Must come before nBucket is overwritten below, since the old value names the chain to
        // search.
        UnchainFrom(pEntry->nBucket, pEntry);
        pEntry->aWord = rWord;
        pEntry->nLanguage = nLanguage;
        pEntry->nHits = 0;
    }
    else
    {
        ++nCount;
        pEntry = new SpellCacheEntry;
        pEntry->aWord = rWord;
        pEntry->nLanguage = nLanguage;
        bool bWasEmpty = pNewest == nullptr;
        LinkNewest(pEntry);
        if (bWasEmpty)
            pMark = pEntry;
    }

    pEntry->nBucket = nBucket;
    pEntry->pChain = ppBuckets[nBucket];
    ppBuckets[nBucket] = pEntry;

    // Nothing moves when the entry is the mark itself or already sits directly on its newer side.
    if (pEntry != pMark && pMark->pNewer != pEntry)
    {
        Unlink(pEntry);
        LinkAfterMark(pEntry);
    }
    pMark = pEntry;
    pCurrent = pEntry;
}

void SpellCache::Flush()
{
    // PutWord creates the table before any entry, so no table means nothing to release.
    if (!ppBuckets)
        return;
    SpellCacheEntry* p = pNewest;
    while (p)
    {
        SpellCacheEntry* pOlder = p->pOlder;
        delete p;
        p = pOlder;
    }
    std::free(ppBuckets);
    ppBuckets = nullptr;
    pNewest = pOldest = nullptr;
    // The mark and the current entry pointed into the released entries as well.
    pMark = pCurrent = nullptr;
    nBucket = nCount = nHitCounter = nGeneration = 0;
}
