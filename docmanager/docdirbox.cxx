/*
 * Shows the host's folders as a tree in a flat list box, with the text lines as the only record of
 * it: depth, open state and name are parsed back out of a line whenever they are needed. Keys,
 * double clicks and path selection open and close folders through ToggleDir, which reads the
 * marker and hands over to OpenDir or CloseDir. OpenDir in turn asks GetDir for the path, which is
 * rebuilt from the lines above. A change to the line format therefore has to be made in the
 * writing and the parsing code together. The disk is read only when a folder is opened, so later
 * changes there show after closing and reopening it.
 */
#include "docdirbox.hxx"

#include <algorithm>
#include <utility>
#include <vector>

#include <qel/app.hxx>
#include <tulk/fsys.hxx>

#include "docconfig.hxx"
#include "docresid.hxx"

namespace
{

String StripBlanks(const String& rText)
{
    String aText(rText);
    aText.EraseLeadingChars(' ');
    aText.EraseTrailingChars(' ');
    return aText;
}

// The marker ends the run of blanks, so blanks at the start of a folder's own name never count as
// depth.
uint16_t CountLeadingBlanks(const String& rText)
{
    uint16_t n = 0;
    while (n < rText.Len() && rText.GetChar(n) == ' ')
        ++n;
    return n;
}

// A folder line's name: the stripped line without its marker and the blank after it.
String LineName(const String& rLine)
{
    return StripBlanks(rLine).Copy(2);
}

String Upper(const String& rText)
{
    String aText(rText);
    aText.ToUpper();
    return aText;
}

// Keeps the busy pointer and the list's repainting off for one opening or closing.
class BusyUpdate
{
public:
    // The destructor undoes both settings on every way out of the scope, so ToggleDir needs no
    // clean-up of its own.
    explicit BusyUpdate(ListBox& rBox) : rList(rBox)
    {
        DocBusy(true);
        rList.SetUpdateMode(false);
    }
    ~BusyUpdate()
    {
        rList.SetUpdateMode(true);
        DocBusy(false);
    }
    BusyUpdate(const BusyUpdate&) = delete;
    BusyUpdate& operator=(const BusyUpdate&) = delete;

private:
    ListBox& rList;
};

} // namespace

DocDirBox::DocDirBox(Window* pParent, const ResId& rResId, const ImplDocConfig* pDocConfig)
    : ListBox(pParent, rResId), pConfig(pDocConfig)
{
    // ReadDirs already consults pConfig for the exception paths, so the pointer has to be set
    // before this call.
    ReadDirs();
}

DocDirBox::~DocDirBox() = default;

void DocDirBox::ReadDirs()
{
    Clear();
    InsertEntry(DirEntry::GetAccessDelimiter(FSYS_STYLE_HOST));
    ToggleDir(0);
}

void DocDirBox::ToggleDir(uint16_t nPos)
{
    if (nPos >= GetEntryCount())
        return;
    BusyUpdate aBusy(*this);
    String aLine = GetEntry(nPos);
    uint16_t nIndent = CountLeadingBlanks(aLine);
    String aStripped = StripBlanks(aLine);
    if (nPos == 0 || aStripped.GetChar(0) == '-')
        OpenDir(nPos, nIndent);
    else
        CloseDir(nPos, nIndent);
}

// The sub-folders are listed through the folder's absolute path, so the process's current
// folder never changes; a folder that can't be read lists nothing and is still marked open.
void DocDirBox::OpenDir(uint16_t nPos, uint16_t nIndent)
{
    DirEntry aFolder(GetDir(nPos));
    Dir aDir(aFolder + DirEntry(String("*")), FSYS_KIND_DIR);

    // (upper-cased line, line), kept in order: a line goes before the first one whose upper
    // case is not less than its own, so of two names equal in upper case the later comes first.
    std::vector<std::pair<String, String>> aLines;
    // Children stand two blanks deeper than their parent: a folder at indent 2 gives lines such as
    // "    - lib". The sort key carries the same prefix for all of them, so the names alone decide
    // the order.
    String aPrefix;
    for (uint16_t n = 0; n < nIndent + 2; ++n)
        aPrefix += ' ';
    aPrefix += "- ";
    if (!aDir.HasError())
    {
        for (uint16_t n = 0; n < aDir.Count(); ++n)
        {
            String aName = aDir[n].GetName(FSYS_STYLE_HOST);
            // These two entries would put the folder itself and its parent among its own children.
            if (aName == "." || aName == "..")
                continue;
            if (pConfig && pConfig->IsExceptionPath(aDir[n].GetFull(FSYS_STYLE_HOST)))
                continue;
            String aLine = aPrefix + aName;
            String aKey = Upper(aLine);
            auto aAt = std::lower_bound(aLines.begin(), aLines.end(), aKey,
                                        [](const auto& rEntry, const String& rKey) { return rEntry.first < rKey; });
            aLines.emplace(aAt, std::move(aKey), std::move(aLine));
        }
    }

    uint16_t nInsert = nPos + 1;
    for (const auto& rEntry : aLines)
    {
        // When the list takes no more lines the remaining names are dropped, and the folder is
        // still marked open.
        if (InsertEntry(rEntry.second, nInsert) == LISTBOX_ENTRY_NOTFOUND)
            break;
        ++nInsert;
    }
    if (nPos != 0)
        SetMarker(nPos, nIndent, '+');
    SelectEntryPos(nPos);
}

