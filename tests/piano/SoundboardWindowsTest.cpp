/*
 * Feeds the same forces to two soundboards that differ only in their smooth-forces switch, and
 * compares the sound and port motion they give. The board with the switch off is the reference.
 * Each board carries its ringing from section to section, so both must take the same sections in
 * the same order. Smooth forces and ringing knocks may stray from the reference by less than -60
 * dB, while a sharp knock must match it exactly.
 */
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/body/Soundboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;

/** Noise through the engine's crossover low-pass (second-order Butterworth at the board's crossover), one
    stream per port, as the keys push the bridge. */
struct SmoothForces
{
    explicit SmoothForces (double crossoverHz)
    {
        // The tangent puts the half-power point on crossoverHz itself, which must lie below half
        // the rate, 24000 Hz. The numerator is b0, 2 b0, b0, so b0 alone is kept. 1 + a1 + a2
        // comes to 4 b0, so a constant force passes at gain one.
        const double K = std::tan (std::numbers::pi * crossoverHz / rate);
        const double g = 1.0 / (1.0 + std::numbers::sqrt2 * K + K * K);
        b0 = K * K * g;
        a1 = 2.0 * (K * K - 1.0) * g;
        a2 = (1.0 - std::numbers::sqrt2 * K + K * K) * g;
    }

    // Writes the first n samples of each port and leaves the rest, so n must fit the port buffer.
    // The filter state stays in s1 and s2 between calls; clearing it would put a jump at each
    // section's start.
    void fill (Soundboard::PortBuffers& forces, std::size_t n)
    {
        for (std::size_t p = 0; p < Soundboard::portCount; ++p)
            for (std::size_t j = 0; j < n; ++j)
            {
                // Levels differ by port, 1.0 for port 0 and 1.3 for port 3, so ports mixed up
                // would show.
                const double x = noise (random) * (1.0 + 0.1 * (double)p);
                const double y = b0 * x + s1[p];
                // s1 takes the old s2, so it has to be updated first.
                s1[p] = 2.0 * b0 * x - a1 * y + s2[p];
                s2[p] = b0 * x - a2 * y;
                forces[p][j] = (float)y;
            }
    }

    double b0 = 0.0, a1 = 0.0, a2 = 0.0;
    std::array<double, Soundboard::portCount> s1 {}, s2 {};
    std::mt19937 random { 17 };
    std::normal_distribution<double> noise;
};

struct Board
{
    explicit Board (bool smooth)
    {
        board.prepare (rate, boards);
        board.select (ModelKind::ConcertGrand);
        board.setPerspective (0.35f, 0.5f);
        board.setSmoothForces (smooth);
    }

    std::array<BoardData, 3> boards { boardData (ModelKind::SmallGrand), boardData (ModelKind::Upright),
                                      boardData (ModelKind::ConcertGrand) };
    Soundboard board;
};

/** Power of the difference over the power of the reference, in dB. */
double differenceDb (const std::vector<float>& reference, const std::vector<float>& other)
{
    // A result of -60 dB is a millionth of the reference's power. Equal signals give minus
    // infinity and pass such a limit; a silent reference gives NaN or plus infinity and fails it,
    // so two mute boards do not count as alike. The second vector must be at least as long as the
    // first.
    double difference = 0.0, power = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        difference += ((double)other[i] - reference[i]) * ((double)other[i] - reference[i]);
        power += (double)reference[i] * reference[i];
    }
    return 10.0 * std::log10 (difference / power);
}
} // namespace

