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
    std::vector<String> aNames;
    while (struct dirent* pEnt = readdir(pDir))
    {
        String aEntName(pEnt->d_name);
        if (aMatcher.Matches(aEntName))
            aNames.push_back(aEntName);
    }
    closedir(pDir);
    std::sort(aNames.begin(), aNames.end(),
              [](const String& a, const String& b) { return a.Compare(b) == COMPARE_LESS; });
    for (const String& rName : aNames)
    {
        DirEntry aEntry = DirEntry::MakeChild(aFolder, rName);
        FileStat aStat(aEntry);
        if (aStat.GetKind() & mnKind)
            maEntries.push_back(aEntry);
        if (maEntries.size() >= 0xFFFF)
            break;
    }
}

const DirEntry& Dir::operator[](uint16_t nIndex) const
{
    return maEntries[nIndex];
}
