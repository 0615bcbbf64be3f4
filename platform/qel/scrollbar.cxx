/*
 * Computes thumb length and start from range, visible part and position, and turns a thumb offset
 * back into a position.
 */
#include <qel/scrollbar.hxx>

#include <algorithm>

ScrollBarGeometry::ScrollBarGeometry(int32_t nTrackLength, int64_t nRange, int64_t nVisible, int64_t nPos)
    : nTrack(std::max<int32_t>(0, nTrackLength))
{
    nRange = std::max<int64_t>(0, nRange);
    nVisible = std::clamp<int64_t>(nVisible, 0, nRange);
    nMaxPos = nRange - nVisible;
    if (nMaxPos <= 0 || nTrack == 0)
    {
        nThumbLength = nTrack;
        return;
    }
    // With track 100, range 1000, visible 100 and position 450, the length is 10 and the start 90
    // * 450 / 900 = 45. GetPosForThumbStart(45) gives (40500 + 45) / 90 = 450.
    int64_t nLength = int64_t(nTrack) * nVisible / nRange;
    nThumbLength = int32_t(std::min<int64_t>(nTrack, std::max<int64_t>(MIN_THUMB, nLength)));
    // Products are taken in 64 bits, before dividing.
    nPos = std::clamp<int64_t>(nPos, 0, nMaxPos);
    nThumbStart = int32_t(int64_t(nTrack - nThumbLength) * nPos / nMaxPos);
}

ScrollBarGeometry::Part ScrollBarGeometry::HitTest(int32_t nOffset) const
{
    if (nOffset < nThumbStart)
        return Part::PageBack;
    if (nOffset >= nThumbStart + nThumbLength)
        return Part::PageForward;
    return Part::Thumb;
}

int64_t ScrollBarGeometry::GetPosForThumbStart(int32_t nStart) const
{
    int32_t nFree = nTrack - nThumbLength;
    if (nFree <= 0 || nMaxPos <= 0)
        return 0;
    nStart = std::clamp(nStart, 0, nFree);
    // Rounded, so that putting the thumb back where a position drew it gives that position.
    return (int64_t(nStart) * nMaxPos + nFree / 2) / nFree;
}
