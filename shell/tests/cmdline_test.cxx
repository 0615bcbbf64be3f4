// The program itself, started as a user starts it: without a display it ends at once with one
// line and exit status 1; an option it does not know gets its usage and exit status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Outcome
{
    int nStatus = -1;
    std::string aErrors;
};

// rCommand runs through the shell; its stderr is kept, its stdout dropped.
Outcome RunCommand(const std::string& rCommand)
{
    Outcome aOutcome;
    FILE* pPipe = popen((rCommand + " 2>&1 >/dev/null </dev/null").c_str(), "r");
    if (!pPipe)
        return aOutcome;
    char aBuffer[512];
    size_t nRead;
    while ((nRead = fread(aBuffer, 1, sizeof(aBuffer), pPipe)) > 0)
        aOutcome.aErrors.append(aBuffer, nRead);
    const int nWait = pclose(pPipe);
    aOutcome.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    return aOutcome;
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

TEST(Vimage3CommandLine, WithoutADisplayEndsAtOnceWithOneLine)
{
    const std::string aUnserved = UnservedDisplay();
    const std::vector<std::pair<std::string, std::string>> aCases = {
        { "env -u DISPLAY -u QEL_DISPLAY", "vimage3: needs an X display, and DISPLAY is not set\n" },
        { "env -u QEL_DISPLAY DISPLAY=" + aUnserved,
          "vimage3: needs an X display, and none answers at DISPLAY=\"" + aUnserved + "\"\n" },
        { "env -u QEL_DISPLAY DISPLAY=", "vimage3: needs an X display, and DISPLAY is not set\n" },
    };
    for (const auto& rCase : aCases)
    {
        const Outcome aOutcome = RunCommand(rCase.first + " '" VIMAGE3_BIN "' picture.gif");
        EXPECT_EQ(aOutcome.nStatus, 1) << rCase.first;
        EXPECT_EQ(aOutcome.aErrors, rCase.second) << rCase.first;
    }
}

TEST(Vimage3CommandLine, AnUnknownOptionGetsTheUsage)
{
    const Outcome aOutcome = RunCommand("env -u DISPLAY '" VIMAGE3_BIN "' --bogus picture.gif");
    EXPECT_EQ(aOutcome.nStatus, 2);
    EXPECT_EQ(aOutcome.aErrors, "vimage3: unknown option --bogus\nusage: vimage3 [--] [FILE...]\n");
}
