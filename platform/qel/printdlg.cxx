/*
 * Builds the printer set-up dialog in code and moves the copy count between a Printer and an edit
 * field. The constructor creates, places and shows the controls, then SetPrinter fills them from
 * the current printer. Execute fills them again before the dialog runs, and the OK handler writes
 * the count back before it ends the dialog.
 */
#include <qel/printdlg.hxx>
#include <qel/control.hxx>
#include <qel/dlglayout.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <qel/msgbox.hxx>
#include <qel/printer.hxx>

using namespace DialogLayout;

namespace
{
constexpr int32_t LABEL_WIDTH = 70;
constexpr int32_t FIELD_WIDTH = 220;
}

PrintDialog::PrintDialog(Window* pParent, WinBits nStyle) : ModalDialog(pParent, nStyle)
{
    SetText(String("Printer Setup"));
    pNameLabel = std::make_unique<FixedText>(this);
    pNameLabel->SetText(String("Printer:"));
    pName = std::make_unique<FixedText>(this);
    pCopiesLabel = std::make_unique<FixedText>(this);
    pCopiesLabel->SetText(String("Copies:"));
    pCopies = std::make_unique<Edit>(this, WB_TABSTOP);
    // Three digits are enough for the largest count OkHdl accepts, 999.
    pCopies->SetMaxTextLen(3);
    pOK = std::make_unique<OKButton>(this, WB_TABSTOP | WB_DEFBUTTON);
    pOK->SetText(String("OK"));
    pOK->SetClickHdl(LINK(this, PrintDialog, OkHdl));
    pCancel = std::make_unique<CancelButton>(this, WB_TABSTOP);
    pCancel->SetText(String("Cancel"));

    // The texts start 4 pixels below the edit field's top and are 4 pixels shorter, so both end at
    // the same height.
    int32_t x = MARGIN + LABEL_WIDTH, y = MARGIN;
    pNameLabel->SetPosSizePixel(Point(MARGIN, y + 4), Size(LABEL_WIDTH, LINE_HEIGHT - 4));
    pName->SetPosSizePixel(Point(x, y + 4), Size(FIELD_WIDTH, LINE_HEIGHT - 4));
    y += LINE_HEIGHT + 8;
    pCopiesLabel->SetPosSizePixel(Point(MARGIN, y + 4), Size(LABEL_WIDTH, LINE_HEIGHT - 4));
    pCopies->SetPosSizePixel(Point(x, y), Size(60, LINE_HEIGHT));
    y += LINE_HEIGHT + MARGIN + 4;
    PlaceButtons(*this, *pOK, *pCancel, x + FIELD_WIDTH + MARGIN, y);
    for (Window* p : {static_cast<Window*>(pNameLabel.get()), static_cast<Window*>(pName.get()),
                      static_cast<Window*>(pCopiesLabel.get()), static_cast<Window*>(pCopies.get()),
                      static_cast<Window*>(pOK.get()), static_cast<Window*>(pCancel.get())})
        p->Show();
    // Puts the controls into their state without a printer, so they are consistent before a caller
    // sets one.
    SetPrinter(nullptr);
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::SetPrinter(Printer* p)
{
    pPrinter = p;
    // A printer with an empty name counts as none, the same test OkHdl makes.
    bool bPrinter = pPrinter && pPrinter->GetName().Len();
    pName->SetText(bPrinter ? pPrinter->GetName() : String("No printer is set up"));
    pCopies->SetText(String(bPrinter ? uint32_t(pPrinter->GetCopyCount()) : 1u));
    if (bPrinter)
        pCopies->Enable();
    else
        pCopies->Disable();
}

short PrintDialog::Execute()
{
    // Shows the printer as it is now, whatever was set before.
    SetPrinter(pPrinter);
    pCopies->GrabFocus();
    return ModalDialog::Execute();
}

IMPLEMENT_LINK(PrintDialog, OkHdl, OKButton*, )
{
    if (pPrinter && pPrinter->GetName().Len())
    {
        long nCopies = ReadCount(pCopies->GetText(), 999);
        // Zero stands for a refused entry. Returning before EndDialog keeps the dialog open, and
        // the printer keeps its old count.
        if (nCopies == 0)
        {
            ErrorBox(this, WB_OK, String("The number of copies must be a whole number from 1 to 999.")).Execute();
            pCopies->GrabFocus();
            return 0;
        }
        pPrinter->SetCopyCount(uint16_t(nCopies));
    }
    EndDialog(RET_OK);
    return 0;
}
