// Every sample file through grfimport, pixel for pixel against an independent decoder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "pnmfile.hxx"

namespace
{
std::string SourceDir() { return std::getenv("VELK_SOURCE_DIR"); }
std::string BinaryDir() { return std::getenv("VELK_BINARY_DIR"); }

class ImportCompare : public testing::Test
{
protected:
    void SetUp() override
    {
        char aTemplate[] = "/tmp/imagein-compare-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aWork = aTemplate;
    }
    void TearDown() override
    {
        std::string aOut;
        RunCommand("rm -rf '" + aWork + "'", aOut);
    }

    // grfimport's PAM of the file; fails the test when the import fails.
    bool Import(const std::string& rModule, const std::string& rFile, PnmPicture& rPicture)
    {
        std::string aPam = aWork + "/out.pam", aOut;
        std::string aCommand = BinaryDir() + "/bin/grfimport " + rModule + " '" + rFile + "' '" + aPam + "' 2>&1";
        if (!RunCommand(aCommand, aOut))
        {
            ADD_FAILURE() << "grfimport failed on " << rFile << ": " << aOut;
            return false;
        }
        bool bOk = ReadPnmFile(aPam, rPicture);
        EXPECT_TRUE(bOk) << "unreadable PAM for " << rFile;
        return bOk;
    }

    bool Reference(const std::string& rCommand, PnmPicture& rPicture)
    {
        std::string aData;
        bool bOk = RunCommand(rCommand, aData) && ParsePnm(aData, rPicture);
        EXPECT_TRUE(bOk) << "reference failed: " << rCommand;
        return bOk;
    }

