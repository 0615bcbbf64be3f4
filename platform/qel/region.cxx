/*
 * Keeps a region as a list of rectangles that share no pixel and does the set arithmetic one
 * rectangle at a time. Subtract cuts one rectangle out of another; Union uses it to add just the
 * uncovered parts, and Exclude to drop the covered ones. The operations on two regions loop over
 * the single-rectangle ones. Edges are inclusive, hence the plus and minus one in the cuts.
 */
#include <qel/region.hxx>

#include <algorithm>

namespace
{
Rectangle Normal(const Rectangle& r)
{
    Rectangle a(r);
    a.Justify();
    return a;
}

// The parts of a that are not in b (at most four rectangles).
void Subtract(const Rectangle& a, const Rectangle& b, std::vector<Rectangle>& rOut)
{
    // With a = (0,0)-(9,9) and b = (3,3)-(5,5) this gives full-width strips for rows 0-2 and 6-9,
    // then columns 0-2 and 6-9 for rows 3-5 only, so the pieces do not overlap.
    Rectangle i = a.GetIntersection(b);
    if (i.IsEmpty())
    {
        rOut.push_back(a);
        return;
    }
    if (a.Top() < i.Top())
        rOut.push_back(Rectangle(a.Left(), a.Top(), a.Right(), i.Top() - 1));
    if (i.Bottom() < a.Bottom())
        rOut.push_back(Rectangle(a.Left(), i.Bottom() + 1, a.Right(), a.Bottom()));
    if (a.Left() < i.Left())
        rOut.push_back(Rectangle(a.Left(), i.Top(), i.Left() - 1, i.Bottom()));
    if (i.Right() < a.Right())
        rOut.push_back(Rectangle(i.Right() + 1, i.Top(), a.Right(), i.Bottom()));
}
}

Region::Region(const Rectangle& rRect)
{
    if (!rRect.IsEmpty())
        aRects.push_back(Normal(rRect));
}

void Region::Union(const Rectangle& rRect)
{
    if (rRect.IsEmpty())
        return;
    std::vector<Rectangle> aNew{Normal(rRect)};
    // Each pass cuts one existing rectangle out of all that is left of the new one. An area
    // already covered ends with aNew empty.
    for (const Rectangle& e : aRects)
    {
        std::vector<Rectangle> aLeft;
        for (const Rectangle& n : aNew)
            Subtract(n, e, aLeft);
        aNew.swap(aLeft);
    }
    aRects.insert(aRects.end(), aNew.begin(), aNew.end());
}

void Region::Union(const Region& rRegion)
{
    for (const Rectangle& r : rRegion.aRects)
        Union(r);
}

void Region::Intersect(const Rectangle& rRect)
{
    std::vector<Rectangle> aNew;
    for (const Rectangle& r : aRects)
    {
        Rectangle i = r.GetIntersection(rRect);
        if (!i.IsEmpty())
            aNew.push_back(i);
    }
    aRects.swap(aNew);
}

void Region::Intersect(const Region& rRegion)
{
    Region aResult;
    for (const Rectangle& r : rRegion.aRects)
    {
        // Intersect changes its object, so each round cuts a fresh copy.
        Region aPart(*this);
        aPart.Intersect(r);
        aResult.Union(aPart);
    }
    *this = aResult;
}

void Region::Exclude(const Rectangle& rRect)
{
    if (rRect.IsEmpty())
        return;
    std::vector<Rectangle> aNew;
    for (const Rectangle& r : aRects)
        Subtract(r, Normal(rRect), aNew);
    aRects.swap(aNew);
}

void Region::Move(int32_t dx, int32_t dy)
{
    for (Rectangle& r : aRects)
        r.Move(dx, dy);
}

bool Region::IsInside(const Point& rPoint) const
{
    return std::any_of(aRects.begin(), aRects.end(), [&](const Rectangle& r) { return r.IsInside(rPoint); });
}

bool Region::IsOver(const Rectangle& rRect) const
{
    return std::any_of(aRects.begin(), aRects.end(), [&](const Rectangle& r) { return r.IsOver(rRect); });
}

Rectangle Region::GetBoundRect() const
{
    Rectangle a;
    for (const Rectangle& r : aRects)
        a.Union(r);
    return a;
}
