#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<DisplayBackend> pChosen;
DisplayBackend* pOverride = nullptr;

DisplayBackend* Choose()
{
    const char* pForce = getenv("QEL_DISPLAY");
    const char* pDisplay = getenv("DISPLAY");
    bool bHeadless = (pForce && strcmp(pForce, "headless") == 0) || !pDisplay || !*pDisplay;
#ifdef QEL_HAVE_X11
    if (!bHeadless)
    {
        if (DisplayBackend* pX11 = CreateX11Backend())
            return pX11;
        fprintf(stderr, "qel: cannot open display \"%s\"; running without a screen\n", pDisplay);
    }
#else
    (void)bHeadless;
#endif
    return new HeadlessBackend;
}
}

DisplayBackend* GetDisplayBackend()
{
    if (pOverride)
        return pOverride;
    if (!pChosen)
        pChosen.reset(Choose());
    return pChosen.get();
}

void SetDisplayBackend(DisplayBackend* pBackend)
{
    pOverride = pBackend;
}
