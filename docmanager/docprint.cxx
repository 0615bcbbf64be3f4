/*
 * Prints the rows of a DocBrowser as a text table, then waits for the printer in a second modal
 * dialog. PrintList runs DocPrintDialog, which owns one Printer; the printer and font buttons
 * change that object, and OkHdl feeds it pages through PrintPage between StartJob and EndJob.
 * PrintPage keeps nothing between calls: it works out the layout again from the page number, the
 * selected columns and the current font. Once the job is closed, DocPrintingDlg borrows the same
 * Printer and polls it on a timer.
 */
#include "docprint.hxx"

#include <algorithm>

#include <qel/fontdlg.hxx>
#include <qel/msgbox.hxx>
#include <qel/printdlg.hxx>
#include <qel/printer.hxx>
#include <tulk/table.hxx>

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
    // An empty printer name counts as having no printer. The result is 0 here as on the other
    // paths, so it doesn't tell whether something was printed.
    if (pPrinter->GetName().Len() == 0)
    {
        EndDialog(0);
        return 0;
    }
    if (!pPrinter->StartJob(String(DocMgrResId(STR_DOC_PRINTJOB))))
    {
        ErrorBox(this, WB_OK, String(pPrinter->GetLastError().c_str())).Execute();
        EndDialog(0);
        return 0;
    }
    // The loop ends at the first page PrintPage refuses. The bound stops it after page 65535,
    // before the 16-bit counter would wrap to 0.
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

bool DocPrintDialog::PrintPage(uint16_t nPage) const
{
    Printer& rPrinter = *pPrinter;
    // The map mode comes first, because the page height and the text sizes below are converted
    // into its units and have to be comparable.
    rPrinter.SetMapMode(MapMode(MAP_TWIP));
    int32_t nPageHeight = rPrinter.PixelToLogic(rPrinter.GetOutputSizePixel()).Height();
    Size aX = rPrinter.GetTextSize(String("X"));
    int32_t nLineHeight = aX.Height(), nCharWidth = aX.Width();
    // A font without height gives no lines at all: nothing to print.
    if (nLineHeight <= 0 || nPage == 0)
        return false;
    long nLines = nPageHeight / nLineHeight;
    // One line goes to the titles, so a page with room for a single line could hold no row.
    if (nLines <= 1)
        return false;
    // With room for 50 lines a page takes 49 rows: page 1 prints rows 0 to 48 and page 2 starts at
    // row 49. For 60 rows, page 3 would start at row 98, past the end, and is refused. An empty
    // list gives 0 for both bounds on page 1, which prints the titles.
    long nFirst = long(nPage - 1) * (nLines - 1);
    long nEnd = std::min(nFirst + nLines - 1, rDocList.GetRowCount());
    // A page whose first row is the end still prints (the header alone).
    if (nFirst > nEnd)
        return false;

    // Widths in characters by field id. The table keeps widths as its values, so a column
    // whose id is already there leaves nothing behind.
    Table aWidths(2, 2);
    for (uint16_t nPos = 0; nPos < rDocList.ColCount(); ++nPos)
    {
        uint16_t nId = rDocList.GetColumnId(nPos);
        String aTitle = rDocList.GetColumnTitle(nId);
        uint16_t nEntry = aLbColumns.GetEntryPos(aTitle);
        if (nEntry != LISTBOX_ENTRY_NOTFOUND && aLbColumns.IsEntryPosSelected(nEntry))
            aWidths.Insert(nId, reinterpret_cast<void*>(uintptr_t(aTitle.Len())));
    }
    // The widths come from the rows of the whole list, not of this page, so that a column stands
    // at the same place on every page. A title of 4 characters and a longest text of 12 give a
    // column 12 wide.
    for (long nRow = 0; nRow < rDocList.GetRowCount(); ++nRow)
    {
        const DocInfo* pInfo = rDocList.GetRow(nRow);
        if (!pInfo)
            continue;
        for (uint32_t i = 0; i < aWidths.Count(); ++i)
        {
            uint16_t nLen = rDocList.GetFieldString(*pInfo, uint16_t(aWidths.GetKey(i))).Len();
            if (nLen > uintptr_t(aWidths.GetObject(i)))
                aWidths.Replace(aWidths.GetKey(i), reinterpret_cast<void*>(uintptr_t(nLen)));
        }
    }

    rPrinter.StartPage();
    Point aPos(0, 0);
    for (uint32_t i = 0; i < aWidths.Count(); ++i)
    {
        rPrinter.DrawText(aPos, rDocList.GetColumnTitle(uint16_t(aWidths.GetKey(i))));
        aPos.X() += int32_t(uintptr_t(aWidths.GetObject(i))) * nCharWidth;
    }
    aPos = Point(0, aPos.Y() + nLineHeight);
    for (long nRow = nFirst; nRow < nEnd; ++nRow)
    {
        if (const DocInfo* pInfo = rDocList.GetRow(nRow))
            for (uint32_t i = 0; i < aWidths.Count(); ++i)
            {
                rPrinter.DrawText(aPos, rDocList.GetFieldString(*pInfo, uint16_t(aWidths.GetKey(i))));
                aPos.X() += int32_t(uintptr_t(aWidths.GetObject(i))) * nCharWidth;
            }
        aPos = Point(0, aPos.Y() + nLineHeight);
    }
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
