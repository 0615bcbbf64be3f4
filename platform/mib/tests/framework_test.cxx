// The framework's dispatcher, item sets and document factory filters, with an application of
// the test's own.
#include <gtest/gtest.h>

#include <mib/app.hxx>
#include <mib/docfac.hxx>
#include <mib/item.hxx>

#include <vector>

namespace
{
// Slot ids in the order Exec saw them. The dispatcher tests share it, so each clears it first.
std::vector<uint16_t> aRan;
bool bSecondEnabled = true;

void Exec(MibShell*, MibRequest& rReq)
{
    aRan.push_back(rReq.GetSlot());
}

// All three slots use this function, so it answers for ids 2 and 3 whichever slot is asked about.
// Slot 1 gets no state here and can still be executed.
void State(MibShell*, MibItemSet& rSet)
{
    if (!bSecondEnabled)
        rSet.DisableItem(2);
    rSet.Put(MibBoolItem(3, true));
}

MibTypeLibImpl aLib = { "00000000-0000-0000-0000-000000000001", "test.tlb", 1, "00000000-0000-0000-0000-000000000002" };
extern MibSlot aSlots[3];
// The pNextSlot links run 1, 2, 3 and back to 1, closing the ring. A master slot of 0xFFFF means
// none.
MibSlot aSlots[3] = {
    { 1, 1, 0, 0xFFFF, 0, Exec, State, nullptr, ".One", ".One", nullptr, &aSlots[1], nullptr, 0 },
    { 2, 1, 0, 0xFFFF, 0, Exec, State, nullptr, ".Two", ".Two", nullptr, &aSlots[2], nullptr, 0 },
    { 3, 1, 0, 0xFFFF, 0, Exec, State, nullptr, ".Three", ".Three", nullptr, &aSlots[0], nullptr, 0 },
};

class TestApp : public MibApplication
{
public:
    TestApp() : MibApplication("Test") {}
    const MibInterface* GetInterface() const override
    {
        // Made on the first call and shared afterwards. The application's static interface as
        // parent is what makes the framework's slots reachable, and the count 3 has to match
        // aSlots.
        static MibInterface aIface("Test", ResId(0), 40, MibApplication::GetStaticInterface(), aLib, aSlots, 3);
        return &aIface;
    }
};
// One application serves the whole file: the dispatcher tests run on it, and the factory test asks
// it for the default factory.
TestApp aApp;
}

TEST(Dispatcher, FindsSlotsThroughTheInterfaceChainAndHonoursTheirState)
{
    aRan.clear();
    MibDispatcher& rDisp = *aApp.GetDispatcher();
    EXPECT_TRUE(rDisp.Execute(1));
    bSecondEnabled = false;
    // The changed flag has to show at once, without telling the dispatcher that the state is out
    // of date.
    EXPECT_EQ(rDisp.QueryState(2), MibItemState::Disabled);
    EXPECT_FALSE(rDisp.Execute(2));
    // Put back before going on, since the flag is global and would keep slot 2 disabled for later
    // tests.
    bSecondEnabled = true;
    EXPECT_TRUE(rDisp.Execute(2));
    std::unique_ptr<MibPoolItem> pItem;
    EXPECT_EQ(rDisp.QueryState(3, &pItem), MibItemState::Set);
    // The item arrives as the base class, so its real type is checked before the static_cast below
    // relies on it.
    ASSERT_NE(dynamic_cast<MibBoolItem*>(pItem.get()), nullptr);
    EXPECT_TRUE(static_cast<MibBoolItem*>(pItem.get())->GetValue());
    // The framework's own slots are found through the parent interface; unknown ones nowhere.
    MibShell* pShell = nullptr;
    const MibSlot* pSlot = nullptr;
    EXPECT_TRUE(rDisp.FindSlot(MIB_SID_OPENDOC, pShell, pSlot));
    EXPECT_EQ(pShell, &aApp);
    EXPECT_FALSE(rDisp.Execute(9999));
    // An unknown slot reports the same state as a disabled one, so a caller can't tell them apart
    // by QueryState.
    EXPECT_EQ(rDisp.QueryState(9999), MibItemState::Disabled);
    // Of the four Execute calls, for 1, 2, 2 and 9999, only the first and third reach Exec; the
    // refused ones leave no trace.
    EXPECT_EQ(aRan, (std::vector<uint16_t>{ 1, 2 }));
}

TEST(Dispatcher, AsynchronousCallsRunFromTheLoop)
{
    aRan.clear();
    MibDispatcher& rDisp = *aApp.GetDispatcher();
    EXPECT_TRUE(rDisp.Execute(3, 0, MIB_CALLMODE_ASYNCHRON));
    EXPECT_TRUE(rDisp.Execute(1, 0, MIB_CALLMODE_ASYNCHRON));
    // An unknown slot is refused when the call is made, not later from the loop.
    EXPECT_FALSE(rDisp.Execute(9999, 0, MIB_CALLMODE_ASYNCHRON));
    // True for an asynchronous call means accepted, not run: nothing has executed yet.
    EXPECT_TRUE(aRan.empty());
    aApp.Reschedule();
    // One Reschedule runs both waiting calls, in the order they were made.
    EXPECT_EQ(aRan, (std::vector<uint16_t>{ 3, 1 }));
    EXPECT_EQ(rDisp.GetExecuted().back(), 1);
}

