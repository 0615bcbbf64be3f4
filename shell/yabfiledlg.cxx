/*
 * Adds an options button to the framework's file dialog and keeps it in step with the chosen
 * filter. The constructor puts FilterSelectHdl in place of the framework's handler but saves that
 * one, and it is still called first, so GetCurFilter is read after the framework has done its
 * part.
 */
#include "yabfiledlg.hxx"

#include "yabapp.hxx"

#include <pom/grfilter.hxx>
#include <qel/resmgr.hxx>

// Bit 0x1000 of nBits selects import mode; without it the button works on export filters.
YabFileDialog::YabFileDialog(Window* pParent, uint32_t nBits, const MibObjectFactory& rFactory, const MibItemSet& rSet)
    : MibFileDialog(pParent, nBits, rFactory, rSet), aOptionsButton(this, ResId(30120)), bImportMode((nBits & 0x1000) != 0),
      pGrfFilter(&GetGrfFilter())
{
    aOptionsButton.Show();
    aOldFilterSelectHdl = GetFilterSelectHdl();
    SetFilterSelectHdl(LINK(this, YabFileDialog, FilterSelectHdl));
    aOptionsButton.SetClickHdl(LINK(this, YabFileDialog, FilterDialogClickHdl));
    // Called once by hand so that the button matches the current filter before the user has
    // selected one.
    FilterSelectHdl(nullptr);
    if (!bImportMode)
        aOptionsButton.Enable();
}

YabFileDialog::~YabFileDialog() = default;

IMPLEMENT_LINK(YabFileDialog, FilterSelectHdl, void*, /*pCaller*/)
{
    if (aOldFilterSelectHdl.GetFunction())
        aOldFilterSelectHdl.GetFunction()(aOldFilterSelectHdl.GetInstance(), nullptr);
    const String aFilter = GetCurFilter();
    bool bHasDialog;
    if (bImportMode)
        bHasDialog = pGrfFilter->HasImportDialog(pGrfFilter->GetImportFormatNumber(aFilter));
    else
        bHasDialog = pGrfFilter->HasExportDialog(pGrfFilter->GetExportFormatNumber(aFilter));
    aOptionsButton.Enable(bHasDialog);
    return 0;
}

IMPLEMENT_LINK(YabFileDialog, FilterDialogClickHdl, PushButton*, /*pButton*/)
{
    // The graphic filter runs nothing for a format without options, so the button forced on
    // in export mode is harmless there.
    if (bImportMode)
        pGrfFilter->DoImportDialog(this, pGrfFilter->GetImportFormatNumber(GetCurFilter()));
    else
        pGrfFilter->DoExportDialog(this, pGrfFilter->GetExportFormatNumber(GetCurFilter()));
    return 0;
}

MibFileDialog* YabApp::CreateDocFileDialog(uint32_t nBits, const MibObjectFactory& rFactory)
{
    MibItemSet aSet(GetPool(), 5590, 5590, 5536, 5536, 5558, 5558, 0);
    // Without bit 0x2000 the bit 0x4000000 is added, so 0x1000 becomes 0x4001000.
    if (!(nBits & 0x2000))
        nBits |= 0x4000000;
    YabFileDialog* pDialog = new YabFileDialog(Application::GetAppWindow(), nBits, rFactory, aSet);
    pDialog->SetCurFilter(String(ResId(366)));
    return pDialog;
}
