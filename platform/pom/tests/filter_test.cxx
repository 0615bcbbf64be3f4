/*
 * Exercises GraphicFilter and GraphicDescriptor through real sample files, generated files and
 * deliberately damaged ones. The helper functions build paths from two environment variables and
 * move bytes between files and vectors. The fixture gives each test a headless display, an
 * application, a scratch directory and a filter that reads the built configuration and a settings
 * file in that directory. Tests reach imports through that filter, and the settings file is how a
 * resolution chosen in a dialog or written by a test gets to the import. Detection tests use
 * memory streams instead and check that the stream comes back as it was handed over.
 */
#include <pom/grfdesc.hxx>
#include <pom/grfilter.hxx>

#include <qel/app.hxx>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/graphic.hxx>
#include <qel/headless.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>
#include <tulk/stream.hxx>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string SourceDir()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // Unset, the result is empty and sample paths begin at "/imagein/".
    const char* p = std::getenv("VELK_SOURCE_DIR");
    return p ? p : "";
}

std::string BuildConfig()
{
    const char* p = std::getenv("VELK_BINARY_DIR");
    return std::string(p ? p : "") + "/lib/grfilt312.cfg";
}

std::vector<uint8_t> ReadFile(const fs::path& rPath)
{
    // A file that can't be opened gives an empty vector, not an error, so callers have to check
    // the size themselves.
    std::ifstream aIn(rPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& rPath, const std::vector<uint8_t>& rBytes)
{
    std::ofstream aOut(rPath, std::ios::binary);
    aOut.write(reinterpret_cast<const char*>(rBytes.data()), std::streamsize(rBytes.size()));
}

// nFormat is a GFF_ constant as the descriptor reports it, not a position in the filter's
// configuration. The two numberings are joined through the format's short name.
struct Sample
{
    const char* pPath;   // under imagein/
    uint16_t nFormat;
};

const Sample SAMPLES[] = {
    {"gif/tests/data/bits.gif", GFF_GIF},           {"gif/tests/data/flat.gif", GFF_GIF},
    {"gif/tests/data/local-tables.gif", GFF_GIF},   {"gif/tests/data/photo-interlaced.gif", GFF_GIF},
    {"gif/tests/data/photo.gif", GFF_GIF},          {"gif/tests/data/sixteen.gif", GFF_GIF},
    {"gif/tests/data/tall-interlaced.gif", GFF_GIF}, {"gif/tests/data/three.gif", GFF_GIF},
    {"gif/tests/data/transparent.gif", GFF_GIF},    {"gif/tests/data/two-images.gif", GFF_GIF},
    {"pcd/tests/data/base16.pcd", GFF_PCD},         {"pcx/tests/data/mono.pcx", GFF_PCX},
    {"pcx/tests/data/packed16.pcx", GFF_PCX},       {"pcx/tests/data/photo24.pcx", GFF_PCX},
    {"pcx/tests/data/photo8.pcx", GFF_PCX},         {"pcx/tests/data/planes16.pcx", GFF_PCX},
    {"xbm/tests/data/bits10.xbm", GFF_XBM},         {"xbm/tests/data/bits11.xbm", GFF_XBM},
};

// A 2x1 24-bit bitmap file: red, then blue.
std::vector<uint8_t> SmallBMP()
{
    QelMemoryStream aStream(256, 256);
    // Bitmap headers are little-endian, so the byte order has to be set before the first
    // multi-byte value is written.
    aStream.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    // The file header takes 14 bytes, the info header 40 and the pixels 8, so the file size is 62
    // and the pixel data starts at offset 54.
    aStream << 'B' << 'M' << uint32_t(14 + 40 + 8) << uint32_t(0) << uint32_t(14 + 40);
    aStream << uint32_t(40) << uint32_t(2) << uint32_t(1) << uint16_t(1) << uint16_t(24);
    // The fields written so far take 4+4+4+2+2 = 16 bytes; six zero values of 4 bytes complete the
    // 40-byte info header.
    for (int i = 0; i < 6; i++)
        aStream << uint32_t(0);
    // Pixels are stored blue, green, red: 00 00 FF is red and FF 00 00 is blue. The last two zeros
    // pad the 6-byte row to 8, since rows are a multiple of four bytes long.
    for (uint8_t n : {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00})
        aStream << n;
    // Tell is the write position, 62 here, so the copy ends with the last byte written, whatever
    // size the buffer has.
    const uint8_t* p = static_cast<const uint8_t*>(aStream.GetData());
    return std::vector<uint8_t>(p, p + aStream.Tell());
}

// gtest builds a new fixture for each test, so files and settings don't carry over. The display
// backend and the scripted dialogs are set outside the object, and TearDown has to undo those
// itself.
class Filter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char aTemplate[] = "/tmp/pomfilter-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir = aTemplate;
        aSettings = (aDir / "settings.cfg").string();
        pFilter = std::make_unique<GraphicFilter>(String(BuildConfig().c_str()), String(aSettings.c_str()));
        // A fatal failure here skips the test body but still runs TearDown. The configuration path
        // is printed because a wrong VELK_BINARY_DIR shows up at this point.
        ASSERT_EQ(pFilter->GetImportFormatCount(), 5) << BuildConfig();
    }
    void TearDown() override
    {
        // A handler left registered would answer dialogs of the next test. The filter goes before
        // the directory that holds its settings, and the backend is unset while aBackend still
        // exists, so no pointer to a destroyed member remains.
        DialogScript::Clear();
        pFilter.reset();
        fs::remove_all(aDir);
        SetDisplayBackend(nullptr);
    }
    // Writes the same file the filter was given, after the filter was built. Tests that call this
    // rely on the settings being read when an import or dialog runs, not when the filter is
    // constructed.
    void SetPCDResolution(const char* pValue)
    {
        Config aConfig{String(aSettings.c_str())};
        aConfig.SetGroup(String("PCD - Photo CD"));
        aConfig.WriteKey(String("PCD-IMPORT-RESOLUTION"), String(pValue));
    }
    // With the default format the filter works out the format from the file's bytes; a format
    // number skips that and goes to the configured entry.
    uint16_t Import(Graphic& rGraphic, const std::string& rPath, uint16_t nFormat = GRFILTER_FORMAT_DONTKNOW)
    {
        return pFilter->ImportGraphic(rGraphic, String(rPath.c_str()), nFormat);
    }

    HeadlessBackend aBackend;
    Application aApp;
    fs::path aDir;
    std::string aSettings;
    std::unique_ptr<GraphicFilter> pFilter;
};

