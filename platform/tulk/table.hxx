#ifndef TULK_TABLE_HXX
#define TULK_TABLE_HXX

#include <cstdint>
#include <map>

constexpr uint32_t TABLE_ENTRY_NOTFOUND = 0xFFFFFFFF;

// A map from 32-bit keys to pointers, walked in ascending key order. It never owns the
// pointers. Removing the current entry during a walk makes the entry with the next key current,
// and the walk's next step, Next or GetCurObject, answers exactly that entry (the same rule as
// Container's walk).
class Table
{
public:
    // The sizes are allocation hints only.
    explicit Table(uint16_t nInitSize = 16, uint16_t nReSize = 16);
    ~Table();

    bool Insert(uint32_t nKey, void* p);        // false, and nothing changes, when nKey exists
    void* Remove(uint32_t nKey);                // the removed pointer, or null
    void* Replace(uint32_t nKey, void* p);      // the old pointer, or null when nKey is absent
    void* Get(uint32_t nKey) const;             // null when absent
    bool IsKeyValid(uint32_t nKey) const;
    uint32_t Count() const { return static_cast<uint32_t>(maMap.size()); }
    void Clear();

    // By position in key order.
    void* GetObject(uint32_t nPos) const;
    uint32_t GetKey(uint32_t nPos) const;       // TABLE_ENTRY_NOTFOUND when out of range

    void* First();
    void* Last();
    void* Next();
    void* Prev();
    void* GetCurObject() const;
    uint32_t GetCurKey() const;                 // TABLE_ENTRY_NOTFOUND when there is no current entry

private:
    std::map<uint32_t, void*> maMap;
    std::map<uint32_t, void*>::iterator maCur;
    bool mbCurValid = false;
    mutable bool mbCurIsNext = false;
};

#endif
