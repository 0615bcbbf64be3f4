// The resolution dialog driven by test scripting: what it preselects from the caller's
// configuration, what OK and Cancel leave there, and that the stored values are the ones
// the reader acts on.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <imagein/pcd/pcddialog.hxx>
#include <imagein/pcd/pcdread.hxx>
#include <qel/bitmap.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>

namespace
{
template <class T> std::vector<T*> ControlsOf(Window& rDialog)
{
    std::vector<T*> aFound;
    for (uint16_t i = 0; i < rDialog.GetChildCount(); i++)
        if (T* p = dynamic_cast<T*>(rDialog.GetChild(i)))
            aFound.push_back(p);
    return aFound;
}

// 1-based number of the checked radio button, 0 for none, -1 when more than one is checked.
int CheckedRadio(Window& rDialog)
{
    int nChecked = 0;
    std::vector<RadioButton*> aRadios = ControlsOf<RadioButton>(rDialog);
    for (size_t i = 0; i < aRadios.size(); i++)
        if (aRadios[i]->IsChecked())
            nChecked = nChecked ? -1 : int(i + 1);
    return nChecked;
}

class PCDDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        pParent = std::make_unique<WorkWindow>(nullptr);
        char aTemplate[] = "/tmp/pcddialog-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir = aTemplate;
        pConfig = std::make_unique<Config>(String((aDir + "/import.cfg").c_str()));
    }
    void TearDown() override
    {
        DialogScript::Clear();
        pConfig.reset();
        std::error_code aIgnored;
        std::filesystem::remove_all(aDir, aIgnored);
        pParent.reset();
        SetDisplayBackend(nullptr);
    }

    // Runs the dialog through the module's entry; rDrive acts as the user. The number of
    // dialogs that ran goes to nShown.
    bool Run(std::function<void(ModalDialog&)> rDrive)
    {
        DialogScript::OnDialog(DLG_PCD_RESOLUTION, [this, rDrive](ModalDialog& r) {
            nShown++;
            if (ControlsOf<RadioButton>(r).size() != 3 || ControlsOf<OKButton>(r).empty() ||
                ControlsOf<CancelButton>(r).empty() || ControlsOf<HelpButton>(r).empty())
            {
                ADD_FAILURE() << "the dialog lacks its controls";
                r.EndDialog(0);
                return;
            }
            nPreselected = CheckedRadio(r);
            rDrive(r);
        });
        return DoImportDialog(pParent.get(), pConfig.get());
    }

    static void ClickOK(ModalDialog& r) { ControlsOf<OKButton>(r).at(0)->Click(); }
    static void ClickRadio(ModalDialog& r, int n) { ControlsOf<RadioButton>(r).at(size_t(n - 1))->Click(); }

    String Stored() const { return pConfig->ReadKey(String(PCD_RESOLUTION_KEY)); }

    HeadlessBackend aBackend;
    std::unique_ptr<WorkWindow> pParent;
    std::string aDir;
    std::unique_ptr<Config> pConfig;
    int nShown = 0;
    int nPreselected = 0;
};

// Only the two exact values pick buttons 1 and 2; anything else, other case included,
// falls to button 3, and OK without a change stores that button's value.
TEST_F(PCDDialogTest, PreselectsFromTheKeyAndOKStoresTheSelection)
{
    struct Case
    {
        const char* pValue;  // null: no key
        int nRadio;
        const char* pStored;
    };
    const Case aCases[] = {
        {nullptr, 3, "BASE"},  {"BASE/16", 1, "BASE/16"}, {"BASE/4", 2, "BASE/4"},
        {"BASE", 3, "BASE"},   {"base/4", 3, "BASE"},     {"BASE/4 ", 3, "BASE"},
        {"", 3, "BASE"},       {"BASE/64", 3, "BASE"},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pValue ? c.pValue : "(no key)");
        pConfig->DeleteKey(String(PCD_RESOLUTION_KEY));
        if (c.pValue)
            pConfig->WriteKey(String(PCD_RESOLUTION_KEY), String(c.pValue));
        nShown = 0;
        EXPECT_TRUE(Run(ClickOK));
        EXPECT_EQ(nShown, 1);
        EXPECT_EQ(nPreselected, c.nRadio);
        EXPECT_STREQ(Stored().GetStr(), c.pStored);
        DialogScript::Clear();
    }
}

