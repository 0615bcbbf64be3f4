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
// nCommand 0 means no command, as only 20 to 25 are accepted. bInfoFile tells an empty name that
// was given from no name at all.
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

// Gives back 1, the exit status, so a caller can report and leave in one statement.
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

// The folders as one list of absolute paths for the manager's default paths; a folder ending
// in "/**" is searched with its subfolders. The list is refused whole rather than cut.
bool JoinFolders(const std::vector<std::string>& rFolders, String& rPaths, std::string& rReason)
{
    const std::string aMarker = String(DocMgrResId(STR_DOC_SUBMARKER)).GetStr();
    std::string aJoined;
    for (const std::string& rArg : rFolders)
    {
        if (rArg.find(';') != std::string::npos)
        {
            rReason = "a folder name holding ';' cannot be searched: " + rArg;
            return false;
        }
        std::string aName = rArg;
        bool bSub = !aMarker.empty() && aName.size() >= aMarker.size() &&
                    aName.compare(aName.size() - aMarker.size(), aMarker.size(), aMarker) == 0;
        if (bSub)
        {
            aName.erase(aName.size() - aMarker.size());
            if (aName.empty())
                aName.push_back('/');
        }
        if (aName.size() > STRING_MAXLEN)
        {
            rReason = "folder name too long: " + rArg.substr(0, 64) + "...";
            return false;
        }
        DirEntry aFolder(String(aName.c_str()));
        if (!aFolder.IsAbs())
            aFolder.ToAbs();
        if (!FileStat(aFolder).IsKind(FSYS_KIND_DIR))
        {
            rReason = "not a folder: " + rArg;
            return false;
        }
        if (!aJoined.empty())
            aJoined += ';';
        aJoined += aFolder.GetFull().GetStr();
        if (bSub)
            aJoined += aMarker;
        if (aJoined.size() > STRING_MAXLEN)
        {
            rReason = "the folders named are too long together (at most " + std::to_string(STRING_MAXLEN) +
                      " characters of absolute paths); name fewer";
            return false;
        }
    }
    rPaths = String(aJoined.c_str());
    return true;
}

// One line per document whatever a name or a field holds: tab, newline, carriage return and
// backslash are written as \t, \n, \r and \\.
std::string Escaped(const String& rText)
{
    std::string aOut;
    for (uint16_t i = 0; i < rText.Len(); i++)
    {
        char c = rText.GetChar(i);
        switch (c)
        {
        case '\t': aOut += "\\t"; break;
        case '\n': aOut += "\\n"; break;
        case '\r': aOut += "\\r"; break;
        case '\\': aOut += "\\\\"; break;
        default: aOut += c; break;
        }
    }
    return aOut;
}

int List(DocManager& rMgr)
{
    rMgr.Init();
    DocBrowser& rList = rMgr.GetBrowser();
    for (long nRow = 0; nRow < rList.GetRowCount(); nRow++)
    {
        std::string aLine = Escaped(rList.GetRow(nRow)->aEntry.GetFull());
        for (uint16_t nPos = 0; nPos < rList.ColCount(); nPos++)
        {
            aLine += '\t';
            aLine += Escaped(rList.GetColumnText(nRow, rList.GetColumnId(nPos)));
        }
        std::printf("%s\n", aLine.c_str());
    }
    std::printf("%s\n", Escaped(rMgr.GetStatusText()).c_str());
    if (std::fflush(stdout) != 0)
        return Fail("cannot write the list");
    for (const String& rFolder : rList.GetUnreadFolders())
    {
        std::string aReason("cannot read the folder ");
        aReason += Escaped(rFolder);
        Fail(aReason);
    }
    return rList.GetReadFolderCount() == 0 && !rList.GetUnreadFolders().empty() ? 1 : 0;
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
        // Posted, so that the command comes from the event loop and not before Execute. The call
        // refers to rMgr, which must outlive it; nCommand is copied.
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
        else if (aArg == "--command" || aArg == "--config" || aArg == "--info-file")
        {
            if (i + 1 >= argc)
                return Fail(aArg + " needs a value; " + USAGE);
            std::string aValue = argv[++i];
            if (aArg == "--command")
            {
                aOptions.nCommand = std::atoi(aValue.c_str());
                if (aOptions.nCommand < 20 || aOptions.nCommand > 25)
                    return Fail("--command takes a command from 20 to 25, not " + aValue);
            }
            else if (aArg == "--config")
                aOptions.aConfig = aValue;
            else
            {
                aOptions.aInfoFile = aValue;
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

    // Refused before the manager reads it, which would take it for an empty one and write it.
    const std::string aConfigName = aOptions.aConfig.empty() ? std::string("dmgdump.cfg") : aOptions.aConfig;
    auto pReadConfig = std::make_unique<Config>(String(aConfigName.c_str()));
    if (pReadConfig->GetError() != ERRCODE_NONE)
        return Fail(ConfigProblem(aConfigName, pReadConfig->GetError()));

    HeadlessBackend aHeadless;
    if (aOptions.bList)
        SetDisplayBackend(&aHeadless);
    else if (!CanOpenDisplay() || dynamic_cast<HeadlessBackend*>(GetDisplayBackend()))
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
    String aPaths;
    std::string aReason;
    if (!JoinFolders(aOptions.aFolders, aPaths, aReason))
        return Fail(aReason);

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
        return Fail("the information file name must be a plain file name of at most 255 bytes: " +
                    aOptions.aInfoFile.substr(0, 300));
    int nResult = aOptions.bList ? List(*pMgr) : Run(*pMgr, aOptions);
    pMgr.reset();
    if (pConfig && !pConfig->Flush())
        return Fail("cannot write the configuration " + aOptions.aConfig);
    return nResult;
}
