#ifndef QEL_X11_X11DISPLAY_HXX
#define QEL_X11_X11DISPLAY_HXX

// The connection to an X server through Motif: one Xt application context, and for every
// top-level toolkit window a shell holding a drawing area that shows the window's raster.
// Xlib, Xt and Motif headers stay in the .cxx: their names (Window, Font, Time, String,
// Bool...) clash with the toolkit's.

#include <cstdint>
#include <memory>

class X11Data;

// What the server tells about a frame, already in the frame's raster coordinates.
class X11FrameSink
{
public:
    virtual ~X11FrameSink() = default;
    virtual void FrameExposed(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight) = 0;
    // nButton: 1 left, 2 middle, 3 right. nClicks: 2 for the second press of a double click.
    // nModifiers: X11_MOD_* bits.
    virtual void FrameMouseButton(bool bDown, int32_t nX, int32_t nY, uint16_t nButton,
                                  uint16_t nClicks, uint16_t nModifiers) = 0;
    // A press of a wheel "button": 4 up, 5 down, 6 left, 7 right.
    virtual void FrameWheel(int32_t /*nX*/, int32_t /*nY*/, uint16_t /*nButton*/, uint16_t /*nModifiers*/) {}
    // nButtons: X11_BUTTON_* bits of the buttons held during the move.
    virtual void FrameMouseMove(int32_t nX, int32_t nY, uint16_t nButtons, uint16_t nModifiers) = 0;
    // A key press. nKeySym: the X keysym as the modifiers make it (Shift+a gives 'A'), or 0
    // for what an input method composed; nChar: the character the key (or the input method)
    // types as a Unicode code point, 0 when none.
    virtual void FrameKey(uint32_t nKeySym, uint32_t nChar, uint16_t nModifiers) = 0;
    // The window manager (or whoever speaks for it) asks the window to close.
    virtual void FrameCloseRequest() = 0;
    // The window's size changed from outside (a window manager, the user).
    virtual void FrameResized(int32_t nWidth, int32_t nHeight) = 0;
    // Another program drags data over the window (x11drop.hxx): whether a drop at (nX, nY)
    // would be taken; the drag left; the drop, and whether it was taken.
    virtual bool FrameDragOver(int32_t /*nX*/, int32_t /*nY*/, std::shared_ptr<X11Data> /*pData*/) { return false; }
    virtual void FrameDragLeave() {}
    virtual bool FrameDrop(int32_t /*nX*/, int32_t /*nY*/, std::shared_ptr<X11Data> /*pData*/) { return false; }
};

constexpr uint16_t X11_MOD_SHIFT = 0x0001;
constexpr uint16_t X11_MOD_CTRL = 0x0002;
constexpr uint16_t X11_MOD_ALT = 0x0004;

constexpr uint16_t X11_BUTTON_LEFT = 0x0001;
constexpr uint16_t X11_BUTTON_MIDDLE = 0x0002;
constexpr uint16_t X11_BUTTON_RIGHT = 0x0004;

struct X11DisplayImpl;

class X11Display
{
public:
    // Null when no server answers at pDisplayName (null: $DISPLAY).
    static std::unique_ptr<X11Display> Open(const char* pDisplayName);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // A new, hidden frame; 0 on failure. The sink must outlive the frame.
    uint32_t CreateFrame(X11FrameSink* pSink, const char* pTitle, int32_t nX, int32_t nY,
                         int32_t nWidth, int32_t nHeight);
    void DestroyFrame(uint32_t nFrame);
    void ShowFrame(uint32_t nFrame, bool bShow);
    void SetFrameTitle(uint32_t nFrame, const char* pTitle);
    void SetFramePos(uint32_t nFrame, int32_t nX, int32_t nY);
    void SetFrameSize(uint32_t nFrame, int32_t nWidth, int32_t nHeight);
    void SetFrameTransientFor(uint32_t nFrame, uint32_t nOwnerFrame);

    // Copies a part of a raster (rows of 32-bit 0x00RRGGBB pixels, nStride pixels apart) to the
    // frame's window, raster pixel (nX, nY) landing on window pixel (nX, nY).
    void PutRaster(uint32_t nFrame, const uint32_t* pPixels, int32_t nRasterWidth,
                   int32_t nRasterHeight, int32_t nStride, int32_t nX, int32_t nY,
                   int32_t nWidth, int32_t nHeight);

    // Handles every event the server has sent; then, if none was waiting, waits for one up to
    // nTimeoutMs (negative: without limit, 0: not at all) and handles what came. True when any
    // event was handled. A WakeUp ends the wait at once.
    bool Dispatch(int32_t nTimeoutMs);
    void WakeUp();
    // Sends what is buffered and waits until the server has done it.
    void Sync();
    // The CLIPBOARD and PRIMARY selections (see x11selection.hxx).
    void SetClipboard(std::shared_ptr<X11Data> pOffer);
    std::shared_ptr<X11Data> GetClipboard();
    void SetPrimary(std::shared_ptr<X11Data> pOffer);
    std::shared_ptr<X11Data> GetPrimary();
    // The server's ids, for tests and for the tools they drive.
    uint32_t GetShellWindowId(uint32_t nFrame) const;
    uint32_t GetAreaWindowId(uint32_t nFrame) const;
    bool IsFrameViewable(uint32_t nFrame) const;
    // True once the frame's window was mapped and drawn from the raster after its first expose.
    bool IsFrameExposed(uint32_t nFrame) const;

private:
    X11Display() = default;
    std::unique_ptr<X11DisplayImpl> mpImpl;
};

#endif
