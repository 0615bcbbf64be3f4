/*
 * Keeps a map of frames, each with its own pixel buffer, and a queue of events in place of a real
 * screen. Presenting copies the clipped area of the raster into the frame's buffer, where the
 * query methods read it back, and waiting hands the queued events on through Deliver. Calls that
 * name an unknown frame change no frame, and queries for one answer false, empty or zero. A
 * frame's size and buffer must change together, since pixel indexes are computed from its width.
 */
#include <qel/headless.hxx>

#include <algorithm>
#include <ctime>

FrameId HeadlessBackend::CreateFrame(const Size& rOutputSize, const char* pTitle, FrameId nOwner)
{
    FrameId nId = nNextId++;
    Frame& r = aFrames[nId];
    r.aTitle = pTitle ? pTitle : "";
    r.nOwner = nOwner;
    // The frame must be in the map by now, as SetFrameSize looks it up by its id. This call gives
    // it its first buffer.
    SetFrameSize(nId, rOutputSize);
    return nId;
}

void HeadlessBackend::DestroyFrame(FrameId nFrame)
{
    aFrames.erase(nFrame);
    // Events for a frame that is gone would reach a window that no longer exists.
    std::erase_if(aQueue, [nFrame](const DisplayEvent& e) { return e.nFrame == nFrame; });
}

void HeadlessBackend::ShowFrame(FrameId nFrame)
{
    auto it = aFrames.find(nFrame);
    if (it != aFrames.end())
        it->second.bVisible = true;
}

void HeadlessBackend::HideFrame(FrameId nFrame)
{
    auto it = aFrames.find(nFrame);
    if (it != aFrames.end())
        it->second.bVisible = false;
}

void HeadlessBackend::SetFrameTitle(FrameId nFrame, const char* pTitle)
{
    auto it = aFrames.find(nFrame);
    if (it != aFrames.end())
        it->second.aTitle = pTitle ? pTitle : "";
}

void HeadlessBackend::SetFrameSize(FrameId nFrame, const Size& rOutputSize)
{
    auto it = aFrames.find(nFrame);
    if (it == aFrames.end())
        return;
    Frame& r = it->second;
    // A frame is at least 1 by 1: a request for 0 by -5 gives 1 by 1.
    Size aNew(std::max<int32_t>(1, rOutputSize.Width()), std::max<int32_t>(1, rOutputSize.Height()));
    std::vector<uint32_t> aPixels(size_t(aNew.Width()) * aNew.Height(), 0);
    // Pixels in the overlap keep their position, not their index: from 4 by 2 to 6 by 3, the pixel
    // at (3, 1) moves from index 7 to index 9. The added columns and rows stay 0.
    for (int32_t y = 0; y < std::min(aNew.Height(), r.aSize.Height()); ++y)
        for (int32_t x = 0; x < std::min(aNew.Width(), r.aSize.Width()); ++x)
            aPixels[size_t(y) * aNew.Width() + x] = r.aPixels[size_t(y) * r.aSize.Width() + x];
    r.aSize = aNew;
    r.aPixels.swap(aPixels);
}

void HeadlessBackend::SetFramePos(FrameId, const Point&)
{
}

void HeadlessBackend::Present(FrameId nFrame, const uint32_t* pRaster, const Size& rRasterSize,
                              const Rectangle& rArea)
{
    auto it = aFrames.find(nFrame);
    if (it == aFrames.end() || !pRaster)
        return;
    Frame& r = it->second;
    // Counted before clipping, so a present that falls wholly outside the frame still adds one.
    ++r.nPresents;
    // Clipped to the raster and to the frame, as either may be the smaller and the loops index
    // both without further checks.
    Rectangle aClip = rArea.GetIntersection(Rectangle(Point(0, 0), rRasterSize))
                          .GetIntersection(Rectangle(Point(0, 0), r.aSize));
    if (aClip.IsEmpty())
        return;
    for (int32_t y = aClip.Top(); y <= aClip.Bottom(); ++y)
        for (int32_t x = aClip.Left(); x <= aClip.Right(); ++x)
            r.aPixels[size_t(y) * r.aSize.Width() + x] = pRaster[size_t(y) * rRasterSize.Width() + x];
}

bool HeadlessBackend::WaitForEvents(int32_t nTimeoutMs)
{
    if (!aQueue.empty())
    {
        // Handlers may post more; those wait for the next call, as on a real display.
        std::deque<DisplayEvent> aNow;
        aNow.swap(aQueue);
        // A handler may destroy a frame, which removes its events from aQueue but not from aNow,
        // so the frame is looked up again before each delivery.
        for (const DisplayEvent& e : aNow)
            if (aFrames.count(e.nFrame))
                Deliver(e);
        return true;
    }
    if (nTimeoutMs != 0)
    {
        // A negative timeout sleeps 20 ms, 5 sleeps 5 ms and 500 sleeps 20 ms.
        int32_t nSleep = nTimeoutMs < 0 ? 20 : std::min<int32_t>(nTimeoutMs, 20);
        timespec ts{0, long(nSleep) * 1000000L};
        nanosleep(&ts, nullptr);
    }
    return false;
}

bool HeadlessBackend::IsFrameVisible(FrameId nFrame) const
{
    auto it = aFrames.find(nFrame);
    return it != aFrames.end() && it->second.bVisible;
}

std::string HeadlessBackend::GetFrameTitle(FrameId nFrame) const
{
    auto it = aFrames.find(nFrame);
    return it != aFrames.end() ? it->second.aTitle : std::string();
}

Size HeadlessBackend::GetFrameSize(FrameId nFrame) const
{
    auto it = aFrames.find(nFrame);
    return it != aFrames.end() ? it->second.aSize : Size();
}

uint32_t HeadlessBackend::GetPresentedPixel(FrameId nFrame, int32_t x, int32_t y) const
{
    auto it = aFrames.find(nFrame);
    if (it == aFrames.end() || x < 0 || y < 0 || x >= it->second.aSize.Width() || y >= it->second.aSize.Height())
        return 0;
    return it->second.aPixels[size_t(y) * it->second.aSize.Width() + x];
}

uint32_t HeadlessBackend::GetPresentCount(FrameId nFrame) const
{
    auto it = aFrames.find(nFrame);
    return it != aFrames.end() ? it->second.nPresents : 0;
}
