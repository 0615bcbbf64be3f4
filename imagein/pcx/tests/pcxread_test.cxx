/*
 * Tests PCXReader on small PCX files built in memory. MakePCX turns a Header and a body into the
 * bytes of a file, and Read runs the reader over them and returns the success flag, the bitmap and
 * the progress reports. Each test changes only the header fields it is about, and the bodies are
 * short enough to decode by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imagein/pcx/pcxread.hxx>
#include <qel/bitmap.hxx>
#include <tulk/stream.hxx>

namespace
{
// The defaults describe a run-length coded picture with one 8-bit plane. The maxima are inclusive,
// so 0 means one pixel; nBytesPerLine has no usable default and must be set.
struct Header
{
    uint8_t nVersion = 5, nEncoding = 1, nBits = 8, nPlanes = 1;
    uint16_t nMaxX = 0, nMaxY = 0, nDPIX = 0, nDPIY = 0, nBytesPerLine = 0;
};

std::string MakePCX(const Header& h, const std::string& rBody)
{
    // Fields not written below stay zero, among them xmin and ymin, so the width is nMaxX + 1.
    std::string a(128, '\0');
    // Low byte first, because ReadPCX switches the stream to little-endian.
    auto Put16 = [&](size_t nPos, uint16_t n) {
        a[nPos] = char(n & 0xFF);
        a[nPos + 1] = char(n >> 8);
    };
    a[0] = 0x0A;
    a[1] = char(h.nVersion);
    a[2] = char(h.nEncoding);
    a[3] = char(h.nBits);
    Put16(8, h.nMaxX);
    Put16(10, h.nMaxY);
    Put16(12, h.nDPIX);
    Put16(14, h.nDPIY);
    for (int i = 0; i < 16; i++) // the 16-colour palette: entry i = (i*16, i, 255-i)
    {
        a[16 + 3 * i] = char(i * 16);
        a[17 + 3 * i] = char(i);
        a[18 + 3 * i] = char(255 - i);
    }
    a[65] = char(h.nPlanes);
    Put16(66, h.nBytesPerLine);
    return a + rBody;
}

// The bitmap counts only when bOk is set.
struct Result
{
    bool bOk;
    Bitmap aBitmap;
    std::vector<uint16_t> aReports;
};

// Returns 0 so that the import is never cancelled.
uint8_t Record(void* pData, uint16_t nPercent)
{
    static_cast<std::vector<uint16_t>*>(pData)->push_back(nPercent);
    return 0;
}

Result Read(const std::string& rFile)
{
    QelMemoryStream aIn(0x1000, 0x1000);
    aIn.Write(rFile.data(), uint32_t(rFile.size()));
    // ReadPCX starts at the current position, which is the end after the write.
    aIn.Seek(0);
    Result r;
    PCXReader aReader;
    aReader.ReadPCX(aIn, r.aBitmap, Record, &r.aReports);
    r.bOk = !ImportStreamFailed(aIn);
    return r;
}

TEST(PCXReader, FourOneBitPlanesMakeFourBitPixels)
{
    // 8 pixels, one byte per plane: plane 0 gives bit 0 of the value, plane 3 bit 3.
    Header h;
    h.nBits = 1;
    h.nPlanes = 4;
    h.nBytesPerLine = 1;
    h.nMaxX = 7;
    h.nEncoding = 0;
    // Read down the columns with the last plane on top: x = 0 has the bits 1000 = 8, and x = 5 has
    // 0101 = 5.
    std::string aBody = {char(0x55), char(0x33), char(0x0F), char(0xF0)};
    Result r = Read(MakePCX(h, aBody));
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.aBitmap.GetBitCount(), 4);
    for (uint32_t x = 0; x < 8; x++)
    {
        EXPECT_EQ(r.aBitmap.GetPixelValue(x, 0), x < 4 ? x + 8 : x) << x;
    }
    // Entry 5 by the rule in MakePCX: 5 * 16 = 0x50, then 0x05, then 255 - 5 = 0xFA.
    EXPECT_EQ(r.aBitmap.GetPaletteColor(5), 0x5005FAu);
}

TEST(PCXReader, MonochromeIsBlackAndWhite)
{
    Header h;
    h.nBits = 1;
    h.nBytesPerLine = 2;
    h.nMaxX = 9;
    h.nMaxY = 1;
    Result r = Read(MakePCX(h, std::string("\xC2\xA5\x81\x00", 4)));
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.aBitmap.GetBitCount(), 1);
    EXPECT_EQ(r.aBitmap.GetPaletteColor(0), 0u);
    EXPECT_EQ(r.aBitmap.GetPaletteColor(1), 0xFFFFFFu);
    EXPECT_EQ(r.aBitmap.GetPixelValue(0, 0), 1u);
    EXPECT_EQ(r.aBitmap.GetPixelValue(1, 0), 0u);
    EXPECT_EQ(r.aBitmap.GetPixelValue(0, 1), 1u);
    EXPECT_EQ(r.aBitmap.GetPixelValue(7, 1), 1u);
    EXPECT_EQ(r.aBitmap.GetPixelValue(8, 1), 0u);
}

TEST(PCXReader, RunsCarryAcrossPlanesAndLines)
{
    // 24 bits, 2 pixels wide, 2 lines: one run of 10 bytes covers red, green, blue of line 0
    // and red, green of line 1.
    Header h;
    h.nPlanes = 3;
    h.nBytesPerLine = 2;
    h.nMaxX = 1;
    h.nMaxY = 1;
    Result r = Read(MakePCX(h, std::string("\xCA\x40\x77\x00", 4)));
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.aBitmap.GetBitCount(), 24);
    EXPECT_EQ(r.aBitmap.GetPixelRGB(0, 0), 0x404040u);
    EXPECT_EQ(r.aBitmap.GetPixelRGB(1, 0), 0x404040u);
    EXPECT_EQ(r.aBitmap.GetPixelRGB(1, 1), 0x404000u);
    EXPECT_EQ(r.aBitmap.GetPixelRGB(0, 1), 0x404077u);
}

TEST(PCXReader, EightBitsUseTheTrailingPalette)
{
    Header h;
    h.nBytesPerLine = 2;
    h.nMaxX = 1;
    std::string aPalette(768, '\0');
    // Entry 7 of the header palette is 0x7007F8, so the colour expected below can only come from
    // the trailing palette.
    aPalette[3 * 7] = char(0x12);
    aPalette[3 * 7 + 1] = char(0x34);
    aPalette[3 * 7 + 2] = char(0x56);
    // The marker before the palette is not 12 here: it is not looked at.
    Result r = Read(MakePCX(h, std::string("\x07\x00", 2) + "\x99" + aPalette));
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.aBitmap.GetBitCount(), 8);
    EXPECT_EQ(r.aBitmap.GetPixelRGB(0, 0), 0x123456u);
}

TEST(PCXReader, ResolutionKeptOnlyBelowTheSize)
{
    Header h;
    h.nBits = 1;
    h.nBytesPerLine = 2;
    h.nMaxX = 199;
    h.nMaxY = 0;
    h.nBytesPerLine = 25;
    h.nEncoding = 0;
    std::string aBody(25, '\0');
    // The picture is 200 x 1 here, so 300 is above both sizes.
    h.nDPIX = h.nDPIY = 300;
    Result rDropped = Read(MakePCX(h, aBody));
    ASSERT_TRUE(rDropped.bOk);
    EXPECT_EQ(rDropped.aBitmap.GetPrefMapMode().GetMapUnit(), MAP_PIXEL) << "left as it was";

    // With 100 lines, 72 is below both the width and the height, and the resolution is kept as
    // 1/72 inch per pixel.
    h.nMaxY = 99;
    h.nDPIX = h.nDPIY = 72;
    Result rKept = Read(MakePCX(h, std::string(25 * 100, '\0')));
    ASSERT_TRUE(rKept.bOk);
    EXPECT_EQ(rKept.aBitmap.GetPrefMapMode(), MapMode(MAP_INCH, Point(0, 0), Fraction(1, 72), Fraction(1, 72)));
    EXPECT_EQ(rKept.aBitmap.GetPrefSize(), Size(200, 100));
}

TEST(PCXReader, ProgressSteps)
{
    // 100 lines of one pixel: the rows report 10, 14 and so on up to 66, because the last row only
    // reaches 99 * 60 / 100 + 10 = 69. After them come 75 and 95.
    Header h;
    h.nMaxY = 99;
    h.nBytesPerLine = 1;
    h.nEncoding = 0;
    h.nBits = 1;
    Result r = Read(MakePCX(h, std::string(100, '\0')));
    ASSERT_TRUE(r.bOk);
    ASSERT_GE(r.aReports.size(), 4u);
    EXPECT_EQ(r.aReports.front(), 10);
    // Stops before the last two reports, which have fixed values and do not follow the step rule.
    for (size_t i = 1; i + 2 < r.aReports.size(); i++)
        EXPECT_GE(r.aReports[i], r.aReports[i - 1] + 4);
    EXPECT_LE(r.aReports[r.aReports.size() - 3], 70);
    EXPECT_EQ(r.aReports[r.aReports.size() - 2], 75);
    EXPECT_EQ(r.aReports.back(), 95);
}

TEST(PCXReader, MalformedFiles)
{
    Header aGood;
    aGood.nBits = 1;
    aGood.nBytesPerLine = 1;
    aGood.nMaxX = 7;
    aGood.nMaxY = 1;
    // Each case copies the good header and changes it, leaving the shared one as it is.
    auto With = [&](auto f) {
        Header h = aGood;
        f(h);
        return h;
    };
    std::string aTwoRows = std::string("\x01\x02", 2);
    // Some cases fail in the header and others only in the body. Two planes of 4 bits, for
    // instance, add up to an allowed depth of 8 and are refused once the first line has been read.
    // In the short bodies, one byte has to serve two lines, or a run lacks its value.
    const std::pair<const char*, std::string> aCases[] = {
        {"wrong manufacturer", std::string("\x0B").append(MakePCX(aGood, aTwoRows).substr(1))},
        {"version 4", MakePCX(With([](Header& h) { h.nVersion = 4; }), aTwoRows)},
        {"encoding 2", MakePCX(With([](Header& h) { h.nEncoding = 2; }), aTwoRows)},
        {"xmax below xmin", MakePCX(With([](Header& h) { h.nMaxX = 4; }), aTwoRows).replace(4, 2, "\x05\x00", 2)},
        {"2 bits in one plane", MakePCX(With([](Header& h) { h.nBits = 2; }), aTwoRows)},
        {"4 bits in two planes", MakePCX(With([](Header& h) { h.nBits = 4; h.nPlanes = 2; h.nBytesPerLine = 4; }), std::string(16, '\0'))},
        {"five planes", MakePCX(With([](Header& h) { h.nPlanes = 5; }), aTwoRows)},
        {"bytes per line too few", MakePCX(With([](Header& h) { h.nMaxX = 8; }), aTwoRows)},
        {"truncated body", MakePCX(aGood, "\x01")},
        {"truncated inside a run", MakePCX(aGood, "\xC5")},
        {"zero-length runs up to the end", MakePCX(aGood, "\xC0\x05\xC0")},
        {"width of 65536 beyond the size limit",
         MakePCX(With([](Header& h) { h.nMaxX = 0xFFFF; h.nMaxY = 0xFFFF; h.nBits = 8; h.nBytesPerLine = 0xFFFF; }), "")},
        {"short header", MakePCX(aGood, "").substr(0, 60)},
    };
    for (const auto& c : aCases)
        EXPECT_FALSE(Read(c.second).bOk) << c.first;
    // Shows that the unchanged file does import, so the failures above come from the changes.
    EXPECT_TRUE(Read(MakePCX(aGood, aTwoRows)).bOk);
}

TEST(PCXReader, WidthOf65536IsMeasuredIn32Bits)
{
    // xmin 0, xmax 65535: 65536 pixels of one bit need 8192 bytes a line.
    Header h;
    h.nBits = 1;
    // In 16 bits this width would wrap to 0.
    h.nMaxX = 0xFFFF;
    h.nBytesPerLine = 8192;
    h.nEncoding = 0;
    std::string aBody(8192, '\0');
    // The lowest bit of the last byte is the rightmost pixel, 8191 * 8 + 7 = 65535.
    aBody[8191] = 0x01;
    Result r = Read(MakePCX(h, aBody));
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.aBitmap.GetWidth(), 65536u);
    EXPECT_EQ(r.aBitmap.GetPixelValue(65535, 0), 1u);
}
}
