/*
 * Puts each window test on a virtual clock, in an empty temporary folder and with no dialog script
 * left over, and clears the script and folder away afterwards.
 */
#include "gametestenv.hxx"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <qel/resmgr.hxx>
#include <qel/testscript.hxx>

VirtualTimerClock& GameDirTest::Clock()
{
    // One clock serves all tests, so its time carries on from test to test.
    static VirtualTimerClock aClock(1000);
    return aClock;
}

GameDirTest::GameDirTest()
{
    SetTimerClock(&Clock());
    char aCwd[4096];
    if (getcwd(aCwd, sizeof(aCwd)))
        aOldDir = aCwd;
    std::string aTemplate = (std::filesystem::temp_directory_path() / "cubegame-test-XXXXXX").string();
    if (mkdtemp(aTemplate.data()))
    {
        aDir = aTemplate;
        if (chdir(aDir.c_str()) != 0)
            aDir.clear();
    }
    EXPECT_FALSE(aDir.empty());
    DialogScript::Clear();
}

GameDirTest::~GameDirTest()
{
    DialogScript::Clear();
    // Leaves the temporary folder before removing it.
    if (!aOldDir.empty() && chdir(aOldDir.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << aOldDir;
    if (!aDir.empty())
    {
        // With an error code, a failed removal is ignored instead of thrown from the destructor.
        std::error_code aError;
        std::filesystem::remove_all(aDir, aError);
    }
}

ResMgr* GameDirTest::CreateGameResMgr()
{
    const char* pSource = std::getenv("VELK_SOURCE_DIR");
    return ResMgr::CreateResMgrFromFile(std::string(pSource ? pSource : ".") + "/resources/cubegame312.res");
}
