#include "x11display.hxx"
#include "x11drop.hxx"
#include "x11selection.hxx"

#include <tulk/utf8.hxx>

#include <Xm/Xm.h>
#include <Xm/DrawingA.h>
#include <Xm/Protocols.h>
#include <X11/Shell.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Windows that another client destroyed under us: requests on them fail harmlessly, and
// their errors are expected, so they are not reported.
std::set<unsigned long> aLostWindows;

// Takes the place of Xlib's default handler, which ends the program on an error. Returning lets
// the program go on after the failed request.
int ReportXError(Display* pDisplay, XErrorEvent* pError)
{
    if (aLostWindows.count(pError->resourceid))
        return 0;
    // Zero-filled, with one byte held back from Xlib, so the text is terminated whatever its
    // length.
    char aText[160] = {};
    XGetErrorText(pDisplay, pError->error_code, aText, sizeof(aText) - 1);
    fprintf(stderr, "qel x11: %s (request %d.%d, resource 0x%lx)\n", aText,
            static_cast<int>(pError->request_code), static_cast<int>(pError->minor_code),
            pError->resourceid);
    return 0;
}

// Set while a display closes: a server that has already gone is no failure then.
bool bClosingDisplay = false;

// Returning from here hands control to the exit handler, EndWithoutServer, which decides whether
// the program ends.
int ReportLostServer(Display* pDisplay)
{
    if (!bClosingDisplay)
        fprintf(stderr, "qel x11: lost the connection to the X server %s\n", DisplayString(pDisplay));
    return 0;
}

// Without the server the program has no windows left, so it ends, as X programs do; only a
// display being closed (at the program's exit, say) carries on.
void EndWithoutServer(Display*, void*)
{
    if (!bClosingDisplay)
        exit(1);
}

int64_t NowMs()
{
    timespec aNow {};
    clock_gettime(CLOCK_MONOTONIC, &aNow);
    return static_cast<int64_t>(aNow.tv_sec) * 1000 + aNow.tv_nsec / 1000000;
}

// Alt is taken to be Mod1, the usual mapping. Caps Lock and the other modifier bits are dropped,
// so they do not turn a plain key into a combination.
uint16_t ModifiersOf(unsigned int nState)
{
    uint16_t nMods = 0;
    if (nState & ShiftMask)
        nMods |= X11_MOD_SHIFT;
    if (nState & ControlMask)
        nMods |= X11_MOD_CTRL;
    if (nState & Mod1Mask)
        nMods |= X11_MOD_ALT;
    return nMods;
}

// Reads the buttons held from an event's state bits; the wheel's bits are left out.
uint16_t ButtonsOf(unsigned int nState)
{
    uint16_t nButtons = 0;
    if (nState & Button1Mask)
        nButtons |= X11_BUTTON_LEFT;
    if (nState & Button2Mask)
        nButtons |= X11_BUTTON_MIDDLE;
    if (nState & Button3Mask)
        nButtons |= X11_BUTTON_RIGHT;
    return nButtons;
}

// Position of the lowest set bit: 0x00FF00 gives 8. An empty mask gives 0, where the shifting
// would otherwise not end.
int ShiftOfMask(unsigned long nMask)
{
    int nShift = 0;
    while (nMask && !(nMask & 1))
    {
        nMask >>= 1;
        ++nShift;
    }
    return nShift;
}

// Counts the set bits, which for an unbroken channel mask is the channel's width: 0xF800 gives 5.
int BitsOfMask(unsigned long nMask)
{
    int nBits = 0;
    for (; nMask; nMask >>= 1)
        nBits += static_cast<int>(nMask & 1);
    return nBits;
}

// The character of a keysym, for a display without an input method: Latin-1 keysyms are their
// own code points, Unicode keysyms carry theirs, and the Latin-9 letters and the euro sign that
// have keysyms of their own are looked up. 0 for keysyms that type nothing.
uint32_t CharOfKeySym(KeySym nSym)
{
    if ((nSym >= 0x20 && nSym <= 0x7E) || (nSym >= 0xA0 && nSym <= 0xFF))
        return static_cast<uint32_t>(nSym);
    if (nSym >= 0x01000100 && nSym <= 0x0110FFFF)
        return static_cast<uint32_t>(nSym - 0x01000000);
    struct Legacy
    {
        KeySym nSym;
        uint32_t nChar;
    };
    static const Legacy aLegacy[] = {
        { XK_EuroSign, 0x20AC }, { XK_OE, 0x0152 }, { XK_oe, 0x0153 }, { XK_Ydiaeresis, 0x0178 },
        { XK_Scaron, 0x0160 },   { XK_scaron, 0x0161 }, { XK_Zcaron, 0x017D }, { XK_zcaron, 0x017E },
    };
    for (const Legacy& r : aLegacy)
        if (r.nSym == nSym)
            return r.nChar;
    return 0;
}

// The characters of a UTF-8 text, one by one.
std::vector<uint32_t> CharsOf(const char* pText, size_t nLen)
{
    std::vector<uint32_t> aChars;
    size_t nBytes = 0;
    for (size_t i = 0; i < nLen; i += nBytes)
        aChars.push_back(Utf8CharAt(pText, nLen, i, nBytes));
    return aChars;
}

// Window titles: the window manager reads _NET_WM_NAME as UTF-8; WM_NAME, for those that
// read only that, gets the Latin-1 form (other characters as '?').
std::string Latin1Of(const char* pText)
{
    std::string a;
    for (uint32_t c : CharsOf(pText, strlen(pText)))
        a += c <= 0xFF ? static_cast<char>(c) : '?';
    return a;
}

