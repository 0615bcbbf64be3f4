/*
 * Slots are looked up by id or by name from an interface up through its parents, so an entry in a
 * derived table hides a parent's entry with the same key. An interface also gathers its object
 * bars and reads whether they show. A request keeps its own copy of the items it is given, so the
 * caller's set may go away before the slot runs. The base shell answers its virtual queries with
 * null or an empty id until a derived class overrides them.
 */
#include <mib/shell.hxx>

#include <cstring>
#include <tulk/config.hxx>

// A null table forces the count to 0 whatever nCount says, so the lookups never index it. The
// name, parent, library and table are not copied and must outlive the interface.
MibInterface::MibInterface(const char* pIfaceName, const ResId& rNameResId, uint16_t nIfaceId, const MibInterface* pParentIface,
                           const MibTypeLibImpl& rLib, MibSlot* pSlotTable, uint16_t nCount)
    : pName(pIfaceName), nNameResId(rNameResId.GetId()), nId(nIfaceId), pParent(pParentIface), rTypeLib(rLib),
      pSlots(pSlotTable), nSlotCount(pSlotTable ? nCount : 0)
{
}

const MibSlot* MibInterface::GetSlot(uint16_t nSlotId) const
{
    for (const MibInterface* p = this; p; p = p->pParent)
        for (uint16_t n = 0; n < p->nSlotCount; ++n)
            if (p->pSlots[n].nSlotId == nSlotId)
                return &p->pSlots[n];
    return nullptr;
}

// Names must match exactly, case included; slots without a name are skipped because strcmp needs a
// string.
const MibSlot* MibInterface::GetSlot(const String& rName) const
{
    for (const MibInterface* p = this; p; p = p->pParent)
        for (uint16_t n = 0; n < p->nSlotCount; ++n)
            if (p->pSlots[n].pName && std::strcmp(p->pSlots[n].pName, rName.GetStr()) == 0)
                return &p->pSlots[n];
    return nullptr;
}

void MibInterface::RegisterObjectBar(uint16_t nPos, const ResId& rResId, const String* pBarName)
{
    MibObjectBarInfo aInfo;
    aInfo.nPos = nPos;
    aInfo.nResId = rResId.GetId();
    aInfo.pResMgr = rResId.GetResMgr();
    if (pBarName)
        aInfo.aName = *pBarName;
    // Bars stay in call order, neither sorted by nPos nor checked for duplicates.
    aObjectBars.push_back(aInfo);
}

void MibInterface::LoadConfig()
{
    Config aConfig;
    aConfig.SetGroup(String(pName));
    bObjectBarVisible = !aConfig.ReadKey(String("ObjectBars"), String("1")).Equals(String("0"));
}

MibRequest::MibRequest(uint16_t nSlotId, uint8_t nArgument, uint16_t nCallMode, const MibItemSet* pItems)
    : nSlot(nSlotId), nArg(nArgument), nMode(nCallMode), pArgs(pItems ? std::make_unique<MibItemSet>(*pItems) : nullptr)
{
}

MibRequest::MibRequest(const MibRequest& r)
    : nSlot(r.nSlot), nArg(r.nArg), nMode(r.nMode), pArgs(r.pArgs ? std::make_unique<MibItemSet>(*r.pArgs) : nullptr),
      pReturn(r.pReturn ? r.pReturn->Clone() : nullptr), bDone(r.bDone)
{
}

MibShell::MibShell() = default;
MibShell::~MibShell() = default;

QelGlobalName MibShell::GetInterfaceClassId() const
{
    return QelGlobalName();
}

const MibInterface* MibShell::GetInterface() const
{
    return nullptr;
}

StatusBar* MibShell::CreateStatusBar()
{
    return nullptr;
}

void MibShell::EmptyExecStub(MibShell*, MibRequest&)
{
}

void MibShell::EmptyStateStub(MibShell*, MibItemSet&)
{
}
