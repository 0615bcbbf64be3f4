/*
 * Does the arithmetic for rectangles with inclusive edges and for reduced fractions. Emptiness is
 * a mark in the right or bottom edge, so it is tested or stepped over before edges are calculated
 * with. Hit tests and combinations work on justified copies, so swapped edges are accepted and the
 * operands stay unchanged.
 */
#include <qel/gen.hxx>

#include <algorithm>
#include <cstdlib>
#include <numeric>

int32_t Rectangle::GetWidth() const
{
    if (IsEmpty())
        return 0;
    int32_t n = nRight - nLeft;
    // Both edges count: 5 to 10 is 6 wide, and swapped, 10 to 5, it gives -5 - 1 = -6.
    return n >= 0 ? n + 1 : n - 1;
}

int32_t Rectangle::GetHeight() const
{
    if (IsEmpty())
        return 0;
    int32_t n = nBottom - nTop;
    return n >= 0 ? n + 1 : n - 1;
}

void Rectangle::SetPos(const Point& rPos)
{
    // A marked edge is not shifted, so an empty rectangle stays empty. The far edges move first
    // because the distance needs the old nLeft and nTop.
    if (nRight != RECT_EMPTY)
        nRight += rPos.X() - nLeft;
    if (nBottom != RECT_EMPTY)
        nBottom += rPos.Y() - nTop;
    nLeft = rPos.X();
    nTop = rPos.Y();
}

void Rectangle::SetSize(const Size& rSize)
{
    nRight = rSize.Width() ? nLeft + rSize.Width() - 1 : RECT_EMPTY;
    nBottom = rSize.Height() ? nTop + rSize.Height() - 1 : RECT_EMPTY;
}

void Rectangle::Move(int32_t dx, int32_t dy)
{
    SetPos(Point(nLeft + dx, nTop + dy));
}

void Rectangle::Justify()
{
    // A swap could carry the mark into the left or top edge, where IsEmpty does not look.
    if (IsEmpty())
        return;
    if (nLeft > nRight)
        std::swap(nLeft, nRight);
    if (nTop > nBottom)
        std::swap(nTop, nBottom);
}

bool Rectangle::IsInside(const Point& rPoint) const
{
    if (IsEmpty())
        return false;
    Rectangle a(*this);
    a.Justify();
    return rPoint.X() >= a.nLeft && rPoint.X() <= a.nRight && rPoint.Y() >= a.nTop && rPoint.Y() <= a.nBottom;
}

bool Rectangle::IsOver(const Rectangle& rOther) const
{
    return !GetIntersection(rOther).IsEmpty();
}

Rectangle Rectangle::GetIntersection(const Rectangle& rOther) const
{
    if (IsEmpty() || rOther.IsEmpty())
        return Rectangle();
    Rectangle a(*this), b(rOther);
    a.Justify();
    b.Justify();
    int32_t l = std::max(a.nLeft, b.nLeft), t = std::max(a.nTop, b.nTop);
    int32_t r = std::min(a.nRight, b.nRight), btm = std::min(a.nBottom, b.nBottom);
    // One shared pixel is an overlap: 0 to 4 and 4 to 8 meet in 4 to 4, but 0 to 4 and 5 to 8 do
    // not.
    if (l > r || t > btm)
        return Rectangle();
    return Rectangle(l, t, r, btm);
}

Rectangle Rectangle::GetUnion(const Rectangle& rOther) const
{
    if (IsEmpty())
        return rOther;
    if (rOther.IsEmpty())
        return *this;
    Rectangle a(*this), b(rOther);
    a.Justify();
    b.Justify();
    return Rectangle(std::min(a.nLeft, b.nLeft), std::min(a.nTop, b.nTop), std::max(a.nRight, b.nRight),
                     std::max(a.nBottom, b.nBottom));
}

Fraction::Fraction(int32_t nNum, int32_t nDen)
{
    if (nDen == 0)
    {
        nNumerator = 0;
        nDenominator = 0;
        return;
    }
    int64_t n = nNum, d = nDen;
    if (d < 0)
    {
        n = -n;
        d = -d;
    }
    // The sign has moved to the numerator by now: 6/-4 is -6/4 here and ends as -3/2, and 0/5 ends
    // as 0/1.
    int64_t g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1)
    {
        n /= g;
        d /= g;
    }
    nNumerator = int32_t(n);
    nDenominator = int32_t(d);
}
