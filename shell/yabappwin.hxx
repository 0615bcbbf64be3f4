#ifndef SHELL_YABAPPWIN_HXX
#define SHELL_YABAPPWIN_HXX

#include <mib/appwin.hxx>

// The image program's main window.
class YabAppWindow : public MibApplicationWindow
{
public:
    explicit YabAppWindow(WinBits nStyle) : MibApplicationWindow(nStyle) {}
    ~YabAppWindow() override;
};

#endif
