/*
 * Runs an office-style application from command line to exit and keeps its open documents. Main
 * reads the options, builds the main window with its status bar and object bars, opens the named
 * files, runs the event loop and then tears everything down in a fixed order. Menu commands arrive
 * through a slot table whose handler calls the same open, save, close and activate methods that
 * other code can call. Each open document sits in a frame in one list, and a separate raw pointer
 * marks the frame on show, so that pointer must be cleared before its frame is destroyed. Changes
 * of state are gathered through a timer that refreshes the status controls and object bars from
 * the event loop.
 */
#include <mib/app.hxx>

#include <mib/appwin.hxx>
#include <mib/errhdl.hxx>
#include <mib/filedlg.hxx>
#include <mib/mibres.hxx>
#include <mib/stbctl.hxx>
#include <qel/displaybackend.hxx>
#include <qel/msgbox.hxx>
#include <qel/status.hxx>
#include <tulk/datetime.hxx>
#include <tulk/filereplace.hxx>
#include <tulk/fsys.hxx>

#include <qel/menu.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <errno.h>
#include <new>
#include <string>

ResMgr* GetMibResMgr()
{
    // Created on the first call and kept until the program ends. The result can be null, which is
    // why GetMibText tests it before use.
    static std::unique_ptr<ResMgr> pMgr(ResMgr::CreateResMgr(String("mib312")));
    return pMgr.get();
}

// The default stands in both when there is no resource manager and when the manager lacks this
// string, so callers get usable text either way.
String GetMibText(uint16_t nId, const char* pDefault)
{
    ResMgr* pMgr = GetMibResMgr();
    if (pMgr && pMgr->IsAvailable("string", nId))
        return String(ResId(nId, pMgr));
    return String(pDefault);
}

// Works on its own copy and replaces the first occurrence only; text without the mark comes back
// unchanged. With "$(FILE): $(ERR)", mark "$(FILE)" and "a.txt" the result is "a.txt: $(ERR)",
// ready for a second call with the other mark.
String ReplaceMark(String aText, const char* pMark, const String& rBy)
{
    const String aMark(pMark);
    const uint16_t nPos = aText.Search(aMark);
    if (nPos != STRING_NOTFOUND)
    {
        aText.Erase(nPos, aMark.Len());
        aText.Insert(rBy, nPos);
    }
    return aText;
}

