// Drops on the main window and the clipboard's paste, through the real application object:
// what each offered format does, by table.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "yabapp.hxx"

#include <memory>
#include <mib/appwin.hxx>
#include <qel/clipboard.hxx>
#include <qel/menu.hxx>
#include <qel/displaybackend.hxx>
#include <qel/dragdrop.hxx>
#include <qel/exchange.hxx>
#include <qel/metafile.hxx>
#include <qel/pngio.hxx>
#include <qel/status.hxx>
#include <qel/virdev.hxx>
#include <yab/yabdoc.hxx>

namespace
{
// Each pixel gets its own value, so a shifted, mirrored or scaled result does not compare equal.
// With shade 0x102030 the last pixel (8, 5) is 0x102030 + 0x880000 + 0xAA = 0x9820DA. Tests use
// different shades to tell which source a picture came from.
Bitmap Picture(uint32_t nShade)
{
    Bitmap aBmp(Size(9, 6), 24);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            aBmp.SetPixelValue(x, y, nShade + x * 0x110000 + y * 0x000022);
    return aBmp;
}

// What the offer holds as a metafile: no such format, one that draws the picture, bytes that are
// no metafile, or a valid metafile without any drawing in it.
enum class MetaFileOffered
{
    None,
    Drawn,
    Unreadable,
    NothingDrawn,
};

// A metafile that draws rBmp over the whole of its picture, or one that draws nothing.
GDIMetaFile MetaFileOf(const Bitmap* pBmp)
{
    VirtualDevice aDevice;
    // The device has the same 9 x 6 size as Picture, so the drawn bitmap can come back pixel for
    // pixel and be compared with IsEqual.
    EXPECT_TRUE(aDevice.SetOutputSizePixel(Size(9, 6)));
    GDIMetaFile aMtf;
    aMtf.Record(aDevice);
    // Only what is drawn between Record and Stop ends up in the metafile; skipping the drawing
    // gives the valid but empty one.
    if (pBmp)
        aDevice.DrawBitmap(Point(0, 0), *pBmp);
    aMtf.Stop();
    return aMtf;
}

// The bitmap matters only for Drawn. Unreadable gives plain text bytes, so reading must fail,
// while NothingDrawn is written properly and fails only later, for want of a picture.
std::vector<uint8_t> MetaFileBytes(MetaFileOffered eMtf, const Bitmap& rBmp)
{
    std::vector<uint8_t> aData;
    if (eMtf == MetaFileOffered::Unreadable)
        aData = { 'n', 'o', 't', ' ', 'a', ' ', 'm', 'e', 't', 'a', 'f', 'i', 'l', 'e' };
    else
        EXPECT_TRUE(MetaFileOf(eMtf == MetaFileOffered::Drawn ? &rBmp : nullptr).Write(aData));
    return aData;
}

// Adds only the formats asked for, so with no bitmap, no metafile and an empty file list the offer
// is empty. The bitmap and the metafile take separate pictures, so a test can see which one was
// used.
std::shared_ptr<MemoryDataOffer> MakeOffer(bool bBitmap, MetaFileOffered eMtf, const std::string& rFiles,
                                           const Bitmap& rBmp, const Bitmap& rMtfBmp)
{
    auto p = std::make_shared<MemoryDataOffer>();
    if (bBitmap)
    {
        std::vector<uint8_t> aPng;
        // PNG keeps the pixels exactly, so the bitmap that arrives can be compared with the one
        // offered.
        EXPECT_TRUE(WritePNG(rBmp, aPng));
        p->Add(EXCHANGE_TYPE_PNG, aPng);
    }
    if (eMtf != MetaFileOffered::None)
        p->Add(EXCHANGE_TYPE_GDIMETAFILE, MetaFileBytes(eMtf, rMtfBmp));
    if (!rFiles.empty())
        p->Add(EXCHANGE_TYPE_URI_LIST, std::vector<uint8_t>(rFiles.begin(), rFiles.end()));
    return p;
}

// Null when no document is open or the active one is of another type.
YabDrawDocShell* Active()
{
    return dynamic_cast<YabDrawDocShell*>(aYabApp.GetActiveObjectShell());
}

std::string Gif()
{
    return SourceDir() + "/imagein/gif/tests/data/photo.gif";
}
}

