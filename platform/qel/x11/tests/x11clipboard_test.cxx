// The clipboard on a real X server, with xclip as the other program: a picture it offers as
// image/png is pasted with its pixels, and a picture copied here is read back by xclip and
// decoded by netpbm's pngtopnm.

#include "../x11backend.hxx"
#include "x11testkit.hxx"

#include <qel/bitmap.hxx>
#include <qel/clipboard.hxx>
#include <qel/displaybackend.hxx>
#include <qel/exchange.hxx>
#include <qel/gdiobj.hxx>
#include <qel/graphic.hxx>
#include <qel/metafile.hxx>
#include <qel/virdev.hxx>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

class X11ClipboardTest : public ToolkitOnXvfb
{
protected:
    void TearDown() override { Clipboard::Clear(); }

    // Runs the toolkit's display side (it answers other programs' requests) until the test
    // holds or 10 seconds have passed.
    static bool PumpUntil(const std::function<bool()>& rDone)
    {
        auto aEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!rDone())
        {
            if (std::chrono::steady_clock::now() > aEnd)
                return false;
            GetDisplayBackend()->WaitForEvents(20);
        }
        return true;
    }

    // A tool's output, the toolkit answering it meanwhile.
    bool RunReading(const std::string& rCommand, const std::string& rOut)
    {
        pid_t nPid = StartTool({ "sh", "-c", rCommand + " > '" + rOut + "'" }, Display());
        int nStatus = -1;
        bool bEnded = PumpUntil([&] { return ToolEnded(nPid, &nStatus); });
        if (!bEnded)
        {
            kill(nPid, SIGKILL);
            WaitTool(nPid);
        }
        return bEnded && nStatus == 0;
    }

    // xclip offering the file's bytes as the type, once the clipboard shows the format; the
    // clipboard is given up first, so that what shows is xclip's.
    pid_t OfferWithXclip(const char* pType, const std::string& rFile, uint32_t nFormat)
    {
        Clipboard::Clear();
        pid_t nXclip = StartTool({ "xclip", "-quiet", "-selection", "clipboard", "-t", pType, "-i", rFile }, Display());
        EXPECT_TRUE(nXclip > 0 && PumpUntil([&] { return Clipboard::HasFormat(nFormat); }));
        return nXclip;
    }

    // Copying here ends xclip's offer, and with it xclip.
    static void TakeClipboardFrom(pid_t nXclip, const Bitmap& rBitmap)
    {
        EXPECT_TRUE(Clipboard::CopyBitmap(rBitmap));
        EXPECT_TRUE(Clipboard::HasFormat(FORMAT_BITMAP));
        int nStatus = -1;
        if (!PumpUntil([&] { return ToolEnded(nXclip, &nStatus); }))
        {
            ADD_FAILURE() << "xclip did not give up the clipboard";
            kill(nXclip, SIGKILL);
            WaitTool(nXclip);
        }
    }

    TempDir aDir;
};

Bitmap NoisePicture(uint32_t nWidth, uint32_t nHeight, uint32_t nSeed)
{
    std::mt19937 aRandom(nSeed);
    Bitmap aBmp(Size(int32_t(nWidth), int32_t(nHeight)), 24);
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x)
            aBmp.SetPixelValue(x, y, aRandom() & 0xFFFFFF);
    return aBmp;
}

bool WritePpm(const Bitmap& rBmp, const std::string& rPath)
{
    std::ofstream aFile(rPath, std::ios::binary);
    aFile << "P6\n" << rBmp.GetWidth() << " " << rBmp.GetHeight() << "\n255\n";
    for (uint32_t y = 0; y < rBmp.GetHeight(); ++y)
        for (uint32_t x = 0; x < rBmp.GetWidth(); ++x)
        {
            uint32_t n = rBmp.GetPixelRGB(x, y);
            const char a[3] = { char(n >> 16), char(n >> 8), char(n) };
            aFile.write(a, 3);
        }
    return bool(aFile);
}

int CountDifferences(const Bitmap& rBmp, const RgbPicture& rPicture)
{
    if (int32_t(rBmp.GetWidth()) != rPicture.nWidth || int32_t(rBmp.GetHeight()) != rPicture.nHeight)
        return -1;
    int nWrong = 0;
    for (int32_t y = 0; y < rPicture.nHeight; ++y)
        for (int32_t x = 0; x < rPicture.nWidth; ++x)
            nWrong += rBmp.GetPixelRGB(uint32_t(x), uint32_t(y)) != rPicture.Get(x, y);
    return nWrong;
}

