/*
 * Draws the basic controls and turns mouse and key input into clicks. Button tracks a press from
 * button down to release and calls the virtual Click, which the derived kinds override to end a
 * dialog or change their check mark before the click handler runs. State changes only call
 * Invalidate; the Paint methods later draw from the stored state. Control supplies the shared
 * drawing of text, pictures and the focus mark, including the grey look of disabled controls.
 */
#include <qel/control.hxx>
#include <qel/dialog.hxx>

#include <algorithm>

namespace
{
// Works on a copy, so the caller can put its own font back afterwards.
Font ControlFont(const Font& rBase, bool bEnabled)
{
    Font a(rBase);
    a.SetTransparent(true);
    if (!bEnabled)
        a.SetColor(Color(COL_DISABLEDTEXT));
    return a;
}

// A colour's brightness squeezed into the upper half of the greys: the picture stays readable
// but faint beside the enabled ones.
uint32_t GreyedRGB(uint32_t nRGB)
{
    // The weights add up to 100, so the brightness stays within 0 to 255 and the grey within 128
    // to 255. Pure red gives 76, then 128 + 38 = 166.
    uint32_t nLuma = (((nRGB >> 16) & 0xFF) * 30 + ((nRGB >> 8) & 0xFF) * 59 + (nRGB & 0xFF) * 11) / 100;
    uint32_t nGrey = 0x80 + nLuma / 2;
    return (nGrey << 16) | (nGrey << 8) | nGrey;
}

Bitmap GreyedBitmap(const Bitmap& rBitmap)
{
    Bitmap aGreyed(rBitmap);
    // At 24 bits each pixel is recoloured; at palette depths changing the entries is enough and
    // the indices stay. An empty bitmap passes through unchanged, having neither pixels nor
    // palette.
    if (aGreyed.GetBitCount() == 24)
    {
        for (uint32_t y = 0; y < aGreyed.GetHeight(); ++y)
            for (uint32_t x = 0; x < aGreyed.GetWidth(); ++x)
                aGreyed.SetPixelValue(x, y, GreyedRGB(aGreyed.GetPixelValue(x, y)));
    }
    else
    {
        for (uint32_t i = 0; i < aGreyed.GetPaletteEntryCount(); ++i)
            aGreyed.SetPaletteColor(i, GreyedRGB(aGreyed.GetPaletteColor(i)));
    }
    return aGreyed;
}
}

// --- Control ------------------------------------------------------------------------------------

// Controls sit on their parent's face.
Control::Control(Window* pParent, WinBits nStyle, const char* pResKind)
    : Window(pParent, nStyle, nullptr, pResKind, false)
{
    // The parent's brush is read once, here; this constructor sets up nothing that follows a later
    // change of it.
    if (pParent)
        OutputDevice::SetBackgroundBrush(pParent->GetBackgroundBrush());
}

Control::Control(Window* pParent, const ResId& rResId, const char* pResKind)
    : Window(pParent, 0, &rResId, pResKind, false)
{
    if (pParent)
        OutputDevice::SetBackgroundBrush(pParent->GetBackgroundBrush());
}

String Control::GetDisplayText() const
{
    String a(GetText());
    // Every tilde is removed, so a label cannot show one. The stored text keeps them.
    a.EraseAllChars('~');
    return a;
}

void Control::DrawControlText(const Rectangle& rRect, const String& rText, bool bCenter)
{
    // The font is restored at the end; otherwise the disabled colour would stay and be the base
    // for the next drawing. The text is measured after the switch, with the font that draws it.
    Font aSaved = GetFont();
    OutputDevice::SetFont(ControlFont(aSaved, IsInputEnabled()));
    Size aText = GetTextSize(rText);
    int32_t x = rRect.Left();
    // Centring, asked for by the caller or the style, wins over WB_RIGHT. Right() is the last
    // pixel inside, hence the + 1 below: in a rectangle from 0 to 99, a text 30 wide starts at 70.
    if (bCenter || (GetStyle() & WB_CENTER))
        x = rRect.Left() + (rRect.GetWidth() - aText.Width()) / 2;
    else if (GetStyle() & WB_RIGHT)
        x = rRect.Right() + 1 - aText.Width();
    int32_t y = rRect.Top() + (rRect.GetHeight() - aText.Height()) / 2;
    DrawText(Point(x, y), rText);
    OutputDevice::SetFont(aSaved);
}

