/*
 * Synthesises a room's response in three frequency bands: mirrored images of the source give the
 * early reflections, and decaying noise gives the tail. Both are added into the same band buffers,
 * which are then filtered and summed to one channel. The stereo function runs this once per
 * microphone with different seeds, so the noise differs between left and right. A cancelled run
 * returns empty or partial channels that the caller has to discard.
 */
#include "nq/drums/room/RoomResponse.h"

#include "nq/dsp/filters/ResponseFilter.h"
#include "nq/dsp/generators/MinimalStandard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace nq::drums
{
namespace
{
using std::numbers::pi;

using dsp::filters::filterResponse;
using dsp::filters::FilterType;

Position inRoom (const RoomShape& room, const Position& p) noexcept
{
    const Position origin = room.kitOrigin();
    // Keeps points 0.1 m off each surface: in a room 4 m wide, x = 4.5 becomes 3.9.
    auto limit = [] (double v, double top) { return std::min (std::max (v, 0.1), top - 0.1); };
    return { limit (origin.x + p.x, room.scaledWidth()), limit (origin.y + p.y, room.scaledLength()),
             limit (origin.z + p.z, room.scaledHeight()) };
}

bool isOdd (int n) noexcept { return (n % 2) != 0; }

bool isCancelled (const std::atomic<bool>* cancelled) noexcept
{
    // Relaxed is enough, as no other data is read on the strength of this flag; a late view only
    // costs some extra work.
    return cancelled != nullptr && cancelled->load (std::memory_order_relaxed);
}

std::vector<float> channel (const RoomShape& room, const Position& s, const Position& m, bool directional, double rate,
                            std::size_t n, unsigned int seed, const std::atomic<bool>* cancelled)
{
    std::vector<std::vector<double>> bands (3, std::vector<double> (n, 0.0));
    dsp::generators::MinimalStandard random (seed);
    const double w = room.scaledWidth(), l = room.scaledLength(), h = room.scaledHeight();
    double maxT = 0.0;
    const std::array<double, 3> air = airAttenuation;

    for (int nx = -3; nx <= 3; ++nx)
        for (int ny = -3; ny <= 3; ++ny)
            for (int nz = -3; nz <= 3; ++nz)
            {
                // Order 0 is the direct sound, which is left out: the response holds reflections
                // only.
                const int order = std::abs (nx) + std::abs (ny) + std::abs (nz);
                if (order < 1 || order > 3)
                    continue;
                // Odd indices mirror the source. With w = 4 and s.x = 1, nx = 1 gives 7 (mirrored
                // at the far wall) and nx = -1 gives -1 (mirrored at x = 0).
                const Position image { nx * w + (isOdd (nx) ? w - s.x : s.x), ny * l + (isOdd (ny) ? l - s.y : s.y),
                                       nz * h + (isOdd (nz) ? h - s.z : s.z) };
                const double dx = image.x - m.x, dy = image.y - m.y, dz = image.z - m.z;
                double d = std::sqrt (dx * dx + dy * dy + dz * dz);
                double t = d / 343.0;
                if (d < 0.1)
                {
                    d = 0.1;
                    t = 0.1 / 343.0;
                }
                const auto k = static_cast<std::size_t> (t * rate);
                if (k >= n)
                    continue;
                maxT = std::max (maxT, t);
                // A cardioid facing down: an image straight above gives 0, one level with the
                // microphone 0.5, one straight below 1.
                const double pickup = directional ? (1.0 - (image.z - m.z) / d) / 2.0 : 1.0;
                const int wallHits = std::abs (nx) + std::abs (ny);
                // Bounces alternate between the two surfaces: nz = -3 hits the floor twice and the
                // ceiling once, nz = 3 the reverse.
                int floorHits = (std::abs (nz) + 1) / 2;
                int ceilingHits = std::abs (nz) / 2;
                if (nz > 0)
                    std::swap (floorHits, ceilingHits);
                for (std::size_t b = 0; b < 3; ++b)
                {
                    // Absorption applies to energy, so each hit contributes half an exponent to
                    // the amplitude: at 0.36 absorbed, one wall hit leaves 0.8.
                    const double a = std::pow (1.0 - room.absorption (room.walls, b), wallHits / 2.0) *
                                     std::pow (1.0 - room.absorption (room.floor, b), floorHits / 2.0) *
                                     std::pow (1.0 - room.absorption (room.ceiling, b), ceilingHits / 2.0) / d *
                                     pickup * std::exp (-0.5 * air[b] * d);
                    bands[b][k] += a * (1.0 - 0.5 * room.scattering);
                    for (int tap = 0; tap < 4; ++tap)
                    {
                        const double o = random.nextBipolar();
                        // At 48 kHz with scattering 0.5, o = 0.4 puts the tap 36 samples late.
                        const double offset = (0.5 + 2.5 * std::abs (o)) * 0.001 * rate * room.scattering;
                        const std::size_t position = k + static_cast<std::size_t> (offset);
                        if (position < n)
                            bands[b][position] += random.nextBipolar() * a * 0.25 * room.scattering;
                    }
                }
            }

    // The tail starts at the last reflection kept, but no later than the cap: 10 ms for 100 cubic
    // metres. In small rooms the cap also overrides the 5 ms minimum.
    const double t0 = std::min (std::max (maxT, 0.005), 0.001 * std::sqrt (room.volume()));
    const auto s0 = static_cast<std::size_t> (t0 * rate);
    const auto fade = static_cast<std::size_t> (0.02 * rate);
    for (std::size_t b = 0; b < 3; ++b)
    {
        // 6.91 is about ln 1000, so the amplitude falls by 60 dB over the reverb time.
        const double delta = 6.91 / room.reverbTime (b);
        // The factor 2 delta / rate spreads the tail's energy over its samples, so a longer decay
        // starts quieter for the same absorption area.
        double g = std::sqrt (3.0) * std::sqrt (2.0 * 16.0 * pi / room.absorptionArea (b) * delta / rate);
        const double r = std::exp (-delta / rate);
        for (std::size_t i = s0; i < n; ++i)
        {
            const double f = i - s0 < fade ? static_cast<double> (i - s0) / static_cast<double> (fade) : 1.0;
            bands[b][i] += f * random.nextBipolar() * g;
            g *= r;
            if ((i & 8191) == 0 && isCancelled (cancelled))
                return {};
        }
    }
    if (isCancelled (cancelled))
        return {};

    filterResponse (bands[0], FilterType::lowPass, rate, 300.0, 0.707);
    // The filters work in place, hence the copies. The middle band is what remains after taking
    // its own low and high parts away, so three equal bands would add up to the unfiltered signal.
    std::vector<double> a = bands[1], bCopy = bands[1];
    filterResponse (a, FilterType::lowPass, rate, 300.0, 0.707);
    filterResponse (bCopy, FilterType::highPass, rate, 3000.0, 0.707);
    filterResponse (bands[2], FilterType::highPass, rate, 3000.0, 0.707);
    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<float> ((((bands[1][i] + bands[0][i]) - a[i]) - bCopy[i]) + bands[2][i]);
    return out;
}
} // namespace

StereoImpulse synthesiseRoomResponse (const RoomShape& room, const Position& source, const Position& leftMic,
                                      const Position& rightMic, bool directional, double sampleRate, unsigned int seed,
                                      const std::atomic<bool>* cancelled)
{
    const double longest = std::max ({ room.reverbTime (0), room.reverbTime (1), room.reverbTime (2) });
    // A longest reverb time of 0.5 s gives 0.68 s, or 32640 samples at 48 kHz.
    const auto n = static_cast<std::size_t> (std::min (1.2 * longest + 0.08, 6.0) * sampleRate);
    const Position s = inRoom (room, source);
    StereoImpulse result;
    result.left = channel (room, s, inRoom (room, leftMic), directional, sampleRate, n, seed, cancelled);
    if (!isCancelled (cancelled))
        result.right = channel (room, s, inRoom (room, rightMic), directional, sampleRate, n, seed + 17, cancelled);
    return result;
}
} // namespace nq::drums
