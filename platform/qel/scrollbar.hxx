#ifndef QEL_SCROLLBAR_HXX
#define QEL_SCROLLBAR_HXX

#include <cstdint>

// The arithmetic of a scroll bar: a track of some pixels in which a thumb stands for the shown
// part of a range (rows, pixels, columns). The lists, the browse box and picture views draw
// their own strips; this keeps what the thumb's place and a press or drag on it mean the same
// for all of them.
//
// A press in the track before or after the thumb pages; a press on the thumb starts a drag,
// during which the thumb follows the pointer and the position follows the thumb, until the
// button is released.
class ScrollBarGeometry
{
public:
    static constexpr int32_t MIN_THUMB = 8;

    // nTrack: the track's length in pixels; nRange: units of the whole; nVisible: units shown;
    // nPos: the first unit shown. Values outside 0 .. nRange - nVisible are clamped.
    ScrollBarGeometry(int32_t nTrack, int64_t nRange, int64_t nVisible, int64_t nPos);

    // Whether there is anything to scroll: the range is larger than what is shown.
    bool IsScrollable() const { return nMaxPos > 0; }
    int64_t GetMaxPos() const { return nMaxPos; }
    // Offsets into the track; the thumb fills the track when nothing scrolls.
    int32_t GetThumbStart() const { return nThumbStart; }
    int32_t GetThumbLength() const { return nThumbLength; }

    enum class Part
    {
        PageBack,
        Thumb,
        PageForward
    };
    Part HitTest(int32_t nOffset) const;
    // The position whose thumb starts at that offset of the track.
    int64_t GetPosForThumbStart(int32_t nStart) const;

private:
    int32_t nTrack = 0;
    int64_t nMaxPos = 0;
    int32_t nThumbStart = 0;
    int32_t nThumbLength = 0;
};

// A thumb being dragged: where on the thumb the pointer took hold, so that the thumb keeps that
// point under the pointer as it moves.
class ScrollThumbDrag
{
public:
    void Start(int32_t nPointer, const ScrollBarGeometry& rBar) { bActive = true; nGrab = nPointer - rBar.GetThumbStart(); }
    void End() { bActive = false; }
    bool IsActive() const { return bActive; }
    // The position for the pointer at nPointer (an offset into the track).
    int64_t GetPos(int32_t nPointer, const ScrollBarGeometry& rBar) const
    {
        return rBar.GetPosForThumbStart(nPointer - nGrab);
    }

private:
    bool bActive = false;
    int32_t nGrab = 0;
};

#endif