// A valid UTF-8 form of the text, for properties that must hold one.
std::string ValidUtf8Of(const char* pText)
{
    std::string a;
    for (uint32_t c : CharsOf(pText, strlen(pText)))
        Utf8Append(a, c);
    return a;
}

// The input method (dead keys, compose sequences) opens in a UTF-8 character type where the
// system has one: it composes for that locale. The program's own locale is left as it was.
XIM OpenInputMethod(Display* pDisplay)
{
    const char* pOld = setlocale(LC_CTYPE, nullptr);
    std::string aOld = pOld ? pOld : "C";
    auto aIsUtf8 = [] { return strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
    if (!aIsUtf8() && !(setlocale(LC_CTYPE, "") && aIsUtf8()))
        setlocale(LC_CTYPE, "C.UTF-8");
    XIM pIM = nullptr;
    if (XSupportsLocale())
    {
        XSetLocaleModifiers("");
        pIM = XOpenIM(pDisplay, nullptr, nullptr, nullptr);
        if (!pIM)
        {
            // A named server that does not run: the built-in method still composes.
            XSetLocaleModifiers("@im=none");
            pIM = XOpenIM(pDisplay, nullptr, nullptr, nullptr);
        }
    }
    setlocale(LC_CTYPE, aOld.c_str());
    return pIM;
}

} // namespace

struct X11Frame
{
    struct X11DisplayImpl* pOwner = nullptr;
    uint32_t nId = 0;
    X11FrameSink* pSink = nullptr;
    Widget pShell = nullptr;
    Widget pArea = nullptr;
    int32_t nWidth = 1;
    int32_t nHeight = 1;
    // Sizes the toolkit asked for that the server has not confirmed yet: their ConfigureNotify
    // is no change from outside.
    std::deque<std::pair<int32_t, int32_t>> aRequestedSizes;
    bool bDead = false;     // destroyed by the toolkit; freed once Xt has destroyed its shell
    bool bLost = false;     // its window was destroyed by another client
    bool bMapped = false;
    bool bExposed = false;
    XIC pIC = nullptr;      // the input method's context of the area, null without one
};

struct X11DisplayImpl
{
    XtAppContext pApp = nullptr;
    Display* pDisplay = nullptr;
    Visual* pVisual = nullptr;
    int nDepth = 0;
    int nBitsPerPixel = 0;
    bool bDirectPixels = false;  // 0x00RRGGBB pixels can go to the server as they are
    // Otherwise each channel's place in the server's pixel: its lowest bit and its width.
    int aChannelShift[3] = {};
    int aChannelBits[3] = {};
    GC pGC = nullptr;
    Atom nDeleteAtom = 0;
    Atom nUtf8String = 0;
    Atom nNetWmName = 0;
    Atom nNetWmIconName = 0;
    XIM pIM = nullptr;
    // Read end, then write end; both are -1 when the pipe could not be made, and then WakeUp does
    // nothing.
    int aWakePipe[2] = { -1, -1 };
    // The last button press, to tell a double click.
    uint32_t nLastPressFrame = 0;
    unsigned int nLastPressButton = 0;
    ::Time nLastPressTime = 0;
    int nLastPressX = 0;
    int nLastPressY = 0;
    // Keeps a third quick press from making a second double click with the second one.
    bool bLastPressWasDouble = false;
    std::map<uint32_t, std::unique_ptr<X11Frame>> aFrames;
    // Destroyed frames whose widgets Xt has not destroyed yet: inside a dispatch Xt puts that
    // off until the dispatch returns, and delivers events to them until then.
    std::vector<std::unique_ptr<X11Frame>> aDead;
    // Kept between calls, so that converting a raster need not allocate each time.
    std::vector<char> aConverted;
    // Declared before pDrop, which is constructed with a reference to it.
    std::unique_ptr<X11Selections> pSelections;
    std::unique_ptr<X11DropTarget> pDrop;

    X11Frame* Find(uint32_t nFrame) const
    {
        auto it = aFrames.find(nFrame);
        return it == aFrames.end() ? nullptr : it->second.get();
    }
    // Takes null too, so the result of Find can be tested here directly.
    bool Usable(const X11Frame* pFrame) const
    {
        return pFrame && !pFrame->bDead && !pFrame->bLost;
    }
};

