// Recorded drawing: what is replayed looks as what was drawn, the byte form reads back the
// same, a metafile becomes a bitmap through Graphic, and the reader refuses bad bytes.

#include <qel/bitmap.hxx>
#include <qel/clipboard.hxx>
#include <qel/exchange.hxx>
#include <qel/gdiobj.hxx>
#include <qel/graphic.hxx>
#include <qel/metafile.hxx>
#include <qel/polygon.hxx>
#include <qel/virdev.hxx>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Drawing and replay share this size. The diagonal in DrawPicture runs from corner to corner of
// it, from (0, 79) to (119, 0).
const Size PICTURE_SIZE(120, 80);

// Makes eight drawing calls: rectangle, line, polygon, polyline, text, two bitmaps and a pixel.
// The pen, brush and font changes between them are not counted as actions but must come back in
// the replay. A call added here changes the action count the tests expect.
void DrawPicture(OutputDevice& rDev)
{
    rDev.SetPen(Pen(Color(COL_BLUE), 3));
    rDev.SetFillInBrush(Brush(Color(COL_LIGHTRED)));
    rDev.DrawRect(Rectangle(Point(5, 5), Size(50, 30)));
    rDev.SetPen(Pen(Color(COL_GREEN)));
    rDev.DrawLine(Point(0, 79), Point(119, 0));
    Polygon aTriangle(3);
    aTriangle.SetPoint(Point(70, 10), 0);
    aTriangle.SetPoint(Point(110, 70), 1);
    aTriangle.SetPoint(Point(60, 60), 2);
    rDev.SetFillInBrush(Brush(Color(COL_YELLOW)));
    rDev.DrawPolygon(aTriangle);
    rDev.DrawPolyLine(aTriangle);
    Font aFont;
    aFont.SetColor(Color(COL_BLACK));
    aFont.SetTransparent(true);
    rDev.SetFont(aFont);
    rDev.DrawText(Point(8, 50), String("Metafile"));
    // Each of the 24 pixels gets a colour of its own, so a bitmap replayed shifted, mirrored or
    // with swapped rows shows up. The steps never carry into the next byte: the high byte runs
    // from 0x20 to 0x70, the low one from 0x60 to 0x90.
    Bitmap aBmp(Size(6, 4), 24);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            aBmp.SetPixelValue(x, y, 0x204060 + x * 0x100000 + y * 0x10);
    rDev.DrawBitmap(Point(100, 2), aBmp);
    // The same bitmap again at twice its size, which covers the stretching call beside the plain
    // one.
    rDev.DrawBitmap(Point(90, 60), Size(12, 8), aBmp);
    rDev.DrawPixel(Point(1, 1), Color(COL_MAGENTA));
}

// Gives the number of pixels that differ, or -1 when the sizes do, so only 0 means equal and a
// wrong size can't pass as a match.
int CountDifferences(const VirtualDevice& a, const VirtualDevice& b)
{
    if (a.GetOutputSizePixel() != b.GetOutputSizePixel())
        return -1;
    int n = 0;
    for (int32_t y = 0; y < a.GetOutputSizePixel().Height(); ++y)
        for (int32_t x = 0; x < a.GetOutputSizePixel().Width(); ++x)
            n += a.GetPixelRGB(x, y) != b.GetPixelRGB(x, y);
    return n;
}

// Every test starts with a finished recording of the picture, the device it was drawn on, and an
// empty device of the same size to replay it to.
class MetaFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A device without its size makes the rest pointless; a failed assertion in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(aDrawn.SetOutputSizePixel(PICTURE_SIZE));
        // The size is set before recording starts, as the metafile's preferred size is expected to
        // be that of the device. Only calls between Record and Stop are kept.
        aMtf.Record(aDrawn);
        DrawPicture(aDrawn);
        aMtf.Stop();
        ASSERT_TRUE(aPlayed.SetOutputSizePixel(PICTURE_SIZE));
    }

    VirtualDevice aDrawn;
    VirtualDevice aPlayed;
    GDIMetaFile aMtf;
};

