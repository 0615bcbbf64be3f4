/*
 * Lets the user pick a font and keeps the result in aChosen, which changes only through
 * SetPresetFont and an accepted OK. SetPresetFont fills the controls from a font; ReadControls
 * goes the other way and lays the controls' values over a copy of aChosen. ChangeHdl uses that
 * reading for the sample alone, while OkHdl stores it and ends the dialog. Execute fills the
 * controls from aChosen first, so edits dropped by cancelling do not come back.
 */
#include <qel/fontdlg.hxx>
#include <qel/combobox.hxx>
#include <qel/control.hxx>
#include <qel/dlglayout.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <qel/msgbox.hxx>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

using namespace DialogLayout;

namespace
{
constexpr int32_t LABEL_WIDTH = 60;
constexpr int32_t FIELD_WIDTH = 240;
const char* const SIZES[] = {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "36", "48", "72"};

int32_t PointsToPixels(long nPoints)
{
    // Rounding loses no whole point size on the way back: 10 points give 13.33, so 13 pixels, and
    // 13 pixels give 9.75, so 10 points.
    return int32_t(std::lround(nPoints * 96.0 / 72.0));
}

long PixelsToPoints(int32_t nPixels)
{
    return std::lround(nPixels * 72.0 / 96.0);
}
}

std::vector<std::string> FontDialog::GetFontFamilies()
{
    std::vector<std::string> aFamilies;
    FcPattern* pPattern = FcPatternCreate();
    FcPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
    FcObjectSet* pObjects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* pSet = FcFontList(nullptr, pPattern, pObjects);
    if (pSet)
    {
        for (int i = 0; i < pSet->nfont; ++i)
        {
            FcChar8* pFamily = nullptr;
            // Index 0 takes only the first family name of a font. The string belongs to the
            // pattern, so it is copied before the set is destroyed.
            if (FcPatternGetString(pSet->fonts[i], FC_FAMILY, 0, &pFamily) == FcResultMatch && pFamily)
                aFamilies.push_back(reinterpret_cast<const char*>(pFamily));
        }
        FcFontSetDestroy(pSet);
    }
    FcObjectSetDestroy(pObjects);
    FcPatternDestroy(pPattern);
    // Sorting must come first, since unique drops only neighbouring duplicates.
    std::sort(aFamilies.begin(), aFamilies.end());
    aFamilies.erase(std::unique(aFamilies.begin(), aFamilies.end()), aFamilies.end());
    return aFamilies;
}

FontDialog::FontDialog(Window* pParent, WinBits nStyle) : ModalDialog(pParent, nStyle)
{
    SetText(String("Font"));
    pFamilyLabel = std::make_unique<FixedText>(this);
    pFamilyLabel->SetText(String("Family:"));
    pFamily = std::make_unique<ListBox>(this, WB_TABSTOP);
    for (const std::string& r : GetFontFamilies())
        pFamily->InsertEntry(String(r.c_str()));
    pSizeLabel = std::make_unique<FixedText>(this);
    pSizeLabel->SetText(String("Size:"));
    pSize = std::make_unique<ComboBox>(this, WB_TABSTOP);
    pSize->SetMaxTextLen(3);
    for (const char* p : SIZES)
        pSize->InsertEntry(String(p));
    pWeightLabel = std::make_unique<FixedText>(this);
    pWeightLabel->SetText(String("Weight:"));
    pWeight = std::make_unique<ListBox>(this, WB_TABSTOP);
    // The order matters: SetPresetFont and ReadControls take position 0 as normal and 1 as bold.
    pWeight->InsertEntry(String("Normal"));
    pWeight->InsertEntry(String("Bold"));
    pPreview = std::make_unique<FixedText>(this);
    pPreview->SetText(String("AaBbYyZz 0123"));
    pOK = std::make_unique<OKButton>(this, WB_TABSTOP | WB_DEFBUTTON);
    pOK->SetText(String("OK"));
    pCancel = std::make_unique<CancelButton>(this, WB_TABSTOP);
    pCancel->SetText(String("Cancel"));

    int32_t x = MARGIN + LABEL_WIDTH, y = MARGIN;
    pFamilyLabel->SetPosSizePixel(Point(MARGIN, y + 4), Size(LABEL_WIDTH, LINE_HEIGHT - 4));
    pFamily->SetPosSizePixel(Point(x, y), Size(FIELD_WIDTH, 8 * 18));
    y += 8 * 18 + 8;
    pSizeLabel->SetPosSizePixel(Point(MARGIN, y + 4), Size(LABEL_WIDTH, LINE_HEIGHT - 4));
    pSize->SetPosSizePixel(Point(x, y), Size(70, LINE_HEIGHT));
    y += LINE_HEIGHT + 8;
    pWeightLabel->SetPosSizePixel(Point(MARGIN, y + 4), Size(LABEL_WIDTH, LINE_HEIGHT - 4));
    pWeight->SetPosSizePixel(Point(x, y), Size(120, 2 * 18 + 4));
    y += 2 * 18 + 4 + 8;
    pPreview->SetPosSizePixel(Point(MARGIN, y), Size(LABEL_WIDTH + FIELD_WIDTH, 3 * LINE_HEIGHT));
    y += 3 * LINE_HEIGHT + MARGIN;
    PlaceButtons(*this, *pOK, *pCancel, x + FIELD_WIDTH + MARGIN, y);
    for (Window* p : std::initializer_list<Window*>{pFamilyLabel.get(), pFamily.get(), pSizeLabel.get(), pSize.get(),
                                                    pWeightLabel.get(), pWeight.get(), pPreview.get(), pOK.get(),
                                                    pCancel.get()})
        p->Show();

    pOK->SetClickHdl(LINK(this, FontDialog, OkHdl));
    pFamily->SetSelectHdl(LINK(this, FontDialog, ChangeHdl));
    pWeight->SetSelectHdl(LINK(this, FontDialog, ChangeHdl));
    pSize->SetSelectHdl(LINK(this, FontDialog, ChangeHdl));
    pSize->SetModifyHdl(LINK(this, FontDialog, ChangeHdl));
    // Comes last because it selects in the filled lists and draws on the preview.
    SetPresetFont(Font());
}

