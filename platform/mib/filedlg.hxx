#ifndef MIB_FILEDLG_HXX
#define MIB_FILEDLG_HXX

#include <cstdint>
#include <memory>
#include <qel/dialog.hxx>
#include <qel/control.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <mib/item.hxx>
#include <tulk/fsys.hxx>
#include <tulk/link.hxx>

class MibFilter;
class MibObjectFactory;

// Bits of the document file dialog.
constexpr uint32_t MIBFILEDLG_OPEN = 0x00001000;        // choose a file to read (the import filters)
constexpr uint32_t MIBFILEDLG_SAVE = 0x00002000;        // choose a file to write (the export filters)
constexpr uint32_t MIBFILEDLG_MUSTEXIST = 0x04000000;   // only an existing file is accepted

// The framework's file dialog for documents of one factory: the folders of the current
// folder, its files that match the current filter's wildcard, a name field, the list of the
// factory's filters (those that read in open mode, those that write in save mode), OK and
// Cancel. A user's change of filter lists the files again and calls the filter-select
// handler with the dialog; setting the filter by program calls nothing. The handler set at
// the start gives the name in the name field the new filter's extension in save mode.
//
// OK with a folder's name enters it; with a file's name ends the dialog with 1. In save mode a
// name without an extension gets the filter's, and an existing file is replaced only when the
// user agrees. The chosen path, folder and filter name are put into the item set too.
class MibFileDialog : public ModalDialog
{
public:
    MibFileDialog(Window* pParent, uint32_t nBits, const MibObjectFactory& rFactory, const MibItemSet& rSet);
    ~MibFileDialog() override;

    uint32_t GetBits() const { return nDialogBits; }
    bool IsOpenMode() const { return !(nDialogBits & MIBFILEDLG_SAVE); }

    String GetCurFilter() const;
    // Selects the filter of that name (nothing when the list has none) and lists again.
    void SetCurFilter(const String& rName);
    const MibFilter* GetCurFilterPtr() const;
    void SetFilterSelectHdl(const Link& rLink) { aFilterSelectHdl = rLink; }
    const Link& GetFilterSelectHdl() const { return aFilterSelectHdl; }

    const DirEntry& GetFolder() const { return aFolder; }
    void SetFolder(const DirEntry& rFolder);
    // The chosen file after OK.
    const String& GetPath() const { return aPath; }
    const MibItemSet& GetItemSet() const { return aItems; }

    // The controls, for the user-level actions of tests.
    ListBox& GetFolderList() { return aFolderList; }
    ListBox& GetFileList() { return aFileList; }
    ListBox& GetFilterList() { return aFilterList; }
    Edit& GetNameEdit() { return aNameEdit; }
    OKButton& GetOKButton() { return aOKButton; }

private:
    DECLARE_LINK(FilterListHdl, ListBox*);
    // The default filter-select handler: in save mode the name takes the new filter's
    // extension. It needs no caller.
    DECLARE_LINK(FilterChangedHdl, void*);
    DECLARE_LINK(FolderDoubleClickHdl, ListBox*);
    DECLARE_LINK(FileSelectHdl, ListBox*);
    DECLARE_LINK(FileDoubleClickHdl, ListBox*);
    DECLARE_LINK(OKHdl, Button*);
    void FillFilters();
    void FillLists();
    bool Accept(const String& rName);

    uint32_t nDialogBits;
    const MibObjectFactory& rFactory;
    MibItemSet aItems;
    FixedText aFolderText;
    FixedText aNameLabel;
    Edit aNameEdit;
    FixedText aFolderLabel;
    ListBox aFolderList;
    FixedText aFileLabel;
    ListBox aFileList;
    FixedText aFilterLabel;
    ListBox aFilterList;
    OKButton aOKButton;
    CancelButton aCancelButton;
    Link aFilterSelectHdl;
    DirEntry aFolder;
    String aPath;
    String aAllFormats;
};

// The new-document dialog: the kinds of document the application makes (its factories'
// short names); OK ends it with 1 and GetFactory tells the choice. Flags: bit 0 lists every
// factory (else only the default one), bit 1 selects the default factory at the start.
class MibNewFileDialog : public ModalDialog
{
public:
    MibNewFileDialog(Window* pParent, uint16_t nFlags);
    ~MibNewFileDialog() override;

    // The chosen factory; null when none is selected.
    const MibObjectFactory* GetFactory() const;
    ListBox& GetKindList() { return aKindList; }

private:
    DECLARE_LINK(DoubleClickHdl, ListBox*);

    FixedText aKindLabel;
    ListBox aKindList;
    OKButton aOKButton;
    CancelButton aCancelButton;
    std::vector<const MibObjectFactory*> aFactories;
};

#endif
