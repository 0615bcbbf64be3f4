/*
 * Keeps one list of slot ids with their create functions and, given a status bar, makes controls
 * for the listed ids that the bar has. A field registered after CreateControls has run gets no
 * control from that call.
 */
#include <mib/stbctl.hxx>

#include <qel/status.hxx>

namespace
{
struct Registration
{
    uint16_t nSlotId;
    MibStatusBarControl::CreateFunc pCreate;
};

std::vector<Registration>& GetRegistrations()
{
    // Built on first use, so it is ready even for registrations made during static initialisation.
    static std::vector<Registration> aRegistrations;
    return aRegistrations;
}
}

void MibStatusBarControl::RegisterControl(uint16_t nSlotId, CreateFunc pCreate)
{
    for (Registration& r : GetRegistrations())
        if (r.nSlotId == nSlotId)
        {
            r.pCreate = pCreate;
            return;
        }
    GetRegistrations().push_back(Registration{ nSlotId, pCreate });
}

bool MibStatusBarControl::IsRegistered(uint16_t nSlotId)
{
    for (const Registration& r : GetRegistrations())
        if (r.nSlotId == nSlotId)
            return true;
    return false;
}

std::vector<std::unique_ptr<MibStatusBarControl>> MibStatusBarControl::CreateControls(StatusBar& rBar)
{
    std::vector<std::unique_ptr<MibStatusBarControl>> aControls;
    // Controls come in registration order; a null create function or a null result is skipped.
    for (const Registration& r : GetRegistrations())
        if (r.pCreate && rBar.GetItemPos(r.nSlotId) != STATUSBAR_ITEM_NOTFOUND)
            if (MibStatusBarControl* p = r.pCreate(r.nSlotId, rBar))
                aControls.emplace_back(p);
    return aControls;
}
