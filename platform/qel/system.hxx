#ifndef QEL_SYSTEM_HXX
#define QEL_SYSTEM_HXX

#include <cstdint>

// The user interfaces the suite runs on; this toolkit is the X11 one. Stored settings keep
// one digit per interface (the type plus 1), so the numbers must stay below 9.
constexpr uint16_t GUI_WINDOWS = 0;
constexpr uint16_t GUI_OS2 = 1;
constexpr uint16_t GUI_MAC = 2;
constexpr uint16_t GUI_UNIX = 3;

class System
{
public:
    static uint16_t GetGUIType();
    // For tests that play another interface; the value stays until set again.
    static void SetGUIType(uint16_t nType);
};

#endif
