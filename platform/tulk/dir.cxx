/*
 * Lists a folder in two passes. The first reads raw names, keeps those the wildcard matches, and
 * notes the kind when the listing gives it. The second, after sorting, joins each name to the
 * folder and takes a status where the kind is still open. The entries and their kinds go into two
 * vectors filled side by side, so one index serves both.
 */
#include <tulk/fsys.hxx>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include <utility>

#include <tulk/wildcard.hxx>

Dir::Dir() = default;

Dir::Dir(const DirEntry& rPattern, DirEntryKind nKind, FSysSort)
    : maPattern(rPattern), mnKind(nKind)
{
    Update();
}

Dir::~Dir() = default;

void Dir::Update()
{
    // Emptied before the folder is opened, so a failed listing leaves no stale entries beside
    // mbError.
    maEntries.clear();
    maKinds.clear();
    mbError = false;

    DirEntry aFolder = maPattern;
    String aWild("*");
    String aName = maPattern.GetName();
    bool bWild = aName.Search('*') != STRING_NOTFOUND || aName.Search('?') != STRING_NOTFOUND;
    if (bWild || !FileStat(maPattern).IsKind(FSYS_KIND_DIR))
    {
        aFolder = maPattern.GetPath();
        aWild = aName;
    }
    // "*.*" names every entry, dotted or not.
    if (aWild == "*.*")
        aWild = "*";
    WildCard aMatcher(aWild);

    DIR* pDir = opendir(aFolder.GetFull().GetStr());
    if (!pDir)
    {
        mbError = true;
        return;
    }
    // The kind comes from the listing itself where it says it; links and file systems that
    // don't say are asked with a status (links followed).
    struct Named
    {
        String aName;
        DirEntryKind nKind;
    };
    std::vector<Named> aNames;
    while (struct dirent* pEnt = readdir(pDir))
    {
        String aEntName(pEnt->d_name);
        if (!aMatcher.Matches(aEntName))
            continue;
        DirEntryKind nKind = FSYS_KIND_NONE;
        switch (pEnt->d_type)
        {
        case DT_REG: nKind = FSYS_KIND_FILE; break;
        case DT_DIR: nKind = FSYS_KIND_DIR; break;
        case DT_CHR: case DT_BLK: case DT_FIFO: case DT_SOCK: nKind = FSYS_KIND_DEV; break;
        default: break;
        }
        // An entry of a known kind that isn't asked for needs no sorting.
        if (nKind == FSYS_KIND_NONE || (nKind & mnKind))
            aNames.push_back({std::move(aEntName), nKind});
    }
    closedir(pDir);
    std::sort(aNames.begin(), aNames.end(),
              [](const Named& a, const Named& b) { return a.aName.Compare(b.aName) == COMPARE_LESS; });
    for (Named& rNamed : aNames)
    {
        DirEntry aEntry = DirEntry::MakeChild(aFolder, std::move(rNamed.aName));
        // A dangling link gets FSYS_KIND_NONE from the status, shares no bit with mnKind and is
        // dropped.
        DirEntryKind nKind = rNamed.nKind != FSYS_KIND_NONE ? rNamed.nKind : FileStat(aEntry).GetKind();
        if (nKind & mnKind)
        {
            maEntries.push_back(std::move(aEntry));
            maKinds.push_back(nKind);
        }
        // Count() returns 16 bits, so 65536 entries would read as 0.
        if (maEntries.size() >= 0xFFFF)
            break;
    }
}

const DirEntry& Dir::operator[](uint16_t nIndex) const
{
    return maEntries[nIndex];
}