TEST_F(MetaFileTest, ReplayLooksAsTheDrawing)
{
    EXPECT_FALSE(aMtf.IsRecording());
    EXPECT_EQ(aMtf.GetActionCount(), 8u);
    // Nobody set this size on the metafile; it came from the recorded device.
    EXPECT_EQ(aMtf.GetPrefSize(), PICTURE_SIZE);
    // The recorded device was drawn on as well.
    EXPECT_NE(aDrawn.GetPixelRGB(20, 20), 0x00FFFFFFu);
    aMtf.Play(aPlayed);
    EXPECT_EQ(CountDifferences(aDrawn, aPlayed), 0);

    // After Stop the device draws only for itself.
    aDrawn.DrawLine(Point(0, 0), Point(10, 10));
    // Still eight: the line just drawn reached the device but not the metafile. It also makes the
    // two devices differ, so the comparison has to come before it.
    EXPECT_EQ(aMtf.GetActionCount(), 8u);
}

TEST_F(MetaFileTest, BytesReadBackTheSame)
{
    std::vector<uint8_t> aData;
    ASSERT_TRUE(aMtf.Write(aData));
    GDIMetaFile aRead;
    ASSERT_TRUE(aRead.Read(aData.data(), aData.size()));
    EXPECT_EQ(aRead.GetActionCount(), aMtf.GetActionCount());
    EXPECT_EQ(aRead.GetPrefSize(), PICTURE_SIZE);
    aRead.Play(aPlayed);
    EXPECT_EQ(CountDifferences(aDrawn, aPlayed), 0);
    std::vector<uint8_t> aAgain;
    ASSERT_TRUE(aRead.Write(aAgain));
    // Equal bytes say more than equal pixels: a value lost in reading that happens not to show in
    // this picture would still change the second writing.
    EXPECT_EQ(aAgain, aData);
}

TEST_F(MetaFileTest, GraphicOfAMetaFileHasItsPixels)
{
    Graphic aGraphic(aMtf);
    EXPECT_EQ(aGraphic.GetType(), GRAPHIC_GDIMETAFILE);
    ASSERT_NE(aGraphic.GetGDIMetaFile(), nullptr);
    const Bitmap& rBmp = aGraphic.GetBitmap();
    ASSERT_EQ(rBmp.GetSizePixel(), PICTURE_SIZE);
    // Compared with the pixels of the device itself, so the metafile's own drawing into a bitmap
    // has to match direct drawing exactly.
    EXPECT_TRUE(rBmp.IsEqual(aDrawn.GetBitmap(Point(0, 0), PICTURE_SIZE)));

    // No size, or more than a picture may have: no bitmap.
    GDIMetaFile aEmpty;
    EXPECT_TRUE(Graphic(aEmpty).GetBitmap().IsEmpty());
    // Works on a copy, so that only the preferred size differs from the metafile that gave a good
    // bitmap above.
    GDIMetaFile aHuge = aMtf;
    // Long on one side but only 200,000 pixels in all; the 8000 by 8000 below has shorter sides
    // but 64 million pixels. Both must give an empty bitmap.
    aHuge.SetPrefSize(Size(20000, 10));
    EXPECT_TRUE(Graphic(aHuge).GetBitmap().IsEmpty());
    aHuge.SetPrefSize(Size(8000, 8000));
    EXPECT_TRUE(Graphic(aHuge).GetBitmap().IsEmpty());
}

