#include "PianoTestSupport.h"

#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/SympatheticResonance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <limits>

using namespace nq::piano;
using nq::piano::test::preparedEngine;

namespace
{
using Ports = SympatheticResonance::PortBuffers;
using Zones = SympatheticResonance::ZoneBuffers;

constexpr int listenerKey = 10; // note 31, ports 3 and 4, zone 0
constexpr int deafKey = 20; // note 41, ports 5 and 6

/** Every key on port 11 except two keys of their own, so a port's motion reaches only the key under test. */
BoardData isolatingBoard()
{
    auto board = calibratedBoard (ModelKind::SmallGrand);
    for (auto& port : board.keyPorts)
        port = { 11, 11, 0.0f };
    board.keyPorts[listenerKey] = { 3, 4, 0.25f };
    board.keyPorts[deafKey] = { 5, 6, 0.5f };
    return board;
}

/** Resonance with every damper on (so no key listens) except the listener, lifted to 0.998. */
struct Fixture
{
    explicit Fixture (double rate = 48000.0, BoardData b = isolatingBoard()) : board (std::move (b))
    {
        resonance.prepare (rate);
        const auto& design = scaleDesign (ModelKind::SmallGrand);
        for (int k = 0; k < 88; ++k)
        {
            notes[(std::size_t)k] = computeNote (design, k + 21, 440.0);
            resonance.setNote (k, notes[(std::size_t)k], Voicing {}, board, {});
            resonance.setDamperEngagement (k, k == listenerKey ? 0.998 : (k == deafKey ? 0.999 : 1.0));
        }
        resonance.setDuplex (notes, board);
        resonance.setCoupling (1.0f);
    }

    /** One block with a sine of the listener's pitch on the given port (its fundamental sits on a mode). */
    bool renderWithMotion (std::size_t port, float amplitude, bool takeInput = true)
    {
        motion = {};
        const double w = 2.0 * std::numbers::pi * notes[listenerKey].frequency / 48000.0;
        for (std::size_t s = 0; s < 256; ++s)
            motion[port][s] = amplitude * (float)std::sin (w * (double)(phase + s));
        phase += 256;
        return resonance.render (takeInput, motion, high, 256, portOut, zoneOut);
    }

    BoardData board;
    std::array<NoteParameters, 88> notes;
    SympatheticResonance resonance;
    Ports motion {}, high {}, portOut {};
    Zones zoneOut {};
    std::size_t phase = 0;
};

constexpr float sentinel = 7.0f;
} // namespace

TEST (SympatheticResonance, ACouplingOfZeroOrLessSwitchesEverythingOff)
{
    for (const float coupling : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        Fixture f;
        f.resonance.setCoupling (coupling);
        EXPECT_EQ (f.resonance.getCoupling(), 0.0f);
        for (auto& port : f.portOut)
            port.fill (sentinel);
        for (auto& zone : f.zoneOut)
            zone.fill (sentinel);
        EXPECT_FALSE (f.renderWithMotion (3, 1000.0f)) << coupling;
        for (const auto& port : f.portOut)
            EXPECT_EQ (port[0], sentinel);
        for (const auto& zone : f.zoneOut)
            EXPECT_EQ (zone[255], sentinel);
        EXPECT_EQ (f.resonance.countActiveKeys(), 0u);
    }
}

TEST (SympatheticResonance, OnlyLiftedUnstruckDampersListenWhileTheDuplexAlwaysDoes)
{
    Fixture f;
    auto ports = f.resonance.listeningPorts();
    EXPECT_TRUE (ports[3] && ports[4]); // engagement 0.998
    EXPECT_FALSE (ports[5] || ports[6]); // engagement 0.999
    EXPECT_TRUE (ports[11]); // the duplex sections have no damper
    EXPECT_FALSE (ports[0] || ports[1] || ports[2]);

    // Motion on the deaf key's ports wakes nothing; on the listener's ports it wakes the listener alone.
    f.renderWithMotion (5, 1000.0f);
    f.renderWithMotion (6, 1000.0f);
    EXPECT_EQ (f.resonance.countActiveKeys(), 0u);
    EXPECT_TRUE (f.renderWithMotion (3, 1000.0f));
    EXPECT_EQ (f.resonance.countActiveKeys(), 1u);
    EXPECT_TRUE (f.resonance.key (listenerKey).active);
    EXPECT_GT (SympatheticResonance::energyOf (f.resonance.key (listenerKey)), 0.0f);

    // A change of engagement below 0.005 is ignored; a larger one lets the key listen.
    f.resonance.setDamperEngagement (deafKey, 0.995);
    EXPECT_FALSE (f.resonance.listeningPorts()[5]);
    f.resonance.setDamperEngagement (deafKey, 0.99);
    EXPECT_TRUE (f.resonance.listeningPorts()[5]);

    // Duplex sections hear the treble port whatever the dampers do, and are never counted.
    Fixture g;
    EXPECT_TRUE (g.renderWithMotion (11, 1000.0f));
    for (int d = 0; d < 5; ++d)
        g.renderWithMotion (11, 1000.0f);
    EXPECT_EQ (g.resonance.countActiveKeys(), 0u);
    bool duplexActive = false;
    for (std::size_t i = 88; i < 98; ++i)
        duplexActive = duplexActive || g.resonance.key (i).active;
    EXPECT_TRUE (duplexActive);
}

