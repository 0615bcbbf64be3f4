/*
 * Holds a configuration file in memory as vectors of groups and their keys, searched linearly so
 * that file order is kept. Load fills them at construction through Unescape and FindUnescaped;
 * Flush turns them back into text through Escape. Key access goes through the group named by
 * maGroup, looked up afresh on each call, so no pointer into the vectors outlives a change to
 * them. Edits set mbModified, which decides whether Flush writes, and mbUnreadable blocks writing
 * altogether.
 */
#include <tulk/config.hxx>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <tulk/fsys.hxx>
#include <tulk/stream.hxx>

namespace
{
    // cExtra1/cExtra2: further bytes that need a backslash in this kind of text.
    std::string Escape(const String& r, char cExtra1, char cExtra2)
    {
        // An extra byte of 0 means "none"; the test on c keeps a zero byte in the text from
        // matching it. With '=' as an extra, "a=b" becomes "a\=b".
        std::string a;
        for (uint16_t i = 0; i < r.Len(); ++i)
        {
            char c = r.GetChar(i);
            if (c == '\\')
                a += "\\\\";
            else if (c == '\n')
                a += "\\n";
            else if (c == '\r')
                a += "\\r";
            else if (c && (c == cExtra1 || c == cExtra2))
            {
                a += '\\';
                a += c;
            }
            else
                a += c;
        }
        return a;
    }

    String Unescape(const std::string& r)
    {
        std::string a;
        for (size_t i = 0; i < r.size(); ++i)
        {
            char c = r[i];
            if (c == '\\' && i + 1 < r.size())
            {
                // An escaped byte other than n or r stands for itself, which covers the backslash,
                // '=', '[' and ']'. A lone backslash at the end of the text is kept as it is.
                char n = r[++i];
                a += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            }
            else
                a += c;
        }
        // Cut to the limit before narrowing; a longer size would otherwise wrap to a wrong 16-bit
        // length.
        return String(a.data(), static_cast<uint16_t>(a.size() > STRING_MAXLEN ? STRING_MAXLEN : a.size()));
    }

    // Position of the first c not escaped by a backslash, or npos.
    size_t FindUnescaped(const std::string& r, char c, size_t nFrom = 0)
    {
        for (size_t i = nFrom; i < r.size(); ++i)
        {
            // Steps over the escaped byte as well: in "a\=b=c" the '=' at 2 is passed over and 4
            // is the answer.
            if (r[i] == '\\')
                ++i;
            else if (r[i] == c)
                return i;
        }
        return std::string::npos;
    }

    bool WriteAll(int nFd, const std::string& r)
    {
        size_t nDone = 0;
        while (nDone < r.size())
        {
            // A write may take only part of the text or be interrupted by a signal, so the loop
            // goes on from nDone. A result of 0 counts as failure, which keeps the loop from
            // spinning.
            ssize_t n = write(nFd, r.data() + nDone, r.size() - nDone);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            nDone += static_cast<size_t>(n);
        }
        return true;
    }
}

Config::Config() : Config(GetConfigName(GetDefDirectory(), "velk")) {}

Config::Config(const String& rFileName)
{
    DirEntry aEntry(rFileName);
    aEntry.ToAbs();
    maFileName = aEntry.GetFull();
    // Writing renames a new file over the old one: aim at a link's target, not the link.
    char* pReal = realpath(maFileName.GetStr(), nullptr);
    // realpath fails when the file doesn't exist yet, and the absolute name then stays. Its result
    // is allocated with malloc, hence free.
    if (pReal)
    {
        maFileName = String(pReal);
        std::free(pReal);
    }
    Load();
}

// The result of this last write is lost; a caller that must know about a failure calls Flush
// first.
Config::~Config()
{
    Flush();
}

