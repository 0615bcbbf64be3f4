#include <qel/app.hxx>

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
    if (pTheApp == this)
        pTheApp = nullptr;
}

void Application::Main()
{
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
