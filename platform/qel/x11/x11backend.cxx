/*
 * Translates between the toolkit's display interface and the X11 display layer, in both
 * directions. Calls on frames go down through X11Backend, which passes them on when the id is in
 * aFrames. X input comes back up while WaitForEvents runs Dispatch: the display calls a frame's
 * X11FrameAdapter, which builds a DisplayEvent and hands it to Report. Report counts it and
 * delivers it, and the count tells WaitForEvents whether the toolkit saw anything. Clipboard data
 * crosses through two small wrappers that present one side's offer as the other's. The display
 * holds bare pointers to the adapters, so an adapter has to outlive its frame there.
 */
#include "x11backend.hxx"
#include "x11display.hxx"
#include "x11selection.hxx"

#include <X11/keysym.h>

#include <time.h>

#include <algorithm>

namespace
{

// The monotonic clock does not jump when the system time is set, so deadlines computed from it
// hold. Seconds are widened before the multiplication so that it is done in 64 bits.
int64_t NowMs()
{
    timespec aNow {};
    clock_gettime(CLOCK_MONOTONIC, &aNow);
    return static_cast<int64_t>(aNow.tv_sec) * 1000 + aNow.tv_nsec / 1000000;
}

uint16_t ToolkitModifiers(uint16_t nX11Modifiers)
{
    uint16_t nResult = 0;
    if (nX11Modifiers & X11_MOD_SHIFT)
        nResult |= KEY_SHIFT;
    if (nX11Modifiers & X11_MOD_CTRL)
        nResult |= KEY_MOD1;
    if (nX11Modifiers & X11_MOD_ALT)
        nResult |= KEY_MOD2;
    return nResult;
}

// Takes the set of buttons held during a move, so several results can be combined, unlike the
// single button of a press or release.
uint16_t ToolkitButtons(uint16_t nX11Buttons)
{
    uint16_t nResult = 0;
    if (nX11Buttons & X11_BUTTON_LEFT)
        nResult |= MOUSE_LEFT;
    if (nX11Buttons & X11_BUTTON_MIDDLE)
        nResult |= MOUSE_MIDDLE;
    if (nX11Buttons & X11_BUTTON_RIGHT)
        nResult |= MOUSE_RIGHT;
    return nResult;
}

// One row of the table below. A cChar of 0 means the key types nothing, whatever character X
// supplies with it.
struct KeyTranslation
{
    uint32_t nKeySym;
    uint16_t nCode;
    char cChar;  // what the key types whatever the modifiers
};

// Keys whose code does not follow from a range of keysyms. The editing keys type their
// control character; Delete types nothing, so that no control writes a DEL into its text.
const KeyTranslation aFixedKeys[] = {
    { XK_Return, KEY_RETURN, '\r' },      { XK_KP_Enter, KEY_RETURN, '\r' },
    { XK_Escape, KEY_ESCAPE, 0x1B },      { XK_Tab, KEY_TAB, '\t' },
    { XK_ISO_Left_Tab, KEY_TAB, '\t' },   { XK_BackSpace, KEY_BACKSPACE, 0x08 },
    { XK_space, KEY_SPACE, ' ' },         { XK_KP_Space, KEY_SPACE, ' ' },
    { XK_Insert, KEY_INSERT, 0 },         { XK_KP_Insert, KEY_INSERT, 0 },
    { XK_Delete, KEY_DELETE, 0 },         { XK_KP_Delete, KEY_DELETE, 0 },
    { XK_Down, KEY_DOWN, 0 },             { XK_KP_Down, KEY_DOWN, 0 },
    { XK_Up, KEY_UP, 0 },                 { XK_KP_Up, KEY_UP, 0 },
    { XK_Left, KEY_LEFT, 0 },             { XK_KP_Left, KEY_LEFT, 0 },
    { XK_Right, KEY_RIGHT, 0 },           { XK_KP_Right, KEY_RIGHT, 0 },
    { XK_Home, KEY_HOME, 0 },             { XK_KP_Home, KEY_HOME, 0 },
    { XK_End, KEY_END, 0 },               { XK_KP_End, KEY_END, 0 },
    { XK_Page_Up, KEY_PAGEUP, 0 },        { XK_KP_Page_Up, KEY_PAGEUP, 0 },
    { XK_Page_Down, KEY_PAGEDOWN, 0 },    { XK_KP_Page_Down, KEY_PAGEDOWN, 0 },
};

// The toolkit's code for an X keysym, 0 when it has none; *pFixedChar is set for the keys
// that always type the same character (or none).
uint16_t ToolkitKeyCode(uint32_t nKeySym, int* pFixedChar)
{
    *pFixedChar = -1;
    // The character is widened as unsigned, so a found key gives 0 or more and -1 is left to mean
    // that the table has no say and the character from X counts.
    for (const KeyTranslation& r : aFixedKeys)
        if (r.nKeySym == nKeySym)
        {
            *pFixedChar = static_cast<unsigned char>(r.cChar);
            return r.nCode;
        }
    if (nKeySym >= XK_0 && nKeySym <= XK_9)
        return static_cast<uint16_t>(KEY_0 + (nKeySym - XK_0));
    // Keypad digits share the codes of the main row: XK_KP_7 gives KEY_0 + 7, as XK_7 does. This
    // and the other ranges rely on the toolkit's codes being consecutive.
    if (nKeySym >= XK_KP_0 && nKeySym <= XK_KP_9)
        return static_cast<uint16_t>(KEY_0 + (nKeySym - XK_KP_0));
    if (nKeySym >= XK_a && nKeySym <= XK_z)
        return static_cast<uint16_t>(KEY_A + (nKeySym - XK_a));
    // Capitals give the same code as small letters, so Shift shows in the modifiers alone: XK_c
    // and XK_C both give KEY_A + 2.
    if (nKeySym >= XK_A && nKeySym <= XK_Z)
        return static_cast<uint16_t>(KEY_A + (nKeySym - XK_A));
    if (nKeySym >= XK_F1 && nKeySym <= XK_F24)
        return static_cast<uint16_t>(KEY_F1 + (nKeySym - XK_F1));
    return 0;
}

// The toolkit's offer as the selection code sees it, and the other way round.
class OfferAsX11Data : public X11Data
{
public:
    explicit OfferAsX11Data(std::shared_ptr<DataOffer> p) : pOffer(std::move(p)) {}
    std::vector<std::string> GetTypes() const override { return pOffer->GetTypes(); }
    bool GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData) override
    {
        return pOffer->GetData(rType, nMaxBytes, rData);
    }
    // Open to AsOffer, which takes the toolkit's offer out again.
    const std::shared_ptr<DataOffer> pOffer;
};

