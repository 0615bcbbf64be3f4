#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Kept to the end of the process: windows that are globals may still destroy their frames.
DisplayBackend* pChosen = nullptr;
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
        pChosen = Choose();
    return pChosen;
}

void SetDisplayBackend(DisplayBackend* pBackend)
{
    pOverride = pBackend;
}
