/*
 * Draws controls that show wrapped text, a picture or a titled frame. Each Paint works out its
 * layout afresh from the current output size, so no lines or positions are kept between calls. The
 * text and title painters put a changed copy of the font on the output device and set the saved
 * font back before they return.
 */
#include <qel/fixed.hxx>

#include <vector>

namespace
{
// Splits at blanks so that each line fits the width; a word longer than the width gets a
// line of its own. Line ends in the text always break.
std::vector<String> WrapLines(const OutputDevice& rDev, const String& rText, int32_t nWidth)
{
    std::vector<String> aLines;
    for (uint16_t nPara = 0; nPara < rText.GetTokenCount('\n'); ++nPara)
    {
        String aPara = rText.GetToken(nPara, '\n');
        String aLine;
        for (uint16_t w = 0; w < aPara.GetTokenCount(' '); ++w)
        {
            // Blanks in a row give empty words; they keep their width inside a line but vanish at
            // its start, since joining begins only once aLine has text.
            String aWord = aPara.GetToken(w, ' ');
            String aTry = aLine.Len() ? aLine + " " + aWord : aWord;
            if (aLine.Len() && rDev.GetTextWidth(aTry) > nWidth)
            {
                aLines.push_back(aLine);
                aLine = aWord;
            }
            else
                aLine = aTry;
        }
        aLines.push_back(aLine);
    }
    return aLines;
}
}

void FixedText::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    String aText = GetDisplayText();
    Font aSaved = GetFont();
    Font aFont(aSaved);
    if (!IsInputEnabled())
        aFont.SetColor(Color(COL_DISABLEDTEXT));
    aFont.SetTransparent(true);
    // Set before measuring, because line height and wrap widths must come from the font that
    // draws.
    OutputDevice::SetFont(aFont);
    int32_t nLineHeight = GetTextHeight();
    int32_t y = 0;
    for (const String& rLine : WrapLines(*this, aText, s.Width()))
    {
        int32_t x = 0, nWidth = GetTextWidth(rLine);
        // A line wider than the control starts left of it: 120 pixels centred in 100 start at -10.
        if (GetStyle() & WB_CENTER)
            x = (s.Width() - nWidth) / 2;
        else if (GetStyle() & WB_RIGHT)
            x = s.Width() - nWidth;
        DrawText(Point(x, y), rLine);
        y += nLineHeight;
    }
    OutputDevice::SetFont(aSaved);
}

FixedBitmap::FixedBitmap(Window* pParent, const ResId& rResId) : Control(pParent, rResId, "fixedbitmap")
{
    if (GetResNode().GetAttr("bitmap") && GetResNodeMgr())
        ReadXPMFile(GetResNodeMgr()->GetPicturePath(GetResNode().GetText("bitmap")), aBitmap);
}

void FixedBitmap::SetBitmap(const Bitmap& rBitmap)
{
    aBitmap = rBitmap;
    Invalidate();
}

void FixedBitmap::Paint(const Rectangle&)
{
    if (!aBitmap.IsEmpty())
        DrawControlBitmap(Point(0, 0), aBitmap);
}

void GroupBox::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    String aText = GetDisplayText();
    int32_t nTextHeight = GetTextHeight();
    int32_t nTop = nTextHeight / 2;
    SetPen(Pen(Color(COL_GRAY)));
    SetFillInBrush(Brush(Color(COL_DIALOG), BRUSH_NULL));
    // The top edge runs through the middle of the title: a text height of 15 puts it at 7, and a
    // control 8 or less high then gets no frame.
    if (s.Height() > nTop + 1)
        DrawRect(Rectangle(Point(0, nTop), Size(s.Width(), s.Height() - nTop)));
    if (aText.Len())
    {
        Font aSaved = GetFont();
        Font aFont(aSaved);
        // The title is opaque and drawn after the frame, so its fill covers the line behind it.
        aFont.SetTransparent(false);
        aFont.SetFillColor(GetBackgroundBrush().GetColor());
        if (!IsInputEnabled())
            aFont.SetColor(Color(COL_DISABLEDTEXT));
        OutputDevice::SetFont(aFont);
        DrawText(Point(8, 0), String(" ") + aText + " ");
        OutputDevice::SetFont(aSaved);
    }
}
