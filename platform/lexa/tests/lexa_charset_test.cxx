#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <lexa/lexa.hxx>
#include <lexa/lexa_charset.hxx>
#include <lexa/lexa_manifest.hxx>

TEST(LexaConversion, SLfchcnvCopiesTerminatesAndWorksInPlace)
{
    char aBuf[8] = "abcdefg";
    SLfchcnv(aBuf, 3, aBuf, LEXA_CONV_TO_ENGINE, 0);
    EXPECT_STREQ("abc", aBuf);

    char aDst[8];
    std::memset(aDst, 'x', sizeof(aDst));
    SLfchcnv("\xE9t\xE9", 3, aDst, LEXA_CONV_TO_APP, 0);
    EXPECT_STREQ("\xE9t\xE9", aDst);

    SLfchcnv("abc", -4, aDst, LEXA_CONV_TO_APP, 0);  // a negative length converts nothing
    EXPECT_STREQ("", aDst);
}

TEST(LexaConversion, DictionaryEncodings)
{
    LexaEncoding aUtf8("UTF-8");
    std::string aOut;
    ASSERT_TRUE(aUtf8.FromEngine("na\xEFve \xDF", aOut));
    EXPECT_EQ("na\xC3\xAFve \xC3\x9F", aOut);
    ASSERT_TRUE(aUtf8.ToEngine(aOut, aOut));
    EXPECT_EQ("na\xEFve \xDF", aOut);
    EXPECT_FALSE(aUtf8.ToEngine("\xE2\x82\xAC", aOut));   // the euro sign has no Latin-1 form
    EXPECT_FALSE(aUtf8.ToEngine("\xC3", aOut));           // cut in the middle of a character

    LexaEncoding aLatin1("ISO8859-1");
    ASSERT_TRUE(aLatin1.FromEngine("gr\xFCn", aOut));
    EXPECT_EQ("gr\xFCn", aOut);

    LexaEncoding aOther("ISO-8859-15");  // through iconv: 0xA4 is the euro sign there
    ASSERT_TRUE(aOther.IsValid());
    EXPECT_TRUE(aOther.FromEngine("caf\xE9", aOut));
    EXPECT_EQ("caf\xE9", aOut);
    EXPECT_FALSE(aOther.FromEngine("\xA4", aOut));      // the currency sign is not in ISO-8859-15

    EXPECT_FALSE(LexaEncoding("no-such-encoding").IsValid());
}

TEST(LexaManifest, DialectSelection)
{
    const std::string aFile = std::string(::testing::TempDir()) + "lexa_manifest_test.dat";
    {
        std::ofstream aOut(aFile);
        aOut << "# comment\n\n0x80 /data/us\n  32   gb  \n0 any\nnot-a-number x\n0x10\n";
    }
    LexaManifest aManifest;
    ASSERT_TRUE(aManifest.Read(aFile));
    const std::string aFolder = aFile.substr(0, aFile.rfind('/') + 1);
    struct { uint32_t nDialect; std::string aExpected; } aCases[] = {
        {0x80, "/data/us"},
        {0x20, aFolder + "gb"},     // relative to the manifest's folder
        {0xA0, "/data/us"},         // the first line sharing a bit wins
        {0x40, aFolder + "any"},    // mask 0 backs the rest
        {0, aFolder + "any"},
    };
    for (const auto& rCase : aCases)
        EXPECT_EQ(rCase.aExpected, aManifest.Find(rCase.nDialect)) << rCase.nDialect;

    EXPECT_FALSE(aManifest.Read(aFile + ".missing"));
    EXPECT_EQ("", aManifest.Find(0x80));
}

TEST(LexaManifest, BlockFieldsAreReadWithinTheirSize)
{
    char aFolder[4] = {'/', 'a', '/', 'b'};  // no terminator inside the field
    char aFile[8] = "x.dat";
    EXPECT_EQ("", LexaJoinPath(aFolder, sizeof(aFolder), aFile, sizeof(aFile)));
    aFolder[3] = '\0';
    EXPECT_EQ("/a/x.dat", LexaJoinPath(aFolder, sizeof(aFolder), aFile, sizeof(aFile)));
    EXPECT_EQ("", LexaJoinPath(aFolder, sizeof(aFolder), "", 1));
}
