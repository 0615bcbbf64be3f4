/*
 * Declares the application object, which the framework drives through the overridden virtual
 * methods and through the slot table's static stubs. The object and the tables are globals defined
 * in yabapp.cxx, so the slot ids and the array size given here must agree with that table.
 */
#ifndef SHELL_YABAPP_HXX
#define SHELL_YABAPP_HXX

#include <mib/app.hxx>
#include <mib/item.hxx>
#include <mib/shell.hxx>

class DekErrorHandler;

// The image program's application object.
class YabApp : public MibApplication
{
public:
    YabApp();
    ~YabApp() override;

    void Main(int nArgc, char** ppArgv) override;
    void InitApplication() override;
    void ExitApplication() override;
    MibApplicationWindow* CreateAppWindow() override;
    void DispatchLaunchSlot() override;
    long QueryExit() override;
    long HandleCommandLineOption(const String& rArg) override;
    MibDocumentFrame* CreateDocumentFrame(MibObjectShell* pShell) override;
    // Defined in yabfiledlg.cxx, next to the dialog it creates.
    MibFileDialog* CreateDocFileDialog(uint32_t nBits, const MibObjectFactory& rFactory) override;
    ModalDialog* CreateNewDialog() override;
    ErrCode DetectFilter(MibMedium& rMedium, const MibFilter** ppFilter, uint16_t nFlags) override;

    QelGlobalName GetInterfaceClassId() const override;
    const MibInterface* GetInterface() const override;
    StatusBar* CreateStatusBar() override;

    void ExecAppSlot(MibRequest& rReq);
    void GetAppSlotState(MibItemSet& rSet);
    // Static because the slot table holds plain function pointers; the stubs cast pShell to YabApp
    // and call the member they are named after.
    static void ExecAppSlotStub(MibShell* pShell, MibRequest& rReq);
    static void GetAppSlotStateStub(MibShell* pShell, MibItemSet& rSet);

    // Registers the application interface (id 26) and its object bar.
    void RegisterAppInterface();

private:
    // Owned: made in InitApplication, deleted and cleared in ExitApplication, null outside that
    // span.
    DekErrorHandler* pErrorHandler = nullptr;
};

constexpr uint16_t YAB_APP_INTERFACE_ID = 26;
constexpr uint16_t YAB_SID_PASTE = 5712;
constexpr uint16_t YAB_SID_STARTAPP = 5820;
constexpr uint16_t YAB_SID_CONFIGUREEVENT = 5926;

extern MibType aMibStringItem_Impl;
extern MibType aMibBoolItem_Impl;
extern MibType aMibVoidItem_Impl;
extern MibType aMibEnumItem_Impl;
extern MibType aDekZoomItem_Impl;
extern YabApp aYabApp;
extern String aEmptyStr;
extern MibTypeLibImpl YabAppTypeLib;
extern MibSlot YabAppSlots[8];

#endif
