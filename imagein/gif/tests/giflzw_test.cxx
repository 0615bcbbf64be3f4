#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gifcodes.hxx"
#include <imagein/gif/giflzw.hxx>
#include <tulk/stream.hxx>

namespace
{
struct Stream
{
    QelMemoryStream aStream{0x1000, 0x1000};
    explicit Stream(const std::string& rData)
    {
        aStream.Write(rData.data(), uint32_t(rData.size()));
        aStream.Seek(0);
    }
    uint32_t Size() const { return aStream.GetSize(); }
};

std::vector<uint16_t> Take(GIFLZWDecompressor& rLZW, uint32_t nCount)
{
    std::vector<uint16_t> aOut(nCount + 1, 0xABCD);
    uint32_t n = rLZW.Decompress(aOut.data(), nCount);
    EXPECT_EQ(aOut[nCount], 0xABCD) << "wrote past the count";
    aOut.resize(n);
    return aOut;
}

std::string Codes(uint8_t nMin, std::initializer_list<uint16_t> aCodes, bool bTerminate = true)
{
    CodeWriter aWriter(nMin);
    for (uint16_t c : aCodes)
        aWriter.Put(c);
    return aWriter.Finish(bTerminate);
}

// The file ends inside the second sub-block, which claims five bytes and holds one: the first
// holds the clear code, the literal 1 and two bits of the next code, the one byte left holds
// the rest of that code and two whole codes more.
std::string CutInSecondBlock()
{
    std::string aAll = Codes(2, {4, 1, 2, 3, 0, 1, 5}, false);
    return std::string(1, aAll[0]) + '\x01' + aAll[2] + '\x05' + aAll[3];
}

struct CodeCase
{
    const char* pName;
    uint8_t nMin;
    std::string aData;
    std::vector<uint16_t> aExpected; // all that is delivered when asking for 100
};

// Minimum code size 2: clear 4, end 5, first free 6.
const CodeCase aCodeCases[] = {
    {"KwKwK: the code being defined", 2, Codes(2, {4, 1, 6, 6, 5}), {1, 1, 1, 1, 1}},
    {"first code after a clear adds no entry", 2, Codes(2, {4, 2, 4, 3, 6, 5}), {2, 3, 3, 3}},
    {"clear mid-row delivers nothing", 2, Codes(2, {1, 2, 4, 3, 0, 6, 5}), {1, 2, 3, 0, 3, 0}},
    {"no leading clear code", 2, Codes(2, {0, 1, 6, 5}), {0, 1, 0, 1}},
    {"code above the next free one stops", 2, Codes(2, {4, 1, 7, 2, 5}), {1}},
    {"next free code without a previous one stops", 2, Codes(2, {4, 6, 1, 5}), {}},
    {"sub-blocks end before the end code", 2, Codes(2, {4, 1, 2, 3, 0}), {1, 2, 3, 0}},
    {"minimum code size 12 delivers nothing", 12, std::string("\x0C\x02\xFF\xFF\x00", 5), {}},
    {"minimum code size 11 decodes", 11, Codes(11, {2048, 7, 300, 2049}), {7, 44}},
    {"a cut sub-block stops after the code it completes", 2, CutInSecondBlock(), {1, 2}},
};

class LZWCodes : public testing::TestWithParam<CodeCase>
{
};

TEST_P(LZWCodes, DeliversTheDecodedString)
{
    const CodeCase& rCase = GetParam();
    Stream aIn(rCase.aData);
    GIFLZWDecompressor aLZW;
    aLZW.StartDecompression(aIn.aStream, aIn.Size());
    EXPECT_EQ(Take(aLZW, 100), rCase.aExpected);
    EXPECT_TRUE(Take(aLZW, 100).empty()) << "nothing after the end";
}

INSTANTIATE_TEST_SUITE_P(Cases, LZWCodes, testing::ValuesIn(aCodeCases),
                         [](const testing::TestParamInfo<CodeCase>& r) {
                             std::string s;
                             for (const char* p = r.param.pName; *p; p++)
                                 s += isalnum(uint8_t(*p)) ? *p : '_';
                             return s;
                         });

TEST(LZW, DeliversInPiecesAcrossCalls)
{
    Stream aIn(Codes(2, {4, 1, 6, 6, 5}));
    GIFLZWDecompressor aLZW;
    aLZW.StartDecompression(aIn.aStream, aIn.Size());
    EXPECT_EQ(Take(aLZW, 2), (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(Take(aLZW, 3), (std::vector<uint16_t>{1, 1, 1}));
    EXPECT_TRUE(Take(aLZW, 10).empty());
}

// With minimum code size 8 the width grows at 512, 1024 and 2048 and stays at 12 once the
// table is full, until a clear code; a width out of step would garble everything after it.
TEST(LZW, GrowsToTwelveBitsAndKeepsAFullTable)
{
    CodeWriter aWriter(8);
    std::vector<uint16_t> aExpected;
    aWriter.Put(256);
    std::vector<uint32_t> aWidthAt; // width when the next free code first reaches these
    for (int i = 0; aWriter.NextFree() < 4096; i++)
    {
        uint16_t nLiteral = uint16_t((i * 37) & 0xFF);
        aWriter.Put(nLiteral);
        aExpected.push_back(nLiteral);
        if (aWriter.NextFree() == 512 || aWriter.NextFree() == 1024 || aWriter.NextFree() == 2048)
            aWidthAt.push_back(aWriter.Width());
    }
    EXPECT_EQ(aWidthAt.size(), 3u);
    EXPECT_EQ(aWriter.Width(), 12u);
    // Table full: a reference to the last entry (its string: literals 3837 and 3838 of the
    // run) still decodes, and literals keep coming at 12 bits.
    aWriter.Put(4095);
    aExpected.push_back(aExpected[3837]);
    aExpected.push_back(aExpected[3838]);
    aWriter.Put(9);
    aExpected.push_back(9);
    EXPECT_EQ(aWriter.Width(), 12u);
    // After a clear the width is 9 again.
    aWriter.Put(256);
    aWriter.Put(200);
    aWriter.Put(258);
    aWriter.Put(257);
    EXPECT_EQ(aWriter.Width(), 9u);
    aExpected.insert(aExpected.end(), {200, 200, 200});

    Stream aIn(aWriter.Finish());
    GIFLZWDecompressor aLZW;
    aLZW.StartDecompression(aIn.aStream, aIn.Size());
    EXPECT_EQ(Take(aLZW, uint32_t(aExpected.size() + 10)), aExpected);
}

TEST(LZW, LongestStringFitsTheStack)
{
    // A run of one value builds strings one byte longer each time: 1, 2, 3, ... up to the
    // full table.
    CodeWriter aWriter(2);
    aWriter.Put(4);
    aWriter.Put(1);
    size_t nExpected = 1;
    for (uint16_t nCode = 6; nCode < 4096; nCode++)
    {
        aWriter.Put(nCode);
        nExpected += nCode - 4;
    }
    aWriter.Put(4095);
    nExpected += 4091;
    aWriter.Put(5);
    Stream aIn(aWriter.Finish());
    GIFLZWDecompressor aLZW;
    aLZW.StartDecompression(aIn.aStream, aIn.Size());
    std::vector<uint16_t> aOut = Take(aLZW, uint32_t(nExpected + 5));
    EXPECT_EQ(aOut.size(), nExpected);
    EXPECT_TRUE(std::all_of(aOut.begin(), aOut.end(), [](uint16_t v) { return v == 1; }));
}

TEST(LZW, EndSkipsTheRestAndTellsWhetherTheFileEnded)
{
    // Trailing sub-blocks after the end code, then a trailer byte.
    std::string aData = Codes(2, {4, 1, 5}, false) + std::string("\x03xyz\x02pq\x00;", 9);
    {
        Stream aIn(aData);
        GIFLZWDecompressor aLZW;
        aLZW.StartDecompression(aIn.aStream, aIn.Size());
        EXPECT_EQ(Take(aLZW, 5).size(), 1u);
        EXPECT_FALSE(aLZW.EndDecompression());
        EXPECT_EQ(aIn.aStream.Tell(), aIn.Size() - 1) << "just after the terminating sub-block";
        EXPECT_FALSE(aLZW.EndDecompression()) << "forgotten";
        uint16_t nPixel;
        EXPECT_EQ(aLZW.Decompress(&nPixel, 1), 0u);
    }
    {
        // The file stops inside the data: the end of the stream is reached.
        std::string aCut = Codes(2, {4, 1, 2, 3}, false) + std::string("\x05" "ab", 3);
        Stream aIn(aCut);
        GIFLZWDecompressor aLZW;
        aLZW.StartDecompression(aIn.aStream, aIn.Size());
        Take(aLZW, 2);
        EXPECT_TRUE(aLZW.EndDecompression());
    }
}

TEST(LZW, NotStartedDeliversNothing)
{
    GIFLZWDecompressor aLZW;
    uint16_t nPixel;
    EXPECT_EQ(aLZW.Decompress(&nPixel, 1), 0u);
    EXPECT_FALSE(aLZW.EndDecompression());
}
}
