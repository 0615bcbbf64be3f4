/*
 * Keeps a text configuration file of groups and key=value lines in memory and writes it back. The
 * constructor resolves the path and loads the file; ParseLine sorts each line into a group and
 * keeps its original text, so that comments, blank lines and unchanged keys survive a rewrite.
 * Keys are read and written in the group named by maGroup, which SetGroup chooses beforehand.
 * Changes set mbModified, and Flush, called by the destructor too, then replaces the file. An
 * error met while loading stays in mnError and blocks that replacement.
 */
#include <tulk/config.hxx>

#include <cstddef>
#include <cstdlib>
#include <string>

#include <tulk/filereplace.hxx>
#include <tulk/fsys.hxx>
#include <tulk/stream.hxx>

namespace
{
    // cExtra1/cExtra2: further bytes that need a backslash in this kind of text.
    std::string Escape(const String& r, char cExtra1, char cExtra2)
    {
        std::string a;
        for (uint16_t i = 0; i < r.Len(); ++i)
        {
            // Line ends become a backslash and a letter, so a value stays on one line of the file.
            // The test of c itself further down keeps a zero byte from matching an extra of 0,
            // which means none.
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

    // False when the text does not fit a String (it is never cut).
    bool Unescape(const std::string& r, String& rOut)
    {
        std::string a;
        for (size_t i = 0; i < r.size(); ++i)
        {
            char c = r[i];
            if (c == '\\' && i + 1 < r.size())
            {
                char n = r[++i];
                // Any other escaped character stands for itself, so \= gives =. A lone backslash
                // at the end of the text is kept.
                a += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            }
            else
                a += c;
        }
        if (a.size() > STRING_MAXLEN)
            return false;
        rOut = String(a.data(), static_cast<uint16_t>(a.size()));
        return true;
    }

    bool IsBlank(const std::string& r)
    {
        return r.find_first_not_of(" \t\r") == std::string::npos;
    }

    bool IsComment(const std::string& r)
    {
        const size_t n = r.find_first_not_of(" \t");
        return n != std::string::npos && (r[n] == '#' || r[n] == ';');
    }

    // Position of the first c not escaped by a backslash, or npos.
    size_t FindUnescaped(const std::string& r, char c, size_t nFrom = 0)
    {
        for (size_t i = nFrom; i < r.size(); ++i)
        {
            // Skips the character after a backslash as well: in a\=b=c the = at index 2 is passed
            // over and 4 is returned.
            if (r[i] == '\\')
                ++i;
            else if (r[i] == c)
                return i;
        }
        return std::string::npos;
    }

    std::string KeyLine(const String& rKey, const String& rValue)
    {
        // An = in the key would end it early, and a leading [ would look like a header. The value
        // needs neither escape, as ParseLine splits at the first unescaped =: key a=b with value
        // c=d is written a\=b=c=d.
        return Escape(rKey, '=', '[') + '=' + Escape(rValue, 0, 0);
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
    // realpath fails when the file does not exist yet; the absolute path stays then.
    if (pReal)
    {
        maFileName = String(pReal);
        std::free(pReal);
    }
    Load();
}

Config::~Config()
{
    Flush();
}

void Config::Load()
{
    QelFileStream aStream(maFileName, STREAM_READ);
    if (!aStream.IsOpen())
    {
        // A missing file is an empty configuration, and the first Flush with changes creates it.
        // Other errors are kept, so that Flush does not write over a file that could not be read.
        if (aStream.GetError() != STREAM_ERROR_FILENOTFOUND)
            mnError = aStream.GetError();
        return;
    }
    // Read whole, so that no line is cut on the way.
    const uint32_t nSize = aStream.Seek(STREAM_SEEK_TO_END);
    if (aStream.HasError())
    {
        mnError = aStream.GetError();
        return;
    }
    aStream.Seek(0);
    std::string aText(nSize, '\0');
    if (nSize && aStream.Read(aText.data(), nSize) != nSize)
    {
        mnError = STREAM_ERROR_READ;
        return;
    }

    Group* pGroup = nullptr;
    size_t nStart = 0;
    while (nStart < aText.size() && mnError != STREAM_ERROR_FORMAT)
    {
        size_t nEnd = aText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = aText.size();
        ParseLine(aText.substr(nStart, nEnd - nStart), pGroup);
        nStart = nEnd + 1;
    }
    // A half-read file is not offered to callers; mnError keeps Flush from emptying it on disk.
    if (mnError == STREAM_ERROR_FORMAT)
        maGroups.clear();
}

void Config::ParseLine(const std::string& rText, Group*& rpGroup)
{
    // Parsing works on a copy without the carriage return, while rText is stored as it came, so
    // that an untouched line is written back with the same ending.
    std::string a = rText;
    if (!a.empty() && a.back() == '\r')
        a.pop_back();
    if (!a.empty() && a[0] == '[')
    {
        size_t nEnd = FindUnescaped(a, ']', 1);
        if (nEnd != std::string::npos)
        {
            String aName;
            if (!Unescape(a.substr(1, nEnd - 1), aName))
            {
                // Its keys would be taken for another group's.
                mnError = STREAM_ERROR_TOOBIG;
                aName = String();
            }
            // A repeated header continues the first group of that name, which keeps names unique
            // for FindGroup and DeleteGroup.
            rpGroup = FindGroup(aName);
            if (!rpGroup)
            {
                maGroups.push_back(Group{aName, true, rText, {}});
                rpGroup = &maGroups.back();
            }
            return;
        }
    }
    size_t nEq = FindUnescaped(a, '=');
    if (!rpGroup)
    {
        // This can only meet the file's first line, since every line that passes leaves a group
        // set. A first line that is no header, key, comment or blank marks the file as not a
        // configuration.
        if (nEq == std::string::npos && !IsBlank(a) && !IsComment(a))
        {
            mnError = STREAM_ERROR_FORMAT;
            return;
        }
        maGroups.push_back(Group{String(), false, std::string(), {}});
        rpGroup = &maGroups.back();
    }
    Line aLine;
    aLine.maText = rText;
    if (nEq != std::string::npos)
    {
        if (!Unescape(a.substr(0, nEq), aLine.maName) || !Unescape(a.substr(nEq + 1), aLine.maValue))
        {
            if (mnError == ERRCODE_NONE)
                mnError = STREAM_ERROR_TOOBIG;
        }
        else
        {
            aLine.mbKey = true;
            // The last of several equal keys wins: after a=1 and a=2 only the second counts as a
            // key, while the first stays in the file as plain text.
            for (Line& rOld : rpGroup->maLines)
                if (rOld.mbKey && rOld.maName == aLine.maName)
                    rOld.mbKey = false;
        }
    }
    rpGroup->maLines.push_back(std::move(aLine));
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

const Config::Line* Config::FindKey(const String& rKey) const
{
    const Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
        return nullptr;
    for (const Line& r : pGroup->maLines)
        if (r.mbKey && r.maName == rKey)
            return &r;
    return nullptr;
}

const Config::Line* Config::GetKeyLine(uint16_t nKey) const
{
    const Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
        return nullptr;
    uint16_t n = 0;
    // n counts keys alone, because && stops before n++ on other lines: with a comment, a=1, a
    // blank line and b=2, index 1 finds b.
    for (const Line& r : pGroup->maLines)
        if (r.mbKey && n++ == nKey)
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
            maGroups.erase(maGroups.begin() + static_cast<std::ptrdiff_t>(i));
            mbModified = true;
            return;
        }
}

// Comments and blank lines before the first header are kept, but make no group of their own.
bool Config::IsListed(const Group& rGroup)
{
    if (rGroup.mbHeader)
        return true;
    for (const Line& r : rGroup.maLines)
        if (r.mbKey)
            return true;
    return false;
}

bool Config::HasGroup(const String& rGroup) const
{
    const Group* p = FindGroup(rGroup);
    return p && IsListed(*p);
}

uint16_t Config::GetGroupCount() const
{
    uint16_t n = 0;
    for (const Group& r : maGroups)
        if (IsListed(r))
            ++n;
    return n;
}

String Config::GetGroupName(uint16_t nGroup) const
{
    uint16_t n = 0;
    // Counts with the same test as GetGroupCount, so indexes below its result match a group; from
    // there on the name is empty.
    for (const Group& r : maGroups)
        if (IsListed(r) && n++ == nGroup)
            return r.maName;
    return String();
}

String Config::ReadKey(const String& rKey) const
{
    const Line* p = FindKey(rKey);
    // A missing key and an empty value look the same here; the overload with a default tells them
    // apart.
    return p ? p->maValue : String();
}

String Config::ReadKey(const String& rKey, const String& rDefault) const
{
    const Line* p = FindKey(rKey);
    return p ? p->maValue : rDefault;
}

String Config::ReadKey(uint16_t nKey) const
{
    const Line* p = GetKeyLine(nKey);
    return p ? p->maValue : String();
}

String Config::GetKeyName(uint16_t nKey) const
{
    const Line* p = GetKeyLine(nKey);
    return p ? p->maName : String();
}

uint16_t Config::GetKeyCount() const
{
    const Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
        return 0;
    uint16_t n = 0;
    for (const Line& r : pGroup->maLines)
        if (r.mbKey)
            ++n;
    return n;
}

void Config::WriteKey(const String& rKey, const String& rValue)
{
    Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
    {
        std::string aHeader(1, '[');
        aHeader += Escape(maGroup, ']', 0);
        aHeader += ']';
        maGroups.push_back(Group{maGroup, true, aHeader, {}});
        pGroup = &maGroups.back();
    }
    // A new key goes after the group's last key; in a group without keys after its last text.
    size_t nAfterKey = 0;
    size_t nAfterText = 0;
    for (size_t i = 0; i < pGroup->maLines.size(); ++i)
    {
        Line& r = pGroup->maLines[i];
        if (r.mbKey && r.maName == rKey)
        {
            // Writing the value a key already has leaves mbModified alone, so it causes no rewrite
            // of the file.
            if (r.maValue != rValue)
            {
                r.maValue = rValue;
                r.maText = KeyLine(rKey, rValue);
                mbModified = true;
            }
            return;
        }
        if (r.mbKey)
            nAfterKey = i + 1;
        if (!IsBlank(r.maText))
            nAfterText = i + 1;
    }
    // With a comment, a=1 and a blank line, nAfterKey is 2 and the new key lands before the blank
    // line, which goes on separating the groups. Without keys or text both are 0 and it goes
    // first.
    const size_t nAfter = nAfterKey ? nAfterKey : nAfterText;
    Line aLine;
    aLine.maText = KeyLine(rKey, rValue);
    aLine.mbKey = true;
    aLine.maName = rKey;
    aLine.maValue = rValue;
    pGroup->maLines.insert(pGroup->maLines.begin() + static_cast<std::ptrdiff_t>(nAfter), std::move(aLine));
    mbModified = true;
}

void Config::DeleteKey(const String& rKey)
{
    Group* pGroup = FindGroup(maGroup);
    if (!pGroup)
        return;
    for (size_t i = 0; i < pGroup->maLines.size(); ++i)
        if (pGroup->maLines[i].mbKey && pGroup->maLines[i].maName == rKey)
        {
            pGroup->maLines.erase(pGroup->maLines.begin() + static_cast<std::ptrdiff_t>(i));
            mbModified = true;
            return;
        }
}

bool Config::Flush()
{
    if (!mbModified)
        return true;
    // The groups may be incomplete after a failed load, and writing them would lose what the file
    // still holds.
    if (mnError != ERRCODE_NONE)
        return false;
    std::string aText;
    for (const Group& rGroup : maGroups)
    {
        if (rGroup.mbHeader)
        {
            aText += rGroup.maHeader;
            aText += '\n';
        }
        for (const Line& rLine : rGroup.maLines)
        {
            aText += rLine.maText;
            aText += '\n';
        }
    }
    if (aText.size() > 0xFFFFFFFE)
        return false;
    QelReplaceStream aStream(maFileName);
    if (!aStream.IsOpen())
        return false;
    aStream.Write(aText.data(), static_cast<uint32_t>(aText.size()));
    // mbModified is cleared only after Commit has succeeded, so a later call tries again after a
    // failure.
    if (!aStream.Commit())
        return false;
    mbModified = false;
    return true;
}

String Config::GetDefDirectory()
{
    const char* pDir = std::getenv("VELK_CONFIG_DIR");
    // An empty variable counts as unset.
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