void Control::DrawControlBitmap(const Point& rPos, const Bitmap& rBitmap)
{
    // The greyed copy is made anew for each drawing, so the original colours are there again once
    // the control is enabled.
    DrawBitmap(rPos, IsInputEnabled() ? rBitmap : GreyedBitmap(rBitmap));
}

void Control::DrawFocusMark(const Rectangle& rRect)
{
    SetPen(Pen(Color(COL_GRAY)));
    // The brush must not fill: check boxes and radio buttons draw this mark after their text, over
    // the same area.
    SetFillInBrush(Brush(Color(COL_WHITE), BRUSH_NULL));
    DrawRect(rRect);
}

ModalDialog* Control::GetModalDialog() const
{
    // Null when the top-level window is of another kind; OK and Cancel without a handler then do
    // nothing.
    return dynamic_cast<ModalDialog*>(GetTopLevel());
}

// --- Button -------------------------------------------------------------------------------------

void Button::Click()
{
    aClickHdl.Call(this);
}

void Button::MouseButtonDown(const MouseEvent& rEvent)
{
    if (!rEvent.IsLeft())
        return;
    if (IsTabStop())
        GrabFocus();
    // bTracking says that a press began on this button and lasts until the release; bPressed is
    // only the look, and follows the pointer in between.
    bTracking = true;
    bPressed = true;
    Invalidate();
}

void Button::MouseMove(const MouseEvent& rEvent)
{
    if (!bTracking)
        return;
    bool bInside = Rectangle(Point(0, 0), GetOutputSizePixel()).IsInside(rEvent.GetPosPixel());
    // Repaints only when the pointer crosses the edge, not at each move. Dragging off the button
    // raises it, and dragging back lowers it again.
    if (bInside != bPressed)
    {
        bPressed = bInside;
        Invalidate();
    }
}

void Button::MouseButtonUp(const MouseEvent& rEvent)
{
    // A release counts only if the press began here, so a drag that started elsewhere and ends on
    // this button is no click.
    if (!bTracking || !rEvent.IsLeft())
        return;
    bTracking = false;
    bool bInside = Rectangle(Point(0, 0), GetOutputSizePixel()).IsInside(rEvent.GetPosPixel());
    bPressed = false;
    Invalidate();
    // Click comes last because a handler may end the dialog or run for long; the tracking state is
    // already reset by then. Releasing outside the button cancels the click.
    if (bInside)
        Click();
}

void Button::KeyInput(const KeyEvent& rEvent)
{
    // Space clicks at once, without the pressed look; with a modifier it goes on to Control like
    // other keys.
    if (rEvent.GetKeyCode().GetCode() == KEY_SPACE && !rEvent.GetKeyCode().GetModifier())
        Click();
    else
        Control::KeyInput(rEvent);
}

// --- PushButton and its kinds ---------------------------------------------------------------------

void PushButton::PaintFrame()
{
    Size s = GetOutputSizePixel();
    if (s.Width() < 2 || s.Height() < 2)
        return;
    Rectangle aAll(Point(0, 0), s);
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(Color(COL_DIALOG)));
    // The frame is drawn from the outside in: this rectangle also fills the face, so it has to
    // come before the edges and the focus mark.
    DrawRect(aAll);
    bool bDefault = (GetStyle() & WB_DEFBUTTON) != 0;
    if (bDefault && s.Width() > 4 && s.Height() > 4)
        DrawRect(Rectangle(1, 1, s.Width() - 2, s.Height() - 2));
    // The inset of the edge lines, just inside one black frame or the two of a default button. For
    // a default button of 80 by 24 they run from 2 to 77 across and from 2 to 21 down.
    int32_t n = bDefault ? 2 : 1;
    if (s.Width() > 2 * n + 1 && s.Height() > 2 * n + 1)
    {
        Color aLight(COL_WHITE), aShadow(COL_GRAY);
        // Exchanging the light and dark edges makes the button look sunk.
        if (IsPressed())
            std::swap(aLight, aShadow);
        SetPen(Pen(aLight));
        DrawLine(Point(n, n), Point(s.Width() - 1 - n, n));
        DrawLine(Point(n, n), Point(n, s.Height() - 1 - n));
        SetPen(Pen(aShadow));
        DrawLine(Point(n, s.Height() - 1 - n), Point(s.Width() - 1 - n, s.Height() - 1 - n));
        DrawLine(Point(s.Width() - 1 - n, n), Point(s.Width() - 1 - n, s.Height() - 1 - n));
    }
    if (HasFocus() && s.Width() > 8 && s.Height() > 8)
        DrawFocusMark(Rectangle(3, 3, s.Width() - 4, s.Height() - 4));
}

