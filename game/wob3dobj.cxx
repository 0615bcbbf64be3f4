/*
 * Draws a piece made of cubes in perspective, with everything shrinking towards one vanishing
 * point. Each cube computes its faces and bounding box once, when it is built; the piece creates
 * its cubes in painting order, so that later ones cover earlier ones. Painting first saves the
 * background under the piece, and Change puts that background back before it builds the new shape.
 * Change does not draw the piece, so a Paint has to follow it.
 */
#include "wob3dobj.hxx"

#include <algorithm>
#include <cmath>
#include <qel/gdiobj.hxx>
#include <qel/polygon.hxx>

namespace
{
// One layer deeper, sizes and distances to the vanishing point shrink to 0.92; fFar is the
// remaining share by which a point moves towards it.
const double fNear = 0.92;
const double fFar = 1.0 - 0.92;

// Rounds down, also below zero, and goes through int32_t because converting a negative double
// straight to an unsigned type is undefined. Only 0 to 65535 come out unchanged; -1 becomes 65535.
uint16_t Floor16(double f) { return uint16_t(int32_t(std::floor(f))); }
}

Wob3DTetrisPart::Wob3DTetrisPart(OutputDevice* pTargetDev, float fX, float fY, float fSize, uint16_t nVpXIn,
                                 uint16_t nVpYIn)
    : pTarget(pTargetDev), nVpX(nVpXIn), nVpY(nVpYIn)
{
    // F is the front face, B the back one. With fX 110, fSize 30 and nVpX 200 the front runs from
    // 110 to 140 and the back from 117 (117.2) to 144 (144.8).
    const int32_t FL = Floor16(fX);
    const int32_t FR = Floor16(double(fX) + fSize);
    const int32_t FT = Floor16(fY);
    const int32_t FB = Floor16(double(fY) + fSize);
    const int32_t BL = Floor16(fFar * nVpX + fNear * fX);
    const int32_t BR = Floor16(fFar * nVpX + fNear * fX + fNear * fSize);
    const int32_t BT = Floor16(fY - fFar * (double(fY) - nVpY));
    const int32_t BB = Floor16(fY - fFar * (double(fY) - nVpY) + fNear * fSize);

    auto Set = [this](int nFace, Point a, Point b, Point c, Point d) {
        aFaces[nFace][0] = a;
        aFaces[nFace][1] = b;
        aFaces[nFace][2] = c;
        aFaces[nFace][3] = d;
        // Repeats the first corner, so that a polyline through the five points closes the outline.
        aFaces[nFace][4] = a;
    };
    Set(FACE_FRONT, Point(FL, FT), Point(FR, FT), Point(FR, FB), Point(FL, FB));
    Set(FACE_LEFT, Point(FL, FT), Point(BL, BT), Point(BL, BB), Point(FL, FB));
    Set(FACE_RIGHT, Point(FR, FT), Point(BR, BT), Point(BR, BB), Point(FR, FB));
    Set(FACE_TOP, Point(FL, FT), Point(FR, FT), Point(BR, BT), Point(BL, BT));
    Set(FACE_BOTTOM, Point(FL, FB), Point(FR, FB), Point(BR, BB), Point(BL, BB));

    nLeft = uint16_t(std::min(FL, BL));
    nTop = uint16_t(std::min(FT, BT));
    nRight = uint16_t(std::max(FR, BR));
    nBottom = uint16_t(std::max(FB, BB));
}

void Wob3DTetrisPart::SetDrawEquipment(ColorName eLine, ColorName eFill)
{
    pTarget->SetPen(Pen(Color(eLine), 0, 1));
    pTarget->SetFillInBrush(Brush(Color(eFill), 1));
}

