// Drops delivered as a display delivers them: which window is asked and takes them, what
// DragServer offers meanwhile, and what a dropped file list turns into.

#include <qel/bitmap.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/dragdrop.hxx>
#include <qel/exchange.hxx>
#include <qel/pngio.hxx>
#include <qel/window.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Takes what its filter allows and records what it was offered.
class DropWindow : public Window
{
public:
    DropWindow(Window* pParent, uint32_t nTakes) : Window(pParent), nFormat(nTakes) {}

    // Looks at the first item only. An nFormat of 0 refuses every drag, which is how aChild passes
    // drops on to its parent.
    bool QueryDrop(DropEvent& rEvent) override
    {
        ++nQueries;
        aQueryPos = rEvent.GetPosPixel();
        return nFormat && DragServer::HasFormat(0, nFormat);
    }
    // Everything is fetched from DragServer in here because it offers data only while a drop is
    // being delivered. aFiles grows with each drop, whereas nItems and bPasted describe the last
    // one.
    bool Drop(const DropEvent& rEvent) override
    {
        ++nDrops;
        aDropPos = rEvent.GetPosPixel();
        nItems = DragServer::GetItemCount();
        bPasted = DragServer::PasteBitmap(0, aBitmap);
        for (uint16_t i = 0; i < nItems; ++i)
            if (DragServer::HasFormat(i, FORMAT_FILE))
                aFiles.push_back(DragServer::PasteFile(i).GetStr());
        return true;
    }

    uint32_t nFormat = 0;
    int nQueries = 0;
    int nDrops = 0;
    Point aQueryPos, aDropPos;
    uint16_t nItems = 0;
    bool bPasted = false;
    Bitmap aBitmap;
    std::vector<std::string> aFiles;
};

// Red rises with x and blue with y, so all 20 pixels differ and a shifted or flipped copy cannot
// compare equal. Pixel (2, 3), for example, is 0x6600CC.
Bitmap Picture()
{
    Bitmap aBmp(Size(5, 4), 24);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            aBmp.SetPixelValue(x, y, x * 0x330000 + y * 0x000044);
    return aBmp;
}

// The data holds exactly the string's bytes, without a terminating zero.
std::shared_ptr<MemoryDataOffer> Offer(const std::string& rType, const std::string& rData)
{
    auto p = std::make_shared<MemoryDataOffer>();
    p->Add(rType, std::vector<uint8_t>(rData.begin(), rData.end()));
    return p;
}

std::shared_ptr<MemoryDataOffer> PictureOffer(const Bitmap& rBmp)
{
    auto p = std::make_shared<MemoryDataOffer>();
    std::vector<uint8_t> aPng;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(WritePNG(rBmp, aPng));
    p->Add(EXCHANGE_TYPE_PNG, aPng);
    return p;
}

class DragDropTest : public ::testing::Test
{
protected:
    // Showing the frame last gives it an id with its children already in place. Tests that drop at
    // (5, 5) in aTop miss aChild, which begins at (100, 50).
    void SetUp() override
    {
        ASSERT_STREQ(GetDisplayBackend()->GetName(), "headless");
        aFrame.SetSizePixel(Size(300, 200));
        aTop.SetPosSizePixel(Point(10, 10), Size(200, 100));
        aChild.SetPosSizePixel(Point(100, 50), Size(50, 40));
        aChild.Show();
        aTop.Show();
        aFrame.Show();
        ASSERT_NE(aFrame.GetFrameId(), 0u);
    }

    // The declaration order matters: each window is the parent of the next, so the children are
    // destroyed before their parents.
    WorkWindow aFrame { nullptr };
    DropWindow aTop { &aFrame, FORMAT_BITMAP };
    DropWindow aChild { &aTop, 0 };
};

