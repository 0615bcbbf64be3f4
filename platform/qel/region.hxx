/*
 * Declares a region as a value type over a plain vector of rectangles, where an empty vector means
 * no pixels and every change goes through the member functions.
 */
#ifndef QEL_REGION_HXX
#define QEL_REGION_HXX

#include <vector>
#include <qel/gen.hxx>

// A set of pixels made of rectangles. The rectangles of a region never overlap.
class Region
{
public:
    Region() = default;   // empty
    explicit Region(const Rectangle& rRect);

    bool IsEmpty() const { return aRects.empty(); }
    void SetEmpty() { aRects.clear(); }
    void Union(const Rectangle& rRect);
    void Union(const Region& rRegion);
    void Intersect(const Rectangle& rRect);
    void Intersect(const Region& rRegion);
    void Exclude(const Rectangle& rRect);
    void Move(int32_t dx, int32_t dy);
    bool IsInside(const Point& rPoint) const;
    bool IsOver(const Rectangle& rRect) const;
    Rectangle GetBoundRect() const;
    const std::vector<Rectangle>& GetRects() const { return aRects; }

    // Compares the lists element by element, so the order and the way the area was cut count, not
    // just the pixels covered.
    bool operator==(const Region& r) const { return aRects == r.aRects; }

private:
    std::vector<Rectangle> aRects;
};

#endif