class X11DataAsOffer : public DataOffer
{
public:
    explicit X11DataAsOffer(std::shared_ptr<X11Data> p) : pData(std::move(p)) {}
    std::vector<std::string> GetTypes() const override { return pData->GetTypes(); }
    bool GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData) override
    {
        return pData->GetData(rType, nMaxBytes, rData);
    }

private:
    std::shared_ptr<X11Data> pData;
};

// Null stays null, meaning there is no data. Unwrapping the process's own offer also keeps
// wrappers from piling up when an offer is read and set again.
std::shared_ptr<DataOffer> AsOffer(std::shared_ptr<X11Data> pData)
{
    if (!pData)
        return nullptr;
    // This process's own offer comes back as itself.
    if (auto* pOwn = dynamic_cast<OfferAsX11Data*>(pData.get()))
        return pOwn->pOffer;
    return std::make_shared<X11DataAsOffer>(std::move(pData));
}

} // namespace

// Receives one frame's X events and reports them as the toolkit's.
class X11FrameAdapter : public X11FrameSink
{
public:
    X11FrameAdapter(X11Backend& rOwner) : rBackend(rOwner) {}

    // Stays 0 until X11Backend::CreateFrame fills it in: the display needs the sink before it
    // gives out the id.
    FrameId nFrame = 0;

