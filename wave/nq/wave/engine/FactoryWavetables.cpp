/*
 * Builds twelve named wavetables from formulas the first time they are asked for. Every frame is a
 * list of 1024 signed sine amplitudes in which entry h - 1 holds harmonic h. Some recipes write
 * these spectra directly, others sample one cycle of a waveform and get them from an FFT, and
 * several blend a few anchor spectra into a longer run of frames. buildAll runs the recipes in
 * table order and hands each result to a Wavetable; no step here evens out the levels between
 * recipes.
 */
#include "nq/wave/engine/FactoryWavetables.h"

#include "nq/dsp/analysis/Fft.h"
#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>

namespace nq::wave::engine
{
namespace
{
using Spectrum = std::vector<double>;
using Frames = std::vector<Spectrum>;
constexpr std::size_t harmonics = 1024;
constexpr double pi = std::numbers::pi;

// The amplitudes are sin (pi h width) / h. At width 0.5 the even harmonics vanish to within
// rounding and the odd ones run 1, -1/3, 1/5, a square wave; narrower pulses spread their energy
// further up.
Spectrum pulse (double width)
{
    Spectrum s (harmonics);
    for (std::size_t h = 1; h <= harmonics; ++h)
        s[h - 1] = std::sin (pi * static_cast<double> (h) * width) / static_cast<double> (h);
    return s;
}

// Spreads the anchors evenly over the frames, so the first and last frames are the first and last
// anchors. Needs at least two of each: one frame would divide by zero and one anchor has no
// neighbour to blend with.
Frames interpolate (const Frames& anchors, int frames)
{
    Frames out;
    const int k = static_cast<int> (anchors.size());
    for (int j = 0; j < frames; ++j)
    {
        const double p = static_cast<double> (j) / (frames - 1) * (k - 1);
        // The last frame has p = k - 1; holding lower at k - 2 keeps lower + 1 inside the list and
        // gives f = 1, the last anchor itself. With 6 anchors and 16 frames, frame 4 has p = 1.33
        // and lies a third of the way from anchor 1 to anchor 2.
        const int lower = std::min (static_cast<int> (p), k - 2);
        const double f = p - lower;
        const auto& a = anchors[static_cast<std::size_t> (lower)];
        const auto& b = anchors[static_cast<std::size_t> (lower + 1)];
        Spectrum s (harmonics);
        for (std::size_t i = 0; i < harmonics; ++i)
            s[i] = a[i] + f * (b[i] - a[i]);
        out.push_back (std::move (s));
    }
    return out;
}

Frames morph (const Frames& anchors) { return interpolate (anchors, 16); }

/** Harmonic sine amplitudes of one sampled cycle of 4096 points. */
Spectrum spectrumOf (const dsp::analysis::Fft& fft, const std::function<double (double)>& cycle)
{
    std::vector<std::complex<double>> x (4096);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = { cycle (static_cast<double> (n) / 4096.0), 0.0 };
    fft.forward (x);
    Spectrum s (harmonics);
    for (std::size_t h = 1; h <= harmonics; ++h)
    {
        const double a = 2.0 * std::abs (x[h]) / 4096.0;
        // Of a harmonic's phase only a sign is kept, taken from the imaginary part; the full
        // magnitude is used even where the harmonic has a cosine part. The resynthesised cycle can
        // therefore differ in shape from the sampled one while its harmonic levels match.
        s[h - 1] = x[h].imag() > 0.0 ? -a : a;
    }
    return s;
}

Frames basicShapes()
{
    Spectrum sine (harmonics), triangle (harmonics), saw (harmonics);
    sine[0] = 1.0;
    // Odd harmonics with alternating signs, 1, -1/9, 1/25: h = 3 gives (h - 1) / 2 = 1, which is
    // odd, hence the minus.
    for (std::size_t h = 1; h <= 1023; h += 2)
        triangle[h - 1] = (((h - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / static_cast<double> (h * h);
    for (std::size_t h = 1; h <= harmonics; ++h)
        saw[h - 1] = 1.0 / static_cast<double> (h);
    return morph ({ sine, triangle, saw, pulse (0.5), pulse (0.25), pulse (0.08) });
}

Frames pulseWidth()
{
    Frames out;
    for (int i = 0; i < 16; ++i)
        out.push_back (pulse (0.5 - i * 0.46 / 15.0));
    return out;
}

Frames resonantSweep()
{
    Frames out;
    for (int i = 0; i < 24; ++i)
    {
        const double g = std::pow (48.0, i / 23.0);
        // The peak's centre c rises from harmonic 1.5 to 72 in equal ratios. Its width w and the
        // rolloff corner k are tied to it, reaching 13.56 and 180 in the last frame, so the peak
        // broadens as it climbs and always sits below the corner.
        const double c = 1.5 * g, w = 0.6 + 0.18 * c, k = 2.5 * c;
        Spectrum s (harmonics);
        for (std::size_t h = 1; h <= harmonics; ++h)
        {
            const double hd = static_cast<double> (h);
            const double peak = (hd - c) / w;
            s[h - 1] = (0.35 + 5.0 * std::exp (-peak * peak)) / (1.0 + std::pow (hd / k, 4.0)) / hd;
        }
        out.push_back (std::move (s));
    }
    return out;
}

Frames vowels()
{
    static constexpr std::array<std::array<double, 3>, 5> formants {
        { { 800, 1150, 2900 }, { 400, 1600, 2700 }, { 280, 2250, 2900 }, { 450, 800, 2830 }, { 325, 700, 2530 } }
    };
    Frames anchors;
    for (const auto& f : formants)
    {
        Spectrum s (harmonics);
        for (std::size_t h = 1; h <= harmonics; ++h)
        {
            // Formants are given in hertz but stored by harmonic number, so they fall at the
            // listed frequencies only for a 110 Hz fundamental. The 800 Hz peak, for example, is
            // strongest around harmonic 7, at 770 Hz.
            const double fr = 110.0 * static_cast<double> (h);
            const auto g = [fr] (double centre, double width)
            {
                const double u = (fr - centre) / width;
                return std::exp (-u * u);
            };
            s[h - 1] =
                (0.06 + 2.2 * g (f[0], 110) + 1.3 * g (f[1], 160) + 0.7 * g (f[2], 220)) / static_cast<double> (h);
        }
        anchors.push_back (std::move (s));
    }
    return interpolate (anchors, 20);
}

Frames hardSync()
{
    const dsp::analysis::Fft fft (4096);
    Frames out;
    for (int i = 0; i < 24; ++i)
    {
        const double r = 1.0 + 7.0 * i / 23.0;
        out.push_back (spectrumOf (fft,
                                   [r] (double t)
                                   {
                                       // A sawtooth running r times per cycle and restarting with
                                       // it, r going from 1 to 8. The last factor fades it to half
                                       // by the cycle's end. With r = 8 and t = 0.1, v is 0.8, the
                                       // sawtooth 0.6 and the result 0.6 x 0.95 = 0.57.
                                       const double v = r * t;
                                       return (2.0 * (v - std::floor (v)) - 1.0) * (1.0 - t / 2.0);
                                   }));
    }
    return out;
}

constexpr std::array<int, 12> partials { 1, 3, 4, 7, 11, 13, 18, 23, 29, 37, 47, 59 };

Frames metallic()
{
    Frames out;
    for (int i = 0; i < 16; ++i)
    {
        const double t = i / 15.0;
        // The exponent goes from -1.3 to -0.4 over the frames, so high partials gain: 59 has a
        // power term of about 0.005 at first and 0.2 at the end.
        const double e = -0.4 - 0.9 * (1.0 - t);
        Spectrum s (harmonics);
        for (std::size_t k = 0; k < partials.size(); ++k)
        {
            const double p = partials[k];
            const double a = std::pow (p, e) * (0.55 + 0.45 * std::cos (2.4 * static_cast<double> (k) + 5.0 * t));
            // The sign alternates by place in the list, not by harmonic number.
            s[static_cast<std::size_t> (partials[k] - 1)] = k % 2 == 1 ? -a : a;
        }
        out.push_back (std::move (s));
    }
    return out;
}

Frames drawbars()
{
    static constexpr std::array<int, 9> stops { 1, 2, 3, 4, 6, 8, 10, 12, 16 };
    Frames out;
    for (int i = 0; i < 16; ++i)
    {
        const double n = 1.0 + 8.0 * i / 15.0;
        Spectrum s (harmonics);
        for (std::size_t k = 0; k < stops.size(); ++k)
            s[static_cast<std::size_t> (stops[k] - 1)] =
                std::min (std::max (n - static_cast<double> (k), 0.0), 1.0) / std::sqrt (static_cast<double> (k + 1));
        out.push_back (std::move (s));
    }
    return out;
}

Frames growl()
{
    Frames out;
    for (int i = 0; i < 24; ++i)
    {
        const double t = i / 23.0;
        const double c = 2.0 + 14.0 * t, sp = 3.0 + 9.0 * t, w = 4.0 + 6.0 * t;
        Spectrum s (harmonics);
        for (std::size_t h = 1; h <= harmonics; ++h)
        {
            const double hd = static_cast<double> (h);
            // The signs repeat as +, -, -, + over each four harmonics.
            const double sign = (h % 4 == 2 || h % 4 == 3) ? -1.0 : 1.0;
            const double u = (hd - c) / w;
            // The cosine puts a ripple on the peak with a crest every sp harmonics, from 3 apart
            // to 12. The 0.25 / h term lies outside both, so no harmonic drops to zero in the
            // ripple's troughs.
            s[h - 1] = sign * (0.9 * std::exp (-u * u) * (0.5 + 0.5 * std::cos (2.0 * pi * hd / sp)) / std::sqrt (hd) +
                               0.25 / hd);
        }
        out.push_back (std::move (s));
    }
    return out;
}

// Adds a decaying harmonic series on the multiples of harmonic k, which must be at least 1. It
// sums into s, so ranks that share a harmonic reinforce or cancel there: harmonic 4 gets -v from
// rank 1 but +v from rank 4, before the decay terms.
void addRank (Spectrum& s, int k, double v, double decay, double power, int lastN = 96)
{
    for (int n = 1; n <= lastN; ++n)
    {
        const auto index = static_cast<std::size_t> (k * n - 1);
        if (index >= harmonics)
            break;
        const double sign = n % 2 == 1 ? 1.0 : -1.0;
        s[index] += sign * v * std::exp (-n / decay) * std::pow (static_cast<double> (n), -power);
    }
}

Frames pipeOrgan()
{
    Spectrum r1 (harmonics), r2 (harmonics);
    r1[0] = 1.0, r1[1] = 0.03, r1[2] = 0.25, r1[4] = 0.08, r1[6] = 0.03;
    r2[0] = 1.0, r2[1] = 0.35, r2[2] = 0.15, r2[3] = 0.06, r2[4] = 0.03;
    Spectrum r3 (harmonics);
    addRank (r3, 1, 1.0, 14.0, 1.3);
    // From here each registration starts as a copy of the one before and adds ranks, so the sound
    // fills up along the frames; the order of these copies matters.
    Spectrum r4 = r3;
    addRank (r4, 2, 0.7, 14.0, 1.3);
    addRank (r4, 4, 0.5, 14.0, 1.3);
    Spectrum r5 = r4;
    addRank (r5, 3, 0.45, 14.0, 1.3);
    addRank (r5, 6, 0.4, 14.0, 1.3);
    addRank (r5, 8, 0.4, 14.0, 1.3);
    addRank (r5, 12, 0.25, 14.0, 1.3, 85);
    Spectrum r6 = r5;
    addRank (r6, 1, 0.9, 38.0, 0.75);
    addRank (r6, 2, 0.5, 38.0, 0.75);
    return morph ({ r1, r2, r3, r4, r5, r6 });
}

Frames frequencyModulation (double ratio, double maxIndex)
{
    const dsp::analysis::Fft fft (4096);
    Frames out;
    for (int i = 0; i < 20; ++i)
    {
        const double index = i * maxIndex / 19.0;
        // The modulator must complete whole turns in the cycle for its ends to meet, so ratio has
        // to be an integer, as 1 and 3 are. Frame 0 has index 0 and is a plain sine.
        out.push_back (spectrumOf (fft, [ratio, index] (double t)
                                   { return std::sin (2.0 * pi * t + index * std::sin (2.0 * pi * ratio * t)); }));
    }
    return out;
}

Frames spectralDrift()
{
    // The fixed seed gives the same table on every run. All anchors draw from one sequence, so an
    // added, dropped or reordered draw changes everything after it.
    dsp::generators::Lcg32 bits (0x5EED1234u);
    const auto draw = [&bits] { return dsp::generators::toUnit24 (bits.next()); };
    Frames anchors;
    for (int a = 0; a < 8; ++a)
    {
        Spectrum s (harmonics);
        s[0] = 0.7 + 0.3 * draw();
        for (std::size_t h = 2; h <= 72; ++h)
        {
            const double u1 = draw(), u2 = draw();
            // The fourth power keeps most harmonics faint and lets a few stand out: a draw of 0.5
            // counts as 0.0625, one of 0.9 as 0.656.
            const double v = 2.2 * std::pow (u1, 4.0) / std::pow (static_cast<double> (h), 0.85);
            s[h - 1] = u2 < 0.5 ? -v : v;
        }
        anchors.push_back (std::move (s));
    }
    return interpolate (anchors, 24);
}

struct Recipe
{
    const char* name;
    Frames (*build)();
};

// The order here is the order of the returned tables, so inserting or moving a recipe changes the
// index of those after it.
const std::array<Recipe, 12> recipes { {
    { "Basic Shapes", basicShapes },
    { "Pulse Width", pulseWidth },
    { "Resonant Sweep", resonantSweep },
    { "Vowels", vowels },
    { "Hard Sync", hardSync },
    { "Metallic", metallic },
    { "Drawbars", drawbars },
    { "Growl", growl },
    { "Pipe Organ", pipeOrgan },
    { "FM Classic", [] { return frequencyModulation (1.0, 6.5); } },
    { "FM Glass", [] { return frequencyModulation (3.0, 4.5); } },
    { "Spectral Drift", spectralDrift },
} };

std::vector<Wavetable> buildAll()
{
    std::vector<Wavetable> tables;
    tables.reserve (recipes.size());
    for (const auto& r : recipes)
    {
        const auto frames = r.build();
        tables.emplace_back (r.name, frames);
    }
    return tables;
}
} // namespace

std::span<const Wavetable> factoryWavetables()
{
    // The first call does all the building and allocating, and other threads calling meanwhile
    // wait for it; later calls return a view of the same tables.
    static const std::vector<Wavetable> tables = buildAll();
    return tables;
}
} // namespace nq::wave::engine
