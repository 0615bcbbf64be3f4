#ifndef DOCMANAGER_DOCDIRBOX_HXX
#define DOCMANAGER_DOCDIRBOX_HXX

#include <cstdint>

#include <qel/lstbox.hxx>
#include <tulk/string.hxx>

class ImplDocConfig;

// The folders of the file system as an indented tree of text lines. Line 0 is the root ("/");
// every other line is its indent (two blanks a level), a marker ("-" closed, "+" open), a blank
// and the folder's name. Folders are opened and closed one level at a time; an open folder's
// sub-folders follow it, in case-insensitive order of their names. Folders that the
// configuration's exception list names are left out.
class DocDirBox : public ListBox
{
public:
    DocDirBox(Window* pParent, const ResId& rResId, const ImplDocConfig* pConfig);
    ~DocDirBox() override;

    // Empties the list and shows the root with its sub-folders, all closed, the root selected.
    void ReadDirs();
    // Opens a closed folder (or the root) or closes an open one, and selects its line.
    void ToggleDir(uint16_t nPos);
    // The folder path of a line; empty when the list is empty.
    String GetDir(uint16_t nPos) const;
    // Opens the tree along an absolute path and selects its last folder; stops at the first
    // part that names no sub-folder of the part before.
    void SelectDir(const String& rPath);

    void DoubleClick() override;
    // Right or "+" opens the selected folder, Left or "-" closes it, Return is a double click;
    // the other keys move through the lines as in any list.
    void KeyInput(const KeyEvent& rEvent) override;

private:
    void OpenDir(uint16_t nPos, uint16_t nIndent);
    void CloseDir(uint16_t nPos, uint16_t nIndent);
    void SetMarker(uint16_t nPos, uint16_t nIndent, char cMarker);
    // The marker of a folder line ("-" closed, "+" open); 0 for the root and past the end.
    char GetMarker(uint16_t nPos) const;
    // The sub-folder line under nParent (0 for the root) whose name equals rName, exactly
    // first, else ignoring case; LISTBOX_ENTRY_NOTFOUND when there is none.
    uint16_t FindChild(uint16_t nParent, const String& rName) const;

    const ImplDocConfig* pConfig = nullptr;
};

#endif