namespace
{
// operator new calls this handler again and again until the allocation succeeds. Returning
// therefore means "try once more", which makes sense only if MemoryError answered nonzero after
// freeing something; on 0 the program has to stop here or it would loop forever.
void NewHandler()
{
    MibApplication* pApp = MibApplication::Get();
    if (!pApp || pApp->MemoryError() == 0)
    {
        std::fputs("out of memory\n", stderr);
        std::abort();
    }
}

// The cast is unchecked. It holds because ExecAppSlot is entered only in the application's own
// slot table, so the shell handed in is the application.
MibApplication* AsApp(MibShell* p)
{
    return static_cast<MibApplication*>(p);
}

void ExecAppSlot(MibShell* pShell, MibRequest& rReq)
{
    MibApplication& rApp = *AsApp(pShell);
    switch (rReq.GetSlot())
    {
    case MIB_SID_QUITAPP:
        // QueryExit can veto before any document is touched. CloseAllDocuments may still stop
        // halfway when the user cancels, and then the program goes on with the documents that are
        // left.
        if (rApp.QueryExit() == 0 && rApp.CloseAllDocuments())
            rApp.Quit();
        break;
    case MIB_SID_NEWDOC:
    {
        std::unique_ptr<ModalDialog> pDialog(rApp.CreateNewDialog());
        if (!pDialog || pDialog->Execute() != 1)
            break;
        // An application may supply a dialog of another type, or the dialog may have no factory
        // chosen; both cases fall back to the default factory.
        const MibNewFileDialog* pNew = dynamic_cast<const MibNewFileDialog*>(pDialog.get());
        const MibObjectFactory* pFactory = pNew && pNew->GetFactory() ? pNew->GetFactory() : rApp.GetDefaultFactory();
        if (pFactory)
            rApp.NewDocument(*pFactory);
        break;
    }
    case MIB_SID_OPENDOC:
    {
        const MibObjectFactory* pFactory = rApp.GetDefaultFactory();
        if (!pFactory)
            break;
        std::unique_ptr<MibFileDialog> pDialog(rApp.CreateDocFileDialog(MIBFILEDLG_OPEN, *pFactory));
        if (!pDialog || pDialog->Execute() != 1)
            break;
        // Path and filter are taken out while the dialog exists. It is then destroyed before the
        // load starts, so it isn't on screen during loading or behind an error box.
        const String aPath = pDialog->GetPath();
        const MibFilter* pFilter = pFactory->GetFilter(pDialog->GetCurFilter());
        pDialog.reset();
        rApp.OpenDocument(aPath, pFilter);
        break;
    }
    case MIB_SID_ACTIVATEDOC:
    {
        // Starts from the active document and changes only if the request carries a number that
        // names an open one. A missing argument or a number past the end simply brings the current
        // document forward again.
        MibObjectShell* pShell = rApp.GetActiveObjectShell();
        // The Window menu names the document by its number.
        const MibItemSet* pArgs = rReq.GetArgs();
        const MibEnumItem* pNumber =
            pArgs ? dynamic_cast<const MibEnumItem*>(pArgs->GetItem(MIB_SID_ACTIVATEDOC)) : nullptr;
        if (MibObjectShell* pChosen = pNumber ? rApp.GetDocument(pNumber->GetValue()) : nullptr)
            pShell = pChosen;
        rApp.ActivateDocument(pShell);
        break;
    }
    default:
        break;
    }
}

MibTypeLibImpl aAppTypeLib = { "7BD0A620-2C6C-101C-8E2C-00001B4CC711", "mibslots.tlb", 1,
                               "7BD0A621-2C6C-101C-8E2C-00001B4CC711" };

extern MibSlot aAppSlots[4];
// The rows link to each other in a ring, 0 to 1 to 2 to 3 and back to 0. A new row needs the links
// around it changed, as well as the array size here and the count passed in GetStaticInterface.
MibSlot aAppSlots[4] = {
    { MIB_SID_QUITAPP, 1, 0, 0xFFFF, 0, ExecAppSlot, MibShell::EmptyStateStub, nullptr, ".Quit", ".Quit", nullptr, &aAppSlots[1], nullptr, 0 },
    { MIB_SID_NEWDOC, 1, 0, 0xFFFF, 0, ExecAppSlot, MibShell::EmptyStateStub, nullptr, ".NewDocument", ".NewDocument", nullptr, &aAppSlots[2], nullptr, 0 },
    { MIB_SID_OPENDOC, 1, 0, 0xFFFF, 0, ExecAppSlot, MibShell::EmptyStateStub, nullptr, ".OpenDocument", ".OpenDocument", nullptr, &aAppSlots[3], nullptr, 0 },
    { MIB_SID_ACTIVATEDOC, 1, 0, 0xFFFF, 0, ExecAppSlot, MibShell::EmptyStateStub, nullptr, ".ActivateDocument", ".ActivateDocument", nullptr, &aAppSlots[0], nullptr, 0 },
};
}

MibApplication::MibApplication(const char* pName) : aDispatcher(*this)
{
    SetName(String(pName));
    // A timeout of 0 doesn't mean an immediate call: the handler runs from the event loop, after
    // the code that started the timer has returned.
    aStateTimer.SetTimeout(0);
    aStateTimer.SetTimeoutHdl(LINK(this, MibApplication, StateHdl));
    aClockTimer.SetTimeout(1000);
    aClockTimer.SetTimeoutHdl(LINK(this, MibApplication, ClockHdl));
    aOpenTimer.SetTimeout(0);
    aOpenTimer.SetTimeoutHdl(LINK(this, MibApplication, OpenLaterHdl));
}

MibApplication::~MibApplication() = default;

// Null when there is no application object yet or when it is of another type; NewHandler relies on
// this.
MibApplication* MibApplication::Get()
{
    return dynamic_cast<MibApplication*>(GetpApp());
}

const MibInterface* MibApplication::GetStaticInterface()
{
    static MibInterface aInterface("MibApplication", ResId(0), 1, nullptr, aAppTypeLib, aAppSlots, 4);
    return &aInterface;
}

