/*
 * Checks the growable arrays of arrays/qelarray against a std::vector model and against worked
 * capacity figures. A table of scenarios runs through one helper that applies each step to both
 * containers and then compares count, capacity, free slots and contents. The remaining tests cover
 * positions and lengths beyond the count, the 16-bit count limit, callbacks that stop early,
 * adopting a malloc block, and deleting strings held by pointer. Each test builds its own arrays,
 * so they can run in any order.
 */
#include <arrays/qelarray.hxx>
#include <tulk/string.hxx>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// One step of a scenario: insert n values at a position (or remove n at a position), then
// the expected capacity and free count. The contents are checked against a std::vector.
struct Op
{
    char cKind; // 'i' insert many, '1' insert one, 'r' remove, 'n' insert many from null
    uint16_t nPos;
    uint16_t nLen;
    uint32_t nCapacity;
    uint8_t nFree;
};

struct Scenario
{
    const char* pName;
    uint8_t nInit;
    uint8_t nStep;
    std::vector<Op> aOps;
};

// Applies the steps to the array and the model side by side and compares after each one. The
// positions and lengths of a scenario must fit the current contents, because std::vector does not
// clamp them the way the array does.
void RunScenario(const Scenario& rCase)
{
    SCOPED_TRACE(rCase.pName);
    QelULongs aArr(rCase.nInit, rCase.nStep);
    std::vector<uint32_t> aModel;
    // Starting at 1 keeps inserted values apart from the zeros that a null source leaves.
    uint32_t nNext = 1;
    for (size_t i = 0; i < rCase.aOps.size(); ++i)
    {
        const Op& rOp = rCase.aOps[i];
        SCOPED_TRACE(i);
        if (rOp.cKind == 'r')
        {
            aArr.Remove(rOp.nPos, rOp.nLen);
            aModel.erase(aModel.begin() + rOp.nPos, aModel.begin() + rOp.nPos + rOp.nLen);
        }
        else if (rOp.cKind == '1')
        {
            for (uint16_t n = 0; n < rOp.nLen; ++n)
            {
                // Moving the position along keeps the values in order: {'1', 0, 10} on an empty
                // array puts 1 to 10 at positions 0 to 9.
                aArr.Insert(nNext, uint16_t(rOp.nPos + n));
                aModel.insert(aModel.begin() + rOp.nPos + n, nNext++);
            }
        }
        else
        {
            std::vector<uint32_t> aSrc(rOp.nLen);
            for (auto& r : aSrc)
                r = rOp.cKind == 'n' ? 0 : nNext++;
            aArr.Insert(rOp.cKind == 'n' ? nullptr : aSrc.data(), rOp.nLen, rOp.nPos);
            aModel.insert(aModel.begin() + rOp.nPos, aSrc.begin(), aSrc.end());
        }
        ASSERT_EQ(aArr.Count(), aModel.size());
        EXPECT_EQ(aArr.GetCapacity(), rOp.nCapacity);
        EXPECT_EQ(aArr.GetFree(), rOp.nFree);
        for (uint16_t n = 0; n < aArr.Count(); ++n)
            ASSERT_EQ(aArr[n], aModel[n]) << "at " << n;
    }
}
}

TEST(QelArray, GrowthAndShrinkArithmetic)
{
    // Steps read kind, position, length, capacity, free. Adding 25 to a full 10 takes the smallest
    // multiple of 10 above 34, so 40 with 5 free. Removing 8 with 3 free shrinks because 8 exceeds
    // 10 - 3; the 9 left get 10 slots. With 50 free and a step of 10 the 16-bit difference wraps
    // to 65496, so removing 100 keeps the block.
    const std::vector<Scenario> aCases = {
        {"(10,10) eleven single inserts", 10, 10, {{'1', 0, 10, 10, 0}, {'1', 10, 1, 20, 9}}},
        {"(1,1) grows one slot a time", 1, 1, {{'1', 0, 1, 1, 0}, {'1', 0, 1, 2, 0}, {'1', 1, 1, 3, 0}}},
        {"(0,5) first insert allocates a step", 0, 5, {{'1', 0, 1, 5, 4}}},
        {"(4,0) takes 4 as its step", 4, 0, {{'i', 0, 4, 4, 0}, {'1', 2, 1, 8, 3}}},
        {"7 into empty (10,10) allocates nothing", 10, 10, {{'i', 0, 7, 10, 3}}},
        {"25 into a full 10", 10, 10, {{'i', 0, 10, 10, 0}, {'i', 5, 25, 40, 5}}},
        {"null source opens a zeroed gap", 4, 4, {{'i', 0, 4, 4, 0}, {'n', 1, 2, 8, 2}}},
        {"remove 3 then 8 of 20 (step 10)", 10, 10,
         {{'i', 0, 20, 20, 0}, {'r', 17, 3, 20, 3}, {'r', 0, 8, 10, 1}}},
        {"remove 0 changes nothing", 10, 10, {{'i', 0, 20, 20, 0}, {'r', 5, 0, 20, 0}}},
        {"emptied array keeps one step", 10, 10, {{'i', 0, 25, 30, 5}, {'r', 0, 25, 10, 10}}},
        {"(200,10): free above the step never shrinks", 200, 10,
         {{'i', 0, 150, 200, 50}, {'r', 0, 100, 200, 150}, {'r', 10, 40, 200, 190}}},
        {"middle remove moves the tail", 3, 3, {{'i', 0, 6, 6, 0}, {'r', 2, 2, 6, 2}}},
    };
    for (const Scenario& rCase : aCases)
        RunScenario(rCase);
}

