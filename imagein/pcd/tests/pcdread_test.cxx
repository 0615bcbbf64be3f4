/*
 * Checks PCDReader against image packs built in memory. MakePack fills the three resolutions from
 * position-based formulas, and Expected works out the colour of a source pixel from the same
 * formulas, so decoded pixels can be compared without a sample file. ReadPack runs the reader on
 * such a pack and gathers status, bitmap and progress reports. Further tests cover the default
 * without a configuration, the order of the reports and packs that must fail.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <imagein/pcd/pcdread.hxx>
#include <qel/bitmap.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>

namespace
{
struct Resolution
{
    const char* pKey;
    uint32_t nWidth, nHeight, nOffset;
};
const Resolution aBase16 = {"BASE/16", 192, 128, 0x2000};
const Resolution aBase4 = {"BASE/4", 384, 256, 0xB800};
const Resolution aBase = {"BASE", 768, 512, 0x30000};

// Luma and chroma that vary by position, so that misplaced pixels show.
uint8_t LumaAt(uint32_t x, uint32_t y) { return uint8_t((x * 7 + y * 13) % 256); }
// The values stay within a byte: 100 to 219 here, 90 to 229 for C2At.
uint8_t C1At(uint32_t p, uint32_t i) { return uint8_t(100 + (p * 3 + i * 5) % 120); }
uint8_t C2At(uint32_t p, uint32_t i) { return uint8_t(90 + (p * 11 + i * 2) % 140); }

// An image pack with every resolution filled from the same functions.
std::string MakePack(uint8_t nOrientation, size_t nCut = 0)
{
    // Each pair of rows holds two luma rows and two half-width chroma rows, 1.5 bytes a pixel: the
    // largest image takes 589824 bytes after 0x30000.
    std::string aPack(0x30000 + 768 * 512 * 3 / 2, '\0');
    aPack.replace(2048, 7, "PCD_IPI");
    // The six upper bits are set to show that the reader masks them off. The fill below leaves
    // this byte alone: the middle resolution ends at 0x2F800 and the largest begins at 0x30000.
    aPack[0x2F84B] = char(0xFC | nOrientation);
    for (const Resolution* r : {&aBase16, &aBase4, &aBase})
    {
        size_t nPos = r->nOffset;
        for (uint32_t i = 0; i < r->nHeight / 2; i++)
        {
            for (uint32_t j = 0; j < 2; j++)
                for (uint32_t x = 0; x < r->nWidth; x++)
                    aPack[nPos++] = char(LumaAt(x, 2 * i + j));
            for (uint32_t p = 0; p < r->nWidth / 2; p++)
                aPack[nPos++] = char(C1At(p, i));
            for (uint32_t p = 0; p < r->nWidth / 2; p++)
                aPack[nPos++] = char(C2At(p, i));
        }
    }
    if (nCut)
        aPack.resize(nCut);
    return aPack;
}

uint32_t YCCToRGB(int32_t y, int32_t c1, int32_t c2)
{
    auto Clamp = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    int32_t l = 89024 * y;
    uint32_t r = Clamp((l + 119374 * (c2 - 137) + 0x8000) >> 16);
    uint32_t g = Clamp((l - 28198 * (c1 - 156) - 60761 * (c2 - 137) + 0x8000) >> 16);
    uint32_t b = Clamp((l + 145352 * (c1 - 156) + 0x8000) >> 16);
    return (r << 16) | (g << 8) | b;
}

// The expected colour of source pixel (k, row), from the interpolation rules.
uint32_t Expected(const Resolution& r, uint32_t k, uint32_t row)
{
    uint32_t i = row / 2, p = k / 2, nW2 = r.nWidth / 2;
    // The last row pair has no pair below and averages with itself: with 128 rows, row 127 has i =
    // 63 and iNext = 63.
    uint32_t iNext = i + 1 < r.nHeight / 2 ? i + 1 : i;
    // Column indexes past the last sample fall back to it, as the reader's repeated chroma byte
    // does.
    auto C1 = [&](uint32_t pp, uint32_t ii) { return int32_t(C1At(pp < nW2 ? pp : nW2 - 1, ii)); };
    auto C2 = [&](uint32_t pp, uint32_t ii) { return int32_t(C2At(pp < nW2 ? pp : nW2 - 1, ii)); };
    int32_t c1, c2;
    bool bOdd = k & 1, bLower = row & 1;
    if (!bLower && !bOdd)
        c1 = C1(p, i), c2 = C2(p, i);
    else if (!bLower)
        c1 = (C1(p, i) + C1(p + 1, i)) / 2, c2 = (C2(p, i) + C2(p + 1, i)) / 2;
    else if (!bOdd)
        c1 = (C1(p, i) + C1(p, iNext)) / 2, c2 = (C2(p, i) + C2(p, iNext)) / 2;
    else
    {
        c1 = (C1(p, i) + C1(p + 1, i) + C1(p, iNext) + C1(p + 1, iNext)) / 4;
        c2 = (C2(p, i) + C2(p + 1, i) + C2(p, iNext) + C2(p + 1, iNext)) / 4;
    }
    return YCCToRGB(LumaAt(k, row), c1, c2);
}

struct TempConfig
{
    std::string aPath;
    std::unique_ptr<Config> pConfig;
    explicit TempConfig(const char* pValue)
    {
        char aName[] = "/tmp/pcdread-test-XXXXXX";
        int nFd = mkstemp(aName);
        close(nFd);
        aPath = aName;
        pConfig = std::make_unique<Config>(String(aName));
        pConfig->WriteKey(String(PCD_RESOLUTION_KEY), String(pValue));
    }
    ~TempConfig()
    {
        // The Config goes before its file is unlinked, so whatever it does on destruction cannot
        // leave the file behind.
        pConfig.reset();
        unlink(aPath.c_str());
    }
};

struct PCDRun
{
    uint8_t nStatus;
    Bitmap aBitmap;
    std::vector<uint16_t> aReports;
};

uint8_t Record(void* pData, uint16_t nPercent)
{
    static_cast<std::vector<uint16_t>*>(pData)->push_back(nPercent);
    return 0;
}

PCDRun ReadPack(const std::string& rPack, Config* pConfig)
{
    QelMemoryStream aIn(0x10000, 0x10000);
    aIn.Write(rPack.data(), uint32_t(rPack.size()));
    aIn.Seek(0);
    PCDRun aRun;
    PCDReader aReader;
    aRun.nStatus = aReader.ReadPCD(aIn, aRun.aBitmap, Record, &aRun.aReports, pConfig);
    return aRun;
}

TEST(PCDReader, ColourVectors)
{
    // Red and blue clamp here, to 255 and 0; green is (7478016 + 2368632 - 7169798 + 32768) >> 16
    // = 41, or 0x29.
    EXPECT_EQ(YCCToRGB(84, 72, 255), 0xFF2900u);
    EXPECT_EQ(YCCToRGB(140, 156, 137), 0xBEBEBEu);
    EXPECT_EQ(YCCToRGB(0, 156, 137), 0x000000u);
    EXPECT_EQ(YCCToRGB(255, 156, 137), 0xFFFFFFu);
}

TEST(PCDReader, EveryOrientationAtEveryResolution)
{
    const std::string aPacks[4] = {MakePack(0), MakePack(1), MakePack(2), MakePack(3)};
    // Lower case must match too, and an unknown value must fall back to the largest resolution.
    struct Case { const char* pKey; const Resolution* pRes; } aCases[] = {
        {"BASE/16", &aBase16}, {"base/4", &aBase4}, {"BASE", &aBase}, {"anything", &aBase}};
    for (const Case& c : aCases)
    {
        TempConfig aConfig(c.pKey);
        for (uint8_t o = 0; o < 4; o++)
        {
            SCOPED_TRACE(std::string(c.pKey) + " orientation " + std::to_string(o));
            PCDRun aRun = ReadPack(aPacks[o], aConfig.pConfig.get());
            ASSERT_EQ(aRun.nStatus, 1);
            const Resolution& r = *c.pRes;
            bool bTurned = o == 1 || o == 3;
            ASSERT_EQ(aRun.aBitmap.GetWidth(), bTurned ? r.nHeight : r.nWidth);
            ASSERT_EQ(aRun.aBitmap.GetHeight(), bTurned ? r.nWidth : r.nHeight);
            EXPECT_EQ(aRun.aBitmap.GetBitCount(), 24);
            uint32_t nBad = 0;
            for (uint32_t row = 0; row < r.nHeight; row++)
                for (uint32_t k = 0; k < r.nWidth; k++)
                {
                    // Works out where the source pixel must land: at 192 by 128 with orientation
                    // 1, source pixel (0, 0) is expected at x = 0, y = 191.
                    uint32_t x = k, y = row;
                    if (o == 1)
                        x = row, y = r.nWidth - 1 - k;
                    else if (o == 2)
                        x = r.nWidth - 1 - k, y = r.nHeight - 1 - row;
                    else if (o == 3)
                        x = r.nHeight - 1 - row, y = k;
                    // Counts every mismatch but prints only the first three, so a wrong turn does
                    // not flood the output.
                    if (aRun.aBitmap.GetPixelRGB(x, y) != Expected(r, k, row) && nBad++ < 3)
                        ADD_FAILURE() << "source pixel " << k << "," << row;
                }
            EXPECT_EQ(nBad, 0u);
        }
    }
}

TEST(PCDReader, NoConfigReadsBase)
{
    PCDRun aRun = ReadPack(MakePack(0), nullptr);
    ASSERT_EQ(aRun.nStatus, 1);
    EXPECT_EQ(aRun.aBitmap.GetWidth(), 768u);
}

TEST(PCDReader, ProgressRisesInStepsToOneHundred)
{
    PCDRun aRun = ReadPack(MakePack(0), nullptr);
    ASSERT_FALSE(aRun.aReports.empty());
    // The call with 0 at the start of ReadPCD leaves no report; the first comes from ReadImage.
    EXPECT_EQ(aRun.aReports.front(), 5);
    EXPECT_EQ(aRun.aReports.back(), 100);
    bool bSawWriting = false;
    for (size_t i = 1; i < aRun.aReports.size(); i++)
    {
        EXPECT_GE(aRun.aReports[i], aRun.aReports[i - 1] + 3);
        // ReadImage reaches 64 at most (5 + 60 * 255 / 256), so values from 65 to 99 come from
        // MakeQelBitmap.
        bSawWriting |= aRun.aReports[i] >= 65 && aRun.aReports[i] < 100;
    }
    EXPECT_TRUE(bSawWriting);
}

TEST(PCDReader, BadPacksFail)
{
    std::string aNoSignature = MakePack(0);
    aNoSignature[2048] = 'X';
    // The second case ends just before the orientation byte; the third holds the first luma row of
    // 768 bytes and 232 bytes of the next.
    const std::pair<const char*, std::string> aCases[] = {
        {"no signature", aNoSignature},
        {"shorter than the orientation byte", MakePack(0, 0x2F84B)},
        {"image data cut short", MakePack(0, 0x30000 + 1000)},
        {"empty", std::string()},
    };
    for (const auto& c : aCases)
    {
        PCDRun aRun = ReadPack(c.second, nullptr);
        EXPECT_EQ(aRun.nStatus, 0) << c.first;
        EXPECT_TRUE(!aRun.aBitmap) << c.first;
    }
}
}