const MibInterface* MibApplication::GetInterface() const
{
    return GetStaticInterface();
}

// Takes ownership of the interface. The ids and the interfaces are parallel vectors, so an entry
// must be added to both; an id already known gets its interface replaced and the former one
// deleted.
void MibApplication::SetInterfaceByIdImpl(uint16_t nId, MibInterface* pInterface)
{
    for (size_t n = 0; n < aInterfaceIds.size(); ++n)
        if (aInterfaceIds[n] == nId)
        {
            // Resetting a unique_ptr to the pointer it already holds would delete the object and
            // keep a dangling pointer.
            if (aInterfaces[n].get() != pInterface)
                aInterfaces[n].reset(pInterface);
            return;
        }
    aInterfaceIds.push_back(nId);
    aInterfaces.emplace_back(pInterface);
}

MibInterface* MibApplication::GetInterfaceById(uint16_t nId) const
{
    for (size_t n = 0; n < aInterfaceIds.size(); ++n)
        if (aInterfaceIds[n] == nId)
            return aInterfaces[n].get();
    return nullptr;
}

// Fills rFiles with the files to open, while aArgs receives the arguments as given, options and
// "--" included. For "--  -a.txt" the file list is "-a.txt" alone. False means an unknown long
// option, and Main then ends with exit code 2.
bool MibApplication::ReadCommandLine(int nArgc, char** ppArgv, std::vector<String>& rFiles)
{
    aArgs.clear();
    bool bOptionsEnded = false;
    for (int n = 1; n < nArgc; ++n)
    {
        const String aArg(ppArgv[n]);
        aArgs.push_back(aArg);
        if (!bOptionsEnded && aArg == String("--"))
        {
            // What follows are files, even when named like options.
            bOptionsEnded = true;
            continue;
        }
        // The length test lets a lone "-" through as a file name.
        if (!bOptionsEnded && aArg.Len() > 1 && aArg.GetChar(0) == '-')
        {
            if (HandleCommandLineOption(aArg) != 0)
                continue;
            // Only an unknown option with two dashes is an error. An unhandled argument with one
            // dash, such as "-x", drops through and is taken as a file name.
            if (aArg.GetChar(1) == '-')
            {
                const char* pName = GetProgramName();
                std::fprintf(stderr, "%s: unknown option %s\nusage: %s [--] [FILE...]\n", pName, aArg.GetStr(), pName);
                return false;
            }
        }
        rFiles.push_back(aArg);
    }
    return true;
}

const char* MibApplication::GetProgramName() const
{
    return GetAppName().Len() ? GetAppName().GetStr() : program_invocation_short_name;
}

// Both early returns come before the memory handler is installed and before InitApplication, so
// there is nothing to undo. Exit code 2 stands for a bad command line, 1 for a display that can't
// be opened.
void MibApplication::Main(int nArgc, char** ppArgv)
{
    nExitCode = 0;
    std::vector<String> aFiles;
    if (!ReadCommandLine(nArgc, ppArgv, aFiles))
    {
        nExitCode = 2;
        return;
    }
    std::string aNoDisplay;
    if (!CanOpenDisplay(&aNoDisplay))
    {
        std::fprintf(stderr, "%s: %s\n", GetProgramName(), aNoDisplay.c_str());
        nExitCode = 1;
        return;
    }
    // From here on InvalidateState may start its timer; outside this span it does nothing.
    bInMain = true;
    std::new_handler pOldHandler = std::set_new_handler(NewHandler);

    InitApplication();

    MibApplicationWindow* pWindow = CreateAppWindow();
    // An override of CreateAppWindow may answer null; the code below uses the window without
    // testing it, so a plain one takes its place.
    pMainWindow.reset(pWindow ? pWindow : new MibApplicationWindow(0));
    SetAppWindow(pMainWindow.get());
    pMainWindow->SetText(GetName());
    pMainWindow->SetSizePixel(Size(800, 600));
    if (StatusBar* pBar = CreateStatusBar())
    {
        pMainWindow->SetStatusBar(pBar);
        pStatusBar = pBar;
        aStatusControls = MibStatusBarControl::CreateControls(*pBar);
    }
    BuildObjectBars();
    pMainWindow->Resize();
    pMainWindow->Show();
    UpdateTimeAndDate();
    aClockTimer.Start();
    UpdateState();

    // A file that fails to open has already been reported by OpenDocument, and the remaining files
    // are still tried. The launch slot is for a start without files, even if none of the named
    // ones could be opened.
    for (const String& rFile : aFiles)
        OpenDocument(rFile);
    if (aFiles.empty())
        DispatchLaunchSlot();
    UpdateState();

    // Returns once the event loop has been told to quit; everything below is teardown.
    Execute();

    EndIntroSlide();
    // Whatever is still open goes now, while the libraries its code lives in are loaded.
    aClockTimer.Stop();
    // The timers stop first because their handlers use the frames, controls and windows destroyed
    // below.
    aStateTimer.Stop();
    aOpenTimer.Stop();
    aToOpen.clear();
    // Cleared before the frames go, since it points into aFrames. The frames were created with the
    // main window as parent, so they must be gone before that window is.
    pActiveFrame = nullptr;
    aFrames.clear();
    aStatusControls.clear();
    pStatusBar = nullptr;
    SetAppWindow(nullptr);
    pMainWindow.reset();

    // Called with the windows already destroyed, so an override can't use them here.
    ExitApplication();
    std::set_new_handler(pOldHandler);
    bInMain = false;
}

