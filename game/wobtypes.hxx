#ifndef GAME_WOBTYPES_HXX
#define GAME_WOBTYPES_HXX

#include <cstdint>
#include <qel/color.hxx>

// A cell of the well (x column, y row, z layer with 0 at the bottom), or the offset of a cube
// from a piece's reference cell.
struct Wob3DPosition
{
    int8_t x = 0;
    int8_t y = 0;
    int8_t z = 0;
};

enum WobTetrisObjectType : uint8_t
{
    WOB_OBJECT_1 = 1,
    WOB_OBJECT_2,
    WOB_OBJECT_3,
    WOB_OBJECT_4,
    WOB_OBJECT_5,
    WOB_OBJECT_6,
    WOB_OBJECT_7
};

// Selects the piece set and multiplies the points.
enum WobTetrisDifLevel : uint8_t
{
    WOB_LEVEL_1 = 1,
    WOB_LEVEL_2,
    WOB_LEVEL_3
};

// A piece in one orientation: the first nCount parts are the offsets of its cubes.
struct WobTetrisObjectDef
{
    Wob3DPosition aParts[8];
    uint8_t nCount = 0;
    ColorName eFill = COL_BLACK;
    ColorName eLine = COL_BLACK;
};

// The well's size.
constexpr int WOB_COLUMNS = 6;
constexpr int WOB_ROWS = 6;
constexpr int WOB_LAYERS = 13;
constexpr int WOB_CELLS = WOB_COLUMNS * WOB_ROWS * WOB_LAYERS;

inline int WobCellIndex(int x, int y, int z) { return 78 * x + 13 * y + z; }

// The definition of a piece type at a level; count 0 for a type or level out of range.
WobTetrisObjectDef GetTetrisObjectDef(WobTetrisObjectType eType, WobTetrisDifLevel eLevel);

#endif
