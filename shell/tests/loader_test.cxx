// The image core loader with a core that counts its calls (libyabprobe312), one that lacks
// "DeInitYabDll" (libyabprobenodeinit312) and one that is missing (libyabmissing312): the
// loader is built under each name.
#include <gtest/gtest.h>

#include "yabdll.hxx"
#include "yabprobe.hxx"

extern "C" {
ProbeCounts aYabProbeCounts;
}

#if defined(LOADER_MISSING)

TEST(YabLoader, MissingCoreAnswersNoneEverywhereAndIsNotLookedForAgain)
{
    EXPECT_STREQ(GetYabLibraryName(), "libyabmissing312.so");
    EXPECT_FALSE(LoadYabLibrary());
    EXPECT_FALSE(LoadYabLibrary());
    EXPECT_EQ(GetYabLibraryFunction(String("InitYabDll")), nullptr);
    EXPECT_EQ(NewYabDrawDocShell(), nullptr);
    EXPECT_EQ(NewYabDrawObject(MIB_OBJECT_CREATE_STANDARD), nullptr);
    // Deleting the failed library object calls nothing; afterwards the loader starts over.
    FreeYabLibrary();
    EXPECT_FALSE(LoadYabLibrary());
    FreeYabLibrary();
}

#else

TEST(YabLoader, InitRunsOncePerLoadThoughEveryLookupLoads)
{
    aYabProbeCounts = ProbeCounts();
    ASSERT_TRUE(LoadYabLibrary()) << GetYabLibraryName();
    EXPECT_EQ(aYabProbeCounts.nInit, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(LoadYabLibrary());
    EXPECT_EQ(NewYabDrawDocShell(), nullptr);
    EXPECT_EQ(NewYabDrawObject(MIB_OBJECT_CREATE_EMBEDDED), nullptr);
    EXPECT_EQ(GetYabLibraryFunction(String("NoSuchEntry")), nullptr);
    EXPECT_EQ(aYabProbeCounts.nInit, 1);
    EXPECT_EQ(aYabProbeCounts.nCreate, 1);
    EXPECT_EQ(aYabProbeCounts.nCreateObj, 1);
    EXPECT_EQ(aYabProbeCounts.nLastMode, int32_t(MIB_OBJECT_CREATE_EMBEDDED));
    EXPECT_EQ(aYabProbeCounts.nDeInit, 0);
    FreeYabLibrary();
}

TEST(YabLoader, FreeDeInitialisesWhenTheCoreCanAndALaterLookupLoadsAgain)
{
    aYabProbeCounts = ProbeCounts();
    ASSERT_TRUE(LoadYabLibrary());
    FreeYabLibrary();
#if defined(LOADER_NODEINIT)
    EXPECT_EQ(aYabProbeCounts.nDeInit, 0);
#else
    EXPECT_EQ(aYabProbeCounts.nDeInit, 1);
#endif
    FreeYabLibrary();   // nothing loaded: nothing to call
    EXPECT_LE(aYabProbeCounts.nDeInit, 1);
    EXPECT_NE(GetYabLibraryFunction(String("InitYabDll")), nullptr);
    EXPECT_EQ(aYabProbeCounts.nInit, 2);
    FreeYabLibrary();
}

#endif