void PushButton::Paint(const Rectangle&)
{
    PaintFrame();
    Size s = GetOutputSizePixel();
    // The label moves one pixel right and down with the press.
    int32_t nShift = IsPressed() ? 1 : 0;
    DrawControlText(Rectangle(Point(nShift, nShift), s), GetDisplayText(), true);
}

OKButton::OKButton(Window* pParent, WinBits nStyle) : PushButton(pParent, nStyle, "okbutton")
{
    SetText(String("OK"));
}

OKButton::OKButton(Window* pParent, const ResId& rResId) : PushButton(pParent, rResId, "okbutton")
{
    // The default label is only for a resource that gives no text; one it does give is kept.
    if (!GetResNode().GetAttr("text"))
        SetText(String("OK"));
}

void OKButton::Click()
{
    // A click handler replaces the default action, so with one set the dialog stays open unless
    // the handler ends it. Without one the dialog ends with 1, where CancelButton gives 0.
    if (GetClickHdl().IsSet())
        PushButton::Click();
    else if (ModalDialog* p = GetModalDialog())
        p->EndDialog(1);
}

CancelButton::CancelButton(Window* pParent, WinBits nStyle) : PushButton(pParent, nStyle, "cancelbutton")
{
    SetText(String("Cancel"));
}

CancelButton::CancelButton(Window* pParent, const ResId& rResId) : PushButton(pParent, rResId, "cancelbutton")
{
    if (!GetResNode().GetAttr("text"))
        SetText(String("Cancel"));
}

void CancelButton::Click()
{
    if (GetClickHdl().IsSet())
        PushButton::Click();
    else if (ModalDialog* p = GetModalDialog())
        p->EndDialog(0);
}

HelpButton::HelpButton(Window* pParent, WinBits nStyle) : PushButton(pParent, nStyle, "helpbutton")
{
    SetText(String("Help"));
}

HelpButton::HelpButton(Window* pParent, const ResId& rResId) : PushButton(pParent, rResId, "helpbutton")
{
    if (!GetResNode().GetAttr("text"))
        SetText(String("Help"));
}

ImageButton::ImageButton(Window* pParent, const ResId& rResId) : PushButton(pParent, rResId, "imagebutton")
{
    const ResNode& r = GetResNode();
    // The picture's path comes from the resource's manager; without one the bitmap stays empty,
    // and Paint turns to the symbol or the text.
    if (r.GetAttr("bitmap") && GetResNodeMgr())
        ReadXPMFile(GetResNodeMgr()->GetPicturePath(r.GetText("bitmap")), aBitmap);
    if (r.GetAttr("symbol"))
        nSymbol = uint16_t(r.GetInt("symbol"));
}

void ImageButton::SetBitmap(const Bitmap& rBitmap)
{
    aBitmap = rBitmap;
    Invalidate();
}

void ImageButton::SetSymbol(uint16_t n)
{
    nSymbol = n;
    Invalidate();
}

