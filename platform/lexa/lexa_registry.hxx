// The engine states that are alive. A block carries a pointer to its state; before the engine
// follows it, it checks here that the pointer is one it made and has not freed yet, so a block
// that was copied, closed twice or never opened is refused instead of followed.
#ifndef LEXA_LEXA_REGISTRY_HXX
#define LEXA_LEXA_REGISTRY_HXX

#include <unordered_set>

class LexaRegistry
{
public:
    void Add(const void* p) { m_aLive.insert(p); }
    void Remove(const void* p)
    {
        m_aLive.erase(p);
        if (p == m_pLastFound)
            m_pLastFound = nullptr;
    }
    // Every verdict asks for the same state again and again: the last one found answers at once.
    bool Contains(const void* p) const
    {
        if (p && p == m_pLastFound)
            return true;
        if (!p || m_aLive.count(p) == 0)
            return false;
        m_pLastFound = p;
        return true;
    }

private:
    std::unordered_set<const void*> m_aLive;
    mutable const void* m_pLastFound = nullptr;   // live: Remove forgets it
};

#endif