namespace
{

// Raster pixels are 0x00RRGGBB; a server with another layout gets them converted, each
// channel keeping its top bits.
unsigned long ServerPixel(const X11DisplayImpl& rImpl, uint32_t nRGB)
{
    unsigned long nPixel = 0;
    for (int c = 0; c < 3; ++c)
    {
        // c runs over red, green and blue, with shifts of 16, 8 and 0.
        unsigned long nValue = (nRGB >> (16 - 8 * c)) & 0xFF;
        int nBits = rImpl.aChannelBits[c];
        // For a 5-6-5 server 0xFF8000 becomes 0xFC00: red 0xFF >> 3 is 31, placed at bit 11; green
        // 0x80 >> 2 is 32, placed at bit 5; blue is 0. Channels wider than 8 bits are shifted up
        // instead.
        nValue = nBits >= 8 ? nValue << (nBits - 8) : nValue >> (8 - nBits);
        nPixel |= nValue << rImpl.aChannelShift[c];
    }
    return nPixel;
}

void OnExpose(Widget, XtPointer pClient, XtPointer pCall)
{
    auto* pFrame = static_cast<X11Frame*>(pClient);
    auto* pInfo = static_cast<XmDrawingAreaCallbackStruct*>(pCall);
    // The widget also passes on GraphicsExpose events, which have another layout, so the type is
    // checked before xexpose is read.
    if (pFrame->bDead || pFrame->bLost || !pInfo || !pInfo->event || pInfo->event->type != Expose)
        return;
    const XExposeEvent& rEvent = pInfo->event->xexpose;
    pFrame->pSink->FrameExposed(rEvent.x, rEvent.y, rEvent.width, rEvent.height);
    // A count of 0 marks the last rectangle of a series. The sink may have destroyed the frame
    // during the call; the object is still there, as Xt puts off the destruction inside a
    // dispatch.
    if (rEvent.count == 0 && !pFrame->bDead)
        pFrame->bExposed = true;
}

// Judges a press against the previous one and then records it, so it must run exactly once for
// each press.
uint16_t ClicksOf(X11Frame& rFrame, const XButtonEvent& rButton)
{
    X11DisplayImpl& rImpl = *rFrame.pOwner;
    const ::Time nMultiClick = XtGetMultiClickTime(rButton.display);
    // A double click needs the same frame and button, at most 4 pixels of travel on each axis and
    // Xt's time limit. With a limit of 200 ms, presses on one spot at 1000, 1150 and 1300 give 1,
    // 2 and 1. The test for a later time comes before the subtraction because the times are
    // unsigned and would wrap.
    bool bDouble = !rImpl.bLastPressWasDouble && rImpl.nLastPressFrame == rFrame.nId &&
                   rImpl.nLastPressButton == rButton.button && rButton.time >= rImpl.nLastPressTime &&
                   rButton.time - rImpl.nLastPressTime <= nMultiClick &&
                   std::abs(rButton.x - rImpl.nLastPressX) <= 4 && std::abs(rButton.y - rImpl.nLastPressY) <= 4;
    rImpl.nLastPressFrame = rFrame.nId;
    rImpl.nLastPressButton = rButton.button;
    rImpl.nLastPressTime = rButton.time;
    rImpl.nLastPressX = rButton.x;
    rImpl.nLastPressY = rButton.y;
    rImpl.bLastPressWasDouble = bDouble;
    return bDouble ? 2 : 1;
}

void OnInput(Widget, XtPointer pClient, XEvent* pEvent, Boolean*)
{
    auto* pFrame = static_cast<X11Frame*>(pClient);
    if (pFrame->bDead || pFrame->bLost)
        return;
    X11FrameSink* pSink = pFrame->pSink;
    switch (pEvent->type)
    {
        case ButtonPress:
        case ButtonRelease:
        {
            const XButtonEvent& rButton = pEvent->xbutton;
            // Buttons 4 to 7 are the wheel's notches; their releases say nothing more.
            if (rButton.button >= 4 && rButton.button <= 7)
            {
                if (pEvent->type == ButtonPress)
                    pSink->FrameWheel(rButton.x, rButton.y, static_cast<uint16_t>(rButton.button),
                                      ModifiersOf(rButton.state));
                break;
            }
            if (rButton.button < 1 || rButton.button > 3)
                break;
            bool bDown = pEvent->type == ButtonPress;
            uint16_t nClicks = bDown ? ClicksOf(*pFrame, rButton) : 1;
            pSink->FrameMouseButton(bDown, rButton.x, rButton.y, static_cast<uint16_t>(rButton.button),
                                    nClicks, ModifiersOf(rButton.state));
            break;
        }
        case MotionNotify:
        {
            const XMotionEvent& rMotion = pEvent->xmotion;
            pSink->FrameMouseMove(rMotion.x, rMotion.y, ButtonsOf(rMotion.state),
                                  ModifiersOf(rMotion.state));
            break;
        }
        case KeyPress:
        {
            XKeyEvent aKey = pEvent->xkey;
            KeySym nSym = NoSymbol;
            uint16_t nMods = ModifiersOf(aKey.state);
            if (pFrame->pIC)
            {
                std::vector<char> aText(64);
                Status nStatus = 0;
                int nLen = Xutf8LookupString(pFrame->pIC, &aKey, aText.data(), static_cast<int>(aText.size()), &nSym,
                                             &nStatus);
                if (nStatus == XBufferOverflow)
                {
                    // A long composed text: asked for again with the room it needs.
                    aText.resize(static_cast<size_t>(nLen) + 1);
                    nLen = Xutf8LookupString(pFrame->pIC, &aKey, aText.data(), static_cast<int>(aText.size()), &nSym,
                                             &nStatus);
                }
                if (nStatus == XBufferOverflow || nStatus == XLookupNone)
                    break;
                if (nStatus == XLookupChars)
                    nSym = NoSymbol;
                bool bChars = nStatus == XLookupChars || nStatus == XLookupBoth;
                // A composed text of several characters arrives as one key each.
                std::vector<uint32_t> aChars = bChars ? CharsOf(aText.data(), static_cast<size_t>(nLen)) : std::vector<uint32_t>();
                if (aChars.size() > 1)
                {
                    for (uint32_t nChar : aChars)
                        pSink->FrameKey(0, nChar, nMods);
                    break;
                }
                uint32_t nChar = aChars.empty() ? 0 : aChars[0];
                if (nSym != NoSymbol || nChar)
                    pSink->FrameKey(static_cast<uint32_t>(nSym), nChar, nMods);
                break;
            }
            char aText[8] = {};
            int nLen = XLookupString(&aKey, aText, sizeof(aText) - 1, &nSym, nullptr);
            uint32_t nChar = nLen == 1 ? static_cast<unsigned char>(aText[0]) : 0;
            if (!nChar)
                nChar = CharOfKeySym(nSym);
            if (nSym != NoSymbol || nChar)
                pSink->FrameKey(static_cast<uint32_t>(nSym), nChar, nMods);
            break;
        }
        default:
            break;
    }
}

void OnShellEvent(Widget pShell, XtPointer pClient, XEvent* pEvent, Boolean*)
{
    auto* pFrame = static_cast<X11Frame*>(pClient);
    if (pFrame->bDead || pFrame->bLost)
        return;
    switch (pEvent->type)
    {
        case MapNotify:
            pFrame->bMapped = true;
            break;
        case UnmapNotify:
            pFrame->bMapped = false;
            // What was drawn no longer counts once the window is unmapped: it needs a new Expose
            // after the next map.
            pFrame->bExposed = false;
            break;
        case ConfigureNotify:
        {
            const XConfigureEvent& rConfigure = pEvent->xconfigure;
            auto& rRequested = pFrame->aRequestedSizes;
            // Looks for a size that SetFrameSize asked for, which the toolkit already knows and
            // must not hear of as a resize.
            auto it = std::find(rRequested.begin(), rRequested.end(),
                                std::pair<int32_t, int32_t>(rConfigure.width, rConfigure.height));
            if (it != rRequested.end())
            {
                // Requests older than the match go too, as the server has passed them by. With
                // 300x200 and 400x300 waiting, a notice of 400x300 clears both, one of 300x200
                // just the first.
                rRequested.erase(rRequested.begin(), it + 1);
                break;
            }
            // A ConfigureNotify also comes when the window merely moves; with an unchanged size
            // there is nothing to report.
            if (rConfigure.width != pFrame->nWidth || rConfigure.height != pFrame->nHeight)
            {
                pFrame->nWidth = rConfigure.width;
                pFrame->nHeight = rConfigure.height;
                // The shell only carries the area: the area follows it.
                XtVaSetValues(pFrame->pArea, XmNwidth, static_cast<Dimension>(rConfigure.width),
                              XmNheight, static_cast<Dimension>(rConfigure.height), nullptr);
                // Comes last, after the frame's own size is up to date, so a raster presented from
                // the sink is clipped to the new size.
                pFrame->pSink->FrameResized(rConfigure.width, rConfigure.height);
            }
            break;
        }
        case DestroyNotify:
            // Only another client destroys our window while the frame lives (a window manager's
            // forced close, a tool): the user wants it gone, so it counts as a close request.
            if (pEvent->xdestroywindow.window == XtWindow(pShell))
            {
                // Set before the sink is told, so whatever the toolkit does in answer sends no
                // requests to the vanished windows.
                pFrame->bLost = true;
                aLostWindows.insert(XtWindow(pShell));
                // The area's window went with its parent, so errors naming either id are expected
                // from now on.
                aLostWindows.insert(XtWindow(pFrame->pArea));
                pFrame->pSink->FrameCloseRequest();
            }
            break;
        default:
            break;
    }
}

void OnShellMessage(Widget pShell, XtPointer pClient, XEvent* pEvent, Boolean*)
{
    auto* pFrame = static_cast<X11Frame*>(pClient);
    // Registered for the events that no mask selects, of which only client messages matter here.
    if (pFrame->bDead || pFrame->bLost || pEvent->type != ClientMessage)
        return;
    // Drag and drop arrives as client messages to the shell; the area's window goes along as well.
    pFrame->pOwner->pDrop->HandleMessage(*pEvent, XtWindow(pShell), XtWindow(pFrame->pArea), *pFrame->pSink);
}

// The window manager's close button only asks. The shell does nothing by itself, so the frame
// stays until the toolkit destroys it.
void OnDeleteWindow(Widget, XtPointer pClient, XtPointer)
{
    auto* pFrame = static_cast<X11Frame*>(pClient);
    if (!pFrame->bDead && !pFrame->bLost)
        pFrame->pSink->FrameCloseRequest();
}

// Xt calls this only when it really destroys the shell: no event reaches the frame after it.
void OnShellDestroyed(Widget, XtPointer pClient, XtPointer)
{
    auto* pFrame = static_cast<X11Frame*>(pClient);
    // Frees pFrame, so nothing may use it afterwards. DestroyFrame must already have moved it to
    // aDead, or nothing is found here.
    std::erase_if(pFrame->pOwner->aDead, [pFrame](const std::unique_ptr<X11Frame>& p) { return p.get() == pFrame; });
}

void SetUtf8Title(const X11DisplayImpl& rImpl, ::Window nWindow, const char* pTitle)
{
    std::string aTitle = ValidUtf8Of(pTitle);
    for (Atom nProperty : { rImpl.nNetWmName, rImpl.nNetWmIconName })
        XChangeProperty(rImpl.pDisplay, nWindow, nProperty, rImpl.nUtf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(aTitle.data()), static_cast<int>(aTitle.size()));
}

// Selection traffic goes to windows that are no widgets: Xt would drop it, so it is taken
// before Xt's own dispatch.
std::map<Display*, X11DisplayImpl*> aDisplays;
const int aSelectionEventTypes[] = { SelectionRequest, SelectionClear, SelectionNotify, PropertyNotify };
// Xt's earlier dispatchers, indexed by event type, kept so that events the selection code declines
// can go on to them.
XtEventDispatchProc aXtDispatchers[LASTEvent] = {};

Boolean DispatchSelectionEvent(XEvent* pEvent)
{
    auto it = aDisplays.find(pEvent->xany.display);
    // PropertyNotify also occurs on Xt's own windows, so an event counts as taken only when
    // HandleEvent says so.
    if (it != aDisplays.end() && it->second->pSelections && it->second->pSelections->HandleEvent(*pEvent))
        return True;
    XtEventDispatchProc pXt = aXtDispatchers[pEvent->type];
    return pXt ? pXt(pEvent) : False;
}

} // namespace

