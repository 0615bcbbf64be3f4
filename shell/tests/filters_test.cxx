// The document filters registered from the graphic filter's configuration, and the
// detection of the filter of a file to open.
#include <gtest/gtest.h>

#include "apptest.hxx"
#include "moddata.hxx"
#include "yabapp.hxx"
#include "yabclip.hxx"

#include <filesystem>
#include <hox/storage.hxx>
#include <memory>
#include <pom/grfilter.hxx>
#include <yab/yabdoc.hxx>

namespace
{
// In the flags expected below, 0x41 marks a filter for import only, 0x42 one for export only and
// 0x43 one for both.
struct Expected
{
    const char* pName;
    const char* pWildcard;
    uint32_t nFlags;
};

class Filters : public ::testing::Test
{
protected:
    void Use(const std::string& rConfig)
    {
        aConfigPath = aDir.File("grfilt.cfg");
        WriteFile(aConfigPath, rConfig);
        SetGrfFilterConfig(String(aConfigPath.c_str()));
        // A test that calls Use twice must reset pData in between. The assignment builds the new
        // object before it destroys the old one, and the end of a module data object empties the
        // application's slot and takes the factory away.
        pData = std::make_unique<YabModuleData>();
        RegisterYabFactory(1);
    }
    void TearDown() override
    {
        pData.reset();
        SetGrfFilterConfig(String());
    }
    const MibObjectFactory& Factory() { return *YabDrawDocShell::ClassFactory(); }
    // The native filter is expected at index 0 in front of the listed ones, hence the size plus
    // one here and the index n + 1 below: the first expected entry is compared with filter 1. The
    // ASSERT on the count keeps the loop from asking for filters that don't exist.
    void ExpectFilters(const std::vector<Expected>& rExpected)
    {
        const MibObjectFactory& rFactory = Factory();
        ASSERT_EQ(rFactory.GetFilterCount(), rExpected.size() + 1);
        // The cast selects the lookup by index; GetFilter also takes a name.
        const MibFilter* pNative = rFactory.GetFilter(uint16_t(0));
        EXPECT_EQ(pNative->GetName(), String("VelkImage 3.0"));
        EXPECT_EQ(pNative->GetWildcard(), String("*.yab"));
        EXPECT_EQ(pNative->GetFlags(), 0x28u);
        EXPECT_EQ(pNative->GetClipFormat(), RegisterFormatName(String("VelkImageDocument")));
        EXPECT_EQ(pNative->GetTypeName(), String("Tnwe.yab"));
        EXPECT_EQ(pNative->GetUIName(), String("VelkImage 3.0"));
        EXPECT_EQ(pNative->GetIconId(), 20032);
        for (size_t n = 0; n < rExpected.size(); ++n)
        {
            const MibFilter* p = rFactory.GetFilter(uint16_t(n + 1));
            EXPECT_EQ(p->GetName(), String(rExpected[n].pName)) << n;
            EXPECT_EQ(p->GetWildcard(), String(rExpected[n].pWildcard)) << n;
            EXPECT_EQ(p->GetFlags(), rExpected[n].nFlags) << n;
            // These values are the same for each filter from the configuration, whatever its line
            // says; only name, wildcard and flags vary.
            EXPECT_EQ(p->GetClipFormat(), 0u);
            EXPECT_EQ(p->GetTypeName(), String(""));
            EXPECT_EQ(p->GetUIName(), String("OS/2"));
            EXPECT_EQ(p->GetIconId(), 20032);
        }
    }

    ScratchDir aDir;
    std::string aConfigPath;
    std::unique_ptr<YabModuleData> pData;
};
}