// Everything below the line that is indented deeper belongs to the folder, at whatever depth.
// Removal stays at nPos + 1 because the following lines move up. Sub-folders that were open are
// forgotten and come back closed.
void DocDirBox::CloseDir(uint16_t nPos, uint16_t nIndent)
{
    while (nPos + 1 < GetEntryCount() && CountLeadingBlanks(GetEntry(nPos + 1)) > nIndent)
        RemoveEntry(uint16_t(nPos + 1));
    SetMarker(nPos, nIndent, '-');
    SelectEntryPos(nPos);
}

void DocDirBox::SetMarker(uint16_t nPos, uint16_t nIndent, char cMarker)
{
    String aLine = GetEntry(nPos);
    if (nIndent >= aLine.Len())
        return;
    aLine.SetChar(nIndent, cMarker);
    // The line is replaced by removing and inserting it, so both callers select it again
    // afterwards.
    RemoveEntry(nPos);
    InsertEntry(aLine, nPos);
}

String DocDirBox::GetDir(uint16_t nPos) const
{
    if (GetEntryCount() == 0 || nPos >= GetEntryCount())
        return String();
    String aDelimiter = DirEntry::GetAccessDelimiter(FSYS_STYLE_HOST);
    String aPath;
    if (nPos != 0)
    {
        String aLine = GetEntry(nPos);
        aPath = LineName(aLine);
        uint16_t nLevel = CountLeadingBlanks(aLine);
        for (uint16_t n = nPos - 1; n >= 1 && nLevel > 2; --n)
        {
            String aAbove = GetEntry(n);
            uint16_t nIndent = CountLeadingBlanks(aAbove);
            if (nIndent < nLevel)
            {
                aPath = LineName(aAbove) + aDelimiter + aPath;
                nLevel = nIndent;
            }
        }
    }
    return GetEntry(0) + aPath;
}

uint16_t DocDirBox::FindChild(uint16_t nParent, const String& rName) const
{
    uint16_t nChildIndent = nParent == 0 ? 2 : uint16_t(CountLeadingBlanks(GetEntry(nParent)) + 2);
    uint16_t nLoose = LISTBOX_ENTRY_NOTFOUND;
    String aUpper = Upper(rName);
    // Deeper lines belong to open sub-folders and are skipped; the first shallower line ends the
    // parent's block.
    for (uint16_t n = nParent + 1; n < GetEntryCount(); ++n)
    {
        String aLine = GetEntry(n);
        uint16_t nIndent = CountLeadingBlanks(aLine);
        if (nIndent < nChildIndent)
            break;
        if (nIndent != nChildIndent)
            continue;
        String aName = LineName(aLine);
        if (aName == rName)
            return n;
        if (nLoose == LISTBOX_ENTRY_NOTFOUND && Upper(aName) == aUpper)
            nLoose = n;
    }
    return nLoose;
}

// Only the sub-folders of the part matched last take part in the search for the next part,
// and an exact name goes before one that differs in case, so that Docs and docs never stand
// in for each other.
void DocDirBox::SelectDir(const String& rPath)
{
    if (GetEntryCount() == 0)
        return;
    char cSep = DirEntry::GetAccessDelimiter(FSYS_STYLE_HOST).GetChar(0);
    String aPath = rPath;
    // Expects an absolute path: as many characters as the root line has are cut off without being
    // compared.
    aPath.Erase(0, GetEntry(0).Len());
    uint16_t nParent = 0;
    while (aPath.Len() > 0)
    {
        uint16_t nSep = aPath.Search(cSep);
        String aPart = aPath.Copy(0, nSep);
        aPath.Erase(0, nSep == STRING_NOTFOUND ? STRING_LEN : uint16_t(nSep + 1));
        // A doubled delimiter gives an empty part, which is passed over.
        if (aPart.Len() == 0)
            continue;
        uint16_t nFound = FindChild(nParent, aPart);
        if (nFound == LISTBOX_ENTRY_NOTFOUND)
            return;
        // Only folders with a part still to come are opened. For "/usr/lib", "usr" is opened if
        // closed and "lib" is merely selected. New lines go in below nFound, so it stays valid as
        // the next parent.
        if (aPath.Len() > 0 && StripBlanks(GetEntry(nFound)).GetChar(0) == '-')
            ToggleDir(nFound);
        else
            SelectEntryPos(nFound);
        nParent = nFound;
    }
}

char DocDirBox::GetMarker(uint16_t nPos) const
{
    if (nPos == 0 || nPos >= GetEntryCount())
        return 0;
    return StripBlanks(GetEntry(nPos)).GetChar(0);
}

void DocDirBox::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    const uint32_t nChar = rEvent.GetCharCode();
    const bool bPlain = !rKey.GetModifier();
    const uint16_t nPos = GetSelectEntryPos();
    // Arrows count only without modifiers, while "+" and "-" go by the character, since typing
    // them may need Shift. The key is used up even when the folder is already in the wanted state.
    if ((bPlain && rKey.GetCode() == KEY_RIGHT) || nChar == '+')
    {
        if (GetMarker(nPos) == '-')
            ToggleDir(nPos);
        return;
    }
    if ((bPlain && rKey.GetCode() == KEY_LEFT) || nChar == '-')
    {
        if (GetMarker(nPos) == '+')
            ToggleDir(nPos);
        return;
    }
    if (bPlain && rKey.GetCode() == KEY_RETURN)
    {
        DoubleClick();
        return;
    }
    ListBox::KeyInput(rEvent);
}

void DocDirBox::DoubleClick()
{
    uint16_t nPos = GetSelectEntryPos();
    if (GetEntryCount() > 0 && nPos != 0 && nPos != LISTBOX_ENTRY_NOTFOUND)
        ToggleDir(nPos);
    ListBox::DoubleClick();
}