    void FrameExposed(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight) override
    {
        DisplayEvent aEvent = Make(DisplayEventKind::Expose);
        aEvent.aArea = Rectangle(Point(nX, nY), Size(nWidth, nHeight));
        rBackend.Report(aEvent);
    }
    void FrameMouseButton(bool bDown, int32_t nX, int32_t nY, uint16_t nButton, uint16_t nClicks,
                          uint16_t nModifiers) override
    {
        DisplayEvent aEvent = Make(bDown ? DisplayEventKind::MouseButtonDown : DisplayEventKind::MouseButtonUp);
        aEvent.aPos = Point(nX, nY);
        // The display passes on presses and releases of buttons 1 to 3 here, so what is neither 1
        // nor 2 is the right button.
        aEvent.nButtons = nButton == 1 ? MOUSE_LEFT : nButton == 2 ? MOUSE_MIDDLE : MOUSE_RIGHT;
        aEvent.nClicks = nClicks;
        aEvent.nModifier = ToolkitModifiers(nModifiers);
        rBackend.Report(aEvent);
    }
    void FrameWheel(int32_t nX, int32_t nY, uint16_t nButton, uint16_t nModifiers) override
    {
        DisplayEvent aEvent = Make(DisplayEventKind::Wheel);
        aEvent.aPos = Point(nX, nY);
        // Buttons 4 and 5 are the vertical notches, 6 and 7 the horizontal ones. Button 6, for
        // example, gives a delta of -1 with bWheelHorizontal set.
        aEvent.nWheelDelta = nButton == 4 || nButton == 6 ? -1 : 1;
        aEvent.bWheelHorizontal = nButton >= 6;
        aEvent.nModifier = ToolkitModifiers(nModifiers);
        rBackend.Report(aEvent);
    }
    void FrameMouseMove(int32_t nX, int32_t nY, uint16_t nButtons, uint16_t nModifiers) override
    {
        DisplayEvent aEvent = Make(DisplayEventKind::MouseMove);
        aEvent.aPos = Point(nX, nY);
        aEvent.nButtons = ToolkitButtons(nButtons);
        aEvent.nModifier = ToolkitModifiers(nModifiers);
        rBackend.Report(aEvent);
    }
    // A key is reported by code, by character or by both. Ctrl+C arrives with character 3, which
    // becomes 0, leaving KEY_A + 2 with KEY_MOD1. A composed letter may come with keysym 0 and is
    // reported by its character alone.
    void FrameKey(uint32_t nKeySym, uint32_t nChar, uint16_t nModifiers) override
    {
        int nFixedChar = -1;
        uint16_t nCode = ToolkitKeyCode(nKeySym, &nFixedChar);
        uint32_t nTyped = nChar;
        if (nFixedChar >= 0)
            nTyped = static_cast<uint32_t>(nFixedChar);
        else if (nTyped < 0x20 || (nTyped >= 0x7F && nTyped < 0xA0))
            nTyped = 0;  // Control with a letter: the code and modifier say it all
        // Keys with neither a code nor a character, such as Shift pressed by itself, end here and
        // do not count as reported.
        if (!nCode && !nTyped)
            return;
        DisplayEvent aEvent = Make(DisplayEventKind::KeyInput);
        aEvent.nKeyCode = nCode;
        aEvent.nChar = nTyped;
        aEvent.nModifier = ToolkitModifiers(nModifiers);
        rBackend.Report(aEvent);
    }
    // Comes from the window manager's close message and also when another client has destroyed the
    // window. The frame's entry stays until DestroyFrame is called.
    void FrameCloseRequest() override { rBackend.Report(Make(DisplayEventKind::Close)); }
    void FrameResized(int32_t nWidth, int32_t nHeight) override
    {
        DisplayEvent aEvent = Make(DisplayEventKind::Resize);
        aEvent.aSize = Size(nWidth, nHeight);
        rBackend.Report(aEvent);
    }
    bool FrameDragOver(int32_t nX, int32_t nY, std::shared_ptr<X11Data> pData) override
    {
        return ReportDrag(DisplayEventKind::DragOver, nX, nY, std::move(pData));
    }
    void FrameDragLeave() override { ReportDrag(DisplayEventKind::DragLeave, 0, 0, nullptr); }
    bool FrameDrop(int32_t nX, int32_t nY, std::shared_ptr<X11Data> pData) override
    {
        return ReportDrag(DisplayEventKind::Drop, nX, nY, std::move(pData));
    }

private:
    bool ReportDrag(DisplayEventKind eKind, int32_t nX, int32_t nY, std::shared_ptr<X11Data> pData)
    {
        DisplayEvent aEvent = Make(eKind);
        aEvent.aPos = Point(nX, nY);
        aEvent.pOffer = AsOffer(std::move(pData));
        bool bAccepted = false;
        // The answer is written into a local variable, so the receiver must set it during delivery
        // and not keep the pointer. If nobody sets it, the drag or drop counts as refused.
        aEvent.pAccepted = &bAccepted;
        rBackend.Report(aEvent);
        return bAccepted;
    }

