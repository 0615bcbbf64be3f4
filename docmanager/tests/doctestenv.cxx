/*
 * Sets up and takes down what the dialog tests share. The constructor installs the headless
 * display before it loads the resources, gives message boxes a standing OK, remembers the working
 * directory and makes a fresh folder. The destructor returns to the old directory before it
 * deletes that folder, then drops the resources while the display is still set. File helpers work
 * relative to the folder and treat contents as raw bytes.
 */
#include "doctestenv.hxx"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <qel/displaybackend.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>

DocTest::DocTest()
{
    SetDisplayBackend(&aBackend);
    pDll = std::make_unique<DocManagerDll>();
    EXPECT_NE(*aApp.GetAppData(DOCMGR_APPDATA_SLOT), nullptr) << "mib312.res not found";
    DialogScript::Clear();
    DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
    char aCwd[4096];
    if (getcwd(aCwd, sizeof(aCwd)))
        aOldCwd = aCwd;
    std::string aTemplate = (std::filesystem::temp_directory_path() / "docmgr-test-XXXXXX").string();
    if (mkdtemp(aTemplate.data()))
        aDir = aTemplate;
    EXPECT_FALSE(aDir.empty());
}

DocTest::~DocTest()
{
    DialogScript::Clear();
    if (!aOldCwd.empty() && chdir(aOldCwd.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << aOldCwd;
    if (!aDir.empty())
    {
        // The error code form does not throw, which a destructor must not do.
        std::error_code aError;
        std::filesystem::remove_all(aDir, aError);
    }
    pDll.reset();
    SetDisplayBackend(nullptr);
}

void DocTest::WriteFile(const std::string& rName, const std::string& rBytes) const
{
    std::filesystem::create_directories(std::filesystem::path(Path(rName)).parent_path());
    std::ofstream aOut(Path(rName), std::ios::binary | std::ios::trunc);
    aOut << rBytes;
}

std::string DocTest::ReadFile(const std::string& rName) const
{
    std::ifstream aIn(Path(rName), std::ios::binary);
    std::ostringstream aBytes;
    aBytes << aIn.rdbuf();
    return aBytes.str();
}

String DocTest::Res(uint16_t nId)
{
    return String(DocMgrResId(nId));
}