TEST (SympatheticResonance, AStruckKeyStopsListeningButRingsOn)
{
    Fixture f;
    for (int b = 0; b < 4; ++b)
        f.renderWithMotion (3, 1000.0f);
    const float excited = SympatheticResonance::energyOf (f.resonance.key (listenerKey));
    ASSERT_GT (excited, 1e-12f);

    f.resonance.setStruck (listenerKey, true);
    EXPECT_FALSE (f.resonance.listeningPorts()[3]);
    // Much stronger motion now: a listening key would grow, a struck one only decays.
    EXPECT_TRUE (f.renderWithMotion (3, 1.0e5f));
    const float after = SympatheticResonance::energyOf (f.resonance.key (listenerKey));
    EXPECT_TRUE (f.resonance.key (listenerKey).active);
    EXPECT_LT (after, excited);
    EXPECT_GT (after, 0.5f * excited);
    float zone = 0.0f;
    for (float v : f.zoneOut[0])
        zone = std::max (zone, std::abs (v));
    EXPECT_GT (zone, 0.0f);
}

TEST (SympatheticResonance, UnfedPortsAreClearedAndUnfedZonesKept)
{
    Fixture f;
    for (auto& port : f.portOut)
        port.fill (sentinel);
    for (auto& zone : f.zoneOut)
        zone.fill (sentinel);
    ASSERT_TRUE (f.renderWithMotion (3, 1000.0f));
    // The listener feeds its nearest port (3, fraction 0.25) and zone 0; the duplex feeds port 11 and zone 3.
    for (std::size_t p = 0; p < 12; ++p)
    {
        if (p == 3 || p == 11)
            continue;
        EXPECT_EQ (f.portOut[p][0], 0.0f) << p;
        EXPECT_EQ (f.portOut[p][255], 0.0f) << p;
    }
    EXPECT_NE (f.portOut[3][255], 0.0f);
    EXPECT_NE (f.portOut[3][255], sentinel);
    EXPECT_EQ (f.zoneOut[1][100], sentinel);
    EXPECT_EQ (f.zoneOut[2][100], sentinel);
    EXPECT_NE (f.zoneOut[0][255], sentinel);
}

TEST (SympatheticResonance, ModesAtOrAboveTheCrossoverFeedOnlyTheZones)
{
    auto board = isolatingBoard();
    board.crossoverHz = 0.0; // every mode lies above it
    Fixture f (48000.0, board);
    for (auto& port : f.portOut)
        port.fill (sentinel);
    // The listener now hears only the high band.
    for (int b = 0; b < 3; ++b)
    {
        f.high = {};
        for (std::size_t s = 0; s < 256; ++s)
            f.high[3][s] = (float)std::sin (0.01 * (double)s) * 1.0e3f;
        ASSERT_TRUE (f.resonance.render (true, f.motion, f.high, 256, f.portOut, f.zoneOut));
    }
    EXPECT_TRUE (f.resonance.key (listenerKey).active);
    for (const auto& port : f.portOut)
        for (float v : port)
            ASSERT_EQ (v, 0.0f);
    EXPECT_NE (f.zoneOut[0][255], 0.0f);

    // With the default board, a low note's fundamental drives the ports, its partials above the crossover do not.
    Fixture g;
    const auto& key = g.resonance.key (0);
    const double crossover = g.board.crossoverHz;
    for (std::size_t j = 0; j < 16; ++j)
    {
        const double n = (double)j + 1.0;
        const double b = g.notes[0].inharmonicity;
        const double fn = n * g.notes[0].frequency * std::sqrt ((1.0 + b * n * n) / (1.0 + b));
        EXPECT_EQ (key.portWeight[j] != 0.0f, fn < crossover) << j;
        EXPECT_NE (key.zoneWeight[j], 0.0f) << j;
    }
    // A treble key's modes lie above the crossover: zone only.
    const auto& treble = g.resonance.key (80);
    for (std::size_t j = 0; j < 16; ++j)
        EXPECT_EQ (treble.portWeight[j], 0.0f);
}

