/*
 * Asks the user for one of three picture resolutions and keeps the answer in the configuration.
 * DoImportDialog makes the resource manager and passes it to ExecuteImportDialog, which runs the
 * dialog; the constructor presets a button from the stored key and OK writes it back.
 */
#include "pcddialog.hxx"

#include <memory>

#include <qel/app.hxx>
#include <qel/intl.hxx>
#include <qel/resmgr.hxx>
#include <tulk/config.hxx>
#include <tulk/string.hxx>

DlgIPCD::DlgIPCD(Window* pParent, Config& rCfg, ResMgr& rMgr)
    : ModalDialog(pParent, ResId(DLG_PCD_RESOLUTION, RSC_RESOURCE, &rMgr)),
      aGrpResolution(this, ResId(1, RSC_RESOURCE, nullptr)),
      aBtnOK(this, ResId(1, RSC_RESOURCE, nullptr)),
      aBtnCancel(this, ResId(1, RSC_RESOURCE, nullptr)),
      aBtnHelp(this, ResId(1, RSC_RESOURCE, nullptr)),
      aRbRes1(this, ResId(1, RSC_RESOURCE, nullptr)),
      aRbRes2(this, ResId(2, RSC_RESOURCE, nullptr)),
      aRbRes3(this, ResId(3, RSC_RESOURCE, nullptr)),
      rConfig(rCfg),
      rResMgr(rMgr)
{
    // The controls name no manager and are looked up in the dialog's resource, so this must follow
    // the making of the last one.
    Resource::GetResManager()->PopContext();

    // A missing or unknown value selects the third button, matching the default in OK.
    String aValue = rConfig.ReadKey(GetResString(STR_PCD_KEY));
    if (aValue == GetResString(STR_PCD_VALUE_1))
        aRbRes1.Check();
    else if (aValue == GetResString(STR_PCD_VALUE_2))
        aRbRes2.Check();
    else
        aRbRes3.Check();

    aBtnOK.SetClickHdl(LINK(this, DlgIPCD, OK));
}

// The controls go in the reverse of their making, then the dialog that holds them.
DlgIPCD::~DlgIPCD() = default;

String DlgIPCD::GetResString(uint16_t nId) const
{
    // Names the manager itself, so it works after PopContext.
    return String(ResId(nId, RSC_RESOURCE, &rResMgr));
}

IMPLEMENT_LINK(DlgIPCD, OK, OKButton*, pButton)
{
    (void)pButton;
    uint16_t nValue = STR_PCD_VALUE_3;
    if (aRbRes1.IsChecked())
        nValue = STR_PCD_VALUE_1;
    else if (aRbRes2.IsChecked())
        nValue = STR_PCD_VALUE_2;
    rConfig.WriteKey(GetResString(STR_PCD_KEY), GetResString(nValue));
    EndDialog(1);
    return 0;
}

bool ExecuteImportDialog(Window* pParent, Config* pConfig, ResMgr* pResMgr)
{
    if (pParent == nullptr || pConfig == nullptr || pResMgr == nullptr)
        return false;
    // The dialog keeps references to both objects, which therefore have to outlive it.
    DlgIPCD aDialog(pParent, *pConfig, *pResMgr);
    return aDialog.Execute() == 1;
}

extern "C" bool DoImportDialog(Window* pParent, Config* pConfig)
{
    if (pParent == nullptr || pConfig == nullptr)
        return false;
    // Without an application object the language is the system's, as the application's
    // would be by default.
    LanguageType eLanguage = GetpApp() ? GetpApp()->GetAppInternational().GetLanguage()
                                       : International().GetLanguage();
    // The name comes out as "icd312". A null result is caught by ExecuteImportDialog, which then
    // returns false.
    std::unique_ptr<ResMgr> pResMgr(ResMgr::CreateResMgr(String("icd") + String(uint16_t(312)), eLanguage));
    return ExecuteImportDialog(pParent, pConfig, pResMgr.get());
}
