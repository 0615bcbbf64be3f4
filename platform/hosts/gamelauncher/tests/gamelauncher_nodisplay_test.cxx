// The launcher without a usable display ends at once with one line and exit status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
// The exit status and the stderr of the command.
std::pair<int, std::string> RunCommand(const std::string& rCommand)
{
    std::string aErrors;
    FILE* pPipe = popen((rCommand + " 2>&1 >/dev/null </dev/null").c_str(), "r");
    if (!pPipe)
        return { -1, aErrors };
    char aBuffer[512];
    size_t nRead;
    while ((nRead = fread(aBuffer, 1, sizeof(aBuffer), pPipe)) > 0)
        aErrors.append(aBuffer, nRead);
    const int nWait = pclose(pPipe);
    return { WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1, aErrors };
}
}

TEST(GameLauncher, WithoutADisplayEndsAtOnceWithOneLine)
{
    const std::vector<std::pair<std::string, std::string>> aCases = {
        { "env -u DISPLAY -u QEL_DISPLAY", "gamelauncher: needs an X display, and DISPLAY is not set\n" },
        { "env -u QEL_DISPLAY DISPLAY=:99", "gamelauncher: needs an X display, and none answers at DISPLAY=\":99\"\n" },
    };
    for (const auto& rCase : aCases)
    {
        const auto [nStatus, aErrors] = RunCommand(rCase.first + " '" GAMELAUNCHER_BIN "'");
        EXPECT_EQ(nStatus, 1) << rCase.first;
        EXPECT_EQ(aErrors, rCase.second) << rCase.first;
    }
}
