/*
 * Plays the game on a matrix of 6 by 6 by 13 cells, in which 1 marks a settled cube. Forward()
 * creates a piece when none is falling, else lowers it by one layer or settles it into the matrix.
 * Moves and turns change aPosition or aCurrentDef first, then have Accept() keep or undo the
 * change as CheckPosition() decides. Game over, points and the next type go to the owner through
 * links.
 */
#include "wobstatus.hxx"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <qel/virdev.hxx>
#include <qel/window.hxx>

WobStatusControler::WobStatusControler(Window* pWin, const Link& rGameOver, const Link& rPoints,
                                       const Link& rPreview)
    : pVDev(nullptr), pWindow(pWin), aGameOverLink(rGameOver), aPointsLink(rPoints), aPreviewLink(rPreview)
{
    pVDev = new VirtualDevice;
    pVDev->SetOutputSizePixel(pVDev->LogicToPixel(Size(460, 460)), true);
    pCurrent = nullptr;
    EmptyStatusMatrix();
    SetNextTetrisObjectType2Create();
    CalculateGameData();
    DrawGate();
    eLevel = WOB_LEVEL_1;
    nPoints = 0;
    static const ColorName aColours[WOB_LAYERS] = {
        COL_YELLOW, COL_BLUE, COL_GREEN, COL_CYAN, COL_RED, COL_MAGENTA, COL_BROWN,
        COL_GRAY, COL_LIGHTMAGENTA, COL_LIGHTBLUE, COL_LIGHTGREEN, COL_LIGHTCYAN, COL_LIGHTRED};
    std::copy(aColours, aColours + WOB_LAYERS, aLayerColours);
    bLinesOnly = 0;
}

WobStatusControler::~WobStatusControler()
{
    delete pCurrent;
    delete pVDev;
}

void WobStatusControler::EmptyStatusMatrix() { std::memset(aStatusMatrix, 0, sizeof(aStatusMatrix)); }

void WobStatusControler::SetNextTetrisObjectType2Create()
{
    srand(unsigned(time(nullptr)));
    eNextType = WobTetrisObjectType(rand() % 7 + 1);
}

bool WobStatusControler::CheckPosition(Wob3DPosition aPos, WobTetrisObjectDef aDef) const
{
    for (int i = 0; i < aDef.nCount && i < 8; ++i)
    {
        const int x = int(aPos.x) + aDef.aParts[i].x;
        const int y = int(aPos.y) + aDef.aParts[i].y;
        const int z = int(aPos.z) + aDef.aParts[i].z;
        // The limits are tested before the matrix is read, because an index past one edge can name
        // a cell elsewhere: (0, 6, 0) gives 78, which is (1, 0, 0).
        if (x > 5 || y > 5 || z > 12 || x < 0 || y < 0 || z < 0)
            return false;
        if (aStatusMatrix[WobCellIndex(x, y, z)] == 1)
            return false;
    }
    return true;
}

void WobStatusControler::SaveTetrisObjectInStatusMatrix()
{
    for (int i = 0; i < aCurrentDef.nCount; ++i)
    {
        const Wob3DPosition& a = aCurrentDef.aParts[i];
        aStatusMatrix[WobCellIndex(aPosition.x + a.x, aPosition.y + a.y, aPosition.z + a.z)] = 1;
    }
}

int WobStatusControler::LowestPartZ() const
{
    int n = aCurrentDef.nCount ? aCurrentDef.aParts[0].z : 0;
    for (int i = 1; i < aCurrentDef.nCount; ++i)
        n = std::min<int>(n, aCurrentDef.aParts[i].z);
    return n;
}

