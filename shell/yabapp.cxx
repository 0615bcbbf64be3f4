/*
 * Runs the image program from start to exit and answers its application-level commands. Main sets
 * up resources and module data around the framework's run; InitApplication registers the
 * interface, the controls, the document factory and the image core. Commands arrive through the
 * slot table, whose static stubs pass them to ExecAppSlot and GetAppSlotState. DetectFilter picks
 * the import filter for a medium, or leaves the choice to the framework. The module data must
 * exist before the document factory is asked for, and must outlive the image core.
 */
#include "yabapp.hxx"

#include "moddata.hxx"
#include "yabappwin.hxx"
#include "yabdll.hxx"
#include "yabfiledlg.hxx"

#include <dek/dek.hxx>
#include <mib/filedlg.hxx>
#include <pom/grfdesc.hxx>
#include <pom/grfilter.hxx>
#include <qel/graphic.hxx>
#include <qel/status.hxx>
#include <tulk/datetime.hxx>
#include <yab/yabdoc.hxx>

#include "yabclip.hxx"

#include <memory>

// Static initialisation runs in the order of the definitions: the type records first, then
// the application object, then the empty string.
MibType aMibStringItem_Impl = { MibStringItem::CreateType, 0 };
MibType aMibBoolItem_Impl = { MibBoolItem::CreateType, 0 };
MibType aMibVoidItem_Impl = { MibVoidItem::CreateType, 0 };
MibType aMibEnumItem_Impl = { MibEnumItem::CreateType, 0 };
MibType aDekZoomItem_Impl = { DekZoomItem::CreateType, 0 };
YabApp aYabApp;
String aEmptyStr;

MibTypeLibImpl YabAppTypeLib = { "5DEC46A0-2BE1-101C-a2e4-00001b4c5ce7", "yabslots.tlb", 1,
                                 "5DEC46A1-2BE1-101C-a2e4-00001b4c5ce7" };

namespace
{
const MibFormalArgument aConfigureEventArgs[1] = { { &aMibStringItem_Impl, "FileName", 5927 } };
}

// The next-pointers form a ring: each entry points to the one after it and the last back to the
// first. A new slot means changing the array size here and in yabapp.hxx, the count in
// RegisterAppInterface and the pointer of the entry before it together.
MibSlot YabAppSlots[8] = {
    { 5712, 32704, 0x00203412, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibBoolItem_Impl,
      ".Paste", ".Paste", nullptr, &YabAppSlots[1], nullptr, 0 },
    { 5820, 32701, 0x00203411, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibBoolItem_Impl,
      ".StartApplication", ".StartApplication", nullptr, &YabAppSlots[2], nullptr, 0 },
    { 5926, 32706, 0x00304421, 0xFFFF, 0, MibShell::EmptyExecStub, YabApp::GetAppSlotStateStub, &aMibVoidItem_Impl,
      ".ConfigureEvent", ".ConfigureEvent", nullptr, &YabAppSlots[3], aConfigureEventArgs, 1 },
    { 10331, 32702, 0x00203412, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibBoolItem_Impl,
      ".TwainSelect", ".TwainSelect", nullptr, &YabAppSlots[4], nullptr, 0 },
    { 10332, 32702, 0x00203412, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibBoolItem_Impl,
      ".TwainTransfer", ".TwainTransfer", nullptr, &YabAppSlots[5], nullptr, 0 },
    { 30068, 32719, 0x00203411, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibEnumItem_Impl,
      ".ToolbarEffect", ".ToolbarEffect", nullptr, &YabAppSlots[6], nullptr, 0 },
    { 30069, 32719, 0x00203411, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibEnumItem_Impl,
      ".ToolbarColor", ".ToolbarColor", nullptr, &YabAppSlots[7], nullptr, 0 },
    { 30070, 32719, 0x00203411, 0xFFFF, 0, YabApp::ExecAppSlotStub, YabApp::GetAppSlotStateStub, &aMibEnumItem_Impl,
      ".ToolbarPicture", ".ToolbarPicture", nullptr, &YabAppSlots[0], nullptr, 0 },
};

YabApp::YabApp() : MibApplication("VelkImage")
{
}

YabApp::~YabApp() = default;

