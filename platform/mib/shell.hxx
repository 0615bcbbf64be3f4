#ifndef MIB_SHELL_HXX
#define MIB_SHELL_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <mib/item.hxx>
#include <qel/ipc/globname.hxx>
#include <qel/resmgr.hxx>
#include <tulk/string.hxx>

class MibShell;
class MibRequest;
class StatusBar;

typedef void (*MibExecFunc)(MibShell* pShell, MibRequest& rReq);
typedef void (*MibStateFunc)(MibShell* pShell, MibItemSet& rSet);

// A formal argument of a slot: its type, its name and the slot id its item carries.
struct MibFormalArgument
{
    const MibType* pType;
    const char* pName;
    uint16_t nSlotId;
};

// A slot: a command or state of a shell, as the interface's table lists it. Entries of one
// table form a ring through pNextSlot.
struct MibSlot
{
    uint16_t nSlotId;
    uint16_t nGroupId;
    uint32_t nFlags;          // the framework's flag bits; kept and answered, not interpreted
    uint16_t nMasterSlotId;   // 0xFFFF: none
    uint16_t nValue;
    MibExecFunc fnExec;
    MibStateFunc fnState;
    const MibType* pType;
    const char* pName;
    const char* pMethodName;
    const MibSlot* pLinkedSlot;
    const MibSlot* pNextSlot;
    const MibFormalArgument* pFirstArgDef;
    uint16_t nArgDefCount;
};

// The type library of an interface, as macros know it.
struct MibTypeLibImpl
{
    const char* pLibId;
    const char* pFileName;
    uint16_t nVersion;
    const char* pInterfaceId;
};

// An object bar that an interface asks for: a row of command buttons built from a menu
// resource whose item ids are slot ids. Bars of the active shells show under the menu of the
// application window, in the order of their positions.
struct MibObjectBarInfo
{
    uint16_t nPos = 0;
    uint16_t nResId = 0;
    ResMgr* pResMgr = nullptr;
    String aName;
};

// The slots of a shell class, with the interface of its base class as parent: a slot not
// found here is looked for in the parent.
class MibInterface
{
public:
    MibInterface(const char* pName, const ResId& rNameResId, uint16_t nId, const MibInterface* pParent,
                 const MibTypeLibImpl& rTypeLib, MibSlot* pSlots, uint16_t nSlotCount);
    MibInterface(const MibInterface&) = delete;
    MibInterface& operator=(const MibInterface&) = delete;

    const char* GetName() const { return pName; }
    uint16_t GetNameResId() const { return nNameResId; }
    uint16_t GetId() const { return nId; }
    const MibInterface* GetParent() const { return pParent; }
    const MibTypeLibImpl& GetTypeLib() const { return rTypeLib; }
    uint16_t GetSlotCount() const { return nSlotCount; }
    const MibSlot* GetSlotByPos(uint16_t n) const { return n < nSlotCount ? &pSlots[n] : nullptr; }
    // This interface's slot, else its parent's; null when neither has it.
    const MibSlot* GetSlot(uint16_t nSlotId) const;
    const MibSlot* GetSlot(const String& rName) const;

    void RegisterObjectBar(uint16_t nPos, const ResId& rResId, const String* pName);
    const std::vector<MibObjectBarInfo>& GetObjectBars() const { return aObjectBars; }
    // Reads the user's settings of the interface: whether its object bars show (group named
    // after the interface, key "ObjectBars", "0" hides them; shown by default).
    void LoadConfig();
    bool IsObjectBarVisible() const { return bObjectBarVisible; }

private:
    const char* pName;
    uint16_t nNameResId;
    uint16_t nId;
    const MibInterface* pParent;
    const MibTypeLibImpl& rTypeLib;
    MibSlot* pSlots;
    uint16_t nSlotCount;
    std::vector<MibObjectBarInfo> aObjectBars;
    bool bObjectBarVisible = true;
};

// How the dispatcher runs a slot.
constexpr uint16_t MIB_CALLMODE_SYNCHRON = 1;   // now, before Execute returns
constexpr uint16_t MIB_CALLMODE_ASYNCHRON = 2;  // from the event loop, once it runs again

// A slot being executed: its id, the 8-bit argument and the items given with it.
class MibRequest
{
public:
    MibRequest(uint16_t nSlotId, uint8_t nArgument, uint16_t nCallMode, const MibItemSet* pArgs);
    MibRequest(const MibRequest& r);
    MibRequest& operator=(const MibRequest&) = delete;

    uint16_t GetSlot() const { return nSlot; }
    uint8_t GetArgument() const { return nArg; }
    uint16_t GetCallMode() const { return nMode; }
    // Null when the request came without items.
    const MibItemSet* GetArgs() const { return pArgs.get(); }
    // What the slot answered, if anything.
    void SetReturnValue(const MibPoolItem& rItem) { pReturn = rItem.Clone(); }
    const MibPoolItem* GetReturnValue() const { return pReturn.get(); }
    void Done() { bDone = true; }
    bool IsDone() const { return bDone; }

private:
    uint16_t nSlot;
    uint8_t nArg;
    uint16_t nMode;
    std::unique_ptr<MibItemSet> pArgs;
    std::unique_ptr<MibPoolItem> pReturn;
    bool bDone = false;
};

// Something that has slots: the application, a document. Its interface says which.
class MibShell
{
public:
    MibShell();
    virtual ~MibShell();
    MibShell(const MibShell&) = delete;
    MibShell& operator=(const MibShell&) = delete;

    void SetName(const String& rName) { aName = rName; }
    const String& GetName() const { return aName; }
    MibItemPool& GetPool() { return aPool; }

    virtual QelGlobalName GetInterfaceClassId() const;
    virtual const MibInterface* GetInterface() const;
    // The status bar of the application window; the application's shell is asked once, when
    // the window is made. The default makes none.
    virtual StatusBar* CreateStatusBar();

    // An execute function that does nothing, for slots that only have a state.
    static void EmptyExecStub(MibShell* pShell, MibRequest& rReq);
    static void EmptyStateStub(MibShell* pShell, MibItemSet& rSet);

private:
    String aName;
    MibItemPool aPool;
};

#endif
