/*
 * Stores slot values as cloned items: a pool holds defaults, and a set holds the values and states
 * put into it. A set searches its own entries first and falls back to its pool's default for ids
 * in its ranges. Sets refer to their pool without owning it, so the pool must outlive them.
 */
#include <mib/item.hxx>

#include <cstdarg>

// Nothing here keeps the new item; the caller of a CreateType function takes ownership of it.
MibPoolItem* MibStringItem::CreateType() { return new MibStringItem; }
MibPoolItem* MibBoolItem::CreateType() { return new MibBoolItem; }
MibPoolItem* MibVoidItem::CreateType() { return new MibVoidItem; }
MibPoolItem* MibEnumItem::CreateType() { return new MibEnumItem; }

// Keeps at most one default per which id. Replacing one destroys the old item, so pointers
// obtained earlier from GetDefault for that id become invalid.
void MibItemPool::SetDefault(const MibPoolItem& rItem)
{
    for (std::unique_ptr<MibPoolItem>& p : aDefaults)
        if (p->Which() == rItem.Which())
        {
            p = rItem.Clone();
            return;
        }
    aDefaults.push_back(rItem.Clone());
}

const MibPoolItem* MibItemPool::GetDefault(uint16_t nWhich) const
{
    for (const std::unique_ptr<MibPoolItem>& p : aDefaults)
        if (p->Which() == nWhich)
            return p.get();
    return nullptr;
}

// The closing 0 is required, because it alone stops the reading of arguments. It is recognised
// only in the place of a "from" id.
MibItemSet::MibItemSet(MibItemPool& rItemPool, uint16_t nFrom, int nTo, ...) : rPool(rItemPool)
{
    aRanges.emplace_back(nFrom, uint16_t(nTo));
    va_list aArgs;
    va_start(aArgs, nTo);
    for (;;)
    {
        // Varargs of 16-bit values arrive promoted to int.
        const int nNextFrom = va_arg(aArgs, int);
        if (nNextFrom == 0)
            break;
        const int nNextTo = va_arg(aArgs, int);
        aRanges.emplace_back(uint16_t(nNextFrom), uint16_t(nNextTo));
    }
    va_end(aArgs);
}

MibItemSet::MibItemSet(MibItemPool& rItemPool, const std::vector<std::pair<uint16_t, uint16_t>>& rRanges)
    : rPool(rItemPool), aRanges(rRanges)
{
}

// The pool is shared, but each item is cloned, so changes to one set do not reach the other.
// Disabled entries have no item and copy only their state.
MibItemSet::MibItemSet(const MibItemSet& r) : rPool(r.rPool), aRanges(r.aRanges)
{
    for (const Entry& rEntry : r.aEntries)
    {
        Entry& rNew = MakeEntry(rEntry.nWhich);
        rNew.eState = rEntry.eState;
        if (rEntry.pItem)
            rNew.pItem = rEntry.pItem->Clone();
    }
}

bool MibItemSet::IsInRange(uint16_t nWhich) const
{
    for (const auto& r : aRanges)
        if (nWhich >= r.first && nWhich <= r.second)
            return true;
    return false;
}

MibItemSet::Entry* MibItemSet::FindEntry(uint16_t nWhich)
{
    for (Entry& r : aEntries)
        if (r.nWhich == nWhich)
            return &r;
    return nullptr;
}

const MibItemSet::Entry* MibItemSet::FindEntry(uint16_t nWhich) const
{
    for (const Entry& r : aEntries)
        if (r.nWhich == nWhich)
            return &r;
    return nullptr;
}

// The reference is valid only until the next entry is added or erased, since the vector may move
// its elements.
MibItemSet::Entry& MibItemSet::MakeEntry(uint16_t nWhich)
{
    if (Entry* p = FindEntry(nWhich))
        return *p;
    aEntries.push_back(Entry{ nWhich, MibItemState::Unknown, nullptr });
    return aEntries.back();
}

// Replaces an earlier value and also lifts an earlier DisableItem for the id.
void MibItemSet::Put(const MibPoolItem& rItem)
{
    if (!IsInRange(rItem.Which()))
        return;
    Entry& r = MakeEntry(rItem.Which());
    r.eState = MibItemState::Set;
    r.pItem = rItem.Clone();
}

const MibPoolItem* MibItemSet::GetItem(uint16_t nWhich) const
{
    const Entry* p = FindEntry(nWhich);
    if (p && p->pItem)
        return p->pItem.get();
    // A disabled entry has no item, so it also ends up here and yields the default; GetItemState
    // tells the difference.
    return IsInRange(nWhich) ? rPool.GetDefault(nWhich) : nullptr;
}

void MibItemSet::DisableItem(uint16_t nWhich)
{
    if (!IsInRange(nWhich))
        return;
    Entry& r = MakeEntry(nWhich);
    r.eState = MibItemState::Disabled;
    r.pItem.reset();
}

// Afterwards the state is Unknown again and GetItem falls back to the pool.
void MibItemSet::ClearItem(uint16_t nWhich)
{
    for (auto it = aEntries.begin(); it != aEntries.end(); ++it)
        if (it->nWhich == nWhich)
        {
            aEntries.erase(it);
            return;
        }
}

MibItemState MibItemSet::GetItemState(uint16_t nWhich) const
{
    const Entry* p = FindEntry(nWhich);
    return p ? p->eState : MibItemState::Unknown;
}