TEST (SoundboardWindows, SmoothForcesRingAsSampleBySampleWhateverTheSections)
{
    // Sections that step by windows, and ones too short or not whole windows that run sample by sample.
    const std::vector<std::vector<std::size_t>> sectionRuns { { 256 },
                                                              { 16, 20, 100, 256, 36, 64 },
                                                              { 18, 12, 40, 255, 1, 28 } };
    // The loop takes the path this call returns instead of assuming avx2, and the printed label
    // tests for avx2 once more.
    const auto available = useKernelPath (KernelPath::avx2);
    for (const auto path : { KernelPath::baseline, available })
        for (const auto& sections : sectionRuns)
        {
            useKernelPath (path);
            auto exact = std::make_unique<Board> (false);
            auto smooth = std::make_unique<Board> (true);
            SmoothForces keys (exact->board.data().crossoverHz), strings (exact->board.data().crossoverHz);
            Soundboard::Listening listening;
            listening.fill (true);
            listening[4] = false;
            auto forces = std::make_unique<Soundboard::PortBuffers>();
            auto sympathetic = std::make_unique<Soundboard::PortBuffers>();
            // Zeroed once and kept over all sections: port 4, which is not listened to, is
            // compared too, and starts out equal on both sides.
            auto exactMotion = std::make_unique<Soundboard::PortBuffers>();
            auto smoothMotion = std::make_unique<Soundboard::PortBuffers>();
            std::vector<float> exactOut, smoothOut, exactPorts, smoothPorts;
            std::size_t done = 0;
            // Runs at least half a second and ends on a whole section: with 256 samples each, 94
            // sections make 24064.
            for (std::size_t k = 0; done < 24000; ++k)
            {
                const std::size_t n = sections[k % sections.size()];
                keys.fill (*forces, n);
                strings.fill (*sympathetic, n);
                for (auto* b : { exact.get(), smooth.get() })
                {
                    std::vector<float> left (n), right (n);
                    auto* motion = b == exact.get() ? exactMotion.get() : smoothMotion.get();
                    b->board.process (Soundboard::Bank::keys, *forces, n, left, right, motion, listening, nullptr);
                    // Only the keys' call above asks for motion, so the port comparison reads what
                    // that call left.
                    b->board.process (Soundboard::Bank::sympathetic, *sympathetic, n, left, right, nullptr,
                                      Soundboard::Listening {}, nullptr);
                    auto& out = b == exact.get() ? exactOut : smoothOut;
                    auto& ports = b == exact.get() ? exactPorts : smoothPorts;
                    // Left and right follow each other section by section. The order does not
                    // matter to the power sums as long as both boards use the same one.
                    out.insert (out.end(), left.begin(), left.end());
                    out.insert (out.end(), right.begin(), right.end());
                    for (std::size_t p = 0; p < Soundboard::portCount; ++p)
                        ports.insert (ports.end(), (*motion)[p].begin(), (*motion)[p].begin() + (std::ptrdiff_t)n);
                }
                done += n;
            }
            const double outDb = differenceDb (exactOut, smoothOut), portsDb = differenceDb (exactPorts, smoothPorts);
            std::printf ("sections from %zu, %s: sound %.1f dB, ports %.1f dB\n", sections[0],
                         path == KernelPath::avx2 ? "avx2" : "baseline", outDb, portsDb);
            EXPECT_LT (outDb, -60.0);
            EXPECT_LT (portsDb, -60.0);
        }
    // The path is chosen outside the boards and would otherwise stay as the last pass left it for
    // the tests that follow.
    useKernelPath (detectedKernelPath());
}

TEST (SoundboardWindows, AKnockedSectionRunsSampleBySample)
{
    // A knock is sharp: stepped by windows, it would ring apart from the sample-by-sample board.
    auto exact = std::make_unique<Board> (false);
    auto smooth = std::make_unique<Board> (true);
    SmoothForces keys (exact->board.data().crossoverHz);
    auto forces = std::make_unique<Soundboard::PortBuffers>();
    keys.fill (*forces, 256);
    Soundboard::KnockBuffers knocks {};
    // A single sample in otherwise zeroed buffers, inside the section and not at its edge.
    knocks[1][17] = 0.5f;
    Soundboard::Listening listening;
    listening.fill (true);
    std::vector<float> outputs[2], ports[2];
    for (std::size_t b = 0; b < 2; ++b)
    {
        auto& board = (b == 0 ? exact : smooth)->board;
        std::vector<float> left (256), right (256);
        auto motion = std::make_unique<Soundboard::PortBuffers>();
        board.process (Soundboard::Bank::keys, *forces, 256, left, right, motion.get(), listening, &knocks);
        outputs[b] = left;
        ports[b].assign ((*motion)[3].begin(), (*motion)[3].end());
    }
    // Exact equality, with no tolerance: both boards must do the same arithmetic here.
    EXPECT_EQ (outputs[1], outputs[0]);
    EXPECT_EQ (ports[1], ports[0]);
}

