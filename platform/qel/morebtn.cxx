/*
 * Keeps a list of windows and an on/off state; a click flips the state, passes it to each listed
 * window through Show and repaints the matching arrows.
 */
#include <qel/morebtn.hxx>

#include <algorithm>

MoreButton::MoreButton(Window* pParent, WinBits nStyle) : PushButton(pParent, nStyle, "morebutton")
{
}

MoreButton::MoreButton(Window* pParent, const ResId& rResId) : PushButton(pParent, rResId, "morebutton")
{
    bState = GetResNode().GetInt("state") != 0;
}

void MoreButton::AddWindow(Window* pWindow)
{
    // Null and repeated windows are ignored, so one RemoveWindow is enough to drop a window.
    if (pWindow && std::find(aWindows.begin(), aWindows.end(), pWindow) == aWindows.end())
        aWindows.push_back(pWindow);
}

void MoreButton::RemoveWindow(Window* pWindow)
{
    aWindows.erase(std::remove(aWindows.begin(), aWindows.end(), pWindow), aWindows.end());
}

void MoreButton::SetState(bool bOn)
{
    if (bOn != bState)
    {
        bState = bOn;
        Invalidate();
    }
}

void MoreButton::Click()
{
    SetState(!bState);
    // The windows change before PushButton::Click runs, so whatever that call triggers already
    // finds them shown or hidden.
    for (Window* p : aWindows)
        p->Show(bState);
    PushButton::Click();
}

void MoreButton::Paint(const Rectangle&)
{
    PaintFrame();
    Size s = GetOutputSizePixel();
    // While pressed, the text moves one pixel right and down.
    int32_t nShift = IsPressed() ? 1 : 0;
    String aText = GetDisplayText();
    if (aText.Len())
        aText += String(" ");
    aText += String(bState ? "<<" : ">>");
    DrawControlText(Rectangle(Point(nShift, nShift), s), aText, true);
}