TEST_F(MetaFileTest, BadBytesAreRefusedAndChangeNothing)
{
    std::vector<uint8_t> aGood;
    ASSERT_TRUE(aMtf.Write(aGood));
    GDIMetaFile aTarget;
    // A size unlike the picture's marks the target. If a refused stream had already stored its
    // size or some actions, the checks at the end would see it.
    aTarget.SetPrefSize(Size(3, 3));
    // Every shorter stream is truncated somewhere.
    for (size_t n = 0; n < aGood.size(); ++n)
        ASSERT_FALSE(aTarget.Read(aGood.data(), n)) << n;

    // Offsets: magic 0, version 4, size 6, count 14, then the first call: kind 18, state
    // flag 19, pen colour 20, pen width 24.
    auto aPatched = [&](size_t nAt, std::vector<uint8_t> aBytes) {
        // Overwrites bytes in a copy and leaves the length alone, so these cases are about content
        // and not truncation. The patch has to end within the stream, as no bounds are checked
        // here.
        std::vector<uint8_t> a = aGood;
        for (size_t i = 0; i < aBytes.size(); ++i)
            a[nAt + i] = aBytes[i];
        return a;
    };
    // Each case spoils one field of a stream that is otherwise good, so the refusal can be put
    // down to that field. The state flag matters on the first call because there is no earlier
    // call whose pen, brush and font it could go on using.
    const struct
    {
        const char* pName;
        std::vector<uint8_t> aData;
    } aCases[] = {
        { "magic", aPatched(0, { 'X' }) },
        { "version", aPatched(4, { 9 }) },
        { "negative size", aPatched(6, { 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "count beyond the data", aPatched(14, { 0xFF, 0xFF, 0, 0 }) },
        { "count beyond the bound", aPatched(14, { 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "unknown call", aPatched(18, { 77 }) },
        { "no state for the first call", aPatched(19, { 0 }) },
        { "pen too wide", aPatched(24, { 0xFF, 0xFF }) },
    };
    for (const auto& rCase : aCases)
    {
        SCOPED_TRACE(rCase.pName);
        EXPECT_FALSE(aTarget.Read(rCase.aData.data(), rCase.aData.size()));
    }
    // Checked once after all the refusals, since the same target went through every one of them.
    EXPECT_EQ(aTarget.GetActionCount(), 0u);
    EXPECT_EQ(aTarget.GetPrefSize(), Size(3, 3));
}

TEST(MetaFileBoundTest, HugeStretchedBitmapCostsOnlyWhatIsSeen)
{
    // What another program may send: a tiny picture stretched far beyond the device.
    Bitmap aBmp(Size(2, 2), 24);
    // Two corners get different colours, so a replay that picks the wrong source pixel is noticed.
    aBmp.SetPixelValue(0, 0, 0x123456);
    aBmp.SetPixelValue(1, 1, 0x654321);
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(4, 4)));
    GDIMetaFile aMtf;
    aMtf.Record(aDev);
    // Each source pixel is stretched over half of MTF_MAX_COORD in both directions. The device
    // sees only columns 2 to 5 and rows 0 to 3 of the result, all within the top left source
    // pixel, so every visible pixel must be 0x123456. Scaling the whole picture before clipping
    // would take MTF_MAX_COORD squared pixels.
    aDev.DrawBitmap(Point(-2, 0), Size(MTF_MAX_COORD, MTF_MAX_COORD), aBmp);
    aMtf.Stop();
    std::vector<uint8_t> aData;
    ASSERT_TRUE(aMtf.Write(aData));
    GDIMetaFile aRead;
    ASSERT_TRUE(aRead.Read(aData.data(), aData.size()));
    VirtualDevice aPlayed;
    ASSERT_TRUE(aPlayed.SetOutputSizePixel(Size(4, 4)));
    aRead.Play(aPlayed);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(aPlayed.GetPixelRGB(x, y), 0x123456u) << x << "," << y;
}

// Drawing past the bound is no error: the five extra calls still go to the device and are just not
// recorded.
TEST(MetaFileBoundTest, RecordingKeepsAtMostTheBound)
{
    VirtualDevice aDev;
    GDIMetaFile aMtf;
    aMtf.Record(aDev);
    for (size_t i = 0; i < MTF_MAX_ACTIONS + 5; ++i)
        aDev.DrawPixel(Point(0, 0), Color(COL_RED));
    aMtf.Stop();
    EXPECT_EQ(aMtf.GetActionCount(), MTF_MAX_ACTIONS);
}

TEST_F(MetaFileTest, ClipboardCarriesAMetaFile)
{
    ASSERT_TRUE(Clipboard::CopyGDIMetaFile(aMtf));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_GDIMETAFILE));
    // The clipboard does not turn a metafile into a bitmap by itself; a program that wants pixels
    // pastes the metafile and goes through Graphic, as below.
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_BITMAP));
    Bitmap aBmp;
    EXPECT_FALSE(Clipboard::PasteBitmap(aBmp));
    GDIMetaFile aPasted;
    ASSERT_TRUE(Clipboard::PasteGDIMetaFile(aPasted));
    EXPECT_TRUE(Graphic(aPasted).GetBitmap().IsEqual(aDrawn.GetBitmap(Point(0, 0), PICTURE_SIZE)));
    // The clipboard is shared by the whole process, so clearing it also keeps the picture out of
    // later tests.
    Clipboard::Clear();
    EXPECT_FALSE(Clipboard::PasteGDIMetaFile(aPasted));
}

} // namespace