TEST(QelArray, OutOfRangeArgumentsStayInside)
{
    QelUShorts aArr(2, 2);
    aArr.Insert(uint16_t(7), 40); // beyond the count: appended
    aArr.Insert(uint16_t(8), 0xFFFF);
    ASSERT_EQ(aArr.Count(), 2);
    EXPECT_EQ(aArr[0], 7);
    EXPECT_EQ(aArr[1], 8);
    aArr.Remove(5, 1);  // nothing at 5
    EXPECT_EQ(aArr.Count(), 2);
    aArr.Remove(1, 50); // only what exists
    ASSERT_EQ(aArr.Count(), 1);
    EXPECT_EQ(aArr[0], 7);

    QelBools aNoStep(0, 0); // no step: grows one slot at a time instead of dividing by zero
    aNoStep.Insert(static_cast<unsigned char>(1), 0);
    aNoStep.Insert(static_cast<unsigned char>(2), 0);
    EXPECT_EQ(aNoStep.Count(), 2);
    EXPECT_EQ(aNoStep[0], 2);

    // The count never reaches 0xFFFF, the "not found" position, nor wraps the capacity.
    QelBools aBig(255, 255);
    // The smallest multiple of 255 above 0xFFFD is 65535, so one slot stays free; the next insert
    // is still refused because it would bring the count to 0xFFFF.
    aBig.Insert(nullptr, 0xFFFE, 0);
    EXPECT_EQ(aBig.Count(), 0xFFFE);
    EXPECT_LE(aBig.GetCapacity(), 0xFFFFu);
    aBig.Insert(static_cast<unsigned char>(1), 0);
    EXPECT_EQ(aBig.Count(), 0xFFFE);
}

TEST(QelArray, ForEachRangeAndEarlyStop)
{
    QelLongs aArr(5, 5);
    const int32_t aVals[] = {1, 2, 3, 4};
    aArr.Insert(aVals, 4, 0);
    struct Seen
    {
        std::vector<int32_t> aVals;
        int32_t nStopAt;
    };
    auto fnCall = [](const int32_t& r, void* p) -> unsigned char {
        Seen* pSeen = static_cast<Seen*>(p);
        pSeen->aVals.push_back(r);
        return r != pSeen->nStopAt;
    };
    struct Row
    {
        uint16_t nStart, nEnd;
        int32_t nStopAt;
        std::vector<int32_t> aExpected;
    };
    // An end beyond the count of 4 visits nothing instead of being cut down. A stop value of 0
    // matches no element, and the element that stops the walk is still recorded.
    const Row aRows[] = {
        {0, 4, 0, {1, 2, 3, 4}}, {1, 3, 0, {2, 3}}, {2, 2, 0, {}},
        {0, 5, 0, {}},           {0, 4, 1, {1}},    {0, 4, 3, {1, 2, 3}},
    };
    for (const Row& r : aRows)
    {
        Seen aSeen{{}, r.nStopAt};
        aArr._ForEach(r.nStart, r.nEnd, fnCall, &aSeen);
        EXPECT_EQ(aSeen.aVals, r.aExpected) << r.nStart << ".." << r.nEnd;
    }
}

TEST(QelArray, InitDataAdoptsStorage)
{
    QelShorts aArr(4, 4);
    aArr.Insert(int16_t(9), 0);
    // From malloc, because the array passes the adopted block to std::free when it grows or is
    // destroyed.
    int16_t* pBlock = static_cast<int16_t*>(std::malloc(3 * sizeof(int16_t)));
    pBlock[0] = 1;
    pBlock[1] = 2;
    pBlock[2] = 3;
    aArr.InitData(pBlock, 3);
    EXPECT_EQ(aArr.Count(), 3);
    EXPECT_EQ(aArr.GetFree(), 0);
    EXPECT_EQ(aArr.GetStep(), 4);
    // No slot is free after adoption, so this grows from 3 to the next multiple of 4.
    aArr.Insert(int16_t(4), 3);
    EXPECT_EQ(aArr.GetCapacity(), 4u);
    EXPECT_EQ(aArr[0], 1);
    EXPECT_EQ(aArr[3], 4);
}

TEST(QelArray, PointerPositionsAndStringLists)
{
    int a, b, c;
    QelPtrarr aPtrs(1, 1);
    aPtrs.Insert(static_cast<void*>(&a), 0);
    aPtrs.Insert(static_cast<void*>(&b), 1);
    aPtrs.Insert(static_cast<void*>(&a), 2);
    EXPECT_EQ(aPtrs.GetPos(&a), 0);
    EXPECT_EQ(aPtrs.GetPos(&b), 1);
    EXPECT_EQ(aPtrs.GetPos(&c), QELARRAY_NOTFOUND);

    // Null slots are skipped but still removed; the sanitizer build catches a double or
    // missing delete.
    QelStrings aList(1, 1);
    aList.Insert(new String("one"), 0);
    aList.Insert(static_cast<String*>(nullptr), 1);
    aList.Insert(new String("three"), 2);
    aList.Insert(new String("four"), 3);
    aList.DeleteAndDestroy(0, 0);
    EXPECT_EQ(aList.Count(), 4);
    aList.DeleteAndDestroy(0, 3);
    ASSERT_EQ(aList.Count(), 1);
    EXPECT_EQ(*aList[0], String("four"));
    // Also frees the last string: the list's own destructor releases the pointer slots, not the
    // strings they point to.
    aList.DeleteAndDestroy(0, 40); // beyond the count: only what exists

    QelStringsDtor aDtor(1, 1);
    aDtor.Insert(new String("x"), 0);
    aDtor.DeleteAndDestroy(0, 1);
    EXPECT_EQ(aDtor.Count(), 0);
}
