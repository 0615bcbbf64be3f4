/*
 * Implements the pointer list over a vector, with the walk's position kept as an index, mnCur.
 * Insertions and removals adjust that index so that it follows its element. When the current
 * element itself is removed, mbCurIsNext records that the index already stands on the follower,
 * and the next step must answer it without advancing.
 */
#include <tulk/container.hxx>

#include <cstddef>

// Only the initial size has an effect.
Container::Container(uint16_t, uint16_t nInitSize, uint16_t)
{
    maList.reserve(nInitSize);
}

Container::Container(const Container& rOther) = default;
Container& Container::operator=(const Container& rOther) = default;
Container::~Container() = default;

void Container::Insert(void* p, uint32_t nPos)
{
    if (nPos >= maList.size())
        nPos = static_cast<uint32_t>(maList.size());
    maList.insert(maList.begin() + nPos, p);
    // Inserting at or before the current element shifts it up: with 2 current, an insertion at 2
    // makes it 3.
    if (mnCur != CONTAINER_ENTRY_NOTFOUND && nPos <= mnCur)
        ++mnCur;
}

void Container::Insert(void* p)
{
    // Right after a removal the current place is the removed element's, before its follower.
    uint32_t nPos = mnCur == CONTAINER_ENTRY_NOTFOUND ? Count() : (mbCurIsNext ? mnCur : mnCur + 1);
    maList.insert(maList.begin() + nPos, p);
    mnCur = nPos;
    mbCurIsNext = false;
}

void* Container::RemovePos(uint32_t nPos)
{
    if (nPos >= maList.size())
        return nullptr;
    void* p = maList[nPos];
    maList.erase(maList.begin() + nPos);
    if (mnCur != CONTAINER_ENTRY_NOTFOUND)
    {
        // The elements behind the gap moved down by one, the current one among them.
        if (nPos < mnCur)
            --mnCur;
        else if (nPos == mnCur)
        {
            // The follower moved into the current place; the walk's next step answers it.
            if (mnCur >= maList.size())
                mnCur = CONTAINER_ENTRY_NOTFOUND;
            // With A, B, C and B current, removal leaves index 1 on C, and Next answers C without
            // moving. The flag is set even when the last element went and no position is left,
            // because Prev needs it to resume from the new end.
            mbCurIsNext = true;
        }
    }
    return p;
}

void* Container::Remove(void* p)
{
    // With duplicates this finds the first occurrence, which need not be the current element;
    // Remove without an argument takes that one.
    uint32_t nPos = GetPos(p);
    if (nPos == CONTAINER_ENTRY_NOTFOUND)
        return nullptr;
    return RemovePos(nPos);
}

void* Container::Remove()
{
    return mnCur == CONTAINER_ENTRY_NOTFOUND ? nullptr : RemovePos(mnCur);
}

void* Container::ReplacePos(void* pNew, uint32_t nPos)
{
    if (nPos >= maList.size())
        return nullptr;
    void* pOld = maList[nPos];
    maList[nPos] = pNew;
    return pOld;
}

void* Container::Replace(void* pNew, void* pOld)
{
    uint32_t nPos = GetPos(pOld);
    if (nPos == CONTAINER_ENTRY_NOTFOUND)
        return nullptr;
    return ReplacePos(pNew, nPos);
}

void* Container::GetObject(uint32_t nPos) const
{
    return nPos < maList.size() ? maList[nPos] : nullptr;
}

uint32_t Container::GetPos(const void* p) const
{
    for (size_t i = 0; i < maList.size(); ++i)
        if (maList[i] == p)
            return static_cast<uint32_t>(i);
    return CONTAINER_ENTRY_NOTFOUND;
}

void Container::Clear()
{
    maList.clear();
    mnCur = CONTAINER_ENTRY_NOTFOUND;
    mbCurIsNext = false;
}

void* Container::First()
{
    mbCurIsNext = false;
    mnCur = maList.empty() ? CONTAINER_ENTRY_NOTFOUND : 0;
    return GetCurObject();
}

void* Container::Last()
{
    mbCurIsNext = false;
    mnCur = maList.empty() ? CONTAINER_ENTRY_NOTFOUND : static_cast<uint32_t>(maList.size() - 1);
    return GetCurObject();
}

void* Container::Next()
{
    if (mbCurIsNext)
    {
        mbCurIsNext = false;
        return GetCurObject();
    }
    if (mnCur == CONTAINER_ENTRY_NOTFOUND)
        return nullptr;
    if (mnCur + 1 >= maList.size())
    {
        // The position is dropped at the end, so further calls keep answering null until the walk
        // is started again.
        mnCur = CONTAINER_ENTRY_NOTFOUND;
        return nullptr;
    }
    ++mnCur;
    return GetCurObject();
}

void* Container::Prev()
{
    // No special step is needed after a removal in the middle: the index stands on the follower,
    // so one step back reaches the element before the gap.
    bool bWasRemoved = mbCurIsNext;
    mbCurIsNext = false;
    if (mnCur == CONTAINER_ENTRY_NOTFOUND)
    {
        // After the last element was removed the walk stands past the end.
        if (bWasRemoved && !maList.empty())
        {
            mnCur = static_cast<uint32_t>(maList.size() - 1);
            return GetCurObject();
        }
        return nullptr;
    }
    if (mnCur == 0)
    {
        mnCur = CONTAINER_ENTRY_NOTFOUND;
        return nullptr;
    }
    --mnCur;
    return GetCurObject();
}

void* Container::Seek(uint32_t nPos)
{
    mbCurIsNext = false;
    mnCur = nPos < maList.size() ? nPos : CONTAINER_ENTRY_NOTFOUND;
    return GetCurObject();
}

void* Container::GetCurObject() const
{
    // Reading the follower uses up the pending step, so Next then moves past it. This is why the
    // flag is mutable.
    mbCurIsNext = false;
    return mnCur == CONTAINER_ENTRY_NOTFOUND ? nullptr : maList[mnCur];
}

uint32_t Container::GetCurPos() const
{
    // Leaves a pending step after a removal in place, unlike GetCurObject.
    return mnCur;
}
