/*
 * Keeps the document manager's resource manager in an application data slot. DocManagerDll fills
 * the slot, and later deletes the manager and clears it; DocMgrResId reads the slot when it is
 * made. Without an application nothing is stored and the lookup gives null.
 */
#include "docresid.hxx"

#include <qel/app.hxx>

namespace
{
ResMgr* SlotResMgr()
{
    Application* pApp = GetpApp();
    void** pSlot = pApp ? pApp->GetAppData(DOCMGR_APPDATA_SLOT) : nullptr;
    return pSlot ? static_cast<ResMgr*>(*pSlot) : nullptr;
}
}

DocMgrResId::DocMgrResId(uint16_t nId) : ResId(nId, 0x100, SlotResMgr())
{
}

DocManagerDll::DocManagerDll()
{
    Application* pApp = GetpApp();
    if (!pApp)
        return;
    String aName("mib");
    aName += String(uint16_t(312));
    pApp->SetAppData(DOCMGR_APPDATA_SLOT,
                     ResMgr::CreateResMgr(aName, pApp->GetAppInternational().GetLanguage()));
}

DocManagerDll::~DocManagerDll()
{
    Application* pApp = GetpApp();
    if (!pApp)
        return;
    // The manager is found through the slot, so it is deleted before the slot is cleared.
    delete SlotResMgr();
    pApp->SetAppData(DOCMGR_APPDATA_SLOT, nullptr);
}

void DocBusy(bool bOn)
{
    if (Application* pApp = GetpApp())
        pApp->Wait(bOn);
}
