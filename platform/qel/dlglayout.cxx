/*
 * Places a dialog's button row from the right edge inwards and turns typed digits into a bounded
 * number.
 */
#include <qel/dlglayout.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>

#include <cstdlib>
#include <string>

namespace DialogLayout
{
void PlaceButtons(Dialog& rDialog, PushButton& rOK, PushButton& rCancel, int32_t nWidth, int32_t y)
{
    rCancel.SetPosSizePixel(Point(nWidth - MARGIN - BUTTON_WIDTH, y), Size(BUTTON_WIDTH, LINE_HEIGHT));
    rOK.SetPosSizePixel(Point(nWidth - MARGIN - 2 * BUTTON_WIDTH - 8, y), Size(BUTTON_WIDTH, LINE_HEIGHT));
    rDialog.SetSizePixel(Size(nWidth, y + LINE_HEIGHT + MARGIN));
}

long ReadCount(const String& rText, long nMax)
{
    std::string aText = rText.GetStr();
    // Nine digits make at most 999999999, which fits even a 32-bit long, so strtol cannot
    // overflow; signs and blanks are refused here too.
    if (aText.empty() || aText.size() > 9 || aText.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    long n = strtol(aText.c_str(), nullptr, 10);
    return n >= 1 && n <= nMax ? n : 0;
}
}
