// The document file dialog: its options button by filter in import and export mode, and the
// framework's own filter handler reached through the replaced link with no caller.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "moddata.hxx"
#include "yabapp.hxx"
#include "yabfiledlg.hxx"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <pom/grfilter.hxx>
#include <qel/control.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <sstream>
#include <sys/stat.h>
#include <yab/yabdoc.hxx>

namespace
{
// The steps of a test depend on each other: SetUp provides the configuration folder and resources,
// Start names the filter configuration and registers the factory, and only then can Make run,
// because it dereferences the class factory, which is null while no module data exists.
class FileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings the options dialog stores land in the scratch folder instead of the user's own.
        // The 1 replaces a value already in the environment.
        setenv("VELK_CONFIG_DIR", aDir.GetPath().c_str(), 1);
        pResMgr.reset(ResMgr::CreateResMgr(String("yab312")));
        Resource::SetResManager(pResMgr.get());
    }
    void Start(const std::string& rConfig)
    {
        // An empty text selects the configuration delivered with the filter library; other text is
        // written to a scratch file and used in its place.
        if (rConfig.empty())
            SetGrfFilterConfig(GraphicFilter::GetLibraryFolder() + String("/grfilt312.cfg"));
        else
        {
            WriteFile(aDir.File("grfilt.cfg"), rConfig);
            SetGrfFilterConfig(String(aDir.File("grfilt.cfg").c_str()));
        }
        // The configuration is named before this point because registration reads it to build the
        // filter list. The module data comes first, as it brings the factory the filters go into.
        pData = std::make_unique<YabModuleData>();
        RegisterYabFactory(1);
    }
    void TearDown() override
    {
        // The scripted handlers are dropped first so that none answers a dialog of a later test.
        // The resource manager is only unhooked here; the object itself lives until the fixture's
        // members are destroyed.
        DialogScript::Clear();
        pData.reset();
        SetGrfFilterConfig(String());
        Resource::SetResManager(nullptr);
    }
    // The caller owns the dialog. A dialog of another class gives null, so tests check the pointer
    // before using it.
    std::unique_ptr<YabFileDialog> Make(uint32_t nBits)
    {
        MibFileDialog* p = aYabApp.CreateDocFileDialog(nBits, *YabDrawDocShell::ClassFactory());
        return std::unique_ptr<YabFileDialog>(dynamic_cast<YabFileDialog*>(p));
    }
    static void ChooseFilter(MibFileDialog& rDialog, const char* pName)
    {
        // SelectEntry changes the selection, and Select then runs the list's handler as a user's
        // choice would. The ASSERT leaves only this helper: an unknown name is reported and Select
        // is skipped, but the calling test goes on.
        ListBox& rList = rDialog.GetFilterList();
        rList.SelectEntry(String(pName));
        ASSERT_EQ(rList.GetSelectEntry(), String(pName));
        rList.Select();
    }

    ScratchDir aDir;
    std::unique_ptr<ResMgr> pResMgr;
    std::unique_ptr<YabModuleData> pData;
};
}

TEST_F(FileDialog, ImportModeButtonFollowsTheFilterAndRunsThePhotoCDOptions)
{
    Start("");
    std::unique_ptr<YabFileDialog> pDialog = Make(0x1000);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->IsImportMode());
    // Import mode adds a bit of its own: 0x1000 becomes 0x4001000. In export mode the bits stay as
    // they were given.
    EXPECT_EQ(pDialog->GetBits(), 0x1000u | 0x4000000u);
    EXPECT_EQ(pDialog->GetCurFilter(), String("All formats"));
    EXPECT_FALSE(pDialog->GetOptionsButton().IsEnabled());

    ChooseFilter(*pDialog, "PCD - Photo CD");
    EXPECT_TRUE(pDialog->GetOptionsButton().IsEnabled());
    ChooseFilter(*pDialog, "GIF - Graphics Interchange Format");
    EXPECT_FALSE(pDialog->GetOptionsButton().IsEnabled());
    // Photo CD is chosen again because the GIF filter has just switched the button off, and a
    // click on it would then do nothing.
    ChooseFilter(*pDialog, "PCD - Photo CD");

    // The answer is registered before the click because the dialog is modal: Click returns only
    // once it has ended. The script takes the first radio button in child order, which stands for
    // BASE/16, and then OK, so the order of the children matters.
    DialogScript::OnDialog(32000, [](ModalDialog& r) {
        for (uint16_t i = 0; i < r.GetChildCount(); ++i)
            if (RadioButton* p = dynamic_cast<RadioButton*>(r.GetChild(i)))
            {
                p->Click();
                break;
            }
        for (uint16_t i = 0; i < r.GetChildCount(); ++i)
            if (OKButton* p = dynamic_cast<OKButton*>(r.GetChild(i)))
                p->Click();
    });
    pDialog->GetOptionsButton().Click();
    // The file is read back, not the dialog's state, so the test shows that the choice reached the
    // disk.
    std::ifstream aIn(GetGrfFilter().GetSettingsPath().GetStr());
    std::stringstream aSettings;
    aSettings << aIn.rdbuf();
    EXPECT_NE(aSettings.str().find("PCD-IMPORT-RESOLUTION=BASE/16"), std::string::npos) << aSettings.str();
}