std::unique_ptr<X11Display> X11Display::Open(const char* pDisplayName)
{
    static bool bToolkitReady = false;
    if (!bToolkitReady)
    {
        XtToolkitInitialize();
        bToolkitReady = true;
    }
    // The connection first: Xt's own open keeps a little memory when no server answers.
    Display* pConnection = XOpenDisplay(pDisplayName);
    if (!pConnection)
        return nullptr;
    auto pImpl = std::make_unique<X11DisplayImpl>();
    pImpl->pApp = XtCreateApplicationContext();
    int nArgc = 0;
    char* aArgv[1] = { nullptr };
    XtDisplayInitialize(pImpl->pApp, pConnection, "qel", "Qel", nullptr, 0, &nArgc, aArgv);
    pImpl->pDisplay = pConnection;
    XSetErrorHandler(ReportXError);
    XSetIOErrorHandler(ReportLostServer);
    XSetIOErrorExitHandler(pImpl->pDisplay, EndWithoutServer, nullptr);

    Display* pDisplay = pImpl->pDisplay;
    int nScreen = DefaultScreen(pDisplay);
    pImpl->pVisual = DefaultVisual(pDisplay, nScreen);
    pImpl->nDepth = DefaultDepth(pDisplay, nScreen);
    int nFormats = 0;
    XPixmapFormatValues* pFormats = XListPixmapFormats(pDisplay, &nFormats);
    for (int i = 0; i < nFormats; ++i)
        if (pFormats[i].depth == pImpl->nDepth)
            pImpl->nBitsPerPixel = pFormats[i].bits_per_pixel;
    if (pFormats)
        XFree(pFormats);
    const Visual* pVisual = pImpl->pVisual;
    pImpl->bDirectPixels = pImpl->nBitsPerPixel == 32 && (pImpl->nDepth == 24 || pImpl->nDepth == 32) &&
                           pVisual->red_mask == 0xFF0000 && pVisual->green_mask == 0x00FF00 &&
                           pVisual->blue_mask == 0x0000FF;
    const unsigned long aMasks[3] = { pVisual->red_mask, pVisual->green_mask, pVisual->blue_mask };
    for (int c = 0; c < 3; ++c)
    {
        pImpl->aChannelShift[c] = ShiftOfMask(aMasks[c]);
        pImpl->aChannelBits[c] = BitsOfMask(aMasks[c]);
    }
    pImpl->pGC = XCreateGC(pDisplay, DefaultRootWindow(pDisplay), 0, nullptr);
    pImpl->nDeleteAtom = XmInternAtom(pDisplay, const_cast<char*>("WM_DELETE_WINDOW"), False);
    pImpl->nUtf8String = XInternAtom(pDisplay, "UTF8_STRING", False);
    pImpl->nNetWmName = XInternAtom(pDisplay, "_NET_WM_NAME", False);
    pImpl->nNetWmIconName = XInternAtom(pDisplay, "_NET_WM_ICON_NAME", False);
    pImpl->pIM = OpenInputMethod(pDisplay);
    if (pipe2(pImpl->aWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        pImpl->aWakePipe[0] = pImpl->aWakePipe[1] = -1;
    pImpl->pSelections = std::make_unique<X11Selections>(pDisplay);
    pImpl->pDrop = std::make_unique<X11DropTarget>(pDisplay, *pImpl->pSelections);
    aDisplays[pDisplay] = pImpl.get();
    for (int nType : aSelectionEventTypes)
        aXtDispatchers[nType] = XtSetEventDispatcher(pDisplay, nType, DispatchSelectionEvent);

    std::unique_ptr<X11Display> pResult(new X11Display);
    pResult->mpImpl = std::move(pImpl);
    return pResult;
}

X11Display::~X11Display()
{
    if (!mpImpl)
        return;
    bClosingDisplay = true;
    std::vector<uint32_t> aLive;
    for (const auto& rEntry : mpImpl->aFrames)
        aLive.push_back(rEntry.first);
    for (uint32_t nFrame : aLive)
        DestroyFrame(nFrame);
    XFreeGC(mpImpl->pDisplay, mpImpl->pGC);
    mpImpl->pDrop.reset();
    mpImpl->pSelections.reset();
    if (mpImpl->pIM)
        XCloseIM(mpImpl->pIM);
    aDisplays.erase(mpImpl->pDisplay);
    for (int nFd : mpImpl->aWakePipe)
        if (nFd >= 0)
            close(nFd);
    // Closes the display too.
    XtDestroyApplicationContext(mpImpl->pApp);
    bClosingDisplay = false;
}

uint32_t X11Display::CreateFrame(X11FrameSink* pSink, const char* pTitle, int32_t nX, int32_t nY,
                                 int32_t nWidth, int32_t nHeight)
{
    if (!pSink)
        return 0;
    auto pFrame = std::make_unique<X11Frame>();
    pFrame->pOwner = mpImpl.get();
    // Unique for the life of the process, across displays.
    static uint32_t nNextFrame = 1;
    pFrame->nId = nNextFrame++;
    pFrame->pSink = pSink;
    pFrame->nWidth = std::max<int32_t>(nWidth, 1);
    pFrame->nHeight = std::max<int32_t>(nHeight, 1);
    // The place is a request: without a window manager it is where the window appears.
    std::string aLatin1Title = Latin1Of(pTitle ? pTitle : "");
    pFrame->pShell = XtVaAppCreateShell(
        "frame", "Qel", topLevelShellWidgetClass, mpImpl->pDisplay,
        XmNtitle, aLatin1Title.c_str(), XmNiconName, aLatin1Title.c_str(),
        XmNtitleEncoding, XA_STRING, XmNiconNameEncoding, XA_STRING,
        XmNdeleteResponse, XmDO_NOTHING, XmNallowShellResize, True, XmNinput, True,
        XmNx, static_cast<Position>(nX), XmNy, static_cast<Position>(nY),
        XmNmappedWhenManaged, True, nullptr);
    if (!pFrame->pShell)
        return 0;
    pFrame->pArea = XtVaCreateManagedWidget(
        "area", xmDrawingAreaWidgetClass, pFrame->pShell,
        XmNwidth, static_cast<Dimension>(pFrame->nWidth), XmNheight, static_cast<Dimension>(pFrame->nHeight),
        XmNmarginWidth, 0, XmNmarginHeight, 0, XmNresizePolicy, XmRESIZE_NONE,
        XmNborderWidth, 0, XmNtraversalOn, True, nullptr);

    X11Frame* pRaw = pFrame.get();
    XtAddCallback(pFrame->pArea, XmNexposeCallback, OnExpose, pRaw);
    XtAddEventHandler(pFrame->pArea,
                      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask,
                      False, OnInput, pRaw);
    XtAddEventHandler(pFrame->pShell, StructureNotifyMask, False, OnShellEvent, pRaw);
    XtAddEventHandler(pFrame->pShell, NoEventMask, True, OnShellMessage, pRaw);
    XmAddWMProtocolCallback(pFrame->pShell, mpImpl->nDeleteAtom, OnDeleteWindow, pRaw);
    XtAddCallback(pFrame->pShell, XmNdestroyCallback, OnShellDestroyed, pRaw);
    XtRealizeWidget(pFrame->pShell);
    // The raster paints every pixel: a background the server fills first would only flicker.
    XSetWindowBackgroundPixmap(mpImpl->pDisplay, XtWindow(pFrame->pArea), None);
    mpImpl->pDrop->MakeAware(XtWindow(pFrame->pShell));
    SetUtf8Title(*mpImpl, XtWindow(pFrame->pShell), pTitle ? pTitle : "");
    if (mpImpl->pIM)
        pFrame->pIC = XCreateIC(mpImpl->pIM, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                                XtWindow(pFrame->pArea), XNFocusWindow, XtWindow(pFrame->pArea), nullptr);
    if (pFrame->pIC)
        XSetICFocus(pFrame->pIC);

    uint32_t nId = pFrame->nId;
    mpImpl->aFrames.emplace(nId, std::move(pFrame));
    return nId;
}

void X11Display::DestroyFrame(uint32_t nFrame)
{
    auto it = mpImpl->aFrames.find(nFrame);
    if (it == mpImpl->aFrames.end())
        return;
    X11Frame* pFrame = it->second.get();
    pFrame->bDead = true;
    if (pFrame->pIC)
    {
        XDestroyIC(pFrame->pIC);
        pFrame->pIC = nullptr;
    }
    mpImpl->pDrop->Forget(XtWindow(pFrame->pShell));
    Widget pShell = pFrame->pShell;
    mpImpl->aDead.push_back(std::move(it->second));
    mpImpl->aFrames.erase(it);
    // Outside a dispatch this frees the frame at once, through OnShellDestroyed.
    XtDestroyWidget(pShell);
}

void X11Display::ShowFrame(uint32_t nFrame, bool bShow)
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    if (!mpImpl->Usable(pFrame))
        return;
    // XtGrabNone leaves the input of the other frames alone: the shell is not modal.
    if (bShow)
        XtPopup(pFrame->pShell, XtGrabNone);
    else
        XtPopdown(pFrame->pShell);
}

void X11Display::SetFrameTitle(uint32_t nFrame, const char* pTitle)
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    if (!mpImpl->Usable(pFrame))
        return;
    std::string aLatin1Title = Latin1Of(pTitle ? pTitle : "");
    XtVaSetValues(pFrame->pShell, XmNtitle, aLatin1Title.c_str(), XmNiconName, aLatin1Title.c_str(), nullptr);
    SetUtf8Title(*mpImpl, XtWindow(pFrame->pShell), pTitle ? pTitle : "");
}

