#include "docprint.hxx"

#include <algorithm>

#include <qel/fontdlg.hxx>
#include <qel/msgbox.hxx>
#include <qel/printdlg.hxx>
#include <qel/printer.hxx>

#include "docbrowser.hxx"
#include "docresid.hxx"

namespace
{
constexpr uint16_t DLG_DOCPRINT = 15609;
constexpr uint16_t DLG_DOCPRINTING = 15610;
constexpr WinBits PRINT_SETUP_STYLE = 33;
constexpr uint32_t PRINT_POLL_MS = 2000;
}

void DocBrowser::PrintList()
{
    DocPrintDialog aDialog(this, *this);
    aDialog.Execute();
}

DocPrintDialog::DocPrintDialog(Window* pParent, DocBrowser& rList)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCPRINT)),
      rDocList(rList),
      aLbColumns(this, ResId(115)),
      aBtnOK(this, ResId(18)),
      aBtnCancel(this, ResId(19)),
      aBtnPrinter(this, ResId(136)),
      aBtnFont(this, ResId(137)),
      pPrinter(std::make_unique<Printer>())
{
    FreeResource();
    aBtnPrinter.SetClickHdl(LINK(this, DocPrintDialog, PrintSettingsHdl));
    aBtnFont.SetClickHdl(LINK(this, DocPrintDialog, FontSettingsHdl));
    aBtnOK.SetClickHdl(LINK(this, DocPrintDialog, OkHdl));
    // Columns go in by the browser's order and start out selected, so OK at once prints the full
    // set. The position to select is the one InsertEntry answers, wherever the box has put the
    // entry.
    for (uint16_t nPos = 0; nPos < rDocList.ColCount(); ++nPos)
    {
        uint16_t nEntry = aLbColumns.InsertEntry(rDocList.GetColumnTitle(rDocList.GetColumnId(nPos)));
        aLbColumns.SelectEntryPos(nEntry);
    }
    aLbColumns.SetSelectHdl(LINK(this, DocPrintDialog, SelectHdl));
}

DocPrintDialog::~DocPrintDialog() = default;

IMPLEMENT_LINK(DocPrintDialog, SelectHdl, MultiListBox*, )
{
    if (aLbColumns.GetSelectEntryCount() == 0)
        aBtnOK.Disable();
    else
        aBtnOK.Enable();
    return 0;
}

IMPLEMENT_LINK(DocPrintDialog, PrintSettingsHdl, PushButton*, )
{
    PrintDialog aSetup(this, PRINT_SETUP_STYLE);
    aSetup.SetPrinter(pPrinter.get());
    return aSetup.Execute();
}

IMPLEMENT_LINK(DocPrintDialog, FontSettingsHdl, PushButton*, )
{
    FontDialog aChoice(this, PRINT_SETUP_STYLE);
    // The printer carries the font on to PrintPage, which measures with it, so a larger font gives
    // fewer lines per page.
    aChoice.SetPresetFont(pPrinter->GetFont());
    if (aChoice.Execute())
        pPrinter->SetFont(aChoice.GetChosenFont());
    return 0;
}

IMPLEMENT_LINK(DocPrintDialog, OkHdl, OKButton*, )
{
    // Without a printer the job fails to start, and the message says why.
    if (!pPrinter->StartJob(String(DocMgrResId(STR_DOC_PRINTJOB))))
    {
        ErrorBox(this, WB_OK, String(pPrinter->GetLastError().c_str())).Execute();
        EndDialog(0);
        return 0;
    }
    for (uint16_t nPage = 1; PrintPage(nPage) && nPage < UINT16_MAX; ++nPage)
    {
    }
    if (!pPrinter->EndJob())
        ErrorBox(this, WB_OK, String(pPrinter->GetLastError().c_str())).Execute();
    else
    {
        DocPrintingDlg aProgress(this, *pPrinter);
        aProgress.Execute();
    }
    EndDialog(0);
    return 0;
}

