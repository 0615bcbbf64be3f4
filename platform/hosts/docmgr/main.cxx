// docmgr: a host of the document manager. It derives from DocManager, reads what the file
// system and the files' extended attributes know of each document, and either lists the
// current group's documents headless or runs the manager.
//
//   docmgr --list [--config FILE] [--info-file NAME] FOLDER...
//   docmgr [--open] [--config FILE] [--info-file NAME] [--command N] [--export] FOLDER...
#include <cstdio>
#include <cstdlib>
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

#include <qel/loop.hxx>

#include "docmgrhost.hxx"

namespace
{
struct Options
{
    bool bList = false;
    bool bOpen = false;
    bool bExport = false;
    int nCommand = 0;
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

// Why a configuration file is refused; every such file is left as it is.
std::string ConfigProblem(const std::string& rName, ErrCode nError)
{
    switch (nError)
    {
    case STREAM_ERROR_FORMAT:
        return "cannot use " + rName + ": not a configuration file";
    case STREAM_ERROR_TOOBIG:
        return "cannot use " + rName + ": it holds a name or value longer than 65534 characters";
    case STREAM_ERROR_NOTAFILE:
        return "cannot read " + rName + ": not a regular file";
    case STREAM_ERROR_ISDIRECTORY:
        return "cannot read " + rName + ": a folder";
    case STREAM_ERROR_ACCESSDENIED:
        return "cannot read " + rName + ": permission denied";
    default:
        return "cannot read " + rName;
    }
}

const char* const USAGE = "usage: docmgr --list [--config FILE] [--info-file NAME] FOLDER... | "
                          "docmgr [--open] [--config FILE] [--info-file NAME] [--command N] [--export] FOLDER...";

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

// The manager in a window; then its result, the selected documents and, on request, the
// exported configuration.
int Run(DocManager& rMgr, const Options& rOptions)
{
    rMgr.SetText(String("docmgr - ") + rMgr.GetText());
    if (rOptions.nCommand)
    {
        // Once the list is filled, as the menu would: only when the command is offered.
        rMgr.Init();
        uint16_t nCommand = uint16_t(rOptions.nCommand);
        EventLoop::PostCall([&rMgr, nCommand] {
            if (rMgr.IsCommandEnabled(nCommand))
                rMgr.Command(nCommand);
            else
                std::fprintf(stderr, "docmgr: command %u is not offered now\n", unsigned(nCommand));
        });
    }
    short nResult = rMgr.Execute();
    std::printf("result %d\n", int(nResult));
    for (const DirEntry* pDoc = rMgr.GetFirstDoc(); pDoc; pDoc = rMgr.GetNextDoc())
        std::printf("%s\n", pDoc->GetFull().GetStr());
    if (rOptions.bExport)
        std::printf("%s\n", rMgr.GetConfig().GetStr());
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the result");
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
        else if (aArg == "--open")
            aOptions.bOpen = true;
        else if (aArg == "--export")
            aOptions.bExport = true;
        else if (aArg == "--command" && i + 1 < argc)
        {
            aOptions.nCommand = std::atoi(argv[++i]);
            if (aOptions.nCommand < 20 || aOptions.nCommand > 25)
                return Fail(std::string("--command takes a command from 20 to 25, not ") + argv[i]);
        }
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
    if (aOptions.aFolders.empty())
        return Fail(std::string("no folder given; ") + USAGE);

    String aPaths;
    std::string aReason;
    if (!JoinFolders(aOptions.aFolders, aPaths, aReason))
        return Fail(aReason);

    // Refused before the manager reads it, which would take it for an empty one and write it.
    const std::string aConfigName = aOptions.aConfig.empty() ? std::string("dmgdump.cfg") : aOptions.aConfig;
    auto pReadConfig = std::make_unique<Config>(String(aConfigName.c_str()));
    if (pReadConfig->GetError() != ERRCODE_NONE)
        return Fail(ConfigProblem(aConfigName, pReadConfig->GetError()));

    HeadlessBackend aHeadless;
    if (aOptions.bList)
        SetDisplayBackend(&aHeadless);
    else if (dynamic_cast<HeadlessBackend*>(GetDisplayBackend()))
        return Fail("the window needs an X display (DISPLAY); --list lists without one");
    Application aApp;
    aApp.SetAppName(String("docmgr"));
    if (aOptions.bList)
    {
        // Headless, a notice (a new configuration's default group) goes to the error output.
        DialogScript::OnMessBox([](MessBox& rBox) -> short {
            std::fprintf(stderr, "docmgr: %s\n", rBox.GetMessText().GetStr());
            return RET_OK;
        });
    }
    DocManagerDll aDll;
    if (!*aApp.GetAppData(DOCMGR_APPDATA_SLOT))
        return Fail("the resource file mib312.res was not found");

    std::unique_ptr<Config> pConfig;
    std::unique_ptr<DocManager> pMgr;
    if (!aOptions.aConfig.empty())
    {
        pConfig = std::move(pReadConfig);
        pMgr = std::make_unique<DocMgrHost>(pConfig.get(), aPaths, aOptions.bOpen);
    }
    else
        pMgr = std::make_unique<DocMgrHost>(aPaths, aOptions.bOpen);
    if (aOptions.bInfoFile && !pMgr->SetDirFileName(String(aOptions.aInfoFile.c_str())))
        return Fail("the information file name must be a plain file name: " + aOptions.aInfoFile);
    int nResult = aOptions.bList ? List(*pMgr) : Run(*pMgr, aOptions);
    pMgr.reset();
    if (pConfig && !pConfig->Flush())
        return Fail("cannot write the configuration " + aOptions.aConfig);
    return nResult;
}
