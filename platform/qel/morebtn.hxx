#ifndef QEL_MOREBTN_HXX
#define QEL_MOREBTN_HXX

#include <vector>
#include <qel/control.hxx>

// A push button that folds part of its dialog away: each click toggles its state and shows
// (state on) or hides (state off) the windows added to it, then calls the click handler. The
// windows are not owned and keep their visibility until the first click; they must outlive
// the button's clicks. Resource attribute: "state 1" starts it on (the windows shown). Its
// text is drawn followed by ">>" while off and "<<" while on.
class MoreButton : public PushButton
{
public:
    MoreButton(Window* pParent, WinBits nStyle = 0);
    MoreButton(Window* pParent, const ResId& rResId);

    void AddWindow(Window* pWindow);
    void RemoveWindow(Window* pWindow);
    // Setting the state by program only marks the button; the windows follow on the next click.
    void SetState(bool bOn);
    bool GetState() const { return bState; }

    void Click() override;
    void Paint(const Rectangle& rRect) override;

private:
    std::vector<Window*> aWindows;
    bool bState = false;
};

#endif