TEST(ItemSet, RangesFromTheArgumentListEndingWithZero)
{
    MibItemPool aPool;
    aPool.SetDefault(MibStringItem(5536, String("/tmp")));
    // The ids are pairs of first and last, both included, and need not be sorted: 5590 alone, 5536
    // alone, then 5558 to 5560. The 0 ends the list and is not an id of the set.
    MibItemSet aSet(aPool, 5590, 5590, 5536, 5536, 5558, 5560, 0);
    EXPECT_TRUE(aSet.IsInRange(5590));
    EXPECT_TRUE(aSet.IsInRange(5559));
    EXPECT_FALSE(aSet.IsInRange(5561));
    EXPECT_FALSE(aSet.IsInRange(0));
    // The pool's default shows until a value is put; ids outside the ranges are ignored.
    ASSERT_NE(aSet.GetItem(5536), nullptr);
    EXPECT_EQ(static_cast<const MibStringItem*>(aSet.GetItem(5536))->GetValue(), String("/tmp"));
    aSet.Put(MibStringItem(5536, String("/home")));
    aSet.Put(MibStringItem(7000, String("x")));
    EXPECT_EQ(static_cast<const MibStringItem*>(aSet.GetItem(5536))->GetValue(), String("/home"));
    EXPECT_EQ(aSet.GetItem(7000), nullptr);
    aSet.DisableItem(5590);
    EXPECT_EQ(aSet.GetItemState(5590), MibItemState::Disabled);
    // A copy has to carry disabled states as well as the items that were put.
    MibItemSet aCopy(aSet);
    EXPECT_EQ(aCopy.GetItemState(5590), MibItemState::Disabled);
    EXPECT_EQ(static_cast<const MibStringItem*>(aCopy.GetItem(5536))->GetValue(), String("/home"));
}

TEST(Factory, FiltersByNameAndByExtensionWhateverItsCase)
{
    MibObjectFactory aFactory(QelGlobalName(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7), String("Doc"), nullptr);
    aFactory.Construct(1, nullptr, String("doc"));
    aFactory.RegisterFilter(String("Own"), String("*.own"), MIBFILTER_OWN, 0, String(), String(), 0, String(), String());
    aFactory.RegisterFilter(String("Pic"), String("*.pic"), MIBFILTER_IMPORT, 0, String(), String(), 0, String(), String());
    aFactory.RegisterFilter(String("Out"), String("*.out"), MIBFILTER_EXPORT, 0, String(), String(), 0, String(), String());
    aFactory.RegisterFilter(String("None"), String("*."), MIBFILTER_IMPORT, 0, String(), String(), 0, String(), String());
    // The test never hands the factory to the application itself, yet it is expected as the
    // default.
    EXPECT_EQ(aApp.GetDefaultFactory(), &aFactory);
    EXPECT_EQ(aFactory.GetFilter(String("Pic"))->GetExtension(), String("pic"));
    // The extension is what follows "*." in the pattern, so "*." alone gives an empty one.
    EXPECT_EQ(aFactory.GetFilter(String("None"))->GetExtension(), String(""));
    // Filter names are case-sensitive, unlike the extensions below.
    EXPECT_EQ(aFactory.GetFilter(String("pic")), nullptr);
    const uint32_t nRead = MIBFILTER_IMPORT | MIBFILTER_OWN;
    EXPECT_EQ(aFactory.GetFilterByExtension(String("/a/B.PIC"), nRead), aFactory.GetFilter(String("Pic")));
    EXPECT_EQ(aFactory.GetFilterByExtension(String("x.own"), nRead), aFactory.GetFilter(String("Own")));
    // The extension matches "Out", but that filter has only the export flag, which is not in
    // nRead.
    EXPECT_EQ(aFactory.GetFilterByExtension(String("x.out"), nRead), nullptr);
    // A dot in a directory name does not start an extension; only the last path component counts.
    EXPECT_EQ(aFactory.GetFilterByExtension(String("a.pic/file"), nRead), nullptr);
    // A name without an extension finds nothing, not even "None", whose extension is empty and
    // whose import flag is in nRead.
    EXPECT_EQ(aFactory.GetFilterByExtension(String("noext"), nRead), nullptr);
    // The own format counts as exportable without MIBFILTER_EXPORT, while an import filter does
    // not.
    EXPECT_TRUE(aFactory.GetFilter(String("Own"))->CanExport());
    EXPECT_FALSE(aFactory.GetFilter(String("Pic"))->CanExport());
    EXPECT_EQ(aFactory.CreateObject(), nullptr);
}