TEST_F(DragDropTest, DropOverAChildGoesToTheWindowThatTakesIt)
{
    ASSERT_TRUE(DeliverDrop(aChild, Point(3, 4), PictureOffer(Picture())));
    // The child was asked first (while dragging and at the drop), refused, and the parent
    // took it at its own coordinates.
    EXPECT_EQ(aChild.nQueries, 2);
    EXPECT_EQ(aChild.nDrops, 0);
    EXPECT_EQ(aChild.aQueryPos, Point(3, 4));
    EXPECT_EQ(aTop.nDrops, 1);
    // The drop at (3, 4) in the child is moved by the child's position (100, 50) into the parent's
    // coordinates.
    EXPECT_EQ(aTop.aDropPos, Point(103, 54));
    EXPECT_TRUE(aTop.bPasted);
    EXPECT_TRUE(aTop.aBitmap.IsEqual(Picture()));
    EXPECT_EQ(aTop.nItems, 1);
    // Outside a drop nothing is offered.
    EXPECT_EQ(DragServer::GetItemCount(), 0);
    EXPECT_FALSE(DragServer::HasFormat(0, FORMAT_BITMAP));
    Bitmap aBmp;
    EXPECT_FALSE(DragServer::PasteBitmap(0, aBmp));

    // A child that takes the format itself gets it.
    aChild.nFormat = FORMAT_BITMAP;
    ASSERT_TRUE(DeliverDrop(aChild, Point(1, 1), PictureOffer(Picture())));
    EXPECT_EQ(aChild.nDrops, 1);
    // Still 1 from the first drop: the parent gets nothing once the child accepts.
    EXPECT_EQ(aTop.nDrops, 1);
}

TEST_F(DragDropTest, RefusedDragIsNotDropped)
{
    EXPECT_FALSE(DeliverDrop(aTop, Point(5, 5), Offer("text/plain", "hello")));
    EXPECT_FALSE(DeliverDrop(aTop, Point(5, 5), Offer(EXCHANGE_TYPE_URI_LIST, "file:///tmp/a\r\n")));
    // One question for each refused drag. The second question, at the drop itself, comes only
    // after the drag was accepted.
    EXPECT_EQ(aTop.nQueries, 2);
    EXPECT_EQ(aTop.nDrops, 0);
    // A disabled window is not asked; its parent (without a handler) refuses.
    aTop.Disable();
    EXPECT_FALSE(DeliverDrop(aTop, Point(5, 5), PictureOffer(Picture())));
    EXPECT_EQ(aTop.nQueries, 2);
}

TEST_F(DragDropTest, BadPictureIsTakenButNotPasted)
{
    std::vector<uint8_t> aPng;
    ASSERT_TRUE(WritePNG(Picture(), aPng));
    // Cuts off more than the 12-byte end chunk of a PNG, so the damage reaches into the chunk
    // before it.
    aPng.resize(aPng.size() - 20);
    auto pOffer = std::make_shared<MemoryDataOffer>();
    pOffer->Add(EXCHANGE_TYPE_PNG, aPng);
    // Filled beforehand to show that a failed paste leaves the target bitmap as it was.
    aTop.aBitmap = Picture();
    // The drop is accepted because the query goes by the offered type; the damage shows only when
    // the picture is decoded.
    ASSERT_TRUE(DeliverDrop(aTop, Point(5, 5), pOffer));
    EXPECT_FALSE(aTop.bPasted);
    EXPECT_TRUE(aTop.aBitmap.IsEqual(Picture()));
}

