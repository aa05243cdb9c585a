/*
 * Steps each piece's animation from its hit level: a fading glow for all, a struck-head timer for
 * drums and two damped swings for hi-hat and cymbals. advance changes the state and reports
 * whether anything still moves; displacement only reads it. Swings are integrated step by step,
 * whereas a drum's wobble is computed from the strength and age of its last strike.
 */
#include "nq/drums/ui3d/KitMotion.h"

#include "nq/drums/ui/KitDrawing.h"

#include <cmath>

namespace nq::drums::ui3d
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

bool isDrum (Family f) noexcept { return f == Family::kick || f == Family::snare || f == Family::tom; }
bool isCymbalLike (Family f) noexcept { return f == Family::hihat || f == Family::cymbal; }

struct SwingConstants
{
    // stiffness is an angular frequency in radians per second, squared where it acts as a spring;
    // damping and impulse are scaled by it.
    float stiffness, damping, impulse;
};

SwingConstants swingConstants (Piece piece, int model) noexcept
{
    if (piece == Piece::hihat)
        return { 20.106194f, 0.6f, 0.03f };
    const auto& row = cymbalModelFor (piece, model);
    // Halves the diameter and converts inches to metres: 20 gives 0.254, hence an f0 of about
    // 0.79.
    const float r = static_cast<float> (row.diameter) * 0.5f * 0.0254f;
    const float f0 = std::clamp (0.2f / r, 0.6f, 1.8f);
    // The lower bound also limits the impulses divided by w below.
    const float w = std::clamp (static_cast<float> (row.thickness), 0.5f, 2.5f);
    switch (static_cast<int> (row.shape))
    {
        case 1: return { f0 * 1.15f * twoPi, 0.2f, 0.075f / w };
        case 2: return { f0 * 1.5f * twoPi, 0.12f, 0.22f };
        case 3: return { f0 * 1.7f * twoPi, 0.14f, 0.26f };
        case 4: return { f0 * 2.4f * twoPi, 0.44f, 0.05f };
        default: return { f0 * 1.45f * twoPi, 0.1f, 0.21f / std::sqrt (w) };
    }
}
void advanceSwing (Piece piece, PieceMotion& m, float level, double seconds, bool& moving, const KitLook& look)
{
    const auto c = swingConstants (piece, look.pieces[static_cast<std::size_t> (piece)].model);
    const float s = c.stiffness;
    const float rollStiffness = 1.09f * s;
    if (level > 0.0f)
    {
        // Scaling by s makes a hit from rest peak near level * c.impulse, less damping, whatever
        // the frequency.
        const float impulse = level * c.impulse * s;
        m.swingAVelocity += impulse;
        // The sideways kick goes against the side the piece leans to; at rest it is negative.
        m.swingBVelocity += m.swingB < 0.0f ? impulse * 0.38f : impulse * -0.38f;
    }
    // Substeps last at most 8 ms: a 1/30 s tick becomes 5 steps of 6.7 ms, and zero seconds still
    // gives one step.
    const int steps = std::max (1, static_cast<int> (std::ceil (seconds / 0.008)));
    const float h = static_cast<float> (seconds / steps);
    for (int i = 0; i < steps; ++i)
    {
        // Velocity is updated before the angle that uses it; the reverse order would feed energy
        // into the swing.
        m.swingAVelocity += h * (-s * s * m.swingA - c.damping * s * m.swingAVelocity);
        m.swingA += h * m.swingAVelocity;
        m.swingBVelocity +=
            h * (-rollStiffness * rollStiffness * m.swingB - c.damping * rollStiffness * m.swingBVelocity);
        m.swingB += h * m.swingBVelocity;
    }
    const float clampedA = std::clamp (m.swingA, -0.4f, 0.4f);
    const bool hitLimit = clampedA != m.swingA;
    m.swingA = clampedA;
    m.swingB = std::clamp (m.swingB, -0.3f, 0.3f);
    bool pieceMoving = true;
    // Velocity is tested too, because a full swing also passes through zero angle.
    if (!hitLimit && std::abs (m.swingA) < 0.0002f && std::abs (m.swingAVelocity) < 0.002f &&
        std::abs (m.swingB) < 0.0002f && std::abs (m.swingBVelocity) < 0.002f)
    {
        // At rest the pose stops changing exactly, so the renderer gets no new scene.
        m.swingA = m.swingAVelocity = m.swingB = m.swingBVelocity = 0.0f;
        pieceMoving = m.glow > 0.01f;
    }
    moving = moving || pieceMoving;
}
} // namespace

float KitMotion::displacement (Piece piece) const noexcept
{
    const auto family = pieceInfo (piece).family;
    const auto& m = motion[static_cast<std::size_t> (piece)];
    if (isCymbalLike (family))
        return m.swingA;
    if (!isDrum (family) || m.strike <= 0.0f)
        return 0.0f;
    const float f = family == Family::kick ? 8.0f : 13.0f;
    // A kick starts at -strike and, half a cycle later at 0.0625 s, stands at about +0.5 strike.
    return -m.strike * std::exp (-m.age / 0.09f) * std::cos (twoPi * f * m.age);
}

bool KitMotion::advance (double seconds, const std::function<float (Piece)>& hitLevel, const KitLook& look)
{
    bool moving = false;
    const float dt = static_cast<float> (seconds);
    for (const Piece piece : allPieces)
    {
        auto& m = motion[static_cast<std::size_t> (piece)];
        const float level = hitLevel ? std::clamp (hitLevel (piece), 0.0f, 1.0f) : 0.0f;
        // A softer hit cannot cut a brighter glow short.
        m.glow = std::max (level, m.glow * std::exp (-dt / 0.14f));
        m.age += dt;
        const auto family = pieceInfo (piece).family;
        if (isDrum (family))
        {
            if (level > 0.0f)
            {
                m.age = 0.0f;
                // Any new hit replaces the old strike, even a stronger one.
                m.strike = level * (family == Family::kick ? 0.011f : family == Family::snare ? 0.0045f : 0.0065f);
                if (family == Family::kick)
                    m.beater = 1.0f;
            }
            if (family == Family::kick)
            {
                m.beater *= std::exp (-dt / 0.08f);
                moving = moving || m.beater > 0.004f;
            }
            // strike is not cleared after a hit, so the age limit is what ends the movement; by
            // 0.7 s the wobble is under a thousandth of its start.
            moving = moving || (m.strike > 0.0f && m.age < 0.7f) || m.glow > 0.01f;
        }
        else if (isCymbalLike (family))
            advanceSwing (piece, m, level, seconds, moving, look);
        else
            moving = moving || m.glow > 0.01f;
    }
    return moving;
}
} // namespace nq::drums::ui3d
