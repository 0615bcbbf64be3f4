/*
 * Describes how logical coordinates are measured: a unit, an origin and one scale factor for each
 * axis. Nothing is converted here; MapMode only stores and compares the four values for code that
 * does the mapping.
 */
#ifndef QEL_MAPMODE_HXX
#define QEL_MAPMODE_HXX

#include <cstdint>
#include <qel/gen.hxx>

// The numbers are what callers pass: 7 inch (with a scale of 1/dpi for a picture's own
// resolution), 9 twip (printing), 10 pixel, 12 application-font units.
typedef uint16_t MapUnit;
constexpr MapUnit MAP_100TH_MM = 0;
constexpr MapUnit MAP_10TH_MM = 1;
constexpr MapUnit MAP_MM = 2;
constexpr MapUnit MAP_CM = 3;
constexpr MapUnit MAP_1000TH_INCH = 4;
constexpr MapUnit MAP_100TH_INCH = 5;
constexpr MapUnit MAP_10TH_INCH = 6;
constexpr MapUnit MAP_INCH = 7;
constexpr MapUnit MAP_POINT = 8;
constexpr MapUnit MAP_TWIP = 9;
constexpr MapUnit MAP_PIXEL = 10;
constexpr MapUnit MAP_SYSFONT = 11;
constexpr MapUnit MAP_APPFONT = 12;   // unknown numbers map like pixels

class MapMode
{
public:
    // Pixels at scale 1:1, so a default mode and MapMode(MAP_PIXEL) compare equal.
    MapMode() : eUnit(MAP_PIXEL), aScaleX(1, 1), aScaleY(1, 1) {}
    // Explicit, because MapUnit is a plain 16-bit number and any integer would otherwise turn
    // silently into a mode. The number is stored unchecked.
    explicit MapMode(MapUnit eMapUnit) : eUnit(eMapUnit), aScaleX(1, 1), aScaleY(1, 1) {}
    MapMode(MapUnit eMapUnit, const Point& rOrigin, const Fraction& rScaleX, const Fraction& rScaleY)
        : eUnit(eMapUnit), aOrigin(rOrigin), aScaleX(rScaleX), aScaleY(rScaleY) {}

    MapUnit GetMapUnit() const { return eUnit; }
    const Point& GetOrigin() const { return aOrigin; }
    const Fraction& GetScaleX() const { return aScaleX; }
    const Fraction& GetScaleY() const { return aScaleY; }
    void SetMapUnit(MapUnit e) { eUnit = e; }
    void SetOrigin(const Point& r) { aOrigin = r; }
    void SetScaleX(const Fraction& r) { aScaleX = r; }
    void SetScaleY(const Fraction& r) { aScaleY = r; }

    // All four parts must match: two modes with the same unit and scales but different origins are
    // unequal.
    bool operator==(const MapMode& r) const
    {
        return eUnit == r.eUnit && aOrigin == r.aOrigin && aScaleX == r.aScaleX && aScaleY == r.aScaleY;
    }
    bool operator!=(const MapMode& r) const { return !(*this == r); }

private:
    MapUnit eUnit;
    Point aOrigin;
    Fraction aScaleX;
    Fraction aScaleY;
};

#endif
