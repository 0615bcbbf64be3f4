/*
 * Holds an ordered list of points, addressed by 16-bit positions, for drawing as a polygon or a
 * polyline.
 */
#ifndef QEL_POLYGON_HXX
#define QEL_POLYGON_HXX

#include <cstdint>
#include <vector>
#include <qel/gen.hxx>

class Polygon
{
public:
    Polygon() = default;
    explicit Polygon(uint16_t nPoints) : aPoints(nPoints) {}
    // Copies the points; pPoints must give at least nPoints of them.
    Polygon(uint16_t nPoints, const Point* pPoints) : aPoints(pPoints, pPoints + nPoints) {}
    explicit Polygon(const Rectangle& rRect);   // the four corners, clockwise from top-left

    uint16_t GetSize() const { return uint16_t(aPoints.size()); }
    void SetSize(uint16_t n) { aPoints.resize(n); }
    // Out-of-range positions read as (0,0) and write nothing.
    void SetPoint(const Point& rPoint, uint16_t nPos);
    Point GetPoint(uint16_t nPos) const { return nPos < aPoints.size() ? aPoints[nPos] : Point(); }
    // Unlike GetPoint, this does not check the position: it must be below GetSize().
    const Point& operator[](uint16_t nPos) const { return aPoints[nPos]; }
    Point& operator[](uint16_t nPos) { return aPoints[nPos]; }
    void Insert(uint16_t nPos, const Point& rPoint);
    Rectangle GetBoundRect() const;
    void Move(int32_t dx, int32_t dy);

    // Compares point by point in order, so the same outline started at another corner is not
    // equal.
    bool operator==(const Polygon& r) const { return aPoints == r.aPoints; }

private:
    std::vector<Point> aPoints;
};

#endif
