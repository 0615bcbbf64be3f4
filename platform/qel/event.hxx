#ifndef QEL_EVENT_HXX
#define QEL_EVENT_HXX

#include <cstdint>
#include <qel/gen.hxx>

// Key codes: the key itself in the low 12 bits, the modifiers held in the bits above.
constexpr uint16_t KEY_0 = 0x0100;   // KEY_0 + n for the digit n
constexpr uint16_t KEY_1 = KEY_0 + 1;
constexpr uint16_t KEY_9 = KEY_0 + 9;
constexpr uint16_t KEY_A = 0x0200;   // KEY_A + n for the n-th letter
constexpr uint16_t KEY_C = KEY_A + 2;
constexpr uint16_t KEY_V = KEY_A + 21;
constexpr uint16_t KEY_X = KEY_A + 23;
constexpr uint16_t KEY_Z = KEY_A + 25;
constexpr uint16_t KEY_F1 = 0x0300;  // KEY_F1 + n - 1 for Fn, n up to 24
constexpr uint16_t KEY_DOWN = 0x0400;
constexpr uint16_t KEY_UP = 0x0401;
constexpr uint16_t KEY_LEFT = 0x0402;
constexpr uint16_t KEY_RIGHT = 0x0403;
constexpr uint16_t KEY_HOME = 0x0404;
constexpr uint16_t KEY_END = 0x0405;
constexpr uint16_t KEY_PAGEUP = 0x0406;
constexpr uint16_t KEY_PAGEDOWN = 0x0407;
constexpr uint16_t KEY_RETURN = 0x0500;
constexpr uint16_t KEY_ESCAPE = 0x0501;
constexpr uint16_t KEY_TAB = 0x0502;
constexpr uint16_t KEY_BACKSPACE = 0x0503;
constexpr uint16_t KEY_SPACE = 0x0504;
constexpr uint16_t KEY_INSERT = 0x0505;
constexpr uint16_t KEY_DELETE = 0x0506;
constexpr uint16_t KEY_CODE_MASK = 0x0FFF;

constexpr uint16_t KEY_SHIFT = 0x1000;
constexpr uint16_t KEY_MOD1 = 0x2000;   // Control
constexpr uint16_t KEY_MOD2 = 0x4000;   // Alt
constexpr uint16_t KEY_MODIFIERS_MASK = 0x7000;

constexpr uint16_t MOUSE_LEFT = 0x0001;
constexpr uint16_t MOUSE_MIDDLE = 0x0002;
constexpr uint16_t MOUSE_RIGHT = 0x0004;

class KeyCode
{
public:
    KeyCode() : nFullCode(0) {}
    explicit KeyCode(uint16_t nCodeAndModifiers) : nFullCode(nCodeAndModifiers) {}
    KeyCode(uint16_t nCode, uint16_t nModifier) : nFullCode(uint16_t((nCode & KEY_CODE_MASK) | (nModifier & KEY_MODIFIERS_MASK))) {}

    uint16_t GetCode() const { return nFullCode & KEY_CODE_MASK; }
    uint16_t GetModifier() const { return nFullCode & KEY_MODIFIERS_MASK; }
    uint16_t GetFullCode() const { return nFullCode; }
    bool IsShift() const { return nFullCode & KEY_SHIFT; }
    bool IsMod1() const { return nFullCode & KEY_MOD1; }
    bool IsMod2() const { return nFullCode & KEY_MOD2; }

    bool operator==(const KeyCode& r) const { return nFullCode == r.nFullCode; }

private:
    uint16_t nFullCode;
};

// A key press: the key and, for keys that type something, the character as a Unicode code
// point (else 0).
class KeyEvent
{
public:
    KeyEvent() : nCharCode(0), nRepeat(0) {}
    KeyEvent(uint32_t nChar, const KeyCode& rKeyCode, uint16_t nRepeatCount = 0)
        : nCharCode(nChar), aKeyCode(rKeyCode), nRepeat(nRepeatCount) {}

    uint32_t GetCharCode() const { return nCharCode; }
    const KeyCode& GetKeyCode() const { return aKeyCode; }
    uint16_t GetRepeat() const { return nRepeat; }

private:
    uint32_t nCharCode;
    KeyCode aKeyCode;
    uint16_t nRepeat;
};

// A mouse event in the receiving window's pixels. For a button press or release GetButtons
// names the button that changed; for a move, the buttons held.
class MouseEvent
{
public:
    MouseEvent() : nClicks(0), nButtons(0), nModifier(0) {}
    MouseEvent(const Point& rPos, uint16_t nClickCount, uint16_t nButtonBits, uint16_t nModifierBits = 0)
        : aPos(rPos), nClicks(nClickCount), nButtons(nButtonBits), nModifier(nModifierBits) {}

    const Point& GetPosPixel() const { return aPos; }
    uint16_t GetClicks() const { return nClicks; }
    uint16_t GetButtons() const { return nButtons; }
    uint16_t GetModifier() const { return nModifier; }
    bool IsLeft() const { return nButtons & MOUSE_LEFT; }
    bool IsMiddle() const { return nButtons & MOUSE_MIDDLE; }
    bool IsRight() const { return nButtons & MOUSE_RIGHT; }
    bool IsShift() const { return nModifier & KEY_SHIFT; }
    bool IsMod1() const { return nModifier & KEY_MOD1; }
    bool IsMod2() const { return nModifier & KEY_MOD2; }

private:
    Point aPos;
    uint16_t nClicks;
    uint16_t nButtons;
    uint16_t nModifier;
};

// One notch of the mouse wheel, at the pointer's position in the receiving window's pixels:
// GetDelta is -1 for up (or left when IsHorizontal), 1 for down (or right). The toolkit turns
// a vertical notch with Shift held into a sideways one before a window sees it.
class WheelEvent
{
public:
    WheelEvent() = default;
    WheelEvent(const Point& rPos, int16_t nNotches, bool bSideways, uint16_t nModifierBits = 0)
        : aPos(rPos), nDelta(nNotches), bHorizontal(bSideways), nModifier(nModifierBits) {}

    const Point& GetPosPixel() const { return aPos; }
    int16_t GetDelta() const { return nDelta; }
    bool IsHorizontal() const { return bHorizontal; }
    uint16_t GetModifier() const { return nModifier; }

private:
    Point aPos;
    int16_t nDelta = 0;
    bool bHorizontal = false;
    uint16_t nModifier = 0;
};

#endif
