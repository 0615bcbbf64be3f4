// The perspective picture of the well: the gate, the landed cubes and the falling piece in
// painting order, and the copies to the window.
#include <algorithm>
#include <cmath>
#include <qel/gdiobj.hxx>
#include <qel/polygon.hxx>
#include <qel/virdev.hxx>
#include <qel/window.hxx>
#include "wobstatus.hxx"

// Computes the fixed geometry that all drawing here relies on. Each aDepth entry holds the left
// edge, the bottom edge and the cell size of the well at one depth, 0 at the gate and 13 at the
// back wall. With cell size 66 the gate runs from 10 to 406 both ways and the vanishing point is
// (227, 188).
void WobStatusControler::CalculateGameData()
{
    float* S = &aDepth[0][2];
    aDepth[0][2] = 66.0f;
    aDepth[0][0] = 10.0f;
    aDepth[0][1] = 6.0f * S[0] + 10.0f;
    const double t = 6.0 * aDepth[0][2] * 0.55;
    nVpX = uint16_t(std::floor(aDepth[0][0] + t));
    nVpY = uint16_t(std::floor(aDepth[0][1] - t));
    float p = 0.92f;
    // Every step back shrinks the cells to 0.92 and moves the corner toward the vanishing point by
    // the same ratio, so the edges stay straight. Depth 1 has left edge 10 + 217 * 0.08 = 27.36
    // and size 60.72.
    for (int d = 1; d <= 13; ++d)
    {
        aDepth[d][0] = float(aDepth[0][0] + (nVpX - aDepth[0][0]) * (1.0 - p));
        aDepth[d][1] = float(aDepth[0][1] + (nVpY - aDepth[0][1]) * (1.0 - p));
        aDepth[d][2] = float(0.92 * aDepth[d - 1][2]);
        p = float(0.92 * p);
    }
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            for (int z = 0; z < 13; ++z)
            {
                // Layers count from the back: layer 12 lies at the gate, depth 0, and layer 0 at
                // depth 12. Each cell stores the top left corner of its front face, with row 0 at
                // the top.
                const float* D = aDepth[12 - z];
                float* pCell = aCells[WobCellIndex(x, y, z)];
                pCell[0] = float(D[0] + x * double(D[2]));
                pCell[1] = float(D[1] - 6.0 * D[2] + y * double(D[2]));
            }
}

void WobStatusControler::DrawGate()
{
    auto X = [this](int d) { return aDepth[d][0]; };
    auto Y = [this](int d) { return aDepth[d][1]; };
    auto S = [this](int d) { return aDepth[d][2]; };
    auto P = [](float fx, float fy) { return Point(int32_t(fx), int32_t(fy)); };

    pVDev->SetPen(Pen(Color(COL_BLACK), 0, 1));
    pVDev->SetFillInBrush(Brush(Color(COL_LIGHTGRAY), 1));
    // Fills the whole well first, which also wipes any cubes drawn there; they must be repainted
    // afterwards.
    pVDev->DrawRect(Rectangle(9, 9, int32_t(X(0) + 6 * S(0) + 1), int32_t(Y(0) + 1)), 0, 0);
    pVDev->SetPen(Pen(Color(COL_WHITE), 0, 1));
    for (int d = 0; d <= 13; ++d)
    {
        const Point a[5] = {P(X(d), Y(d) - 6 * S(d)), P(X(d) + 6 * S(d), Y(d) - 6 * S(d)), P(X(d) + 6 * S(d), Y(d)),
                            P(X(d), Y(d)), P(X(d), Y(d) - 6 * S(d))};
        pVDev->DrawPolyLine(Polygon(5, a));
    }
    for (int i = 1; i <= 5; ++i)
    {
        const Point a[4] = {P(X(0), Y(0) - i * S(0)), P(X(13), Y(13) - i * S(13)),
                            P(X(13) + 6 * S(13), Y(13) - i * S(13)), P(X(0) + 6 * S(0), Y(0) - i * S(0))};
        pVDev->DrawPolyLine(Polygon(4, a));
    }
    for (int i = 0; i <= 6; ++i)
    {
        const Point a[4] = {P(X(0) + i * S(0), Y(0)), P(X(13) + i * S(13), Y(13)),
                            P(X(13) + i * S(13), Y(13) - 6 * S(13)), P(X(0) + i * S(0), Y(0) - 6 * S(0))};
        pVDev->DrawPolyLine(Polygon(4, a));
    }
}

