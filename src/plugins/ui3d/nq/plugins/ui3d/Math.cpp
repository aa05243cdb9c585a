/*
 * Implements the matrix products and the builders for model, view and projection matrices. Each
 * builder starts from the default identity and overwrites the elements that differ, so the
 * elements it leaves alone are the identity's. The look-at matrix takes its axes from viewBasis,
 * so both agree on the camera axes for the same arguments.
 */
#include "nq/plugins/ui3d/Math.h"

namespace nq::plugins::ui3d
{
Mat4 Mat4::operator* (const Mat4& other) const noexcept
{
    Mat4 result;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += (*this) (r, k) * other (k, c);
            result (r, c) = sum;
        }
    return result;
}

Vec3 Mat4::transformPoint (Vec3 p) const noexcept
{
    return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
             m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
}

Vec3 Mat4::transformDirection (Vec3 d) const noexcept
{
    return { m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
             m[2] * d.x + m[6] * d.y + m[10] * d.z };
}

Mat4 Mat4::translation (Vec3 t) noexcept
{
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::scaling (Vec3 s) noexcept
{
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::rotationX (float angle) noexcept
{
    const auto c = std::cos (angle), s = std::sin (angle);
    Mat4 r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Mat4 Mat4::rotationY (float angle) noexcept
{
    const auto c = std::cos (angle), s = std::sin (angle);
    Mat4 r;
    r.m[0] = c;
    // The minus sign sits below the diagonal here, unlike about X and Z: at 90 degrees column 2 is
    // (1, 0, 0), which sends +Z to +X.
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Mat4 Mat4::rotationZ (float angle) noexcept
{
    const auto c = std::cos (angle), s = std::sin (angle);
    Mat4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

ViewBasis viewBasis (Vec3 eye, Vec3 target, Vec3 worldUp) noexcept
{
    ViewBasis b;
    b.forward = normalise (target - eye, { 0.0f, 0.0f, -1.0f });
    b.side = normalise (cross (b.forward, worldUp), { 1.0f, 0.0f, 0.0f });
    // Not normalised, as side and forward are perpendicular unit vectors. Looking straight down
    // with the default world up gives side (1, 0, 0) and up (0, 0, -1).
    b.up = cross (b.side, b.forward);
    return b;
}

Mat4 Mat4::lookAt (Vec3 eye, Vec3 target, Vec3 up) noexcept
{
    const auto b = viewBasis (eye, target, up);
    Mat4 r;
    const Vec3 rows[3] = { b.side, b.up, -b.forward };
    for (int row = 0; row < 3; ++row)
    {
        r (row, 0) = rows[row].x;
        r (row, 1) = rows[row].y;
        r (row, 2) = rows[row].z;
        // Moves the eye to the origin: from (0, 0, 5) looking at the origin, row 2 is (0, 0, 1)
        // and this element -5, so the target lands at z = -5.
        r (row, 3) = -dot (rows[row], eye);
    }
    return r;
}

Mat4 Mat4::orthographic (float scaleX, float scaleY, float nearPlane, float farPlane) noexcept
{
    Mat4 r;
    r.m[0] = scaleX;
    r.m[5] = scaleY;
    r.m[10] = -2.0f / (farPlane - nearPlane);
    r.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Mat4 Mat4::perspective (float fieldOfView, float aspect, float nearPlane, float farPlane) noexcept
{
    const auto f = 1.0f / std::tan (fieldOfView * 0.5f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    // Puts -z into w for the later division. Near 1 and far 3 give z = -1 a depth of -1 / 1 = -1
    // and z = -3 a depth of 3 / 3 = 1.
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    r.m[15] = 0.0f;
    return r;
}
} // namespace nq::plugins::ui3d
