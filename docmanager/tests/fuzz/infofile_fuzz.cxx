// Writes the input as a folder's information file, newer than the folder's documents, and
// runs a collection over the folder: every record is read, matched to its file, reused,
// refreshed or dropped, and the file rewritten or deleted as the collection decides.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include <qel/app.hxx>
#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include <fuzzdir.hxx>

#include "docmgr.hxx"
#include "docresid.hxx"

namespace
{
class FuzzManager : public DocManager
{
public:
    FuzzManager(Config* pConfig, const String& rPaths) : DocManager(nullptr, pConfig, rPaths, 1) {}
    DocInfo* CreateDocInfo(const DirEntry& rEntry) override
    {
        if (rEntry.GetName() == "c.nodoc")
            return nullptr;
        DocInfo* pInfo = new DocInfo;
        pInfo->aTitle = rEntry.GetName();
        return pInfo;
    }
    bool ExecuteInfoDialog(Window*, const DirEntry&) override { return false; }
};

void SetTime(const std::string& rPath, time_t nSeconds)
{
    struct timespec aTimes[2] = {{nSeconds, 0}, {nSeconds, 0}};
    utimensat(AT_FDCWD, rPath.c_str(), aTimes, 0);
}

struct Fixture
{
    HeadlessBackend aHeadless;
    std::unique_ptr<Application> pApp;
    std::unique_ptr<DocManagerDll> pDll;
    std::string aFolder;
    std::unique_ptr<Config> pConfig;
    std::unique_ptr<FuzzManager> pMgr;

    Fixture()
    {
        SetDisplayBackend(&aHeadless);
        pApp = std::make_unique<Application>();
        DialogScript::OnMessBox([](MessBox&) -> short { return RET_OK; });
        pDll = std::make_unique<DocManagerDll>();
        aFolder = FuzzDir() + "/docs";
        if (mkdir(aFolder.c_str(), 0700) != 0)
            std::abort();
        for (const char* pName : {"a.txt", "b.txt", "c.nodoc", "dddddddddddddddddddddddddddddddd"})
        {
            std::ofstream(aFolder + "/" + pName) << pName;
            SetTime(aFolder + "/" + pName, 1000000000);
        }
        pConfig = std::make_unique<Config>(String((aFolder + ".cfg").c_str()));
        pMgr = std::make_unique<FuzzManager>(pConfig.get(), String(aFolder.c_str()));
        pMgr->Init();
    }
};
}

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static Fixture aFixture;
    const std::string aInfo = aFixture.aFolder + "/.dmginfo";
    FuzzWriteFile(aInfo, pData, nSize);
    // Setting the documents' times moved their change times to the fixture's start: the file
    // lies ahead of both times, so its records count as current.
    SetTime(aInfo, time(nullptr) + 100);
    aFixture.pMgr->CollectFiles();
    // Whatever was read, every row is a document of the folder.
    DocBrowser& rList = aFixture.pMgr->GetBrowser();
    for (long i = 0; i < rList.GetRowCount(); i++)
        if (!rList.GetRow(i)->IsDocument() || rList.GetRow(i)->GetFolderText() != aFixture.aFolder.c_str())
            std::abort();
    return 0;
}
