// The launcher without a usable display ends at once with one line and exit status 1.
#include <gtest/gtest.h>

#include <hosts/tests/programrun.hxx>

#include <string>
#include <vector>

TEST(GameLauncher, WithoutADisplayEndsAtOnceWithOneLine)
{
    const std::string aUnserved = UnservedDisplay();
    // Both variables are unset or set explicitly for each run, so a display inherited from the
    // tester's environment can't let the launcher get past its CanOpenDisplay check.
    const std::vector<std::pair<std::string, std::string>> aCases = {
        { "env -u DISPLAY -u QEL_DISPLAY", "gamelauncher: needs an X display, and DISPLAY is not set\n" },
        { "env -u QEL_DISPLAY DISPLAY=" + aUnserved,
          "gamelauncher: needs an X display, and none answers at DISPLAY=\"" + aUnserved + "\"\n" },
    };
    for (const auto& rCase : aCases)
    {
        // The single quotes keep a launcher path containing spaces as one argument.
        const auto [nStatus, aErrors] = RunCommand(rCase.first + " '" GAMELAUNCHER_BIN "'");
        EXPECT_EQ(nStatus, 1) << rCase.first;
        // Compares the whole text, so an extra line or a missing newline fails too.
        EXPECT_EQ(aErrors, rCase.second) << rCase.first;
    }
}
