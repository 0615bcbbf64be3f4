// Formats by name, the in-process clipboard, and what the PNG reader refuses.

#include <qel/bitmap.hxx>
#include <qel/clipboard.hxx>
#include <qel/displaybackend.hxx>
#include <qel/exchange.hxx>
#include <qel/pngio.hxx>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Makes a picture whose pixels depend on their position alone, so a second call with the same size
// gives the expected value to compare with. Red is x * 37 and green y * 91, each cut to 8 bits,
// and blue is x + y: pixel (2,1) becomes 0x4A5B03.
Bitmap MakePicture(uint32_t nWidth, uint32_t nHeight)
{
    Bitmap aBmp(Size(int32_t(nWidth), int32_t(nHeight)), 24);
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x)
            aBmp.SetPixelValue(x, y, ((x * 37) & 0xFF) << 16 | ((y * 91) & 0xFF) << 8 | ((x + y) & 0xFF));
    return aBmp;
}

// Hands the bytes to the backend directly, past Clipboard::CopyBitmap, so that data which is no
// valid picture can be offered as well.
void PutOnClipboard(const std::string& rType, std::vector<uint8_t> aData)
{
    auto pOffer = std::make_shared<MemoryDataOffer>();
    pOffer->Add(rType, std::move(aData));
    GetDisplayBackend()->SetClipboard(pOffer);
}

// Computes the CRC that PNG chunks carry, bit by bit without a table. 0u - (c & 1) is all ones
// when the low bit is set and zero otherwise, so the polynomial is mixed in only for set bits.
uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
    }
    return ~c;
}

// Writes the highest byte first, as PNG stores its numbers: 5000 becomes 00 00 13 88. The vector
// must already reach to nAt + 4, since nothing here makes it grow.
void PutBE32(std::vector<uint8_t>& r, size_t nAt, uint32_t n)
{
    r[nAt] = uint8_t(n >> 24);
    r[nAt + 1] = uint8_t(n >> 16);
    r[nAt + 2] = uint8_t(n >> 8);
    r[nAt + 3] = uint8_t(n);
}

// A valid PNG of a small picture whose header then claims another size (CRC mended).
std::vector<uint8_t> PngClaimingSize(uint32_t nWidth, uint32_t nHeight)
{
    std::vector<uint8_t> aPng;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(WritePNG(MakePicture(4, 4), aPng));
    // Signature (8), IHDR length (4), "IHDR" (4), width, height.
    PutBE32(aPng, 16, nWidth);
    PutBE32(aPng, 20, nHeight);
    // The CRC covers the chunk type and its 13 bytes of data, 17 bytes from offset 12, and is
    // stored right behind them at 29. With it mended, the reader cannot refuse the file for its
    // checksum and has to judge the size.
    PutBE32(aPng, 29, Crc32(aPng.data() + 12, 17));
    return aPng;
}

// The clipboard outlives a single test, so it is emptied before and after each one. If the backend
// is not the headless one, the ASSERT keeps the test body from running.
class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_STREQ(GetDisplayBackend()->GetName(), "headless");
        Clipboard::Clear();
    }
    void TearDown() override { Clipboard::Clear(); }
};

TEST(ExchangeTest, FormatNamesGetStableNumbersOfTheirOwn)
{
    uint32_t nDoc = Exchange::RegisterFormatName(String("VelkImageDocument"));
    uint32_t nOther = Exchange::RegisterFormatName(String("VelkImageDocumentX"));
    EXPECT_GE(nDoc, FORMAT_USER_FIRST);
    EXPECT_GE(nOther, FORMAT_USER_FIRST);
    EXPECT_NE(nDoc, nOther);
    EXPECT_EQ(Exchange::RegisterFormatName(String("VelkImageDocument")), nDoc);
    // Names are compared as they are written.
    EXPECT_NE(Exchange::RegisterFormatName(String("velkimagedocument")), nDoc);
    // 0 is the answer for an empty name and lies outside the numbers handed out.
    EXPECT_EQ(Exchange::RegisterFormatName(String()), 0u);
    EXPECT_STREQ(Exchange::GetFormatName(nDoc).GetStr(), "VelkImageDocument");
    // Built-in formats have a type but no registered name; for registered ones it is the other way
    // round, as the last check shows.
    EXPECT_EQ(Exchange::GetFormatName(FORMAT_BITMAP).Len(), 0);
    EXPECT_EQ(Exchange::GetFormatName(nOther + 1000).Len(), 0);
    EXPECT_EQ(Exchange::GetFormatType(FORMAT_BITMAP), "image/png");
    EXPECT_EQ(Exchange::GetFormatType(FORMAT_FILE), "text/uri-list");
    EXPECT_EQ(Exchange::GetFormatType(nDoc), "");
}