void Wob3DTetrisPart::Paint(ColorName eLine, ColorName eFill, uint8_t bLinesOnly)
{
    // The wire frame ignores the piece's colours and hides nothing: all five outlines are drawn,
    // whichever way they face.
    if (bLinesOnly)
    {
        SetDrawEquipment(COL_GREEN, COL_WHITE);
        for (int i = 0; i < FACE_COUNT; ++i)
            pTarget->DrawPolyLine(Polygon(5, aFaces[i]));
        return;
    }
    SetDrawEquipment(eLine, eFill);
    pTarget->DrawPolygon(Polygon(5, aFaces[FACE_FRONT]));
    // The corners: front (FL,FT) and (FR,FB), back (BL,BT) and (BR,BB).
    const Point& rFrontTL = aFaces[FACE_FRONT][0];
    const Point& rFrontBR = aFaces[FACE_FRONT][2];
    const Point& rBackTL = aFaces[FACE_LEFT][1];
    const Point& rBackBR = aFaces[FACE_RIGHT][2];
    // A side shows only where the back reaches out past the front. In the example above 144 > 140
    // shows the right side, while 117 is not left of 110. A cube in front of the vanishing point
    // shows its front alone.
    if (rBackTL.X() < rFrontTL.X())
        pTarget->DrawPolygon(Polygon(5, aFaces[FACE_LEFT]));
    if (rBackBR.X() > rFrontBR.X())
        pTarget->DrawPolygon(Polygon(5, aFaces[FACE_RIGHT]));
    if (rBackTL.Y() < rFrontTL.Y())
        pTarget->DrawPolygon(Polygon(5, aFaces[FACE_TOP]));
    if (rBackBR.Y() > rFrontBR.Y())
        pTarget->DrawPolygon(Polygon(5, aFaces[FACE_BOTTOM]));
}

Wob3DTetrisObject::Wob3DTetrisObject(OutputDevice* pTargetDev, float fXIn, float fYIn, WobTetrisObjectDef aDefIn,
                                     float fSizeIn, uint16_t nVpXIn, uint16_t nVpYIn)
    : pTarget(pTargetDev), fX(fXIn), fY(fYIn), fSize(fSizeIn), nVpX(nVpXIn), nVpY(nVpYIn), aDef(aDefIn)
{
    // CreateParts works with arrays of eight cells, so the count must be capped before it runs.
    if (aDef.nCount > 8)
        aDef.nCount = 8;
    CreateParts();
}

Wob3DTetrisObject::~Wob3DTetrisObject() { DeleteParts(); }

void Wob3DTetrisObject::DeleteParts()
{
    // Walks all slots, so unused ones must hold null, which delete ignores. Clearing each pointer
    // lets the destructor run after an earlier call without deleting twice.
    for (Wob3DTetrisPart*& p : pParts)
    {
        delete p;
        p = nullptr;
    }
}

// Expects the old parts to be deleted already, since it overwrites their pointers. Layers go from
// the lowest z up, because higher ones are nearer to the viewer and must be painted over the
// deeper ones.
void Wob3DTetrisObject::CreateParts()
{
    const int nCount = aDef.nCount;
    if (nCount == 0)
        return;
    int nLowest = aDef.aParts[0].z;
    int nHighest = aDef.aParts[0].z;
    for (int i = 1; i < nCount; ++i)
    {
        nLowest = std::min<int>(nLowest, aDef.aParts[i].z);
        nHighest = std::max<int>(nHighest, aDef.aParts[i].z);
    }

    Wob3DPosition aOrder[8];
    int nEmitted = 0;
    for (int nLayer = nLowest; nEmitted < nCount && nLayer <= nHighest; ++nLayer)
    {
        // The front-face frame of this layer, one layer step at a time from the reference's.
        float lx = fX, ly = fY, ls = fSize;
        // Each step down makes the back face of one layer the front of the next: x 110 with size
        // 30 becomes 117.2 with 27.6 for z -1. Layer 0 runs neither loop.
        for (int k = 0; k < -nLayer; ++k)
        {
            lx = float(fFar * nVpX + fNear * lx);
            ly = float(ly - fFar * (double(ly) - nVpY));
            ls = float(fNear * ls);
        }
        // The exact inverse for layers above the reference: 200 - (200 - 117.2) / 0.92 gives 110
        // again.
        for (int k = 0; k < nLayer; ++k)
        {
            lx = float(nVpX - (nVpX - double(lx)) / fNear);
            ly = float(nVpY + (double(ly) - nVpY) / fNear);
            ls = float(ls / fNear);
        }

        Wob3DPosition aRemaining[8];
        int nRemaining = 0;
        for (int i = 0; i < nCount; ++i)
            if (aDef.aParts[i].z == nLayer)
                aRemaining[nRemaining++] = aDef.aParts[i];

        auto Find = [&](int dx, int dy) {
            for (int i = 0; i < nRemaining; ++i)
                if (aRemaining[i].x == dx && aRemaining[i].y == dy)
                    return i;
            return -1;
        };
        auto Emit = [&](int nIndex) {
            const Wob3DPosition a = aRemaining[nIndex];
            const float px = lx + a.x * ls;
            const float py = ly + a.y * ls;
            pParts[nEmitted] = new Wob3DTetrisPart(pTarget, px, py, ls, nVpX, nVpY);
            aOrder[nEmitted++] = a;
            // Closes the gap, so that Find sees only cells of this layer that are still to be
            // placed.
            for (int i = nIndex + 1; i < nRemaining; ++i)
                aRemaining[i - 1] = aRemaining[i];
            --nRemaining;
        };

        // Of two neighbours the one farther from the vanishing point goes first, so that the
        // nearer one's front face covers the side face reaching behind it.
        while (nRemaining > 0)
        {
            int nCand = 0;
            // Walks from neighbour to neighbour away from the vanishing point until none is left,
            // eight moves at most. Take cells at 110 and 140, size 30, vanishing point 200:
            // starting at 140 it moves to 110, which is emitted first, and the front of the second
            // then covers its right side.
            for (int nSteps = 0; nSteps < 8; ++nSteps)
            {
                const Wob3DPosition a = aRemaining[nCand];
                const float px = lx + a.x * ls;
                const float py = ly + a.y * ls;
                int nFound = -1;
                if (std::floor(py) < nVpY)
                    nFound = Find(a.x, a.y - 1);
                if (nFound < 0 && std::floor(py + ls) > nVpY)
                    nFound = Find(a.x, a.y + 1);
                if (nFound < 0 && std::floor(px) < nVpX)
                    nFound = Find(a.x - 1, a.y);
                if (nFound < 0 && std::floor(px + ls) > nVpX)
                    nFound = Find(a.x + 1, a.y);
                if (nFound < 0)
                    break;
                nCand = nFound;
            }
            Emit(nCand);
        }
    }
    // Stores the cells in painting order, so that aDef.aParts[i] describes pParts[i]; PaintPart
    // relies on this match.
    for (int i = 0; i < nEmitted; ++i)
        aDef.aParts[i] = aOrder[i];
}