void WobStatusControler::Forward()
{
    if (!pCurrent)
    {
        // Full layers go first, so the new piece is tested against the room they leave.
        ClearCheck();
        Repaint(0);
        Paint();
        aCurrentDef = GetTetrisObjectDef(eNextType, eLevel);
        int nHighest = aCurrentDef.nCount ? aCurrentDef.aParts[0].z : 0;
        for (int i = 1; i < aCurrentDef.nCount; ++i)
            nHighest = std::max<int>(nHighest, aCurrentDef.aParts[i].z);
        aPosition.x = 2;
        aPosition.y = 2;
        // Puts the highest cube in the top layer: with a highest offset of 1 the reference cell
        // starts in layer 11, and 11 + 1 = 12.
        aPosition.z = int8_t(12 - nHighest);
        if (!CheckPosition(aPosition, aCurrentDef))
        {
            // The link comes before Stop(), which sets the points to zero.
            aGameOverLink.Call(&nPoints);
            Stop();
            return;
        }
        const int nDepth = 12 - aPosition.z;
        const int nCell = WobCellIndex(aPosition.x, aPosition.y, aPosition.z);
        pCurrent = new Wob3DTetrisObject(pVDev, aCells[nCell][0], aCells[nCell][1], aCurrentDef, aDepth[nDepth][2],
                                         nVpX, nVpY);
        pCurrent->Paint(bLinesOnly);
        GetCurrentObjectUsedRect();
        ShowCurrentObject();

        SetNextTetrisObjectType2Create();
        aPreviewLink.Call(&eNextType);

        nPoints += (bLinesOnly ? 8u : 10u) * eLevel;
        aPointsLink.Call(&nPoints);

        // From 1195 points, a level 1 piece worth 10 leads to 1205 and so to level 2, which first
        // shapes the next piece. A game already at level 3 is not put back.
        if (nPoints >= 1201 && nPoints <= 2799 && eLevel != WOB_LEVEL_3)
            eLevel = WOB_LEVEL_2;
        if (nPoints > 2800)
            eLevel = WOB_LEVEL_3;
        return;
    }

    if (aPosition.z > 0)
    {
        --aPosition.z;
        if (CheckPosition(aPosition, aCurrentDef))
        {
            ShowChange();
            return;
        }
        ++aPosition.z;
    }
    // aPosition is again the last place that fitted. A layer filled here is cleared by the next
    // call, which finds no piece.
    SaveTetrisObjectInStatusMatrix();
    delete pCurrent;
    pCurrent = nullptr;
}

void WobStatusControler::ShowChange()
{
    GetCurrentObjectUsedRect();
    ChangeCurrentObjectSettings();
    ShowCurrentObject();
}

// A move passes its old position and the present definition, a turn the reverse, so undoing puts
// one of the two back onto itself.
void WobStatusControler::Accept(Wob3DPosition aOldPos, const WobTetrisObjectDef& rOldDef)
{
    if (CheckPosition(aPosition, aCurrentDef))
        ShowChange();
    else
    {
        aPosition = aOldPos;
        aCurrentDef = rOldDef;
    }
}

void WobStatusControler::Left()
{
    if (!pCurrent || aPosition.x <= 0)
        return;
    const Wob3DPosition aOld = aPosition;
    --aPosition.x;
    Accept(aOld, aCurrentDef);
}

void WobStatusControler::Right()
{
    if (!pCurrent || aPosition.x > 4)
        return;
    const Wob3DPosition aOld = aPosition;
    ++aPosition.x;
    Accept(aOld, aCurrentDef);
}

void WobStatusControler::Up()
{
    if (!pCurrent || aPosition.y <= 0)
        return;
    const Wob3DPosition aOld = aPosition;
    --aPosition.y;
    Accept(aOld, aCurrentDef);
}

void WobStatusControler::Down()
{
    if (!pCurrent || aPosition.y > 4)
        return;
    const Wob3DPosition aOld = aPosition;
    ++aPosition.y;
    Accept(aOld, aCurrentDef);
}

namespace
{
// Each turn maps two coordinates of every offset; the third stays.
enum class Axis { XY, YZ, XZ };

// A quarter turn about the reference cell; the other direction undoes it. With XY and
// bFirstToSecond, a cube at (1, 0) goes to (0, -1), then (-1, 0), (0, 1) and back to (1, 0).
void TurnParts(WobTetrisObjectDef& rDef, Axis eAxis, bool bFirstToSecond)
{
    for (int i = 0; i < rDef.nCount; ++i)
    {
        Wob3DPosition& a = rDef.aParts[i];
        int8_t* pA = eAxis == Axis::YZ ? &a.y : &a.x;
        int8_t* pB = eAxis == Axis::XY ? &a.y : &a.z;
        // Both values are read first, as the first store would spoil the second.
        const int8_t nA = *pA;
        const int8_t nB = *pB;
        if (bFirstToSecond)
        {
            // (a, b) becomes (b, -a)
            *pA = nB;
            *pB = int8_t(-nA);
        }
        else
        {
            // (a, b) becomes (-b, a)
            *pA = int8_t(-nB);
            *pB = nA;
        }
    }
}
}