TEST_F(Filter, FormatNumbersAndNamesComeFromTheConfiguration)
{
    uint16_t nPCX = pFilter->GetImportFormatNumber(String("PCX - Paintbrush"));
    ASSERT_NE(nPCX, GRFILTER_FORMAT_NOTFOUND);
    EXPECT_EQ(pFilter->GetImportFormatName(nPCX), String("PCX - Paintbrush"));
    EXPECT_EQ(pFilter->GetImportFormatExtension(nPCX), String("pcx"));
    // Looking up a full format name is case-sensitive.
    EXPECT_EQ(pFilter->GetImportFormatNumber(String("pcx - paintbrush")), GRFILTER_FORMAT_NOTFOUND);
    EXPECT_EQ(pFilter->GetImportFormatName(GRFILTER_FORMAT_NOTFOUND), String());
    // The static lookup takes the configuration's path and must give the same number as the filter
    // object, or a detected format would be imported through the wrong entry.
    EXPECT_EQ(GraphicDescriptor::GetImportFormatNumber(GFF_PCX, String(BuildConfig().c_str())), nPCX);
    EXPECT_EQ(GraphicDescriptor::GetImportFormatNumber(GFF_NOT, String(BuildConfig().c_str())), GRFILTER_FORMAT_NOTFOUND);
    // With no export formats configured, a name that is valid for import isn't found, and index 0
    // is already out of range for the dialog query.
    EXPECT_EQ(pFilter->GetExportFormatCount(), 0);
    EXPECT_EQ(pFilter->GetExportFormatNumber(String("PCX - Paintbrush")), GRFILTER_FORMAT_NOTFOUND);
    EXPECT_FALSE(pFilter->HasExportDialog(0));

    // Only the PhotoCD module has import options.
    for (uint16_t n = 0; n < pFilter->GetImportFormatCount(); ++n)
        EXPECT_EQ(pFilter->HasImportDialog(n), pFilter->GetImportFormatShortName(n) == String("PCD"))
            << pFilter->GetImportFormatName(n).GetStr();

    // The process's filter reads the file installed beside the libraries.
    GraphicFilter& rGlobal = GetGrfFilter();
    EXPECT_TRUE(fs::exists(rGlobal.GetConfigPath().GetFull().GetStr()));
    EXPECT_EQ(rGlobal.GetImportFormatCount(), 5);
}