void X11Display::SetFramePos(uint32_t nFrame, int32_t nX, int32_t nY)
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    if (!mpImpl->Usable(pFrame))
        return;
    XtVaSetValues(pFrame->pShell, XmNx, static_cast<Position>(nX), XmNy, static_cast<Position>(nY), nullptr);
}

void X11Display::SetFrameSize(uint32_t nFrame, int32_t nWidth, int32_t nHeight)
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    if (!mpImpl->Usable(pFrame))
        return;
    // X has no empty windows; a 0-pixel toolkit window shows as one pixel.
    nWidth = std::max<int32_t>(nWidth, 1);
    nHeight = std::max<int32_t>(nHeight, 1);
    // Xt sends nothing for an unchanged size, so the server would confirm nothing either.
    if (nWidth == pFrame->nWidth && nHeight == pFrame->nHeight)
        return;
    // Stored at once, without waiting for the server, so the next PutRaster already clips to the
    // new size.
    pFrame->nWidth = nWidth;
    pFrame->nHeight = nHeight;
    // Noted before the request goes out, so that OnShellEvent can tell its confirmation from a
    // resize by the user or the window manager.
    pFrame->aRequestedSizes.emplace_back(nWidth, nHeight);
    XtVaSetValues(pFrame->pArea, XmNwidth, static_cast<Dimension>(pFrame->nWidth),
                  XmNheight, static_cast<Dimension>(pFrame->nHeight), nullptr);
    XtVaSetValues(pFrame->pShell, XmNwidth, static_cast<Dimension>(pFrame->nWidth),
                  XmNheight, static_cast<Dimension>(pFrame->nHeight), nullptr);
}

