// Drops from another program on a real X server: xdndsource drags a picture or files onto a
// toolkit window over XDND, and the window's Drop gets them through DragServer.

#include "../x11backend.hxx"
#include "x11testkit.hxx"

#include <qel/bitmap.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/dragdrop.hxx>
#include <qel/exchange.hxx>
#include <qel/gdiobj.hxx>
#include <qel/graphic.hxx>
#include <qel/metafile.hxx>
#include <qel/virdev.hxx>
#include <qel/loop.hxx>
#include <qel/pngio.hxx>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Drags data from the xdndsource program onto a toolkit window and checks what arrives. While the
// tool runs, Drag keeps the toolkit's event loop going; QueryDrop accepts or refuses, and Drop
// takes the data from DragServer into fields the tests read afterwards. The tool's exit status
// tells whether the drop was taken. The window must be on screen before a drag starts, which SetUp
// waits for.
class DropTarget : public WorkWindow
{
public:
    DropTarget() : WorkWindow(nullptr) {}

    // Accepts by the formats of item 0 only. bTakes lets a test refuse a format that would
    // otherwise be taken.
    bool QueryDrop(DropEvent&) override
    {
        ++nQueries;
        return bTakes && (DragServer::HasFormat(0, FORMAT_BITMAP) || DragServer::HasFormat(0, FORMAT_GDIMETAFILE) ||
                          DragServer::HasFormat(0, FORMAT_FILE));
    }
    bool Drop(const DropEvent& rEvent) override
    {
        ++nDrops;
        aAt = rEvent.GetPosPixel();
        // The bitmap is tried first; a metafile, if there is one, then replaces it, rendered to
        // pixels so that tests compare bitmaps in both cases.
        bPasted = DragServer::PasteBitmap(0, aBitmap);
        GDIMetaFile aMtf;
        if (DragServer::PasteGDIMetaFile(0, aMtf))
        {
            bPasted = true;
            aBitmap = Graphic(aMtf).GetBitmap();
        }
        // Goes through all items, not just the first: two dragged files are items 0 and 1, and
        // aFiles keeps their order.
        for (uint16_t i = 0; i < DragServer::GetItemCount(); ++i)
            if (DragServer::HasFormat(i, FORMAT_FILE))
                aFiles.push_back(DragServer::PasteFile(i).GetStr());
        // Drop itself draws nothing; the picture appears when the loop later calls Paint.
        Invalidate();
        return true;
    }
    // Shows a dropped picture where it was dropped.
    void Paint(const Rectangle& rRect) override
    {
        WorkWindow::Paint(rRect);
        if (!aBitmap.IsEmpty())
            DrawBitmap(aAt, aBitmap);
    }

    bool bTakes = true;
    int nQueries = 0;
    int nDrops = 0;
    Point aAt;
    bool bPasted = false;
    Bitmap aBitmap;
    std::vector<std::string> aFiles;
};

class X11DropTest : public ToolkitOnXvfb
{
protected:
    void SetUp() override
    {
        ToolkitOnXvfb::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        aTarget.SetText(String("Drop target"));
        aTarget.SetSizePixel(Size(240, 160));
        aTarget.Show();
        ASSERT_TRUE(PumpUntil([&] { return IsOnScreen(*pBackend, aTarget); }));
    }

