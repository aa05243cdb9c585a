#include "nq/drums/room/RoomResponse.h"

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

/** Park-Miller minimal standard generator, two outputs per uniform value in [-1, 1). */
class Generator
{
public:
    explicit Generator (unsigned int seed) noexcept
    {
        state = seed % modulus;
        if (state == 0)
            state = 1;
    }

    double next() noexcept
    {
        const double r1 = static_cast<double> (step());
        const double r2 = static_cast<double> (step());
        constexpr double range = static_cast<double> (modulus - 1);
        double u = ((r1 - 1.0) + (r2 - 1.0) * range) / (range * range);
        if (u >= 1.0)
            u = std::nextafter (1.0, 0.0);
        return 2.0 * u - 1.0;
    }

private:
    static constexpr std::uint64_t modulus = 2147483647u;

    std::uint64_t step() noexcept
    {
        state = state * 48271u % modulus;
        return state;
    }

    std::uint64_t state;
};

Position inRoom (const RoomShape& room, const Position& p) noexcept
{
    const Position origin = room.kitOrigin();
    auto limit = [] (double v, double top)
    { return std::min (std::max (v, 0.1), top - 0.1); };
    return { limit (origin.x + p.x, room.scaledWidth()), limit (origin.y + p.y, room.scaledLength()), limit (origin.z + p.z, room.scaledHeight()) };
}

enum class FilterType
{
    lowPass,
    highPass
};

void filterBand (std::vector<double>& band, FilterType type, double frequency, double sampleRate)
{
    const double w = 2.0 * pi * frequency / sampleRate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.414;
    double b0 = 0, b1 = 0, b2 = 0;
    if (type == FilterType::lowPass)
        b0 = b2 = (1.0 - c) / 2.0, b1 = 1.0 - c;
    else
        b0 = b2 = (1.0 + c) / 2.0, b1 = -(1.0 + c);
    const double a0 = 1.0 + alpha, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    b0 /= a0, b1 /= a0, b2 /= a0;
    double s1 = 0.0, s2 = 0.0;
    for (auto& x : band)
    {
        const double in = x;
        const double y = b0 * in + s1;
        s1 = b1 * in - a1 * y + s2;
        s2 = b2 * in - a2 * y;
        x = y;
    }
}

bool isOdd (int n) noexcept { return (n % 2) != 0; }

bool isCancelled (const std::atomic<bool>* cancelled) noexcept { return cancelled != nullptr && cancelled->load (std::memory_order_relaxed); }

std::vector<float> channel (const RoomShape& room, const Position& s, const Position& m, bool directional, double rate, std::size_t n, unsigned int seed,
                            const std::atomic<bool>* cancelled)
{
    std::vector<std::vector<double>> bands (3, std::vector<double> (n, 0.0));
    Generator random (seed);
    const double w = room.scaledWidth(), l = room.scaledLength(), h = room.scaledHeight();
    double maxT = 0.0;
    const std::array<double, 3> air = airAttenuation;

    for (int nx = -3; nx <= 3; ++nx)
        for (int ny = -3; ny <= 3; ++ny)
            for (int nz = -3; nz <= 3; ++nz)
            {
                const int order = std::abs (nx) + std::abs (ny) + std::abs (nz);
                if (order < 1 || order > 3)
                    continue;
                const Position image { nx * w + (isOdd (nx) ? w - s.x : s.x), ny * l + (isOdd (ny) ? l - s.y : s.y), nz * h + (isOdd (nz) ? h - s.z : s.z) };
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
                const double pickup = directional ? (1.0 - (image.z - m.z) / d) / 2.0 : 1.0;
                const int wallHits = std::abs (nx) + std::abs (ny);
                int floorHits = (std::abs (nz) + 1) / 2;
                int ceilingHits = std::abs (nz) / 2;
                if (nz > 0)
                    std::swap (floorHits, ceilingHits);
                for (std::size_t b = 0; b < 3; ++b)
                {
                    const double a = std::pow (1.0 - room.absorption (room.walls, b), wallHits / 2.0) * std::pow (1.0 - room.absorption (room.floor, b), floorHits / 2.0) * std::pow (1.0 - room.absorption (room.ceiling, b), ceilingHits / 2.0) / d * pickup * std::exp (-0.5 * air[b] * d);
                    bands[b][k] += a * (1.0 - 0.5 * room.scattering);
                    for (int tap = 0; tap < 4; ++tap)
                    {
                        const double o = random.next();
                        const double offset = (0.5 + 2.5 * std::abs (o)) * 0.001 * rate * room.scattering;
                        const std::size_t position = k + static_cast<std::size_t> (offset);
                        if (position < n)
                            bands[b][position] += random.next() * a * 0.25 * room.scattering;
                    }
                }
            }

    const double t0 = std::min (std::max (maxT, 0.005), 0.001 * std::sqrt (room.volume()));
    const auto s0 = static_cast<std::size_t> (t0 * rate);
    const auto fade = static_cast<std::size_t> (0.02 * rate);
    for (std::size_t b = 0; b < 3; ++b)
    {
        const double delta = 6.91 / room.reverbTime (b);
        double g = std::sqrt (3.0) * std::sqrt (2.0 * 16.0 * pi / room.absorptionArea (b) * delta / rate);
        const double r = std::exp (-delta / rate);
        for (std::size_t i = s0; i < n; ++i)
        {
            const double f = i - s0 < fade ? static_cast<double> (i - s0) / static_cast<double> (fade) : 1.0;
            bands[b][i] += f * random.next() * g;
            g *= r;
            if ((i & 8191) == 0 && isCancelled (cancelled))
                return {};
        }
    }
    if (isCancelled (cancelled))
        return {};

    filterBand (bands[0], FilterType::lowPass, 300.0, rate);
    std::vector<double> a = bands[1], bCopy = bands[1];
    filterBand (a, FilterType::lowPass, 300.0, rate);
    filterBand (bCopy, FilterType::highPass, 3000.0, rate);
    filterBand (bands[2], FilterType::highPass, 3000.0, rate);
    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<float> ((((bands[1][i] + bands[0][i]) - a[i]) - bCopy[i]) + bands[2][i]);
    return out;
}
} // namespace

StereoImpulse synthesiseRoomResponse (const RoomShape& room, const Position& source, const Position& leftMic, const Position& rightMic, bool directional,
                                      double sampleRate, unsigned int seed, const std::atomic<bool>* cancelled)
{
    const double longest = std::max ({ room.reverbTime (0), room.reverbTime (1), room.reverbTime (2) });
    const auto n = static_cast<std::size_t> (std::min (1.2 * longest + 0.08, 6.0) * sampleRate);
    const Position s = inRoom (room, source);
    StereoImpulse result;
    result.left = channel (room, s, inRoom (room, leftMic), directional, sampleRate, n, seed, cancelled);
    if (!isCancelled (cancelled))
        result.right = channel (room, s, inRoom (room, rightMic), directional, sampleRate, n, seed + 17, cancelled);
    return result;
}
} // namespace nq::drums
