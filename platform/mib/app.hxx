#ifndef MIB_APP_HXX
#define MIB_APP_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <mib/dispatch.hxx>
#include <mib/docfac.hxx>
#include <mib/objsh.hxx>
#include <mib/shell.hxx>
#include <qel/app.hxx>
#include <qel/timer.hxx>

class MibApplicationWindow;
class MibDocumentFrame;
class MibFileDialog;
class MibStatusBarControl;
class ModalDialog;
class StatusBar;

// Slots of the framework, on its application and document interfaces.
constexpr uint16_t MIB_SID_QUITAPP = 5300;
constexpr uint16_t MIB_SID_STATUS_TIME = 5311;   // status bar field of the time
constexpr uint16_t MIB_SID_STATUS_DATE = 5312;   // status bar field of the date
constexpr uint16_t MIB_SID_NEWDOC = 5500;        // the new-document dialog, then a new document
constexpr uint16_t MIB_SID_OPENDOC = 5501;       // the file dialog, then the chosen document opens
constexpr uint16_t MIB_SID_SAVEASDOC = 5502;
constexpr uint16_t MIB_SID_CLOSEDOC = 5503;
constexpr uint16_t MIB_SID_SAVEDOC = 5505;
// The active document's frame comes to the front; with an enum item of this id, the frame of
// the document of that number (GetDocument) does.
constexpr uint16_t MIB_SID_ACTIVATEDOC = 5537;
// Items of the file dialog's item set.
constexpr uint16_t MIB_SID_FILE_FOLDER = 5536;   // the folder the dialog shows (string)
constexpr uint16_t MIB_SID_FILE_FILTER = 5558;   // the chosen filter's name (string)
constexpr uint16_t MIB_SID_FILE_NAME = 5590;     // the chosen file's full path (string)
constexpr uint16_t MIB_SID_ZOOM = 10000;         // the active view's zoom (an enum item, percent)
constexpr uint16_t MIB_SID_MODIFIED = 30093;     // whether the active document is modified (bool)

// Errors the framework's detection and opening answer.
constexpr ErrCode MIB_ERR_DETECT_UNKNOWN = 0x0101;   // no filter of any factory fits the file
constexpr ErrCode MIB_ERR_NO_FACTORY = 0x0102;       // no document factory is registered
constexpr ErrCode MIB_ERR_NO_DOCUMENT = 0x0103;      // the factory made no document

// The framework's application: an Application that is also the application's shell. Main
// runs the program: the initialisation hook, the main window with its status bar, the
// documents named on the command line, the event loop, the exit hook. The virtual operations
// below are the hooks a program overrides, in the framework's order.
class MibApplication : public Application, public MibShell
{
public:
    explicit MibApplication(const char* pName);
    ~MibApplication() override;

    // The running framework application, or null.
    static MibApplication* Get();

    void Main(int nArgc, char** ppArgv) override;
    virtual void InitApplication();
    virtual void ExitApplication();
    virtual MibApplicationWindow* CreateAppWindow();
    // Runs once the loop starts when no document was named on the command line.
    virtual void DispatchLaunchSlot();
    // An allocation failed; an answer of 0 lets the framework end the program.
    virtual long MemoryError();
    // The user asks to end the program; an answer other than 0 keeps it running.
    virtual long QueryExit();
    // A command line argument starting with '-', before the program is initialised; 0: not an
    // option of the program. Such an argument starting with "--" is refused with the usage
    // (Main ends at once); one with a single '-' opens as a document. After "--" every
    // argument is a document.
    virtual long HandleCommandLineOption(const String& rArg);
    virtual MibDocumentFrame* CreateDocumentFrame(MibObjectShell* pShell);
    virtual MibFileDialog* CreateDocFileDialog(uint32_t nBits, const MibObjectFactory& rFactory);
    virtual ModalDialog* CreateNewDialog();
    // Chooses the filter of a file to open: 0 and *ppFilter set, or an error code.
    virtual ErrCode DetectFilter(MibMedium& rMedium, const MibFilter** ppFilter, uint16_t nFlags);
    // Runs the document manager of a host program; the framework itself has none and
    // answers 0.
    virtual short ExecuteDocManager(Window* pParent, const String& rText, uint16_t nFlags);

    // The application shell's interface: the one registered under the id of the program's
    // own interface when there is one, else the framework's.
    const MibInterface* GetInterface() const override;
    static const MibInterface* GetStaticInterface();
    // The application takes the interface over.
    void SetInterfaceByIdImpl(uint16_t nId, MibInterface* pInterface);
    MibInterface* GetInterfaceById(uint16_t nId) const;

