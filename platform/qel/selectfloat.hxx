#ifndef QEL_SELECTFLOAT_HXX
#define QEL_SELECTFLOAT_HXX

#include <cstdint>
#include <vector>
#include <tulk/string.hxx>
#include <qel/gen.hxx>

class Window;

// Internal to the toolkit: the floating list under popup menus and drop-down fields.
struct SelectFloatItem
{
    String aText;
    bool bEnabled = true;
    bool bSeparator = false;
};

class SelectFloat
{
public:
    // Shows the items in a frame of their own at rPos of pOwner's pixels (of the screen when
    // pOwner is null), at least nMinWidth wide, and runs the loop until the user chooses an
    // enabled item (a release of the left button over it, or Return on the marked one) or gives
    // up (Escape, the window manager's close). Up and Down move the mark. Input reaches only the
    // list while it runs. With bMnemonics, "~" in the texts is not drawn. nMarked, when it is
    // an item's index, is marked at the start (the entry a drop-down shows). Answers the
    // chosen index or -1.
    static int32_t Run(Window* pOwner, const Point& rPos, const std::vector<SelectFloatItem>& rItems,
                       int32_t nMinWidth, bool bMnemonics, int32_t nMarked = -1);
};

#endif
