#pragma once

#include <array>
#include <cmath>

namespace nq::sfz
{
/** The band-limiting kernel voices read samples through: a Kaiser-windowed sinc of 44 taps
    (cut-off at half the sample's rate, flat within 0.003 dB to 0.4535 of its rate, 20 kHz at
    44.1 kHz, and at least 67 dB down from 0.5465 of it, so that what a 44.1 kHz sample holds
    below 20 kHz leaves no image above -60 dB in the audible band at any output rate). Played
    faster than its own rate, a sample is read through the kernel stretched by the speed, which
    moves the cut-off down with the output's band. Built once, then only read (any thread). */
class SincTable
{
public:
    static constexpr int halfWidth = 22; // taps on each side of a point: 44 in all
    static constexpr int taps = 2 * halfWidth;
    static constexpr int phases = 256; // kernel rows per frame of fraction; between them it is interpolated

    /** The one table; the first call builds it (call it where allocating is allowed). */
    static const SincTable& get();

    /** The taps for a point `fraction` (0..1) past a frame, for frames -halfWidth + 1 .. halfWidth
        around it: row and slope to add times the fraction of a phase. */
    const float* row (int phase) const noexcept { return rows[static_cast<std::size_t> (phase)].data(); }
    const float* slope (int phase) const noexcept { return slopes[static_cast<std::size_t> (phase)].data(); }

    /** The kernel at table entry u, for u from -padding to the table's end plus padding (phases
        entries per frame from -halfWidth; 0 outside the kernel), interpolated. No branch. */
    float atEntry (float u) const noexcept
    {
        const float v = u + static_cast<float> (padding);
        const int i = static_cast<int> (v); // v >= 0: truncation is the floor
        const float t = v - static_cast<float> (i);
        const float* at = flat.data() + i;
        return at[0] + t * (at[1] - at[0]);
    }
    /** Table entries on either side of the kernel where atEntry reads 0. */
    static constexpr int padding = 2 * phases;

    /** Frames the kernel reaches on each side of a point at this speed (source frames per output frame). */
    static int reach (double speed) noexcept
    {
        return speed <= 1.0 ? halfWidth : static_cast<int> (std::ceil (halfWidth * speed));
    }

private:
    SincTable();

    static constexpr int flatSize = taps * phases + 2 * padding + 2;
    std::array<std::array<float, taps>, phases> rows {};
    std::array<std::array<float, taps>, phases> slopes {};
    std::array<float, flatSize> flat {};
};
} // namespace nq::sfz