TEST (SoundboardWindows, KnocksThatOnlyRingStepByWindowsAndSoundAsSampleBySample)
{
    // The action's modes ring into the board's front edge: damped partials from 100 Hz to 4 kHz, started
    // a little apart, as its contacts leave them.
    auto exact = std::make_unique<Board> (false);
    auto smooth = std::make_unique<Board> (true);
    SmoothForces keys (exact->board.data().crossoverHz);
    constexpr std::size_t sections = 12, n = 256;
    std::vector<std::unique_ptr<Soundboard::PortBuffers>> forces;
    std::vector<Soundboard::KnockBuffers> knocks (sections);
    // All input is made before any board runs, so both boards and both kernel paths replay the
    // same samples.
    for (std::size_t k = 0; k < sections; ++k)
    {
        forces.push_back (std::make_unique<Soundboard::PortBuffers>());
        keys.fill (*forces.back(), n);
        for (std::size_t z = 0; z < Soundboard::knockPointCount; ++z)
            for (std::size_t j = 0; j < n; ++j)
            {
                // Time runs on across sections: section 2 starts at sample 512, or 10.7 ms, when
                // the partials begun at 0, 4 and 8 ms are sounding.
                const double t = (double)(k * n + j) / rate;
                double x = 0.0;
                for (int m = 0; m < 12; ++m)
                {
                    // The pitches are spaced by equal ratios, from 100 Hz at m = 0 to 4000 Hz at m
                    // = 11. The last partial starts at 44 ms, inside the 64 ms that 12 sections of
                    // 256 samples last. Adding z shifts the phase in radians, so the knock points
                    // differ.
                    const double start = 0.004 * m, f = 100.0 * std::pow (40.0, m / 11.0);
                    if (t >= start)
                        x += std::exp (-(t - start) / 0.05) * std::sin (2.0 * std::numbers::pi * f * (t - start) + z);
                }
                knocks[k][z][j] = (float)(0.02 * x);
            }
    }
    Soundboard::Listening listening;
    listening.fill (true);
    for (const auto path : { KernelPath::baseline, detectedKernelPath() })
    {
        useKernelPath (path);
        std::vector<float> outputs[2], ports[2];
        for (std::size_t b = 0; b < 2; ++b)
        {
            auto& board = (b == 0 ? exact : smooth)->board;
            // The boards are reused for the second path, which must not begin with the ringing of
            // the first.
            board.reset();
            for (std::size_t k = 0; k < sections; ++k)
            {
                std::vector<float> left (n), right (n);
                auto motion = std::make_unique<Soundboard::PortBuffers>();
                board.process (Soundboard::Bank::keys, *forces[k], n, left, right, motion.get(), listening, &knocks[k],
                               true);
                outputs[b].insert (outputs[b].end(), left.begin(), left.end());
                ports[b].insert (ports[b].end(), (*motion)[3].begin(), (*motion)[3].end());
            }
        }
        const double outDb = differenceDb (outputs[0], outputs[1]), portsDb = differenceDb (ports[0], ports[1]);
        std::printf ("ringing knocks, %s: sound %.1f dB, ports %.1f dB\n",
                     path == KernelPath::avx2 ? "avx2" : "baseline", outDb, portsDb);
        // Stepped by windows, not sample by sample, yet sounding alike.
        EXPECT_NE (outputs[1], outputs[0]);
        EXPECT_LT (outDb, -60.0);
        EXPECT_LT (portsDb, -60.0);
    }
    useKernelPath (detectedKernelPath());
}
