// The program run headless through its application object: start-up, the status bar, the
// slots, a picture opened from the command line, saved as a native file and opened again.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "moddata.hxx"
#include "yabapp.hxx"
#include "yabdll.hxx"

#include <filesystem>
#include <mib/appwin.hxx>
#include <pom/grfilter.hxx>
#include <qel/graphic.hxx>
#include <qel/status.hxx>
#include <tulk/datetime.hxx>
#include <yab/yabdoc.hxx>

namespace
{
std::string Sample(const char* pFolder, const char* pName)
{
    return SourceDir() + "/imagein/" + pFolder + "/tests/data/" + pName;
}

// Null when the document at that position is of another type.
YabDrawDocShell* Doc(uint16_t n)
{
    return dynamic_cast<YabDrawDocShell*>(aYabApp.GetDocument(n));
}

// Asks the dispatcher, so the answer is the state that a menu or toolbar would see for the slot.
MibItemState State(uint16_t nSlot)
{
    return aYabApp.GetDispatcher()->QueryState(nSlot);
}
}

TEST(Vimage3, StartsWithTheStatusFieldsAndSlotsOfThePart)
{
    // The checks sit in a body that is called from the program's loop. If the loop never got that
    // far they would be skipped without a failure, so the flag is checked after the run.
    bool bRan = false;
    RunVimage3({}, [&] {
        bRan = true;
        EXPECT_EQ(aYabApp.GetAppName(), String("vimage3"));
        EXPECT_EQ(aYabApp.GetName(), String("VelkImage"));
        StatusBar* pBar = aYabApp.GetStatusBar();
        ASSERT_NE(pBar, nullptr);
        // The order matters as well: the loop below compares each id with the item at the same
        // position.
        const uint16_t aIds[] = { 30082, 30085, 30083, 30084, 10000, 30093, 5311, 5312 };
        ASSERT_EQ(pBar->GetItemCount(), 8);
        for (uint16_t n = 0; n < 8; ++n)
        {
            EXPECT_EQ(pBar->GetItemId(n), aIds[n]);
            EXPECT_EQ(pBar->GetItemBits(aIds[n]), 10);
            EXPECT_EQ(pBar->GetItemOffset(aIds[n]), 5);
        }
        // Expected widths are measured with the bar's own text measurement, so the checks hold for
        // whatever font it uses.
        auto Width = [pBar](const char* p) { return uint32_t(pBar->GetTextSize(String(p)).Width()); };
        EXPECT_EQ(pBar->GetItemWidth(30082), Width(" 00000 x 00000 Pixel"));
        EXPECT_EQ(pBar->GetItemWidth(30085), pBar->GetItemWidth(30082));
        EXPECT_EQ(pBar->GetItemWidth(30083), Width(" 00 Bit"));
        EXPECT_EQ(pBar->GetItemWidth(30084), Width(" 00000 KB"));
        EXPECT_EQ(pBar->GetItemWidth(10000), Width("9999%"));
        EXPECT_EQ(pBar->GetItemWidth(30093), Width(" * "));
        // For these two fields only a lower bound is checked: they must be wider than the two
        // colons alone.
        EXPECT_GT(pBar->GetItemWidth(5311), Width("::"));
        EXPECT_GT(pBar->GetItemWidth(5312), Width("::"));

        // The interface: 26 with its eight slots in a ring, the framework's as its parent.
        const MibInterface* pIface = aYabApp.GetInterface();
        ASSERT_NE(pIface, nullptr);
        EXPECT_EQ(pIface->GetId(), 26);
        EXPECT_EQ(pIface->GetParent(), MibApplication::GetStaticInterface());
        EXPECT_EQ(pIface->GetSlotCount(), 8);
        // Eight steps along pNextSlot from the first slot must lead back to it.
        const MibSlot* pSlot = pIface->GetSlotByPos(0);
        for (int n = 0; n < 8; ++n)
            pSlot = pSlot->pNextSlot;
        EXPECT_EQ(pSlot, pIface->GetSlotByPos(0));
        const MibSlot* pConfigure = pIface->GetSlot(5926);
        ASSERT_NE(pConfigure, nullptr);
        // The slot is declared with its argument but runs the framework's empty stub, which fits
        // its state being always disabled.
        EXPECT_EQ(pConfigure->fnExec, &MibShell::EmptyExecStub);
        ASSERT_EQ(pConfigure->nArgDefCount, 1);
        EXPECT_STREQ(pConfigure->pFirstArgDef->pName, "FileName");
        EXPECT_EQ(pConfigure->pFirstArgDef->nSlotId, 5927);
        QelGlobalName aId;
        // The expected id is parsed from its text form, so the test does not depend on how the
        // interface spells its own numbers.
        aId.MakeId(String("5DEC46A1-2BE1-101C-A2E4-00001B4C5CE7"));
        EXPECT_TRUE(aYabApp.GetInterfaceClassId() == aId);

        // With nothing on the clipboard ".Paste" is off; ".ConfigureEvent" always is.
        EXPECT_EQ(State(5712), MibItemState::Disabled);
        EXPECT_EQ(State(5926), MibItemState::Disabled);
        EXPECT_NE(State(5820), MibItemState::Disabled);
        EXPECT_NE(State(10331), MibItemState::Disabled);

        // The core is loaded and filled the module data's cell with its resources.
        EXPECT_TRUE(LoadYabLibrary());
        ASSERT_NE(YabModuleData::Get(), nullptr);
        // The cell itself belongs to the module data, so two steps are checked: first that the
        // data exists, then that the cell it points to has been filled.
        EXPECT_NE(*YabModuleData::Get()->ppResMgrCell, nullptr);
        EXPECT_NE(YabDrawDocShell::ClassFactory(), nullptr);
        EXPECT_TRUE(YabDrawDocShell::ClassFactory()->IsRegistered());
    });
    EXPECT_TRUE(bRan);
    // After Main: the module data is gone and nothing reaches it.
    EXPECT_EQ(*aYabApp.GetAppData(24), nullptr);
    EXPECT_EQ(YabDrawDocShell::ClassFactory(), nullptr);
}