TEST_F(FileDialog, ExportModeButtonStartsOnAndAClickWithoutOptionsDoesNothing)
{
    Start("[Graphics Filters - Import]\nGIF=GIF - Graphics Interchange Format,GIF,gif,gifread,\n"
          "[Graphics Filters - Export]\nGIF=GIF - Graphics Interchange Format,GIF,gif,gifwrite,,pix\n");
    std::unique_ptr<YabFileDialog> pDialog = Make(0x2000);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_FALSE(pDialog->IsImportMode());
    EXPECT_EQ(pDialog->GetBits(), 0x2000u);
    EXPECT_EQ(pDialog->GetCurFilter(), String("VelkImage 3.0"));
    EXPECT_TRUE(pDialog->GetOptionsButton().IsEnabled());

    int nDialogs = 0;
    // This handler accepts any modal dialog, so an unexpected one is counted and closed at once
    // instead of holding up the test.
    DialogScript::AddHandler([](ModalDialog&) { return true; }, [&nDialogs](ModalDialog& r) {
        ++nDialogs;
        r.EndDialog(0);
    });
    pDialog->GetOptionsButton().Click();
    EXPECT_EQ(nDialogs, 0);

    // The user's change of filter reaches the framework's handler through the replaced link,
    // with no caller: the name takes the new extension; the button follows the filter.
    pDialog->GetNameEdit().SetText(String("holiday.yab"));
    ChooseFilter(*pDialog, "GIF - Graphics Interchange Format");
    EXPECT_EQ(pDialog->GetNameEdit().GetText(), String("holiday.gif"));
    EXPECT_FALSE(pDialog->GetOptionsButton().IsEnabled());
    pDialog->GetOptionsButton().Click();   // disabled: a click by program still must do nothing
    EXPECT_EQ(nDialogs, 0);
}

TEST_F(FileDialog, OpensTheChosenFileWithItsPathInTheItemSet)
{
    Start("");
    const std::string aData = SourceDir() + "/imagein/gif/tests/data";
    std::unique_ptr<YabFileDialog> pDialog = Make(0x1000);
    pDialog->SetFolder(DirEntry(String(aData.c_str())));
    ChooseFilter(*pDialog, "GIF - Graphics Interchange Format");
    ListBox& rFiles = pDialog->GetFileList();
    ASSERT_NE(rFiles.GetEntryPos(String("photo.gif")), LISTBOX_ENTRY_NOTFOUND);
    // The last four characters are compared: photo.gif has 9, so Copy(5) gives ".gif".
    for (uint16_t n = 0; n < rFiles.GetEntryCount(); ++n)
        EXPECT_EQ(rFiles.GetEntry(n).Copy(rFiles.GetEntry(n).Len() - 4), String(".gif"));
    // The script runs inside Execute below, so it has to be in place first. OK after the selection
    // makes Execute return 1.
    DialogScript::OnDialogOf<YabFileDialog>([](YabFileDialog& r) {
        ListBox& rList = r.GetFileList();
        rList.SelectEntry(String("photo.gif"));
        rList.Select();
        r.GetOKButton().Click();
    });
    ASSERT_EQ(pDialog->Execute(), 1);
    EXPECT_EQ(pDialog->GetPath(), String((aData + "/photo.gif").c_str()));
    // The cast gives null both for an absent item and for one of another type, so one check covers
    // the two.
    const MibStringItem* pName = dynamic_cast<const MibStringItem*>(pDialog->GetItemSet().GetItem(5590));
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->GetValue(), pDialog->GetPath());
}

TEST_F(FileDialog, ANameThatIsNoFileToOpenIsRefusedWithTheReason)
{
    Start("");
    ASSERT_EQ(mkfifo(aDir.File("pipe.gif").c_str(), 0600), 0);
    std::unique_ptr<YabFileDialog> pDialog = Make(0x1000);
    pDialog->SetFolder(DirEntry(String(aDir.GetPath().c_str())));
    DialogScript::OnMessBox([](MessBox&) { return RET_OK; });
    DialogScript::OnDialogOf<YabFileDialog>([](YabFileDialog& r) {
        for (const char* pName : { "none.gif", "pipe.gif" })
        {
            r.GetNameEdit().SetText(String(pName));
            r.GetOKButton().Click();
        }
        r.EndDialog(0);
    });
    EXPECT_EQ(pDialog->Execute(), 0);
    const std::vector<std::string>& rTexts = DialogScript::GetMessBoxTexts();
    ASSERT_EQ(rTexts.size(), 2u);
    EXPECT_EQ(rTexts[0], aDir.File("none.gif") + " could not be opened: The file does not exist.");
    EXPECT_EQ(rTexts[1], aDir.File("pipe.gif") + " could not be opened: It is not a regular file, but a folder, a device or a pipe.");
}
