// Small value types shared by the whole runtime. Canvas space is y-up; screen pixels are y-down.
#pragma once

#include <cmath>

namespace mirabelto {

// Provides plain value types for positions, colours, boxes and 2D maps, with no shared state.
// Where == is defined it compares members exactly, so values reached by different float arithmetic
// may differ by rounding. Affine2 builds a map with Trs, chains maps with * and moves points with
// Apply; Inverse gives the way back.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr bool operator==(const Vec3&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: the corner with the smallest coordinates
    // All four edges count as inside, so boxes spanning 0 to 10 and 10 to 20 both contain x = 10.
    // A negative w or h contains nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

struct IntSize {
    int w = 0, h = 0;
    constexpr bool operator==(const IntSize&) const = default;
};

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales, then rotates, then moves: Trs({10, 0}, 90, {2, 1}) takes (1, 0) to (2, 0), then (0,
    // 2), then (10, 2), up to rounding.
    static Affine2 Trs(Vec2 t, float rotationDeg, Vec2 s) {
        const float r = rotationDeg * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 Inverse() const {
        const float det = a * d - b * c;
        // A map that flattens the plane cannot be undone; the identity is returned instead of
        // dividing by zero.
        if (det == 0) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace mirabelto
