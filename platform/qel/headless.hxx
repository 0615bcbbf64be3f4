#ifndef QEL_HEADLESS_HXX
#define QEL_HEADLESS_HXX

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include <qel/displaybackend.hxx>

// A display without a screen: frames are remembered with their state and the last presented
// pixels, and events come only from PostEvent. Tests use it to see what would be shown and to
// send input as a display would.
class HeadlessBackend : public DisplayBackend
{
public:
    const char* GetName() const override { return "headless"; }

    FrameId CreateFrame(const Size& rOutputSize, const char* pTitle, FrameId nOwner) override;
    void DestroyFrame(FrameId nFrame) override;
    void ShowFrame(FrameId nFrame) override;
    void HideFrame(FrameId nFrame) override;
    void SetFrameTitle(FrameId nFrame, const char* pTitle) override;
    void SetFrameSize(FrameId nFrame, const Size& rOutputSize) override;
    void SetFramePos(FrameId nFrame, const Point& rScreenPos) override;
    void Present(FrameId nFrame, const uint32_t* pRaster, const Size& rRasterSize, const Rectangle& rArea) override;
    // Delivers the posted events; with none, sleeps for the timeout (at most 20 ms at a time,
    // so that a loop waiting for nothing stays responsive) and answers false.
    bool WaitForEvents(int32_t nTimeoutMs) override;

    // Queued and delivered by the next WaitForEvents, in order.
    void PostEvent(const DisplayEvent& rEvent) { aQueue.push_back(rEvent); }

    bool IsFrame(FrameId nFrame) const { return aFrames.count(nFrame) != 0; }
    bool IsFrameVisible(FrameId nFrame) const;
    std::string GetFrameTitle(FrameId nFrame) const;
    Size GetFrameSize(FrameId nFrame) const;
    // The frame's pixels as presented so far (0x00RRGGBB, top row first); black where nothing
    // was presented.
    uint32_t GetPresentedPixel(FrameId nFrame, int32_t x, int32_t y) const;
    uint32_t GetPresentCount(FrameId nFrame) const;
    uint32_t GetFrameCount() const { return uint32_t(aFrames.size()); }

private:
    struct Frame
    {
        Size aSize;
        std::string aTitle;
        FrameId nOwner = 0;
        bool bVisible = false;
        uint32_t nPresents = 0;
        std::vector<uint32_t> aPixels;
    };
    std::map<FrameId, Frame> aFrames;
    std::deque<DisplayEvent> aQueue;
    FrameId nNextId = 1;
};

#endif
