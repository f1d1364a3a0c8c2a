/*
 * Integer points and rectangles, with operations that move, resize and combine a rectangle in
 * place. Construction, Assign, Move and Union leave the corners as they come, even inverted ones,
 * while Grow and Intersect end in CheckEmpty, which turns a result without area into all zeros.
 */
#pragma once
// Points and rectangles: the top-left corner is inclusive, the bottom-right
// exclusive; all coordinates are signed and may be negative.
#include <cstdint>

namespace korvane {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    TPoint A;
    TPoint B;

    TRect() = default;
    TRect(int32_t xa, int32_t ya, int32_t xb, int32_t yb) { Assign(xa, ya, xb, yb); }
    TRect(TPoint a, TPoint b) : A(a), B(b) {}

    void Assign(int32_t xa, int32_t ya, int32_t xb, int32_t yb)
    {
        A.X = xa; A.Y = ya; B.X = xb; B.Y = yb;
    }
    void Copy(const TRect& r) { *this = r; }
    void Move(int32_t dx, int32_t dy)
    {
        A.X += dx; B.X += dx; A.Y += dy; B.Y += dy;
    }
    void Grow(int32_t dx, int32_t dy)
    {
        // Negative amounts shrink: (0,0,10,4) grown by -1,-1 becomes (1,1,9,3), while -1,-2 leaves
        // no rows and so gives all zeros.
        A.X -= dx; A.Y -= dy; B.X += dx; B.Y += dy;
        CheckEmpty();
    }
    void Intersect(const TRect& r)
    {
        // Keeps the larger top-left and the smaller bottom-right: columns 0 to 10 and 5 to 15 meet
        // in 5 to 10.
        if (r.A.X > A.X) A.X = r.A.X;
        if (r.A.Y > A.Y) A.Y = r.A.Y;
        if (r.B.X < B.X) B.X = r.B.X;
        if (r.B.Y < B.Y) B.Y = r.B.Y;
        CheckEmpty();
    }
    void Union(const TRect& r)
    {
        // An empty rectangle still counts by its corners: (5,5,10,10) joined with all zeros gives
        // (0,0,10,10).
        if (r.A.X < A.X) A.X = r.A.X;
        if (r.A.Y < A.Y) A.Y = r.A.Y;
        if (r.B.X > B.X) B.X = r.B.X;
        if (r.B.Y > B.Y) B.Y = r.B.Y;
    }
    bool Contains(TPoint p) const
    {
        return p.X >= A.X && p.X < B.X && p.Y >= A.Y && p.Y < B.Y;
    }
    bool Equals(const TRect& r) const { return A == r.A && B == r.B; }
    bool Empty() const { return A.X >= B.X || A.Y >= B.Y; }
    // The position of an empty rectangle is lost here, which makes all collapsed rectangles
    // compare equal.
    void CheckEmpty()
    {
        if (Empty())
            A = B = TPoint{};
    }

    friend bool operator==(const TRect& a, const TRect& b) { return a.Equals(b); }
};

} // namespace korvane