TEST(Vimage3Drop, OfferedFormatsByTable)
{
    // What the picture of the open document must be after the drop: unchanged, the offered bitmap,
    // or the one drawn by the metafile.
    enum class Result
    {
        Kept,
        Bitmap,
        MetaFile,
    };
    struct Case
    {
        const char* pWhat;
        bool bWithDocument;
        bool bBitmap;
        MetaFileOffered eMtf;
        std::string aFiles;
        bool bTaken;
        Result eResult;
        uint16_t nDocumentsAfter;
    };
    using M = MetaFileOffered;
    // Lines of a URI list end with a carriage return and a line feed.
    const std::string aUri = "file://" + Gif() + "\r\n";
    // A file list opens a document of its own and leaves the picture alone: with one document open
    // there are 2 afterwards, with none there is 1. Pictures need an open document to go into, so
    // without one the drop is refused and the count stays 0.
    const std::vector<Case> aCases = {
        { "bitmap", true, true, M::None, "", true, Result::Bitmap, 1 },
        { "metafile: drawn into a bitmap", true, false, M::Drawn, "", true, Result::MetaFile, 1 },
        { "bitmap and metafile: the bitmap", true, true, M::Drawn, "", true, Result::Bitmap, 1 },
        { "metafile that cannot be read", true, false, M::Unreadable, "", false, Result::Kept, 1 },
        { "metafile that draws nothing", true, false, M::NothingDrawn, "", false, Result::Kept, 1 },
        { "file list: opened by the framework window", true, false, M::None, aUri, true, Result::Kept, 2 },
        { "file list without a document", false, false, M::None, aUri, true, Result::Kept, 1 },
        { "bitmap without a document", false, true, M::None, "", false, Result::Kept, 0 },
        { "metafile without a document", false, false, M::Drawn, "", false, Result::Kept, 0 },
        { "a list of no local file", true, false, M::None, "http://example.invalid/a.gif\r\n", false, Result::Kept, 1 },
        { "text only", true, false, M::None, "", false, Result::Kept, 1 },
    };
    for (const Case& r : aCases)
    {
        std::vector<std::string> aArgs;
        if (r.bWithDocument)
            aArgs.push_back(Gif());
        RunVimage3(aArgs, [&] {
            Window* pWindow = aYabApp.GetAppWindow();
            const Bitmap aDropped = Picture(0x102030);
            const Bitmap aDrawn = Picture(0x304050);
            auto pOffer = MakeOffer(r.bBitmap, r.eMtf, r.aFiles, aDropped, aDrawn);
            const bool bPicture = r.bBitmap || r.eMtf != M::None;
            // The "text only" row would otherwise offer nothing at all; this gives it a format
            // that the window does not take.
            if (!bPicture && r.aFiles.empty())
                pOffer->Add("text/plain", { 'h', 'i' });
            const Bitmap aBefore = Active() ? Active()->GetGraphic().GetBitmap() : Bitmap();
            // Remembered so that the slot check below sees what this drop ran and not what
            // start-up ran.
            const size_t nRun = aYabApp.GetDispatcher()->GetExecuted().size();
            EXPECT_EQ(DeliverDrop(*pWindow, Point(200, 200), pOffer), r.bTaken) << r.pWhat;
            // Lets the loop run once before the results are checked, so that work the drop left
            // for it is included.
            aYabApp.Reschedule();
            EXPECT_EQ(aYabApp.GetDocumentCount(), r.nDocumentsAfter) << r.pWhat;
            // A dropped picture runs this slot even when it is then refused, for example with no
            // document or with an unreadable metafile.
            if (bPicture)
            {
                ASSERT_GT(aYabApp.GetDispatcher()->GetExecuted().size(), nRun) << r.pWhat;
                EXPECT_EQ(aYabApp.GetDispatcher()->GetExecuted().back(), MIB_SID_ACTIVATEDOC) << r.pWhat;
            }
            // After a file list there are two documents, so the pixels are compared only while the
            // original one is still alone.
            if (r.bWithDocument && aYabApp.GetDocumentCount() == 1)
            {
                const Bitmap& rNow = aYabApp.GetDocument(0) == Active() ? Active()->GetGraphic().GetBitmap() : aBefore;
                // The three lines together allow just one outcome. For Result::Bitmap the picture
                // must equal the dropped one and differ from both the drawn one and the one
                // before.
                EXPECT_EQ(rNow.IsEqual(aDropped), r.eResult == Result::Bitmap) << r.pWhat;
                EXPECT_EQ(rNow.IsEqual(aDrawn), r.eResult == Result::MetaFile) << r.pWhat;
                EXPECT_EQ(rNow.IsEqual(aBefore), r.eResult == Result::Kept) << r.pWhat;
            }
        });
    }
}

