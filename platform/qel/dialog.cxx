/*
 * Gives work windows and dialogs their closing, keyboard and modal behaviour. Execute of a modal
 * dialog runs a nested event loop on a flag in its own stack frame; EndDialog, Close and the
 * destructor stop that loop by setting the flag through pDone. Handlers running in the loop may
 * destroy the dialog, so Execute shares a life flag with it and checks that before touching any
 * member again.
 */
#include <qel/dialog.hxx>
#include <qel/app.hxx>
#include <qel/control.hxx>
#include <qel/loop.hxx>
#include <qel/testscript.hxx>

#include <functional>

WorkWindow::WorkWindow(Window* pParent, WinBits nStyle) : SystemWindow(pParent, nStyle, nullptr, "workwindow")
{
    SetBackgroundBrush(Brush(Color(COL_WHITE)));
}

WorkWindow::WorkWindow(Window* pParent, const ResId& rResId) : SystemWindow(pParent, 0, &rResId, "workwindow")
{
    SetBackgroundBrush(Brush(Color(COL_WHITE)));
}

bool WorkWindow::Close()
{
    Hide();
    if (GetpApp() && GetpApp()->GetAppWindow() == this)
        GetpApp()->Quit();
    return true;
}

Dialog::Dialog(Window* pParent, WinBits nStyle) : Dialog(pParent, nStyle, nullptr, "dialog")
{
}

Dialog::Dialog(Window* pParent, const ResId& rResId) : Dialog(pParent, 0, &rResId, "dialog")
{
}

Dialog::Dialog(Window* pParent, WinBits nStyle, const ResId* pResId, const char* pResKind)
    : SystemWindow(pParent, nStyle, pResId, pResKind)
{
    if (pResId)
        nResNumber = pResId->GetId();
}

namespace
{
void CollectTabStops(Window* pWin, std::vector<Window*>& rOut)
{
    for (uint16_t i = 0; i < pWin->GetChildCount(); ++i)
    {
        Window* p = pWin->GetChild(i);
        // Skipping a child drops its whole subtree, so nothing inside a hidden or disabled
        // container becomes a stop. The others are collected depth first, in child order.
        if (p->IsTopLevel() || !p->IsVisible() || !p->IsEnabled())
            continue;
        if (p->IsTabStop())
            rOut.push_back(p);
        CollectTabStops(p, rOut);
    }
}

template <class T> T* FindChildOf(Window* pWin, const std::function<bool(T*)>& rPred)
{
    for (uint16_t i = 0; i < pWin->GetChildCount(); ++i)
    {
        Window* p = pWin->GetChild(i);
        if (p->IsTopLevel())
            continue;
        if (T* t = dynamic_cast<T*>(p); t && p->IsVisible() && p->IsInputEnabled() && rPred(t))
            return t;
        if (T* t = FindChildOf<T>(p, rPred))
            return t;
    }
    return nullptr;
}
}

void Dialog::MoveFocus(bool bForward)
{
    std::vector<Window*> aStops;
    CollectTabStops(this, aStops);
    if (aStops.empty())
        return;
    Window* pFocus = GetFocusWindow();
    // nAt == n stands for a focus that is on none of the stops; Tab then starts at the first and
    // Shift+Tab at the last.
    size_t n = aStops.size(), nAt = n;
    for (size_t i = 0; i < n; ++i)
        if (aStops[i] == pFocus)
            nAt = i;
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: with n = 3
    // and nAt = 0, going back gives (0 + 3 - 1) % 3 = 2.
    size_t nNext;
    if (nAt == n)
        nNext = bForward ? 0 : n - 1;
    else
        nNext = bForward ? (nAt + 1) % n : (nAt + n - 1) % n;
    aStops[nNext]->GrabFocus();
}

void Dialog::KeyInput(const KeyEvent& rEvent)
{
    const KeyCode& rKey = rEvent.GetKeyCode();
    switch (rKey.GetCode())
    {
    case KEY_TAB: MoveFocus(!rKey.IsShift()); return;
    case KEY_RETURN:
    {
        Button* pDefault = FindChildOf<Button>(this, [](Button* p) { return (p->GetStyle() & WB_DEFBUTTON) != 0; });
        if (!pDefault)
            pDefault = FindChildOf<Button>(this, [](Button* p) { return dynamic_cast<OKButton*>(p) != nullptr; });
        if (pDefault)
            pDefault->Click();
        return;
    }
    case KEY_ESCAPE:
    {
        if (CancelButton* p = FindChildOf<CancelButton>(this, [](CancelButton*) { return true; }))
            p->Click();
        else
            Close();
        return;
    }
    default: Window::KeyInput(rEvent);
    }
}

ModalDialog::ModalDialog(Window* pParent, WinBits nStyle) : ModalDialog(pParent, nStyle, nullptr, "dialog")
{
}

ModalDialog::ModalDialog(Window* pParent, const ResId& rResId) : ModalDialog(pParent, 0, &rResId, "dialog")
{
}

ModalDialog::ModalDialog(Window* pParent, WinBits nStyle, const ResId* pResId, const char* pResKind)
    : Dialog(pParent, nStyle, pResId, pResKind)
{
}

ModalDialog::~ModalDialog()
{
    // Destroyed from inside its own Execute (by a handler): let that loop end.
    if (pDone)
        *pDone = true;
    *pLife = false;
    // Execute returns early for a destroyed dialog without popping it, so the modal entry must be
    // removed here.
    WindowSystem::PopModal(this);
}

short ModalDialog::Execute()
{
    if (bInExecute)
        return 0;
    bool bDone = false;
    // This local share of the flag stays readable after the destructor has run, when pLife itself
    // is gone.
    std::shared_ptr<bool> pAlive = pLife;
    pDone = &bDone;
    bInExecute = true;
    nResult = 0;

    Window* pPrevModal = WindowSystem::GetModal();
    if (pPrevModal)
        pPrevModal->Deactivate();
    WindowSystem::PushModal(this);
    Show();
    // A control that was given the focus before Execute keeps it.
    if (!GetFocusWindow() || GetFocusWindow() == this)
        MoveFocus(true);
    // Posted so that it runs inside the loop below, where the handler can end the dialog. The life
    // flag is tested first because bInExecute is a member.
    EventLoop::PostCall([this, pAlive]() {
        if (*pAlive && bInExecute)
            DialogScript::RunDialogHandler(*this);
    });
    EventLoop::RunUntil(bDone);
    if (!*pAlive)
        return 0;   // the dialog is gone; nobody can have meant an answer from it

    pDone = nullptr;
    bInExecute = false;
    WindowSystem::PopModal(this);
    Hide();
    // The earlier modal window may have gone while the loop ran, so it is activated only if it is
    // the current one again.
    if (pPrevModal && pPrevModal == WindowSystem::GetModal())
        pPrevModal->Activate();
    return nResult;
}

// Only records the result and raises the flag; hiding and popping follow in Execute once its loop
// returns. A second call before then replaces the result.
void ModalDialog::EndDialog(short nNewResult)
{
    if (!bInExecute || !pDone)
        return;
    nResult = nNewResult;
    *pDone = true;
}

bool ModalDialog::Close()
{
    if (bInExecute)
    {
        EndDialog(0);
        return true;
    }
    return Dialog::Close();
}
