/*
 * Checks bitmap reading, rectangles, fractions, masks, locale formatting and the application
 * object against values worked out by hand. The bitmap cases build a DIB byte by byte in a vector,
 * put it into a memory stream and pass that to ReadBitmap, so a case can damage single bytes
 * before the read. The tests share nothing but the small builders in the unnamed namespace.
 */
#include <qel/app.hxx>
#include <qel/bitmap.hxx>
#include <qel/gen.hxx>
#include <qel/graphic.hxx>
#include <qel/intl.hxx>
#include <tulk/datetime.hxx>
#include <tulk/stream.hxx>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Lowest byte first, whatever the host's own order: 40 is written as 28 00 00 00 in hex.
void Put32(std::vector<uint8_t>& r, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        r.push_back(uint8_t(n >> (8 * i)));
}

void Put16(std::vector<uint8_t>& r, uint16_t n)
{
    r.push_back(uint8_t(n));
    r.push_back(uint8_t(n >> 8));
}

// A DIB as the import modules write it: header, 2^bits colours, bottom-up padded rows.
std::vector<uint8_t> MakeDIB(int32_t w, int32_t h, uint16_t nBits, const std::vector<uint32_t>& rPalette,
                             const std::vector<std::vector<uint8_t>>& rRowsTopDown)
{
    std::vector<uint8_t> a;
    Put32(a, 40);
    Put32(a, uint32_t(w));
    // A positive height means bottom-up rows, which is why the row loop below starts with the last
    // one.
    Put32(a, uint32_t(h));
    Put16(a, 1);
    Put16(a, nBits);
    // Compression, image size, two resolutions and two colour counts. A colour count of zero
    // stands for the full 2^bits table, so that many entries must follow for depths up to 8.
    for (int i = 0; i < 6; ++i)
        Put32(a, 0);
    if (nBits <= 8)
        for (uint32_t i = 0; i < (1u << nBits); ++i)
        {
            // Colours the case does not name are written as black, so a 4-bit DIB has 16 entries
            // however short rPalette is.
            uint32_t c = i < rPalette.size() ? rPalette[i] : 0;
            // 0xRRGGBB is stored as blue, green, red and a zero byte.
            a.push_back(uint8_t(c));
            a.push_back(uint8_t(c >> 8));
            a.push_back(uint8_t(c >> 16));
            a.push_back(0);
        }
    // Rows fill whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units, so
    // 12 bytes.
    size_t nRow = ((size_t(w) * nBits + 31) / 32) * 4;
    // The test comes before the decrement, so the unsigned index stops at 0 and an empty list
    // writes no rows.
    for (size_t i = rRowsTopDown.size(); i-- > 0;)
    {
        std::vector<uint8_t> aRow = rRowsTopDown[i];
        aRow.resize(nRow, 0xEE);   // padding carries no meaning
        a.insert(a.end(), aRow.begin(), aRow.end());
    }
    return a;
}

// The caller owns the stream. Writing leaves the position at the end, so without the Seek a reader
// would find nothing.
QelMemoryStream* StreamOf(const std::vector<uint8_t>& r)
{
    auto* p = new QelMemoryStream(0x1000, 0x1000);
    p->Write(r.data(), uint32_t(r.size()));
    p->Seek(0);
    return p;
}
}

TEST(Rectangle, RightAndBottomAreInclusive)
{
    Rectangle a(Point(9, 9), Size(399, 399));
    // 9 + 399 - 1, since both edges belong to the rectangle; likewise 536 - 452 + 1 = 85 below.
    EXPECT_EQ(a.Right(), 407);
    EXPECT_EQ(a.Bottom(), 407);
    EXPECT_EQ(Rectangle(452, 145, 536, 229).GetSize(), Size(85, 85));
    EXPECT_TRUE(Rectangle(Point(1, 1), Size(0, 5)).IsEmpty());
    // Columns 3 and 4 are neighbours but share no pixel.
    EXPECT_TRUE(Rectangle(0, 0, 3, 3).GetIntersection(Rectangle(4, 4, 5, 5)).IsEmpty());
    EXPECT_EQ(Rectangle(0, 0, 3, 3).GetIntersection(Rectangle(3, 2, 5, 5)), Rectangle(3, 2, 3, 3));
}

TEST(Fraction, ReducesAndKeepsSign)
{
    // Divided by 2, with the sign moved to the numerator.
    Fraction f(2, -4);
    EXPECT_EQ(f.GetNumerator(), -1);
    EXPECT_EQ(f.GetDenominator(), 2);
    EXPECT_FALSE(Fraction(1, 0).IsValid());
}

