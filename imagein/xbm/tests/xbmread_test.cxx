/*
 * Feeds XBM text from memory to XBMReader and compares the status and the pixels that come out.
 * Read builds the stream and runs a fresh reader on it; Row then draws one bitmap row as text, '#'
 * for black and '.' for other colours, leftmost pixel first. The cases cover bit order, both value
 * sizes, the order of header lines, values without a separator, empty pictures, refused headers
 * and cancelling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imagein/xbm/xbmread.hxx>
#include <qel/bitmap.hxx>
#include <tulk/stream.hxx>

namespace
{
struct Result
{
    uint8_t nStatus;
    Bitmap aBitmap;
};

Result Read(const std::string& rText, FilterProgressCallback pCallback = nullptr, void* pData = nullptr)
{
    // ReadXBM finds the end of a value through this table; unfilled, it would show no separators
    // and no pixel would be stored.
    InitHexTable();
    QelMemoryStream aIn(0x1000, 0x1000);
    aIn.Write(rText.data(), uint32_t(rText.size()));
    // Writing left the position at the end of the text.
    aIn.Seek(0);
    Result r;
    XBMReader aReader;
    r.nStatus = aReader.ReadXBM(aIn, r.aBitmap, pCallback, pData, nullptr);
    return r;
}

std::string Row(const Bitmap& rBitmap, uint32_t y)
{
    std::string s;
    for (uint32_t x = 0; x < rBitmap.GetWidth(); x++)
        s += rBitmap.GetPixelRGB(x, y) == 0 ? '#' : '.';
    return s;
}

TEST(XBMReader, CharFormSetsBitsFromTheLeast)
{
    // Bit 0 of the first byte is column 0, and bit 7 of the second byte is column 8 + 7 = 15.
    Result r = Read("#define a_width 16\n#define a_height 1\nstatic unsigned char a_bits[] = {\n"
                    " 0x01, 0x80 };\n");
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aBitmap.GetBitCount(), 1);
    EXPECT_EQ(Row(r.aBitmap, 0), "#..............#");
}

TEST(XBMReader, ShortFormDropsBitsBeyondTheRow)
{
    // A row of 20 pixels takes two values of 16 bits. From 0xFFF1 bits 0 to 3 fill columns 16 to
    // 19, and its twelve upper bits are dropped instead of spilling into the next row.
    Result r = Read("#define b_width 20\n#define b_height 2\nstatic short b_bits[] = {\n"
                    "0x0003, 0xFFF1, 0x8000, 0x0008, };\n");
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(Row(r.aBitmap, 0), "##..............#...");
    EXPECT_EQ(Row(r.aBitmap, 1), "...............#...#");
}

TEST(XBMReader, HeightBeforeWidthIsFound)
{
    Result r = Read("#define c_height 2\n#define c_width 3\nstatic char c_bits[] = { 0x05, 0x02, };\n");
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aBitmap.GetWidth(), 3u);
    EXPECT_EQ(Row(r.aBitmap, 0), "#.#");
    EXPECT_EQ(Row(r.aBitmap, 1), ".#.");
}

TEST(XBMReader, ValueAtALineEndIsDroppedAndMissingPixelsAreWhite)
{
    // 0x81 has no comma or space before its line ends, so it is lost and 0x18 fills row 1. Row 2
    // gets no value.
    Result r = Read("#define d_width 8\n#define d_height 3\nstatic char d_bits[] = {\n"
                    "0xFF, 0x81\n0x18 };\n");
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(Row(r.aBitmap, 0), "########");
    EXPECT_EQ(Row(r.aBitmap, 1), "...##...");
    EXPECT_EQ(Row(r.aBitmap, 2), "........");
}

TEST(XBMReader, ZeroByZeroHasNoRows)
{
    Result r = Read("#define e_width 0\n#define e_height 0\nstatic char e_bits[] = { };\n");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aBitmap.GetWidth(), 0u);
}

TEST(XBMReader, BadFilesFail)
{
    // Each case departs from a readable file in its header or declaration, while the data itself
    // is harmless.
    const std::string aDecl = "static char f_bits[] = { 0x01 };\n";
    std::string aLongName = "#define " + std::string(5000, 'n') + "_width 8\n";
    const std::pair<const char*, std::string> aCases[] = {
        {"no width", "#define f_height 1\n" + aDecl},
        {"width without number", "#define f_width\n#define f_height 1\n" + aDecl},
        {"no declaration", "#define f_width 8\n#define f_height 1\n"},
        {"neither short nor char", "#define f_width 8\n#define f_height 1\nstatic int f_bits[] = { 1 };\n"},
        {"negative width", "#define f_width -8\n#define f_height 1\n" + aDecl},
        {"zero width with rows", "#define f_width 0\n#define f_height 1\n" + aDecl},
        {"width beyond 32 bits", "#define f_width 99999999999\n#define f_height 1\n" + aDecl},
        {"huge picture beyond the size limit", "#define f_width 2000000000\n#define f_height 2000000000\n" + aDecl},
        {"name longer than 255", aLongName + "#define f_height 1\n" + aDecl},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Read(c.second).nStatus, 0) << c.first;
}

TEST(XBMReader, CharactersAboveSevenBitsArePassedOver)
{
    // The literal is split because a hex escape would otherwise swallow the digits after it. The
    // characters between are skipped without ending the value, which comes out as 0x03.
    Result r = Read("#define g_width 8\n#define g_height 1\nstatic char g_bits[] = { 0x\xE9" "0\xFF" "3, };\n");
    ASSERT_EQ(r.nStatus, 1);
    EXPECT_EQ(Row(r.aBitmap, 0), "##......");
}

// Answers 2 and not 1, to show that cancelling doesn't depend on one particular value.
uint8_t AnswerTwo(void*, uint16_t) { return 2; }

TEST(XBMReader, AnyAnswerButZeroCancels)
{
    std::string aText = "#define h_width 8\n#define h_height 4\nstatic char h_bits[] = { 1, 2, 3, 4, };\n";
    // Proves the text readable first, so the failure below can only come from the callback.
    EXPECT_EQ(Read(aText).nStatus, 1);
    EXPECT_EQ(Read(aText, AnswerTwo).nStatus, 0);
}
}