TEST_F(Filter, EverySampleIsRecognisedWhereverItStartsInTheStream)
{
    for (const Sample& s : SAMPLES)
    {
        SCOPED_TRACE(s.pPath);
        std::vector<uint8_t> aBytes = ReadFile(SourceDir() + "/imagein/" + s.pPath);
        ASSERT_FALSE(aBytes.empty());
        QelMemoryStream aStream(0x10000, 0x10000);
        // Four bytes ahead of the picture make detection fail if it seeks to absolute offsets
        // instead of offsets from where the stream stood.
        aStream.Write("junk", 4);
        aStream.Write(aBytes.data(), uint32_t(aBytes.size()));
        aStream.Seek(4);
        GraphicDescriptor aDescriptor(aStream);
        EXPECT_TRUE(aDescriptor.Detect(true));
        EXPECT_EQ(aDescriptor.GetFileFormat(), s.nFormat);
        EXPECT_GT(aDescriptor.GetWidth(), 0u);
        EXPECT_EQ(aStream.Tell(), 4u);
        EXPECT_EQ(aStream.GetError(), ERRCODE_NONE);
    }
    std::vector<uint8_t> aBMP = SmallBMP();
    QelMemoryStream aStream(256, 256);
    aStream.Write(aBMP.data(), uint32_t(aBMP.size()));
    aStream.Seek(0);
    GraphicDescriptor aDescriptor(aStream);
    ASSERT_TRUE(aDescriptor.Detect(true));
    EXPECT_EQ(aDescriptor.GetFileFormat(), GFF_BMP);
    EXPECT_EQ(aDescriptor.GetWidth(), 2u);
    EXPECT_EQ(aDescriptor.GetHeight(), 1u);
}

TEST_F(Filter, TruncatedAndGarbageDataIsNotRecognisedAndTheStreamIsKept)
{
    std::vector<uint8_t> aPCD = ReadFile(SourceDir() + "/imagein/pcd/tests/data/base16.pcd");
    std::vector<uint8_t> aPCX = ReadFile(SourceDir() + "/imagein/pcx/tests/data/mono.pcx");
    // Guards the cut at 2052 bytes below, which needs a sample at least that long.
    ASSERT_GT(aPCD.size(), 2060u);
    struct Case
    {
        const char* pName;
        std::vector<uint8_t> aBytes;
    };
    std::vector<Case> aCases = {
        {"empty", {}},
        {"GIF signature cut", {'G', 'I', 'F', '8', '9'}},
        {"GIF of another version", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"PhotoCD pack cut in its signature", std::vector<uint8_t>(aPCD.begin(), aPCD.begin() + 2052)},
        {"PCX header cut", std::vector<uint8_t>(aPCX.begin(), aPCX.begin() + 60)},
        {"bitmap file header only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"define without a width", {'#', 'd', 'e', 'f', 'i', 'n', 'e', ' ', 'x', '_', 'h', 'e', 'i', 'g', 'h', 't', ' ', '4'}},
        {"garbage", std::vector<uint8_t>(3000, 0xA5)},
    };
    // A PCX header whose window ends before it starts.
    std::vector<uint8_t> aBadWindow(aPCX.begin(), aPCX.begin() + 128);
    // Bytes 4 and 5 hold the window's left edge and bytes 8 and 9 its right edge, low byte first.
    // Left 5 and right 0 would give a width of 0 - 5 + 1 = -4.
    aBadWindow[8] = 0;
    aBadWindow[9] = 0;
    aBadWindow[4] = 5;
    aCases.push_back({"PCX window reversed", aBadWindow});
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        QelMemoryStream aStream(0x1000, 0x1000);
        aStream.Write("ab", 2);
        aStream.Write(c.aBytes.data(), uint32_t(c.aBytes.size()));
        aStream.Seek(2);
        GraphicDescriptor aDescriptor(aStream);
        EXPECT_FALSE(aDescriptor.Detect(true));
        EXPECT_EQ(aDescriptor.GetFileFormat(), GFF_NOT);
        EXPECT_EQ(aStream.Tell(), 2u);
        EXPECT_EQ(aStream.GetError(), ERRCODE_NONE);
        // The short cases can make detection read past the end, so the end-of-file state has to be
        // cleared along with the error and the position.
        EXPECT_FALSE(aStream.IsEof());
    }
    // An error the stream already had stays.
    QelMemoryStream aStream(16, 16);
    aStream.SetError(STREAM_ERROR_GENERAL);
    GraphicDescriptor aDescriptor(aStream);
    EXPECT_FALSE(aDescriptor.Detect());
    EXPECT_EQ(aStream.GetError(), STREAM_ERROR_GENERAL);
}

