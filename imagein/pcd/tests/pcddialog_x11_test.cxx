// The resolution dialog on a real X server: it comes up as a window with its title, a radio
// button clicked from outside the process and then OK store that button's value.

#include <qel/x11/tests/x11testkit.hxx>
#include <qel/x11/x11backend.hxx>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <imagein/pcd/pcddialog.hxx>
#include <imagein/pcd/pcdread.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

namespace
{
template <class T> T* ControlOf(Window& rDialog, size_t nIndex = 0)
{
    for (uint16_t i = 0; i < rDialog.GetChildCount(); i++)
        if (T* p = dynamic_cast<T*>(rDialog.GetChild(i)))
            if (nIndex-- == 0)
                return p;
    return nullptr;
}

// Kept in the test's build folder, to look at when the dialog looks wrong.
void WritePpm(const RgbPicture& rPicture, const char* pPath)
{
    FILE* pFile = std::fopen(pPath, "wb");
    if (pFile == nullptr)
        return;
    std::fprintf(pFile, "P6\n%d %d\n255\n", rPicture.nWidth, rPicture.nHeight);
    for (uint32_t nRGB : rPicture.aPixels)
    {
        unsigned char a[3] = {uint8_t(nRGB >> 16), uint8_t(nRGB >> 8), uint8_t(nRGB)};
        std::fwrite(a, 1, 3, pFile);
    }
    std::fclose(pFile);
}

using PCDDialogX11Test = ToolkitOnXvfb;

TEST_F(PCDDialogX11Test, ClickedResolutionAndOKAreStored)
{
    const std::string aDisplay = Display();

    TempDir aTemp;
    Config aConfig(String((aTemp.GetPath() + "/import.cfg").c_str()));
    WorkWindow aParent(nullptr);

    enum { APPEAR, CLICK_RADIO, CLICK_OK, DONE } eState = APPEAR;
    bool bTitleFound = false;
    bool bPreselectedBase = false;
    bool bShotMatches = false;
    ToolRun aInput(aDisplay);
    std::unique_ptr<Stepper> pStepper;

    auto ClickAt = [&](ModalDialog& r, Window& rControl) {
        // Inside the control, where its mark or its face is.
        Point aAt = rControl.GetPosPixel() + Point(8, rControl.GetSizePixel().Height() / 2);
        aInput.Start(PointerAt(pBackend->GetAreaWindowId(r.GetFrameId()), aAt));
    };

    DialogScript::OnDialog(DLG_PCD_RESOLUTION, [&](ModalDialog& r) {
        pStepper = std::make_unique<Stepper>(r, [&] {
            switch (eState)
            {
            case APPEAR:
            {
                if (!IsOnScreen(*pBackend, r))
                    return false;
                RgbPicture aShot;
                if (!ShootWindow(*pBackend, aDisplay, pBackend->GetShellWindowId(r.GetFrameId()), aTemp.GetPath(), aShot))
                    return false;
                // A paint may still be on its way to the server.
                if (CountWrongPixels(aShot, r) != 0)
                    return false;
                bShotMatches = true;
                WritePpm(aShot, "pcddialog_x11.ppm");
                bTitleFound = SearchWindows(aDisplay, "^PhotoCD Import$", aTemp.GetPath()) == 0;
                bPreselectedBase = ControlOf<RadioButton>(r, 2)->IsChecked();
                ClickAt(r, *ControlOf<RadioButton>(r, 0));
                eState = CLICK_RADIO;
                return false;
            }
            case CLICK_RADIO:
                if (!aInput.EndedWell() || !ControlOf<RadioButton>(r, 0)->IsChecked())
                    return false;
                ClickAt(r, *ControlOf<OKButton>(r));
                eState = CLICK_OK;
                return false;
            case CLICK_OK:
                if (!aInput.EndedWell())
                    return false;
                eState = DONE;
                return true;
            case DONE:
                break;
            }
            return true;
        }, std::chrono::seconds(20));
    });

    EXPECT_TRUE(DoImportDialog(&aParent, &aConfig));
    DialogScript::Clear();
    EXPECT_TRUE(bShotMatches);
    EXPECT_TRUE(bTitleFound);
    EXPECT_TRUE(bPreselectedBase);
    EXPECT_STREQ(aConfig.ReadKey(String(PCD_RESOLUTION_KEY)).GetStr(), "BASE/16");
}
}

