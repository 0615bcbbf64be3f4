/*
 * Small value types for integer geometry and ratios. Points and sizes build rectangles, and a
 * rectangle answers its corners and size from its four stored edges each time. The edges can be
 * written directly, so a rectangle may be empty or have swapped edges at any moment; the hit tests
 * and combinations accept both states. A fraction is brought to a reduced form when it is built,
 * and its equality rests on that.
 */
#ifndef QEL_GEN_HXX
#define QEL_GEN_HXX

#include <cstdint>

// Coordinates are 32-bit on every build: the original platform's `long` was 32 bits wide,
// and callers store points in 32-bit fields.

class Point
{
public:
    Point() : nX(0), nY(0) {}
    Point(int32_t x, int32_t y) : nX(x), nY(y) {}

    int32_t X() const { return nX; }
    int32_t Y() const { return nY; }
    // The non-const forms answer references, so X() += 5 shifts this point itself.
    int32_t& X() { return nX; }
    int32_t& Y() { return nY; }

    Point& operator+=(const Point& r) { nX += r.nX; nY += r.nY; return *this; }
    Point& operator-=(const Point& r) { nX -= r.nX; nY -= r.nY; return *this; }
    // The left operand is passed by value and serves as the result, so the caller's points stay as
    // they were.
    friend Point operator+(Point a, const Point& b) { return a += b; }
    friend Point operator-(Point a, const Point& b) { return a -= b; }
    bool operator==(const Point& r) const { return nX == r.nX && nY == r.nY; }
    bool operator!=(const Point& r) const { return !(*this == r); }

private:
    int32_t nX;
    int32_t nY;
};

class Size
{
public:
    Size() : nWidth(0), nHeight(0) {}
    Size(int32_t w, int32_t h) : nWidth(w), nHeight(h) {}

    int32_t Width() const { return nWidth; }
    int32_t Height() const { return nHeight; }
    int32_t& Width() { return nWidth; }
    int32_t& Height() { return nHeight; }

    bool operator==(const Size& r) const { return nWidth == r.nWidth && nHeight == r.nHeight; }
    bool operator!=(const Size& r) const { return !(*this == r); }

private:
    int32_t nWidth;
    int32_t nHeight;
};

// Right and bottom are inclusive: Rectangle(Point(9,9), Size(399,399)) ends at (407,407).
// A rectangle built from a size of 0 is empty; its right or bottom is then RECT_EMPTY.
#define RECT_EMPTY ((int32_t)-32767)

// The edges are the whole state; there is no separate flag for empty. This reserves the value of
// RECT_EMPTY in the right and bottom edges, while left and top may hold it as an ordinary
// coordinate.
class Rectangle
{
public:
    Rectangle() : nLeft(0), nTop(0), nRight(RECT_EMPTY), nBottom(RECT_EMPTY) {}
    // Takes the edges as given, without putting them in order.
    Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) : nLeft(l), nTop(t), nRight(r), nBottom(b) {}
    // The second point is the last pixel, not a length: Point(0,0) with Point(10,10) is 11 wide,
    // with Size(10,10) it is 10 wide.
    Rectangle(const Point& rTopLeft, const Point& rBottomRight)
        : nLeft(rTopLeft.X()), nTop(rTopLeft.Y()), nRight(rBottomRight.X()), nBottom(rBottomRight.Y()) {}
    Rectangle(const Point& rPos, const Size& rSize)
        : nLeft(rPos.X()), nTop(rPos.Y()),
          nRight(rSize.Width() ? rPos.X() + rSize.Width() - 1 : RECT_EMPTY),
          nBottom(rSize.Height() ? rPos.Y() + rSize.Height() - 1 : RECT_EMPTY) {}

    int32_t Left() const { return nLeft; }
    int32_t Top() const { return nTop; }
    int32_t Right() const { return nRight; }
    int32_t Bottom() const { return nBottom; }
    // Writing one edge leaves the other three alone and so changes the size; use SetPos or Move to
    // shift the whole rectangle.
    int32_t& Left() { return nLeft; }
    int32_t& Top() { return nTop; }
    int32_t& Right() { return nRight; }
    int32_t& Bottom() { return nBottom; }

    Point TopLeft() const { return Point(nLeft, nTop); }
    // For an empty rectangle this corner can hold RECT_EMPTY as a coordinate, so test IsEmpty
    // before using it as a position.
    Point TopRight() const { return Point(nRight, nTop); }
    Point BottomLeft() const { return Point(nLeft, nBottom); }
    Point BottomRight() const { return Point(nRight, nBottom); }

    // One marked edge is enough: built with Size(10,0), a rectangle has a real right edge, yet
    // both GetWidth and GetHeight answer 0.
    bool IsEmpty() const { return nRight == RECT_EMPTY || nBottom == RECT_EMPTY; }
    int32_t GetWidth() const;   // 0 when empty; may be negative for an unjustified rectangle
    int32_t GetHeight() const;
    Size GetSize() const { return Size(GetWidth(), GetHeight()); }

    void SetPos(const Point& rPos);
    // Keeps the top-left corner and recalculates the far edges, so it can also turn an empty
    // rectangle into a filled one.
    void SetSize(const Size& rSize);
    void Move(int32_t dx, int32_t dy);
    void Justify();   // swaps edges so that left <= right and top <= bottom

    bool IsInside(const Point& rPoint) const;
    bool IsOver(const Rectangle& rOther) const;
    Rectangle GetIntersection(const Rectangle& rOther) const;   // empty when they don't overlap
    Rectangle GetUnion(const Rectangle& rOther) const;          // smallest rectangle holding both
    // The result is finished before it is assigned, so passing the rectangle itself as the
    // argument works.
    Rectangle& Intersection(const Rectangle& rOther) { return *this = GetIntersection(rOther); }
    Rectangle& Union(const Rectangle& rOther) { return *this = GetUnion(rOther); }

    bool operator==(const Rectangle& r) const
    {
        // Compares the edges as stored: empty rectangles at different positions are unequal, and
        // so are a rectangle with swapped edges and its justified form.
        return nLeft == r.nLeft && nTop == r.nTop && nRight == r.nRight && nBottom == r.nBottom;
    }
    bool operator!=(const Rectangle& r) const { return !(*this == r); }

private:
    int32_t nLeft;
    int32_t nTop;
    int32_t nRight;
    int32_t nBottom;
};

// A reduced fraction; a denominator of 0 makes it invalid (IsValid false, value 0).
class Fraction
{
public:
    // The default is 0/1, a valid zero, which differs from the 0/0 left by a denominator of 0.
    Fraction() : nNumerator(0), nDenominator(1) {}
    Fraction(int32_t nNum, int32_t nDen);

    int32_t GetNumerator() const { return nNumerator; }
    int32_t GetDenominator() const { return nDenominator; }
    bool IsValid() const { return nDenominator != 0; }
    operator double() const { return nDenominator ? double(nNumerator) / double(nDenominator) : 0.0; }

    bool operator==(const Fraction& r) const
    {
        // Comparing the parts is enough because the constructor reduces: 2/4 and 1/2 are both held
        // as 1/2. Invalid fractions are all held as 0/0 and equal each other.
        return nNumerator == r.nNumerator && nDenominator == r.nDenominator;
    }
    bool operator!=(const Fraction& r) const { return !(*this == r); }

private:
    int32_t nNumerator;
    int32_t nDenominator;
};

#endif