void Config::Load()
{
    QelFileStream aStream(maFileName, STREAM_READ);
    if (!aStream.IsOpen())
    {
        // A missing file is simply an empty configuration that Flush may create. After other open
        // errors Flush must not replace the contents.
        mbUnreadable = aStream.GetError() != STREAM_ERROR_FILENOTFOUND;
        return;
    }
    // Points into maGroups, whose growth can move the groups, so it is set anew after each
    // push_back below.
    Group* pGroup = nullptr;
    String aLine;
    while (aStream.ReadLine(aLine))
    {
        std::string a(aLine.GetStr(), aLine.Len());
        if (!a.empty() && a[0] == '[')
        {
            // Text after the closing bracket is ignored: "[a]x=1" only selects group a. Without an
            // unescaped ']' the line is tried as a key instead.
            size_t nEnd = FindUnescaped(a, ']', 1);
            if (nEnd != std::string::npos)
            {
                String aName = Unescape(a.substr(1, nEnd - 1));
                // A header that occurs again continues the earlier group, so names stay unique in
                // memory.
                pGroup = FindGroup(aName);
                if (!pGroup)
                {
                    maGroups.push_back(Group{aName, {}});
                    pGroup = &maGroups.back();
                }
                continue;
            }
        }
        // Only the first unescaped '=' separates, so "k=a=b" gives key "k" and value "a=b".
        size_t nEq = FindUnescaped(a, '=');
        if (nEq == std::string::npos)
            continue;
        if (!pGroup)
        {
            pGroup = FindGroup(String());
            if (!pGroup)
            {
                maGroups.push_back(Group{String(), {}});
                pGroup = &maGroups.back();
            }
        }
        String aKey = Unescape(a.substr(0, nEq));
        String aValue = Unescape(a.substr(nEq + 1));
        bool bFound = false;
        for (Key& rKey : pGroup->maKeys)
            if (rKey.maName == aKey)
            {
                // For a repeated key the last value wins, in the place of the first. Loading
                // leaves mbModified alone, so merging by itself doesn't cause a write.
                rKey.maValue = aValue;
                bFound = true;
                break;
            }
        if (!bFound)
            pGroup->maKeys.push_back(Key{aKey, aValue});
    }
}

Config::Group* Config::FindGroup(const String& rName)
{
    for (Group& r : maGroups)
        if (r.maName == rName)
            return &r;
    return nullptr;
}

const Config::Group* Config::FindGroup(const String& rName) const
{
    for (const Group& r : maGroups)
        if (r.maName == rName)
            return &r;
    return nullptr;
}

// The pointer is good only until the groups or keys change.
const Config::Key* Config::FindKey(const String& rKey) const
{
    const Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
        return nullptr;
    for (const Key& r : pGroup->maKeys)
        if (r.maName == rKey)
            return &r;
    return nullptr;
}

void Config::SetGroup(const String& rGroup)
{
    maGroup = rGroup;
}

void Config::DeleteGroup(const String& rGroup)
{
    for (size_t i = 0; i < maGroups.size(); ++i)
        if (maGroups[i].maName == rGroup)
        {
            // maGroup keeps its name even if this was the current group; a later WriteKey then
            // makes the group again at the end.
            maGroups.erase(maGroups.begin() + static_cast<std::ptrdiff_t>(i));
            mbModified = true;
            return;
        }
}

bool Config::HasGroup(const String& rGroup) const
{
    return FindGroup(rGroup) != nullptr;
}

uint16_t Config::GetGroupCount() const
{
    return static_cast<uint16_t>(maGroups.size());
}

String Config::GetGroupName(uint16_t nGroup) const
{
    return nGroup < maGroups.size() ? maGroups[nGroup].maName : String();
}

String Config::ReadKey(const String& rKey) const
{
    const Key* p = FindKey(rKey);
    return p ? p->maValue : String();
}

String Config::ReadKey(const String& rKey, const String& rDefault) const
{
    const Key* p = FindKey(rKey);
    // A key present with an empty value answers the empty text, not the default.
    return p ? p->maValue : rDefault;
}

String Config::ReadKey(uint16_t nKey) const
{
    const Group* pGroup = FindGroup(maGroup);
    return pGroup && nKey < pGroup->maKeys.size() ? pGroup->maKeys[nKey].maValue : String();
}