    // Gives up after 15 seconds. The condition is tested before the deadline, and the sleep keeps
    // an idle loop from spinning.
    static bool PumpUntil(const std::function<bool()>& rDone)
    {
        auto aEnd = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!rDone())
        {
            if (std::chrono::steady_clock::now() > aEnd)
                return false;
            // The toolkit's loop: drags reach the windows through it.
            if (!EventLoop::ProcessOnce(false))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // xdndsource's exit status, the toolkit handling the drag meanwhile.
    int Drag(const std::vector<std::string>& rArgs)
    {
        std::vector<std::string> aArgs = { XDNDSOURCE_BIN };
        aArgs.insert(aArgs.end(), rArgs.begin(), rArgs.end());
        pid_t nPid = StartTool(aArgs, Display());
        int nStatus = -1;
        if (!PumpUntil([&] { return ToolEnded(nPid, &nStatus); }))
        {
            // The killed tool is still waited for, so no zombie stays behind. The result -1
            // differs from the 0 and 1 that the tests expect.
            kill(nPid, SIGKILL);
            WaitTool(nPid);
            return -1;
        }
        return nStatus;
    }

    std::string ShellId() const { return std::to_string(pBackend->GetShellWindowId(aTarget.GetFrameId())); }

    DropTarget aTarget;
    TempDir aDir;
};

TEST_F(X11DropTest, DraggedPictureIsDropped)
{
    Bitmap aPicture(Size(9, 7), 24);
    // The value runs from 0x102030 at (0, 0) to 9 * 0x102030 + 6 = 0x9121B6 at (8, 6), so it fits
    // in 24 bits and no two pixels are equal.
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            aPicture.SetPixelValue(x, y, 0x102030 * (x + 1) + y);
    std::vector<uint8_t> aPng;
    ASSERT_TRUE(WritePNG(aPicture, aPng));
    const std::string aFile = aDir.GetPath() + "/picture.png";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool reads it.
    std::ofstream(aFile, std::ios::binary).write(reinterpret_cast<const char*>(aPng.data()), std::streamsize(aPng.size()));

    ASSERT_EQ(Drag({ "--title", "Drop target", "--at", "30,40", "--png", aFile }), 0);
    // The number of queries depends on how the drag proceeds, so only a lower bound is checked;
    // the drop must happen exactly once.
    EXPECT_GE(aTarget.nQueries, 2);
    ASSERT_EQ(aTarget.nDrops, 1);
    EXPECT_EQ(aTarget.aAt, Point(30, 40));
    EXPECT_TRUE(aTarget.bPasted);
    EXPECT_TRUE(aTarget.aBitmap.IsEqual(aPicture));
    EXPECT_TRUE(aTarget.aFiles.empty());

    // The window shows it: its screenshot is its raster, and holds the picture at the drop.
    ASSERT_TRUE(PumpUntil([&] { return aTarget.GetPixelRGB(30, 40) == aPicture.GetPixelRGB(0, 0); }));
    // The wait above looks at the window's own raster. This one runs the loop until a pass finds
    // nothing to do, so that pending work is done before the screenshot.
    PumpUntil([] { return !EventLoop::ProcessOnce(false); });
    RgbPicture aShot;
    ASSERT_TRUE(ShootWindow(*pBackend, Display(), pBackend->GetAreaWindowId(aTarget.GetFrameId()),
                            aDir.GetPath(), aShot));
    EXPECT_EQ(CountWrongPixels(aShot, aTarget), 0);
    int nWrong = 0;
    // The picture's corner lies at the drop point, so its last pixel (8, 6) is looked for at (38,
    // 46).
    for (uint32_t y = 0; y < aPicture.GetHeight(); ++y)
        for (uint32_t x = 0; x < aPicture.GetWidth(); ++x)
            nWrong += aShot.Get(int32_t(30 + x), int32_t(40 + y)) != aPicture.GetPixelRGB(x, y);
    EXPECT_EQ(nWrong, 0);
}

TEST_F(X11DropTest, DraggedMetaFileIsDropped)
{
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(16, 12)));
    GDIMetaFile aMtf;
    // The line is drawn on aDev as well as recorded, so the device later supplies the expected
    // pixels.
    aMtf.Record(aDev);
    aDev.SetPen(Pen(Color(COL_RED), 2));
    aDev.DrawLine(Point(0, 0), Point(15, 11));
    aMtf.Stop();
    std::vector<uint8_t> aData;
    ASSERT_TRUE(aMtf.Write(aData));
    const std::string aFile = aDir.GetPath() + "/picture.qmtf";
    std::ofstream(aFile, std::ios::binary).write(reinterpret_cast<const char*>(aData.data()), std::streamsize(aData.size()));

    ASSERT_EQ(Drag({ "--window", ShellId(), "--data", EXCHANGE_TYPE_GDIMETAFILE, aFile }), 0);
    ASSERT_EQ(aTarget.nDrops, 1);
    EXPECT_TRUE(aTarget.bPasted);
    EXPECT_TRUE(aTarget.aBitmap.IsEqual(aDev.GetBitmap(Point(0, 0), Size(16, 12))));
}

TEST_F(X11DropTest, DraggedFilesArePaths)
{
    // Names with a shell's special characters stay names.
    const std::string aOne = aDir.GetPath() + "/one.gif";
    const std::string aTwo = aDir.GetPath() + "/two $(touch x); `y`.pcx";
    ASSERT_EQ(Drag({ "--window", ShellId(), "--file", aOne, "--file", aTwo }), 0);
    ASSERT_EQ(aTarget.nDrops, 1);
    // A path is not a picture: neither paste in Drop succeeds, even though the names end in .gif
    // and .pcx.
    EXPECT_FALSE(aTarget.bPasted);
    EXPECT_EQ(aTarget.aFiles, (std::vector<std::string> { aOne, aTwo }));
}

TEST_F(X11DropTest, RefusedDragIsNotDropped)
{
    const std::string aText = aDir.GetPath() + "/note.txt";
    std::ofstream(aText) << "hello";
    // Refused for its format, although bTakes is still true. The second drag offers an accepted
    // format and is refused by bTakes alone. Status 1 means the tool ended by itself; a timeout
    // would give -1.
    EXPECT_EQ(Drag({ "--window", ShellId(), "--data", "text/plain", aText }), 1);
    aTarget.bTakes = false;
    EXPECT_EQ(Drag({ "--window", ShellId(), "--file", aText }), 1);
    EXPECT_EQ(aTarget.nDrops, 0);
    EXPECT_GE(aTarget.nQueries, 2);
}

} // namespace