TEST_F(Filters, NativeFirstThenImportsInKeyOrderThenExportOnlyPixFormats)
{
    // The lines cover the edge cases of the format: a repeated name (GIF2), a name differing only
    // in case (GIFLOW), lines with too few tokens (FEW, SHORT), a type other than pix (VEC), and
    // pix in three spellings.
    Use("[Graphics Filters - Import]\n"
        "GIF=GIF - Graphics Interchange Format,GIF,gif,gifread,\n"
        "PCX=PCX - Paintbrush,PCX,pcx,pcxread,\n"
        "GIF2=GIF - Graphics Interchange Format,GIF,gif2,gifread,\n"
        "FEW=Few Tokens,FEW\n"
        "[Graphics Filters - Export]\n"
        "GIF=GIF - Graphics Interchange Format,GIF,gif,gifwrite,,PiX\n"
        "GIFLOW=gif - graphics interchange format,GIF,gifl,gifwrite,,pix\n"
        "VEC=Vector Thing,VEC,vec,vecwrite,,vector\n"
        "PNG=PNG - Portable Network Graphics,PNG,png,pngwrite,,PIX\n"
        "SHORT=Short Export,SHT\n");
    // The export line GIF joins the first import and turns its 0x41 into 0x43, while GIF2 keeps
    // 0x41 despite the same name. GIFLOW becomes a filter of its own. FEW has no extension token
    // and still registers, with the wildcard "*.", but among the exports VEC and SHORT are left
    // out, as neither has pix as its sixth token.
    ExpectFilters({ { "GIF - Graphics Interchange Format", "*.gif", 0x43 },
                    { "PCX - Paintbrush", "*.pcx", 0x41 },
                    { "GIF - Graphics Interchange Format", "*.gif2", 0x41 },
                    { "Few Tokens", "*.", 0x41 },
                    { "gif - graphics interchange format", "*.gifl", 0x42 },
                    { "PNG - Portable Network Graphics", "*.png", 0x42 } });
}

TEST_F(Filters, MissingOrEmptyGroupsRegisterOnlyWhatTheOtherGroupLists)
{
    // An import group without lines leaves the native filter alone, so the count is 1.
    Use("[Graphics Filters - Import]\n");
    ExpectFilters({});
    pData.reset();
    // The empty fourth token doesn't keep BMP out: extension and pix are enough for an export
    // filter. With no import to join, it gets 0x42.
    Use("[Graphics Filters - Export]\nBMP=BMP - Bitmap,BMP,bmp,,,pix\n");
    ExpectFilters({ { "BMP - Bitmap", "*.bmp", 0x42 } });
    pData.reset();
    Use("# no groups\n");
    ExpectFilters({});
}

namespace
{
// The filters are looked up once and later compared by address, so the module data must stay the
// same from SetUp to the last case. The ASSERT makes sure the configuration in use lists GIF and
// PCX, without which the cases would compare null pointers.
class Detection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGrfFilterConfig(String());
        pData = std::make_unique<YabModuleData>();
        RegisterYabFactory(1);
        pNative = Factory().GetFilter(String("VelkImage 3.0"));
        pGIF = Factory().GetFilter(String("GIF - Graphics Interchange Format"));
        pPCX = Factory().GetFilter(String("PCX - Paintbrush"));
        ASSERT_TRUE(pNative && pGIF && pPCX);
    }
    void TearDown() override { pData.reset(); }
    const MibObjectFactory& Factory() { return *YabDrawDocShell::ClassFactory(); }
    // Only the name of the stream differs between the two kinds of storage. Its three bytes are no
    // real document, which shows that detection goes by the name and doesn't need valid contents.
    std::string Storage(const std::string& rName, bool bWithStream)
    {
        QelStorage aStorage;
        aStorage.SetStreamData(String(bWithStream ? "VelkImageDocument" : "SomethingElse"), { 1, 2, 3 });
        const std::string aPath = aDir.File(rName);
        aStorage.SaveFile(String(aPath.c_str()));
        return aPath;
    }
    // copy_file throws when the target exists, so each copy within a test needs a name of its own.
    std::string Copy(const std::string& rFrom, const std::string& rName)
    {
        const std::string aPath = aDir.File(rName);
        std::filesystem::copy_file(rFrom, aPath);
        return aPath;
    }

    ScratchDir aDir;
    std::unique_ptr<YabModuleData> pData;
    const MibFilter* pNative = nullptr;
    const MibFilter* pGIF = nullptr;
    const MibFilter* pPCX = nullptr;
};

const std::string GifSample()
{
    return SourceDir() + "/imagein/gif/tests/data/photo.gif";
}
}

