#ifndef GAME_TESTS_GAMETESTENV_HXX
#define GAME_TESTS_GAMETESTENV_HXX

#include <gtest/gtest.h>

#include <string>
#include <qel/timer.hxx>

class ResMgr;

// The game's window tests run on the virtual clock, so that the intro and the fall timer take
// no real time, and each test in a folder of its own, since the high-score file is found in
// the current folder.
class GameDirTest : public ::testing::Test
{
protected:
    GameDirTest();
    ~GameDirTest() override;

    static VirtualTimerClock& Clock();
    // The game's resource file from the source tree; the caller owns the answer.
    static ResMgr* CreateGameResMgr();
    const std::string& GetDir() const { return aDir; }

private:
    std::string aDir;
    std::string aOldDir;
};

#endif
