// The game's pictures as they are drawn: titles inside their frames, the level digit clear of
// the cubes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <qel/xpmread.hxx>

namespace
{
struct Picture
{
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::vector<uint32_t> aPixels;
    uint32_t At(int32_t x, int32_t y) const { return aPixels[size_t(y) * nWidth + size_t(x)]; }
};

bool Load(const char* pName, Picture& rPicture)
{
    const char* pSource = std::getenv("VELK_SOURCE_DIR");
    if (!pSource)
        return false;
    std::string aPath = std::string(pSource) + "/resources/" + pName;
    return ReadXPMPixels(aPath.c_str(), 0, rPicture.nWidth, rPicture.nHeight, rPicture.aPixels);
}

struct Box
{
    int32_t nLeft = 0, nTop = 0, nRight = -1, nBottom = -1;
    bool IsEmpty() const { return nRight < nLeft; }
    void Add(int32_t x, int32_t y)
    {
        if (IsEmpty())
        {
            nLeft = nRight = x;
            nTop = nBottom = y;
            return;
        }
        nLeft = std::min(nLeft, x);
        nRight = std::max(nRight, x);
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
    }
    bool Meets(const Box& r, int32_t nGap) const
    {
        return !IsEmpty() && !r.IsEmpty() && nLeft <= r.nRight + nGap && r.nLeft <= nRight + nGap &&
               nTop <= r.nBottom + nGap && r.nTop <= nBottom + nGap;
    }
};

// The box of the pixels from row nFromY down for which bTake answers true.
template <class Take> Box BoxOf(const Picture& r, int32_t nFromY, Take bTake)
{
    Box a;
    for (int32_t y = nFromY; y < int32_t(r.nHeight); ++y)
        for (int32_t x = 0; x < int32_t(r.nWidth); ++x)
            if (bTake(r.At(x, y)))
                a.Add(x, y);
    return a;
}

constexpr uint32_t TITLE = 0xE0C000;   // the title and its frame share the colour
}

namespace
{
// The frame is a whole rectangle of the title's colour, and nothing of that colour comes within
// a few pixels of it from inside: a title that runs into or past the frame breaks that margin.
void CheckTitleInsideFrame(const char* pName)
{
    Picture aPicture;
    ASSERT_TRUE(Load(pName, aPicture)) << pName;
    // The frame's top and bottom are the longest lines of the colour (cubes may share it).
    Box aFrame;
    int32_t nLongest = 0;
    for (int32_t y = 0; y < int32_t(aPicture.nHeight); ++y)
        for (int32_t x = 0, nRun = 0; x < int32_t(aPicture.nWidth); ++x)
        {
            nRun = aPicture.At(x, y) == TITLE ? nRun + 1 : 0;
            if (nRun > nLongest)
            {
                nLongest = nRun;
                aFrame = Box();
            }
            if (nRun == nLongest && nRun > 0)
            {
                aFrame.Add(x - nRun + 1, y);
                aFrame.Add(x, y);
            }
        }
    ASSERT_GT(aFrame.nBottom - aFrame.nTop, 10) << pName;
    const int32_t nMargin = 4;
    for (int32_t x = aFrame.nLeft; x <= aFrame.nRight; ++x)
        for (int32_t y = aFrame.nTop; y <= aFrame.nBottom; ++y)
        {
            bool bSide = x == aFrame.nLeft || x == aFrame.nRight || y == aFrame.nTop || y == aFrame.nBottom;
            bool bNearSide = !bSide && (x - aFrame.nLeft <= nMargin || aFrame.nRight - x <= nMargin ||
                                        y - aFrame.nTop <= nMargin || aFrame.nBottom - y <= nMargin);
            if (bSide)
            {
                ASSERT_EQ(aPicture.At(x, y), TITLE) << pName << ": the frame is broken at " << x << "," << y;
            }
            if (bNearSide)
            {
                ASSERT_NE(aPicture.At(x, y), TITLE) << pName << ": the title touches its frame at " << x << "," << y;
            }
        }
}
}

TEST(GamePictures, TitlesStayInsideTheirFrames)
{
    for (const char* pName : {"cubegame_intro.xpm", "cubegame_gameover.xpm"})
        CheckTitleInsideFrame(pName);
}

TEST(GamePictures, LevelDigitIsClearOfTheCubes)
{
    const uint32_t FACE = 0xC0C0C0, BORDER = 0x404040, INK = 0x202060;
    for (const char* pName : {"cubegame_level1.xpm", "cubegame_level2.xpm", "cubegame_level3.xpm"})
    {
        Picture aPicture;
        ASSERT_TRUE(Load(pName, aPicture)) << pName;
        // Below the word "LEVEL": the digit in the ink, the cubes in every other colour.
        const int32_t nBelowWord = 22;
        Box aDigit = BoxOf(aPicture, nBelowWord, [&](uint32_t n) { return n == INK; });
        Box aCubes = BoxOf(aPicture, nBelowWord, [&](uint32_t n) { return n != INK && n != FACE && n != BORDER; });
        ASSERT_FALSE(aDigit.IsEmpty()) << pName;
        ASSERT_FALSE(aCubes.IsEmpty()) << pName;
        EXPECT_FALSE(aDigit.Meets(aCubes, 3)) << pName;
    }
}