String Config::GetKeyName(uint16_t nKey) const
{
    const Group* pGroup = FindGroup(maGroup);
    return pGroup && nKey < pGroup->maKeys.size() ? pGroup->maKeys[nKey].maName : String();
}

uint16_t Config::GetKeyCount() const
{
    const Group* pGroup = FindGroup(maGroup);
    return pGroup ? static_cast<uint16_t>(pGroup->maKeys.size()) : 0;
}

void Config::WriteKey(const String& rKey, const String& rValue)
{
    Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
    {
        maGroups.push_back(Group{maGroup, {}});
        pGroup = &maGroups.back();
    }
    for (Key& r : pGroup->maKeys)
        if (r.maName == rKey)
        {
            // Writing an equal value leaves the configuration unmodified, which spares a rewrite
            // of the file.
            if (r.maValue != rValue)
            {
                r.maValue = rValue;
                mbModified = true;
            }
            return;
        }
    pGroup->maKeys.push_back(Key{rKey, rValue});
    mbModified = true;
}

void Config::DeleteKey(const String& rKey)
{
    Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
        return;
    for (size_t i = 0; i < pGroup->maKeys.size(); ++i)
        if (pGroup->maKeys[i].maName == rKey)
        {
            // The group stays even when its last key goes, and its header is still written.
            pGroup->maKeys.erase(pGroup->maKeys.begin() + static_cast<std::ptrdiff_t>(i));
            mbModified = true;
            return;
        }
}

bool Config::Flush()
{
    if (!mbModified)
        return true;
    if (mbUnreadable)
        return false;
    std::string aText;
    for (const Group& rGroup : maGroups)
    {
        aText += '[';
        aText += Escape(rGroup.maName, ']', 0);
        aText += "]\n";
        for (const Key& rKey : rGroup.maKeys)
        {
            // A key starting with '[' would read back as a header; escaped, its line starts with a
            // backslash. Values need no such care, since the reader has already split the line
            // before them.
            aText += Escape(rKey.maName, '=', '[');
            aText += '=';
            aText += Escape(rKey.maValue, 0, 0);
            aText += '\n';
        }
    }

    std::string aFile(maFileName.GetStr());
    mode_t nMode = 0644;
    struct stat aStat;
    // mkostemp creates a file only its owner can access, so the old file's permissions are carried
    // over; a new file gets 0644.
    if (stat(aFile.c_str(), &aStat) == 0)
        nMode = aStat.st_mode & 07777;
    // In the same folder, because rename can't cross file systems. mkostemp replaces the X's in
    // this buffer with the name it chose.
    std::string aTemp = aFile + ".XXXXXX";
    int nFd = mkostemp(aTemp.data(), O_CLOEXEC);
    if (nFd < 0)
        return false;
    // The data is synced before the rename, so that a crash can't leave the final name on contents
    // that never reached the disk.
    bool bOk = WriteAll(nFd, aText) && fchmod(nFd, nMode) == 0 && fsync(nFd) == 0;
    // Closed after a failure too, and checked, since close can still report a write error.
    if (close(nFd) != 0)
        bOk = false;
    if (bOk && rename(aTemp.c_str(), aFile.c_str()) != 0)
        bOk = false;
    if (!bOk)
    {
        // mbModified stays set, so a later Flush tries again.
        unlink(aTemp.c_str());
        return false;
    }
    mbModified = false;
    return true;
}

String Config::GetDefDirectory()
{
    const char* pDir = std::getenv("VELK_CONFIG_DIR");
    if (pDir && *pDir)
        return String(pDir);
    pDir = std::getenv("HOME");
    if (pDir && *pDir)
        return String(pDir);
    return String("/tmp");
}

String Config::GetConfigName(const String& rPath, const String& rBaseName)
{
    DirEntry aEntry(rPath);
    aEntry += DirEntry(rBaseName + ".cfg");
    return aEntry.GetFull();
}