    MibDispatcher* GetDispatcher() { return &aDispatcher; }
    MibObjectShell* GetActiveObjectShell() const;
    MibApplicationWindow* GetMibAppWindow() const { return pMainWindow.get(); }
    StatusBar* GetStatusBar() const { return pStatusBar; }

    void AddDocumentFactory(MibObjectFactory* pFactory);
    void RemoveDocumentFactory(MibObjectFactory* pFactory);
    // Factory number 1, else the first one; null when none is registered.
    const MibObjectFactory* GetDefaultFactory() const;
    const std::vector<MibObjectFactory*>& GetDocumentFactories() const { return aFactories; }
    const MibFilter* GetFilter(const MibObjectFactory& rFactory, const String& rName) const;

    // A frame in the application window showing the document; the framework keeps it and the
    // document until the document is closed.
    MibDocumentFrame* CreateMDIFrame(MibObjectShell* pShell, uint16_t nFlags);
    uint16_t GetDocumentCount() const { return uint16_t(aFrames.size()); }
    MibObjectShell* GetDocument(uint16_t n) const;
    void ActivateDocument(MibObjectShell* pShell);

    // Opens a file as the command line and the file dialog do: detection, the factory's new
    // document, its load, its frame. Failures are shown in a message box; the answer is the
    // error (0 when the document opened).
    ErrCode OpenDocument(const String& rPath, const MibFilter* pFilter = nullptr);
    // A new empty document of the factory.
    MibObjectShell* NewDocument(const MibObjectFactory& rFactory);
    // Opens the files from the loop once it runs again (drops: their messages must not show
    // while the display is still delivering the drop).
    void OpenDocumentsLater(const std::vector<String>& rPaths);
    // Saves with the document's own file and filter, or asks for them (bAskName) through the
    // file dialog. Answers whether the document was written.
    bool SaveDocument(MibObjectShell& rShell, bool bAskName);
    bool SaveDocumentAs(MibObjectShell& rShell, const String& rPath, const MibFilter& rFilter);
    // Asks about unsaved changes first; false when the user kept the document.
    bool CloseDocument(MibObjectShell& rShell);
    bool CloseAllDocuments();

    // The states of the slots have changed: the menus, object bars and status controls follow
    // on the loop's next pass.
    void InvalidateState();
    // Does now what InvalidateState asked for.
    void UpdateState();
    // The status fields that the framework fills itself (time and date).
    void UpdateTimeAndDate();

    // The words of the command line, after the program's name.
    const std::vector<String>& GetCommandLineArgs() const { return aArgs; }
    // What the process ends with once Main returned: 0; 1 when there was no display to run
    // on; 2 when the command line was refused. Either failure is said on stderr in one line.
    int GetExitCode() const { return nExitCode; }

    // Shows an error box for a failed file operation.
    void ShowFileError(const String& rPath, ErrCode nError, bool bWriting);

private:
    DECLARE_LINK(StateHdl, Timer*);
    DECLARE_LINK(ClockHdl, Timer*);
    DECLARE_LINK(OpenLaterHdl, Timer*);
    // The documents named on the command line; false when it was refused.
    bool ReadCommandLine(int nArgc, char** ppArgv, std::vector<String>& rFiles);
    // For messages on stderr: the application's name, else the process's.
    const char* GetProgramName() const;
    MibDocumentFrame* FindFrame(MibObjectShell* pShell) const;
    void BuildObjectBars();
    void DestroyFrame(MibDocumentFrame* pFrame);

    MibDispatcher aDispatcher;
    std::vector<std::unique_ptr<MibInterface>> aInterfaces;   // by id
    std::vector<uint16_t> aInterfaceIds;
    std::vector<MibObjectFactory*> aFactories;
    std::unique_ptr<MibApplicationWindow> pMainWindow;
    StatusBar* pStatusBar = nullptr;          // owned by the main window
    std::vector<std::unique_ptr<MibStatusBarControl>> aStatusControls;
    std::vector<std::unique_ptr<MibDocumentFrame>> aFrames;
    MibDocumentFrame* pActiveFrame = nullptr;
    std::vector<String> aArgs;
    Timer aStateTimer;
    AutoTimer aClockTimer;
    Timer aOpenTimer;
    std::vector<String> aToOpen;
    bool bInMain = false;
    int nExitCode = 0;
};

#endif
