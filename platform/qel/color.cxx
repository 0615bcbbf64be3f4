#include <qel/color.hxx>

namespace
{
const uint32_t aColorNameRGB[COL_NAME_COUNT] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    0xC0C0C0, // scroll bar
    0x008080, // desktop background
    0xC0C0C0, // dialog face
    0x000000, // window text
    0x000080, // highlight
    0xFFFFFF, // highlight text
    0xFFFFFF, // window face
    0x000000, // border
    0x808080, // shadow
    0xFFFFFF, // light
    0x808080, // disabled text
};
}

uint32_t GetColorNameRGB(uint16_t nName)
{
    return nName < COL_NAME_COUNT ? aColorNameRGB[nName] : 0;
}
