#ifndef GAME_WOB3DOBJ_HXX
#define GAME_WOB3DOBJ_HXX

#include <cstdint>
#include <memory>
#include <qel/bitmap.hxx>
#include <qel/color.hxx>
#include <qel/gen.hxx>
#include <qel/outdev.hxx>
#include "wobtypes.hxx"

// One cube in one-point perspective: its front face at (x, y) with the given edge, and the
// back face pulled toward the vanishing point.
class Wob3DTetrisPart
{
public:
    Wob3DTetrisPart(OutputDevice* pTarget, float fX, float fY, float fSize, uint16_t nVpX, uint16_t nVpY);

    void SetDrawEquipment(ColorName eLine, ColorName eFill);
    // Solid: the front and the side faces turned toward the vanishing point. Lines only: the
    // outlines of all five faces in the wire-frame colours.
    void Paint(ColorName eLine, ColorName eFill, uint8_t bLinesOnly);

    uint16_t GetLeft() const { return nLeft; }
    uint16_t GetTop() const { return nTop; }
    uint16_t GetRight() const { return nRight; }
    uint16_t GetBottom() const { return nBottom; }

    enum Face { FACE_FRONT, FACE_LEFT, FACE_RIGHT, FACE_TOP, FACE_BOTTOM, FACE_COUNT };
    const Point* GetFace(int nFace) const { return aFaces[nFace]; }

private:
    OutputDevice* pTarget;
    uint16_t nVpX;
    uint16_t nVpY;
    uint16_t nLeft;
    uint16_t nTop;
    uint16_t nRight;
    uint16_t nBottom;
    Point aFaces[FACE_COUNT][5];
};

// A piece of cubes in painting order, with the picture of what lies under it so that it can
// be moved without redrawing its surroundings.
class Wob3DTetrisObject
{
public:
    Wob3DTetrisObject(OutputDevice* pTarget, float fX, float fY, WobTetrisObjectDef aDef, float fSize, uint16_t nVpX,
                      uint16_t nVpY);
    ~Wob3DTetrisObject();
    Wob3DTetrisObject(const Wob3DTetrisObject&) = delete;
    Wob3DTetrisObject& operator=(const Wob3DTetrisObject&) = delete;

    void CreateParts();
    void Paint(uint8_t bLinesOnly);
    void PaintPart(Wob3DPosition aOffset, uint8_t bLinesOnly);
    // Puts back what lay under the piece, rebuilds it and saves what lies under its new place;
    // draws nothing.
    void Change(float fX, float fY, WobTetrisObjectDef aDef, float fSize);

    uint16_t GetSmallestX() const { return nSmallestX; }
    uint16_t GetSmallestY() const { return nSmallestY; }
    uint16_t GetBiggestX() const { return nBiggestX; }
    uint16_t GetBiggestY() const { return nBiggestY; }

    // The parts in painting order and their cubes.
    const WobTetrisObjectDef& GetDefinition() const { return aDef; }
    const Wob3DTetrisPart* GetPart(int i) const { return i < aDef.nCount ? pParts[i] : nullptr; }
    const Bitmap* GetSaveUnder() const { return pSaveUnder.get(); }

private:
    void DeleteParts();
    void SaveUnder();

    OutputDevice* pTarget;
    float fX;
    float fY;
    float fSize;
    uint16_t nVpX;
    uint16_t nVpY;
    WobTetrisObjectDef aDef;
    Wob3DTetrisPart* pParts[8] = {};
    Point aSavePos;
    Size aSaveSize;
    uint16_t nSmallestX = 0;
    uint16_t nBiggestX = 0;
    uint16_t nSmallestY = 0;
    uint16_t nBiggestY = 0;
    std::unique_ptr<Bitmap> pSaveUnder;
};

#endif