TEST_F(Filter, ImportsEverySampleThroughItsModule)
{
    SetPCDResolution("BASE/16");   // the sample holds the smallest resolutions only
    for (const Sample& s : SAMPLES)
    {
        SCOPED_TRACE(s.pPath);
        std::string aPath = SourceDir() + "/imagein/" + s.pPath;
        // Each sample is imported twice, once by detection and once by format number, and both
        // ways must give the same picture.
        Graphic aDetected, aNamed;
        ASSERT_EQ(Import(aDetected, aPath), GRFILTER_OK);
        EXPECT_FALSE(!aDetected);
        uint16_t nFormat = pFilter->GetImportFormatNumberForShortName(GraphicDescriptor::GetFormatShortName(s.nFormat));
        ASSERT_EQ(Import(aNamed, aPath, nFormat), GRFILTER_OK);
        ASSERT_EQ(aNamed.GetSizePixel(), aDetected.GetSizePixel());
        const Bitmap& rA = aDetected.GetBitmap();
        const Bitmap& rB = aNamed.GetBitmap();
        // Comparing every seventh pixel in both directions keeps the test quick. The sizes were
        // asserted equal first, so coordinates taken from rA are valid in rB.
        for (uint32_t y = 0; y < rA.GetHeight(); y += 7)
            for (uint32_t x = 0; x < rA.GetWidth(); x += 7)
                ASSERT_EQ(rA.GetPixelRGB(x, y), rB.GetPixelRGB(x, y));
    }
    Graphic aGraphic;
    ASSERT_EQ(Import(aGraphic, SourceDir() + "/imagein/pcd/tests/data/base16.pcd"), GRFILTER_OK);
    EXPECT_EQ(aGraphic.GetSizePixel(), Size(128, 192));   // BASE/16, stored turned

    // The toolkit reads bitmap files itself.
    WriteFile(aDir / "two.bmp", SmallBMP());
    ASSERT_EQ(Import(aGraphic, (aDir / "two.bmp").string()), GRFILTER_OK);
    ASSERT_EQ(aGraphic.GetSizePixel(), Size(2, 1));
    EXPECT_EQ(aGraphic.GetBitmap().GetPixelRGB(0, 0), 0xFF0000u);
    EXPECT_EQ(aGraphic.GetBitmap().GetPixelRGB(1, 0), 0x0000FFu);
}