TEST_F(ClipboardTest, EmptyClipboardPastesNothing)
{
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_BITMAP));
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_GDIMETAFILE));
    Bitmap aBmp = MakePicture(2, 2);
    EXPECT_FALSE(Clipboard::PasteBitmap(aBmp));
    // A failed paste must leave the caller's bitmap as it was.
    EXPECT_TRUE(aBmp.IsEqual(MakePicture(2, 2)));
}

TEST_F(ClipboardTest, CopiedBitmapPastesWithItsPixels)
{
    // A row of 37 pixels at 3 bytes is 111 bytes, not a multiple of four, so mistakes with row
    // padding would show.
    Bitmap aPicture = MakePicture(37, 23);
    ASSERT_TRUE(Clipboard::CopyBitmap(aPicture));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_BITMAP));
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_GDIMETAFILE));
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_FILE));
    Bitmap aPasted;
    ASSERT_TRUE(Clipboard::PasteBitmap(aPasted));
    EXPECT_TRUE(aPasted.IsEqual(aPicture));

    // A palette picture comes back with its colours at 24 bits.
    Bitmap aPalette(Size(3, 1), 1);
    aPalette.SetPaletteColor(1, 0x00FF8000);
    aPalette.SetPixelValue(1, 0, 1);
    ASSERT_TRUE(Clipboard::CopyBitmap(aPalette));
    ASSERT_TRUE(Clipboard::PasteBitmap(aPasted));
    EXPECT_EQ(aPasted.GetBitCount(), 24);
    EXPECT_EQ(aPasted.GetPixelRGB(0, 0), 0u);
    EXPECT_EQ(aPasted.GetPixelRGB(1, 0), 0x00FF8000u);

    EXPECT_FALSE(Clipboard::CopyBitmap(Bitmap()));
    Clipboard::Clear();
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_BITMAP));
}

TEST_F(ClipboardTest, BadDataOnTheClipboardLeavesTheBitmapAlone)
{
    std::vector<uint8_t> aGood;
    ASSERT_TRUE(WritePNG(MakePicture(8, 8), aGood));
    std::vector<uint8_t> aTruncated(aGood.begin(), aGood.begin() + aGood.size() / 2);
    std::vector<uint8_t> aCorrupt = aGood;
    // XOR with a non-zero value is certain to change the byte, while the length stays right.
    aCorrupt[aCorrupt.size() / 2] ^= 0x55;
    std::vector<uint8_t> aWide;
    // A well-formed file, one pixel over the bound: the writer accepts it and only the reader
    // refuses.
    ASSERT_TRUE(WritePNG(MakePicture(PNG_MAX_SIDE + 1, 1), aWide));
    const struct
    {
        const char* pName;
        std::vector<uint8_t> aData;
    } aCases[] = {
        { "nothing", {} },
        { "not a png", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 } },
        { "truncated", aTruncated },
        { "corrupt", aCorrupt },
        { "wider than the bound", aWide },
        { "header claims 5000 x 5000", PngClaimingSize(5000, 5000) },
        { "header claims 0 x 4", PngClaimingSize(0, 4) },
        { "header claims 2^31 x 1", PngClaimingSize(0x80000000u, 1) },
    };
    for (const auto& rCase : aCases)
    {
        SCOPED_TRACE(rCase.pName);
        PutOnClipboard(EXCHANGE_TYPE_PNG, rCase.aData);
        // HasFormat goes by the offered type and not by the bytes, so it is true even for empty
        // data; PasteBitmap is what finds out.
        EXPECT_TRUE(Clipboard::HasFormat(FORMAT_BITMAP));
        Bitmap aBmp = MakePicture(3, 3);
        EXPECT_FALSE(Clipboard::PasteBitmap(aBmp));
        EXPECT_TRUE(aBmp.IsEqual(MakePicture(3, 3)));
    }
}

