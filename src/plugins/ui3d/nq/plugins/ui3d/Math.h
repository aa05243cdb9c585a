#pragma once

#include <cmath>

namespace nq::plugins::ui3d
{
/** A position, direction or linear-light colour. */
struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vec3 operator+ (Vec3 o) const noexcept { return { x + o.x, y + o.y, z + o.z }; }
    constexpr Vec3 operator- (Vec3 o) const noexcept { return { x - o.x, y - o.y, z - o.z }; }
    constexpr Vec3 operator-() const noexcept { return { -x, -y, -z }; }
    constexpr Vec3 operator* (float s) const noexcept { return { x * s, y * s, z * s }; }
    constexpr Vec3 operator/ (float s) const noexcept { return { x / s, y / s, z / s }; }
    /** Component by component, as colours multiply. */
    constexpr Vec3 operator* (Vec3 o) const noexcept { return { x * o.x, y * o.y, z * o.z }; }
    Vec3& operator+= (Vec3 o) noexcept { return *this = *this + o; }
    Vec3& operator-= (Vec3 o) noexcept { return *this = *this - o; }
    Vec3& operator*= (float s) noexcept { return *this = *this * s; }
    constexpr bool operator== (const Vec3&) const noexcept = default;
};

constexpr Vec3 operator* (float s, Vec3 v) noexcept { return v * s; }
constexpr float dot (Vec3 a, Vec3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross (Vec3 a, Vec3 b) noexcept
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
inline float length (Vec3 v) noexcept { return std::sqrt (dot (v, v)); }
/** The unit vector, or `fallback` when v is not longer than 1e-12 (no NaN leaves here). */
inline Vec3 normalise (Vec3 v, Vec3 fallback = { 0.0f, 1.0f, 0.0f }) noexcept
{
    const auto len = length (v);
    return len > 1e-12f ? v / len : fallback;
}

/** 4 x 4 matrix, column-major: element 4c + r is row r of column c; translation in 12..14. */
struct Mat4
{
    float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    float operator() (int row, int column) const noexcept { return m[4 * column + row]; }
    float& operator() (int row, int column) noexcept { return m[4 * column + row]; }

    /** this x other: the result applied to a point applies other first. */
    Mat4 operator* (const Mat4& other) const noexcept;
    /** The first three rows applied to (p, 1); the fourth row is ignored, no division by w. */
    Vec3 transformPoint (Vec3 p) const noexcept;
    /** The upper-left 3 x 3 applied to a direction. */
    Vec3 transformDirection (Vec3 d) const noexcept;
    Vec3 translationPart() const noexcept { return { m[12], m[13], m[14] }; }

    static Mat4 identity() noexcept { return {}; }
    static Mat4 translation (Vec3 t) noexcept;
    static Mat4 translation (float x, float y, float z) noexcept { return translation (Vec3 { x, y, z }); }
    static Mat4 scaling (Vec3 s) noexcept;
    static Mat4 scaling (float s) noexcept { return scaling (Vec3 { s, s, s }); }
    /** Right-handed rotations: a positive angle about X turns +Y towards +Z. */
    static Mat4 rotationX (float angle) noexcept;
    /** Turns +Z towards +X for a positive angle. */
    static Mat4 rotationY (float angle) noexcept;
    /** Turns +X towards +Y for a positive angle. */
    static Mat4 rotationZ (float angle) noexcept;
    /** Right-handed look-at view matrix; degenerate bases fall back to the side axis (1, 0, 0). */
    static Mat4 lookAt (Vec3 eye, Vec3 target, Vec3 up) noexcept;
    /** Symmetric box projection: x and y scaled by scaleX and scaleY, depth [near, far] to [-1, 1]. */
    static Mat4 orthographic (float scaleX, float scaleY, float nearPlane, float farPlane) noexcept;
    static Mat4 perspective (float fieldOfView, float aspect, float nearPlane, float farPlane) noexcept;
};

/** A picking ray; `direction` has unit length. */
struct Ray
{
    Vec3 origin;
    Vec3 direction { 0.0f, 0.0f, -1.0f };
};

/** The forward, side and up axes of a camera looking from eye at target with +Y up. When the
    forward axis is parallel to up or the eye sits on the target, the side axis is (1, 0, 0). */
struct ViewBasis
{
    Vec3 forward, side, up;
};
ViewBasis viewBasis (Vec3 eye, Vec3 target, Vec3 worldUp = { 0.0f, 1.0f, 0.0f }) noexcept;
} // namespace nq::plugins::ui3d
