/*
 * Builds, edits and measures a polygon's list of points.
 */
#include <qel/polygon.hxx>

#include <algorithm>

Polygon::Polygon(const Rectangle& rRect)
{
    if (rRect.IsEmpty())
        return;
    aPoints = {rRect.TopLeft(), rRect.TopRight(), rRect.BottomRight(), rRect.BottomLeft()};
}

void Polygon::SetPoint(const Point& rPoint, uint16_t nPos)
{
    if (nPos < aPoints.size())
        aPoints[nPos] = rPoint;
}

void Polygon::Insert(uint16_t nPos, const Point& rPoint)
{
    // A position past the end appends: with 3 points, position 10 inserts at 3.
    aPoints.insert(aPoints.begin() + std::min<size_t>(nPos, aPoints.size()), rPoint);
}

Rectangle Polygon::GetBoundRect() const
{
    if (aPoints.empty())
        return Rectangle();
    // Starts from the first point, not from zero, so that the box of a polygon far from the origin
    // is not stretched to (0,0).
    int32_t l = aPoints[0].X(), r = l, t = aPoints[0].Y(), b = t;
    for (const Point& p : aPoints)
    {
        l = std::min(l, p.X());
        r = std::max(r, p.X());
        t = std::min(t, p.Y());
        b = std::max(b, p.Y());
    }
    return Rectangle(l, t, r, b);
}

void Polygon::Move(int32_t dx, int32_t dy)
{
    for (Point& p : aPoints)
        p += Point(dx, dy);
}
