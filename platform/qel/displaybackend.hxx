#ifndef QEL_DISPLAYBACKEND_HXX
#define QEL_DISPLAYBACKEND_HXX

// The seam between the toolkit and a display.
//
// The toolkit draws every top-level window (work window, dialog, message box) into its own
// software raster and hands finished pixels to a backend, which shows them in a "frame": one
// real top-level window of the display. The backend knows nothing of toolkit windows, controls
// or painting; the toolkit knows nothing of the display's own types. Backends are:
//   headless  (always present; only when asked for with QEL_DISPLAY=headless: tests, and
//              programs that put one in place with SetDisplayBackend)
//   X11       (platform/qel/x11, built when that folder exists; QEL_HAVE_X11 is then defined
//              on qel312 and CreateX11Backend below is provided there)
// The choice is made once per process: headless when QEL_DISPLAY is "headless", else X11 when
// it was built, DISPLAY is set and CreateX11Backend answers a backend. Otherwise there is no
// display, and a program that needs one ends (GetDisplayBackend): it never runs on unseen.
//
// Threading: everything runs on the thread that runs the toolkit's loop; a backend never calls
// the sink from another thread.
//
// Rules for a backend:
// - Frames. CreateFrame makes a frame with an output area (the drawable inside the borders)
//   of the given size in pixels and a title; it is not mapped until ShowFrame. nOwner, when not
//   0, is the frame the new one belongs to (a dialog's parent) so that the display may keep it
//   on top (a transient-for hint); it may be ignored. The answer is a non-zero id, unique for
//   the life of the process; 0 means the frame could not be made. DestroyFrame on an unknown or
//   already destroyed id does nothing. Ids the toolkit never created are never passed.
// - Texts (titles) are UTF-8, as all toolkit text (bytes that are no UTF-8 show as U+FFFD).
// - SetFrameSize changes the output area; it does not report a Resize back (the toolkit
//   already knows). Sizes are at least 1 by 1.
// - Present copies pixels from the toolkit's raster to the frame: pRaster holds
//   rRasterSize.Width() * rRasterSize.Height() 32-bit values 0x00RRGGBB, top row first, no
//   padding; rArea (inclusive edges, already clipped to the raster) is the part to copy. The
//   backend must not keep pRaster beyond the call. Presenting to a hidden frame is allowed and
//   may be ignored (the toolkit presents again after ShowFrame: it answers the Expose that
//   mapping produces, or presents the whole raster itself after ShowFrame).
// - Events. WaitForEvents(nTimeoutMs) handles what the display has pending and, when there was
//   nothing, waits up to nTimeoutMs milliseconds (0: don't wait; -1: wait until something
//   arrives) for it; every event is reported through the sink before it returns. The answer is
//   whether any event was reported. The toolkit computes the timeout from its own timers, so
//   the backend needs no timers of its own; WakeUp may be called from the loop's thread only
//   and makes a waiting or the next WaitForEvents return at once (it may do nothing when the
//   backend never waits longer than the timeout anyway).
// - What to report (DisplayEvent below): button presses and releases (left, middle, right),
//   each notch of a mouse wheel (Wheel; no release), pointer motion inside a frame, key presses
//   translated to the KEY_ codes of qel/event.hxx and the character they type as a Unicode
//   code point (0 when none; Return, Escape, Tab, Backspace report both their code and '\r', 0x1B, '\t', 0x08;
//   keys with no KEY_ code and no character are not reported), exposure of an area (the
//   toolkit answers with a Present of it), a change of the output area's size made by the
//   user or the window manager (Resize; the toolkit enlarges its raster, repaints and
//   presents), and the window manager's close request (Close; the frame stays until the
//   toolkit calls DestroyFrame: it may refuse to close).
// - Positions are in pixels of the frame's output area, (0,0) at its top-left.
// - Data exchange. The clipboard and drags carry a DataOffer: MIME types ("image/png",
//   "text/uri-list") whose bytes are fetched only when asked for, up to a limit the caller
//   gives, since they come from other programs. The base class keeps the clipboard inside the
//   process (headless); a display shares it with the display's other programs. A drag over a
//   frame is reported as DragOver while it moves, then DragLeave or Drop; the toolkit answers
//   each DragOver and the Drop through *pAccepted before DeliverDisplayEvent returns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <qel/event.hxx>
#include <qel/gen.hxx>

typedef uint32_t FrameId;

enum class DisplayEventKind
{
    MouseButtonDown,
    MouseButtonUp,
    MouseMove,
    KeyInput,
    Expose,
    Resize,
    Close,
    DragOver,
    DragLeave,
    Drop,
    Wheel
};

// What the clipboard holds or a drag carries. GetData fills rData with the bytes of one of
// the offered types and answers true; false (rData then empty) when the type is not offered,
// the program that offers it does not answer in time, or the data is larger than nMaxBytes
// (nothing beyond the limit is read or kept).
class DataOffer
{
public:
    virtual ~DataOffer() = default;
    virtual std::vector<std::string> GetTypes() const = 0;
    virtual bool GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData) = 0;
    bool HasType(const std::string& rType) const;
};

