#ifndef TULK_CONTAINER_HXX
#define TULK_CONTAINER_HXX

#include <concepts>
#include <cstdint>
#include <vector>

constexpr uint32_t CONTAINER_APPEND = 0xFFFFFFFF;
constexpr uint32_t CONTAINER_ENTRY_NOTFOUND = 0xFFFFFFFF;

// An ordered list of pointers. It never owns them: Clear and the destructor only forget.
//
// The walk (First/Next/Last/Prev) keeps a current position. Removing the current element
// makes the element that followed it current, and the walk's next step, Next or GetCurObject,
// answers exactly that element (once), so both of these loops visit every element once:
//     for (p = First(); p; p = Next()) if (...) Remove(p);
//     p = First(); while (p) { if (...) { Remove(p); p = GetCurObject(); } else p = Next(); }
// Inserting or removing elsewhere keeps the current element current.
class Container
{
public:
    // The sizes are allocation hints only.
    explicit Container(uint16_t nBlockSize = 1024, uint16_t nInitSize = 16, uint16_t nReSize = 16);
    Container(const Container& rOther);
    Container& operator=(const Container& rOther);
    ~Container();

    // nPos beyond the count (CONTAINER_APPEND) appends.
    void Insert(void* p, uint32_t nPos);
    // At the current position: just after the current element, and p becomes current, so that
    // repeated calls keep their order; right after the current element was removed, p takes its
    // place. Without a current element (a walk that ran off the end, or none yet) p is appended
    // and becomes current.
    void Insert(void* p);
    // Removes the first occurrence of p; answers p, or null when it isn't in the list.
    void* Remove(void* p);
    // Removes the element at nPos; answers it, or null when nPos is out of range.
    template <std::integral T> void* Remove(T nPos) { return RemovePos(static_cast<uint32_t>(nPos)); }
    void* Remove();                                     // the current element
    // Puts pNew at nPos (or where pOld is); answers the element replaced, or null.
    template <std::integral T> void* Replace(void* pNew, T nPos) { return ReplacePos(pNew, static_cast<uint32_t>(nPos)); }
    void* Replace(void* pNew, void* pOld);
    void* GetObject(uint32_t nPos) const;               // null when out of range
    uint32_t GetPos(const void* p) const;               // CONTAINER_ENTRY_NOTFOUND when absent
    uint32_t Count() const { return static_cast<uint32_t>(maList.size()); }
    void Clear();

    void* First();
    void* Last();
    void* Next();
    void* Prev();
    void* Seek(uint32_t nPos);                          // makes nPos current; null when out of range
    void* GetCurObject() const;                         // also takes the step after a removal
    uint32_t GetCurPos() const;                         // CONTAINER_ENTRY_NOTFOUND when none

private:
    void* RemovePos(uint32_t nPos);
    void* ReplacePos(void* pNew, uint32_t nPos);

    std::vector<void*> maList;
    uint32_t mnCur = CONTAINER_ENTRY_NOTFOUND;
    mutable bool mbCurIsNext = false;   // the current element took the place of a removed one
};

#endif