// Defined here, where the control classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete.
FontDialog::~FontDialog() = default;

void FontDialog::SetPresetFont(const Font& rFont)
{
    aChosen = rFont;
    // A family fontconfig does not list (the font may still be matched) stays choosable.
    if (pFamily->GetEntryPos(rFont.GetName()) == LISTBOX_ENTRY_NOTFOUND)
        pFamily->InsertEntry(rFont.GetName(), 0);
    pFamily->SelectEntry(rFont.GetName());
    pFamily->SetTopEntry(pFamily->GetSelectEntryPos());
    pSize->SetText(String(PixelsToPoints(rFont.GetPixelHeight())));
    // Two entries stand for the whole range of weights: semi-bold (7) and up show as Bold, the
    // rest as Normal.
    pWeight->SelectEntryPos(rFont.GetWeight() >= WEIGHT_SEMIBOLD ? 1 : 0);
    // Called directly once all controls are set, so the sample shows the complete preset. The
    // handler ignores its argument, hence the null.
    ChangeHdl(nullptr);
}

short FontDialog::Execute()
{
    // Shows the font as chosen so far, whatever was left in the controls.
    SetPresetFont(aChosen);
    pFamily->GrabFocus();
    return ModalDialog::Execute();
}

bool FontDialog::ReadControls(Font& rFont) const
{
    // Starting from aChosen keeps slant, underline and colours, which have no control here, and
    // the old family when none is selected.
    rFont = aChosen;
    if (pFamily->GetSelectEntryCount())
        rFont.SetName(pFamily->GetSelectEntry());
    // Only two weights can result, so a preset semi-bold (7) reads back as bold (8).
    rFont.SetWeight(pWeight->GetSelectEntryPos() == 1 ? WEIGHT_BOLD : WEIGHT_NORMAL);
    // A count of 0 stands for a size that cannot be used. By then rFont already has the new name
    // and weight, so callers must ignore it when the answer is false.
    long nPoints = ReadCount(pSize->GetText(), 999);
    if (nPoints == 0)
        return false;
    rFont.SetSize(Size(0, PointsToPixels(nPoints)));
    return true;
}

IMPLEMENT_LINK(FontDialog, ChangeHdl, void*, )
{
    Font aFont;
    // While the size is not valid, for instance in an emptied field, the sample keeps the last
    // font that was.
    if (ReadControls(aFont))
    {
        // Changes only this local copy; the chosen font keeps its own transparency.
        aFont.SetTransparent(true);
        pPreview->SetFont(aFont);
        pPreview->Invalidate();
    }
    return 0;
}

IMPLEMENT_LINK(FontDialog, OkHdl, OKButton*, )
{
    Font aFont;
    if (!ReadControls(aFont))
    {
        ErrorBox(this, WB_OK, String("The size must be a whole number of points from 1 to 999.")).Execute();
        pSize->GrabFocus();
        return 0;
    }
    // Stored before the dialog ends, so that GetChosenFont answers the new font once Execute
    // returns.
    aChosen = aFont;
    EndDialog(RET_OK);
    return 0;
}