TEST_F(DragDropTest, DroppedFilesAreItems)
{
    aTop.nFormat = FORMAT_FILE;
    ASSERT_TRUE(DeliverDrop(aTop, Point(5, 5),
                            Offer(EXCHANGE_TYPE_URI_LIST, "# from a file manager\r\nfile:///tmp/one.gif\r\n"
                                                          "http://example.invalid/two.gif\r\n"
                                                          "file://localhost/tmp/a%20b%3B%24(x).pcx\r\n")));
    // The comment line and the http line are not counted, so the items are numbered over local
    // files only.
    EXPECT_EQ(aTop.nItems, 2);
    EXPECT_EQ(aTop.aFiles, (std::vector<std::string> { "/tmp/one.gif", "/tmp/a b;$(x).pcx" }));
    EXPECT_FALSE(aTop.bPasted);

    // A list without a local file offers no file.
    EXPECT_FALSE(DeliverDrop(aTop, Point(5, 5), Offer(EXCHANGE_TYPE_URI_LIST, "http://example.invalid/x\n")));
    EXPECT_EQ(aTop.nDrops, 1);
}

// Each case is a list of one line. An unusable line is skipped without an error, so the result is
// an empty list. Escapes are decoded to raw bytes: %e4 stays a single byte and %2F becomes a
// slash. Shell characters are ordinary parts of a path, while a zero byte, a bad hex digit or a
// cut-off escape rejects the line.
TEST(UriListTest, OnlyLocalAbsolutePathsAreTaken)
{
    const struct
    {
        const char* pLine;
        const char* pPath;   // null: skipped
    } aCases[] = {
        { "file:///tmp/x.gif", "/tmp/x.gif" },
        { "FILE:///tmp/x.gif", "/tmp/x.gif" },
        { "file:/tmp/x.gif", "/tmp/x.gif" },
        { "file://localhost/tmp/x.gif", "/tmp/x.gif" },
        { "file:///tmp/%41%e4%2F.gif", "/tmp/A\xe4/.gif" },
        { "file:///tmp/`rm -rf ~`|x", "/tmp/`rm -rf ~`|x" },
        { "file://otherhost/tmp/x.gif", nullptr },
        { "file://localhost", nullptr },
        { "file:tmp/x.gif", nullptr },
        { "file:", nullptr },
        { "ftp://host/x.gif", nullptr },
        { "/tmp/x.gif", nullptr },
        { "file:///tmp/%00x", nullptr },
        { "file:///tmp/%zzx", nullptr },
        { "file:///tmp/x%4", nullptr },
        { "# file:///tmp/x.gif", nullptr },
    };
    for (const auto& rCase : aCases)
    {
        SCOPED_TRACE(rCase.pLine);
        std::string aList = std::string(rCase.pLine) + "\r\n";
        std::vector<std::string> aPaths = ParseUriList(reinterpret_cast<const uint8_t*>(aList.data()), aList.size());
        if (rCase.pPath)
            EXPECT_EQ(aPaths, std::vector<std::string> { rCase.pPath });
        else
            EXPECT_TRUE(aPaths.empty());
    }

    // The path would be 5001 characters long. It is dropped as a whole, not shortened to some
    // other file's name.
    std::string aLong = "file:///" + std::string(5000, 'a');
    EXPECT_TRUE(ParseUriList(reinterpret_cast<const uint8_t*>(aLong.data()), aLong.size()).empty());
    std::string aMany;
    // Ten lines more than the limit: the first DROP_MAX_FILES paths are kept and the rest ignored,
    // so the last one kept has the index DROP_MAX_FILES - 1.
    for (int i = 0; i < DROP_MAX_FILES + 10; ++i)
        aMany += "file:///f" + std::to_string(i) + "\n";
    std::vector<std::string> aPaths = ParseUriList(reinterpret_cast<const uint8_t*>(aMany.data()), aMany.size());
    // Has to be fatal, since back() on an empty vector is undefined.
    ASSERT_EQ(aPaths.size(), size_t(DROP_MAX_FILES));
    EXPECT_EQ(aPaths.back(), "/f" + std::to_string(DROP_MAX_FILES - 1));
    // The last line needs no line end.
    const char aBare[] = "file:///a";
    EXPECT_EQ(ParseUriList(reinterpret_cast<const uint8_t*>(aBare), 9), std::vector<std::string> { "/a" });
}

} // namespace