    DisplayEvent Make(DisplayEventKind eKind) const
    {
        DisplayEvent aEvent;
        aEvent.eKind = eKind;
        aEvent.nFrame = nFrame;
        return aEvent;
    }

    X11Backend& rBackend;
};

X11Backend::X11Backend(std::unique_ptr<X11Display> pDisplay) : mpDisplay(std::move(pDisplay))
{
}

X11Backend::~X11Backend()
{
    // Goes to the display directly, because this class's own DestroyFrame would erase entries from
    // the map being walked.
    for (auto& rEntry : aFrames)
        mpDisplay->DestroyFrame(rEntry.first);
    // Members are destroyed in reverse order of declaration, which would free the adapters before
    // the display. Resetting it here closes it while its sinks still exist.
    mpDisplay.reset();
}

FrameId X11Backend::CreateFrame(const Size& rOutputSize, const char* pTitle, FrameId nOwner)
{
    auto pAdapter = std::make_unique<X11FrameAdapter>(*this);
    uint32_t nFrame = mpDisplay->CreateFrame(pAdapter.get(), pTitle, 0, 0, std::max<int32_t>(rOutputSize.Width(), 1),
                                             std::max<int32_t>(rOutputSize.Height(), 1));
    if (!nFrame)
        return 0;
    pAdapter->nFrame = nFrame;
    // Moving the unique_ptr leaves the adapter where it is, so the pointer the display already
    // holds stays valid.
    aFrames.emplace(nFrame, std::move(pAdapter));
    // An unknown owner is no error: the frame is still created, just without the transient hint.
    if (nOwner && aFrames.count(nOwner))
        mpDisplay->SetFrameTransientFor(nFrame, nOwner);
    return nFrame;
}

void X11Backend::DestroyFrame(FrameId nFrame)
{
    auto it = aFrames.find(nFrame);
    if (it == aFrames.end())
        return;
    // The display marks the frame dead first, which stops its callbacks from using the sink; then
    // the adapter can go.
    mpDisplay->DestroyFrame(nFrame);
    aFrames.erase(it);
}

void X11Backend::ShowFrame(FrameId nFrame)
{
    if (aFrames.count(nFrame))
        mpDisplay->ShowFrame(nFrame, true);
}

void X11Backend::HideFrame(FrameId nFrame)
{
    if (aFrames.count(nFrame))
        mpDisplay->ShowFrame(nFrame, false);
}

void X11Backend::SetFrameTitle(FrameId nFrame, const char* pTitle)
{
    if (aFrames.count(nFrame))
        mpDisplay->SetFrameTitle(nFrame, pTitle);
}

void X11Backend::SetFrameSize(FrameId nFrame, const Size& rOutputSize)
{
    // The server's confirmation of this size is not reported as a Resize event; the display keeps
    // those for changes from outside.
    if (aFrames.count(nFrame))
        mpDisplay->SetFrameSize(nFrame, rOutputSize.Width(), rOutputSize.Height());
}

void X11Backend::SetFramePos(FrameId nFrame, const Point& rScreenPos)
{
    if (aFrames.count(nFrame))
        mpDisplay->SetFramePos(nFrame, rScreenPos.X(), rScreenPos.Y());
}

