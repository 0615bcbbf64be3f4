/*
 * Shows a list of items in a floating window and blocks until one is chosen or the list is
 * cancelled. SelectFloat::Run sizes and places the window, makes it modal and runs a nested event
 * loop on its bDone flag. Mouse and key handlers move the mark and end in Finish, which stores the
 * result and sets that flag. CalcSize, ItemAt and Paint each add up the row heights from
 * GetHeightOf, so they have to agree on the layout.
 */
#include <qel/selectfloat.hxx>
#include <qel/loop.hxx>
#include <qel/window.hxx>

#include <algorithm>

namespace
{
constexpr int32_t SEPARATOR_HEIGHT = 7;
constexpr int32_t TEXT_INDENT = 12;

class SelectFloatWindow : public Window
{
public:
    SelectFloatWindow(Window* pOwner, const std::vector<SelectFloatItem>& rItems, bool bMnemonics)
        : Window(pOwner, WB_BORDER, nullptr, "window", true), rItems(rItems), bMnemonics(bMnemonics)
    {
        SetBackgroundBrush(Brush(Color(COL_WINDOW)));
    }

    int32_t GetItemHeight() const { return GetTextHeight() + 6; }
    int32_t GetHeightOf(size_t i) const { return rItems[i].bSeparator ? SEPARATOR_HEIGHT : GetItemHeight(); }

    String GetShownText(size_t i) const
    {
        // Works on a copy, so the caller's item keeps its '~'. Measuring and painting both use
        // this text, which keeps the width right.
        String a(rItems[i].aText);
        if (bMnemonics)
            a.EraseAllChars('~');
        return a;
    }

    Size CalcSize(int32_t nMinWidth) const
    {
        // The 2 is one pixel of border above and one below the rows; ItemAt and Paint start at y =
        // 1 to match.
        int32_t nWidth = nMinWidth, nHeight = 2;
        for (size_t i = 0; i < rItems.size(); ++i)
        {
            nHeight += GetHeightOf(i);
            if (!rItems[i].bSeparator)
                nWidth = std::max(nWidth, GetTextWidth(GetShownText(i)) + 2 * TEXT_INDENT);
        }
        return Size(std::max<int32_t>(nWidth, 20), std::max<int32_t>(nHeight, 4));
    }

    int32_t ItemAt(const Point& rPos) const
    {
        if (rPos.X() < 0 || rPos.X() >= GetOutputSizePixel().Width())
            return -1;
        int32_t y = 1;
        for (size_t i = 0; i < rItems.size(); ++i)
        {
            int32_t h = GetHeightOf(i);
            // Separators and disabled items give -1 like a miss, so the mouse can neither mark nor
            // choose them.
            if (rPos.Y() >= y && rPos.Y() < y + h)
                return rItems[i].bSeparator || !rItems[i].bEnabled ? -1 : int32_t(i);
            y += h;
        }
        return -1;
    }

    void Paint(const Rectangle&) override
    {
        Size s = GetOutputSizePixel();
        SetPen(Pen(Color(COL_BLACK)));
        SetFillInBrush(Brush(Color(COL_WINDOW)));
        DrawRect(Rectangle(Point(0, 0), s));
        // Each row starts from this font and puts it back, so the colour of a marked or disabled
        // row does not carry over.
        Font aSaved = GetFont();
        int32_t y = 1;
        for (size_t i = 0; i < rItems.size(); ++i)
        {
            int32_t h = GetHeightOf(i);
            if (rItems[i].bSeparator)
            {
                SetPen(Pen(Color(COL_GRAY)));
                DrawLine(Point(4, y + h / 2), Point(s.Width() - 5, y + h / 2));
            }
            else
            {
                Font aFont(aSaved);
                aFont.SetTransparent(true);
                if (int32_t(i) == nMarked)
                {
                    SetPen(Pen(Color(COL_HIGHLIGHT), 0, PEN_NULL));
                    SetFillInBrush(Brush(Color(COL_HIGHLIGHT)));
                    DrawRect(Rectangle(Point(1, y), Size(s.Width() - 2, h)));
                    aFont.SetColor(Color(COL_HIGHLIGHTTEXT));
                }
                else if (!rItems[i].bEnabled)
                    aFont.SetColor(Color(COL_DISABLEDTEXT));
                OutputDevice::SetFont(aFont);
                DrawText(Point(TEXT_INDENT, y + 3), GetShownText(i));
                OutputDevice::SetFont(aSaved);
            }
            y += h;
        }
    }

