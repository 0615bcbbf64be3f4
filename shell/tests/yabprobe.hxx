#ifndef SHELL_TESTS_YABPROBE_HXX
#define SHELL_TESTS_YABPROBE_HXX

#include <cstdint>

// The calls a probe core has seen; the test program defines aYabProbeCounts.
struct ProbeCounts
{
    int nInit = 0;
    int nDeInit = 0;
    int nCreate = 0;
    int nCreateObj = 0;
    int32_t nLastMode = -1;
};

#endif
