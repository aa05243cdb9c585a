// The room microphones: image-source reflections and a diffuse tail around the cabinet.
#include "nq/dsp/acoustics/CabinetAcoustics.h"
#include "nq/dsp/acoustics/MinimumPhase.h"

#include "nq/dsp/analysis/Fft.h"
#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace nq::dsp::acoustics
{
namespace
{

// x runs across the width, y up from the floor and z from the rear wall towards the front, each
// starting at 0 on its low wall.
struct Point
{
    double x = 0.0, y = 0.0, z = 0.0;
};

/** Reflection gains of one image source at low, middle and high frequencies. */
using BandGains = std::array<double, 3>;

/** The coordinate of image n along one axis and how often it met the low and the high wall. */
struct AxisImage
{
    double position = 0.0;
    int lowHits = 0, highHits = 0;
};

// Even images keep the source's orientation and odd ones mirror it. With length 5 and source 1, n
// = 1 lies at 9 (one high-wall hit), n = -1 at -1 (one low-wall hit) and n = 2 at 11 (one of
// each). The two counts add up to |n|.
AxisImage imageAlong (int n, double length, double source)
{
    AxisImage image;
    const int pairs = n >= 0 ? (n + 1) / 2 : -((-n) / 2);
    image.position = 2.0 * pairs * length + (n % 2 == 0 ? source : -source);
    const int a = std::abs (n);
    image.highHits = n >= 0 ? (a + 1) / 2 : a / 2;
    image.lowHits = n >= 0 ? a / 2 : (a + 1) / 2;
    return image;
}

// Absorption is a share of energy, so the pressure gain is a square root: 0.36 gives 0.8. The cap
// at 0.99 keeps the gain at 0.1 or more, and a value that is not finite counts as fully
// reflecting.
double reflection (double absorption)
{
    return std::sqrt (1.0 - std::clamp (std::isfinite (absorption) ? absorption : 0.0, 0.0, 0.99));
}

/** A small deterministic noise source in [-1, 1), the same on every machine. */
class Noise
{
public:
    explicit Noise (std::uint32_t seed) : bits (seed) {}
    float next() noexcept { return static_cast<float> (dsp::generators::toBipolar24 (bits.next())); }

private:
    dsp::generators::Lcg32 bits;
};

/** Sabine's reverberation time of the room from its middle-band absorption, within 0.05 to 4 s. */
double reverberationTime (const RoomSpec& room)
{
    const double w = room.width, h = room.height, l = room.length;
    const double volume = w * h * l;
    // The ceiling counts as wall. A room 4 wide, 2.5 high and 5 long with 0.1 everywhere absorbs
    // 20 x 0.1 + 65 x 0.1 = 8.5, so 0.161 x 50 / 8.5 gives about 0.95 s.
    const double absorbing = w * l * std::clamp (room.floorMid, 0.0, 1.0) +
                             (w * l + 2.0 * (w * h + l * h)) * std::clamp (room.wallMid, 0.0, 1.0);
    return std::clamp (0.161 * volume / std::max (absorbing, 1.0e-3), 0.05, 4.0);
}
} // namespace

// Sums the image sources as delayed, band-weighted phasors in a half spectrum, applies the cabinet
// and mic response there, transforms back and adds the noise tail in the time domain. The first of
// the pair is the mic on the lower x side.
std::pair<std::vector<float>, std::vector<float>>
CabinetAcoustics::renderRoomPair (const MicSpec& mic, double distance, double spacing,
                                  const RenderSettings& settings) const
{
    const double rate =
        std::isfinite (settings.sampleRate) && settings.sampleRate > 0.0 ? settings.sampleRate : 48000.0;
    const double w = std::clamp (room.width, 1.0, 100.0);
    const double h = std::clamp (room.height, 1.0, 50.0);
    const double l = std::clamp (room.length, 1.0, 100.0);
    const double rt60 = room.present ? reverberationTime (room) : 0.0;
    const double minimum =
        std::max (0.01, std::isfinite (settings.roomMinimumLength) ? settings.roomMinimumLength : 0.35);
    // The response lasts as long as the reverberation, but between one and four times the minimum:
    // at 0.35 s, an rt60 of 0.95 s is kept and one of 3 s is cut to 1.4 s.
    const double seconds = std::max (minimum, std::min (rt60, 4.0 * minimum));
    const auto length = (std::size_t)std::lround (seconds * rate);
    // Order 0 leaves the direct path alone, which is what an absent room gives.
    const int order = room.present ? std::clamp (settings.reflectionOrder, 0, 8) : 0;

    const double roomDistance = std::isfinite (distance) ? std::max (0.1, distance) : 2.0;
    const double gap = std::isfinite (spacing) ? std::clamp (spacing, 0.0, 10.0) : 0.6;
    const Point source { std::clamp (room.cabinetX, 0.05, w - 0.05), std::min (cabinet.height * 0.5, h - 0.05),
                         std::min (room.rearWallToFront, l - 0.05) };
    const double micY = std::min (1.5, h - 0.1);
    const double micZ = std::clamp (source.z + roomDistance, 0.1, l - 0.1);
    // The pair is centred on the cabinet; near a side wall the clamp moves one mic inwards, so the
    // real gap can be smaller than asked for.
    const std::array<Point, 2> mics { Point { std::clamp (source.x - gap / 2, 0.1, w - 0.1), micY, micZ },
                                      Point { std::clamp (source.x + gap / 2, 0.1, w - 0.1), micY, micZ } };

    // The impulse is read back from the first length points of the transform, so n must not be
    // smaller than length.
    const std::size_t n = fftSizeFor (length + 1);
    // What the room microphones hear of the cabinet: the speaker and box from a distance, through the mic.
    MicPlacement far;
    far.distance = roomDistance;
    // Both sides use this one spectrum; their differences come from the path geometry and the
    // tail's noise.
    const auto heard = minimumPhaseSpectrum (
        [&] (double hz) {
            return closeMagnitude ({ { { 1000.0, 1.0 } }, 0.0, mic.diaphragmRadius, mic.response }, far, settings, hz);
        },
        rate, n);

    // Per-bin weights that blend the band gains over log frequency (125 Hz, 1 kHz, 4 kHz).
    std::vector<BandGains> blend (n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        // The floor of 1 Hz keeps the logarithm finite at bin 0. The three weights add up to 1:
        // 500 Hz is one octave down and gets 1/3 low and 2/3 middle, 2 kHz gets half middle and
        // half high.
        const double octave = std::log2 (std::max (1.0, (double)k * rate / (double)n) / 1000.0);
        const double low = std::clamp (-octave / 3.0, 0.0, 1.0);
        const double high = std::clamp (octave / 2.0, 0.0, 1.0);
        blend[k] = { low, 1.0 - low - high, high };
    }

    const BandGains wall { reflection (room.wallLow), reflection (room.wallMid), reflection (room.wallHigh) };
    const BandGains floor { reflection (room.floorLow), reflection (room.floorMid), reflection (room.floorHigh) };
    const analysis::Fft fft (n);

    std::pair<std::vector<float>, std::vector<float>> result;
    for (int side = 0; side < 2; ++side)
    {
        const auto& m = mics[(size_t)side];
        // Gains are taken relative to this path, so the direct sound arrives at about unit gain
        // however far away the mic stands, while its travel time stays in the response.
        const double direct =
            std::sqrt (std::pow (m.x - source.x, 2) + std::pow (m.y - source.y, 2) + std::pow (m.z - source.z, 2));
        std::vector<std::complex<double>> spectrum (n);
        double firstOrderPeak = 0.0;
        double latestFirstOrder = direct;
        for (int nx = -order; nx <= order; ++nx)
            for (int ny = -order; ny <= order; ++ny)
                for (int nz = -order; nz <= order; ++nz)
                {
                    // Limits the total number of bounces rather than those per axis: order 1 keeps
                    // 7 images, order 2 keeps 25.
                    if (std::abs (nx) + std::abs (ny) + std::abs (nz) > order)
                        continue;
                    const auto ix = imageAlong (nx, w, source.x);
                    const auto iy = imageAlong (ny, h, source.y);
                    const auto iz = imageAlong (nz, l, source.z);
                    const double r =
                        std::max (0.05, std::sqrt (std::pow (ix.position - m.x, 2) + std::pow (iy.position - m.y, 2) +
                                                   std::pow (iz.position - m.z, 2)));
                    const double delay = r / speedOfSound * rate;
                    // A delay past the end would wrap round in the circular transform and show up
                    // as an early echo.
                    if (delay >= (double)length)
                        continue;
                    // The ceiling, the high wall of the y axis, shares the wall gains; floor hits
                    // are counted apart because the floor has its own.
                    const int wallHits = ix.lowHits + ix.highHits + iz.lowHits + iz.highHits + iy.highHits;
                    BandGains gains;
                    // Two wall hits at 0.8 on a path twice the direct one give 0.64 / 2 = 0.32.
                    for (size_t b = 0; b < 3; ++b)
                        gains[b] = std::pow (wall[b], wallHits) * std::pow (floor[b], iy.lowHits) * direct / r;
                    // The strongest single bounce sets the tail's level and the longest one its
                    // fade-in, so both must be gathered before the tail is made.
                    if (std::abs (nx) + std::abs (ny) + std::abs (nz) == 1)
                    {
                        firstOrderPeak = std::max (firstOrderPeak, gains[1]);
                        latestFirstOrder = std::max (latestFirstOrder, r);
                    }
                    // A delay is a phase that grows linearly with the bin, so one complex
                    // multiplication per bin replaces a sine and cosine, and fractions of a sample
                    // need no interpolation.
                    const auto step = std::polar (1.0, -2.0 * std::numbers::pi * delay / (double)n);
                    std::complex<double> phasor (1.0, 0.0);
                    for (std::size_t k = 0; k <= n / 2; ++k)
                    {
                        const auto& weights = blend[k];
                        spectrum[k] += phasor * (weights[0] * gains[0] + weights[1] * gains[1] + weights[2] * gains[2]);
                        phasor *= step;
                    }
                }

        for (std::size_t k = 0; k <= n / 2; ++k)
            spectrum[k] *= heard[k];
        // A real impulse needs a real Nyquist bin and an upper half that is the conjugate mirror
        // of the lower; only bins 0 to n / 2 were filled above.
        spectrum[n / 2] = spectrum[n / 2].real();
        for (std::size_t k = 1; k < n / 2; ++k)
            spectrum[n - k] = std::conj (spectrum[k]);
        fft.inverse (spectrum);

        std::vector<float> samples (length);
        for (std::size_t i = 0; i < length; ++i)
            samples[i] = (float)spectrum[i].real();

        // The diffuse tail: noise decaying with the room's reverberation time, faded in across the
        // first reflections and slightly darkened; each side has its own noise.
        if (room.present && rt60 > 0.0)
        {
            // Fixed, different seeds keep the two sides unlike each other yet make each render
            // repeatable.
            Noise noise (side == 0 ? 0x2545F491u : 0x9E3779B9u);
            const double start = direct / speedOfSound * rate;
            // Full level is reached when the last single-bounce reflection arrives. Without
            // reflections the difference is 0, and the floor of one sample avoids a division by
            // zero.
            const double fadeIn = std::max (1.0, (latestFirstOrder - direct) / speedOfSound * rate);
            const double level = 0.5 * std::max (firstOrderPeak, 0.05);
            // 6.91 is about ln 1000, so the envelope has fallen by 60 dB after rt60 seconds.
            const double decay = 6.91 / (rt60 * rate);
            // One-pole low-pass coefficient for a 5 kHz corner; at 48 kHz about 0.52 of the
            // previous value is kept per sample.
            const double smoothing = std::exp (-2.0 * std::numbers::pi * 5000.0 / rate);
            double lowPassed = 0.0;
            for (std::size_t i = (std::size_t)start; i < length; ++i)
            {
                const double t = (double)i - start;
                const double envelope = level * std::min (1.0, t / fadeIn) * std::exp (-decay * t);
                lowPassed = (1.0 - smoothing) * noise.next() + smoothing * lowPassed;
                samples[i] += (float)(envelope * lowPassed * 2.0);
            }
        }
        // Runs before the fade so that a NaN or infinity from either part becomes silence instead
        // of reaching the caller.
        for (auto& s : samples)
            if (!std::isfinite (s))
                s = 0.0f;
        fadeOutTail (samples);
        (side == 0 ? result.first : result.second) = std::move (samples);
    }
    return result;
}
} // namespace nq::dsp::acoustics
