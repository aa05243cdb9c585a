#pragma once

#include <cmath>
#include <vector>

namespace nq::sfz
{
/** A band-limiting kernel voices read samples through: a Kaiser-windowed sinc, kept as a table of
    rows of taps per phase (fraction of a frame), flat within 0.003 dB to 20 kHz and at least 66 dB
    down where an image or alias would reach the audible band, so that what a sample holds below
    20 kHz leaves none above -60 dB. At or below a sample's own speed the kernel is laid over the
    sample's rate: rates from 48 kHz up leave a wider transition and take the short kernel (26
    taps), lower ones the long one (44 taps, 20 kHz to 24.1 kHz at 44.1 kHz). Played so slowly
    that images of what lies between 20 kHz and half the sample's rate would be heard, a voice
    takes a kernel cut off lower, flat to 20 kHz and at least 40 dB down from half the rate (52
    taps from 48 kHz, 84 below). Played faster than what the sample holds can fold back above
    20 kHz, the kernel is laid over the output's rate and stretched by the speed: one table per
    semitone of speed, cut off for the band's highest speed and flat to 20 kHz for its lowest,
    so that no kernel is computed while playing. Built once, then only read (any thread). */
class SincTable
{
public:
    static constexpr int maxHalfWidth = 42; // of the kernels laid over the sample's rate
    static constexpr double maxSpeed = 16.0;
    static constexpr int bandsPerOctave = 12;
    static constexpr int bands = 4 * bandsPerOctave + 1; // speeds 1 to 16, four octaves
    /** Frames on each side of a stretched kernel per unit of speed, for output rates from 48 kHz
        up and below: a band's transition is a semitone narrower and its window flatter than the
        unstretched kernels', which takes a third (48 kHz) to two thirds (44.1 kHz) more. */
    static constexpr double stretchedHalfWidth[2] = { 17.0, 36.0 };
    /** The furthest any kernel reaches on each side of a point. */
    static constexpr int maxReach = static_cast<int> (stretchedHalfWidth[1] * maxSpeed) + 1;

    /** The kernel for a band laid over this rate, cut off below half of it where images are heard;
        the first call builds every table (call it where allocating is allowed). */
    static const SincTable& forRate (double rate, bool imagesHeard = false);
    /** The kernel stretched for this speed (source frames per output frame, 1 to maxSpeed) at
        this output rate: the table of the band the speed lies in. */
    static const SincTable& forSpeed (double outputRate, double speed) noexcept;

    /** Frames on each side of a point the kernel reaches; taps is 2 * halfWidth rounded up to a
        multiple of 4 (the taps past 2 * halfWidth are 0); rows per frame of fraction (between
        them the taps are interpolated). */
    const int halfWidth;
    const int taps;
    const int phases;

    /** The taps for a point phase / phases past a frame, for frames -halfWidth + 1 onwards: row,
        and slope to add times the fraction of a phase. */
    const float* row (int phase) const noexcept { return rows.data() + (std::size_t)phase * (std::size_t)taps; }
    const float* slope (int phase) const noexcept { return slopes.data() + (std::size_t)phase * (std::size_t)taps; }

private:
    friend struct SincTableBuilder;
    SincTable (int halfWidth, double beta, double cutoff, int phases);

    std::vector<float> rows, slopes;
};
} // namespace nq::sfz
