#ifndef SHELL_YABAPPWIN_HXX
#define SHELL_YABAPPWIN_HXX

#include <mib/appwin.hxx>

// The image program's main window: a dropped picture replaces the active document's.
class YabAppWindow : public MibApplicationWindow
{
public:
    explicit YabAppWindow(WinBits nStyle) : MibApplicationWindow(nStyle) {}
    ~YabAppWindow() override;
    bool Drop(const DropEvent& rEvent) override;
    bool QueryDrop(DropEvent& rEvent) override;
};

#endif