TEST(ReadBitmap, EachDepth)
{
    struct Case
    {
        uint16_t nBits;
        std::vector<uint32_t> aPalette;
        std::vector<std::vector<uint8_t>> aRows;   // top row first
        std::vector<std::vector<uint32_t>> aRGB;   // expected, top row first
    };
    // In 1-bit rows the highest bit is the leftmost pixel: 0x80 sets pixel 0, 0x40 pixel 1. In
    // 4-bit rows the high half comes first, so 0x12 0x00 is indices 1, 2, 0. 24-bit pixels start
    // with blue: 03 02 01 is 0x010203.
    const Case aCases[] = {
        {1, {0x000000, 0xFFFFFF}, {{0x80}, {0x40}}, {{0xFFFFFF, 0, 0}, {0, 0xFFFFFF, 0}}},
        {4, {0x000000, 0x112233, 0x445566}, {{0x12, 0x00}, {0x21, 0x00}}, {{0x112233, 0x445566, 0}, {0x445566, 0x112233, 0}}},
        {8, {0x000000, 0xABCDEF}, {{1, 0, 1}, {0, 1, 0}}, {{0xABCDEF, 0, 0xABCDEF}, {0, 0xABCDEF, 0}}},
        {24, {}, {{0x03, 0x02, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF}, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}},
         {{0x010203, 0, 0xFFFFFF}, {0xFF0000, 0x00FF00, 0x0000FF}}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.nBits);
        std::vector<uint8_t> aData = MakeDIB(3, 2, c.nBits, c.aPalette, c.aRows);
        aData.push_back(0x5A);   // what follows the bitmap
        std::unique_ptr<QelMemoryStream> pStream(StreamOf(aData));
        Bitmap aBmp;
        ASSERT_TRUE(ReadBitmap(*pStream, aBmp, false, false));
        EXPECT_FALSE(pStream->HasError());
        // The read must stop right behind the last row's padding and leave the extra byte for the
        // next reader.
        EXPECT_EQ(pStream->Tell(), aData.size() - 1);
        EXPECT_EQ(aBmp.GetBitCount(), c.nBits);
        EXPECT_EQ(aBmp.GetSizePixel(), Size(3, 2));
        for (uint32_t y = 0; y < 2; ++y)
        {
            for (uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(aBmp.GetPixelRGB(x, y), c.aRGB[y][x]) << x << "," << y;
            // The fourth element is a guard that a write beyond the three pixels would change.
            std::vector<uint32_t> aRow(4, 0xABCDEF);
            aBmp.GetPixelRowRGB(y, aRow.data());
            EXPECT_EQ(aRow, (std::vector<uint32_t>{c.aRGB[y][0], c.aRGB[y][1], c.aRGB[y][2], 0xABCDEF})) << y;
        }
        EXPECT_EQ(aBmp.GetIndexRow(2), nullptr);
        EXPECT_EQ(aBmp.GetIndexRow(0) == nullptr, c.nBits == 24);
    }
}

TEST(ReadBitmap, TwoInARowAndEmpty)
{
    // Even an empty bitmap has its header and two colours, 48 bytes. The second read works only if
    // the first one consumed them all.
    std::vector<uint8_t> aData = MakeDIB(0, 0, 1, {0, 0xFFFFFF}, {});
    std::vector<uint8_t> aSecond = MakeDIB(1, 1, 8, {0, 0x123456}, {{1}});
    aData.insert(aData.end(), aSecond.begin(), aSecond.end());
    std::unique_ptr<QelMemoryStream> pStream(StreamOf(aData));
    Bitmap aFirst, aPicture;
    EXPECT_TRUE(ReadBitmap(*pStream, aFirst));
    EXPECT_TRUE(!aFirst);
    EXPECT_TRUE(ReadBitmap(*pStream, aPicture));
    EXPECT_EQ(aPicture.GetPixelRGB(0, 0), 0x123456u);

    // No width: rows of no bytes, however many the header claims.
    std::unique_ptr<QelMemoryStream> pTall(StreamOf(MakeDIB(0, 0x7FFFFFFF, 24, {}, {})));
    Bitmap aTall;
    EXPECT_TRUE(ReadBitmap(*pTall, aTall));
    EXPECT_TRUE(!aTall);
}

