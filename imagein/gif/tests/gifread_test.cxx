/*
 * Runs GIFReader over files built in memory by MakeGIF and checks the status, the picture and the
 * mask that come back. A test describes its images with Image, has them encoded, in some cases
 * cuts or patches the bytes, and hands the string to Read, which gives it to a new reader, so no
 * reader state passes from one file to the next. Status 1 is success and 0 is failure. Tests that
 * patch or cut at fixed offsets rely on the 13-byte header and the 12 bytes of the table aFour.
 * The size limit test changes the environment of the whole process and has to undo that.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "gifcodes.hxx"
#include <imagein/gif/gifread.hxx>
#include <qel/bitmap.hxx>
#include <tulk/stream.hxx>

namespace
{
struct Result
{
    uint8_t nStatus = 0;
    Bitmap aPicture;
    Bitmap aMask;
};

// The length comes from rFile.size(), so zero bytes inside the file are kept. Without a callback
// the read cannot be cancelled.
Result Read(const std::string& rFile, FilterProgressCallback pCallback = nullptr, void* pData = nullptr)
{
    QelMemoryStream aIn(0x1000, 0x1000);
    aIn.Write(rFile.data(), uint32_t(rFile.size()));
    // Writing leaves the position at the end, so the stream is rewound before the reader sees it.
    aIn.Seek(0);
    Result aResult;
    GIFReader aReader;
    aResult.nStatus = aReader.ReadGIF(aIn, aResult.aPicture, aResult.aMask, pCallback, pData);
    return aResult;
}

std::vector<uint8_t> Fill(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// With nTransparent at -1 MakeGIF writes no graphic control extension. Interlacing and a local
// table stay off unless the caller sets them on the result.
GIFImageSpec Image(uint16_t l, uint16_t t, uint16_t w, uint16_t h, std::vector<uint8_t> aPixels,
                   int nTransparent = -1)
{
    GIFImageSpec a;
    a.nLeft = l;
    a.nTop = t;
    a.nWidth = w;
    a.nHeight = h;
    a.aPixels = std::move(aPixels);
    a.nTransparent = nTransparent;
    return a;
}

// Tests depend on three traits of this table: it has no black entry, its 4 entries give a 4-bit
// picture, and its 12 bytes put the first block at offset 13 + 12 = 25.
const std::vector<uint32_t> aFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

TEST(GIFReader, ZeroScreenTakesTheImagesExtent)
{
    // The right edges are 0 + 3 and 3 + 2, the bottom edges 0 + 2 and 1 + 3, so the extent is 5 x
    // 4. Cell (0, 3) lies under the first image and left of the second.
    std::string aFile = MakeGIF(0, 0, aFour, {Image(0, 0, 3, 2, Fill(6, 1)), Image(3, 1, 2, 3, Fill(6, 2))});
    Result r = Read(aFile);
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aPicture.GetWidth(), 5u);
    EXPECT_EQ(r.aPicture.GetHeight(), 4u);
    EXPECT_EQ(r.aPicture.GetPixelValue(0, 0), 1u);
    EXPECT_EQ(r.aPicture.GetPixelValue(4, 3), 2u);
    EXPECT_EQ(r.aPicture.GetPixelValue(0, 3), 0u) << "uncovered: the background index";
    EXPECT_TRUE(!r.aMask);
}

TEST(GIFReader, ScreenGrowsWithEachImage)
{
    // Each image reaches one column further right and every other one a row further down.
    std::vector<GIFImageSpec> aImages;
    for (uint16_t i = 0; i < 40; i++)
        aImages.push_back(Image(i, uint16_t(i / 2), 1, 2, Fill(2, uint8_t(i % 3 + 1))));
    // The declared screen is 1 x 1. The last image has left 39 and top 19, so the final size is 39
    // + 1 = 40 by 19 + 2 = 21.
    Result r = Read(MakeGIF(1, 1, aFour, aImages));
    ASSERT_EQ(r.nStatus, 1);
    ASSERT_EQ(r.aPicture.GetWidth(), 40u);
    ASSERT_EQ(r.aPicture.GetHeight(), 21u);
    for (uint32_t i = 0; i < 40; i++)
    {
        // Column i belongs to image i alone, and the values run from 1 to 3, so a 0 here would be
        // background left by a wrong copy while growing.
        EXPECT_EQ(r.aPicture.GetPixelValue(i, i / 2), i % 3 + 1) << i;
        EXPECT_EQ(r.aPicture.GetPixelValue(i, i / 2 + 1), i % 3 + 1) << i;
        if (i / 2 + 2 < 21)
        {
            EXPECT_EQ(r.aPicture.GetPixelValue(i, i / 2 + 2), 0u) << "background below " << i;
        }
    }
}

TEST(GIFReader, TransparencyKeepsEarlierPixelsAndMasksUncoveredOnes)
{
    // Palette entry 3 is black, so uncovered transparent cells take it.
    std::vector<uint32_t> aPal = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    // Column by column: 2 covers the 1; the transparent 0 leaves the earlier 1; the transparent 0
    // over nothing becomes black, index 3, and is white in the mask; 2 is painted on an empty
    // cell.
    std::string aFile = MakeGIF(4, 1, aPal, {Image(0, 0, 2, 1, {1, 1}), Image(0, 0, 4, 1, {2, 0, 0, 2}, 0)});
    Result r = Read(aFile);
    ASSERT_EQ(r.nStatus, 1);
    ASSERT_FALSE(!r.aMask);
    std::vector<uint32_t> aValues, aMaskWhite;
    for (uint32_t x = 0; x < 4; x++)
    {
        aValues.push_back(r.aPicture.GetPixelValue(x, 0));
        aMaskWhite.push_back(r.aMask.GetPixelRGB(x, 0) == 0xFFFFFF);
    }
    EXPECT_EQ(aValues, (std::vector<uint32_t>{2, 1, 3, 2}));
    EXPECT_EQ(aMaskWhite, (std::vector<uint32_t>{0, 0, 1, 0}));
}

TEST(GIFReader, TransparencyFlagWithoutTransparentPixelGivesOpaqueMask)
{
    // Index 2 is declared transparent but the pixels are all 1. The mask must still exist, and be
    // black throughout.
    Result r = Read(MakeGIF(3, 2, aFour, {Image(0, 0, 3, 2, Fill(6, 1), 2)}));
    ASSERT_EQ(r.nStatus, 1);
    ASSERT_FALSE(!r.aMask);
    for (uint32_t y = 0; y < 2; y++)
        for (uint32_t x = 0; x < 3; x++)
            EXPECT_EQ(r.aMask.GetPixelRGB(x, y), 0u);
}

TEST(GIFReader, DepthFollowsThePaletteSize)
{
    // Four entries would fit in 2 bits, but the picture goes straight from 1 bit to 4, and from 4
    // to 8 once there are more than 16 entries.
    struct Case { size_t nEntries; uint16_t nDepth; } aCases[] = {{2, 1}, {4, 4}, {16, 4}, {32, 8}, {256, 8}};
    for (const Case& c : aCases)
    {
        std::vector<uint32_t> aPal(c.nEntries);
        for (size_t i = 0; i < aPal.size(); i++)
            aPal[i] = uint32_t(0x010101 * (i % 255 + 1));
        // The second pixel uses the highest index of the table, so its colour also shows that the
        // last entry arrived.
        Result r = Read(MakeGIF(2, 1, aPal, {Image(0, 0, 2, 1, {0, uint8_t(c.nEntries - 1)})}));
        ASSERT_EQ(r.nStatus, 1);
        EXPECT_EQ(r.aPicture.GetBitCount(), c.nDepth) << c.nEntries;
        EXPECT_EQ(r.aPicture.GetPixelRGB(1, 0), aPal.back()) << c.nEntries;
    }
}

// Rows are packed and unpacked a byte at a time with the odd pixels at the end done apart:
// every width across a few vector lengths, at each depth, with and without a mask.
TEST(GIFReader, EveryWidthAtEveryDepth)
{
    for (size_t nEntries : {2, 16, 256})
    {
        std::vector<uint32_t> aPal(nEntries);
        for (size_t i = 0; i < nEntries; i++)
            aPal[i] = uint32_t(0x010101 * (i % 255 + 1)); // no black entry: black index 0
        for (uint16_t w = 1; w <= 70; w++)
        {
            const uint16_t h = 3;
            // Sized and indexed with size_t, as MakeGIF expects the rows packed without padding,
            // top to bottom.
            std::vector<uint8_t> aPixels(size_t(w) * h);
            for (uint16_t y = 0; y < h; y++)
                for (uint16_t x = 0; x < w; x++)
                    aPixels[size_t(y) * w + x] = uint8_t((x * 7 + y * 3) % nEntries);
            for (bool bMask : {false, true})
            {
                SCOPED_TRACE(testing::Message() << nEntries << " entries, width " << w << (bMask ? ", mask" : ""));
                // Index 0 is the transparent one when a mask is wanted; -1 leaves the extension
                // out, and then no mask may come back.
                Result r = Read(MakeGIF(w, h, aPal, {Image(0, 0, w, h, aPixels, bMask ? 0 : -1)}));
                ASSERT_EQ(r.nStatus, 1);
                ASSERT_EQ(!r.aMask, !bMask);
                // Collected in one flag so that a broken width gives one failure, named by the
                // trace above, and not one for every pixel.
                bool bAllEqual = true;
                for (uint16_t y = 0; y < h; y++)
                    for (uint16_t x = 0; x < w; x++)
                    {
                        // Transparent pixels over nothing show the black index, 0.
                        uint8_t v = aPixels[size_t(y) * w + x];
                        bAllEqual &= r.aPicture.GetPixelValue(x, y) == v;
                        if (bMask)
                            bAllEqual &= r.aMask.GetPixelValue(x, y) == (v == 0 ? 1u : 0u);
                    }
                EXPECT_TRUE(bAllEqual);
            }
        }
    }
}

TEST(GIFReader, SmallPaletteAtFourBitsHasZeroEntriesBeyond)
{
    // A local table of 4 entries on a file without a global one: 4 entries in use.
    GIFImageSpec aImage = Image(0, 0, 3, 1, {0, 1, 2});
    aImage.aLocalPalette = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    Result r = Read(MakeGIF(3, 1, {}, {aImage}));
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aPicture.GetBitCount(), 4);
    EXPECT_EQ(r.aPicture.GetPaletteColor(3), 0xAABBCCu);
    for (uint32_t i = 4; i < 16; i++)
        EXPECT_EQ(r.aPicture.GetPaletteColor(i), 0u);
}

TEST(GIFReader, LocalTablesAppendWhileTheyFit)
{
    // Room is 256 entries. 16 global and 128 local make 144, so the first table is appended and
    // its index 5 becomes 16 + 5 = 21. Another 128 would make 272, so the second table is left out
    // and its image uses the global colours.
    std::vector<uint32_t> aGlobal(16, 0x101010);
    GIFImageSpec aFirst = Image(0, 0, 1, 1, {5});
    aFirst.aLocalPalette = std::vector<uint32_t>(128, 0x202020);
    aFirst.aLocalPalette[5] = 0xABCDEF;
    GIFImageSpec aSecond = Image(1, 0, 1, 1, {7});
    aSecond.aLocalPalette = std::vector<uint32_t>(128, 0x303030);
    // Entry 7 gets a colour of its own, to tell the global table from the second local one.
    aGlobal[7] = 0x070707;
    Result r = Read(MakeGIF(2, 1, aGlobal, {aFirst, aSecond}));
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aPicture.GetPixelValue(0, 0), 21u) << "offset by the 16 global entries";
    EXPECT_EQ(r.aPicture.GetPixelRGB(0, 0), 0xABCDEFu);
    EXPECT_EQ(r.aPicture.GetPixelValue(1, 0), 7u) << "skipped table: unshifted";
    EXPECT_EQ(r.aPicture.GetPixelRGB(1, 0), 0x070707u);
}

TEST(GIFReader, BlackOfAnAppendedTableServesTransparentCells)
{
    // The global table has no black, so the one at local index 2 must be found, after the shift by
    // the 4 global entries: 4 + 2 = 6. Pixel 0 is transparent with nothing beneath it.
    GIFImageSpec aImage = Image(0, 0, 2, 1, {1, 0}, 1);
    aImage.aLocalPalette = {0xFFFFFF, 0x00FF00, 0x000000, 0x0000FF};
    Result r = Read(MakeGIF(2, 1, aFour, {aImage}));
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aPicture.GetPixelValue(0, 0), 4u + 2u);
    EXPECT_EQ(r.aMask.GetPixelRGB(0, 0), 0xFFFFFFu);
}

TEST(GIFReader, InterlacedMatchesPlainForEveryHeight)
{
    // Small heights leave passes empty: with 1 row only the first pass has one, with 2 rows only
    // the first and the last. Height 17 gives the first pass three rows: 0, 8 and 16.
    for (uint16_t h = 1; h <= 17; h++)
    {
        std::vector<uint8_t> aPixels(size_t(h) * 2);
        for (size_t i = 0; i < aPixels.size(); i++)
            aPixels[i] = uint8_t(i % 4);
        GIFImageSpec aInterlaced = Image(0, 0, 2, h, aPixels);
        aInterlaced.bInterlaced = true;
        Result rPlain = Read(MakeGIF(2, h, aFour, {Image(0, 0, 2, h, aPixels)}));
        Result rInter = Read(MakeGIF(2, h, aFour, {aInterlaced}));
        ASSERT_EQ(rInter.nStatus, 1) << h;
        EXPECT_TRUE(rInter.aPicture.IsEqual(rPlain.aPicture)) << h;
    }
}

struct BadCase
{
    const char* pName;
    std::string aFile;
    uint8_t nStatus;
};

// Overwrites as many bytes as rWith holds, so later offsets stay put as long as the range lies
// inside s. A replacement with zero bytes in it needs the string constructor that takes a length.
std::string Replace(std::string s, size_t nPos, const std::string& rWith)
{
    return s.replace(nPos, rWith.size(), rWith);
}

TEST(GIFReader, MalformedFiles)
{
    std::string aGood = MakeGIF(2, 2, aFour, {Image(0, 0, 2, 2, {0, 1, 2, 3})});
    // The left edge 65535 plus the width 2 is 65537, more than a 16-bit size can hold.
    std::string aHuge = MakeGIF(2, 2, aFour, {Image(0xFFFF, 0, 2, 2, {0, 1, 2, 3})});
    std::string aNoTrailer = MakeGIF(2, 2, aFour, {Image(0, 0, 2, 2, {0, 1, 2, 3})}, 0, false);
    // Offset 6 is the screen size, and 13 + 12 is where the first block starts. Cutting 4 bytes
    // from the good file drops the trailer, the terminating sub-block and 2 of the 7 code bytes;
    // the 40 bits left hold the clear code and three of the four pixels, so a row stays incomplete
    // and the read fails.
    const BadCase aCases[] = {
        {"good", aGood, 1},
        {"wrong signature", Replace(aGood, 0, "GIF88a"), 0},
        {"unknown block byte", aGood.substr(0, aGood.size() - 1) + "X", 0},
        {"image edge beyond 65535", aHuge, 0},
        {"screen of 65535 x 65535 beyond the size limit", Replace(aGood, 6, "\xFF\xFF\xFF\xFF"), 0},
        {"no trailer: the stream end stops", aNoTrailer, 1},
        {"data cut inside a sub-block", aGood.substr(0, aGood.size() - 4), 0},
        {"no terminating sub-block: the rows are all there", aNoTrailer.substr(0, aNoTrailer.size() - 1), 1},
        {"a comma as the last byte", aGood.substr(0, 13 + 12) + ",", 1},
        {"header only", aGood.substr(0, 10), 0},
        {"an image without width", MakeGIF(2, 2, aFour, {Image(0, 0, 0, 2, {})}), 1},
        {"pre-scan meets garbage", Replace(aGood, 6, std::string("\0\0\0\0", 4)).substr(0, 13 + 12) + "?", 0},
    };
    for (const BadCase& c : aCases)
        EXPECT_EQ(Read(c.aFile).nStatus, c.nStatus) << c.pName;
}

// A first image over the whole screen is decoded straight into it. Ending after any number of
// pixels (an end code, then the end of the file), it must show what the same image shows on a
// screen with a column to spare: the rows delivered, a short row as far as it came, the
// background beyond.
TEST(GIFReader, ShortFirstImageOverTheWholeScreenShowsWhatCame)
{
    const uint16_t w = 7, h = 11;
    for (bool bInterlaced : {false, true})
        for (size_t nCount = 0; nCount < size_t(w) * h; nCount++)
        {
            std::vector<uint8_t> aPixels(nCount);
            for (size_t i = 0; i < nCount; i++)
                aPixels[i] = uint8_t(1 + (i * 7 / 3) % 2);
            // The descriptor's flags follow the header, the 4-entry table, "," and 8 bytes.
            const std::string aFlags = bInterlaced ? "\x40" : "\x00";
            // The interlace bit is patched in because MakeGIF, told to interlace, would copy whole
            // rows from a pixel list that is too short. The flags byte is at 13 + 12 + 1 + 8 = 34.
            // Background 3 differs from the pixel values 1 and 2, so undelivered cells stand out.
            std::string aWhole = Replace(MakeGIF(w, h, aFour, {Image(0, 0, w, h, aPixels)}, 3, false), 34, aFlags);
            std::string aWider = Replace(MakeGIF(w + 1, h, aFour, {Image(0, 0, w, h, aPixels)}, 3, false), 34, aFlags);
            Result rWhole = Read(aWhole), rWider = Read(aWider);
            ASSERT_EQ(rWhole.nStatus, 1) << nCount;
            ASSERT_EQ(rWider.nStatus, 1) << nCount;
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w; x++)
                    ASSERT_EQ(rWhole.aPicture.GetPixelValue(x, y), rWider.aPicture.GetPixelValue(x, y))
                        << nCount << " " << bInterlaced << " " << x << "," << y;
            // The last pixel of the data: row 9 comes last of an interlaced picture of 11 rows.
            EXPECT_EQ(rWhole.aPicture.GetPixelValue(w - 1, bInterlaced ? 9 : h - 1), 3u) << "not delivered";
        }
}

TEST(GIFReader, PixelValuesBeyondThePaletteStayWithinTheDepth)
{
    // Two palette entries (1 bit), a pixel value of 3 and a background index of 200.
    std::string aFile = MakeGIF(3, 1, {0x000000, 0xFFFFFF}, {Image(0, 0, 2, 1, {3, 0})}, 200);
    Result r = Read(aFile);
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aPicture.GetBitCount(), 1);
    EXPECT_LE(r.aPicture.GetPixelValue(0, 0), 1u);
    EXPECT_LE(r.aPicture.GetPixelValue(2, 0), 1u);
}

TEST(GIFReader, WidestScreenAtEightBits)
{
    // 65535 pixels at 8 bits: the padded row is 65536 bytes, which 16 bits cannot hold.
    std::vector<uint32_t> aPal(32);
    for (size_t i = 0; i < aPal.size(); i++)
        aPal[i] = uint32_t(0x030507 * i);
    // More than 16 colours force 8 bits a pixel. The columns checked below, 65534 and 40000, both
    // lie beyond what a signed 16-bit index reaches.
    std::vector<uint8_t> aPixels(65535);
    for (size_t i = 0; i < aPixels.size(); i++)
        aPixels[i] = uint8_t(i % 32);
    Result r = Read(MakeGIF(65535, 1, aPal, {Image(0, 0, 65535, 1, aPixels)}));
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aPicture.GetBitCount(), 8);
    EXPECT_EQ(r.aPicture.GetPixelValue(65534, 0), 65534u % 32);
    EXPECT_EQ(r.aPicture.GetPixelValue(40000, 0), 40000u % 32);
}

// pData points to the caller's int counter. The first call lets the reader go on, and the second
// and later ones answer 1, the value that asks for a cancel.
uint8_t CancelAtSecond(void* pData, uint16_t)
{
    int& rCalls = *static_cast<int*>(pData);
    return ++rCalls >= 2 ? 1 : 0;
}

TEST(GIFReader, CancelInACutLastImageStillFails)
{
    // The data of a tall image ends with the file, after its last full sub-block: the rule
    // for data that reaches the end of the file must not turn the cancel into a success.
    std::vector<uint8_t> aPixels(64 * 64);
    for (size_t i = 0; i < aPixels.size(); i++)
        aPixels[i] = uint8_t(i % 4);
    std::string aFile = MakeGIF(64, 64, aFour, {Image(0, 0, 64, 64, aPixels)}, 0, false);
    // MakeGIF already left out the trailer; this drops the zero-length sub-block too.
    std::string aCut = aFile.substr(0, aFile.size() - 1);
    EXPECT_EQ(Read(aCut).nStatus, 1);
    int nCalls = 0;
    EXPECT_EQ(Read(aCut, CancelAtSecond, &nCalls).nStatus, 0);
    // Shows that the cancel was really asked for, so the 0 above cannot come from a callback that
    // never ran twice.
    EXPECT_GE(nCalls, 2);
}
}

namespace
{
TEST(GIFReader, SizeLimitIsASetting)
{
    // The picture needs at least 64 * 64 * 4 = 16384 bytes by the rule of ImportSizeAllowed: above
    // the 10000 set below, far under the default.
    std::string aFile = MakeGIF(64, 64, aFour, {Image(0, 0, 64, 64, Fill(64 * 64, 1))});
    EXPECT_EQ(Read(aFile).nStatus, 1);
    setenv("VELK_IMPORT_MAX_BYTES", "10000", 1);
    EXPECT_EQ(Read(aFile).nStatus, 0);
    setenv("VELK_IMPORT_MAX_BYTES", "not a number", 1);
    EXPECT_EQ(Read(aFile).nStatus, 1) << "an unreadable setting keeps the default";
    // Later tests in this process would otherwise run with the setting. The checks above are
    // EXPECT, which carries on after a failure, so this line is still reached.
    unsetenv("VELK_IMPORT_MAX_BYTES");
}
}