// Tells the window manager which frame this one belongs to. Nothing happens unless both are
// usable, as the hint needs both shell windows.
void X11Display::SetFrameTransientFor(uint32_t nFrame, uint32_t nOwnerFrame)
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    X11Frame* pOwner = mpImpl->Find(nOwnerFrame);
    if (!mpImpl->Usable(pFrame) || !mpImpl->Usable(pOwner))
        return;
    XSetTransientForHint(mpImpl->pDisplay, XtWindow(pFrame->pShell), XtWindow(pOwner->pShell));
}

// Copies a part of the raster to the same place in the window. nStride counts pixels, not bytes,
// and may exceed the raster's width.
void X11Display::PutRaster(uint32_t nFrame, const uint32_t* pPixels, int32_t nRasterWidth,
                           int32_t nRasterHeight, int32_t nStride, int32_t nX, int32_t nY,
                           int32_t nWidth, int32_t nHeight)
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    if (!mpImpl->Usable(pFrame) || !pPixels || nRasterWidth <= 0 || nRasterHeight <= 0 ||
        nStride < nRasterWidth)
        return;
    // Clip to the raster and to the window: both may be larger than the other.
    int32_t nLeft = std::max<int32_t>(nX, 0);
    int32_t nTop = std::max<int32_t>(nY, 0);
    // Added in 64 bits, so a large offset and width cannot overflow. With nX -10, nWidth 50, a
    // raster 200 wide and a window 30 wide, the part runs from 0 to min(40, 30) = 30.
    int32_t nRight = std::min<int64_t>(static_cast<int64_t>(nX) + nWidth, std::min(nRasterWidth, pFrame->nWidth));
    int32_t nBottom = std::min<int64_t>(static_cast<int64_t>(nY) + nHeight, std::min(nRasterHeight, pFrame->nHeight));
    // Also catches negative sizes and parts that lie wholly outside.
    if (nLeft >= nRight || nTop >= nBottom)
        return;
    int32_t nW = nRight - nLeft;
    int32_t nH = nBottom - nTop;

    Display* pDisplay = mpImpl->pDisplay;
    ::Window nWindow = XtWindow(pFrame->pArea);
    if (mpImpl->bDirectPixels)
    {
        // Points the image at the raster's first row of the part: nothing is copied.
        const uint32_t* pFirst = pPixels + static_cast<size_t>(nTop) * nStride;
        // The image starts at column 0 of the raster, so it is nRight wide, not nW. For columns 10
        // to 50 it is 50 wide, and XPutImage below skips the first 10.
        XImage* pImage = XCreateImage(pDisplay, mpImpl->pVisual, mpImpl->nDepth, ZPixmap, 0,
                                      reinterpret_cast<char*>(const_cast<uint32_t*>(pFirst)),
                                      static_cast<unsigned>(nRight), static_cast<unsigned>(nH), 32,
                                      nStride * 4);
        if (!pImage)
            return;
        // XCreateImage assumes the server's byte order; this states the order of the raster's
        // bytes, and XPutImage swaps them where the two differ.
        pImage->byte_order = LSBFirst;
        XPutImage(pDisplay, nWindow, mpImpl->pGC, pImage, nLeft, 0, nLeft, nTop,
                  static_cast<unsigned>(nW), static_cast<unsigned>(nH));
        // XDestroyImage frees the image's data, but the pixels belong to the caller.
        pImage->data = nullptr;
        XDestroyImage(pImage);
        return;
    }

    // Made without data: Xlib works out the row length from the width and the 32-bit padding, and
    // the buffer is sized from that.
    XImage* pImage = XCreateImage(pDisplay, mpImpl->pVisual, mpImpl->nDepth, ZPixmap, 0, nullptr,
                                  static_cast<unsigned>(nW), static_cast<unsigned>(nH), 32, 0);
    if (!pImage)
        return;
    mpImpl->aConverted.assign(static_cast<size_t>(pImage->bytes_per_line) * nH, 0);
    pImage->data = mpImpl->aConverted.data();
    for (int32_t y = 0; y < nH; ++y)
    {
        const uint32_t* pRow = pPixels + static_cast<size_t>(nTop + y) * nStride + nLeft;
        for (int32_t x = 0; x < nW; ++x)
            XPutPixel(pImage, x, y, ServerPixel(*mpImpl, pRow[x]));
    }
    // This image holds just the clipped part, so its source corner is 0, 0, unlike in the direct
    // case.
    XPutImage(pDisplay, nWindow, mpImpl->pGC, pImage, 0, 0, nLeft, nTop, static_cast<unsigned>(nW),
              static_cast<unsigned>(nH));
    // The buffer belongs to aConverted, so it is taken out before XDestroyImage can free it.
    pImage->data = nullptr;
    XDestroyImage(pImage);
}

