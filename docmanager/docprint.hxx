#ifndef DOCMANAGER_DOCPRINT_HXX
#define DOCMANAGER_DOCPRINT_HXX

#include <cstdint>
#include <memory>
#include <vector>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <qel/timer.hxx>
#include <tulk/link.hxx>

class DocBrowser;
class Printer;

// Prints the document list as a table of text: the chosen columns' titles on top of every
// page, then one line per document. OK prints (when there is a printer) and shows the
// progress dialog; the buttons set up the printer and choose the one font of the printout.
class DocPrintDialog : public ModalDialog
{
public:
    DocPrintDialog(Window* pParent, DocBrowser& rList);
    ~DocPrintDialog() override;

    // Prints page nPage (from 1); false when there is nothing more to print. Page 1 lays the
    // table out for the whole job.
    bool PrintPage(uint16_t nPage) const;

    MultiListBox& GetColumnBox() { return aLbColumns; }
    OKButton& GetOKButton() { return aBtnOK; }
    PushButton& GetPrinterButton() { return aBtnPrinter; }
    PushButton& GetFontButton() { return aBtnFont; }
    Printer& GetPrinter() const { return *pPrinter; }

private:
    DECLARE_LINK(SelectHdl, MultiListBox*);
    DECLARE_LINK(PrintSettingsHdl, PushButton*);
    DECLARE_LINK(FontSettingsHdl, PushButton*);
    DECLARE_LINK(OkHdl, OKButton*);

    // A chosen column on paper: as wide as its widest text, at nX of the nBand-th page of each
    // group of rows.
    struct PrintColumn
    {
        uint16_t nId = 0;
        int32_t nWidth = 0;
        int32_t nX = 0;
        uint16_t nBand = 0;
    };
    // The columns' widths and places on paper, in the printer's font (shrunk when a column is
    // wider than the page).
    void LayOut() const;

    DocBrowser& rDocList;
    MultiListBox aLbColumns;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    PushButton aBtnPrinter;
    PushButton aBtnFont;
    std::unique_ptr<Printer> pPrinter;
    mutable std::vector<PrintColumn> aColumns;
    mutable uint16_t nBands = 1;
};

// Shows that the printer is at work; ends when the printer has no job running any more (it
// looks every two seconds), or aborts the job at Cancel.
class DocPrintingDlg : public ModalDialog
{
public:
    DocPrintingDlg(Window* pParent, Printer& rPrinter);
    ~DocPrintingDlg() override;

    CancelButton& GetCancelButton() { return aBtnCancel; }
    FixedText& GetPrinterText() { return aFtPrinter; }

private:
    DECLARE_LINK(AbortPrintingHdl, CancelButton*);
    DECLARE_LINK(FinishPrintHdl, AutoTimer*);

    Printer* pPrinter = nullptr;
    FixedText aFtLabel;
    FixedText aFtPrinter;
    CancelButton aBtnCancel;
    AutoTimer aTimer;
};

#endif