TEST_F(Filter, ImportFailuresAreToldApartAndLeaveTheGraphicAlone)
{
    std::vector<uint8_t> aGIF = ReadFile(SourceDir() + "/imagein/gif/tests/data/photo.gif");
    // Forty bytes keep the signature, so the file is still detected as GIF and the failure comes
    // from the import: GRFILTER_IMPORTERROR, not GRFILTER_FORMATERROR.
    WriteFile(aDir / "cut.gif", std::vector<uint8_t>(aGIF.begin(), aGIF.begin() + 40));
    WriteFile(aDir / "garbage.bin", std::vector<uint8_t>(500, 0x5A));
    // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to
    // be checked before the open, or the test would hang.
    ASSERT_EQ(mkfifo((aDir / "pipe.gif").c_str(), 0600), 0);
    // Within their formats, far beyond the import limits: 65535 by 65535 pixels.
    const char aHugeGIF[] = "GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                            "\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x4C\x01\x00\x3B";
    // The data contains zero bytes, so its length comes from sizeof, less one for the literal's
    // terminator.
    WriteFile(aDir / "huge.gif", std::vector<uint8_t>(aHugeGIF, aHugeGIF + sizeof(aHugeGIF) - 1));
    std::vector<uint8_t> aHugePCX(128 + 16, 0);
    // The window runs from 0 to 0xFFFE = 65534 in both directions, which makes 65535 pixels each
    // way.
    const uint8_t aPCXHeader[] = {0x0A, 5, 1, 8, 0, 0, 0, 0, 0xFE, 0xFF, 0xFE, 0xFF};
    std::copy(std::begin(aPCXHeader), std::end(aPCXHeader), aHugePCX.begin());
    aHugePCX[65] = 1;       // planes
    aHugePCX[66] = 0xFF;    // bytes per line 65535
    aHugePCX[67] = 0xFF;
    WriteFile(aDir / "huge.pcx", aHugePCX);
    uint16_t nGIF = pFilter->GetImportFormatNumberForShortName(String("gif"));
    uint16_t nPCX = pFilter->GetImportFormatNumberForShortName(String("PCX"));
    struct Case
    {
        std::string aPath;
        uint16_t nFormat;
        uint16_t nResult;
    };
    // The same file can fail differently by how its format was given. The garbage file is a format
    // error when detected or when the number, 77, is beyond the configured formats, but an import
    // error when the PCX module is named and rejects the bytes.
    const Case aCases[] = {
        {(aDir / "absent.gif").string(), GRFILTER_FORMAT_DONTKNOW, GRFILTER_NOTFOUND},
        {(aDir / "absent.gif").string(), nGIF, GRFILTER_NOTFOUND},
        {(aDir / "pipe.gif").string(), GRFILTER_FORMAT_DONTKNOW, GRFILTER_NOTAFILE},
        {(aDir / "pipe.gif").string(), nGIF, GRFILTER_NOTAFILE},
        {aDir.string(), nGIF, GRFILTER_NOTAFILE},
        {(aDir / "huge.gif").string(), GRFILTER_FORMAT_DONTKNOW, GRFILTER_TOOLARGE},
        {(aDir / "huge.pcx").string(), nPCX, GRFILTER_TOOLARGE},
        {(aDir / "garbage.bin").string(), GRFILTER_FORMAT_DONTKNOW, GRFILTER_FORMATERROR},
        {(aDir / "garbage.bin").string(), 77, GRFILTER_FORMATERROR},
        {(aDir / "cut.gif").string(), GRFILTER_FORMAT_DONTKNOW, GRFILTER_IMPORTERROR},
        {(aDir / "garbage.bin").string(), nPCX, GRFILTER_IMPORTERROR},
    };
    // One graphic goes through all the failing imports; its 3 by 3 size shows that none of them
    // replaced or emptied it.
    Graphic aKept(Bitmap(Size(3, 3), 24));
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.aPath + " " + std::to_string(c.nFormat));
        EXPECT_EQ(Import(aKept, c.aPath, c.nFormat), c.nResult);
        EXPECT_EQ(aKept.GetSizePixel(), Size(3, 3));
    }

    // Modules named by the configuration must be plain names of libraries of the suite.
    fs::path aConfig = aDir / "filters.cfg";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the filter below reads it.
    std::ofstream(aConfig) << "[Graphics Filters - Import]\n"
                           << "A=Absent,GIF,gif,nosuchread,\n"
                           << "B=Elsewhere,GIF,gif,../lib/gifread,\n"
                           << "C=Nothing,XYZ,xyz,,\n";
    GraphicFilter aOther{String(aConfig.c_str()), String(aSettings.c_str())};
    std::string aPhoto = SourceDir() + "/imagein/gif/tests/data/photo.gif";
    for (uint16_t n = 0; n < 3; ++n)
        EXPECT_EQ(aOther.ImportGraphic(aKept, String(aPhoto.c_str()), n), GRFILTER_FILTERERROR) << n;
    EXPECT_FALSE(aOther.HasImportDialog(1));
    EXPECT_FALSE(aOther.DoImportDialog(nullptr, 0));
}

