// The launcher without a usable display ends at once with one line and exit status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

// A display number no X server of this machine serves (it has no socket).
std::string UnservedDisplay()
{
    for (int n = 99;; ++n)
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0)
            return ":" + std::to_string(n);
}
}

TEST(GameLauncher, WithoutADisplayEndsAtOnceWithOneLine)
{
    const std::string aUnserved = UnservedDisplay();
    const std::vector<std::pair<std::string, std::string>> aCases = {
        { "env -u DISPLAY -u QEL_DISPLAY", "gamelauncher: needs an X display, and DISPLAY is not set\n" },
        { "env -u QEL_DISPLAY DISPLAY=" + aUnserved,
          "gamelauncher: needs an X display, and none answers at DISPLAY=\"" + aUnserved + "\"\n" },
    };
    for (const auto& rCase : aCases)
    {
        const auto [nStatus, aErrors] = RunCommand(rCase.first + " '" GAMELAUNCHER_BIN "'");
        EXPECT_EQ(nStatus, 1) << rCase.first;
        EXPECT_EQ(aErrors, rCase.second) << rCase.first;
    }
}
