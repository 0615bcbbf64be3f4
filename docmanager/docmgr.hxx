#ifndef DOCMANAGER_DOCMGR_HXX
#define DOCMANAGER_DOCMGR_HXX

#include <cstdint>
#include <memory>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <qel/menubtn.hxx>
#include <tulk/fsys.hxx>
#include <tulk/string.hxx>

#include "docbrowser.hxx"
#include "docconfig.hxx"
#include "docinfo.hxx"

class Config;
class DocSummaryWindow;
class ListBox;

// Whether a search path ends with the subfolder marker, and the path with and without it.
unsigned char TestSub(const String& rPath);
String WithSub(const String& rPath);
String WoutSub(const String& rPath);

// The document manager: a modal dialog that a host derives from, supplying how a document's
// information is read and the information dialog.
class DocManager : public ModalDialog
{
public:
    // The manager keeps its own configuration file "dmgdump.cfg" in the working folder.
    DocManager(Window* pParent, const String& rText, const String& rDefPaths, unsigned char bOpenMode);
    // The host's configuration file, which the host keeps alive while the manager lives.
    DocManager(Window* pParent, Config* pConfig, const String& rDefPaths, unsigned char bOpenMode);
    ~DocManager() override;

    // 1 open the selected documents, 10 print them, 0 closed.
    short Execute() override;
    // The host's two operations: a new DocInfo for the file at the absolute entry (the caller
    // takes it over), or null when the file is not a document; and the information dialog,
    // true when it changed the information.
    virtual DocInfo* CreateDocInfo(const DirEntry& rEntry) = 0;
    virtual bool ExecuteInfoDialog(Window* pParent, const DirEntry& rEntry) = 0;

    const DirEntry* GetFirstDoc();
    const DirEntry* GetNextDoc();
    bool IsReadOnly() const;
    // The exported configuration; empty before the configuration exists.
    String GetConfig() const;
    bool IsAvailable() const { return true; }
    const String& GetDefExtensions() const { return aDefExtensions; }
    void SetDefExtensions(const String& rExtensions) { aDefExtensions = rExtensions; }
    const String& GetDirFileName() const { return aDirFileName; }
    // Takes a plain file name only (no "/", not "." or ".."); anything else is refused
    // (false) and the name in effect stays.
    bool SetDirFileName(const String& rName);

    // The first-run set-up that Execute does: the configuration, the list's columns, the
    // section and group lists, and the first collection. Later calls do nothing.
    void Init();
    void Command(uint16_t nId);
    // Whether command nId (20 to 25) may run for the current selection and access rights: the
    // command button and the list's context menu offer the same.
    bool IsCommandEnabled(uint16_t nId) const;
    void WatchControls();
    void CollectFiles();
    void FillSectionBox(unsigned char bCollect);
    void SelectSection(const String& rSection, unsigned char bCollect);
    void QuerySave();
    void ResizeBrowser();

    ImplDocConfig* GetDocConfig() const { return pDocConfig.get(); }
    DocBrowser& GetBrowser() const { return *pBrowser; }
    const String& GetDefPaths() const { return aDefPaths; }
    bool IsOpenMode() const { return bOpenMode; }
    String GetStatusText() const;
    bool IsSummaryChecked() const { return aSummary.IsChecked(); }
    DocSummaryWindow* GetSummary() const { return pSummary.get(); }
    CheckBox& GetSummarySwitch() { return aSummary; }
    CheckBox& GetReadOnlySwitch() { return aReadOnly; }
    PushButton& GetCloseButton() { return aClose; }
    ListBox& GetSectionList() { return aSections; }
    ListBox& GetGroupList() { return aGroups; }
    PushButton& GetOpenButton() { return aOpen; }
    MenuButton& GetCommandButton() { return aCommands; }
    PushButton& GetFilterButton() { return aFilterButton; }
    PushButton& GetSortButton() { return aSortButton; }
    PushButton& GetColumnsButton() { return aColumnsButton; }

private:
    friend class DocBrowser;
    DocManager(Window* pParent, const String& rText, Config* pConfig, const String& rDefPaths,
               unsigned char bOpenMode);
    void Construct(const String& rDefPaths);
    FixedText& GetStatusLine() { return aStatus; }
    void DeleteSelected();

    DECLARE_LINK(CommandsHdl, MenuButton*);
    DECLARE_LINK(SectionHdl, ListBox*);
    DECLARE_LINK(GroupHdl, ListBox*);
    DECLARE_LINK(SummaryHdl, Button*);
    DECLARE_LINK(OpenHdl, Button*);
    DECLARE_LINK(CloseHdl, Button*);
    DECLARE_LINK(PathsHdl, Button*);
    DECLARE_LINK(FilterHdl, Button*);
    DECLARE_LINK(SortHdl, Button*);
    DECLARE_LINK(ColumnsHdl, Button*);

    FixedText aSectionLabel;
    ListBox aSections;
    FixedText aGroupLabel;
    ListBox aGroups;
    CheckBox aSummary;
    CheckBox aReadOnly;
    OKButton aOpen;
    CancelButton aClose;
    MenuButton aCommands;
    FixedText aStatus;
    std::unique_ptr<DocBrowser> pBrowser;
    PushButton aGroupsButton;
    PushButton aPathsButton;
    PushButton aFilterButton;
    PushButton aSortButton;
    PushButton aColumnsButton;

    String aText;
    std::unique_ptr<Config> pOwnConfig;
    Config* pConfigFile = nullptr;
    std::unique_ptr<ImplDocConfig> pDocConfig;
    std::unique_ptr<DocSummaryWindow> pSummary;
    bool bChanged = false;
    String aDefPaths;
    bool bOpenMode = false;
    String aDirFileName;
    String aDefExtensions;
};

#endif