// Returns true once Xt has handled something, a timer included; false means the time is up or
// WakeUp was called. A negative timeout waits until one of these happens, 0 does not wait.
bool X11Display::Dispatch(int32_t nTimeoutMs)
{
    XtAppContext pApp = mpImpl->pApp;
    bool bHandled = false;
    bool bWoken = false;
    auto aDrain = [&] {
        while (XtAppPending(pApp))
        {
            XtAppProcessEvent(pApp, XtIMAll);
            bHandled = true;
        }
    };
    auto aTakeWakeUps = [&] {
        char aBytes[64];
        // Empties the pipe, so several wake-ups before this point end one wait, not several.
        while (mpImpl->aWakePipe[0] >= 0 && read(mpImpl->aWakePipe[0], aBytes, sizeof(aBytes)) > 0)
            bWoken = true;
    };
    // Requests still in Xlib's buffer must be on their way before sleeping, or the answers waited
    // for would not come.
    XFlush(mpImpl->pDisplay);
    aTakeWakeUps();
    // Comes before the poll because Xlib may already have read events into its own queue, where
    // polling the socket does not show them.
    aDrain();
    int64_t nEnd = nTimeoutMs < 0 ? -1 : NowMs() + nTimeoutMs;
    // The time is slept in slices of at most 100 ms: a timeout of 250 becomes about 100, 100 and
    // 50.
    while (!bHandled && !bWoken && nTimeoutMs != 0)
    {
        // Motif keeps Xt timers of its own: wake now and then so that they run.
        int nSlice = 100;
        if (nEnd >= 0)
        {
            int64_t nLeft = nEnd - NowMs();
            if (nLeft <= 0)
                break;
            nSlice = static_cast<int>(std::min<int64_t>(nLeft, nSlice));
        }
        pollfd aPoll[2] = { { ConnectionNumber(mpImpl->pDisplay), POLLIN, 0 },
                            { mpImpl->aWakePipe[0], POLLIN, 0 } };
        // The result does not matter: after data, a timeout or an interrupting signal, the loop
        // looks at both sources again. Without a pipe only the connection is polled.
        poll(aPoll, mpImpl->aWakePipe[0] >= 0 ? 2 : 1, nSlice);
        aTakeWakeUps();
        aDrain();
    }
    // Sends what the callbacks asked for, as the caller may not dispatch again soon.
    XFlush(mpImpl->pDisplay);
    return bHandled;
}