void YabApp::Main(int nArgc, char** ppArgv)
{
    SetAppName(String("vimage3"));
    MibShell::SetName(String("VelkImage"));
    ResMgr* pResMgr = CreateResManager(String("yab"));
    Resource::SetResManager(pResMgr);
    auto pDialogDll = std::make_unique<DekDialogDll>();
    // Needed before the run starts: the constructor puts the object in the application's data
    // slot, and ClassFactory answers null while that slot is empty, so no document factory would
    // be registered.
    auto pModuleData = std::make_unique<YabModuleData>();

    MibApplication::Main(nArgc, ppArgv);

    // Resource must let go of the manager before it is deleted, or it would keep a dangling
    // pointer.
    Resource::SetResManager(nullptr);
    delete pResMgr;
    // The core's DeInitYabDll runs in here, while the module data that the core reads still
    // exists; pModuleData may only go afterwards.
    FreeYabLibrary();
    pModuleData.reset();
    pDialogDll.reset();
}

void YabApp::InitApplication()
{
    pErrorHandler = new DekErrorHandler;
    RegisterAppInterface();
    DekZoomStatusBarControl::RegisterControl(10000);
    DekModifyControl::RegisterControl(30093);
    RegisterYabFactory(1);
    // The result is not looked at: start-up goes on without the core, and the functions that
    // create documents then return null.
    LoadYabLibrary();
    // This is the factory RegisterYabFactory has just set up, since the module data keeps one for
    // the run; it is null only when there is no module data.
    if (MibObjectFactory* pFactory = YabDrawDocShell::ClassFactory())
        pFactory->Register();
    IntroSlide();
}

void YabApp::ExitApplication()
{
    // Pairs with the new in InitApplication. Clearing the pointer makes a second call harmless, as
    // deleting null does nothing.
    delete pErrorHandler;
    pErrorHandler = nullptr;
}

void YabApp::RegisterAppInterface()
{
    MibInterface* pInterface = new MibInterface("YabApp", ResId(20511), YAB_APP_INTERFACE_ID,
                                                MibApplication::GetStaticInterface(), YabAppTypeLib, YabAppSlots, 8);
    MibApplication::Get()->SetInterfaceByIdImpl(YAB_APP_INTERFACE_ID, pInterface);
    pInterface->RegisterObjectBar(0x9002, ResId(30019), nullptr);
    pInterface->LoadConfig();
}

MibApplicationWindow* YabApp::CreateAppWindow()
{
    return new YabAppWindow(0);
}

void YabApp::DispatchLaunchSlot()
{
    // The slot comes back through ExecAppSlot, whose YAB_SID_STARTAPP case runs the open-document
    // slot.
    GetDispatcher()->Execute(YAB_SID_STARTAPP, 0, MIB_CALLMODE_ASYNCHRON, nullptr);
}

long YabApp::QueryExit()
{
    return 0;
}

long YabApp::HandleCommandLineOption(const String&)
{
    return 0;
}

MibDocumentFrame* YabApp::CreateDocumentFrame(MibObjectShell* pShell)
{
    return CreateMDIFrame(pShell, 0);
}

ModalDialog* YabApp::CreateNewDialog()
{
    return new MibNewFileDialog(Application::GetAppWindow(), 3);
}

QelGlobalName YabApp::GetInterfaceClassId() const
{
    QelGlobalName aId;
    aId.MakeId(String(YabAppTypeLib.pInterfaceId));
    return aId;
}

const MibInterface* YabApp::GetInterface() const
{
    const MibInterface* pInterface = GetInterfaceById(YAB_APP_INTERFACE_ID);
    return pInterface ? pInterface : MibApplication::GetInterface();
}

StatusBar* YabApp::CreateStatusBar()
{
    StatusBar* pBar = new StatusBar(GetAppWindow(), 5);
    // Each field is as wide as its sample text measured on the bar, so "9999%" leaves room for
    // four digits and the sign.
    auto Width = [pBar](const String& rText) { return uint32_t(pBar->GetTextSize(rText, 0, 0xFFFF).Width()); };
    const uint32_t nSizeWidth = Width(String(" 00000 x 00000 Pixel"));
    const International& rIntl = GetAppInternational();
    pBar->InsertItem(30082, nSizeWidth, 10, 5, 0xFFFF);
    pBar->InsertItem(30085, nSizeWidth, 10, 5, 0xFFFF);
    pBar->InsertItem(30083, Width(String(" 00 Bit")), 10, 5, 0xFFFF);
    pBar->InsertItem(30084, Width(String(" 00000 KB")), 10, 5, 0xFFFF);
    pBar->InsertItem(10000, Width(String("9999%")), 10, 5, 0xFFFF);
    pBar->InsertItem(30093, Width(String(" * ")), 10, 5, 0xFFFF);
    // Time and date have no fixed sample: the current value is formatted with the application's
    // international settings, and the width of "::" is added as spare room.
    pBar->InsertItem(5311, Width(String("::")) + Width(rIntl.GetTime(Time(), true, false)), 10, 5, 0xFFFF);
    pBar->InsertItem(5312, Width(String("::")) + Width(rIntl.GetDate(Date())), 10, 5, 0xFFFF);
    return pBar;
}

