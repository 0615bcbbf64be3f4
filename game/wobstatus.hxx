#ifndef GAME_WOBSTATUS_HXX
#define GAME_WOBSTATUS_HXX

#include <cstdint>
#include <tulk/link.hxx>
#include <qel/color.hxx>
#include "wob3dobj.hxx"
#include "wobtypes.hxx"

class VirtualDevice;
class Window;

// The rules of the game and the perspective picture of the well. The window that owns it is
// told of a game over, of new points and of the next piece through three links, each called
// with the address of the value (the points as uint32_t, the next type).
class WobStatusControler
{
public:
    WobStatusControler(Window* pWindow, const Link& rGameOver, const Link& rPoints, const Link& rPreview);
    ~WobStatusControler();
    WobStatusControler(const WobStatusControler&) = delete;
    WobStatusControler& operator=(const WobStatusControler&) = delete;

    void SetDifLevel(WobTetrisDifLevel e) { eLevel = e; }
    WobTetrisDifLevel GetCurrentDifLevel() const { return eLevel; }
    void SetDrawLinesOnlyTo(uint8_t b) { bLinesOnly = b; }

    void Forward();
    void Drop();
    void Left();
    void Right();
    void Up();
    void Down();
    void TurnLeft();
    void TurnRight();
    void TurnBack();
    void TurnForward();
    void TurnSelfLeft();
    void TurnSelfRight();
    void Stop();
    void Paint();

    bool CheckPosition(Wob3DPosition aPos, WobTetrisObjectDef aDef) const;
    void EmptyStatusMatrix();
    void SetNextTetrisObjectType2Create();
    void SaveTetrisObjectInStatusMatrix();
    void ClearCheck();

    // Drawing.
    void CalculateGameData();
    void DrawGate();
    void Repaint(uint8_t nFromLayer);
    void DrawRow(uint8_t nRow, uint8_t nLayer);
    void GetCurrentObjectUsedRect();
    void ChangeCurrentObjectSettings();
    void ShowCurrentObject();

    // State, for the owner's tests and tools.
    uint32_t GetPoints() const { return nPoints; }
    void SetPoints(uint32_t n) { nPoints = n; }
    bool IsFalling() const { return pCurrent != nullptr; }
    Wob3DPosition GetPosition() const { return aPosition; }
    const WobTetrisObjectDef& GetCurrentDef() const { return aCurrentDef; }
    WobTetrisObjectType GetNextType() const { return eNextType; }
    void SetNextType(WobTetrisObjectType e) { eNextType = e; }
    bool IsOccupied(int x, int y, int z) const { return aStatusMatrix[WobCellIndex(x, y, z)] == 1; }
    void SetOccupied(int x, int y, int z, bool b) { aStatusMatrix[WobCellIndex(x, y, z)] = b ? 1 : 0; }
    VirtualDevice* GetVirtualDevice() const { return pVDev; }
    const Wob3DTetrisObject* GetCurrentObject() const { return pCurrent; }
    uint16_t GetVanishingX() const { return nVpX; }
    uint16_t GetVanishingY() const { return nVpY; }
    float GetDepthX(int d) const { return aDepth[d][0]; }
    float GetDepthY(int d) const { return aDepth[d][1]; }
    float GetDepthSize(int d) const { return aDepth[d][2]; }
    float GetCellX(int x, int y, int z) const { return aCells[WobCellIndex(x, y, z)][0]; }
    float GetCellY(int x, int y, int z) const { return aCells[WobCellIndex(x, y, z)][1]; }
    ColorName GetLayerColour(int z) const { return aLayerColours[z]; }

private:
    // Keeps a move or turn and shows it when it fits, else puts back the old state.
    void Accept(Wob3DPosition aOldPos, const WobTetrisObjectDef& rOldDef);
    void ShowChange();
    int LowestPartZ() const;

    VirtualDevice* pVDev;
    Window* pWindow;
    uint8_t aStatusMatrix[WOB_CELLS];
    uint16_t nVpX = 0;
    uint16_t nVpY = 0;
    float aDepth[14][3] = {};
    float aCells[WOB_CELLS][2] = {};
    ColorName aLayerColours[WOB_LAYERS] = {};
    WobTetrisObjectDef aCurrentDef;
    Wob3DTetrisObject* pCurrent = nullptr;
    Wob3DPosition aPosition;
    uint16_t nUsedLeft = 0;
    uint16_t nUsedTop = 0;
    uint16_t nUsedRight = 0;
    uint16_t nUsedBottom = 0;
    uint32_t nPoints = 0;
    uint8_t bLinesOnly = 0;
    WobTetrisDifLevel eLevel = WOB_LEVEL_1;
    Link aGameOverLink;
    Link aPointsLink;
    Link aPreviewLink;
    WobTetrisObjectType eNextType = WOB_OBJECT_1;
};

#endif
