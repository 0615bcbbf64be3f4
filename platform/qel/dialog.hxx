#ifndef QEL_DIALOG_HXX
#define QEL_DIALOG_HXX

#include <cstdint>
#include <memory>
#include <qel/window.hxx>

// A top-level window with a frame of its own on the display.
class SystemWindow : public Window
{
protected:
    SystemWindow(Window* pParent, WinBits nStyle, const ResId* pResId, const char* pResKind)
        : Window(pParent, nStyle, pResId, pResKind, true) {}
};

// The main window of a program. Resource kind "workwindow". Its face is white. Closing the
// application's window (Application::GetAppWindow) by the window manager ends
// Application::Execute.
class WorkWindow : public SystemWindow
{
public:
    WorkWindow(Window* pParent, WinBits nStyle = 0);
    WorkWindow(Window* pParent, const ResId& rResId);
    bool Close() override;
};

// A top-level window holding controls, with keyboard handling for them: Tab and Shift+Tab move
// the focus between the controls that take it, Return clicks the default button (style
// WB_DEFBUTTON, else the first OK button), Escape clicks the cancel button or, without one,
// closes the dialog. Resource kind "dialog"; its statement's block holds the children.
class Dialog : public SystemWindow
{
public:
    Dialog(Window* pParent, WinBits nStyle = 0);
    Dialog(Window* pParent, const ResId& rResId);

    void KeyInput(const KeyEvent& rEvent) override;
    // The resource number the dialog was built from (0 when none).
    uint16_t GetResNumber() const { return nResNumber; }

    // Moves the focus to the next (or previous) control that takes it.
    void MoveFocus(bool bForward);

protected:
    Dialog(Window* pParent, WinBits nStyle, const ResId* pResId, const char* pResKind);

private:
    uint16_t nResNumber = 0;
};

// Execute shows the dialog and runs a nested event loop until EndDialog; it answers the value
// given there. Dialogs nest; a dialog may execute while its parent is not shown. Closing it
// (the window manager's close, or Close) ends it with 0. Execute on a dialog that is already
// executing answers 0 at once.
class ModalDialog : public Dialog
{
public:
    ModalDialog(Window* pParent, WinBits nStyle = 0);
    ModalDialog(Window* pParent, const ResId& rResId);
    ~ModalDialog() override;

    virtual short Execute();
    void EndDialog(short nResult = 0);
    bool IsInExecute() const { return bInExecute; }
    bool Close() override;

protected:
    ModalDialog(Window* pParent, WinBits nStyle, const ResId* pResId, const char* pResKind);

private:
    bool bInExecute = false;
    short nResult = 0;
    // Points into the running Execute, so that EndDialog and a destruction reach its loop.
    bool* pDone = nullptr;
    // False once the dialog is destroyed; held by Execute and by its posted script call.
    std::shared_ptr<bool> pLife = std::make_shared<bool>(true);
};

#endif