namespace
{
bool WaitForExit(pid_t nPid, int nSeconds, int& rStatus)
{
    auto aDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < aDeadline)
    {
        if (ToolEnded(nPid, &rStatus))
            return true;
        usleep(50000);
    }
    return false;
}

}

// The filter's way to the options, played by grfimport in a process of its own: a user
// picks Base/4 and confirms, and the file holds the choice when the program ends.
TEST_F(PCDDialogX11Test, OptionsOfTheImportToolAreKeptInItsConfiguration)
{
    const char* pBinary = std::getenv("VELK_BINARY_DIR");
    ASSERT_NE(pBinary, nullptr);
    const std::string aDisplay = Display();
    TempDir aTemp;
    const std::string aConfig = aTemp.GetPath() + "/import.cfg";

    // A window of that name already there is this process's own: the dialog of the test
    // before stays on the server while nothing runs this process's loop.
    auto FindWindows = [&](bool bVisible) {
        std::vector<std::string> aFound;
        SearchWindows(aDisplay, "^PhotoCD Import$", aTemp.GetPath(), bVisible, &aFound);
        return aFound;
    };
    const std::vector<std::string> aOld = FindWindows(false);

    pid_t nPid = StartTool({std::string(pBinary) + "/bin/grfimport", "--config", aConfig, "--dialog", "pcdread"},
                           aDisplay);
    ASSERT_GT(nPid, 0);
    std::string aWindow;
    for (int i = 0; i < 200 && aWindow.empty(); i++)
    {
        for (const std::string& rId : FindWindows(true))
            if (std::find(aOld.begin(), aOld.end(), rId) == aOld.end())
                aWindow = rId;
        if (aWindow.empty())
            usleep(100000);
    }
    EXPECT_FALSE(aWindow.empty());
    if (!aWindow.empty())
    {
        // Radio button 2, then OK, where the resource file puts them. Each click waits for
        // what the user would wait for: the dialog drawn, then the button shown checked.
        auto Radio2 = [&](std::vector<uint32_t>& rPixels) {
            RgbPicture aShot;
            rPixels.clear();
            if (!Screenshot(aDisplay, uint32_t(std::stoul(aWindow)), aTemp.GetPath(), aShot) || aShot.nWidth < 174 ||
                aShot.nHeight < 72)
                return false;
            for (int32_t y = 52; y < 72; y++)
                for (int32_t x = 18; x < 174; x++)
                    rPixels.push_back(aShot.Get(x, y));
            return true;
        };
        auto IsDrawn = [](const std::vector<uint32_t>& r) {
            return !r.empty() && std::count(r.begin(), r.end(), r[0]) != std::ptrdiff_t(r.size());
        };
        std::vector<uint32_t> aBefore, aNow;
        for (int i = 0; i < 100 && !(IsDrawn(aNow) && aNow == aBefore); i++)
        {
            aBefore = aNow;
            if (!Radio2(aNow))
                usleep(100000);
        }
        EXPECT_TRUE(IsDrawn(aNow));
        EXPECT_EQ(RunTool(PointerAt(uint32_t(std::stoul(aWindow)), Point(26, 62)), aDisplay), 0);
        for (int i = 0; i < 100 && Radio2(aNow) && aNow == aBefore; i++)
            usleep(100000);
        EXPECT_NE(aNow, aBefore) << "radio button 2 not shown checked";
        EXPECT_EQ(RunTool(PointerAt(uint32_t(std::stoul(aWindow)), Point(230, 23)), aDisplay), 0);
    }
    int nStatus = -1;
    if (!WaitForExit(nPid, 20, nStatus))
    {
        kill(nPid, SIGTERM);
        nStatus = WaitTool(nPid);
        ADD_FAILURE() << "grfimport did not end";
    }
    EXPECT_EQ(nStatus, 0);
    EXPECT_NE(ReadTextFile(aConfig).find("PCD-IMPORT-RESOLUTION=BASE/4\n"), std::string::npos) << ReadTextFile(aConfig);
}