void DocPrintDialog::LayOut() const
{
    Printer& rPrinter = *pPrinter;
    aColumns.clear();
    std::vector<uint16_t> aIds;
    for (uint16_t nPos = 0; nPos < rDocList.ColCount(); ++nPos)
    {
        uint16_t nId = rDocList.GetColumnId(nPos);
        uint16_t nEntry = aLbColumns.GetEntryPos(rDocList.GetColumnTitle(nId));
        if (nEntry != LISTBOX_ENTRY_NOTFOUND && aLbColumns.IsEntryPosSelected(nEntry) &&
            std::find(aIds.begin(), aIds.end(), nId) == aIds.end())
            aIds.push_back(nId);
    }
    const int32_t nPageWidth = rPrinter.PixelToLogic(rPrinter.GetOutputSizePixel()).Width();
    // Measured in the font, not counted in characters: a proportional font's wide letters
    // would otherwise run into the next column. A column wider than the page shrinks the one
    // font of the printout until it fits.
    for (int nTry = 0; nTry < 8; ++nTry)
    {
        aColumns.clear();
        int32_t nWidest = 0;
        for (uint16_t nId : aIds)
        {
            int32_t nWidth = rPrinter.GetTextSize(rDocList.GetColumnTitle(nId)).Width();
            for (long nRow = 0; nRow < rDocList.GetRowCount(); ++nRow)
                if (const DocInfo* pInfo = rDocList.GetRow(nRow))
                    nWidth = std::max(nWidth, rPrinter.GetTextSize(rDocList.GetFieldString(*pInfo, nId)).Width());
            aColumns.push_back({nId, nWidth});
            nWidest = std::max(nWidest, nWidth);
        }
        Font aFont = rPrinter.GetFont();
        int32_t nHeight = aFont.GetSize().Height();
        if (nWidest <= nPageWidth || nHeight <= 1 || nPageWidth <= 0)
            break;
        aFont.SetSize(Size(aFont.GetSize().Width() * nPageWidth / nWidest,
                           std::max<int32_t>(1, nHeight * nPageWidth / nWidest)));
        rPrinter.SetFont(aFont);
    }
    // Columns that don't fit beside the others continue on a page of their own, in order.
    const int32_t nGap = std::max<int32_t>(1, rPrinter.GetTextSize(String(" ")).Width());
    int32_t nX = 0;
    uint16_t nBand = 0;
    for (PrintColumn& rColumn : aColumns)
    {
        if (nX > 0 && nX + rColumn.nWidth > nPageWidth)
        {
            ++nBand;
            nX = 0;
        }
        rColumn.nBand = nBand;
        rColumn.nX = nX;
        nX += rColumn.nWidth + nGap;
    }
    nBands = uint16_t(nBand + 1);
}

bool DocPrintDialog::PrintPage(uint16_t nPage) const
{
    Printer& rPrinter = *pPrinter;
    rPrinter.SetMapMode(MapMode(MAP_TWIP));
    if (nPage == 0)
        return false;
    if (nPage == 1 || aColumns.empty())
        LayOut();
    int32_t nPageHeight = rPrinter.PixelToLogic(rPrinter.GetOutputSizePixel()).Height();
    int32_t nLineHeight = rPrinter.GetTextSize(String("X")).Height();
    // A font without height gives no lines at all: nothing to print.
    if (nLineHeight <= 0)
        return false;
    long nLines = nPageHeight / nLineHeight;
    if (nLines <= 1)
        return false;
    // Each group of rows is printed once for every band of columns, the titles on top of each.
    const uint16_t nBand = uint16_t((nPage - 1) % nBands);
    long nFirst = long((nPage - 1) / nBands) * (nLines - 1);
    long nEnd = std::min(nFirst + nLines - 1, rDocList.GetRowCount());
    // A page whose first row is the end still prints (the header alone).
    if (nFirst > nEnd)
        return false;

    rPrinter.StartPage();
    for (const PrintColumn& rColumn : aColumns)
        if (rColumn.nBand == nBand)
            rPrinter.DrawText(Point(rColumn.nX, 0), rDocList.GetColumnTitle(rColumn.nId));
    int32_t nY = nLineHeight;
    for (long nRow = nFirst; nRow < nEnd; ++nRow, nY += nLineHeight)
        if (const DocInfo* pInfo = rDocList.GetRow(nRow))
            for (const PrintColumn& rColumn : aColumns)
                if (rColumn.nBand == nBand)
                    rPrinter.DrawText(Point(rColumn.nX, nY), rDocList.GetFieldString(*pInfo, rColumn.nId));
    rPrinter.EndPage();
    return true;
}

DocPrintingDlg::DocPrintingDlg(Window* pParent, Printer& rPrinter)
    : ModalDialog(pParent, DocMgrResId(DLG_DOCPRINTING)),
      pPrinter(&rPrinter),
      aFtLabel(this, ResId(136)),
      aFtPrinter(this, ResId(137)),
      aBtnCancel(this, ResId(19))
{
    FreeResource();
    aBtnCancel.SetClickHdl(LINK(this, DocPrintingDlg, AbortPrintingHdl));
    aFtPrinter.SetText(pPrinter->GetName());
    aTimer.SetTimeoutHdl(LINK(this, DocPrintingDlg, FinishPrintHdl));
    aTimer.SetTimeout(PRINT_POLL_MS);
    aTimer.Start();
}

DocPrintingDlg::~DocPrintingDlg()
{
    // The timer's handler is bound to this object, so no tick may come once it is gone.
    aTimer.Stop();
}

IMPLEMENT_LINK(DocPrintingDlg, AbortPrintingHdl, CancelButton*, )
{
    pPrinter->AbortJob();
    EndDialog(0);
    return 0;
}

IMPLEMENT_LINK(DocPrintingDlg, FinishPrintHdl, AutoTimer*, )
{
    if (!pPrinter->IsJobActive())
        EndDialog(0);
    return 0;
}