TEST(Vimage3, OpensTheCommandLinePicturesAndShowsTheirStatus)
{
    struct Case
    {
        std::string aPath;
        const char* pSize;
        const char* pBits;
    };
    // A null size means that the size field is not checked for that picture. The other texts are
    // compared whole, including their leading blank.
    const std::vector<Case> aCases = { { Sample("gif", "photo.gif"), " 61 x 37 Pixel", " 8 Bit" },
                                       { Sample("pcx", "photo24.pcx"), nullptr, " 24 Bit" },
                                       { Sample("xbm", "bits11.xbm"), " 37 x 11 Pixel", " 1 Bit" } };
    for (const Case& r : aCases)
    {
        // A sample that is not in the source tree is skipped and does not fail the test.
        if (!std::filesystem::exists(r.aPath))
            continue;
        // Each picture gets a program run of its own, so it is always document 0 and nothing of
        // the case before is left.
        RunVimage3({ r.aPath }, [&] {
            ASSERT_EQ(aYabApp.GetDocumentCount(), 1) << r.aPath;
            YabDrawDocShell* pDoc = Doc(0);
            ASSERT_NE(pDoc, nullptr);
            EXPECT_EQ(aYabApp.GetActiveObjectShell(), pDoc);
            Graphic aExpected;
            // The expected pixels come from importing the same file directly through the graphic
            // filter, so the test compares the document with the filter and does not judge the
            // filter itself.
            ASSERT_EQ(GetGrfFilter().ImportGraphic(aExpected, String(r.aPath.c_str())), GRFILTER_OK);
            EXPECT_TRUE(pDoc->GetGraphic().GetBitmap().IsEqual(aExpected.GetBitmap()));
            EXPECT_FALSE(pDoc->IsModified());
            // Brings the status fields up to date before their texts are read.
            aYabApp.UpdateState();
            StatusBar* pBar = aYabApp.GetStatusBar();
            if (r.pSize)
            {
                EXPECT_EQ(pBar->GetItemText(30082), String(r.pSize));
            }
            EXPECT_EQ(pBar->GetItemText(30083), String(r.pBits));
            EXPECT_EQ(pBar->GetItemText(10000), String("100%"));
            // The field is empty for an unmodified document; after a paste it shows "*".
            EXPECT_EQ(pBar->GetItemText(30093), String(""));
            // The title takes the file name without its folder, for example "VelkImage -
            // photo.gif".
            EXPECT_EQ(aYabApp.GetAppWindow()->GetText(),
                      String("VelkImage - ") + String(std::filesystem::path(r.aPath).filename().c_str()));
        });
    }
}

