// The program itself, started as a user starts it: without a display it ends at once with one
// line and exit status 1; an option it does not know gets its usage and exit status 2.
#include <gtest/gtest.h>

#include <hosts/tests/programrun.hxx>

#include <string>
#include <vector>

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
        const auto [nStatus, aErrors] = RunCommand(rCase.first + " '" VIMAGE3_BIN "' picture.gif");
        EXPECT_EQ(nStatus, 1) << rCase.first;
        EXPECT_EQ(aErrors, rCase.second) << rCase.first;
    }
}

TEST(Vimage3CommandLine, AnUnknownOptionGetsTheUsage)
{
    const auto [nStatus, aErrors] = RunCommand("env -u DISPLAY '" VIMAGE3_BIN "' --bogus picture.gif");
    EXPECT_EQ(nStatus, 2);
    EXPECT_EQ(aErrors, "vimage3: unknown option --bogus\nusage: vimage3 [--] [FILE...]\n");
}
