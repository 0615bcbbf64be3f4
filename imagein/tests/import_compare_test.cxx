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
// Both variables must be set in the environment, because a std::string cannot be built from a null
// pointer.
std::string SourceDir() { return std::getenv("VELK_SOURCE_DIR"); }
std::string BinaryDir() { return std::getenv("VELK_BINARY_DIR"); }

// Gives each test its own temporary directory and the means to decode one file twice, with
// grfimport and with a reference command, and to compare the two pictures.
class ImportCompare : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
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
        // The file names are quoted for the shell, and error output is merged into aOut so that
        // the failure message can show it.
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

    // Runs a shell command that prints a PNM picture on standard output and parses what it
    // printed. Commands therefore send their own messages elsewhere, or these would mix with the
    // picture.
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
        // The sizes must agree before the loops start, since they index both pictures by the size
        // of the first.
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
        // giftopnm picks the PNM kind to suit the picture; ppmtoppm brings them all to PPM.
        ExpectSame("gifread", aFile, "giftopnm '" + aFile + "' 2>/dev/null | ppmtoppm");
    }
}

TEST_F(ImportCompare, GIFTransparency)
{
    std::string aFile = Data("gif", "transparent.gif");
    // Three decodings of one file: ours, the colours alone and the transparency mask alone.
    PnmPicture aOurs, aColours, aAlpha;
    ASSERT_TRUE(Import("gifread", aFile, aOurs));
    ASSERT_TRUE(Reference("giftopnm '" + aFile + "' 2>/dev/null | ppmtoppm", aColours));
    // giftopnm writes the mask to a file here and its picture is thrown away; ppmtoppm then prints
    // the mask in a form that Reference can parse.
    ASSERT_TRUE(Reference("giftopnm -alphaout=" + aWork + "/a.pbm '" + aFile + "' >/dev/null 2>&1 && ppmtoppm < " +
                              aWork + "/a.pbm", aAlpha));
    EXPECT_EQ(aOurs.aTupleType, "RGB_ALPHA");
    ASSERT_EQ(aOurs.nWidth, aColours.nWidth);
    uint32_t nTransparent = 0;
    for (uint32_t y = 0; y < aOurs.nHeight; y++)
        for (uint32_t x = 0; x < aOurs.nWidth; x++)
        {
            // The mask is white where the pixel is opaque, so one channel is enough to tell.
            bool bOpaque = (aAlpha.RGB(x, y) & 0xFF) != 0;
            nTransparent += !bOpaque;
            EXPECT_EQ(aOurs.Alpha(x, y), bOpaque ? 255 : 0) << x << "," << y;
            // The colour under a transparent pixel is not compared.
            if (bOpaque)
            {
                EXPECT_EQ(aOurs.RGB(x, y), aColours.RGB(x, y)) << x << "," << y;
            }
        }
    // Guards against a sample without transparency, with which the test would prove little.
    EXPECT_GT(nTransparent, 0u);
}

class ImportComposite : public ImportCompare
{
protected:
    // Where an image lies on the GIF screen. The offsets are given by the test because giftopnm
    // decodes each image without its position.
    struct Placed
    {
        int nImage; // 1 for the first image of the file
        uint32_t nLeft, nTop;
    };

    // Each screen pixel against the last image that covers it with an opaque pixel, decoded on
    // its own by giftopnm; a pixel only transparent images cover is masked. Uncovered pixels
    // follow this system's own background rule and are left out.
    void ExpectComposite(const std::string& rFile, const std::vector<Placed>& rImages)
    {
        SCOPED_TRACE(rFile);
        PnmPicture aOurs;
        ASSERT_TRUE(Import("gifread", rFile, aOurs));
        // One colour picture and one mask for each image, at the same index as in rImages.
        std::vector<PnmPicture> aColours(rImages.size()), aAlpha(rImages.size());
        for (size_t i = 0; i < rImages.size(); i++)
        {
            std::string aImage = " -image=" + std::to_string(rImages[i].nImage) + " ";
            ASSERT_TRUE(Reference("giftopnm" + aImage + "'" + rFile + "' 2>/dev/null | ppmtoppm", aColours[i]));
            ASSERT_TRUE(Reference("giftopnm" + aImage + "-alphaout=" + aWork + "/a.pbm '" + rFile +
                                      "' >/dev/null 2>&1 && ppmtoppm < " + aWork + "/a.pbm",
                                  aAlpha[i]));
        }
        for (uint32_t y = 0; y < aOurs.nHeight; y++)
            for (uint32_t x = 0; x < aOurs.nWidth; x++)
            {
                bool bCovered = false, bOpaque = false;
                uint32_t nExpected = 0;
                // Goes through the images in drawing order, so a later opaque pixel replaces an
                // earlier one, while a transparent pixel changes neither nExpected nor bOpaque and
                // lets the earlier one show.
                for (size_t i = 0; i < rImages.size(); i++)
                {
                    const Placed& r = rImages[i];
                    // Leaves out images that do not reach this pixel, which also keeps the
                    // unsigned subtractions below from wrapping. With an image at left 10, screen
                    // column 12 is its column 2.
                    if (x < r.nLeft || y < r.nTop || x >= r.nLeft + aColours[i].nWidth ||
                        y >= r.nTop + aColours[i].nHeight)
                        continue;
                    bCovered = true;
                    if ((aAlpha[i].RGB(x - r.nLeft, y - r.nTop) & 0xFF) != 0)
                    {
                        bOpaque = true;
                        nExpected = aColours[i].RGB(x - r.nLeft, y - r.nTop);
                    }
                }
                if (!bCovered)
                    continue;
                EXPECT_EQ(aOurs.Alpha(x, y), bOpaque ? 255 : 0) << x << "," << y;
                if (bOpaque)
                {
                    EXPECT_EQ(aOurs.RGB(x, y), nExpected) << x << "," << y;
                }
            }
    }
};