// Paints the layers from nFromLayer to the gate, back to front, so that nearer cubes cover farther
// ones. It erases nothing.
void WobStatusControler::Repaint(uint8_t nFromLayer)
{
    for (int z = nFromLayer; z <= 12; ++z)
    {
        // Rows above the vanishing point from the outside in, then the rows below it from the
        // bottom up, and the row that straddles it last.
        int r = 6;
        // r is the first row whose top edge is at or below the vanishing point, or 6 if there is
        // none. In layer 12 the tops are 10, 76, 142 and 208, so r is 3 and the order is 0, 1, 5,
        // 4, 3, 2.
        for (int row = 0; row < 6; ++row)
            if (int32_t(std::floor(aCells[WobCellIndex(0, row, z)][1])) >= nVpY)
            {
                r = row;
                break;
            }
        for (int row = 0; row <= r - 2; ++row)
            DrawRow(uint8_t(row), uint8_t(z));
        for (int row = 5; row >= r; --row)
            DrawRow(uint8_t(row), uint8_t(z));
        if (r >= 1)
            DrawRow(uint8_t(r - 1), uint8_t(z));
    }
}

void WobStatusControler::DrawRow(uint8_t nRow, uint8_t nLayer)
{
    int c = 6;
    for (int col = 0; col < 6; ++col)
        if (int32_t(std::floor(aCells[WobCellIndex(col, nRow, nLayer)][0])) >= nVpX)
        {
            c = col;
            break;
        }
    // Same rule as for the rows: side faces reach toward the vanishing point, so inner cubes must
    // come later to cover them. In layer 12 c is 4 and the order 0, 1, 2, 5, 4, 3; every column
    // appears once for any c.
    int aOrder[6];
    int n = 0;
    for (int col = 0; col <= c - 2; ++col)
        aOrder[n++] = col;
    for (int col = 5; col >= c; --col)
        aOrder[n++] = col;
    if (c >= 1)
        aOrder[n++] = c - 1;

    for (int i = 0; i < n; ++i)
    {
        const int x = aOrder[i];
        const float* pCell = aCells[WobCellIndex(x, nRow, nLayer)];
        if (aStatusMatrix[WobCellIndex(x, nRow, nLayer)] == 1)
        {
            Wob3DTetrisPart aCube(pVDev, pCell[0], pCell[1], aDepth[12 - nLayer][2], nVpX, nVpY);
            aCube.Paint(COL_BLACK, aLayerColours[nLayer], 0);
        }
        else if (pCurrent)
        {
            for (int k = 0; k < aCurrentDef.nCount; ++k)
            {
                const Wob3DPosition& a = aCurrentDef.aParts[k];
                // The part offsets are relative to aPosition. Painting single parts here lets
                // landed cubes and the piece hide each other correctly.
                if (aPosition.x + a.x == x && aPosition.y + a.y == nRow && aPosition.z + a.z == nLayer)
                    pCurrent->PaintPart(a, bLinesOnly);
            }
        }
    }
}

// Remembers the box of the piece before it moves. Call it before ChangeCurrentObjectSettings, or
// ShowCurrentObject cannot include the old place in its copy.
void WobStatusControler::GetCurrentObjectUsedRect()
{
    if (!pCurrent)
        return;
    nUsedLeft = pCurrent->GetSmallestX();
    nUsedTop = pCurrent->GetSmallestY();
    nUsedRight = pCurrent->GetBiggestX();
    nUsedBottom = pCurrent->GetBiggestY();
}

void WobStatusControler::ChangeCurrentObjectSettings()
{
    if (!pCurrent)
        return;
    const int nCell = WobCellIndex(aPosition.x, aPosition.y, aPosition.z);
    pCurrent->Change(aCells[nCell][0], aCells[nCell][1], aCurrentDef, aDepth[12 - aPosition.z][2]);
}

void WobStatusControler::ShowCurrentObject()
{
    if (!pCurrent)
        return;
    // The clamp matters because of the cast: -1 would become 255 and Repaint would paint nothing.
    Repaint(uint8_t(std::max(0, aPosition.z + LowestPartZ())));
    const uint16_t nLeft = std::min(nUsedLeft, pCurrent->GetSmallestX());
    const uint16_t nTop = std::min(nUsedTop, pCurrent->GetSmallestY());
    const uint16_t nRight = std::max(nUsedRight, pCurrent->GetBiggestX());
    const uint16_t nBottom = std::max(nUsedBottom, pCurrent->GetBiggestY());
    if (!pWindow)
        return;
    const Point aPos(nLeft, nTop);
    // The box joins the old and new place, so the window loses the old picture in one copy. Both
    // edges are inclusive, hence the + 1.
    const Bitmap aBitmap = pVDev->GetBitmap(aPos, Size(int32_t(nRight) - nLeft + 1, int32_t(nBottom) - nTop + 1));
    pWindow->DrawBitmap(aPos, aBitmap);
}

void WobStatusControler::Paint()
{
    if (!pWindow)
        return;
    // 10 + 396 + 3 - 10 = 399 pixels from 9 on, which ends at 407 like the rectangle filled by
    // DrawGate.
    const int32_t nWidth = int32_t(aDepth[0][0] + 6 * aDepth[0][2] + 3 - 10);
    const int32_t nHeight = int32_t(aDepth[0][1] + 3 - 10);
    pWindow->DrawBitmap(Point(9, 9), pVDev->GetBitmap(Point(9, 9), Size(nWidth, nHeight)));
}