void MibApplication::InitApplication()
{
}

void MibApplication::ExitApplication()
{
}

MibApplicationWindow* MibApplication::CreateAppWindow()
{
    return new MibApplicationWindow(0);
}

void MibApplication::DispatchLaunchSlot()
{
}

// Answer nonzero only after releasing memory: NewHandler then lets the allocation be tried again.
// The 0 given here makes it abort.
long MibApplication::MemoryError()
{
    return 0;
}

// 0 agrees to quitting; any other value keeps the program running.
long MibApplication::QueryExit()
{
    return 0;
}

// 0 means the option isn't known; any other value takes it out of the list of files.
long MibApplication::HandleCommandLineOption(const String&)
{
    return 0;
}

MibDocumentFrame* MibApplication::CreateDocumentFrame(MibObjectShell* pShell)
{
    return CreateMDIFrame(pShell, 0);
}

MibFileDialog* MibApplication::CreateDocFileDialog(uint32_t nBits, const MibObjectFactory& rFactory)
{
    // The slots are given as pairs of first and last id, each a range of one, with a 0 closing the
    // list.
    MibItemSet aSet(GetPool(), MIB_SID_FILE_FOLDER, MIB_SID_FILE_FOLDER, MIB_SID_FILE_FILTER, MIB_SID_FILE_FILTER,
                    MIB_SID_FILE_NAME, MIB_SID_FILE_NAME, 0);
    return new MibFileDialog(GetAppWindow(), nBits, rFactory, aSet);
}

ModalDialog* MibApplication::CreateNewDialog()
{
    return new MibNewFileDialog(GetAppWindow(), 3);
}

ErrCode MibApplication::DetectFilter(MibMedium& rMedium, const MibFilter** ppFilter, uint16_t nFlags)
{
    if (IsStreamError(rMedium.GetErrorCode()))
        return rMedium.GetErrorCode();
    if (ppFilter && *ppFilter && ((*ppFilter)->GetFlags() & nFlags))
        return ERRCODE_NONE;
    // Without a filter from the caller, the file's extension decides.
    rMedium.GetInStream();
    // Asked again after GetInStream, so a file that can't be opened is reported with its stream
    // error and not as an unknown format.
    if (IsStreamError(rMedium.GetErrorCode()))
        return rMedium.GetErrorCode();
    for (const MibObjectFactory* pFactory : aFactories)
        if (const MibFilter* pFilter = pFactory->GetFilterByExtension(rMedium.GetName(), MIBFILTER_IMPORT | MIBFILTER_OWN))
            if (pFilter->GetFlags() & nFlags)
            {
                if (ppFilter)
                    *ppFilter = pFilter;
                return ERRCODE_NONE;
            }
    return MIB_ERR_DETECT_UNKNOWN;
}

short MibApplication::ExecuteDocManager(Window*, const String&, uint16_t)
{
    return 0;
}

