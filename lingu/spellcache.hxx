// Remembers words the engine found correct, per language, so that a repeated word is
// answered without an engine call.
#ifndef LINGU_SPELLCACHE_HXX
#define LINGU_SPELLCACHE_HXX

#include <tulk/string.hxx>

#include <cstdint>

constexpr uint16_t SPELLCACHE_BUCKETS = 503;
constexpr uint16_t SPELLCACHE_ENTRIES = 374;
constexpr uint16_t SPELLCACHE_HIT_THRESHOLD = 200;

struct SpellCacheEntry
{
    String aWord;
    SpellCacheEntry* pChain = nullptr;
    SpellCacheEntry* pNewer = nullptr;
    SpellCacheEntry* pOlder = nullptr;
    uint16_t nLanguage = 0;
    uint16_t nHits = 0;
    uint16_t nBucket = 0;     // of its word, so that reusing the entry needs no second hash
};

class SpellCache
{
public:
    SpellCache() = default;
    ~SpellCache();
    SpellCache(const SpellCache&) = delete;
    SpellCache& operator=(const SpellCache&) = delete;

    bool CheckWord(const String& rWord, uint16_t nLanguage);
    // The caller has just asked CheckWord for the same word and got false: the word is filed
    // under the bucket that question computed.
    void PutWord(const String& rWord, uint16_t nLanguage);
    void Flush();

    static uint16_t Hash(const String& rWord);

    // Read access for tests and diagnostics.
    uint16_t GetCount() const { return nCount; }
    uint16_t GetHitCounter() const { return nHitCounter; }
    uint16_t GetGeneration() const { return nGeneration; }
    const SpellCacheEntry* GetNewest() const { return pNewest; }
    const SpellCacheEntry* GetOldest() const { return pOldest; }
    const SpellCacheEntry* GetMark() const { return pMark; }
    const SpellCacheEntry* GetCurrent() const { return pCurrent; }
    bool HasTable() const { return ppBuckets != nullptr; }

private:
    void Unlink(SpellCacheEntry* pEntry);
    void LinkNewest(SpellCacheEntry* pEntry);
    void LinkAfterMark(SpellCacheEntry* pEntry);
    void ResetMark();
    void UnchainFrom(uint16_t nBucket, SpellCacheEntry* pEntry);

    SpellCacheEntry** ppBuckets = nullptr;
    SpellCacheEntry* pNewest = nullptr;
    SpellCacheEntry* pOldest = nullptr;
    SpellCacheEntry* pCurrent = nullptr;
    SpellCacheEntry* pMark = nullptr;
    uint16_t nBucket = 0;
    uint16_t nCount = 0;
    uint16_t nHitCounter = 0;
    uint16_t nGeneration = 0;
};

#endif
