/*
 * Checks a list of untyped pointers, a table ordered by integer key, and a callback object bound
 * to a member function. The list and table tests store addresses of six shared integers whose
 * values equal their indices, so an expected order can be read straight from the numbers. Much of
 * the checking concerns the current position that both containers keep: inserting, removing and
 * walking use or move it, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include <tulk/container.hxx>
#include <tulk/link.hxx>
#include <tulk/table.hxx>

namespace
{
    int gaItems[6] = {0, 1, 2, 3, 4, 5};
    void* Item(int i) { return &gaItems[i]; }
    // Null becomes -1, a value none of the items holds, so a missing element shows up as a failed
    // comparison instead of a crash.
    int Value(void* p) { return p ? *static_cast<int*>(p) : -1; }
}

TEST(Container, InsertRemoveReplace)
{
    Container c(1024, 16, 16);
    c.Insert(Item(1), CONTAINER_APPEND);
    c.Insert(Item(3), CONTAINER_APPEND);
    c.Insert(Item(0), 0);
    c.Insert(Item(2), 2);
    // Position 99 lies past the end, so the element is appended. The list has grown from 1,3 to
    // 0,1,3 to 0,1,2,3 and now ends in 4.
    c.Insert(Item(4), 99);
    ASSERT_EQ(c.Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Value(c.GetObject(i)), static_cast<int>(i));
    EXPECT_EQ(c.GetObject(5), nullptr);
    EXPECT_EQ(c.GetPos(Item(3)), 3u);
    EXPECT_EQ(c.GetPos(Item(5)), CONTAINER_ENTRY_NOTFOUND);

    EXPECT_EQ(c.Remove(0), Item(0));                 // by position (a literal 0)
    EXPECT_EQ(c.Remove(Item(3)), Item(3));           // by pointer
    EXPECT_EQ(c.Remove(Item(5)), nullptr);
    EXPECT_EQ(c.Remove(uint32_t(7)), nullptr);
    // The list is 1,2,4 here. The new element comes first in the argument list and the displaced
    // one is returned, giving 5,2,4 and then, with the old element named by pointer, 5,0,4.
    EXPECT_EQ(c.Replace(Item(5), 0), Item(1));
    EXPECT_EQ(c.Replace(Item(0), Item(2)), Item(2));
    EXPECT_EQ(Value(c.GetObject(0)), 5);
    EXPECT_EQ(Value(c.GetObject(1)), 0);
    c.Clear();
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.First(), nullptr);
}

// Both common loop shapes must visit every element exactly once while removing.
TEST(Container, RemovingTheCurrentElementContinuesWithItsFollower)
{
    for (int nShape = 0; nShape < 2; ++nShape)
    {
        Container c;
        for (int i = 0; i < 6; ++i)
            c.Insert(Item(i));
        std::vector<int> aSeen;
        void* p = c.First();
        while (p)
        {
            aSeen.push_back(Value(p));
            // 4 and 5 are neighbours, so two removals follow each other directly, and the second
            // leaves no follower to go on with.
            bool bRemove = Value(p) % 2 == 0 || Value(p) == 5;   // 0, 2, 4 and the last one
            if (bRemove && nShape == 0)
            {
                c.Remove(p);
                // After the current element is removed, this call must yield its follower and not
                // skip one: once 0 is gone it gives 1.
                p = c.Next();
            }
            else if (bRemove)
            {
                c.Remove();
                p = c.GetCurObject();
            }
            else
                p = c.Next();
        }
        EXPECT_EQ(aSeen, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "shape " << nShape;
        ASSERT_EQ(c.Count(), 2u);
        EXPECT_EQ(Value(c.GetObject(0)), 1);
        EXPECT_EQ(Value(c.GetObject(1)), 3);
    }
}

TEST(Container, WalkBothWaysAndAroundInserts)
{
    Container c;
    for (int i = 1; i < 4; ++i)
        c.Insert(Item(i));
    EXPECT_EQ(Value(c.Last()), 3);
    EXPECT_EQ(Value(c.Prev()), 2);
    c.Insert(Item(0), 0);                       // before the current one: it stays current
    EXPECT_EQ(Value(c.GetCurObject()), 2);
    EXPECT_EQ(c.GetCurPos(), 2u);
    EXPECT_EQ(Value(c.Prev()), 1);
    EXPECT_EQ(Value(c.Prev()), 0);
    // Stepping back from the first element leaves the list without a current one.
    EXPECT_EQ(c.Prev(), nullptr);
    EXPECT_EQ(c.GetCurObject(), nullptr);
    c.Seek(1);
    c.Remove();                                 // the walk stands on 2 now
    EXPECT_EQ(Value(c.Prev()), 0);
}

TEST(Container, InsertWithoutPositionGoesToTheCurrentPosition)
{
    Container c;
    c.Insert(Item(1));                          // no current element: appended, now current
    c.Insert(Item(3));                          // after the current one, now current
    c.First();
    c.Insert(Item(2));                          // after 1
    EXPECT_EQ(Value(c.GetCurObject()), 2);
    EXPECT_EQ(Value(c.GetObject(0)), 1);
    EXPECT_EQ(Value(c.GetObject(1)), 2);
    EXPECT_EQ(Value(c.GetObject(2)), 3);
    c.First();
    while (c.Next())
        ;                                       // a walk that ran off the end
    // With no current element left, the insert appends at position 3 and makes the new element
    // current.
    c.Insert(Item(4));
    EXPECT_EQ(Value(c.GetObject(3)), 4);
    EXPECT_EQ(c.GetCurPos(), 3u);
}

TEST(Table, OrderedWalkAndDuplicateKeys)
{
    Table t(2, 2);
    EXPECT_TRUE(t.Insert(30, Item(3)));
    EXPECT_TRUE(t.Insert(10, Item(1)));
    EXPECT_TRUE(t.Insert(20, Item(2)));
    EXPECT_FALSE(t.Insert(20, Item(5)));        // the key exists: refused, old value kept
    EXPECT_EQ(t.Get(20), Item(2));
    EXPECT_EQ(t.Count(), 3u);
    EXPECT_TRUE(t.IsKeyValid(10));
    EXPECT_FALSE(t.IsKeyValid(11));
    EXPECT_EQ(t.Get(11), nullptr);

    std::vector<uint32_t> aKeys;
    for (void* p = t.First(); p; p = t.Next())
        aKeys.push_back(t.GetCurKey());
    EXPECT_EQ(aKeys, (std::vector<uint32_t>{10, 20, 30}));
    // The walk has run off the end, so there is no current key and the marker value comes back.
    EXPECT_EQ(t.GetCurKey(), TABLE_ENTRY_NOTFOUND);

    // Removing during the walk goes on with the next key.
    aKeys.clear();
    for (void* p = t.First(); p; p = t.Next())
    {
        aKeys.push_back(t.GetCurKey());
        if (t.GetCurKey() == 10 || t.GetCurKey() == 30)
            t.Remove(t.GetCurKey());
    }
    EXPECT_EQ(aKeys, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(t.Count(), 1u);
    EXPECT_EQ(t.Remove(99), nullptr);
    t.Clear();
    EXPECT_EQ(t.First(), nullptr);
}

namespace
{
    class Receiver
    {
    public:
        DECLARE_LINK(Hdl, int*);
        DECLARE_LINK(LangHdl, uint16_t);
        int mnCalls = 0;
        uint16_t mnLang = 0;
    };

    // The handler receives the pointer given to Call() as its declared type, and its return value
    // becomes the result of Call(): 21 gives 42.
    IMPLEMENT_LINK(Receiver, Hdl, int*, pValue)
    {
        ++mnCalls;
        return *pValue * 2;
    }

    IMPLEMENT_LINK(Receiver, LangHdl, uint16_t, nLang)
    {
        mnLang = nLang;
        return 1;
    }
}

TEST(Link, CallsTheBoundMemberAndZeroWhenUnset)
{
    Receiver r;
    Link aLink = LINK(&r, Receiver, Hdl);
    int n = 21;
    EXPECT_TRUE(aLink.IsSet());
    EXPECT_EQ(aLink.Call(&n), 42);
    EXPECT_EQ(r.mnCalls, 1);
    // Two links built separately are equal when receiver and member agree; another member of the
    // same receiver makes them differ.
    EXPECT_TRUE(aLink == LINK(&r, Receiver, Hdl));
    EXPECT_TRUE(aLink != LINK(&r, Receiver, LangHdl));

    Link aLang = LINK(&r, Receiver, LangHdl);
    // The number itself travels in the pointer argument and is turned back into 16 bits for the
    // handler. Nothing is stored at that address, so it must not be dereferenced.
    aLang.Call(reinterpret_cast<void*>(uintptr_t(0x0407)));
    EXPECT_EQ(r.mnLang, 0x0407);

    Link aEmpty;
    EXPECT_FALSE(aEmpty.IsSet());
    EXPECT_EQ(aEmpty.Call(&n), 0);
}