// The list holds plain pointers and deletes none of them, so a factory must stay alive until it is
// removed. Adding one twice has no effect.
void MibApplication::AddDocumentFactory(MibObjectFactory* pFactory)
{
    for (MibObjectFactory* p : aFactories)
        if (p == pFactory)
            return;
    aFactories.push_back(pFactory);
}

void MibApplication::RemoveDocumentFactory(MibObjectFactory* pFactory)
{
    for (auto it = aFactories.begin(); it != aFactories.end(); ++it)
        if (*it == pFactory)
        {
            aFactories.erase(it);
            return;
        }
}

// The factory with id 1 wins wherever it stands in the list; failing that, the one registered
// first. Null when none is registered.
const MibObjectFactory* MibApplication::GetDefaultFactory() const
{
    for (const MibObjectFactory* p : aFactories)
        if (p->GetFactoryId() == 1)
            return p;
    return aFactories.empty() ? nullptr : aFactories.front();
}

const MibFilter* MibApplication::GetFilter(const MibObjectFactory& rFactory, const String& rName) const
{
    return rFactory.GetFilter(rName);
}

MibObjectShell* MibApplication::GetActiveObjectShell() const
{
    return pActiveFrame ? pActiveFrame->GetObjectShell() : nullptr;
}

// The number is the position in the frame list and shifts when an earlier document closes: with 0,
// 1 and 2 open, closing 1 turns 2 into 1. Don't keep it across a close.
MibObjectShell* MibApplication::GetDocument(uint16_t n) const
{
    return n < aFrames.size() ? aFrames[n]->GetObjectShell() : nullptr;
}

// A null shell finds no frame, which ActivateDocument uses to ask for its fallback.
MibDocumentFrame* MibApplication::FindFrame(MibObjectShell* pShell) const
{
    for (const std::unique_ptr<MibDocumentFrame>& p : aFrames)
        if (pShell && p->GetObjectShell() == pShell)
            return p.get();
    return nullptr;
}

// A shell gets one frame at most: asking again returns the existing frame without activating it. A
// new frame fills the client area and becomes the active one.
MibDocumentFrame* MibApplication::CreateMDIFrame(MibObjectShell* pShell, uint16_t /*nFlags*/)
{
    if (!pShell || !pMainWindow)
        return nullptr;
    if (MibDocumentFrame* pFrame = FindFrame(pShell))
        return pFrame;
    aFrames.push_back(std::make_unique<MibDocumentFrame>(pMainWindow.get(), pShell));
    MibDocumentFrame* pFrame = aFrames.back().get();
    const Rectangle aArea = pMainWindow->GetClientArea();
    pFrame->SetPosSizePixel(aArea.TopLeft(), aArea.GetSize());
    ActivateDocument(pShell);
    return pFrame;
}

// A shell without a frame, null included, selects the last frame in the list; with no frames left
// nothing is active and the title is the bare application name. Calling it for the document
// already active is useful too, as focus and title are refreshed.
void MibApplication::ActivateDocument(MibObjectShell* pShell)
{
    MibDocumentFrame* pFrame = FindFrame(pShell);
    if (!pFrame && !aFrames.empty())
        pFrame = aFrames.back().get();
    if (pFrame != pActiveFrame)
    {
        if (pActiveFrame)
        {
            // The old document is deactivated and hidden before the pointer moves on, so two
            // documents are never active at once. This needs the old frame to be still alive.
            pActiveFrame->GetObjectShell()->Deactivate();
            pActiveFrame->Hide();
        }
        pActiveFrame = pFrame;
        if (pActiveFrame)
            pActiveFrame->GetObjectShell()->Activate();
    }
    if (pActiveFrame)
    {
        pActiveFrame->Show();
        if (pActiveFrame->GetView())
            pActiveFrame->GetView()->GrabFocus();
    }
    if (pMainWindow)
    {
        String aTitle = GetName();
        if (pActiveFrame)
            aTitle += String(" - ") + pActiveFrame->GetObjectShell()->GetTitle();
        pMainWindow->SetText(aTitle);
    }
    InvalidateState();
}

