// The interface's answers to bad calls, called directly.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "npshell.hxx"

namespace
{
// While set, MemAlloc fails, which stands for a browser that has run out of memory.
bool gbFailAlloc = false;
// Blocks handed out and not yet returned. Failed requests return before the count goes up.
int gnLive = 0;

void* MemAlloc(uint32_t nSize)
{
    if (gbFailAlloc)
        return nullptr;
    ++gnLive;
    return std::malloc(nSize);
}

// Counts down for null as well, so a stray release of null would leave the count at -1 and fail
// the final comparison with 0.
void MemFree(void* p)
{
    --gnLive;
    std::free(p);
}

NPNetscapeFuncs BrowserTable()
{
    NPNetscapeFuncs aFuncs{};
    aFuncs.size = sizeof(aFuncs);
    aFuncs.version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    aFuncs.memalloc = MemAlloc;
    aFuncs.memfree = MemFree;
    return aFuncs;
}

TEST(NPShellTest, InitializeChecksTheBrowserTable)
{
    EXPECT_EQ(NP_Initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    // The table is complete apart from its version: major 1 is higher than the interface's own
    // major version, so the version alone causes the refusal.
    NPNetscapeFuncs aNewer = BrowserTable();
    aNewer.version = 1 << 8;
    EXPECT_EQ(NP_Initialize(&aNewer), NPERR_INCOMPATIBLE_VERSION_ERROR);
    NPNetscapeFuncs aShort = BrowserTable();
    // Eight bytes cannot hold the function pointers, so the table is refused although the pointers
    // are in fact set.
    aShort.size = 8;
    EXPECT_EQ(NP_Initialize(&aShort), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(NPN_MemAlloc(16), nullptr);     // no table kept
    EXPECT_EQ(NP_GetEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(GetDLLInstance(), nullptr);
}

// Separates three states: no instance at all, an instance whose pdata is null, and a live instance
// made by NPP_New.
TEST(NPShellTest, AnswersWithoutInstanceOrRecord)
{
    NPNetscapeFuncs aTable = BrowserTable();
    ASSERT_EQ(NP_Initialize(&aTable), NPERR_NO_ERROR);
    char aType[] = "application/x-velkwriter";
    NPWindow aWindow{};
    NPStream aStream{};
    uint16_t nStreamType = 0;
    EXPECT_EQ(NPP_New(aType, nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_Destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_SetWindow(nullptr, &aWindow), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_NewStream(nullptr, aType, &aStream, 0, &nStreamType), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPP_DestroyStream(nullptr, &aStream, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
    // Returns nothing, so the test is that the call comes back at all.
    NPP_StreamAsFile(nullptr, &aStream, "/nowhere");

    // Destroying an instance without a record succeeds, whereas giving it a window is an error.
    NPP_t aEmpty{};
    EXPECT_EQ(NPP_Destroy(&aEmpty, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(NPP_SetWindow(&aEmpty, &aWindow), NPERR_GENERIC_ERROR);

    gbFailAlloc = true;
    EXPECT_EQ(NPP_New(aType, &aEmpty, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(aEmpty.pdata, nullptr);
    // Has to be reset before the next NPP_New, which would otherwise run out of memory too.
    gbFailAlloc = false;

    NPP_t aInstance{};
    ASSERT_EQ(NPP_New(aType, &aInstance, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(NPP_SetWindow(&aInstance, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(NPP_SetWindow(&aInstance, &aWindow), NPERR_NO_ERROR);     // window id 0, none recorded
    EXPECT_EQ(NPP_WriteReady(&aInstance, &aStream), 0x0FFFFFFF);
    char aData[10] = {};
    // All 10 bytes are reported as taken, so the browser has no reason to offer them again.
    EXPECT_EQ(NPP_Write(&aInstance, &aStream, 0, 10, aData), 10);
    EXPECT_EQ(NPP_HandleEvent(&aInstance, nullptr), 0);
    EXPECT_EQ(NPP_Destroy(&aInstance, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(aInstance.pdata, nullptr);
    // The block NPP_New took must have come back through NPP_Destroy. The count is read before
    // NP_Shutdown, so shutdown cannot hide a leak.
    EXPECT_EQ(gnLive, 0);
    EXPECT_EQ(NP_Shutdown(), NPERR_NO_ERROR);
}
}
