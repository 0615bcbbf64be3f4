// docmgr: a host of the document manager. It derives from DocManager, reads what the file
// system and the files' extended attributes know of each document, and either lists the
// current group's documents headless or runs the manager.
//
//   docmgr --list [--config FILE] [--info-file NAME] FOLDER...
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <docmgr.hxx>
#include <docresid.hxx>
#include <qel/app.hxx>
#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <tulk/config.hxx>

#include "docinfohost.hxx"

namespace
{
class DocMgrHost : public DocManager
{
public:
    DocMgrHost(Config* pConfig, const String& rPaths)
        : DocManager(nullptr, pConfig, rPaths, 1)
    {
    }
    DocMgrHost(const String& rPaths) : DocManager(nullptr, String("docmgr"), rPaths, 1) {}

    DocInfo* CreateDocInfo(const DirEntry& rEntry) override { return ReadFileDocInfo(rEntry); }
    bool ExecuteInfoDialog(Window*, const DirEntry&) override { return false; }
};

struct Options
{
    bool bList = false;
    std::string aConfig;
    std::string aInfoFile;
    bool bInfoFile = false;
    std::vector<std::string> aFolders;
};

int Fail(const std::string& rReason)
{
    std::fprintf(stderr, "docmgr: %s\n", rReason.c_str());
    return 1;
}

const char* const USAGE = "usage: docmgr --list [--config FILE] [--info-file NAME] FOLDER...";

// The folders as one list of absolute paths for the manager's default paths.
bool JoinFolders(const std::vector<std::string>& rFolders, String& rPaths, std::string& rReason)
{
    for (const std::string& rFolder : rFolders)
    {
        if (rFolder.find(';') != std::string::npos)
        {
            rReason = "a folder name holding ';' cannot be searched: " + rFolder;
            return false;
        }
        DirEntry aFolder(String(rFolder.c_str()));
        if (!aFolder.IsAbs())
            aFolder.ToAbs();
        if (!FileStat(aFolder).IsKind(FSYS_KIND_DIR))
        {
            rReason = "not a folder: " + rFolder;
            return false;
        }
        if (rPaths.Len())
            rPaths += ';';
        rPaths += aFolder.GetFull();
    }
    return true;
}

int List(DocManager& rMgr)
{
    rMgr.Init();
    DocBrowser& rList = rMgr.GetBrowser();
    for (long nRow = 0; nRow < rList.GetRowCount(); nRow++)
    {
        std::string aLine = rList.GetRow(nRow)->aEntry.GetFull().GetStr();
        for (uint16_t nPos = 0; nPos < rList.ColCount(); nPos++)
            aLine += std::string("\t") + rList.GetColumnText(nRow, rList.GetColumnId(nPos)).GetStr();
        std::printf("%s\n", aLine.c_str());
    }
    std::printf("%s\n", rMgr.GetStatusText().GetStr());
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the list");
}
}

int main(int argc, char** argv)
{
    Options aOptions;
    for (int i = 1; i < argc; i++)
    {
        std::string aArg = argv[i];
        if (aArg == "--list")
            aOptions.bList = true;
        else if ((aArg == "--config" || aArg == "--info-file") && i + 1 < argc)
        {
            if (aArg == "--config")
                aOptions.aConfig = argv[++i];
            else
            {
                aOptions.aInfoFile = argv[++i];
                aOptions.bInfoFile = true;
            }
        }
        else if (aArg.rfind("--", 0) == 0)
            return Fail(std::string("unknown option ") + aArg + "; " + USAGE);
        else
            aOptions.aFolders.push_back(aArg);
    }
    if (!aOptions.bList)
        return Fail(std::string("nothing to do; ") + USAGE);
    if (aOptions.aFolders.empty())
        return Fail(std::string("no folder given; ") + USAGE);

    String aPaths;
    std::string aReason;
    if (!JoinFolders(aOptions.aFolders, aPaths, aReason))
        return Fail(aReason);

    HeadlessBackend aHeadless;
    SetDisplayBackend(&aHeadless);
    Application aApp;
    aApp.SetAppName(String("docmgr"));
    // Headless, a notice (a new configuration's default group) goes to the error output.
    DialogScript::OnMessBox([](MessBox& rBox) -> short {
        std::fprintf(stderr, "docmgr: %s\n", rBox.GetMessText().GetStr());
        return RET_OK;
    });
    DocManagerDll aDll;
    if (!*aApp.GetAppData(DOCMGR_APPDATA_SLOT))
        return Fail("the resource file mib312.res was not found");

    std::unique_ptr<Config> pConfig;
    std::unique_ptr<DocManager> pMgr;
    if (!aOptions.aConfig.empty())
    {
        pConfig = std::make_unique<Config>(String(aOptions.aConfig.c_str()));
        pMgr = std::make_unique<DocMgrHost>(pConfig.get(), aPaths);
    }
    else
        pMgr = std::make_unique<DocMgrHost>(aPaths);
    if (aOptions.bInfoFile && !pMgr->SetDirFileName(String(aOptions.aInfoFile.c_str())))
        return Fail("the information file name must be a plain file name: " + aOptions.aInfoFile);
    int nResult = List(*pMgr);
    pMgr.reset();
    if (pConfig && !pConfig->Flush())
        return Fail("cannot write the configuration " + aOptions.aConfig);
    return nResult;
}