TEST_F(X11ClipboardTest, NoOwnerPastesNothing)
{
    Clipboard::Clear();
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_BITMAP));
    Bitmap aBmp = NoisePicture(2, 2, 1);
    EXPECT_FALSE(Clipboard::PasteBitmap(aBmp));
    EXPECT_TRUE(aBmp.IsEqual(NoisePicture(2, 2, 1)));
}

TEST_F(X11ClipboardTest, PictureFromXclipIsPasted)
{
    // The large one is more than one request holds: xclip sends it in increments.
    const struct
    {
        uint32_t nWidth, nHeight;
    } aSizes[] = { { 61, 43 }, { 1400, 1100 } };
    for (const auto& rSize : aSizes)
    {
        SCOPED_TRACE(rSize.nWidth);
        Bitmap aPicture = NoisePicture(rSize.nWidth, rSize.nHeight, rSize.nWidth);
        const std::string aPpm = aDir.GetPath() + "/offered.ppm";
        const std::string aPng = aDir.GetPath() + "/offered.png";
        ASSERT_TRUE(WritePpm(aPicture, aPpm));
        ASSERT_EQ(RunTool({ "pnmtopng", aPpm }, Display(), aPng.c_str()), 0);
        pid_t nXclip = OfferWithXclip(EXCHANGE_TYPE_PNG, aPng, FORMAT_BITMAP);
        ASSERT_GT(nXclip, 0);
        EXPECT_FALSE(Clipboard::HasFormat(FORMAT_GDIMETAFILE));
        Bitmap aPasted;
        EXPECT_TRUE(Clipboard::PasteBitmap(aPasted));
        RgbPicture aExpected;
        ASSERT_TRUE(ReadPpm(aPpm, aExpected));
        EXPECT_EQ(CountDifferences(aPasted, aExpected), 0);

        TakeClipboardFrom(nXclip, NoisePicture(1, 1, 0));
    }
}

TEST_F(X11ClipboardTest, CopiedPictureIsReadByXclip)
{
    Bitmap aPicture = NoisePicture(77, 51, 7);
    ASSERT_TRUE(Clipboard::CopyBitmap(aPicture));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_BITMAP));

    const std::string aTargets = aDir.GetPath() + "/targets.txt";
    ASSERT_TRUE(RunReading("xclip -selection clipboard -t TARGETS -o", aTargets));
    std::ifstream aFile(aTargets);
    std::stringstream aText;
    aText << aFile.rdbuf();
    EXPECT_NE(aText.str().find("image/png"), std::string::npos) << aText.str();

    const std::string aPng = aDir.GetPath() + "/read.png";
    const std::string aPpm = aDir.GetPath() + "/read.ppm";
    ASSERT_TRUE(RunReading("xclip -selection clipboard -t image/png -o", aPng));
    ASSERT_EQ(RunTool({ "pngtopnm", aPng }, Display(), aPpm.c_str()), 0);
    RgbPicture aRead;
    ASSERT_TRUE(ReadPpm(aPpm, aRead));
    EXPECT_EQ(CountDifferences(aPicture, aRead), 0);

    // A type this process does not offer is refused, and xclip says so.
    EXPECT_FALSE(RunReading("xclip -selection clipboard -t image/gif -o", aDir.GetPath() + "/none"));
}

TEST_F(X11ClipboardTest, MetaFileTravelsAsItsOwnType)
{
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(30, 20)));
    GDIMetaFile aMtf;
    aMtf.Record(aDev);
    aDev.SetFillInBrush(Brush(Color(COL_LIGHTBLUE)));
    aDev.DrawRect(Rectangle(Point(3, 2), Size(20, 12)));
    aMtf.Stop();
    const Bitmap aExpected = aDev.GetBitmap(Point(0, 0), Size(30, 20));

    // Out through xclip and back in from it.
    ASSERT_TRUE(Clipboard::CopyGDIMetaFile(aMtf));
    const std::string aFile = aDir.GetPath() + "/picture.qmtf";
    ASSERT_TRUE(RunReading("xclip -selection clipboard -t application/x-qel-gdimetafile -o", aFile));
    pid_t nXclip = OfferWithXclip(EXCHANGE_TYPE_GDIMETAFILE, aFile, FORMAT_GDIMETAFILE);
    ASSERT_GT(nXclip, 0);
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_BITMAP));
    GDIMetaFile aPasted;
    EXPECT_TRUE(Clipboard::PasteGDIMetaFile(aPasted));
    EXPECT_TRUE(Graphic(aPasted).GetBitmap().IsEqual(aExpected));

    TakeClipboardFrom(nXclip, aExpected);
}

} // namespace