void Wob3DTetrisObject::SaveUnder()
{
    if (aDef.nCount > 0)
    {
        nSmallestX = pParts[0]->GetLeft();
        nBiggestX = pParts[0]->GetRight();
        nSmallestY = pParts[0]->GetTop();
        nBiggestY = pParts[0]->GetBottom();
    }
    for (int i = 1; i < aDef.nCount; ++i)
    {
        nSmallestX = std::min(nSmallestX, pParts[i]->GetLeft());
        nBiggestX = std::max(nBiggestX, pParts[i]->GetRight());
        nSmallestY = std::min(nSmallestY, pParts[i]->GetTop());
        nBiggestY = std::max(nBiggestY, pParts[i]->GetBottom());
    }
    aSavePos = Point(nSmallestX, nSmallestY);
    // Both edges belong to the box, hence the + 1: from 110 to 144 is 35 pixels.
    aSaveSize = Size(int32_t(nBiggestX) - nSmallestX + 1, int32_t(nBiggestY) - nSmallestY + 1);
    pSaveUnder = std::make_unique<Bitmap>(pTarget->GetBitmap(aSavePos, aSaveSize));
}

void Wob3DTetrisObject::Paint(uint8_t bLinesOnly)
{
    // Must come before the drawing, or the saved picture would contain the piece itself and Change
    // could not remove it.
    SaveUnder();
    for (int i = 0; i < aDef.nCount; ++i)
        pParts[i]->Paint(aDef.eLine, aDef.eFill, bLinesOnly);
}

// Repaints the cube at one cell without touching the saved background; an offset that is not in
// the piece draws nothing.
void Wob3DTetrisObject::PaintPart(Wob3DPosition aOffset, uint8_t bLinesOnly)
{
    for (int i = 0; i < aDef.nCount; ++i)
    {
        const Wob3DPosition& a = aDef.aParts[i];
        if (a.x == aOffset.x && a.y == aOffset.y && a.z == aOffset.z)
            pParts[i]->Paint(aDef.eLine, aDef.eFill, bLinesOnly);
    }
}

void Wob3DTetrisObject::Change(float fXIn, float fYIn, WobTetrisObjectDef aDefIn, float fSizeIn)
{
    // Restores first, while aSavePos and aSaveSize still describe the old place; SaveUnder below
    // overwrites them. Without a saved picture there is nothing to put back.
    if (pSaveUnder)
    {
        pTarget->DrawBitmap(aSavePos, aSaveSize, *pSaveUnder);
        pSaveUnder.reset();
    }
    DeleteParts();
    fX = fXIn;
    fY = fYIn;
    aDef = aDefIn;
    if (aDef.nCount > 8)
        aDef.nCount = 8;
    fSize = fSizeIn;
    CreateParts();
    // Saves the new place while it is still free of the piece, so a further Change without a Paint
    // puts back the same pixels.
    SaveUnder();
}
