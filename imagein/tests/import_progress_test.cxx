// The modules as the graphic filter meets them: opened by name, GraphicImport looked up, the
// progress callback watched and used to cancel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <imagein/importentry.hxx>
#include <imagein/pcd/pcdread.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/library.hxx>

namespace
{
// One row describes one module; pModule gives both the library file name and the suffix of the
// test name.
struct ModuleCase
{
    const char* pModule;
    const char* pFile; // below VELK_SOURCE_DIR/imagein
    // Picks the function type the looked-up symbol is cast to in Import, so it must match the
    // module's real GraphicImport signature.
    bool bTakesConfig;
    bool bThreePercentRule; // pcxread reports by a step of its own
};

const ModuleCase aModules[] = {
    {"gifread", "gif/tests/data/photo.gif", false, true},
    {"pcxread", "pcx/tests/data/photo8.pcx", false, false},
    {"xbmread", "xbm/tests/data/bits11.xbm", true, true},
    {"pcdread", "pcd/tests/data/base16.pcd", true, true},
};

struct Watch
{
    std::vector<uint16_t> aReports;
    // Handed back to the module from Watcher; 0 lets the import go on, and the cancel test sets 1.
    uint8_t nAnswer = 0;
};

// pData must be the Watch given to Import as caller data.
uint8_t Watcher(void* pData, uint16_t nPercent)
{
    Watch* pWatch = static_cast<Watch*>(pData);
    pWatch->aReports.push_back(nPercent);
    return pWatch->nAnswer;
}

class ModuleProgress : public testing::TestWithParam<ModuleCase>
{
protected:
    void SetUp() override
    {
        const ModuleCase& c = GetParam();
        pLibrary = std::make_unique<Library>(String((std::string("lib") + c.pModule + ".so").c_str()));
        // A fatal failure here skips the test body, yet TearDown still runs, so TearDown has to
        // cope with an empty aConfigPath and a null pConfig.
        ASSERT_TRUE(pLibrary->ModulFound()) << pLibrary->GetErrorText().GetStr();
        pEntry = pLibrary->GetFunction(String("GraphicImport"));
        ASSERT_NE(pEntry, nullptr);
        // VELK_SOURCE_DIR has to be set in the environment before the tests run.
        aPath = std::string(std::getenv("VELK_SOURCE_DIR")) + "/imagein/" + c.pFile;
        // mkstemp replaces the X characters in place, so this is a writable array and holds the
        // real file name afterwards.
        char aName[] = "/tmp/imagein-progress-XXXXXX";
        int nFd = mkstemp(aName);
        ASSERT_GE(nFd, 0);
        close(nFd);
        aConfigPath = aName;
        pConfig = std::make_unique<Config>(String(aName));
        pConfig->WriteKey(String(PCD_RESOLUTION_KEY), String("BASE/16"));
    }
    void TearDown() override
    {
        // The Config goes before its file is unlinked, so nothing it does while being destroyed
        // can leave the file behind.
        pConfig.reset();
        unlink(aConfigPath.c_str());
    }

    bool Import(Graphic& rGraphic, FilterProgressCallback pCallback, void* pData)
    {
        String aFile(aPath.c_str());
        if (GetParam().bTakesConfig)
            return reinterpret_cast<GraphicImportConfigFunc>(pEntry)(aFile, rGraphic, pCallback, pData,
                                                                     pConfig.get());
        return reinterpret_cast<GraphicImportFunc>(pEntry)(aFile, rGraphic, pCallback, pData);
    }

    // Declared first and therefore destroyed last; pEntry points into this library and is valid
    // just as long as it stays loaded.
    std::unique_ptr<Library> pLibrary;
    void* pEntry = nullptr;
    std::string aPath, aConfigPath;
    std::unique_ptr<Config> pConfig;
};

TEST_P(ModuleProgress, ReportsRiseWithinRange)
{
    Watch aWatch;
    Graphic aGraphic;
    ASSERT_TRUE(Import(aGraphic, Watcher, &aWatch));
    EXPECT_FALSE(!aGraphic);
    ASSERT_FALSE(aWatch.aReports.empty());
    for (size_t i = 0; i < aWatch.aReports.size(); i++)
    {
        EXPECT_LE(aWatch.aReports[i], 100);
        // The first report has no predecessor to compare with.
        if (i == 0)
            continue;
        if (GetParam().bThreePercentRule)
        {
            // Reports 0, 3, 7 pass, while 0, 2 fails because 2 is below 0 + 3.
            EXPECT_GE(aWatch.aReports[i], aWatch.aReports[i - 1] + 3) << "report " << i;
        }
        else
        {
            EXPECT_GT(aWatch.aReports[i], aWatch.aReports[i - 1]) << "report " << i;
        }
    }
}

TEST_P(ModuleProgress, CancelAtTheFirstReportLeavesTheGraphic)
{
    // A marker picture makes an untouched Graphic distinguishable from one that was emptied or
    // replaced.
    Bitmap aMarker(Size(2, 3), 8);
    Graphic aGraphic{aMarker};
    Watch aWatch;
    aWatch.nAnswer = 1;
    EXPECT_FALSE(Import(aGraphic, Watcher, &aWatch));
    EXPECT_TRUE(aGraphic.GetBitmap().IsEqual(aMarker));
    // Shows that the import got as far as reporting, so the failure above came from the answer and
    // not from an unreadable file.
    EXPECT_FALSE(aWatch.aReports.empty());
}

TEST_P(ModuleProgress, RunsWithoutCallback)
{
    Graphic aGraphic;
    EXPECT_TRUE(Import(aGraphic, nullptr, nullptr));
    EXPECT_FALSE(!aGraphic);
}

TEST_P(ModuleProgress, MissingFileFails)
{
    // SetUp has already built the valid path, so the suffix alone makes the file missing.
    aPath += ".missing";
    Bitmap aMarker(Size(1, 1), 1);
    Graphic aGraphic{aMarker};
    EXPECT_FALSE(Import(aGraphic, nullptr, nullptr));
    EXPECT_TRUE(aGraphic.GetBitmap().IsEqual(aMarker));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleProgress, testing::ValuesIn(aModules),
                         [](const testing::TestParamInfo<ModuleCase>& r) { return std::string(r.param.pModule); });
}
