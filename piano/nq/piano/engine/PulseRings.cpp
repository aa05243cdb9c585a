/*
 * Mixes short pulses into ring buffers ahead of a shared read position and hands them out section
 * by section. Scheduling adds and reading clears, so overlapping pulses sum and each is heard
 * once. A countdown to the end of the furthest pulse lets read skip the rings when nothing is
 * pending. Until prepare has sized the rings, schedule drops its pulses.
 */
#include "nq/piano/engine/PulseRings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace nq::piano
{
void PulseRings::prepare (double sampleRate)
{
    samplePeriod = 1.0 / sampleRate;
    // A pulse written past the ring's end would wrap round and arrive early, split in two.
    const auto longest = (std::size_t) (longestDelay * sampleRate);
    ringLength = baseLength;
    // At 48 kHz the delay is about 288 samples, well under 1792, so 2048 stays. At 384 kHz it is
    // about 2304, and 5376 + 256 = 5632 rounds up to 8192. The length must be a power of two
    // because positions wrap with a mask.
    if (longest + 2 > baseLength - maxSection)
        ringLength = std::bit_ceil ((std::size_t)std::ceil (0.014 * sampleRate + (double)maxSection));
    for (auto& ring : knockRing)
        ring.assign (ringLength, 0.0f);
    for (auto& ring : portRing)
        ring.assign (ringLength, 0.0f);
    frameRing.assign (ringLength, 0.0f);
    ringPosition = 0;
    pulseCountdown = 0;
}

// The read position may stay where it is, since empty rings read the same from any start.
void PulseRings::reset() noexcept
{
    for (auto& ring : knockRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    for (auto& ring : portRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (frameRing.begin(), frameRing.end(), 0.0f);
    pulseCountdown = 0;
}

std::vector<float>& PulseRings::ringFor (Target target, std::size_t index) noexcept
{
    switch (target)
    {
        // An index past the end falls back to the last ring.
        case Target::knock: return knockRing[std::min (index, knockPointCount - 1)];
        case Target::port: return portRing[std::min (index, portCount - 1)];
        case Target::frame: break;
    }
    return frameRing;
}

float PulseRings::pending (Target target, std::size_t index, std::size_t ahead) const noexcept
{
    const auto& ring = const_cast<PulseRings&> (*this).ringFor (target, index);
    return ring.size() == ringLength ? ring[(ringPosition + ahead) & (ringLength - 1)] : 0.0f;
}

void PulseRings::schedule (Target target, std::size_t index, double width, float amplitude, double delay) noexcept
{
    auto& ring = ringFor (target, index);
    if (ring.size() != ringLength)
        return; // not prepared
    const std::size_t room = ringLength - maxSection;
    const auto d = (std::size_t)std::max (0.0, delay / samplePeriod);
    // Also guarantees room - d >= 2, which the clamp below needs for its bounds to be in order.
    if (d + 2 > room)
        return;
    // A width too long for the ring is shortened. One sample would give 1 - cos(pi) = 2, doubling
    // the sum, hence the minimum of two.
    const auto m = std::clamp ((std::size_t)std::max (0.0, width / samplePeriod), (std::size_t)2, room - d);
    const std::size_t mask = ringLength - 1;
    // The raised cosine sums to m, so dividing by m makes the pulse sum to amplitude: with m = 2,
    // both samples are amplitude / 2.
    const float scale = amplitude / (float)m;
    for (std::size_t j = 0; j < m; ++j)
        ring[(ringPosition + d + j) & mask] +=
            scale * (1.0f - std::cos (2.0f * std::numbers::pi_v<float> * ((float)j + 0.5f) / (float)m));
    // The maximum keeps a short pulse from cutting off a longer one already pending.
    pulseCountdown = std::max (pulseCountdown, (std::int32_t) (d + m));
}

bool PulseRings::read (std::size_t n, SectionBuffers4& knockZones, SectionBuffers12& ports,
                       std::array<float, maxSection>& frameInput) noexcept
{
    n = std::min (n, maxSection);
    const bool reading = pulseCountdown > 0 && frameRing.size() == ringLength;
    if (reading)
    {
        const std::size_t mask = ringLength - 1;
        const auto inverseT = (float)(1.0 / samplePeriod);
        for (std::size_t s = 0; s < n; ++s)
        {
            const std::size_t p = (ringPosition + s) & mask;
            for (std::size_t z = 0; z < knockPointCount; ++z)
            {
                // Overwrites, while the ports accumulate; when nothing is pending, no buffer is
                // touched.
                knockZones[z][s] = knockRing[z][p];
                knockRing[z][p] = 0.0f;
            }
            for (std::size_t j = 0; j < portCount; ++j)
            {
                ports[j][s] += portRing[j][p] * inverseT;
                portRing[j][p] = 0.0f;
            }
            frameInput[s] = 20.0f * frameRing[p] * inverseT;
            frameRing[p] = 0.0f;
        }
        // May go below zero, which counts as idle until schedule raises it again.
        pulseCountdown -= (std::int32_t)n;
    }
    ringPosition = (ringPosition + n) & (ringLength - 1);
    return reading;
}
} // namespace nq::piano
