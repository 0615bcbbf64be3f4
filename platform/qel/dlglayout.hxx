#ifndef QEL_DLGLAYOUT_HXX
#define QEL_DLGLAYOUT_HXX

#include <cstdint>
#include <tulk/string.hxx>

class Dialog;
class PushButton;

// What the toolkit's own dialogs that are laid out in code (printer set-up, font choice) share.
// Internal.
namespace DialogLayout
{
constexpr int32_t MARGIN = 12;
constexpr int32_t LINE_HEIGHT = 24;
constexpr int32_t BUTTON_WIDTH = 80;

// Puts OK and Cancel side by side at the bottom right, their top at y, and sizes the dialog
// to nWidth and what they need.
void PlaceButtons(Dialog& rDialog, PushButton& rOK, PushButton& rCancel, int32_t nWidth, int32_t y);

// The value of a text of digits only, from 1 to nMax; 0 for any other text.
long ReadCount(const String& rText, long nMax);
}

#endif