void MibApplication::DestroyFrame(MibDocumentFrame* pFrame)
{
    if (pFrame == pActiveFrame)
    {
        // Done while the frame still exists. If the pointer were left set, ActivateDocument below
        // would call into a destroyed frame.
        pFrame->GetObjectShell()->Deactivate();
        pActiveFrame = nullptr;
    }
    for (auto it = aFrames.begin(); it != aFrames.end(); ++it)
        if (it->get() == pFrame)
        {
            aFrames.erase(it);
            break;
        }
    // Only closing the active document picks a successor; closing one in the background leaves the
    // active one alone.
    if (!pActiveFrame)
        ActivateDocument(nullptr);
}

void MibApplication::ShowFileError(const String& rPath, ErrCode nError, bool bWriting)
{
    String aReason;
    const MibErrorHandler* pHandler = MibErrorHandler::GetCurrent();
    // Without a handler, or with a code it has no text for, the message falls back to the number,
    // for example "error 12".
    if (!pHandler || !pHandler->GetErrorText(nError, bWriting, aReason))
        aReason = String("error ") + String(uint32_t(nError));
    String aText = GetMibText(bWriting ? MIB_STR_ERR_SAVE : MIB_STR_ERR_OPEN, "$(FILE): $(ERR)");
    aText = ReplaceMark(aText, "$(FILE)", rPath);
    aText = ReplaceMark(aText, "$(ERR)", aReason);
    ErrorBox(GetAppWindow(), WB_OK, aText).Execute();
}

ErrCode MibApplication::OpenDocument(const String& rPath, const MibFilter* pGivenFilter)
{
    if (aFactories.empty())
    {
        ShowFileError(rPath, MIB_ERR_NO_FACTORY, false);
        return MIB_ERR_NO_FACTORY;
    }
    DirEntry aEntry(rPath);
    // Made absolute so that the name stored in the document still leads to the file if the working
    // directory changes.
    aEntry.ToAbs();
    const String aPath = aEntry.GetFull();
    MibMedium aMedium(aPath, STREAM_READ, pGivenFilter);
    const MibFilter* pFilter = pGivenFilter;
    ErrCode nError = DetectFilter(aMedium, &pFilter, 0);
    // The filter is dereferenced below, so a detection that reports no error but finds no filter
    // has to count as a failure.
    if (!nError && !pFilter)
        nError = MIB_ERR_DETECT_UNKNOWN;
    if (nError)
    {
        ShowFileError(aPath, nError, false);
        return nError;
    }
    aMedium.SetFilter(pFilter);
    // An error code left by detection would otherwise be reported as the reason if the load fails.
    aMedium.ResetError();
    std::unique_ptr<MibObjectShell> pShell(pFilter->GetFactory().CreateObject(MIB_OBJECT_CREATE_STANDARD));
    if (!pShell)
    {
        ShowFileError(aPath, MIB_ERR_NO_DOCUMENT, false);
        return MIB_ERR_NO_DOCUMENT;
    }
    if (!pShell->DoLoad(aMedium))
    {
        // The medium's error comes first, then the document's own; if neither gives a reason, the
        // file is taken to have a wrong format.
        nError = aMedium.GetErrorCode() ? aMedium.GetErrorCode() : pShell->GetError();
        if (!nError)
            nError = STREAM_ERROR_FORMAT;
        ShowFileError(aPath, nError, false);
        return nError;
    }
    pShell->SetFileName(aPath, pFilter);
    pShell->SetModified(false);
    MibObjectShell* pDoc = pShell.release();
    // The unique_ptr has let go, so the frame now has to hold the document. An override may answer
    // null although it made a frame, hence the second look in the list; deleting is right only
    // when no frame has it.
    if (!CreateDocumentFrame(pDoc) && !FindFrame(pDoc))
    {
        delete pDoc;
        return MIB_ERR_NO_DOCUMENT;
    }
    return ERRCODE_NONE;
}

MibObjectShell* MibApplication::NewDocument(const MibObjectFactory& rFactory)
{
    std::unique_ptr<MibObjectShell> pShell(rFactory.CreateObject(MIB_OBJECT_CREATE_STANDARD));
    if (!pShell || !pShell->InitNew())
    {
        // There is no path to name yet, so the message uses the text for untitled documents.
        ShowFileError(GetMibText(MIB_STR_UNTITLED, "Untitled"), MIB_ERR_NO_DOCUMENT, false);
        return nullptr;
    }
    MibObjectShell* pDoc = pShell.release();
    if (!CreateDocumentFrame(pDoc) && !FindFrame(pDoc))
    {
        delete pDoc;
        return nullptr;
    }
    return pDoc;
}

