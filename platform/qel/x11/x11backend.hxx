#ifndef QEL_X11_X11BACKEND_HXX
#define QEL_X11_X11BACKEND_HXX

// The display backend for an X server: every frame a Motif shell showing the toolkit's raster,
// X input turned into the toolkit's events. CreateX11Backend makes one.

#include <cstdint>
#include <map>
#include <memory>
#include <qel/displaybackend.hxx>

class X11Display;
class X11FrameAdapter;

class X11Backend : public DisplayBackend
{
public:
    explicit X11Backend(std::unique_ptr<X11Display> pDisplay);
    ~X11Backend() override;

    const char* GetName() const override { return "x11"; }

    FrameId CreateFrame(const Size& rOutputSize, const char* pTitle, FrameId nOwner) override;
    void DestroyFrame(FrameId nFrame) override;
    void ShowFrame(FrameId nFrame) override;
    void HideFrame(FrameId nFrame) override;
    void SetFrameTitle(FrameId nFrame, const char* pTitle) override;
    void SetFrameSize(FrameId nFrame, const Size& rOutputSize) override;
    void SetFramePos(FrameId nFrame, const Point& rScreenPos) override;
    void Present(FrameId nFrame, const uint32_t* pRaster, const Size& rRasterSize,
                 const Rectangle& rArea) override;
    bool WaitForEvents(int32_t nTimeoutMs) override;
    void WakeUp() override;
    void SetClipboard(std::shared_ptr<DataOffer> pOffer) override;
    std::shared_ptr<DataOffer> GetClipboard() override;
    void SetPrimarySelection(std::shared_ptr<DataOffer> pOffer) override;
    std::shared_ptr<DataOffer> GetPrimarySelection() override;

    // For tests and the tools they drive: the server's ids of a frame's shell and of the
    // drawing area inside it (0 for an unknown frame), whether it is on screen and drawn, and a
    // round trip that lets the server finish what was sent.
    uint32_t GetShellWindowId(FrameId nFrame) const;
    uint32_t GetAreaWindowId(FrameId nFrame) const;
    bool IsFrameExposed(FrameId nFrame) const;
    void Sync();

    // The frames' adapters report through here.
    void Report(const DisplayEvent& rEvent);

private:
    std::unique_ptr<X11Display> mpDisplay;
    std::map<FrameId, std::unique_ptr<X11FrameAdapter>> aFrames;
    uint32_t nReported = 0;
};

#endif
