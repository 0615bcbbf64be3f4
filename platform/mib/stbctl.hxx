#ifndef MIB_STBCTL_HXX
#define MIB_STBCTL_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <mib/item.hxx>

class StatusBar;

// What fills one field of the status bar: the field's id is a slot id, and the control shows
// the state the dispatcher gives for that slot. Programs register the control class of a
// field before the main window is made; the framework makes one control per registered field
// that the status bar has.
class MibStatusBarControl
{
public:
    typedef MibStatusBarControl* (*CreateFunc)(uint16_t nSlotId, StatusBar& rBar);

    MibStatusBarControl(uint16_t nSlotId, StatusBar& rBar) : nId(nSlotId), rStatusBar(rBar) {}
    virtual ~MibStatusBarControl() = default;
    MibStatusBarControl(const MibStatusBarControl&) = delete;
    MibStatusBarControl& operator=(const MibStatusBarControl&) = delete;

    uint16_t GetId() const { return nId; }
    StatusBar& GetStatusBar() const { return rStatusBar; }
    // pItem is the slot's item when its state is Set, else null.
    virtual void StateChanged(MibItemState eState, const MibPoolItem* pItem) = 0;

    // A later registration of the same slot replaces the earlier one.
    static void RegisterControl(uint16_t nSlotId, CreateFunc pCreate);
    static bool IsRegistered(uint16_t nSlotId);
    // The controls of the registered fields that the bar has.
    static std::vector<std::unique_ptr<MibStatusBarControl>> CreateControls(StatusBar& rBar);

private:
    uint16_t nId;
    StatusBar& rStatusBar;
};

#endif