TEST(Vimage3, PasteWithAnEmptyClipboardLeavesThePictureAlone)
{
    RunVimage3({ Sample("gif", "photo.gif") }, [&] {
        YabDrawDocShell* pDoc = Doc(0);
        ASSERT_NE(pDoc, nullptr);
        const Bitmap aBefore = pDoc->GetGraphic().GetBitmap();
        // The list of executed slots may already hold entries from start-up, so the check below is
        // that it has grown, and only then is its last entry looked at.
        const size_t nRunBefore = aYabApp.GetDispatcher()->GetExecuted().size();
        // Slot 5712 is disabled while the clipboard is empty, so the request goes straight to the
        // application's handler to test what the handler itself does.
        MibRequest aReq(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr);
        aYabApp.ExecAppSlot(aReq);
        // Slot 5537 ran first; nothing was handed to the core.
        ASSERT_GT(aYabApp.GetDispatcher()->GetExecuted().size(), nRunBefore);
        EXPECT_EQ(aYabApp.GetDispatcher()->GetExecuted().back(), MIB_SID_ACTIVATEDOC);
        EXPECT_TRUE(pDoc->GetGraphic().GetBitmap().IsEqual(aBefore));
        EXPECT_FALSE(pDoc->IsModified());
    });
    // Without a document, paste runs 5537 and stops.
    RunVimage3({ "--no-such-file-is-opened-as-an-option" }, [&] {
        EXPECT_EQ(aYabApp.GetDocumentCount(), 0);
        MibRequest aReq(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr);
        aYabApp.ExecAppSlot(aReq);
        EXPECT_EQ(aYabApp.GetDispatcher()->GetExecuted().back(), MIB_SID_ACTIVATEDOC);
    });
}

TEST(Vimage3, SavedAsNativeFileAndOpenedAgainGivesTheSamePixels)
{
    ScratchDir aDir;
    const std::string aSaved = aDir.File("copy.yab");
    // All three pictures are saved under the same name, one after the other, each in its own run.
    for (const char* pName : { "photo.gif", "transparent.gif", "bits.gif" })
    {
        RunVimage3({ Sample("gif", pName) }, [&] {
            YabDrawDocShell* pDoc = Doc(0);
            ASSERT_NE(pDoc, nullptr);
            const MibFilter* pNative = YabDrawDocShell::ClassFactory()->GetFilter(String("VelkImage 3.0"));
            ASSERT_TRUE(aYabApp.SaveDocumentAs(*pDoc, String(aSaved.c_str()), *pNative));
            // Saving under a new format also changes the document's own filter to the native one.
            EXPECT_EQ(pDoc->GetFilter(), pNative);
            ASSERT_EQ(aYabApp.OpenDocument(String(aSaved.c_str())), ERRCODE_NONE);
            // The saved copy opens as a second document beside the first, so both can be compared
            // within one run.
            ASSERT_EQ(aYabApp.GetDocumentCount(), 2);
            YabDrawDocShell* pAgain = Doc(1);
            EXPECT_EQ(pAgain->GetFilter(), pNative);
            EXPECT_TRUE(pAgain->GetGraphic().GetBitmap().IsEqual(pDoc->GetGraphic().GetBitmap())) << pName;
            EXPECT_EQ(pAgain->GetGraphic().IsTransparent(), pDoc->GetGraphic().IsTransparent());
            // Masks are compared only for a transparent picture; the check before has already made
            // sure that both sides agree on that.
            if (pDoc->GetGraphic().IsTransparent())
            {
                EXPECT_TRUE(pAgain->GetGraphic().GetMask().IsEqual(pDoc->GetGraphic().GetMask()));
            }
        });
        // Removed so that the next picture is not saved over the file of this one.
        std::filesystem::remove(aSaved);
    }
}

TEST(Vimage3, FilesThatCannotBeOpenedAreReportedAndLoseNothing)
{
    ScratchDir aDir;
    const std::string aCut = aDir.File("cut.yab");
    // The length is given because the data contains zero bytes: without it the string would end
    // after five characters, at the first zero, instead of holding all 8.
    WriteFile(aCut, std::string("QSTG\x01\x00\x05\x00", 8));
    const std::string aText = aDir.File("notes.txt");
    WriteFile(aText, "just words");
    std::vector<std::string> aMessages;
    RunVimage3({ aDir.File("missing.gif"), aCut, aText }, [&] { EXPECT_EQ(aYabApp.GetDocumentCount(), 0); }, &aMessages);
    // The messages come in the order of the arguments, so index 0 is the missing file, 1 the cut
    // one and 2 the text. The assertion on the count must come first, since the lines below index
    // the list.
    ASSERT_EQ(aMessages.size(), 3u);
    EXPECT_NE(aMessages[0].find("does not exist"), std::string::npos) << aMessages[0];
    EXPECT_NE(aMessages[1].find("damaged"), std::string::npos) << aMessages[1];
    EXPECT_NE(aMessages[2].find("no format"), std::string::npos) << aMessages[2];
    // The failed attempt to open the damaged file must not have changed its length.
    EXPECT_EQ(std::filesystem::file_size(aCut), 8u);
}
