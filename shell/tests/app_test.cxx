// The program run headless through its application object: start-up, the status bar, the
// slots, a picture opened from the command line, saved as a native file and opened again.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "moddata.hxx"
#include "yabapp.hxx"
#include "yabdll.hxx"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <mib/appwin.hxx>
#include <pom/grfilter.hxx>
#include <qel/graphic.hxx>
#include <qel/menu.hxx>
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
        const size_t nRunBefore = aYabApp.GetDispatcher()->GetExecuted().size();
        MibRequest aReq(5712, 0, MIB_CALLMODE_SYNCHRON, nullptr);
        aYabApp.ExecAppSlot(aReq);
        // Slot 5537 ran first; nothing was handed to the core.
        ASSERT_GT(aYabApp.GetDispatcher()->GetExecuted().size(), nRunBefore);
        EXPECT_EQ(aYabApp.GetDispatcher()->GetExecuted().back(), MIB_SID_ACTIVATEDOC);
        EXPECT_TRUE(pDoc->GetGraphic().GetBitmap().IsEqual(aBefore));
        EXPECT_FALSE(pDoc->IsModified());
    });
    // Without a document, paste runs 5537 and stops.
    ScratchDir aDir;
    RunVimage3({ aDir.File("missing.gif") }, [&] {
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

// A GIF whose logical screen and only image are 65535 by 65535 pixels: within the format,
// far beyond the import limits.
std::string HugeGif()
{
    std::string aGif("GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00", 13);
    aGif += std::string(6, '\0');
    aGif += std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x4C\x01\x00\x3B", 16);
    return aGif;
}

TEST(Vimage3, FilesThatCannotBeOpenedAreReportedAndLoseNothing)
{
    ScratchDir aDir;
    const std::string aCut = aDir.File("cut.yab");
    WriteFile(aCut, std::string("QSTG\x01\x00\x05\x00", 8));
    WriteFile(aDir.File("notes.txt"), "just words");
    WriteFile(aDir.File("huge.gif"), HugeGif());
    WriteFile(aDir.File("damaged.gif"), std::string("GIF89a\x10\x00\x10\x00\x00\x00\x00\x2C\x00", 15));
    ASSERT_EQ(mkfifo(aDir.File("pipe.gif").c_str(), 0600), 0);
    std::filesystem::create_directory(aDir.File("folder.gif"));
    // Each message is the path and a whole sentence with the reason.
    const std::vector<std::pair<std::string, const char*>> aCases = {
        { "missing.gif", "could not be opened: The file does not exist." },
        { "cut.yab", "could not be opened: The data is damaged or of an unknown kind." },
        { "notes.txt", "could not be opened: The file is of no format this program reads." },
        { "huge.gif", "could not be opened: The picture is too large to be opened." },
        { "damaged.gif", "could not be opened: The data is damaged or of an unknown kind." },
        { "pipe.gif", "could not be opened: It is not a regular file, but a folder, a device or a pipe." },
        { "folder.gif", "could not be opened: It is not a regular file, but a folder, a device or a pipe." },
    };
    std::vector<std::string> aArgs;
    for (const auto& rCase : aCases)
        aArgs.push_back(aDir.File(rCase.first));
    std::vector<std::string> aMessages;
    RunVimage3(aArgs, [&] { EXPECT_EQ(aYabApp.GetDocumentCount(), 0); }, &aMessages);
    ASSERT_EQ(aMessages.size(), aCases.size());
    for (size_t n = 0; n < aCases.size(); ++n)
        EXPECT_EQ(aMessages[n], aDir.File(aCases[n].first) + " " + aCases[n].second);
    EXPECT_EQ(std::filesystem::file_size(aCut), 8u);
}

TEST(Vimage3, RefusesUnknownOptionsAndOpensFilesNamedLikeOptionsAfterTheEnd)
{
    bool bRan = false;
    RunVimage3({ "--bogus" }, [&] { bRan = true; });
    EXPECT_FALSE(bRan);
    EXPECT_EQ(aYabApp.GetExitCode(), 2);

    ScratchDir aDir;
    const std::string aPicture = Sample("gif", "photo.gif");
    std::filesystem::copy_file(aPicture, aDir.File("--bogus"));
    std::filesystem::copy_file(aPicture, aDir.File("-x"));
    const std::filesystem::path aOld = std::filesystem::current_path();
    std::filesystem::current_path(aDir.GetPath());
    std::vector<std::string> aMessages;
    RunVimage3({ "--", "--bogus", "-x" }, [&] {
        ASSERT_EQ(aYabApp.GetDocumentCount(), 2);
        EXPECT_EQ(Doc(0)->GetTitle(), String("--bogus"));
        EXPECT_EQ(Doc(1)->GetTitle(), String("-x"));
    }, &aMessages);
    std::filesystem::current_path(aOld);
    EXPECT_TRUE(aMessages.empty());
    EXPECT_EQ(aYabApp.GetExitCode(), 0);
}

TEST(Vimage3, WindowMenuBringsEachDocumentForwardAndExitNamesEveryModifiedOne)
{
    const std::vector<std::string> aFiles = { Sample("gif", "photo.gif"), Sample("xbm", "bits11.xbm"),
                                              Sample("gif", "bits.gif") };
    std::vector<std::string> aMessages;
    RunVimage3(aFiles, [&] {
        ASSERT_EQ(aYabApp.GetDocumentCount(), 3);
        EXPECT_EQ(aYabApp.GetActiveObjectShell(), Doc(2));
        MibWindowMenuButton& rMenu = aYabApp.GetMibAppWindow()->GetWindowMenu();
        aYabApp.UpdateState();
        EXPECT_TRUE(rMenu.IsEnabled());

        // Choosing the first, then the second, as the user does: the menu lists the three in
        // the order they were opened; the chosen frame shows, the others are hidden.
        for (uint16_t nChoice : { 1, 2 })
        {
            std::vector<String> aListed;
            MenuScript::OnPopup([&](PopupMenu& rPopup, Window*, const Point&) -> uint16_t {
                for (uint16_t n = 0; n < rPopup.GetItemCount(); ++n)
                    aListed.push_back(rPopup.GetItemText(rPopup.GetItemId(n)));
                return nChoice;
            });
            rMenu.Click();
            MenuScript::Clear();
            aYabApp.Reschedule();
            const std::vector<String> aExpected = { String("~1 photo.gif"), String("~2 bits11.xbm"),
                                                    String("~3 bits.gif") };
            EXPECT_EQ(aListed, aExpected);
            MibObjectShell* pChosen = Doc(uint16_t(nChoice - 1));
            EXPECT_EQ(aYabApp.GetActiveObjectShell(), pChosen);
            EXPECT_EQ(aYabApp.GetAppWindow()->GetText(), String("VelkImage - ") + pChosen->GetTitle());
            for (uint16_t n = 0; n < aYabApp.GetDocumentCount(); ++n)
            {
                MibObjectShell* pDoc = Doc(n);
                Window* pFrame = nullptr;
                for (uint16_t c = 0; c < aYabApp.GetMibAppWindow()->GetChildCount(); ++c)
                    if (auto* p = dynamic_cast<MibDocumentFrame*>(aYabApp.GetMibAppWindow()->GetChild(c)))
                        if (p->GetObjectShell() == pDoc)
                            pFrame = p;
                ASSERT_NE(pFrame, nullptr);
                EXPECT_EQ(pFrame->IsVisible(), pDoc == pChosen) << n;
            }
        }
        // Two modified, one of them hidden: leaving asks about both by name.
        Doc(0)->SetModified(true);
        Doc(2)->SetModified(true);
    }, &aMessages);
    ASSERT_EQ(aMessages.size(), 2u);
    std::sort(aMessages.begin(), aMessages.end());
    EXPECT_EQ(aMessages[0], "bits.gif has been modified. Save the changes?");
    EXPECT_EQ(aMessages[1], "photo.gif has been modified. Save the changes?");
}