// Only writes to the pipe and makes no X call. The byte stays there, so a wake-up sent before
// Dispatch starts to wait still ends that wait.
void X11Display::WakeUp()
{
    if (mpImpl->aWakePipe[1] >= 0)
    {
        char c = 1;
        // A full pipe already holds a wake-up: nothing is lost when this write fails.
        [[maybe_unused]] ssize_t n = write(mpImpl->aWakePipe[1], &c, 1);
    }
}

void X11Display::Sync()
{
    // False keeps the events that arrive during the round trip in the queue for the next Dispatch.
    XSync(mpImpl->pDisplay, False);
}

// 0 also stands for a frame whose window another client has destroyed.
uint32_t X11Display::GetShellWindowId(uint32_t nFrame) const
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    return mpImpl->Usable(pFrame) ? static_cast<uint32_t>(XtWindow(pFrame->pShell)) : 0;
}

uint32_t X11Display::GetAreaWindowId(uint32_t nFrame) const
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    return mpImpl->Usable(pFrame) ? static_cast<uint32_t>(XtWindow(pFrame->pArea)) : 0;
}

// Asks the server with a round trip, whereas IsFrameExposed goes by the events handled so far. A
// mapped window inside an unmapped one is not viewable.
bool X11Display::IsFrameViewable(uint32_t nFrame) const
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    if (!mpImpl->Usable(pFrame))
        return false;
    XWindowAttributes aAttributes {};
    if (!XGetWindowAttributes(mpImpl->pDisplay, XtWindow(pFrame->pArea), &aAttributes))
        return false;
    return aAttributes.map_state == IsViewable;
}

bool X11Display::IsFrameExposed(uint32_t nFrame) const
{
    X11Frame* pFrame = mpImpl->Find(nFrame);
    // Both flags change as events are dispatched, so a caller waiting for them has to keep
    // Dispatch running.
    return mpImpl->Usable(pFrame) && pFrame->bMapped && pFrame->bExposed;
}

void X11Display::SetClipboard(std::shared_ptr<X11Data> pOffer)
{
    mpImpl->pSelections->SetClipboard(std::move(pOffer));
}

std::shared_ptr<X11Data> X11Display::GetClipboard()
{
    return mpImpl->pSelections->GetClipboard();
}

void X11Display::SetPrimary(std::shared_ptr<X11Data> pOffer)
{
    mpImpl->pSelections->SetPrimary(std::move(pOffer));
}

std::shared_ptr<X11Data> X11Display::GetPrimary()
{
    return mpImpl->pSelections->GetPrimary();
}
