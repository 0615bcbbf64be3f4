/*
 * Keeps the entries in a std::map and walks them with one stored iterator, maCur, which counts
 * only while mbCurValid is set. First and Last start a walk, Next and Prev move it, and they
 * answer entries through GetCurObject. Remove can leave the walk standing on an entry not yet
 * answered; mbCurIsNext records this until the next step or a GetCurObject call uses it up.
 */
#include <tulk/table.hxx>

#include <iterator>

Table::Table(uint16_t, uint16_t) : maCur(maMap.end()) {}

Table::~Table() = default;

bool Table::Insert(uint32_t nKey, void* p)
{
    return maMap.emplace(nKey, p).second;
}

void* Table::Remove(uint32_t nKey)
{
    auto it = maMap.find(nKey);
    if (it == maMap.end())
        return nullptr;
    void* p = it->second;
    if (mbCurValid && it == maCur)
    {
        // The entry with the next key becomes current; the walk's next step answers it.
        maCur = maMap.erase(it);
        // When no later entry is left, the flag below is still set, so that Prev can tell this
        // case from a walk that has ended.
        mbCurValid = maCur != maMap.end();
        mbCurIsNext = true;
    }
    else
        maMap.erase(it);
    return p;
}

void* Table::Replace(uint32_t nKey, void* p)
{
    auto it = maMap.find(nKey);
    if (it == maMap.end())
        return nullptr;
    void* pOld = it->second;
    it->second = p;
    return pOld;
}

void* Table::Get(uint32_t nKey) const
{
    auto it = maMap.find(nKey);
    return it == maMap.end() ? nullptr : it->second;
}

bool Table::IsKeyValid(uint32_t nKey) const
{
    return maMap.count(nKey) != 0;
}

void Table::Clear()
{
    maMap.clear();
    maCur = maMap.end();
    mbCurValid = false;
    mbCurIsNext = false;
}

void* Table::GetObject(uint32_t nPos) const
{
    if (nPos >= maMap.size())
        return nullptr;
    auto it = maMap.begin();
    std::advance(it, nPos);
    return it->second;
}

uint32_t Table::GetKey(uint32_t nPos) const
{
    if (nPos >= maMap.size())
        return TABLE_ENTRY_NOTFOUND;
    auto it = maMap.begin();
    std::advance(it, nPos);
    return it->first;
}

void* Table::First()
{
    mbCurIsNext = false;
    maCur = maMap.begin();
    mbCurValid = maCur != maMap.end();
    return GetCurObject();
}

void* Table::Last()
{
    mbCurIsNext = false;
    mbCurValid = !maMap.empty();
    maCur = mbCurValid ? std::prev(maMap.end()) : maMap.end();
    return GetCurObject();
}

void* Table::Next()
{
    if (mbCurIsNext)
    {
        mbCurIsNext = false;
        return GetCurObject();
    }
    if (!mbCurValid)
        return nullptr;
    ++maCur;
    mbCurValid = maCur != maMap.end();
    return GetCurObject();
}

void* Table::Prev()
{
    bool bWasRemoved = mbCurIsNext;
    mbCurIsNext = false;
    if (!mbCurValid)
    {
        // The last entry was removed while current, so the one before it is now the map's last.
        if (bWasRemoved && !maMap.empty())
        {
            maCur = std::prev(maMap.end());
            mbCurValid = true;
            return GetCurObject();
        }
        return nullptr;
    }
    // A step back from the first entry ends the walk; Next then answers null too.
    if (maCur == maMap.begin())
    {
        mbCurValid = false;
        maCur = maMap.end();
        return nullptr;
    }
    --maCur;
    return GetCurObject();
}

void* Table::GetCurObject() const
{
    // Asking for the current object counts as answering it, so the Next after that moves on.
    mbCurIsNext = false;
    return mbCurValid ? maCur->second : nullptr;
}

uint32_t Table::GetCurKey() const
{
    return mbCurValid ? maCur->first : TABLE_ENTRY_NOTFOUND;
}