    void Mark(int32_t n)
    {
        // Mouse moves within one row arrive here repeatedly; only a real change causes a repaint.
        if (n != nMarked)
        {
            nMarked = n;
            Invalidate();
        }
    }

    void MouseMove(const MouseEvent& rEvent) override { Mark(ItemAt(rEvent.GetPosPixel())); }
    void MouseButtonDown(const MouseEvent& rEvent) override
    {
        if (rEvent.IsLeft())
            Mark(ItemAt(rEvent.GetPosPixel()));
    }
    void MouseButtonUp(const MouseEvent& rEvent) override
    {
        if (!rEvent.IsLeft())
            return;
        int32_t n = ItemAt(rEvent.GetPosPixel());
        // Releasing the button outside an enabled item leaves the list open.
        if (n >= 0)
            Finish(n);
    }

    void KeyInput(const KeyEvent& rEvent) override
    {
        switch (rEvent.GetKeyCode().GetCode())
        {
        case KEY_UP: Step(-1); break;
        case KEY_DOWN: Step(1); break;
        case KEY_RETURN:
            if (nMarked >= 0)
                Finish(nMarked);
            break;
        case KEY_ESCAPE: Finish(-1); break;
        default: break;
        }
    }

    bool Close() override
    {
        Finish(-1);
        return true;
    }

    // Moves the mark to the next enabled item in that direction, wrapping around.
    void Step(int32_t nDir)
    {
        int32_t nCount = int32_t(rItems.size());
        int32_t n = nMarked;
        for (int32_t k = 0; k < nCount; ++k)
        {
            // Without a mark, start at the first or last item depending on the direction. Adding
            // nCount keeps the remainder from going negative: with 5 items, stepping up from 0
            // gives (0 - 1 + 5) % 5 = 4.
            n = n < 0 ? (nDir > 0 ? 0 : nCount - 1) : (n + nDir + nCount) % nCount;
            if (!rItems[n].bSeparator && rItems[n].bEnabled)
            {
                Mark(n);
                return;
            }
        }
    }

    void Finish(int32_t n)
    {
        nChosen = n;
        bDone = true;
    }

    // A reference to the caller's list, which must stay alive and unchanged while the window is
    // open.
    const std::vector<SelectFloatItem>& rItems;
    bool bMnemonics;
    // Either -1 or the index of an enabled item that is no separator. KEY_RETURN passes it on
    // unchecked and relies on this.
    int32_t nMarked = -1;
    int32_t nChosen = -1;
    bool bDone = false;
};
}

int32_t SelectFloat::Run(Window* pOwner, const Point& rPos, const std::vector<SelectFloatItem>& rItems,
                         int32_t nMinWidth, bool bMnemonics, int32_t nMarked)
{
    if (rItems.empty())
        return -1;
    Window* pOwnerTop = pOwner ? pOwner->GetTopLevel() : nullptr;
    SelectFloatWindow aFloat(pOwnerTop, rItems, bMnemonics);
    aFloat.SetSizePixel(aFloat.CalcSize(nMinWidth));
    // An initial mark that is out of range or cannot be chosen is ignored, and the list opens
    // without one.
    if (nMarked >= 0 && size_t(nMarked) < rItems.size() && !rItems[nMarked].bSeparator && rItems[nMarked].bEnabled)
        aFloat.nMarked = nMarked;
    aFloat.SetPosPixel(pOwner ? pOwnerTop->GetPosPixel() + pOwner->OutputToScreenPixel(rPos) : rPos);
    aFloat.Show();
    WindowSystem::PushModal(&aFloat, true);
    // Returns once Finish has set bDone. The window lives on this stack frame, so modal state has
    // to be undone before leaving.
    EventLoop::RunUntil(aFloat.bDone);
    WindowSystem::PopModal(&aFloat);
    aFloat.Hide();
    return aFloat.nChosen;
}