void ImageButton::Paint(const Rectangle& rRect)
{
    // A bitmap wins over a symbol, and the text appears only when there is neither.
    if (aBitmap.IsEmpty() && nSymbol == SYMBOL_NOSYMBOL)
    {
        PushButton::Paint(rRect);
        return;
    }
    PaintFrame();
    Size s = GetOutputSizePixel();
    int32_t nShift = IsPressed() ? 1 : 0;
    if (!aBitmap.IsEmpty())
    {
        // The casts keep the subtraction signed: a picture 40 wide on a button 30 wide starts at
        // -5 and sticks out evenly on both sides.
        DrawControlBitmap(Point((s.Width() - int32_t(aBitmap.GetWidth())) / 2 + nShift,
                                (s.Height() - int32_t(aBitmap.GetHeight())) / 2 + nShift),
                          aBitmap);
        return;
    }
    // A triangle in the middle third of the button.
    int32_t cx = s.Width() / 2 + nShift, cy = s.Height() / 2 + nShift;
    // Half the length of the triangle's base, at least 2 so that it stays visible on tiny buttons.
    // On a button of 20 by 20 it is 5, and the up arrow reaches from cy + 2 to cy - 3.
    int32_t r = std::max<int32_t>(2, std::min(s.Width(), s.Height()) / 4);
    Polygon aTri(3);
    switch (nSymbol)
    {
    case SYMBOL_ARROW_UP:
    case SYMBOL_SPIN_UP:
        aTri.SetPoint(Point(cx - r, cy + r / 2), 0);
        aTri.SetPoint(Point(cx + r, cy + r / 2), 1);
        aTri.SetPoint(Point(cx, cy - r / 2 - 1), 2);
        break;
    case SYMBOL_ARROW_LEFT:
        aTri.SetPoint(Point(cx + r / 2, cy - r), 0);
        aTri.SetPoint(Point(cx + r / 2, cy + r), 1);
        aTri.SetPoint(Point(cx - r / 2 - 1, cy), 2);
        break;
    case SYMBOL_ARROW_RIGHT:
        aTri.SetPoint(Point(cx - r / 2, cy - r), 0);
        aTri.SetPoint(Point(cx - r / 2, cy + r), 1);
        aTri.SetPoint(Point(cx + r / 2 + 1, cy), 2);
        break;
    // A symbol without a case of its own gets this triangle too.
    default:   // down
        aTri.SetPoint(Point(cx - r, cy - r / 2), 0);
        aTri.SetPoint(Point(cx + r, cy - r / 2), 1);
        aTri.SetPoint(Point(cx, cy + r / 2 + 1), 2);
        break;
    }
    Color aInk = IsInputEnabled() ? Color(COL_BLACK) : Color(COL_DISABLEDTEXT);
    SetPen(Pen(aInk));
    SetFillInBrush(Brush(aInk));
    DrawPolygon(aTri);
}

// --- CheckBox and RadioButton ----------------------------------------------------------------------

CheckBox::CheckBox(Window* pParent, const ResId& rResId) : Button(pParent, rResId, "checkbox")
{
    // Either form in the resource checks the box: the flag "checked" or a "check" value other than
    // 0.
    bChecked = GetResNode().HasFlag("checked") || GetResNode().GetInt("check") != 0;
}

void CheckBox::Check(bool bCheck)
{
    // Setting the state from the program repaints but calls no click handler.
    if (bCheck != bChecked)
    {
        bChecked = bCheck;
        Invalidate();
    }
}

void CheckBox::Click()
{
    // The state flips before the handler runs, so the handler reads the new one.
    Check(!bChecked);
    Button::Click();
}

namespace
{
// The 13-pixel box (or circle) at the left of check and radio buttons, and the text after it.
constexpr int32_t MARK_SIZE = 13;
}

void CheckBox::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    int32_t y = (s.Height() - MARK_SIZE) / 2;
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(IsInputEnabled() ? Color(COL_WHITE) : Color(COL_DIALOG)));
    DrawRect(Rectangle(Point(0, y), Size(MARK_SIZE, MARK_SIZE)));
    if (bChecked)
    {
        // The mark is a cross from 3 to 9 inside the box, drawn with a pen 2 wide.
        SetPen(Pen(Color(COL_BLACK), 2));
        DrawLine(Point(3, y + 3), Point(MARK_SIZE - 4, y + MARK_SIZE - 4));
        DrawLine(Point(MARK_SIZE - 4, y + 3), Point(3, y + MARK_SIZE - 4));
    }
    // The text starts at 18, five pixels after the box, and the focus mark below at 16. A width of
    // at least 1 keeps the rectangle valid on a control narrower than that.
    Rectangle aText(Point(MARK_SIZE + 5, 0), Size(std::max<int32_t>(1, s.Width() - MARK_SIZE - 5), s.Height()));
    DrawControlText(aText, GetDisplayText(), false);
    if (HasFocus())
        DrawFocusMark(Rectangle(Point(MARK_SIZE + 3, 0), Size(std::max<int32_t>(1, s.Width() - MARK_SIZE - 3), s.Height())));
}

