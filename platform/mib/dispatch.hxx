#ifndef MIB_DISPATCH_HXX
#define MIB_DISPATCH_HXX

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>
#include <mib/shell.hxx>
#include <qel/timer.hxx>

class MibApplication;

// Runs slots by id. A slot is looked for in the shells of the application from the top: the
// active document, then the application itself; in each, through its interface and the
// interface's parents. Before a slot runs, its state function is asked; a disabled slot does
// not run.
class MibDispatcher
{
public:
    explicit MibDispatcher(MibApplication& rApp);
    ~MibDispatcher();
    MibDispatcher(const MibDispatcher&) = delete;
    MibDispatcher& operator=(const MibDispatcher&) = delete;

    // Synchronous calls answer whether the slot ran; asynchronous ones whether it was found
    // and is queued.
    bool Execute(uint16_t nSlot, uint8_t nArgument = 0, uint16_t nCallMode = MIB_CALLMODE_SYNCHRON,
                 const MibItemSet* pArgs = nullptr);
    // The state the slot's shell gives; pItem receives its item when it set one.
    MibItemState QueryState(uint16_t nSlot, std::unique_ptr<MibPoolItem>* pItem = nullptr);
    // Which shell has the slot; false when none has it.
    bool FindSlot(uint16_t nSlot, MibShell*& rShell, const MibSlot*& rSlot) const;

    // The slots run so far (the last 64, oldest first), for whoever watches the framework.
    const std::deque<uint16_t>& GetExecuted() const { return aExecuted; }

private:
    DECLARE_LINK(PostedHdl, Timer*);
    std::vector<MibShell*> GetShellStack() const;
    bool Run(const MibRequest& rReq);

    MibApplication& rApp;
    std::deque<MibRequest> aPosted;
    Timer aPostTimer;
    std::deque<uint16_t> aExecuted;
};

#endif