void WobStatusControler::TurnLeft()
{
    if (!pCurrent)
        return;
    const WobTetrisObjectDef aOld = aCurrentDef;
    TurnParts(aCurrentDef, Axis::XY, true);
    Accept(aPosition, aOld);
}

void WobStatusControler::TurnRight()
{
    if (!pCurrent)
        return;
    const WobTetrisObjectDef aOld = aCurrentDef;
    TurnParts(aCurrentDef, Axis::XY, false);
    Accept(aPosition, aOld);
}

void WobStatusControler::TurnBack()
{
    if (!pCurrent)
        return;
    const WobTetrisObjectDef aOld = aCurrentDef;
    TurnParts(aCurrentDef, Axis::YZ, false);
    Accept(aPosition, aOld);
}

void WobStatusControler::TurnForward()
{
    if (!pCurrent)
        return;
    const WobTetrisObjectDef aOld = aCurrentDef;
    TurnParts(aCurrentDef, Axis::YZ, true);
    Accept(aPosition, aOld);
}

void WobStatusControler::TurnSelfLeft()
{
    if (!pCurrent)
        return;
    const WobTetrisObjectDef aOld = aCurrentDef;
    TurnParts(aCurrentDef, Axis::XZ, false);
    Accept(aPosition, aOld);
}

void WobStatusControler::TurnSelfRight()
{
    if (!pCurrent)
        return;
    const WobTetrisObjectDef aOld = aCurrentDef;
    TurnParts(aCurrentDef, Axis::XZ, true);
    Accept(aPosition, aOld);
}

// Lowers the piece but does not settle it, so it can still be moved until the next Forward(). With
// a lowest offset of -1 the fall ends at layer 1 at the latest, the lowest cube then being in
// layer 0.
void WobStatusControler::Drop()
{
    if (!pCurrent)
        return;
    const int nLowest = LowestPartZ();
    while (aPosition.z + nLowest > 0)
    {
        --aPosition.z;
        if (!CheckPosition(aPosition, aCurrentDef))
        {
            ++aPosition.z;
            break;
        }
    }
    ShowChange();
}

void WobStatusControler::ClearCheck()
{
    uint32_t nRemoved = 0;
    for (int z = 0; z != 12;)
    {
        bool bFull = true;
        for (int x = 0; x < 6 && bFull; ++x)
            for (int y = 0; y < 6 && bFull; ++y)
                bFull = aStatusMatrix[WobCellIndex(x, y, z)] == 1;
        if (!bFull)
        {
            ++z;
            continue;
        }
        // z stays where it is, as the layer above moves into its place: with layers 2 and 3 full,
        // both are removed at z = 2.
        ++nRemoved;
        for (int k = z; k <= 11; ++k)
            for (int x = 0; x < 6; ++x)
                for (int y = 0; y < 6; ++y)
                    aStatusMatrix[WobCellIndex(x, y, k)] = aStatusMatrix[WobCellIndex(x, y, k + 1)];
        // Layer 12 has none above it to copy from; left as it was, its cubes would stand twice.
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                aStatusMatrix[WobCellIndex(x, y, 12)] = 0;
    }
    if (nRemoved == 0)
        return;
    DrawGate();
    Repaint(0);
    // Two layers at level 3 give 2 * 200 * 3 = 1200 points, or 960 with lines only.
    nPoints += nRemoved * (bLinesOnly ? 160u : 200u) * eLevel;
    aPointsLink.Call(&nPoints);
}

// Works without a piece too, as at game over, since deleting null does nothing. The level and the
// next type stay as they are.
void WobStatusControler::Stop()
{
    EmptyStatusMatrix();
    DrawGate();
    Paint();
    nPoints = 0;
    aPointsLink.Call(&nPoints);
    delete pCurrent;
    pCurrent = nullptr;
}
