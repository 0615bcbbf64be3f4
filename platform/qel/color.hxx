#ifndef QEL_COLOR_HXX
#define QEL_COLOR_HXX

#include <cstdint>

// The fixed palette: 0 to 15 are the classic sixteen colours, the numbers above are the
// colours of the toolkit's own look (faces, texts, selection), so that every caller that
// names a number gets the same colour everywhere.
enum ColorName : uint16_t
{
    COL_BLACK = 0,
    COL_BLUE = 1,
    COL_GREEN = 2,
    COL_CYAN = 3,
    COL_RED = 4,
    COL_MAGENTA = 5,
    COL_BROWN = 6,
    COL_GRAY = 7,
    COL_LIGHTGRAY = 8,
    COL_LIGHTBLUE = 9,
    COL_LIGHTGREEN = 10,
    COL_LIGHTCYAN = 11,
    COL_LIGHTRED = 12,
    COL_LIGHTMAGENTA = 13,
    COL_YELLOW = 14,
    COL_WHITE = 15,
    COL_SCROLLBAR = 16,
    COL_BACKGROUND = 17,
    COL_DIALOG = 18,        // face of dialogs and buttons
    COL_WINDOWTEXT = 19,
    COL_HIGHLIGHT = 20,     // selection background
    COL_HIGHLIGHTTEXT = 21, // text on the selection
    COL_WINDOW = 22,        // face of edit fields and lists
    COL_BORDER = 23,
    COL_SHADOW = 24,
    COL_LIGHT = 25,
    COL_DISABLEDTEXT = 26,
    COL_NAME_COUNT = 27
};

// 0x00RRGGBB value of a palette number; numbers past the palette give black.
uint32_t GetColorNameRGB(uint16_t nName);

constexpr uint16_t COL_NAME_NONE = 0xFFFF;

// A colour remembers the palette number it was made from (GetColorName), so that logs of
// drawing calls can show it; equality compares the colour values only.
class Color
{
public:
    Color() : nRGB(0) {}
    Color(ColorName eName) : nRGB(GetColorNameRGB(eName)), nName(eName) {}
    // A palette number given as a plain number: Color(20).
    explicit Color(int nName) : nRGB(GetColorNameRGB(uint16_t(nName))), nName(uint16_t(nName)) {}
    Color(uint8_t nRed, uint8_t nGreen, uint8_t nBlue)
        : nRGB((uint32_t(nRed) << 16) | (uint32_t(nGreen) << 8) | nBlue) {}
    static Color FromRGB(uint32_t nRGB) { Color c; c.nRGB = nRGB & 0xFFFFFF; return c; }

    uint8_t GetRed() const { return uint8_t(nRGB >> 16); }
    uint8_t GetGreen() const { return uint8_t(nRGB >> 8); }
    uint8_t GetBlue() const { return uint8_t(nRGB); }
    uint32_t GetRGB() const { return nRGB; }   // 0x00RRGGBB
    uint16_t GetColorName() const { return nName; }   // COL_NAME_NONE when made from values

    bool operator==(const Color& r) const { return nRGB == r.nRGB; }
    bool operator!=(const Color& r) const { return nRGB != r.nRGB; }

private:
    uint32_t nRGB;
    uint16_t nName = COL_NAME_NONE;
};

#endif
