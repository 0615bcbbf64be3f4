// The program with its image core missing: the loader is built here under a name no library
// has, while the program links the real core for DoReplacement as vimage3 does.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "yabapp.hxx"
#include "yabdll.hxx"

#include <yab/yabdoc.hxx>

TEST(Vimage3WithoutCore, StartUpCompletesAndDocumentsAreRefusedWithAMessage)
{
    ASSERT_STREQ(GetYabLibraryName(), "libyabmissing312.so");
    bool bRan = false;
    std::vector<std::string> aMessages;
    RunVimage3({ SourceDir() + "/imagein/gif/tests/data/photo.gif" }, [&] {
        bRan = true;
        EXPECT_FALSE(LoadYabLibrary());
        EXPECT_EQ(NewYabDrawDocShell(), nullptr);
        EXPECT_EQ(aYabApp.GetDocumentCount(), 0);
        // The rest of the start-up happened: interface, status bar, factory and filters.
        EXPECT_EQ(aYabApp.GetInterface()->GetId(), 26);
        ASSERT_NE(aYabApp.GetStatusBar(), nullptr);
        ASSERT_NE(YabDrawDocShell::ClassFactory(), nullptr);
        EXPECT_GT(YabDrawDocShell::ClassFactory()->GetFilterCount(), 1);
        void* pOut = &bRan;
        EXPECT_EQ(YabDrawDocShell::CreateInstance(reinterpret_cast<QelObject**>(&pOut)), nullptr);
        EXPECT_EQ(pOut, nullptr);
        EXPECT_EQ(YabDrawDocShell::CreateObject(MIB_OBJECT_CREATE_STANDARD), nullptr);
    }, &aMessages);
    EXPECT_TRUE(bRan);
    ASSERT_EQ(aMessages.size(), 1u);
    EXPECT_NE(aMessages[0].find("No document could be made"), std::string::npos) << aMessages[0];
}
