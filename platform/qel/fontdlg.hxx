#ifndef QEL_FONTDLG_HXX
#define QEL_FONTDLG_HXX

#include <memory>
#include <string>
#include <vector>
#include <tulk/link.hxx>
#include <qel/dialog.hxx>
#include <qel/gdiobj.hxx>

class FixedText;
class ListBox;
class ComboBox;
class OKButton;
class CancelButton;

// The font choice: a family from the fonts fontconfig knows, a size in points (at the
// devices' 96 pixels an inch: 9 points are 12 pixels) and a weight (normal or bold), with a
// sample in the font chosen. Preset with SetPresetFont; after OK (RET_OK) GetChosenFont
// answers the preset font with the choices made, its other attributes kept. A size that is not
// a whole number from 1 to 999 is refused with a message and the dialog stays.
class FontDialog : public ModalDialog
{
public:
    FontDialog(Window* pParent, WinBits nStyle = 0);
    ~FontDialog() override;

    void SetPresetFont(const Font& rFont);
    const Font& GetChosenFont() const { return aChosen; }
    short Execute() override;

    // The families fontconfig lists, sorted and each once.
    static std::vector<std::string> GetFontFamilies();

    // The controls, for tests that drive the dialog.
    ListBox& GetFamilyBox() const { return *pFamily; }
    ComboBox& GetSizeBox() const { return *pSize; }
    ListBox& GetWeightBox() const { return *pWeight; }
    FixedText& GetPreview() const { return *pPreview; }
    OKButton& GetOKButton() const { return *pOK; }
    CancelButton& GetCancelButton() const { return *pCancel; }

private:
    DECLARE_LINK(OkHdl, OKButton*);
    DECLARE_LINK(ChangeHdl, void*);
    // The font the controls describe; false when the size is not valid.
    bool ReadControls(Font& rFont) const;

    Font aChosen;
    std::unique_ptr<FixedText> pFamilyLabel;
    std::unique_ptr<ListBox> pFamily;
    std::unique_ptr<FixedText> pSizeLabel;
    std::unique_ptr<ComboBox> pSize;
    std::unique_ptr<FixedText> pWeightLabel;
    std::unique_ptr<ListBox> pWeight;
    std::unique_ptr<FixedText> pPreview;
    std::unique_ptr<OKButton> pOK;
    std::unique_ptr<CancelButton> pCancel;
};

#endif
