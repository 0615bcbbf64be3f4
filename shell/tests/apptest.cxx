/*
 * Runs the application object inside a test process and supplies the folders and files the tests
 * need. RunVimage3 scripts the answers to dialogs, starts a timer and enters Main; when the timer
 * fires in the program's loop, BodyRunner calls the test body and then quits, which lets Main
 * return.
 */
#include "apptest.hxx"

#include "yabapp.hxx"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mib/filedlg.hxx>
#include <qel/msgbox.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>

namespace
{
struct BodyRunner
{
    std::function<void()> aBody;
    DECLARE_LINK(RunHdl, Timer*);
};

IMPLEMENT_LINK(BodyRunner, RunHdl, Timer*, /*pTimer*/)
{
    aBody();
    // A failed ASSERT in the body returns only from the body, so the program is still told to quit
    // and Main does not hang.
    aYabApp.GetDispatcher()->Execute(MIB_SID_QUITAPP, 0, MIB_CALLMODE_SYNCHRON, nullptr);
    return 0;
}
}

void RunVimage3(const std::vector<std::string>& rArgs, const std::function<void()>& rBody,
                std::vector<std::string>* pMessages)
{
    DialogScript::OnMessBox([](MessBox&) { return RET_NO; });
    // Started without files, the program asks for one: the test cancels.
    DialogScript::OnDialogOf<MibFileDialog>([](MibFileDialog& r) { r.EndDialog(0); });
    std::vector<std::string> aArgs = { "vimage3" };
    aArgs.insert(aArgs.end(), rArgs.begin(), rArgs.end());
    // The pointers refer to the strings in aArgs, so that vector must not change until Main
    // returns. The closing null follows the C convention for argv and is not counted in the size
    // passed.
    std::vector<char*> aArgv;
    for (std::string& r : aArgs)
        aArgv.push_back(r.data());
    aArgv.push_back(nullptr);

    BodyRunner aRunner{ rBody };
    Timer aTimer;
    aTimer.SetTimeout(50);
    aTimer.SetTimeoutHdl(LINK(&aRunner, BodyRunner, RunHdl));
    aTimer.Start();
    aYabApp.Main(int(aArgs.size()), aArgv.data());
    // The texts are fetched before Clear resets the dialog script.
    if (pMessages)
        *pMessages = DialogScript::GetMessBoxTexts();
    DialogScript::Clear();
}

std::string SourceDir()
{
    const char* p = std::getenv("VELK_SOURCE_DIR");
    return p ? p : ".";
}

std::string BinaryDir()
{
    const char* p = std::getenv("VELK_BINARY_DIR");
    return p ? p : ".";
}

ScratchDir::ScratchDir()
{
    std::string aTemplate = (std::filesystem::temp_directory_path() / "vimage3-test-XXXXXX").string();
    // mkdtemp replaces the X's in place. If it fails the path stays empty, and the destructor then
    // removes nothing.
    aPath = mkdtemp(aTemplate.data()) ? aTemplate : std::string();
}

ScratchDir::~ScratchDir()
{
    if (!aPath.empty())
        std::filesystem::remove_all(aPath);
}

void WriteFile(const std::string& rPath, const std::string& rData)
{
    std::ofstream aOut(rPath, std::ios::binary);
    aOut << rData;
}
