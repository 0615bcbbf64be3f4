#ifndef QEL_PRINTDLG_HXX
#define QEL_PRINTDLG_HXX

#include <memory>
#include <tulk/link.hxx>
#include <qel/dialog.hxx>

class Printer;
class FixedText;
class Edit;
class OKButton;
class CancelButton;

// The printer set-up: shows the printer's name and lets the user set the number of copies
// (1 to 999). OK gives the printer the copies and answers RET_OK; a count that is not a number
// in range is refused with a message and the dialog stays. Cancel changes nothing. Without a
// printer the dialog says so and the copies cannot be changed.
class PrintDialog : public ModalDialog
{
public:
    PrintDialog(Window* pParent, WinBits nStyle = 0);
    ~PrintDialog() override;

    void SetPrinter(Printer* pPrinter);
    Printer* GetPrinter() const { return pPrinter; }
    short Execute() override;

    // The controls, for tests that drive the dialog.
    FixedText& GetNameText() const { return *pName; }
    Edit& GetCopiesEdit() const { return *pCopies; }
    OKButton& GetOKButton() const { return *pOK; }
    CancelButton& GetCancelButton() const { return *pCancel; }

private:
    DECLARE_LINK(OkHdl, OKButton*);

    Printer* pPrinter = nullptr;
    std::unique_ptr<FixedText> pNameLabel;
    std::unique_ptr<FixedText> pName;
    std::unique_ptr<FixedText> pCopiesLabel;
    std::unique_ptr<Edit> pCopies;
    std::unique_ptr<OKButton> pOK;
    std::unique_ptr<CancelButton> pCancel;
};

#endif