TEST(PngTest, SeeThroughPixelsLieOverWhite)
{
    // An 8-bit grey-and-alpha PNG of two pixels: opaque black, fully transparent black.
    const uint8_t aRaw[] = { 0, 0x00, 0xFF, 0x00, 0x00 };  // filter byte, then (grey, alpha) x 2
    std::vector<uint8_t> aPng;
    ASSERT_TRUE(WritePNG(MakePicture(2, 1), aPng));
    // Rebuilt by hand: IHDR with colour type 4, one IDAT of a stored (uncompressed) block.
    std::vector<uint8_t> aOut(aPng.begin(), aPng.begin() + 33);
    // Byte 25 is the colour type, after the signature, length and type (16 bytes), the two sizes
    // (8) and the bit depth (1). The 33 bytes copied end with the header's CRC, which must be
    // computed anew.
    aOut[25] = 4;
    PutBE32(aOut, 29, Crc32(aOut.data() + 12, 17));
    // Two bytes of zlib header, then 1 for a final stored block, its length 5 and the complement
    // 0xFFFA, both low byte first.
    std::vector<uint8_t> aZ = { 0x78, 0x01, 0x01, 5, 0, 0xFA, 0xFF };
    aZ.insert(aZ.end(), aRaw, aRaw + sizeof aRaw);
    // Adler-32 over the uncompressed bytes, which ends the zlib stream. Here a ends at 256 and b
    // at 770, so 0x03020100 is stored.
    uint32_t a = 1, b = 0;
    for (uint8_t c : aRaw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    aZ.resize(aZ.size() + 4);
    PutBE32(aZ, aZ.size() - 4, (b << 16) | a);
    // Appends a chunk: the length counts the body alone, while the CRC also covers the four type
    // letters.
    auto aChunk = [&](const char* pType, const std::vector<uint8_t>& rBody) {
        size_t nAt = aOut.size();
        aOut.resize(nAt + 8);
        PutBE32(aOut, nAt, uint32_t(rBody.size()));
        memcpy(aOut.data() + nAt + 4, pType, 4);
        aOut.insert(aOut.end(), rBody.begin(), rBody.end());
        aOut.resize(aOut.size() + 4);
        PutBE32(aOut, aOut.size() - 4, Crc32(aOut.data() + nAt + 4, rBody.size() + 4));
    };
    aChunk("IDAT", aZ);
    aChunk("IEND", {});
    Bitmap aBmp;
    ASSERT_TRUE(ReadPNG(aOut.data(), aOut.size(), aBmp));
    EXPECT_EQ(aBmp.GetPixelRGB(0, 0), 0u);
    EXPECT_EQ(aBmp.GetPixelRGB(1, 0), 0x00FFFFFFu);
}

TEST(DataOfferTest, DataOverTheLimitIsRefused)
{
    MemoryDataOffer aOffer;
    aOffer.Add("text/plain", { 'a', 'b', 'c' });
    // A second Add of the same type replaces the first data, so two bytes are held from here on.
    aOffer.Add("text/plain", { 'x', 'y' });
    std::vector<uint8_t> aData = { 1 };
    // The limit is inclusive: 1 is too small for two bytes and empties the output, while 2 is
    // enough.
    EXPECT_FALSE(aOffer.GetData("text/plain", 1, aData));
    EXPECT_TRUE(aData.empty());
    ASSERT_TRUE(aOffer.GetData("text/plain", 2, aData));
    EXPECT_EQ(aData, (std::vector<uint8_t> { 'x', 'y' }));
    EXPECT_FALSE(aOffer.GetData("image/png", 100, aData));
    EXPECT_EQ(aOffer.GetTypes(), std::vector<std::string> { "text/plain" });
}

} // namespace