RadioButton::RadioButton(Window* pParent, const ResId& rResId) : Button(pParent, rResId, "radiobutton")
{
    // Goes through Check so that buttons already checked in the group are cleared, which setting
    // the flag alone would not do.
    if (GetResNode().HasFlag("checked") || GetResNode().GetInt("check") != 0)
        Check(true);
}

void RadioButton::UncheckGroup()
{
    Window* pParent = GetParent();
    if (!pParent)
        return;
    // The group is the run of radio buttons around this one, split where WB_GROUP starts one.
    std::vector<RadioButton*> aRadios;
    // Children of other kinds are skipped, so a label between two radio buttons does not split
    // their group.
    for (uint16_t i = 0; i < pParent->GetChildCount(); ++i)
        if (RadioButton* p = dynamic_cast<RadioButton*>(pParent->GetChild(i)))
            aRadios.push_back(p);
    auto it = std::find(aRadios.begin(), aRadios.end(), this);
    if (it == aRadios.end())
        return;
    size_t nMe = size_t(it - aRadios.begin()), nStart = nMe, nEnd = nMe;
    // A button with WB_GROUP belongs to the group it starts, so the walk back stops on it and the
    // walk forward stops before it. With the style on buttons 0 and 3 of five, button 2 gets the
    // run 0 to 2.
    while (nStart > 0 && !(aRadios[nStart]->GetStyle() & WB_GROUP))
        --nStart;
    while (nEnd + 1 < aRadios.size() && !(aRadios[nEnd + 1]->GetStyle() & WB_GROUP))
        ++nEnd;
    for (size_t i = nStart; i <= nEnd; ++i)
        if (aRadios[i] != this && aRadios[i]->bChecked)
        {
            // The flag is cleared directly, so the button losing its mark gets no click and its
            // handler is not called.
            aRadios[i]->bChecked = false;
            aRadios[i]->Invalidate();
        }
}

void RadioButton::Check(bool bCheck)
{
    // Only checking touches the others; Check(false) can leave the group with no button checked.
    if (bCheck)
        UncheckGroup();
    if (bCheck != bChecked)
    {
        bChecked = bCheck;
        Invalidate();
    }
}

void RadioButton::Click()
{
    // Clicking a checked button leaves it checked, yet its handler is still called.
    Check(true);
    Button::Click();
}

void RadioButton::Paint(const Rectangle&)
{
    Size s = GetOutputSizePixel();
    int32_t y = (s.Height() - MARK_SIZE) / 2;
    // An octagon reads as a circle at this size.
    const Point aRing[] = {Point(4, y),     Point(8, y),     Point(12, y + 4), Point(12, y + 8),
                           Point(8, y + 12), Point(4, y + 12), Point(0, y + 8),  Point(0, y + 4)};
    SetPen(Pen(Color(COL_BLACK)));
    SetFillInBrush(Brush(IsInputEnabled() ? Color(COL_WHITE) : Color(COL_DIALOG)));
    DrawPolygon(Polygon(8, aRing));
    if (bChecked)
    {
        SetFillInBrush(Brush(Color(COL_BLACK)));
        // The dot covers 4 to 8 of the 13 pixels, leaving 4 free on each side.
        DrawRect(Rectangle(Point(4, y + 4), Size(5, 5)));
    }
    Rectangle aText(Point(MARK_SIZE + 5, 0), Size(std::max<int32_t>(1, s.Width() - MARK_SIZE - 5), s.Height()));
    DrawControlText(aText, GetDisplayText(), false);
    if (HasFocus())
        DrawFocusMark(Rectangle(Point(MARK_SIZE + 3, 0), Size(std::max<int32_t>(1, s.Width() - MARK_SIZE - 3), s.Height())));
}