// Each button stores a value that makes the reader read its resolution, in the caller's
// current group, and a button clicked later replaces the earlier one.
TEST_F(PCDDialogTest, EachResolutionIsWhatTheReaderReads)
{
    std::string aPack(0x30000 + 768 * 512 * 3 / 2, '\0');
    aPack.replace(2048, 7, "PCD_IPI");
    struct Case
    {
        int nRadio;
        const char* pStored;
        uint32_t nWidth, nHeight;
    };
    const Case aCases[] = {{1, "BASE/16", 192, 128}, {2, "BASE/4", 384, 256}, {3, "BASE", 768, 512}};
    pConfig->SetGroup(String("Graphic filters"));
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pStored);
        EXPECT_TRUE(Run([&](ModalDialog& r) {
            ClickRadio(r, c.nRadio == 1 ? 2 : 1);
            ClickRadio(r, c.nRadio);
            EXPECT_EQ(CheckedRadio(r), c.nRadio);
            ClickOK(r);
        }));
        DialogScript::Clear();
        EXPECT_STREQ(Stored().GetStr(), c.pStored);

        QelMemoryStream aStream(0x10000, 0x10000);
        ASSERT_EQ(aStream.Write(aPack.data(), uint32_t(aPack.size())), aPack.size());
        aStream.Seek(0);
        Bitmap aBitmap;
        PCDReader aReader;
        ASSERT_EQ(aReader.ReadPCD(aStream, aBitmap, nullptr, nullptr, pConfig.get()), 1);
        EXPECT_EQ(aBitmap.GetWidth(), c.nWidth);
        EXPECT_EQ(aBitmap.GetHeight(), c.nHeight);
    }
    pConfig->SetGroup(String());
    EXPECT_EQ(pConfig->GetKeyCount(), 0);
}

TEST_F(PCDDialogTest, CancelAndCloseLeaveTheConfigurationAlone)
{
    struct Case
    {
        const char* pHow;
        const char* pValue;
        std::function<void(ModalDialog&)> aEnd;
    };
    const Case aCases[] = {
        {"cancel, no key", nullptr, [](ModalDialog& r) { ControlsOf<CancelButton>(r).at(0)->Click(); }},
        {"cancel, key set", "BASE/4", [](ModalDialog& r) { ControlsOf<CancelButton>(r).at(0)->Click(); }},
        // Help has nothing to show here and leaves the dialog running.
        {"help, then close", "BASE/4", [](ModalDialog& r) {
             ControlsOf<HelpButton>(r).at(0)->Click();
             EXPECT_TRUE(r.IsInExecute());
             r.Close();
         }},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pHow);
        pConfig->DeleteKey(String(PCD_RESOLUTION_KEY));
        if (c.pValue)
            pConfig->WriteKey(String(PCD_RESOLUTION_KEY), String(c.pValue));
        EXPECT_FALSE(Run([&](ModalDialog& r) {
            ClickRadio(r, 1);
            c.aEnd(r);
        }));
        DialogScript::Clear();
        EXPECT_EQ(pConfig->GetKeyCount(), c.pValue ? 1 : 0);
        EXPECT_STREQ(Stored().GetStr(), c.pValue ? c.pValue : "");
    }
}

TEST_F(PCDDialogTest, NoParentNoConfigurationOrNoResourcesShowNoDialog)
{
    int nRan = 0;
    DialogScript::AddHandler([](ModalDialog&) { return true; }, [&](ModalDialog& r) {
        nRan++;
        ClickOK(r);
    });
    EXPECT_FALSE(DoImportDialog(nullptr, pConfig.get()));
    EXPECT_FALSE(DoImportDialog(pParent.get(), nullptr));
    // A module installed without its resource file: the key and its values are unknown, so
    // nothing may be written.
    EXPECT_FALSE(ExecuteImportDialog(pParent.get(), pConfig.get(), nullptr));
    EXPECT_EQ(nRan, 0);
    EXPECT_EQ(pConfig->GetKeyCount(), 0);
}
}
