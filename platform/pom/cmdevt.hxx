#ifndef POM_CMDEVT_HXX
#define POM_CMDEVT_HXX

#include <cstdint>
#include <qel/gen.hxx>

// Command codes are bits; a window may be asked for several things at once.
constexpr uint16_t COMMAND_CONTEXTMENU = 0x0001;

// A request to a window that is not a plain mouse or key event: so far only the context
// menu, asked for by the right mouse button or by Shift+F10. The position is in the pixels of
// the window that receives the event; for a request from the keyboard it is where the menu
// should appear.
class CommandEvent
{
public:
    CommandEvent() = default;
    CommandEvent(const Point& rMousePos, uint16_t nCommandCode, bool bFromMouse)
        : aPos(rMousePos), nCommand(nCommandCode), bMouseEvent(bFromMouse) {}

    uint16_t GetCommand() const { return nCommand; }
    const Point& GetMousePosPixel() const { return aPos; }
    bool IsMouseEvent() const { return bMouseEvent; }

private:
    Point aPos;
    uint16_t nCommand = 0;
    bool bMouseEvent = false;
};

#endif