TEST (SympatheticResonance, TheLastDuplexSectionHoldsOnlyNote108)
{
    Fixture f (96000.0);
    const auto& last = f.resonance.key (97);
    for (std::size_t j = 0; j < 16; ++j)
    {
        const bool ofNote108 = j < 4;
        EXPECT_EQ (last.zoneWeight[j] != 0.0f, ofNote108) << j;
        EXPECT_EQ (last.lowInputWeight[j] != 0.0f || last.highInputWeight[j] != 0.0f, ofNote108) << j;
        if (!ofNote108)
        {
            EXPECT_EQ (last.decay[j], 0.0);
        }
    }
    // Note 108's segment is tuned to twice its note: the first harmonic's rotation angle says so (within 12 cents).
    const double f1 = last.angle[0] * 96000.0 / (2.0 * std::numbers::pi);
    EXPECT_NEAR (std::log2 (f1 / (2.0 * f.notes[87].frequency)) * 1200.0, 0.0, 12.01);

    // At 48 kHz the third and fourth harmonics pass 0.9 pi per sample and are disabled.
    Fixture g (48000.0);
    EXPECT_NE (g.resonance.key (97).zoneWeight[1], 0.0f);
    EXPECT_EQ (g.resonance.key (97).zoneWeight[2], 0.0f);
    EXPECT_EQ (g.resonance.key (97).decay[2], 1.0);
}

TEST (SympatheticResonance, BothKernelPathsAgree)
{
    const auto render = [] (KernelPath path)
    {
        useKernelPath (path);
        Fixture f;
        std::vector<float> out;
        for (int b = 0; b < 8; ++b)
        {
            f.renderWithMotion (3, 1000.0f);
            out.insert (out.end(), f.portOut[3].begin(), f.portOut[3].end());
            out.insert (out.end(), f.zoneOut[0].begin(), f.zoneOut[0].end());
        }
        return out;
    };
    const auto detected = detectedKernelPath();
    const auto baseline = render (KernelPath::baseline);
    const auto fast = render (KernelPath::avx2);
    useKernelPath (detected);
    float peak = 0.0f;
    for (float v : baseline)
        peak = std::max (peak, std::abs (v));
    ASSERT_GT (peak, 0.0f);
    for (std::size_t i = 0; i < baseline.size(); ++i)
        ASSERT_NEAR (fast[i], baseline[i], 1e-4f * peak) << i;
}

// The renderer rings the modes another way than the rotation a sample at a time: through blocks of any
// length, swelling under a drive at the key's pitch and ringing on after it, both must give the same zone
// sound as the rotation worked in double precision.
TEST (SympatheticResonance, BlocksRingAsTheRotationDoesSampleBySample)
{
    for (const std::size_t block : { std::size_t { 256 }, std::size_t { 37 }, std::size_t { 1 } })
        for (const auto path : { KernelPath::baseline, detectedKernelPath() })
        {
            useKernelPath (path);
            Fixture f;
            const auto& key = f.resonance.key (listenerKey);
            const double fraction = f.board.keyPorts[listenerKey].fraction;
            const double w = 2.0 * std::numbers::pi * f.notes[listenerKey].frequency / 48000.0;
            std::array<std::complex<double>, SympatheticResonance::modeCount> z {};
            double difference = 0.0, power = 0.0;
            std::size_t done = 0;
            while (done < 48000 * 4)
            {
                const std::size_t n = std::min (block, SympatheticResonance::maxBlock);
                f.motion = {};
                for (std::size_t s = 0; s < n; ++s)
                    f.motion[3][s] = done + s < 48000 ? 1000.0f * (float)std::sin (w * (double)(done + s)) : 0.0f;
                f.zoneOut = {};
                f.resonance.render (true, f.motion, f.high, n, f.portOut, f.zoneOut);
                for (std::size_t s = 0; s < n; ++s)
                {
                    // Port 3 is the key's lower port.
                    const double x = (1.0 - fraction) * f.motion[3][s];
                    double expected = 0.0;
                    for (std::size_t j = 0; j < z.size(); ++j)
                    {
                        z[j] = std::complex<double> (key.rotationRe[j], key.rotationIm[j]) * z[j] +
                               x * (double)key.lowInputWeight[j];
                        expected += (double)key.zoneWeight[j] * z[j].imag();
                    }
                    difference += (f.zoneOut[0][s] - expected) * (f.zoneOut[0][s] - expected);
                    power += expected * expected;
                }
                done += n;
            }
            ASSERT_GT (power, 0.0);
            EXPECT_LT (10.0 * std::log10 (difference / power + 1e-30), -80.0)
                << "block " << block << " path " << (int)path;
        }
    useKernelPath (detectedKernelPath());
}