// False covers a cancelled dialog as well as a failed write; CloseDocument treats both as a reason
// to keep the document open.
bool MibApplication::SaveDocument(MibObjectShell& rShell, bool bAskName)
{
    const MibObjectFactory* pFactory = rShell.GetObjectFactory();
    if (!pFactory)
        pFactory = GetDefaultFactory();
    const MibFilter* pFilter = rShell.GetFilter();
    String aPath = rShell.GetFileName();
    // A known path isn't enough: a document read through a filter that can't export has to be
    // given a new name and format.
    if (bAskName || !aPath.Len() || !pFilter || !pFilter->CanExport())
    {
        if (!pFactory)
            return false;
        std::unique_ptr<MibFileDialog> pDialog(CreateDocFileDialog(MIBFILEDLG_SAVE, *pFactory));
        if (!pDialog)
            return false;
        if (aPath.Len())
        {
            DirEntry aEntry(aPath);
            pDialog->SetFolder(aEntry.GetPath());
            pDialog->GetNameEdit().SetText(aEntry.GetBase());
        }
        if (pFilter && pFilter->CanExport())
            pDialog->SetCurFilter(pFilter->GetName());
        if (pDialog->Execute() != 1)
            return false;
        aPath = pDialog->GetPath();
        pFilter = pFactory->GetFilter(pDialog->GetCurFilter());
        if (!pFilter)
            return false;
    }
    return SaveDocumentAs(rShell, aPath, *pFilter);
}

bool MibApplication::SaveDocumentAs(MibObjectShell& rShell, const String& rPath, const MibFilter& rFilter)
{
    // The new file is written beside the old one and takes its place only once it is whole; a
    // link stays a link, and the file keeps its mode and owner.
    FileReplacer aReplacer(rPath);
    ErrCode nError = aReplacer.Begin();
    bool bDone = nError == ERRCODE_NONE;
    if (bDone)
    {
        // The medium lives in this block so that it is destroyed, and done with the temporary
        // file, before the replacer puts that file in place.
        MibMedium aMedium(aReplacer.GetTempName(), STREAM_WRITE | STREAM_TRUNC, &rFilter);
        // The medium is committed only if the document wrote itself completely.
        bDone = rShell.DoSaveAs(aMedium) && aMedium.Commit();
        nError = aMedium.GetErrorCode() ? aMedium.GetErrorCode() : rShell.GetError();
    }
    if (bDone)
    {
        nError = aReplacer.Commit();
        bDone = nError == ERRCODE_NONE;
    }
    if (!bDone)
    {
        // Name, filter and modified flag are left untouched on this path, so the document still
        // counts as unsaved.
        aReplacer.Discard();
        ShowFileError(rPath, nError ? nError : STREAM_ERROR_WRITE, true);
        return false;
    }
    rShell.SetFileName(rPath, &rFilter);
    rShell.SetModified(false);
    // The title shows the document's name, which may just have changed; activating it again
    // rewrites the title.
    if (&rShell == GetActiveObjectShell())
        ActivateDocument(&rShell);
    return true;
}

// True means the document is no longer open, which includes one that had no frame to begin with.
bool MibApplication::CloseDocument(MibObjectShell& rShell)
{
    MibDocumentFrame* pFrame = FindFrame(&rShell);
    if (!pFrame)
        return true;
    if (rShell.IsModified())
    {
        QueryBox aQuery(GetAppWindow(), WB_YES_NO_CANCEL | WB_DEF_YES,
                        ReplaceMark(GetMibText(MIB_STR_QUERY_SAVE, "$(FILE) was changed. Save the changes?"), "$(FILE)",
                                rShell.GetTitle()));
        const short nAnswer = aQuery.Execute();
        // Yes closes only if the save succeeds: cancelling the file dialog that follows also keeps
        // the document open. No falls through and drops the changes.
        if (nAnswer == RET_CANCEL || (nAnswer == RET_YES && !SaveDocument(rShell, false)))
            return false;
    }
    DestroyFrame(pFrame);
    return true;
}