// Two images side by side on their own screen, the second with a transparent colour.
TEST_F(ImportComposite, GIFTwoImagesWithTransparency)
{
    ExpectComposite(Data("gif", "two-images.gif"), {{1, 0, 0}, {2, 10, 0}});
}

// Local colour tables that fit behind the global one; the uncovered corner takes the
// background entry of the global table.
TEST_F(ImportComposite, GIFLocalColourTables)
{
    std::string aFile = Data("gif", "local-tables.gif");
    ExpectComposite(aFile, {{1, 0, 0}, {2, 3, 1}});
    PnmPicture aOurs;
    ASSERT_TRUE(Import("gifread", aFile, aOurs));
    // Row 0 is above the second image, which starts at row 1. The expected colour is 40, 50, 60 in
    // decimal.
    EXPECT_EQ(aOurs.RGB(6, 0), 0x28323Cu);
}

TEST_F(ImportCompare, PCX)
{
    for (const char* p : {"photo8.pcx", "photo24.pcx", "planes16.pcx", "packed16.pcx", "mono.pcx"})
    {
        std::string aFile = Data("pcx", p);
        // pcxtoppm already prints PPM, so no conversion follows.
        ExpectSame("pcxread", aFile, "pcxtoppm '" + aFile + "' 2>/dev/null");
    }
}

TEST_F(ImportCompare, XBMSamplesAndSystemBitmaps)
{
    std::vector<std::string> aFiles = {Data("xbm", "bits10.xbm"), Data("xbm", "bits11.xbm")};
    const std::string aSystem = "/usr/include/X11/bitmaps";
    // A missing directory is not an error at this point; the count below reports it.
    if (DIR* pDir = opendir(aSystem.c_str()))
    {
        while (dirent* pEntry = readdir(pDir))
            if (pEntry->d_name[0] != '.')
                aFiles.push_back(aSystem + "/" + pEntry->d_name);
        closedir(pDir);
    }
    // The two samples of our own cannot reach this number, so the system's bitmaps must have been
    // found. The check does not end the test, and whatever was found is still compared.
    EXPECT_GT(aFiles.size(), 20u) << "the xbitmaps package is missing";
    for (const std::string& rFile : aFiles)
        ExpectSame("xbmread", rFile, "xbmtopbm '" + rFile + "' 2>/dev/null | ppmtoppm");
}

TEST_F(ImportCompare, ModuleByPath)
{
    PnmPicture aOurs;
    // The module is named by the path of its library here, where the other tests pass a bare name.
    EXPECT_TRUE(Import(BinaryDir() + "/lib/libgifread.so", Data("gif", "three.gif"), aOurs));
    EXPECT_EQ(aOurs.nWidth, 9u);
}

TEST_F(ImportCompare, FailuresAreReported)
{
    std::string aOut;
    std::string aTool = BinaryDir() + "/bin/grfimport ";
    // In turn: a file of another format, an unknown module, an input that does not exist, and
    // missing arguments.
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
        // The tool must explain a failure in exactly one line, counted by its newline.
        EXPECT_EQ(std::count(aOut.begin(), aOut.end(), '\n'), 1) << aOut;
    }
    // access returns 0 for an existing file, so any other value means that none of the failed runs
    // left an output behind.
    EXPECT_NE(access((aWork + "/x.pam").c_str(), F_OK), 0) << "no output on failure";
}
}
