/*
 * Checks the rules of the game on a model without a window: spawning, moves, turns, landing,
 * removal of layers, points and levels. Forward is the game's tick: it lowers a falling piece,
 * lands one that cannot go lower, and on an idle model removes full layers and spawns the next
 * piece. The fixture links the model to a LinkLog, which records the reports of game over, points
 * and preview. Tests set up the well with SetOccupied and call Stop between cases to get an empty,
 * idle model with no points.
 */
#include <gtest/gtest.h>

#include <vector>
#include "wobstatus.hxx"

namespace
{
// Records what the model reports through its links.
struct LinkLog
{
    std::vector<uint32_t> aGameOver;
    std::vector<uint32_t> aPoints;
    std::vector<int> aPreview;
    std::vector<int> aPreviewLevel;   // the model's level when the preview was asked for
    WobStatusControler* pModel = nullptr;
    // Set by tests that want Stop called from inside the game-over report.
    bool bStopInGameOver = false;

    DECLARE_LINK(GameOver, uint32_t*);
    DECLARE_LINK(Points, uint32_t*);
    DECLARE_LINK(Preview, WobTetrisObjectType*);
};

IMPLEMENT_LINK(LinkLog, GameOver, uint32_t*, p)
{
    // Recorded before Stop, which sets the model's points back to 0.
    aGameOver.push_back(*p);
    if (bStopInGameOver)
        pModel->Stop();
    return 0;
}
IMPLEMENT_LINK(LinkLog, Points, uint32_t*, p)
{
    aPoints.push_back(*p);
    return 0;
}
IMPLEMENT_LINK(LinkLog, Preview, WobTetrisObjectType*, p)
{
    aPreview.push_back(*p);
    aPreviewLevel.push_back(pModel->GetCurrentDifLevel());
    return 0;
}

class ModelTest : public ::testing::Test
{
protected:
    ModelTest()
        : aModel(nullptr, LINK(&aLog, LinkLog, GameOver), LINK(&aLog, LinkLog, Points),
                 LINK(&aLog, LinkLog, Preview))
    {
        aLog.pModel = &aModel;
    }
    // Needs an idle model, since Forward would only lower a piece that is still falling. The level
    // and drawing mode are set first because the points for the spawn depend on them.
    void Spawn(int nType, int nLevel = 1, bool bLinesOnly = false)
    {
        aModel.SetDifLevel(WobTetrisDifLevel(nLevel));
        aModel.SetDrawLinesOnlyTo(bLinesOnly);
        aModel.SetNextType(WobTetrisObjectType(nType));
        aModel.Forward();
    }
    void FillLayer(int z)
    {
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                aModel.SetOccupied(x, y, z, true);
    }
    // Counts landed cubes only; a falling piece is not part of the occupied cells.
    int CountLayer(int z) const
    {
        int n = 0;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                n += aModel.IsOccupied(x, y, z);
        return n;
    }