void X11Backend::Present(FrameId nFrame, const uint32_t* pRaster, const Size& rRasterSize,
                         const Rectangle& rArea)
{
    if (!aFrames.count(nFrame) || !pRaster || rArea.IsEmpty())
        return;
    // The raster width is passed twice, the second time as the stride in pixels, so rows must
    // follow each other without padding. The area has the same position in raster and window, and
    // the display clips it to both.
    mpDisplay->PutRaster(nFrame, pRaster, rRasterSize.Width(), rRasterSize.Height(), rRasterSize.Width(),
                         rArea.Left(), rArea.Top(), rArea.GetWidth(), rArea.GetHeight());
}

// A negative timeout waits without limit, 0 looks once, and a positive one is a total across
// several Dispatch calls. With 500 ms, a map confirmation after 120 ms is handled but not
// reported, so the loop waits again for the remaining 380.
bool X11Backend::WaitForEvents(int32_t nTimeoutMs)
{
    const uint32_t nBefore = nReported;
    const int64_t nEnd = nTimeoutMs < 0 ? -1 : NowMs() + nTimeoutMs;
    int32_t nWait = nTimeoutMs;
    for (;;)
    {
        bool bHandled = mpDisplay->Dispatch(nWait);
        // Compared for inequality only, so the counter may wrap around to 0.
        if (nReported != nBefore)
            return true;
        // Nothing came (the time is up, or a wake-up), or only events the toolkit does not
        // see, such as the server confirming a map: then wait on for the rest of the time.
        if (!bHandled || nTimeoutMs == 0)
            return false;
        if (nEnd >= 0)
        {
            int64_t nLeft = nEnd - NowMs();
            if (nLeft <= 0)
                return false;
            nWait = static_cast<int32_t>(nLeft);
        }
    }
}

void X11Backend::WakeUp()
{
    // Writes a byte to a pipe the display polls and makes no Xlib call. With no wait in progress
    // the byte stays there, and the next Dispatch does not sleep.
    mpDisplay->WakeUp();
}

void X11Backend::SetClipboard(std::shared_ptr<DataOffer> pOffer)
{
    // A null offer is passed on as null; a wrapper around it would dereference null as soon as its
    // types were asked for.
    mpDisplay->SetClipboard(pOffer ? std::make_shared<OfferAsX11Data>(std::move(pOffer)) : nullptr);
}

std::shared_ptr<DataOffer> X11Backend::GetClipboard()
{
    return AsOffer(mpDisplay->GetClipboard());
}

void X11Backend::SetPrimarySelection(std::shared_ptr<DataOffer> pOffer)
{
    mpDisplay->SetPrimary(pOffer ? std::make_shared<OfferAsX11Data>(std::move(pOffer)) : nullptr);
}

std::shared_ptr<DataOffer> X11Backend::GetPrimarySelection()
{
    return AsOffer(mpDisplay->GetPrimary());
}

uint32_t X11Backend::GetShellWindowId(FrameId nFrame) const
{
    // The display also answers 0 once another client has destroyed the window, though the frame is
    // still listed here.
    return aFrames.count(nFrame) ? mpDisplay->GetShellWindowId(nFrame) : 0;
}

uint32_t X11Backend::GetAreaWindowId(FrameId nFrame) const
{
    return aFrames.count(nFrame) ? mpDisplay->GetAreaWindowId(nFrame) : 0;
}

bool X11Backend::IsFrameExposed(FrameId nFrame) const
{
    // True once the window is mapped and the last Expose of a series has been delivered; unmapping
    // resets it.
    return aFrames.count(nFrame) && mpDisplay->IsFrameExposed(nFrame);
}

void X11Backend::Sync()
{
    mpDisplay->Sync();
}

void X11Backend::Report(const DisplayEvent& rEvent)
{
    // Counted before delivery, so a WaitForEvents called from inside a handler starts from a count
    // that already includes this event.
    ++nReported;
    Deliver(rEvent);
}

DisplayBackend* CreateX11Backend()
{
    // A null name makes Xlib take the server from the DISPLAY variable. Without a connection the
    // result is null; otherwise the caller owns the backend.
    std::unique_ptr<X11Display> pDisplay = X11Display::Open(nullptr);
    if (!pDisplay)
        return nullptr;
    return new X11Backend(std::move(pDisplay));
}
