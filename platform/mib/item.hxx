#ifndef MIB_ITEM_HXX
#define MIB_ITEM_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <tulk/string.hxx>

// A value handed to or from a slot, tagged with the slot id it belongs to ("which").
class MibPoolItem
{
public:
    explicit MibPoolItem(uint16_t nWhichId = 0) : nWhich(nWhichId) {}
    virtual ~MibPoolItem() = default;
    uint16_t Which() const { return nWhich; }
    void SetWhich(uint16_t n) { nWhich = n; }
    virtual std::unique_ptr<MibPoolItem> Clone() const = 0;

private:
    uint16_t nWhich;
};

// The argument type of a slot: the function that makes an empty item of that type, and a
// 16-bit attribute word kept for the caller.
struct MibType
{
    MibPoolItem* (*pCreateType)();
    uint16_t nAttr;
};

class MibStringItem : public MibPoolItem
{
public:
    explicit MibStringItem(uint16_t nWhichId = 0, const String& rValue = String()) : MibPoolItem(nWhichId), aValue(rValue) {}
    const String& GetValue() const { return aValue; }
    void SetValue(const String& r) { aValue = r; }
    std::unique_ptr<MibPoolItem> Clone() const override { return std::make_unique<MibStringItem>(*this); }
    static MibPoolItem* CreateType();

private:
    String aValue;
};

class MibBoolItem : public MibPoolItem
{
public:
    explicit MibBoolItem(uint16_t nWhichId = 0, bool bValue = false) : MibPoolItem(nWhichId), bValue(bValue) {}
    bool GetValue() const { return bValue; }
    void SetValue(bool b) { bValue = b; }
    std::unique_ptr<MibPoolItem> Clone() const override { return std::make_unique<MibBoolItem>(*this); }
    static MibPoolItem* CreateType();

private:
    bool bValue;
};

class MibVoidItem : public MibPoolItem
{
public:
    explicit MibVoidItem(uint16_t nWhichId = 0) : MibPoolItem(nWhichId) {}
    std::unique_ptr<MibPoolItem> Clone() const override { return std::make_unique<MibVoidItem>(*this); }
    static MibPoolItem* CreateType();
};

class MibEnumItem : public MibPoolItem
{
public:
    explicit MibEnumItem(uint16_t nWhichId = 0, uint16_t nValue = 0) : MibPoolItem(nWhichId), nValue(nValue) {}
    uint16_t GetValue() const { return nValue; }
    void SetValue(uint16_t n) { nValue = n; }
    std::unique_ptr<MibPoolItem> Clone() const override { return std::make_unique<MibEnumItem>(*this); }
    static MibPoolItem* CreateType();

private:
    uint16_t nValue;
};

// The item pool of a shell: the default items of its slots, looked up by which id.
class MibItemPool
{
public:
    MibItemPool() = default;
    MibItemPool(const MibItemPool&) = delete;
    MibItemPool& operator=(const MibItemPool&) = delete;

    void SetDefault(const MibPoolItem& rItem);
    const MibPoolItem* GetDefault(uint16_t nWhich) const;

private:
    std::vector<std::unique_ptr<MibPoolItem>> aDefaults;
};

// What a state function tells about a slot.
enum class MibItemState
{
    Unknown,    // nobody said anything: the slot runs
    Disabled,   // the slot cannot run now
    Set         // the slot runs; an item tells its current value
};

// Items for a set of which ranges over a pool: the values of slots as a request or a state
// function sees them. Ranges are pairs (from, to), inclusive; ids outside them are ignored.
class MibItemSet
{
public:
    // Pairs of ids ending with 0: MibItemSet(pool, 5590, 5590, 5536, 5536, 0). nTo is an int:
    // the argument before "..." must be of a type that promotion leaves as it is.
    MibItemSet(MibItemPool& rPool, uint16_t nFrom, int nTo, ...);
    MibItemSet(MibItemPool& rPool, const std::vector<std::pair<uint16_t, uint16_t>>& rRanges);
    MibItemSet(const MibItemSet& r);
    MibItemSet& operator=(const MibItemSet&) = delete;

    MibItemPool& GetPool() const { return rPool; }
    bool IsInRange(uint16_t nWhich) const;
    const std::vector<std::pair<uint16_t, uint16_t>>& GetRanges() const { return aRanges; }

    void Put(const MibPoolItem& rItem);
    const MibPoolItem* GetItem(uint16_t nWhich) const;
    void DisableItem(uint16_t nWhich);
    void ClearItem(uint16_t nWhich);
    MibItemState GetItemState(uint16_t nWhich) const;

private:
    struct Entry
    {
        uint16_t nWhich = 0;
        MibItemState eState = MibItemState::Unknown;
        std::unique_ptr<MibPoolItem> pItem;
    };
    Entry* FindEntry(uint16_t nWhich);
    const Entry* FindEntry(uint16_t nWhich) const;
    Entry& MakeEntry(uint16_t nWhich);

    MibItemPool& rPool;
    std::vector<std::pair<uint16_t, uint16_t>> aRanges;
    std::vector<Entry> aEntries;
};

#endif