TEST (SympatheticResonance, ThePedalLetsTheFreeStringsSwellInTheEngine)
{
    // Without the pedal every damper is on: nothing of the 88 rings along.
    auto engine = preparedEngine();
    engine->noteOn (48, 0.8f);
    for (int b = 0; b < 8; ++b)
        engine->renderSection (256);
    EXPECT_EQ (engine->getSympathetic().countActiveKeys(), 0u);

    // Pressing the pedal lifts every damper and lets the string set swell.
    engine->setSustainPedal (1.0f);
    for (int b = 0; b < 8; ++b)
        engine->renderSection (256);
    const auto active = engine->getSympathetic().countActiveKeys();
    EXPECT_GT (active, 40u);

    // Hammer or felt changes leave the free strings ringing; a change of sustain rebuilds them.
    auto voicing = engine->getVoicing();
    voicing.hardness = 1.5;
    voicing.unison = 1.0;
    engine->setVoicing (voicing);
    EXPECT_EQ (engine->getSympathetic().countActiveKeys(), active);
    voicing.sustain = 1.2;
    engine->setVoicing (voicing);
    EXPECT_EQ (engine->getSympathetic().countActiveKeys(), 0u);
}

TEST (SympatheticResonance, AQuietKeyStandsStillUntilItsDriveRisesThreeDecibelsOrItIsStruck)
{
    Fixture f;
    for (int b = 0; b < 4; ++b)
        f.renderWithMotion (3, 1.0e4f);
    const auto& key = f.resonance.key (listenerKey);
    const float excited = SympatheticResonance::energyOf (key);
    ASSERT_GT (excited, 1e-9f);
    EXPECT_FALSE (key.still);

    // Strings 110 dB above it: the listener, fed far less than it holds, falls and stands still.
    f.resonance.setStringsEnergy (1.0e11f * excited);
    for (int b = 0; b < 4 && !key.still; ++b)
        f.renderWithMotion (3, 1.0f);
    ASSERT_TRUE (key.still);
    const auto output = key.output;
    for (int b = 0; b < 8; ++b)
        f.renderWithMotion (3, 1.0f);
    EXPECT_EQ (key.output, output);
    EXPECT_TRUE (key.still);

    // Drive 2.5 dB up leaves it still; 3.5 dB up wakes it.
    f.renderWithMotion (3, std::pow (10.0f, 2.5f / 20.0f));
    EXPECT_TRUE (key.still);
    EXPECT_EQ (key.output, output);
    f.renderWithMotion (3, std::pow (10.0f, 3.5f / 20.0f));
    EXPECT_NE (key.output, output);

    // Still again, then struck: it wakes and rings out without input.
    for (int b = 0; b < 8 && !key.still; ++b)
        f.renderWithMotion (3, 1.0f);
    ASSERT_TRUE (key.still);
    const auto before = key.output;
    f.resonance.setStruck (listenerKey, true);
    EXPECT_FALSE (key.still);
    f.renderWithMotion (3, 1.0f);
    EXPECT_NE (key.output, before);
    EXPECT_LT (SympatheticResonance::energyOf (key), excited);

    // Against quiet strings, or strings only 90 dB above it, nothing stands still.
    for (const float above : { 0.0f, 1.0e9f })
    {
        Fixture g;
        for (int b = 0; b < 4; ++b)
            g.renderWithMotion (3, 1.0e4f);
        g.resonance.setStringsEnergy (above * SympatheticResonance::energyOf (g.resonance.key (listenerKey)));
        for (int b = 0; b < 8; ++b)
            g.renderWithMotion (3, 1.0f);
        EXPECT_FALSE (g.resonance.key (listenerKey).still) << above;
    }
}