    // Declared before the model, so it is constructed first and still exists while the model that
    // links to it is destroyed.
    LinkLog aLog;
    WobStatusControler aModel;
};

TEST(PieceTableTest, EveryPieceFitsAtTheSpawnPlace)
{
    // Level, type and furthest z offset of the pieces that are not flat. A positive offset reaches
    // toward the viewer, a negative one toward the bottom.
    const int aDepthPieces[][3] = {{2, 3, 1}, {3, 1, 1}, {3, 3, 1}, {3, 2, -1}};
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
        for (int nType = 1; nType <= 7; ++nType)
        {
            const WobTetrisObjectDef aDef = GetTetrisObjectDef(WobTetrisObjectType(nType), WobTetrisDifLevel(nLevel));
            int nMinZ = 0, nMaxZ = 0;
            for (int i = 0; i < aDef.nCount; ++i)
            {
                nMinZ = std::min<int>(nMinZ, aDef.aParts[i].z);
                nMaxZ = std::max<int>(nMaxZ, aDef.aParts[i].z);
                // The reference cell spawns at column 2 and row 2, so offsets from -2 to 3 stay
                // within the six cells.
                EXPECT_GE(2 + aDef.aParts[i].x, 0);
                EXPECT_LE(2 + aDef.aParts[i].x, 5);
                EXPECT_GE(2 + aDef.aParts[i].y, 0);
                EXPECT_LE(2 + aDef.aParts[i].y, 5);
            }
            int nExpectedDepth = 0;
            for (const auto& r : aDepthPieces)
                if (r[0] == nLevel && r[1] == nType)
                    nExpectedDepth = r[2];
            EXPECT_EQ(nExpectedDepth > 0 ? nExpectedDepth : 0, nMaxZ) << nLevel << "/" << nType;
            EXPECT_EQ(nExpectedDepth < 0 ? nExpectedDepth : 0, nMinZ) << nLevel << "/" << nType;
        }
    // The ring has no cube at its reference cell, and out-of-range asks give nothing.
    const WobTetrisObjectDef aRing = GetTetrisObjectDef(WOB_OBJECT_7, WOB_LEVEL_3);
    EXPECT_EQ(8, aRing.nCount);
    for (int i = 0; i < aRing.nCount; ++i)
        EXPECT_FALSE(aRing.aParts[i].x == 0 && aRing.aParts[i].y == 0);
    // Types run from 1 to 7 and levels from 1 to 3; anything else gives a definition without
    // cubes.
    EXPECT_EQ(0, GetTetrisObjectDef(WobTetrisObjectType(0), WOB_LEVEL_1).nCount);
    EXPECT_EQ(0, GetTetrisObjectDef(WOB_OBJECT_1, WobTetrisDifLevel(4)).nCount);
}

TEST_F(ModelTest, SpawnPlacesEveryPieceAndAwardsItsPoints)
{
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
        for (int nType = 1; nType <= 7; ++nType)
            for (bool bLines : {false, true})
            {
                // Stop reports points too, so the logs are cleared only after it and SetPoints;
                // what they hold then comes from the spawn alone.
                aModel.Stop();
                aModel.SetPoints(0);
                aLog.aPoints.clear();
                aLog.aPreview.clear();
                Spawn(nType, nLevel, bLines);
                ASSERT_TRUE(aModel.IsFalling());
                const WobTetrisObjectDef aDef =
                    GetTetrisObjectDef(WobTetrisObjectType(nType), WobTetrisDifLevel(nLevel));
                int nMaxZ = 0;
                for (int i = 0; i < aDef.nCount; ++i)
                    nMaxZ = std::max<int>(nMaxZ, aDef.aParts[i].z);
                EXPECT_EQ(2, aModel.GetPosition().x);
                EXPECT_EQ(2, aModel.GetPosition().y);
                // The cube nearest the viewer starts in layer 12, so a piece with an offset of 1
                // has its reference cell in layer 11. A piece that only reaches down starts at 12.
                EXPECT_EQ(12 - nMaxZ, aModel.GetPosition().z);
                // A spawn gives 10 points times the level, or 8 when only lines are drawn: at
                // level 3 that is 30 or 24.
                EXPECT_EQ(uint32_t((bLines ? 8 : 10) * nLevel), aModel.GetPoints());
                ASSERT_EQ(1u, aLog.aPreview.size());
                // By now the piece asked for is falling, and the next type is the newly chosen one
                // that the preview was told.
                EXPECT_EQ(aModel.GetNextType(), aLog.aPreview[0]);
                EXPECT_GE(aLog.aPreview[0], 1);
                EXPECT_LE(aLog.aPreview[0], 7);
                // The preview comes before the points of the spawn.
                ASSERT_EQ(1u, aLog.aPoints.size());
                EXPECT_EQ(aModel.GetPoints(), aLog.aPoints[0]);
            }
    EXPECT_TRUE(aLog.aGameOver.empty());
}

TEST_F(ModelTest, MovesStopAtWallsAndLandedCubes)
{
    // The square: cubes at (0,0) (1,0) (0,1) (1,1) from the reference cell.
    struct Case
    {
        const char* pMoves;
        int x, y;
    } const aCases[] = {
        {"LLL", 0, 2}, {"RRR", 4, 2}, {"UUU", 2, 0}, {"DDD", 2, 4}, {"LRUD", 2, 2}, {"LLLLRRRRRR", 4, 2},
    };
    // The square is two cells wide, so its reference cell moves between 0 and 4. Refused moves are
    // not saved up: in the last case the two extra steps left do not delay the steps right, which
    // end at 4.
    for (const Case& c : aCases)
    {
        aModel.Stop();
        Spawn(6);
        for (const char* p = c.pMoves; *p; ++p)
            switch (*p)
            {
                case 'L': aModel.Left(); break;
                case 'R': aModel.Right(); break;
                case 'U': aModel.Up(); break;
                case 'D': aModel.Down(); break;
            }
        EXPECT_EQ(c.x, aModel.GetPosition().x) << c.pMoves;
        EXPECT_EQ(c.y, aModel.GetPosition().y) << c.pMoves;
        EXPECT_EQ(12, aModel.GetPosition().z) << c.pMoves;
    }

    aModel.Stop();
    // Moving left would put the square in columns 1 and 2 and rows 2 and 3, onto this cube. Moving
    // down keeps it in columns 2 and 3, clear of the cube.
    aModel.SetOccupied(1, 3, 12, true);
    Spawn(6);
    aModel.Left();
    EXPECT_EQ(2, aModel.GetPosition().x);
    aModel.Down();
    EXPECT_EQ(3, aModel.GetPosition().y);
}

TEST_F(ModelTest, TurnsMapOffsetsAboutTheReferenceCell)
{
    // Rows grow downward, so the left turn takes a cube at the right, (1, 0), to (0, -1), above
    // the reference cell. Each turn in the table is undone by its partner: left by right, back by
    // forward, and self left by self right.
    typedef void (WobStatusControler::*Turn)();
    struct Case
    {
        Turn pTurn;
        const char* pName;
        Wob3DPosition (*Map)(Wob3DPosition);
    } const aCases[] = {
        {&WobStatusControler::TurnLeft, "left", [](Wob3DPosition a) { return Wob3DPosition{a.y, int8_t(-a.x), a.z}; }},
        {&WobStatusControler::TurnRight, "right", [](Wob3DPosition a) { return Wob3DPosition{int8_t(-a.y), a.x, a.z}; }},
        {&WobStatusControler::TurnBack, "back", [](Wob3DPosition a) { return Wob3DPosition{a.x, int8_t(-a.z), a.y}; }},
        {&WobStatusControler::TurnForward, "forward", [](Wob3DPosition a) { return Wob3DPosition{a.x, a.z, int8_t(-a.y)}; }},
        {&WobStatusControler::TurnSelfLeft, "self left", [](Wob3DPosition a) { return Wob3DPosition{int8_t(-a.z), a.y, a.x}; }},
        {&WobStatusControler::TurnSelfRight, "self right", [](Wob3DPosition a) { return Wob3DPosition{a.z, a.y, int8_t(-a.x)}; }},
    };
    for (const Case& c : aCases)
    {
        aModel.Stop();
        // Level 2 type 3 reaches toward the viewer, so every turn moves some offset.
        Spawn(3, 2);
        // The piece starts in layer 11, where cubes turned toward the viewer could leave the well
        // at the top. Four ticks bring it to layer 7, with room on both sides.
        for (int i = 0; i < 4; ++i)
            aModel.Forward();
        const WobTetrisObjectDef aBefore = aModel.GetCurrentDef();
        const Wob3DPosition aPos = aModel.GetPosition();
        (aModel.*c.pTurn)();
        const WobTetrisObjectDef& rAfter = aModel.GetCurrentDef();
        ASSERT_EQ(aBefore.nCount, rAfter.nCount);
        // Cubes are compared by index, so a turn has to keep their order in the definition.
        for (int i = 0; i < aBefore.nCount; ++i)
        {
            const Wob3DPosition e = c.Map(aBefore.aParts[i]);
            EXPECT_EQ(e.x, rAfter.aParts[i].x) << c.pName << " part " << i;
            EXPECT_EQ(e.y, rAfter.aParts[i].y) << c.pName << " part " << i;
            EXPECT_EQ(e.z, rAfter.aParts[i].z) << c.pName << " part " << i;
        }
        EXPECT_EQ(aPos.x, aModel.GetPosition().x);
        EXPECT_EQ(aPos.z, aModel.GetPosition().z);
    }
}

TEST_F(ModelTest, RefusedTurnKeepsShapeAndPlace)
{
    // The bar of four at the left wall cannot lie down across it.
    Spawn(7);
    aModel.Left();
    aModel.Left();
    ASSERT_EQ(0, aModel.GetPosition().x);
    const WobTetrisObjectDef aBefore = aModel.GetCurrentDef();
    aModel.TurnLeft();
    // The left turn makes each y offset the new x offset. At column 0 a cube above the reference
    // cell would need a column below 0, so the whole turn is refused and no offset may change.
    for (int i = 0; i < aBefore.nCount; ++i)
    {
        EXPECT_EQ(aBefore.aParts[i].x, aModel.GetCurrentDef().aParts[i].x);
        EXPECT_EQ(aBefore.aParts[i].y, aModel.GetCurrentDef().aParts[i].y);
    }
    // At the top, a turn toward the viewer leaves the well.
    aModel.TurnForward();
    EXPECT_EQ(aBefore.aParts[1].z, aModel.GetCurrentDef().aParts[1].z);
}

TEST_F(ModelTest, FallLandsAndTheNextTickSpawns)
{
    Spawn(6);
    // Twelve ticks take the square from layer 12 to layer 0. Reaching the bottom does not land it;
    // that takes one more tick, which leaves the player time to move it.
    for (int z = 11; z >= 0; --z)
    {
        aModel.Forward();
        EXPECT_EQ(z, aModel.GetPosition().z);
    }
    // The cells become occupied on landing, not while the piece is falling through them.
    EXPECT_FALSE(aModel.IsOccupied(2, 2, 0));
    aModel.Forward();   // lands
    EXPECT_FALSE(aModel.IsFalling());
    EXPECT_EQ(4, CountLayer(0));
    EXPECT_TRUE(aModel.IsOccupied(3, 3, 0));
    // Idle: moves, turns and drops do nothing.
    aModel.Left();
    aModel.Drop();
    aModel.TurnLeft();
    EXPECT_EQ(4, CountLayer(0));
    aModel.Forward();   // spawns the next piece
    EXPECT_TRUE(aModel.IsFalling());
    // Two spawns at level 1, 10 points each; landing gives no points.
    EXPECT_EQ(20u, aModel.GetPoints());
}

TEST_F(ModelTest, DropLowersOnlyAndCanStillMove)
{
    aModel.SetOccupied(1, 2, 0, true);
    Spawn(6);
    aModel.Drop();
    EXPECT_EQ(0, aModel.GetPosition().z);
    EXPECT_TRUE(aModel.IsFalling());
    // Sideways into a landed cube is refused; the other way works, and the tick lands it.
    aModel.Left();
    EXPECT_EQ(2, aModel.GetPosition().x);
    aModel.Right();
    EXPECT_EQ(3, aModel.GetPosition().x);
    aModel.Forward();
    EXPECT_FALSE(aModel.IsFalling());
    EXPECT_TRUE(aModel.IsOccupied(4, 3, 0));

    // Dropped onto a cube, moved off it: the next tick lowers it further.
    aModel.Stop();
    // The cube stops the drop at layer 1. Two steps up bring the square to rows 0 and 1, off the
    // cube in row 2, so the next tick finds free cells below.
    aModel.SetOccupied(2, 2, 0, true);
    Spawn(6);
    aModel.Drop();
    EXPECT_EQ(1, aModel.GetPosition().z);
    aModel.Up();
    aModel.Up();
    aModel.Forward();
    EXPECT_TRUE(aModel.IsFalling());
    EXPECT_EQ(0, aModel.GetPosition().z);
}

TEST_F(ModelTest, FullLayersAreRemovedTogetherAtTheNextSpawn)
{
    struct Case
    {
        int nLevel;
        bool bLines;
        // Points for both layers together: 400 times the level, or 320 times when only lines are
        // drawn, so 2 * 400 = 800 at level 2 and 3 * 320 = 960 at level 3.
        uint32_t nLayerPoints;
    } const aCases[] = {{1, false, 400}, {2, false, 800}, {1, true, 320}, {3, true, 960}};
    for (const Case& c : aCases)
    {
        aModel.Stop();
        // The level-3 cube of two by two by two completes layers 0 and 1 at once.
        FillLayer(0);
        FillLayer(1);
        // Leaves a hole of two by two cells through both layers, right below the spawn place, for
        // the cube to drop into.
        for (int z = 0; z < 2; ++z)
            for (int x = 2; x < 4; ++x)
                for (int y = 2; y < 4; ++y)
                    aModel.SetOccupied(x, y, z, false);
        // This cube marks the height: once the two layers below are gone it has to come down from
        // layer 2 to layer 0.
        aModel.SetOccupied(0, 0, 2, true);
        Spawn(2, 3, c.bLines);
        aModel.Drop();
        aModel.Forward();
        ASSERT_FALSE(aModel.IsFalling());
        // Landing leaves the full layers in place; the next spawn removes them.
        ASSERT_EQ(36, CountLayer(0));
        ASSERT_EQ(36, CountLayer(1));
        aModel.SetDifLevel(WobTetrisDifLevel(c.nLevel));
        const uint32_t nBefore = aModel.GetPoints();
        aLog.aPoints.clear();
        Spawn(6, c.nLevel, c.bLines);
        const uint32_t nSpawn = (c.bLines ? 8 : 10) * c.nLevel;
        // In the first case the level-3 cube has given 30 points, the layers give 400 and the
        // square 10, which makes 440.
        EXPECT_EQ(nBefore + c.nLayerPoints + nSpawn, aModel.GetPoints());
        ASSERT_EQ(2u, aLog.aPoints.size());   // once for the layers, once for the spawn
        EXPECT_EQ(nBefore + c.nLayerPoints, aLog.aPoints[0]);
        // Only the marker cube is left here; the new square is still falling and does not count.
        EXPECT_EQ(1, CountLayer(0));
        EXPECT_TRUE(aModel.IsOccupied(0, 0, 0));
        EXPECT_EQ(0, CountLayer(1));
    }
}

TEST_F(ModelTest, BlockedSpawnEndsTheGame)
{
    // This is the square's reference cell at the spawn place, so the piece has no room.
    aModel.SetOccupied(2, 2, 12, true);
    aModel.SetPoints(730);
    aLog.bStopInGameOver = true;   // as the main window does
    aModel.SetNextType(WOB_OBJECT_6);
    aModel.Forward();
    ASSERT_EQ(1u, aLog.aGameOver.size());
    // The report carries the points without any for the piece that could not be placed. The 0
    // comes after it, from Stop.
    EXPECT_EQ(730u, aLog.aGameOver[0]);
    EXPECT_FALSE(aModel.IsFalling());
    EXPECT_EQ(0u, aModel.GetPoints());
    EXPECT_EQ(0u, aLog.aPoints.back());
    EXPECT_FALSE(aModel.IsOccupied(2, 2, 12));
    // The blocked piece is not used up: it stays the next type, and no new one is chosen or
    // previewed.
    EXPECT_EQ(WOB_OBJECT_6, aModel.GetNextType());
    EXPECT_TRUE(aLog.aPreview.empty());
}

TEST_F(ModelTest, FullTopLayerIsNotRemoved)
{
    FillLayer(12);
    Spawn(6);
    // If layer 12 were removed like the others, the square would have room and the game would go
    // on. The link does not call Stop in this test, so the model itself has to empty the well, and
    // game over must still be reported just once.
    EXPECT_EQ(1u, aLog.aGameOver.size());
    EXPECT_EQ(0, CountLayer(12));   // emptied by Stop, not by a removal
    EXPECT_EQ(0u, aModel.GetPoints());
}

TEST_F(ModelTest, LevelRisesWithThePoints)
{
    // The level rises to 2 above 1200 points and to 3 above 2800: 1190 + 10 = 1200 stays at level
    // 1, while 1191 + 10 = 1201 reaches level 2. It can rise by two at once, as with 5010, and it
    // does not fall when the points are low for it, as with 30 at level 3.
    struct Case
    {
        uint32_t nPoints;
        int nLevel;
        uint32_t nAfter;
        int nLevelAfter;
    } const aCases[] = {
        {1190, 1, 1200, 1}, {1191, 1, 1201, 2}, {2789, 1, 2799, 2}, {2780, 2, 2800, 2},
        {2790, 2, 2810, 3}, {0, 3, 30, 3},      {5000, 1, 5010, 3}, {1500, 3, 1530, 3},
    };
    for (const Case& c : aCases)
    {
        aModel.Stop();
        // Set after Stop, which would put the points back to 0.
        aModel.SetPoints(c.nPoints);
        aLog.aPreviewLevel.clear();
        Spawn(1, c.nLevel);
        ASSERT_EQ(1u, aLog.aPreviewLevel.size());
        // The preview and the points for the spawn still use the old level; it rises only
        // afterwards.
        EXPECT_EQ(c.nLevel, aLog.aPreviewLevel[0]);
        EXPECT_EQ(c.nAfter, aModel.GetPoints());
        EXPECT_EQ(c.nLevelAfter, aModel.GetCurrentDifLevel()) << c.nPoints << " at " << c.nLevel;
    }
}

TEST_F(ModelTest, RingPieceMovesTurnsAndLands)
{
    Spawn(7, 3);
    aModel.Left();
    // The ring reaches one cell to each side of its empty centre, so column 1 is as far left as it
    // can go.
    EXPECT_EQ(1, aModel.GetPosition().x);
    aModel.Left();   // its left column would leave the well
    EXPECT_EQ(1, aModel.GetPosition().x);
    aModel.TurnSelfLeft();   // standing up at the top would leave the well too
    EXPECT_EQ(-1, aModel.GetCurrentDef().aParts[0].x);
    for (int i = 0; i < 3; ++i)
        aModel.Forward();
    aModel.TurnSelfLeft();
    // The turn makes the old x offset the new z offset: the cube at x = -1 now hangs one layer
    // below the centre, and the ring stands upright in one column.
    EXPECT_EQ(0, aModel.GetCurrentDef().aParts[0].x);
    EXPECT_EQ(-1, aModel.GetCurrentDef().aParts[0].z);
    aModel.Drop();
    // The lowest cubes are one layer below the centre, so the centre stops at layer 1.
    EXPECT_EQ(1, aModel.GetPosition().z);
    aModel.Forward();
    EXPECT_FALSE(aModel.IsFalling());
    int nCubes = 0;
    for (int y = 1; y <= 3; ++y)
        for (int z = 0; z <= 2; ++z)
            nCubes += aModel.IsOccupied(1, y, z);
    // Nine cells of column 1 are looked at; all but the ring's centre are filled.
    EXPECT_EQ(8, nCubes);
    EXPECT_FALSE(aModel.IsOccupied(1, 2, 1));
}

TEST_F(ModelTest, StopTwiceAndWhileIdle)
{
    aModel.Stop();
    aModel.Stop();
    EXPECT_FALSE(aModel.IsFalling());
    Spawn(2);
    // Changed while a piece is falling, to show that Stop clears the points but keeps the level.
    aModel.SetDifLevel(WOB_LEVEL_2);
    aModel.Stop();
    aModel.Stop();
    EXPECT_FALSE(aModel.IsFalling());
    EXPECT_EQ(WOB_LEVEL_2, aModel.GetCurrentDifLevel());
    // At least one report from the spawn and one from Stop; the last must tell the display 0.
    ASSERT_GE(aLog.aPoints.size(), 2u);
    EXPECT_EQ(0u, aLog.aPoints.back());
}
}
