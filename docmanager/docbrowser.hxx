#ifndef DOCMANAGER_DOCBROWSER_HXX
#define DOCMANAGER_DOCBROWSER_HXX

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <pom/brwbox.hxx>
#include <qel/menu.hxx>
#include <tulk/link.hxx>
#include <tulk/fsys.hxx>
#include <tulk/string.hxx>

#include "docinfo.hxx"

class DocManager;
class ImplDocConfig;
class QelFileStream;

// The document list's context menu.
class CommandPopup_Impl : public PopupMenu
{
public:
    explicit CommandPopup_Impl(const ResId& rResId) : PopupMenu(rResId) {}
    ~CommandPopup_Impl() override;
};

// The document list inside the manager window: one row per collected document.
class DocBrowser : public BrowseBox
{
public:
    explicit DocBrowser(Window* pParent);
    ~DocBrowser() override;

    void Initialize();
    long GetRowCount() const override;
    bool SeekRow(long nRow) override;
    void PaintField(OutputDevice& rDev, const Rectangle& rRect, uint16_t nColumnId) const override;
    void Select() override;
    void ColumnResized(uint16_t nColumnId) override;
    void MouseButtonDown(const BrowserMouseEvent& rEvent) override;
    void Command(const CommandEvent& rEvent) override;

    String GetFieldString(const DocInfo& rInfo, uint16_t nField) const;
    String GetColumnText(long nRow, uint16_t nField) const;
    const DocInfo* GetRow(long nRow) const;
    DocManager* GetMgr() const;
    void InsertColumns();

    // Collection, filter and sort.
    void CollectFiles(unsigned char bOnlyIfPending);
    void SortFiles(unsigned char bRepaint);

    // Reads one folder (given absolute) through its information file, and with bSubDirs its
    // subfolders, appending the documents to the rows.
    void ReadWriteDocInfos(const DirEntry& rFolder, unsigned char bSubDirs);
    void WriteDirFileEntry(QelFileStream& rStream, const DocInfo* pInfo);
    // The folders the last collection could not read (full paths), and how many it read.
    const std::vector<String>& GetUnreadFolders() const { return aUnreadFolders; }
    size_t GetReadFolderCount() const { return nReadFolders; }

    const DirEntry* GetFirstDoc();
    const DirEntry* GetNextDoc();
    // Edits the first selected document's information through the host and refreshes its row.
    void EditDocInfo();
    // Removes every row of the document at rEntry.
    void RowRemoved(const DirEntry& rEntry);
    using BrowseBox::RowRemoved;
    DECLARE_LINK(MenuSelect, Menu*);

    // Runs the list printing dialog on this list (docprint.cxx).
    void PrintList();

private:
    typedef std::set<std::pair<uint64_t, uint64_t>> VisitedFolders;
    void ReadFolder(const DirEntry& rFolder, bool bSubDirs, VisitedFolders& rVisited);
    void ClearRows();
    // The blank space between a column's text and the next column.
    int32_t GetColumnGap() const;
    // The width of the widest text of a size, date or time field over all rows.
    uint32_t GetWidestText(uint16_t nField) const;
    // A size, date or time field's value as a number whose text grows with it.
    static uint64_t GetFieldMagnitude(const DocInfo& rInfo, uint16_t nField);

    bool bCollectPending = true;
    long nSeekRow = 0;
    std::vector<std::unique_ptr<DocInfo>> aRows;
    std::vector<String> aUnreadFolders;
    size_t nReadFolders = 0;
    DirEntry aAnswer = DirEntry(FSYS_FLAG_CURRENT);
};

#endif
