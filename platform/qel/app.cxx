#include <qel/app.hxx>

#include <qel/bitmap.hxx>
#include <qel/dialog.hxx>
#include <qel/resmgr.hxx>
#include <qel/timer.hxx>

// The intro: a borderless window showing the picture, and the timer that ends it.
class IntroWindow : public WorkWindow
{
public:
    IntroWindow(const Bitmap& rPicture, const Link& rDoneHdl)
        : WorkWindow(nullptr, WB_NOBORDER), aPicture(rPicture), aDone(rDoneHdl)
    {
        SetSizePixel(aPicture.GetSizePixel());
    }
    void Paint(const Rectangle&) override { DrawBitmap(Point(0, 0), aPicture); }
    void MouseButtonDown(const MouseEvent&) override { aDone.Call(this); }
    bool Close() override
    {
        aDone.Call(this);
        return false;
    }

private:
    Bitmap aPicture;
    Link aDone;
};

struct IntroSlideData
{
    std::unique_ptr<IntroWindow> pWindow;
    Timer aTimer;
    DECLARE_LINK(DoneHdl, void*);
};

IMPLEMENT_LINK(IntroSlideData, DoneHdl, void*, /*pCaller*/)
{
    // Called from the window's own input handlers too: the window goes on the loop's next
    // pass, never from inside them.
    if (pWindow && pWindow->IsVisible())
    {
        pWindow->Hide();
        aTimer.SetTimeout(0);
        aTimer.Start();
        return 0;
    }
    aTimer.Stop();
    pWindow.reset();
    return 0;
}

namespace
{
Application* pTheApp = nullptr;
}

Application* GetpApp()
{
    return pTheApp;
}

Application::Application()
{
    pTheApp = this;
}

Application::~Application()
{
    pIntro.reset();
    if (pTheApp == this)
        pTheApp = nullptr;
}

void Application::Main()
{
}

void Application::Main(int, char**)
{
    Main();
}

void Application::IntroSlide()
{
    const Bitmap aPicture{ ResId(INTRO_BITMAP_ID) };
    if (aPicture.IsEmpty())
        return;
    pIntro = std::make_unique<IntroSlideData>();
    const Link aDone = LINK(pIntro.get(), IntroSlideData, DoneHdl);
    pIntro->pWindow = std::make_unique<IntroWindow>(aPicture, aDone);
    pIntro->aTimer.SetTimeout(INTRO_SHOW_MS);
    pIntro->aTimer.SetTimeoutHdl(aDone);
    pIntro->pWindow->Show();
    pIntro->aTimer.Start();
}

void Application::EndIntroSlide()
{
    pIntro.reset();
}

bool Application::IsIntroShowing() const
{
    return pIntro && pIntro->pWindow && pIntro->pWindow->IsVisible();
}

void** Application::GetAppData(uint16_t nSlot)
{
    return nSlot < APP_DATA_SLOTS ? &aAppData[nSlot] : nullptr;
}

void Application::SetAppData(uint16_t nSlot, void* pData)
{
    if (nSlot < APP_DATA_SLOTS)
        aAppData[nSlot] = pData;
}

void Application::Wait(bool bWait)
{
    // An unmatched Wait(false) must not leave the count below zero, or the next Wait(true)
    // would not show as busy.
    if (bWait)
        ++nWaitCount;
    else if (nWaitCount > 0)
        --nWaitCount;
}
