// gamelauncher [--res DIR]: runs the game as its outside caller would: an application, a
// window to be the game's parent, the resource manager of the game's resource file (taken
// over by the game) and StartTetris, which returns when the game's window has closed.
#include <cstdio>
#include <cstring>
#include <string>
#include <qel/app.hxx>
#include <qel/dialog.hxx>
#include <qel/displaybackend.hxx>
#include <qel/resmgr.hxx>
#include <qel/window.hxx>
#include <wobmain.hxx>

namespace
{
class GameLauncherApp : public Application
{
public:
    explicit GameLauncherApp(const std::string& rResFolder) : aResFolder(rResFolder) {}
    int GetResult() const { return nResult; }

    void Main() override
    {
        ResMgr* pResMgr = aResFolder.empty()
                              ? CreateResManager(String("cubegame"))
                              : ResMgr::CreateResMgrFromFile(aResFolder + "/cubegame312.res");
        if (!pResMgr)
        {
            std::fprintf(stderr, "gamelauncher: the game's resource file cubegame312.res was not found%s%s\n",
                         aResFolder.empty() ? "" : " in ", aResFolder.c_str());
            nResult = 1;
            return;
        }
        WorkWindow aAppWindow(nullptr, WB_BORDER);
        aAppWindow.SetText(String("gamelauncher"));
        SetAppWindow(&aAppWindow);
        StartTetris(&aAppWindow, pResMgr);
        SetAppWindow(nullptr);
    }

private:
    std::string aResFolder;
    int nResult = 0;
};
}

int main(int argc, char** argv)
{
    std::string aResFolder;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--res") == 0 && i + 1 < argc)
            aResFolder = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: gamelauncher [--res DIR]\n");
            return 2;
        }
    }
    std::string aNoDisplay;
    if (!CanOpenDisplay(&aNoDisplay))
    {
        std::fprintf(stderr, "gamelauncher: %s\n", aNoDisplay.c_str());
        return 1;
    }
    GameLauncherApp aApp(aResFolder);
    aApp.Main();
    return aApp.GetResult();
}