TEST_F(Filter, ProgressReachesTheCallerAndACancelIsReportedAsSuch)
{
    struct Progress
    {
        std::vector<uint16_t> aSeen;
        uint8_t nAnswer = 0;
    } aProgress;
    // A lambda without captures converts to a plain function pointer, so its state has to come
    // through the void pointer. A non-zero answer asks the import to stop.
    FilterProgressCallback pCallback = [](void* p, uint16_t nPercent) -> uint8_t {
        Progress* pProgress = static_cast<Progress*>(p);
        pProgress->aSeen.push_back(nPercent);
        return pProgress->nAnswer;
    };
    String aPath((SourceDir() + "/imagein/pcx/tests/data/photo24.pcx").c_str());
    Graphic aGraphic;
    ASSERT_EQ(pFilter->ImportGraphic(aGraphic, aPath, GRFILTER_FORMAT_DONTKNOW, pCallback, &aProgress), GRFILTER_OK);
    ASSERT_FALSE(aProgress.aSeen.empty());
    // The last value reported by a complete import is 95, so a caller can't wait for 100 to know
    // that it has finished.
    EXPECT_EQ(aProgress.aSeen.back(), 95);
    aProgress.nAnswer = 1;
    // Emptied so that the final check proves the callback ran during the cancelled import too.
    aProgress.aSeen.clear();
    EXPECT_EQ(pFilter->ImportGraphic(aGraphic, aPath, GRFILTER_FORMAT_DONTKNOW, pCallback, &aProgress), GRFILTER_ABORT);
    EXPECT_FALSE(aProgress.aSeen.empty());
}

TEST_F(Filter, ThePhotoCDOptionsDialogStoresTheResolutionTheImportUses)
{
    uint16_t nPCD = pFilter->GetImportFormatNumber(String("PCD - Photo CD"));
    ASSERT_TRUE(pFilter->HasImportDialog(nPCD));
    auto ChooseFirst = [](ModalDialog& r) {
        std::vector<RadioButton*> aRadios;
        for (uint16_t i = 0; i < r.GetChildCount(); ++i)
            if (RadioButton* p = dynamic_cast<RadioButton*>(r.GetChild(i)))
                aRadios.push_back(p);
        // A failed assertion returns from the lambda only, before OK is clicked; the test body
        // goes on after it.
        ASSERT_EQ(aRadios.size(), 3u);
        aRadios[0]->Click();
        for (uint16_t i = 0; i < r.GetChildCount(); ++i)
            if (OKButton* p = dynamic_cast<OKButton*>(r.GetChild(i)))
                p->Click();
    };
    WorkWindow aParent(nullptr);
    // The handler has to be registered before DoImportDialog, since it is what answers the dialog
    // while that call is running.
    DialogScript::OnDialog(32000, ChooseFirst);
    ASSERT_TRUE(pFilter->DoImportDialog(&aParent, nPCD));
    DialogScript::Clear();
    Config aStored{String(aSettings.c_str())};
    aStored.SetGroup(String("PCD - Photo CD"));
    EXPECT_EQ(aStored.ReadKey(String("PCD-IMPORT-RESOLUTION")), String("BASE/16"));

    Graphic aGraphic;
    // Imports with the value the dialog has just stored, which shows that the dialog and the PCD
    // module agree on file, group and key.
    ASSERT_EQ(Import(aGraphic, SourceDir() + "/imagein/pcd/tests/data/base16.pcd", nPCD), GRFILTER_OK);
    EXPECT_EQ(aGraphic.GetSizePixel(), Size(128, 192));   // BASE/16, stored turned

    // Cancelled: nothing is stored.
    SetPCDResolution("BASE/4");
    DialogScript::OnDialog(32000, [](ModalDialog& r) { r.EndDialog(0); });
    EXPECT_FALSE(pFilter->DoImportDialog(&aParent, nPCD));
    // Opens the file anew, so the check doesn't depend on whether aStored notices later writes.
    // BASE/4 differs from the value stored earlier, so a cancelled dialog that still saved the
    // first choice would be seen.
    Config aAgain{String(aSettings.c_str())};
    aAgain.SetGroup(String("PCD - Photo CD"));
    EXPECT_EQ(aAgain.ReadKey(String("PCD-IMPORT-RESOLUTION")), String("BASE/4"));
}
}