TEST (SympatheticResonance, QuietUpperModesStandStillWhileTheLowerOnesRing)
{
    Fixture f;
    for (int b = 0; b < 4; ++b)
        f.renderWithMotion (3, 1.0e4f);
    const auto& key = f.resonance.key (listenerKey);
    const float upper = SympatheticResonance::energyOf (key, 8, 8);
    const float total = SympatheticResonance::energyOf (key);
    ASSERT_GT (upper, 0.0f);
    ASSERT_LT (upper, 1.0e-3f * total);

    // Two whole periods a block, so every block drives with the same power.
    const auto feed = [&f] (float amplitude)
    {
        f.motion = {};
        for (std::size_t s = 0; s < 256; ++s)
            f.motion[3][s] = amplitude * (float)std::sin (2.0 * std::numbers::pi * (double)s / 128.0);
        f.resonance.render (true, f.motion, f.high, 256, f.portOut, f.zoneOut);
    };

    // The floor between the two: the upper modes, fed less than they hold, stand still; the lower ones ring on.
    f.resonance.setStringsEnergy (1.0e10f * std::sqrt (upper * total));
    for (int b = 0; b < 4 && !key.upperStill; ++b)
        feed (1.0f);
    ASSERT_TRUE (key.upperStill);
    EXPECT_FALSE (key.still);
    const auto output = key.output;
    feed (1.0f);
    feed (std::pow (10.0f, 2.5f / 20.0f));
    EXPECT_TRUE (key.upperStill);
    EXPECT_TRUE (std::equal (output.begin() + 8, output.end(), key.output.begin() + 8));
    EXPECT_FALSE (std::equal (output.begin(), output.begin() + 8, key.output.begin()));

    // 3.5 dB more drive wakes them, as does a strike.
    feed (std::pow (10.0f, 3.5f / 20.0f));
    EXPECT_FALSE (std::equal (output.begin() + 8, output.end(), key.output.begin() + 8));
    for (int b = 0; b < 8 && !key.upperStill; ++b)
        feed (1.0f);
    ASSERT_TRUE (key.upperStill);
    f.resonance.setStruck (listenerKey, true);
    EXPECT_FALSE (key.upperStill);
}

TEST (SympatheticResonance, AKeyItsDriveLeavesSilentRestsUntilTheDriveGrowsOrItsDamperMoves)
{
    // Two whole periods a block, so every block drives with the same power.
    const auto feed = [] (Fixture& f, float amplitude)
    {
        f.motion = {};
        for (std::size_t s = 0; s < 256; ++s)
            f.motion[3][s] = amplitude * (float)std::sin (2.0 * std::numbers::pi * (double)s / 128.0);
        return f.resonance.render (true, f.motion, f.high, 256, f.portOut, f.zoneOut);
    };
    Fixture f;
    const auto& key = f.resonance.key (listenerKey);
    // A drive so faint that nothing rings after the block: the key rests, and so does every other listener.
    feed (f, 1.0e-8f);
    ASSERT_FALSE (key.active);
    EXPECT_TRUE (key.still);
    f.portOut[3].fill (sentinel);
    EXPECT_FALSE (feed (f, 1.0e-8f));
    EXPECT_EQ (f.portOut[3][0], sentinel);
    EXPECT_FALSE (feed (f, 1.0e-8f * std::pow (10.0f, 2.5f / 20.0f)));

    // A loud drive wakes it and it rings.
    EXPECT_TRUE (feed (f, 1.0e4f));
    EXPECT_TRUE (key.active);
    EXPECT_FALSE (key.still);
    EXPECT_GT (SympatheticResonance::energyOf (key), 0.0f);

    // At rest again, a damper that moves wakes it.
    Fixture g;
    feed (g, 1.0e-8f);
    ASSERT_TRUE (g.resonance.key (listenerKey).still);
    g.resonance.setDamperEngagement (listenerKey, 0.5);
    EXPECT_FALSE (g.resonance.key (listenerKey).still);
    EXPECT_TRUE (feed (g, 1.0e-8f));
}