TEST(ReadBitmap, BadDataSetsTheErrorAndKeepsTheBitmap)
{
    // Each row is two pixels and two bytes of padding. Cutting one byte therefore takes only
    // padding, cutting three also takes a pixel, and both must fail.
    std::vector<uint8_t> aGood = MakeDIB(2, 2, 8, {0, 0xFF}, {{1, 1}, {1, 1}});
    std::vector<uint8_t> aTruncated(aGood.begin(), aGood.end() - 3);
    std::vector<uint8_t> aPaddingCut(aGood.begin(), aGood.end() - 1);
    std::vector<uint8_t> aBadDepth = aGood;
    // The low byte of the bit count, behind size, width, height and planes: 4 + 4 + 4 + 2 = 14.
    aBadDepth[14] = 16;
    std::vector<uint8_t> aHuge = MakeDIB(1, 1, 24, {}, {{0, 0, 0}});
    aHuge[4] = 0xFF;
    aHuge[5] = 0xFF;
    aHuge[8] = 0xFF;
    aHuge[9] = 0xFF;   // 65535 x 65535 with three bytes of pixels
    std::vector<uint8_t> aShortHeader(aGood.begin(), aGood.begin() + 20);
    for (const auto* p : {&aTruncated, &aPaddingCut, &aBadDepth, &aHuge, &aShortHeader})
    {
        std::unique_ptr<QelMemoryStream> pStream(StreamOf(*p));
        // A known pixel from before the read shows whether a failed read touched the bitmap.
        Bitmap aBmp(Size(1, 1), 24);
        aBmp.SetPixelValue(0, 0, 0x777777);
        EXPECT_FALSE(ReadBitmap(*pStream, aBmp));
        EXPECT_TRUE(pStream->HasError());
        EXPECT_EQ(aBmp.GetPixelRGB(0, 0), 0x777777u);
    }
}

TEST(Graphic, MaskMakesItTransparent)
{
    Bitmap aPicture(Size(2, 1), 8), aMask(Size(2, 1), 1);
    // White in the mask marks a transparent pixel; only pixel 1 gets it.
    aMask.SetPaletteColor(1, 0xFFFFFF);
    aMask.SetPixelValue(1, 0, 1);
    Graphic aPlain(aPicture), aMasked(aPicture, aMask);
    EXPECT_FALSE(aPlain.IsTransparent());
    EXPECT_TRUE(aMasked.IsTransparent());
    EXPECT_FALSE(aMasked.IsPixelTransparent(0, 0));
    EXPECT_TRUE(aMasked.IsPixelTransparent(1, 0));
    EXPECT_TRUE(!Graphic());
}

TEST(International, Latin1CaseAndTexts)
{
    International aUS(LANGUAGE_ENGLISH_US), aDE(LANGUAGE_GERMAN);
    // Text is UTF-8: "äßa÷" becomes "ÄßA÷" (ß and ÷ have no other case in Latin-1).
    EXPECT_EQ(aDE.Upper(String("\xc3\xa4\xc3\x9f" "a\xc3\xb7")), String("\xc3\x84\xc3\x9f" "A\xc3\xb7"));
    EXPECT_EQ(aDE.Lower(String("W\xc3\x96RTER")), String("w\xc3\xb6rter"));
    // Characters beyond Latin-1 and bytes that are no UTF-8 keep their bytes.
    EXPECT_EQ(aDE.Lower(String("\xce\x91\xff\xc3X")), String("\xce\x91\xff\xc3x"));
    // The capital of ÿ lies outside Latin-1, so it stays; a lone E4 is ä in Latin-1 but no valid
    // UTF-8.
    EXPECT_EQ(aDE.Upper(String("\xc3\xbf\xe4")), String("\xc3\xbf\xe4"));
    // The digit has no case and does not count against the text.
    EXPECT_TRUE(aDE.IsUpper(String("ABC1")));
    EXPECT_FALSE(aDE.IsUpper(String("AbC")));
    EXPECT_FALSE(aDE.IsUpper(String("\xc3\xa4\xc3\xa4")));
    EXPECT_TRUE(aDE.IsUpper(String("\xc3\x84\xc3\x84")));
    Date aDate(18, 12, 2026);
    Time aTime(21, 5, 9, 7);
    EXPECT_EQ(aUS.GetDate(aDate), String("12/18/2026"));
    EXPECT_EQ(aDE.GetDate(aDate), String("18.12.2026"));
    EXPECT_EQ(aDE.GetTime(aTime), String("21:05:09"));
    EXPECT_EQ(aDE.GetTime(aTime, false), String("21:05"));
    EXPECT_EQ(aDE.GetTime(aTime, true, true), String("21:05:09,07"));
    EXPECT_EQ(aDE.GetLanguage(), 0x0407);
}

TEST(Application, SlotsAndNestedWait)
{
    Application aApp;
    EXPECT_EQ(GetpApp(), &aApp);
    int n = 0;
    *aApp.GetAppData(27) = &n;
    EXPECT_EQ(*aApp.GetAppData(27), &n);
    EXPECT_EQ(aApp.GetAppData(APP_DATA_SLOTS), nullptr);
    aApp.Wait(true);
    aApp.Wait(true);
    aApp.Wait(false);
    EXPECT_TRUE(aApp.IsWait());
    aApp.Wait(false);
    aApp.Wait(false);   // one too many
    EXPECT_FALSE(aApp.IsWait());
    // The surplus end above must not push the count below zero, or this start would only bring it
    // back to zero.
    aApp.Wait(true);
    EXPECT_TRUE(aApp.IsWait());
}
