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
#include <qel/pngio.hxx>
#include <qel/status.hxx>
#include <yab/yabdoc.hxx>

namespace
{
Bitmap Picture(uint32_t nShade)
{
    Bitmap aBmp(Size(9, 6), 24);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            aBmp.SetPixelValue(x, y, nShade + x * 0x110000 + y * 0x000022);
    return aBmp;
}

std::shared_ptr<MemoryDataOffer> MakeOffer(bool bBitmap, bool bMetaFile, const std::string& rFiles, const Bitmap& rBmp)
{
    auto p = std::make_shared<MemoryDataOffer>();
    if (bBitmap)
    {
        std::vector<uint8_t> aPng;
        EXPECT_TRUE(WritePNG(rBmp, aPng));
        p->Add(EXCHANGE_TYPE_PNG, aPng);
    }
    if (bMetaFile)
        p->Add(EXCHANGE_TYPE_GDIMETAFILE, { 'n', 'o', 't', ' ', 'a', ' ', 'm', 'e', 't', 'a', 'f', 'i', 'l', 'e' });
    if (!rFiles.empty())
        p->Add(EXCHANGE_TYPE_URI_LIST, std::vector<uint8_t>(rFiles.begin(), rFiles.end()));
    return p;
}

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
    struct Case
    {
        const char* pWhat;
        bool bWithDocument;
        bool bBitmap;
        bool bMetaFile;
        std::string aFiles;
        bool bQuery;
        bool bTaken;
        bool bPictureReplaced;
        uint16_t nDocumentsAfter;
    };
    const std::string aUri = "file://" + Gif() + "\r\n";
    const std::vector<Case> aCases = {
        { "bitmap", true, true, false, "", true, true, true, 1 },
        { "bitmap and metafile: the bitmap", true, true, true, "", true, true, true, 1 },
        { "metafile that cannot be read", true, false, true, "", true, false, false, 1 },
        { "file list: opened by the framework window", true, false, false, aUri, true, true, false, 2 },
        { "file list without a document", false, false, false, aUri, true, true, false, 1 },
        { "bitmap without a document", false, true, false, "", true, false, false, 0 },
        { "a list of no local file", true, false, false, "http://example.invalid/a.gif\r\n", true, false, false, 1 },
        { "text only", true, false, false, "", false, false, false, 1 },
    };
    for (const Case& r : aCases)
    {
        std::vector<std::string> aArgs;
        if (r.bWithDocument)
            aArgs.push_back(Gif());
        RunVimage3(aArgs, [&] {
            Window* pWindow = aYabApp.GetAppWindow();
            const Bitmap aDropped = Picture(0x102030);
            auto pOffer = MakeOffer(r.bBitmap, r.bMetaFile, r.aFiles, aDropped);
            if (!r.bBitmap && !r.bMetaFile && r.aFiles.empty())
                pOffer->Add("text/plain", { 'h', 'i' });
            const Bitmap aBefore = Active() ? Active()->GetGraphic().GetBitmap() : Bitmap();
            const size_t nRun = aYabApp.GetDispatcher()->GetExecuted().size();
            EXPECT_EQ(DeliverDrop(*pWindow, Point(200, 200), pOffer), r.bTaken) << r.pWhat;
            aYabApp.Reschedule();
            EXPECT_EQ(aYabApp.GetDocumentCount(), r.nDocumentsAfter) << r.pWhat;
            if (r.bBitmap || r.bMetaFile)
            {
                ASSERT_GT(aYabApp.GetDispatcher()->GetExecuted().size(), nRun) << r.pWhat;
                EXPECT_EQ(aYabApp.GetDispatcher()->GetExecuted().back(), MIB_SID_ACTIVATEDOC) << r.pWhat;
            }
            if (r.bWithDocument && aYabApp.GetDocumentCount() == 1)
            {
                const Bitmap& rNow = aYabApp.GetDocument(0) == Active() ? Active()->GetGraphic().GetBitmap() : aBefore;
                EXPECT_EQ(rNow.IsEqual(aDropped), r.bPictureReplaced) << r.pWhat;
                EXPECT_EQ(rNow.IsEqual(aBefore), !r.bPictureReplaced) << r.pWhat;
            }
            (void)r.bQuery;
        });
    }
}

TEST(Vimage3Paste, TheClipboardsBitmapReplacesThePicture)
{
    RunVimage3({ Gif() }, [&] {
        Clipboard::Clear();
        EXPECT_EQ(aYabApp.GetDispatcher()->QueryState(5712), MibItemState::Disabled);
        const Bitmap aPasted = Picture(0x405060);
        ASSERT_TRUE(Clipboard::CopyBitmap(aPasted));
        EXPECT_NE(aYabApp.GetDispatcher()->QueryState(5712), MibItemState::Disabled);
        ASSERT_TRUE(aYabApp.GetDispatcher()->Execute(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr));
        ASSERT_NE(Active(), nullptr);
        EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aPasted));
        EXPECT_TRUE(Active()->IsModified());
        aYabApp.UpdateState();
        EXPECT_EQ(aYabApp.GetStatusBar()->GetItemText(30093), String("*"));
        EXPECT_EQ(aYabApp.GetStatusBar()->GetItemText(30082), String(" 9 x 6 Pixel"));

        // Through the Edit menu as the user chooses it: the item is on while the clipboard
        // holds a bitmap, and the paste runs once the loop runs again.
        const Bitmap aSecond = Picture(0x001122);
        ASSERT_TRUE(Clipboard::CopyBitmap(aSecond));
        bool bItemOn = false;
        MenuScript::OnPopup([&bItemOn](PopupMenu& rMenu, Window*, const Point&) -> uint16_t {
            bItemOn = rMenu.IsItemEnabled(5712);
            return 5712;
        });
        MibApplicationWindow* pWindow = aYabApp.GetMibAppWindow();
        pWindow->GetEditMenu().Click();
        MenuScript::Clear();
        EXPECT_TRUE(bItemOn);
        aYabApp.Reschedule();
        EXPECT_TRUE(Active()->GetGraphic().GetBitmap().IsEqual(aSecond));
        Clipboard::Clear();
    });
}