void YabApp::ExecAppSlotStub(MibShell* pShell, MibRequest& rReq)
{
    // The cast holds because the table with these stubs is registered for the YabApp interface.
    static_cast<YabApp*>(pShell)->ExecAppSlot(rReq);
}

void YabApp::GetAppSlotStateStub(MibShell* pShell, MibItemSet& rSet)
{
    static_cast<YabApp*>(pShell)->GetAppSlotState(rSet);
}

void YabApp::ExecAppSlot(MibRequest& rReq)
{
    switch (rReq.GetSlot())
    {
    case YAB_SID_PASTE:
    {
        // Run synchronously so that the activation is over before the active shell is asked for on
        // the next line.
        GetDispatcher()->Execute(MIB_SID_ACTIVATEDOC, 0, MIB_CALLMODE_SYNCHRON, nullptr);
        MibObjectShell* pShell = GetActiveObjectShell();
        if (!pShell)
            break;
        Bitmap aBitmap;
        PasteFromClipboard(aBitmap);
        // Nothing pasted must not wipe the document's picture.
        if (!aBitmap.IsEmpty())
            DoReplacement(pShell, aBitmap);
        break;
    }
    case YAB_SID_STARTAPP:
        GetDispatcher()->Execute(MIB_SID_OPENDOC, 0, MIB_CALLMODE_SYNCHRON, nullptr);
        break;
    default:
        break;
    }
}

void YabApp::GetAppSlotState(MibItemSet& rSet)
{
    if (!ClipboardHasBitmap())
        rSet.DisableItem(YAB_SID_PASTE);
    rSet.DisableItem(YAB_SID_CONFIGUREEVENT);
}

ErrCode YabApp::DetectFilter(MibMedium& rMedium, const MibFilter** ppFilter, uint16_t /*nFlags*/)
{
    int32_t nResult = 0;
    const int32_t nError = int32_t(rMedium.GetErrorCode());
    // Only a non-negative code with one of the low 30 bits set counts as an error: 0x00000001
    // gives -1, while 0x80000001 is negative as an int32_t and 0x40000000 has no low bits set, so
    // both leave nResult at 0.
    if (nError >= 0 && (nError & 0x3FFFFFFF))
        nResult = -1;
    const MibObjectFactory* pFactory = GetDefaultFactory();
    bool bToFramework = false;
    if (rMedium.IsStorage())
    {
        // A storage is the program's own document when it holds a stream, not a sub-storage, named
        // VelkImageDocument. For other storages *ppFilter keeps the caller's value.
        QelStorage* pStorage = rMedium.GetStorage();
        if (!pStorage)
            bToFramework = true;
        else if (pStorage->IsContained(String("VelkImageDocument")) && pStorage->IsStream(String("VelkImageDocument")))
            *ppFilter = pFactory ? GetFilter(*pFactory, String("VelkImage 3.0")) : nullptr;
    }
    else
    {
        QelStream* pStream = rMedium.GetInStream();
        if (!pStream)
            bToFramework = true;
        else
        {
            // The type is detected from the stream, turned into an import format number, then into
            // a name, and that name is looked up among the factory's filters.
            GraphicDescriptor aDescriptor(*pStream);
            if (aDescriptor.Detect(false))
            {
                GraphicFilter& rFilter = GetGrfFilter();
                const uint16_t nFormat = GraphicDescriptor::GetImportFormatNumber(
                    aDescriptor.GetFileFormat(), rFilter.GetConfigPath().GetFull(FSYS_STYLE_HOST, false, 0xFFF9));
                const String aName = rFilter.GetImportFormatName(nFormat);
                *ppFilter = pFactory ? GetFilter(*pFactory, aName) : nullptr;
            }
            else
                *ppFilter = nullptr;
        }
    }
    // Even a filter found above counts only when the medium has no error; otherwise the framework
    // decides, with 0xFFFF in place of the caller's flags.
    if (!bToFramework && nResult == 0 && *ppFilter)
        return ERRCODE_NONE;
    return MibApplication::DetectFilter(rMedium, ppFilter, 0xFFFF);
}