// An offer held in memory: what this process puts on the clipboard, and what tests drop.
class MemoryDataOffer : public DataOffer
{
public:
    // A type added twice keeps the last data.
    void Add(const std::string& rType, std::vector<uint8_t> aData);
    std::vector<std::string> GetTypes() const override;
    bool GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData) override;

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> aItems;
};

struct DisplayEvent
{
    DisplayEventKind eKind = DisplayEventKind::MouseMove;
    FrameId nFrame = 0;
    Point aPos;                 // mouse events: the pointer's position
    uint16_t nButtons = 0;      // down/up: the button that changed; move: the buttons held (MOUSE_*)
    uint16_t nClicks = 1;       // down: 2 for the second press of a double click, else 1
    uint16_t nModifier = 0;     // mouse and key events: KEY_SHIFT, KEY_MOD1 (Control), KEY_MOD2 (Alt)
    int16_t nWheelDelta = 0;    // wheel: -1 up (left), 1 down (right), as the wheel turned
    bool bWheelHorizontal = false;  // wheel: a sideways wheel (or tilt)
    uint16_t nKeyCode = 0;      // key: a KEY_ code without modifiers, or 0 when the key has none
    uint32_t nChar = 0;         // key: the character typed (a Unicode code point), or 0
    Rectangle aArea;            // expose: the area to present again
    Size aSize;                 // resize: the new output size
    std::shared_ptr<DataOffer> pOffer;  // drag events: what is dragged (null on DragLeave)
    bool* pAccepted = nullptr;  // DragOver, Drop: where the toolkit answers whether it takes it
};

class DisplayEventSink
{
public:
    virtual void DeliverDisplayEvent(const DisplayEvent& rEvent) = 0;

protected:
    ~DisplayEventSink() = default;
};

class DisplayBackend
{
public:
    virtual ~DisplayBackend() = default;

    virtual const char* GetName() const = 0;   // "headless", "x11"

    virtual FrameId CreateFrame(const Size& rOutputSize, const char* pTitle, FrameId nOwner) = 0;
    virtual void DestroyFrame(FrameId nFrame) = 0;
    virtual void ShowFrame(FrameId nFrame) = 0;
    virtual void HideFrame(FrameId nFrame) = 0;
    virtual void SetFrameTitle(FrameId nFrame, const char* pTitle) = 0;
    virtual void SetFrameSize(FrameId nFrame, const Size& rOutputSize) = 0;
    // Where the frame's output area should appear on the screen; may be ignored.
    virtual void SetFramePos(FrameId nFrame, const Point& rScreenPos) = 0;

    virtual void Present(FrameId nFrame, const uint32_t* pRaster, const Size& rRasterSize,
                         const Rectangle& rArea) = 0;

    virtual bool WaitForEvents(int32_t nTimeoutMs) = 0;
    virtual void WakeUp() {}

    // The clipboard: SetClipboard makes the offer its content (null empties it); GetClipboard
    // answers what it holds now, null when it is empty.
    virtual void SetClipboard(std::shared_ptr<DataOffer> pOffer) { pLocalClipboard = std::move(pOffer); }
    virtual std::shared_ptr<DataOffer> GetClipboard() { return pLocalClipboard; }
    // The primary selection: what the user selected last, in this or another program, which
    // the middle button pastes. The same rules as the clipboard's.
    virtual void SetPrimarySelection(std::shared_ptr<DataOffer> pOffer) { pLocalPrimary = std::move(pOffer); }
    virtual std::shared_ptr<DataOffer> GetPrimarySelection() { return pLocalPrimary; }

    // The toolkit's loop installs itself here before the first WaitForEvents.
    void SetEventSink(DisplayEventSink* pNewSink) { pSink = pNewSink; }

protected:
    void Deliver(const DisplayEvent& rEvent)
    {
        if (pSink)
            pSink->DeliverDisplayEvent(rEvent);
    }

private:
    DisplayEventSink* pSink = nullptr;
    std::shared_ptr<DataOffer> pLocalClipboard;
    std::shared_ptr<DataOffer> pLocalPrimary;
};

// Whether a display can be had, choosing the backend on first call as described at the top;
// when not, *pReason (if given) says why in words that follow the program's name ("needs an
// X display, and DISPLAY is not set"). True while a backend set with SetDisplayBackend is in
// place.
bool CanOpenDisplay(std::string* pReason = nullptr);
// The backend in use; never null. Without a display the program cannot go on: the reason goes
// to stderr as one line after the program's name and the process ends with exit status 1.
DisplayBackend* GetDisplayBackend();
// Replaces the backend in use (tests); the toolkit does not own it. Null returns to the choice
// above. Only call while no frame exists.
void SetDisplayBackend(DisplayBackend* pBackend);

// Provided by platform/qel/x11 when built. Answers a new backend, or null when the display
// cannot be opened.
DisplayBackend* CreateX11Backend();

#endif
