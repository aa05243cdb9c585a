#pragma once

#include <cmath>
#include <vector>

namespace nq::sfz
{
/** A band-limiting kernel voices read samples through: a Kaiser-windowed sinc cut off at half
    the rate it is laid over, flat within 0.003 dB to 20 kHz and at least 66 dB down from that
    rate less 20 kHz, so that what a sample holds below 20 kHz leaves no image or alias above
    -60 dB in the audible band. At or below a sample's own speed the kernel is laid over the
    sample's rate; faster, it is stretched by the speed and so laid over the output's rate.
    Rates from 48 kHz up leave a wider transition and take the short kernel (26 taps), lower
    ones the long one (44 taps, 20 kHz to 24.1 kHz at 44.1 kHz). Played so slowly that images of
    what lies between 20 kHz and half the sample's rate would be heard, a voice takes a kernel
    cut off lower, flat to 20 kHz and at least 40 dB down from half the rate (52 taps from
    48 kHz, 84 below). Built once, then only read (any thread). */
class SincTable
{
public:
    static constexpr int maxHalfWidth = 42;
    static constexpr int phases = 256; // rows per frame of fraction; between them it is interpolated

    /** The kernel for a band laid over this rate, cut off below half of it where images are heard;
        the first call builds them all (call it where allocating is allowed). */
    static const SincTable& forRate (double rate, bool imagesHeard = false);

    /** Frames on each side of a point the kernel reaches; taps is 2 * halfWidth rounded up to a
        multiple of 4 (the taps past 2 * halfWidth are 0). */
    const int halfWidth;
    const int taps;

    /** The taps for a point phase / phases past a frame, for frames -halfWidth + 1 onwards: row,
        and slope to add times the fraction of a phase. */
    const float* row (int phase) const noexcept { return rows.data() + (std::size_t)phase * (std::size_t)taps; }
    const float* slope (int phase) const noexcept { return slopes.data() + (std::size_t)phase * (std::size_t)taps; }

    /** The kernel at table place u (phases places per frame from -halfWidth; 0 outside it), for u
        from -padding to past its end by padding, interpolated; no branch. */
    float atPlace (float u) const noexcept
    {
        const float v = u + static_cast<float> (padding);
        const int i = static_cast<int> (v); // v >= 0: truncation is the floor
        return flat[(std::size_t)i] + (v - static_cast<float> (i)) * flatSlope[(std::size_t)i];
    }
    static constexpr int padding = 4 * phases; // room for the whole fours of stretched taps past the kernel's end

    /** Frames the kernel reaches on each side of a point at this speed (source frames per output frame). */
    int reach (double speed) const noexcept
    {
        return speed <= 1.0 ? halfWidth : static_cast<int> (std::ceil (halfWidth * speed));
    }

private:
    SincTable (int halfWidth, double beta, double cutoff);

    std::vector<float> rows, slopes, flat, flatSlope;
};
} // namespace nq::sfz
