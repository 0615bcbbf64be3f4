#include <tulk/fsys.hxx>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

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
    maEntries.clear();
    mbError = false;

    DirEntry aFolder = maPattern;
    String aWild("*");
    String aName = maPattern.GetName();
    bool bWild = aName.Search('*') != STRING_NOTFOUND || aName.Search('?') != STRING_NOTFOUND;
    FileStat aPatternStat(maPattern);
    if (bWild || !aPatternStat.IsKind(FSYS_KIND_DIR))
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
        aNames.push_back({aEntName, nKind});
    }
    closedir(pDir);
    std::sort(aNames.begin(), aNames.end(),
              [](const Named& a, const Named& b) { return a.aName.Compare(b.aName) == COMPARE_LESS; });
    for (const Named& rNamed : aNames)
    {
        DirEntry aEntry = DirEntry::MakeChild(aFolder, rNamed.aName);
        DirEntryKind nKind = rNamed.nKind != FSYS_KIND_NONE ? rNamed.nKind : FileStat(aEntry).GetKind();
        if (nKind & mnKind)
            maEntries.push_back(aEntry);
        if (maEntries.size() >= 0xFFFF)
            break;
    }
}

const DirEntry& Dir::operator[](uint16_t nIndex) const
{
    return maEntries[nIndex];
}