bool MibApplication::CloseAllDocuments()
{
    // Each successful close removes a frame, so the loop ends. The first refusal stops it, and
    // documents closed before that stay closed.
    while (!aFrames.empty())
        if (!CloseDocument(*aFrames.back()->GetObjectShell()))
            return false;
    return true;
}

// Safe to call often, as it only starts the timer; the query itself waits for the event loop.
void MibApplication::InvalidateState()
{
    if (bInMain)
        aStateTimer.Start();
}

void MibApplication::UpdateState()
{
    for (const std::unique_ptr<MibStatusBarControl>& p : aStatusControls)
    {
        std::unique_ptr<MibPoolItem> pItem;
        // The dispatcher may hand back an item with the state. It belongs to this pass of the
        // loop, and the control gets it only for the length of the call.
        const MibItemState eState = aDispatcher.QueryState(p->GetId(), &pItem);
        p->StateChanged(eState, pItem.get());
    }
    if (pMainWindow)
        pMainWindow->UpdateObjectBarStates();
}

void MibApplication::UpdateTimeAndDate()
{
    if (!pStatusBar)
        return;
    const International& rIntl = GetAppInternational();
    pStatusBar->SetItemText(MIB_SID_STATUS_TIME, rIntl.GetTime(Time(), true, false));
    pStatusBar->SetItemText(MIB_SID_STATUS_DATE, rIntl.GetDate(Date()));
}

void MibApplication::BuildObjectBars()
{
    std::vector<const MibObjectBarInfo*> aBars;
    // Goes from the application's own interface up through its parents. The stable sort keeps that
    // order for equal positions: own bar at 2, parent bars at 1 and 2 give parent 1, own 2, parent
    // 2.
    for (const MibInterface* pIface = GetInterface(); pIface; pIface = pIface->GetParent())
        if (pIface->IsObjectBarVisible())
            for (const MibObjectBarInfo& rBar : pIface->GetObjectBars())
                aBars.push_back(&rBar);
    std::stable_sort(aBars.begin(), aBars.end(),
                     [](const MibObjectBarInfo* a, const MibObjectBarInfo* b) { return a->nPos < b->nPos; });
    std::vector<uint16_t> aSlots;
    std::vector<String> aTexts;
    for (const MibObjectBarInfo* pBar : aBars)
    {
        ResMgr* pMgr = pBar->pResMgr ? pBar->pResMgr : Resource::GetResManager();
        if (!pMgr->IsAvailable("menu", pBar->nResId))
            continue;
        PopupMenu aItems(ResId(pBar->nResId, pMgr));
        for (uint16_t n = 0; n < aItems.GetItemCount(); ++n)
            if (const uint16_t nSlot = aItems.GetItemId(n))
            {
                // Items with id 0 can't be dispatched and are left out. Slots and texts are filled
                // together, so the same index belongs to the same button.
                aSlots.push_back(nSlot);
                aTexts.push_back(aItems.GetItemText(nSlot));
            }
    }
    if (!aSlots.empty())
        pMainWindow->ShowObjectBars(aSlots, aTexts);
}

IMPLEMENT_LINK(MibApplication, StateHdl, Timer*, /*pTimer*/)
{
    UpdateState();
    return 0;
}

// Only queues the paths and returns before any file is opened; several calls before the timer
// fires add up to one batch.
void MibApplication::OpenDocumentsLater(const std::vector<String>& rPaths)
{
    aToOpen.insert(aToOpen.end(), rPaths.begin(), rPaths.end());
    if (!aToOpen.empty())
        aOpenTimer.Start();
}

IMPLEMENT_LINK(MibApplication, OpenLaterHdl, Timer*, /*pTimer*/)
{
    std::vector<String> aNow;
    // The queue is emptied before the first file is opened. An error box runs its own event loop,
    // in which more paths can be queued; they go to the fresh list and don't disturb this
    // iteration.
    aNow.swap(aToOpen);
    for (const String& rPath : aNow)
        OpenDocument(rPath);
    return 0;
}

IMPLEMENT_LINK(MibApplication, ClockHdl, Timer*, /*pTimer*/)
{
    UpdateTimeAndDate();
    // States can change without the program's doing (another program fills the clipboard).
    UpdateState();
    return 0;
}