TEST(Vimage3Paste, TheClipboardsBitmapReplacesThePicture)
{
    RunVimage3({ Gif() }, [&] {
        // The clipboard may hold something from before this run, so it is emptied to get the
        // disabled state for certain.
        Clipboard::Clear();
        EXPECT_EQ(aYabApp.GetDispatcher()->QueryState(5712), MibItemState::Disabled);
        const Bitmap aPasted = Picture(0x405060);
        ASSERT_TRUE(Clipboard::CopyBitmap(aPasted));
        EXPECT_NE(aYabApp.GetDispatcher()->QueryState(5712), MibItemState::Disabled);
        // Goes through the dispatcher, which works here because the bitmap has enabled the slot.
        ASSERT_TRUE(aYabApp.GetDispatcher()->Execute(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr));
        ASSERT_NE(Active(), nullptr);
        EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aPasted));
        EXPECT_TRUE(Active()->IsModified());
        aYabApp.UpdateState();
        EXPECT_EQ(aYabApp.GetStatusBar()->GetItemText(30093), String("*"));
        // The size field follows the new picture, 9 x 6, and no longer that of the opened file.
        EXPECT_EQ(aYabApp.GetStatusBar()->GetItemText(30082), String(" 9 x 6 Pixel"));

        // Through the Edit menu as the user chooses it: the item is on while the clipboard
        // holds a bitmap, and the paste runs once the loop runs again.
        const Bitmap aSecond = Picture(0x001122);
        ASSERT_TRUE(Clipboard::CopyBitmap(aSecond));
        bool bItemOn = false;
        // The script stands in for the user: when the menu pops up it notes whether the paste item
        // is enabled and answers with its id as the choice.
        MenuScript::OnPopup([&bItemOn](PopupMenu& rMenu, Window*, const Point&) -> uint16_t {
            bItemOn = rMenu.IsItemEnabled(5712);
            return 5712;
        });
        MibApplicationWindow* pWindow = aYabApp.GetMibAppWindow();
        pWindow->GetEditMenu().Click();
        // The script holds a reference to the local bItemOn, so it must be gone before this body
        // ends.
        MenuScript::Clear();
        EXPECT_TRUE(bItemOn);
        // Choosing the item only queues the paste; without this turn of the loop the old picture
        // would still be there.
        aYabApp.Reschedule();
        EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aSecond));
        Clipboard::Clear();
    });
}

TEST(Vimage3Paste, AMetaFileAloneIsPastedAsABitmapThoughTheSlotStaysOff)
{
    RunVimage3({ Gif() }, [&] {
        const Bitmap aDrawn = Picture(0x506070);
        ASSERT_TRUE(Clipboard::CopyGDIMetaFile(MetaFileOf(&aDrawn)));
        // The slot's state depends on a bitmap being on the clipboard, and a metafile alone does
        // not count. The paste handler does accept it, so the request is given to the handler
        // directly.
        EXPECT_EQ(aYabApp.GetDispatcher()->QueryState(5712), MibItemState::Disabled);
        MibRequest aReq(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr);
        aYabApp.ExecAppSlot(aReq);
        ASSERT_NE(Active(), nullptr);
        EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aDrawn));
        EXPECT_TRUE(Active()->IsModified());

        // With a bitmap beside it, the bitmap is pasted.
        const Bitmap aBitmap = Picture(0x010203);
        // Both formats have to be in one offer, so it is built by hand and given to the display
        // backend. The metafile draws another shade, so pasting the wrong format would show.
        auto pOffer = std::make_shared<MemoryDataOffer>();
        std::vector<uint8_t> aPng;
        ASSERT_TRUE(WritePNG(aBitmap, aPng));
        pOffer->Add(EXCHANGE_TYPE_PNG, aPng);
        pOffer->Add(EXCHANGE_TYPE_GDIMETAFILE, MetaFileBytes(MetaFileOffered::Drawn, Picture(0x0A0B0C)));
        GetDisplayBackend()->SetClipboard(pOffer);
        EXPECT_NE(aYabApp.GetDispatcher()->QueryState(5712), MibItemState::Disabled);
        aYabApp.ExecAppSlot(aReq);
        EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aBitmap));
        Clipboard::Clear();
    });
}

TEST(Vimage3Paste, AMetaFileThatGivesNoPictureLeavesTheDocumentAlone)
{
    // The two cases fail at different points, one on reading the metafile and the other on finding
    // nothing drawn, and both must end with the document untouched.
    for (MetaFileOffered eMtf : { MetaFileOffered::Unreadable, MetaFileOffered::NothingDrawn })
    {
        RunVimage3({ Gif() }, [&] {
            auto pOffer = std::make_shared<MemoryDataOffer>();
            pOffer->Add(EXCHANGE_TYPE_GDIMETAFILE, MetaFileBytes(eMtf, Picture(0x102030)));
            GetDisplayBackend()->SetClipboard(pOffer);
            ASSERT_NE(Active(), nullptr);
            // A copy of the picture taken before the paste, since the document's own bitmap is
            // what the paste might replace.
            const Bitmap aBefore = Active()->GetGraphic().GetBitmap();
            MibRequest aReq(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr);
            aYabApp.ExecAppSlot(aReq);
            // The last slot run is the activation, so the handler got that far and then ran no
            // further slot.
            EXPECT_EQ(aYabApp.GetDispatcher()->GetExecuted().back(), MIB_SID_ACTIVATEDOC);
            EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aBefore));
            // The modified state is checked as well: an attempt that changes no pixel must not
            // mark the document as changed either.
            EXPECT_FALSE(Active()->IsModified());
            Clipboard::Clear();
        });
    }
}