    void ExpectSame(const std::string& rModule, const std::string& rFile, const std::string& rReference)
    {
        SCOPED_TRACE(rFile);
        PnmPicture aOurs, aTheirs;
        if (!Import(rModule, rFile, aOurs) || !Reference(rReference, aTheirs))
            return;
        ASSERT_EQ(aOurs.nWidth, aTheirs.nWidth);
        ASSERT_EQ(aOurs.nHeight, aTheirs.nHeight);
        uint32_t nBad = 0;
        for (uint32_t y = 0; y < aOurs.nHeight; y++)
            for (uint32_t x = 0; x < aOurs.nWidth; x++)
                if (aOurs.RGB(x, y) != aTheirs.RGB(x, y) && nBad++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << aOurs.RGB(x, y)
                                  << " against " << aTheirs.RGB(x, y);
        EXPECT_EQ(nBad, 0u);
    }

    std::string aWork;
};

std::string Data(const char* pModule, const char* pFile)
{
    return SourceDir() + "/imagein/" + pModule + "/tests/data/" + pFile;
}

TEST_F(ImportCompare, GIFSingleImages)
{
    for (const char* p : {"photo.gif", "flat.gif", "sixteen.gif", "three.gif", "bits.gif",
                          "photo-interlaced.gif", "tall-interlaced.gif"})
    {
        std::string aFile = Data("gif", p);
        ExpectSame("gifread", aFile, "giftopnm '" + aFile + "' 2>/dev/null | ppmtoppm");
    }
}

TEST_F(ImportCompare, GIFTransparency)
{
    std::string aFile = Data("gif", "transparent.gif");
    PnmPicture aOurs, aColours, aAlpha;
    ASSERT_TRUE(Import("gifread", aFile, aOurs));
    ASSERT_TRUE(Reference("giftopnm '" + aFile + "' 2>/dev/null | ppmtoppm", aColours));
    ASSERT_TRUE(Reference("giftopnm -alphaout=" + aWork + "/a.pbm '" + aFile + "' >/dev/null 2>&1 && ppmtoppm < " +
                              aWork + "/a.pbm", aAlpha));
    EXPECT_EQ(aOurs.aTupleType, "RGB_ALPHA");
    ASSERT_EQ(aOurs.nWidth, aColours.nWidth);
    uint32_t nTransparent = 0;
    for (uint32_t y = 0; y < aOurs.nHeight; y++)
        for (uint32_t x = 0; x < aOurs.nWidth; x++)
        {
            bool bOpaque = (aAlpha.RGB(x, y) & 0xFF) != 0;
            nTransparent += !bOpaque;
            EXPECT_EQ(aOurs.Alpha(x, y), bOpaque ? 255 : 0) << x << "," << y;
            if (bOpaque)
            {
                EXPECT_EQ(aOurs.RGB(x, y), aColours.RGB(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(nTransparent, 0u);
}

// Two images side by side on their own screen, the second with a transparent colour: the
// covered pixels are the images' own, the second image's transparent ones are masked.
TEST_F(ImportCompare, GIFComposite)
{
    std::string aFile = Data("gif", "two-images.gif");
    PnmPicture aOurs, aLeft, aRight, aRightAlpha;
    ASSERT_TRUE(Import("gifread", aFile, aOurs));
    ASSERT_TRUE(Reference("giftopnm -image=1 '" + aFile + "' 2>/dev/null | ppmtoppm", aLeft));
    ASSERT_TRUE(Reference("giftopnm -image=2 '" + aFile + "' 2>/dev/null | ppmtoppm", aRight));
    ASSERT_TRUE(Reference("giftopnm -image=2 -alphaout=" + aWork + "/a.pbm '" + aFile + "' >/dev/null 2>&1 && ppmtoppm < " +
                              aWork + "/a.pbm", aRightAlpha));
    ASSERT_EQ(aOurs.nWidth, aLeft.nWidth + aRight.nWidth);
    for (uint32_t y = 0; y < aOurs.nHeight; y++)
        for (uint32_t x = 0; x < aOurs.nWidth; x++)
        {
            bool bLeft = x < aLeft.nWidth;
            uint32_t xr = x - aLeft.nWidth;
            bool bOpaque = bLeft || (aRightAlpha.RGB(xr, y) & 0xFF) != 0;
            EXPECT_EQ(aOurs.Alpha(x, y), bOpaque ? 255 : 0) << x << "," << y;
            if (bOpaque)
            {
                EXPECT_EQ(aOurs.RGB(x, y), bLeft ? aLeft.RGB(x, y) : aRight.RGB(xr, y)) << x << "," << y;
            }
        }
}

TEST_F(ImportCompare, PCX)
{
    for (const char* p : {"photo8.pcx", "photo24.pcx", "planes16.pcx", "packed16.pcx", "mono.pcx"})
    {
        std::string aFile = Data("pcx", p);
        ExpectSame("pcxread", aFile, "pcxtoppm '" + aFile + "' 2>/dev/null");
    }
}

TEST_F(ImportCompare, XBMSamplesAndSystemBitmaps)
{
    std::vector<std::string> aFiles = {Data("xbm", "bits10.xbm"), Data("xbm", "bits11.xbm")};
    const std::string aSystem = "/usr/include/X11/bitmaps";
    if (DIR* pDir = opendir(aSystem.c_str()))
    {
        while (dirent* pEntry = readdir(pDir))
            if (pEntry->d_name[0] != '.')
                aFiles.push_back(aSystem + "/" + pEntry->d_name);
        closedir(pDir);
    }
    EXPECT_GT(aFiles.size(), 20u) << "the xbitmaps package is missing";
    for (const std::string& rFile : aFiles)
        ExpectSame("xbmread", rFile, "xbmtopbm '" + rFile + "' 2>/dev/null | ppmtoppm");
}

TEST_F(ImportCompare, ModuleByPath)
{
    PnmPicture aOurs;
    EXPECT_TRUE(Import(BinaryDir() + "/lib/libgifread.so", Data("gif", "three.gif"), aOurs));
    EXPECT_EQ(aOurs.nWidth, 9u);
}

TEST_F(ImportCompare, FailuresAreReported)
{
    std::string aOut;
    std::string aTool = BinaryDir() + "/bin/grfimport ";
    const std::string aCases[] = {
        aTool + "gifread '" + Data("pcx", "mono.pcx") + "' " + aWork + "/x.pam",
        aTool + "nosuchmodule '" + Data("gif", "three.gif") + "' " + aWork + "/x.pam",
        aTool + "gifread /nonexistent/file.gif " + aWork + "/x.pam",
        aTool + "gifread",
    };
    for (const std::string& rCommand : aCases)
    {
        EXPECT_FALSE(RunCommand(rCommand + " 2>&1", aOut)) << rCommand;
        EXPECT_NE(aOut.find("grfimport: "), std::string::npos) << rCommand;
        EXPECT_EQ(std::count(aOut.begin(), aOut.end(), '\n'), 1) << aOut;
    }
    EXPECT_NE(access((aWork + "/x.pam").c_str(), F_OK), 0) << "no output on failure";
}
}