TEST_F(Detection, ByStorageStreamByContentOrHandedToTheFramework)
{
    // pGiven is the filter the caller passes in, nMediumError an error put on the medium
    // beforehand; nResult and pResult are what must come out.
    struct Case
    {
        const char* pWhat;
        std::string aPath;
        const MibFilter* pGiven;
        ErrCode nMediumError;
        ErrCode nResult;
        const MibFilter* pResult;
    };
    // Both garbage files hold the same text, so the different results can only come from their
    // extensions.
    const std::string aGarbage = aDir.File("garbage.dat");
    WriteFile(aGarbage, "nothing anyone reads");
    const std::string aGarbagePCX = aDir.File("garbage.pcx");
    WriteFile(aGarbagePCX, "nothing anyone reads");
    // The rows show the order of precedence. A storage with the document stream is native even if
    // PCX was given, and recognised picture data also beats the given filter: GIF data named
    // picture.pcx yields the GIF filter. Where neither applies, a given filter stays, as for
    // c.bin, and without one the extension decides: d.yab is native, garbage.pcx is PCX.
    const std::vector<Case> aCases = {
        { "storage with the stream", Storage("a.bin", true), nullptr, 0, 0, pNative },
        { "storage with the stream, other filter given", Storage("b.bin", true), pPCX, 0, 0, pNative },
        { "storage without the stream keeps the caller's filter", Storage("c.bin", false), pPCX, 0, 0, pPCX },
        { "storage without the stream and filter: the framework by extension", Storage("d.yab", false), nullptr, 0, 0, pNative },
        { "storage without stream or extension", Storage("e.bin", false), nullptr, 0, MIB_ERR_DETECT_UNKNOWN, nullptr },
        { "picture data by content whatever its name", Copy(GifSample(), "picture.pcx"), nullptr, 0, 0, pGIF },
        { "picture data overrides the caller's filter", Copy(GifSample(), "p2.gif"), pPCX, 0, 0, pGIF },
        { "unknown data: the framework by extension", aGarbagePCX, nullptr, 0, 0, pPCX },
        { "unknown data, unknown extension", aGarbage, nullptr, 0, MIB_ERR_DETECT_UNKNOWN, nullptr },
        { "missing file", aDir.File("missing.gif"), nullptr, 0, STREAM_ERROR_FILENOTFOUND, nullptr },
        { "error code with the top bit counts as none", Copy(GifSample(), "p3.gif"), nullptr, 0x80000002, 0, pGIF },
        { "error code without the top bit goes to the framework", Copy(GifSample(), "p4.gif"), nullptr, STREAM_ERROR_READ,
          STREAM_ERROR_READ, pGIF },
    };
    for (const Case& r : aCases)
    {
        MibMedium aMedium(String(r.aPath.c_str()), STREAM_READ);
        // With 0 the medium is left alone, so the error expected for the missing file is the
        // medium's own.
        if (r.nMediumError)
            aMedium.SetError(r.nMediumError);
        // DetectFilter changes the filter through the pointer, so it gets a copy of the given one.
        const MibFilter* pFilter = r.pGiven;
        EXPECT_EQ(aYabApp.DetectFilter(aMedium, &pFilter, 0x1234), r.nResult) << r.pWhat;
        // The filter counts only after a result of 0; with an error just the code is compared.
        if (!r.nResult)
        {
            EXPECT_EQ(pFilter, r.pResult) << r.pWhat;
        }
    }
}

// This test uses no fixture because it has to begin with no module data in existence.
TEST(ModuleData, SlotAndFactoryOnlyWhileItExists)
{
    EXPECT_EQ(YabDrawDocShell::ClassFactory(), nullptr);
    {
        YabModuleData aData;
        EXPECT_EQ(*aYabApp.GetAppData(24), &aData);
        // The cell is there from the start but holds null until a resource manager is put into it.
        ASSERT_NE(aData.ppResMgrCell, nullptr);
        EXPECT_EQ(*aData.ppResMgrCell, nullptr);
        MibObjectFactory* pFactory = YabDrawDocShell::ClassFactory();
        ASSERT_NE(pFactory, nullptr);
        EXPECT_EQ(YabDrawDocShell::GetFactory(), pFactory);
        EXPECT_EQ(aData.pFactory, pFactory);
        EXPECT_EQ(pFactory->GetClassName(), String("YabDrawDocShell"));
        EXPECT_EQ(pFactory->GetClassId().GetHexName(), String("EA60C941-2C6C-101C-8E2C-00001B4CC711"));
        EXPECT_TRUE(pFactory->Is(QelInPlaceObject::ClassFactory()));
        // The cell owns what the core puts there.
        *aData.ppResMgrCell = ResMgr::CreateResMgr(String("yab312"));
        EXPECT_NE(*aData.ppResMgrCell, nullptr);
    }
    // The block above has ended, so the destructor must have emptied the slot and taken both ways
    // to the factory with it.
    EXPECT_EQ(*aYabApp.GetAppData(24), nullptr);
    EXPECT_EQ(YabDrawDocShell::ClassFactory(), nullptr);
    EXPECT_EQ(YabDrawDocShell::GetFactory(), nullptr);
    YabDrawDocShell::InitFactory();   // nothing to fill, nothing reached
}
