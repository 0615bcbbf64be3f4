/*
 * Finds the shell that has a slot, asks for the slot's state and runs it. Execute either runs a
 * request at once or queues it for a timer; both ways end in Run, which looks the slot up and
 * checks its state at that moment.
 */
#include <mib/dispatch.hxx>

#include <mib/app.hxx>
#include <mib/objsh.hxx>

namespace
{
constexpr size_t EXECUTED_KEPT = 64;
}

MibDispatcher::MibDispatcher(MibApplication& rApplication) : rApp(rApplication)
{
    aPostTimer.SetTimeout(0);
    aPostTimer.SetTimeoutHdl(LINK(this, MibDispatcher, PostedHdl));
}

MibDispatcher::~MibDispatcher() = default;

// Built anew on each call because the active document can change in between. FindSlot takes the
// first match, so a document's slot hides one of the same id in the application.
std::vector<MibShell*> MibDispatcher::GetShellStack() const
{
    std::vector<MibShell*> aStack;
    if (MibObjectShell* pDoc = rApp.GetActiveObjectShell())
        aStack.push_back(pDoc);
    aStack.push_back(&rApp);
    return aStack;
}

bool MibDispatcher::FindSlot(uint16_t nSlot, MibShell*& rShell, const MibSlot*& rSlot) const
{
    for (MibShell* pShell : GetShellStack())
    {
        const MibInterface* pIface = pShell->GetInterface();
        const MibSlot* pSlot = pIface ? pIface->GetSlot(nSlot) : nullptr;
        if (pSlot)
        {
            rShell = pShell;
            rSlot = pSlot;
            return true;
        }
    }
    return false;
}

// A slot that no shell has counts as Disabled. *pItem is written only when the state is Set and
// otherwise keeps its old value; it gets a clone because aSet ends with this call.
MibItemState MibDispatcher::QueryState(uint16_t nSlot, std::unique_ptr<MibPoolItem>* pItem)
{
    MibShell* pShell = nullptr;
    const MibSlot* pSlot = nullptr;
    if (!FindSlot(nSlot, pShell, pSlot))
        return MibItemState::Disabled;
    MibItemSet aSet(pShell->GetPool(), nSlot, nSlot, 0);
    if (pSlot->fnState)
        pSlot->fnState(pShell, aSet);
    const MibItemState eState = aSet.GetItemState(nSlot);
    if (pItem && eState == MibItemState::Set && aSet.GetItem(nSlot))
        *pItem = aSet.GetItem(nSlot)->Clone();
    return eState;
}

bool MibDispatcher::Run(const MibRequest& rReq)
{
    MibShell* pShell = nullptr;
    const MibSlot* pSlot = nullptr;
    if (!FindSlot(rReq.GetSlot(), pShell, pSlot) || QueryState(rReq.GetSlot()) == MibItemState::Disabled)
        return false;
    // Recorded before the handler runs, so a slot that the handler executes synchronously comes
    // after this one in the list. The 65th entry pushes out the oldest.
    aExecuted.push_back(rReq.GetSlot());
    if (aExecuted.size() > EXECUTED_KEPT)
        aExecuted.pop_front();
    MibRequest aReq(rReq);
    if (pSlot->fnExec)
        pSlot->fnExec(pShell, aReq);
    // Comes after the handler, which may have changed slot states. pShell is not used any more
    // here, as the slot may have closed that document.
    rApp.InvalidateState();
    return true;
}

bool MibDispatcher::Execute(uint16_t nSlot, uint8_t nArgument, uint16_t nCallMode, const MibItemSet* pArgs)
{
    MibRequest aReq(nSlot, nArgument, nCallMode, pArgs);
    if (nCallMode & MIB_CALLMODE_ASYNCHRON)
    {
        MibShell* pShell = nullptr;
        const MibSlot* pSlot = nullptr;
        // Only the slot's existence is checked now. A disabled slot is still queued and answers
        // true, and Run drops it later if it is disabled then.
        if (!FindSlot(nSlot, pShell, pSlot))
            return false;
        aPosted.push_back(aReq);
        aPostTimer.Start();
        return true;
    }
    return Run(aReq);
}

IMPLEMENT_LINK(MibDispatcher, PostedHdl, Timer*, /*pTimer*/)
{
    // A slot run from here may post again; those wait for the next pass.
    std::deque<MibRequest> aNow;
    // Emptying the queue first also keeps the loop valid: a handler's post would otherwise change
    // the deque being walked.
    aNow.swap(aPosted);
    for (const MibRequest& r : aNow)
        Run(r);
    return 0;
}
