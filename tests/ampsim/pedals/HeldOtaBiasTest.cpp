// An LFO's OTAs biased at control rate: which netlists hand their pins over, and a held bias against the
// pin solved with every sample, under an LFO sweep fast enough that a bias a chunk behind is heard
// (held from each chunk's start it stays some 58 dB under).
#include "nq/ampsim/pedals/HeldOtaBias.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace nq::dsp::circuit;

namespace
{
Element part (std::int32_t kind, std::int32_t a, std::int32_t b, double value = 0.0, std::int32_t c = 0,
              std::int32_t d = 0)
{
    return Element { kind, a, b, c, d, value, -1, linearTaper, 0 };
}

/** The LFO (input 1) through 16k into a self-biased OTA's pin (node 4); the signal (input 0) on its
    plus input, its current into 10k. */
Topology biasedStage()
{
    Topology t;
    t.nodeCount = 5;
    t.outputNode = 3;
    t.elements = { part (inputSource, 2, 0), part (inputSource, 1, 0), part (resistor, 1, 4, 16000.0),
                   part (transconductanceAmplifier, 2, 0, 0.0, 3, 4), part (resistor, 3, 0, 10000.0) };
    OtaModel m;
    m.biasIs = 1.0e-14;
    m.externalBias = false;
    t.otas = { m };
    return t;
}
} // namespace

TEST (HeldOtaBias, TakesOverOnlyPinsFedThroughOneResistorAlone)
{
    struct Case
    {
        std::string what;
        void (*edit) (Topology&);
        bool takes;
    };
    const Case cases[] = {
        { "the pin through one resistor", [] (Topology&) {}, true },
        { "a capacitor on the pin too", [] (Topology& t) { t.elements.push_back (part (capacitor, 4, 0, 1.0e-9)); },
          false },
        { "the resistor to ground", [] (Topology& t) { t.elements[2].a = 0; }, false },
        { "a second OTA whose pin is fed otherwise",
          [] (Topology& t)
          {
              t.nodeCount = 6;
              t.elements.push_back (part (transconductanceAmplifier, 2, 0, 0.0, 3, 5));
              t.elements.push_back (part (resistor, 5, 0, 1000.0));
              t.elements.push_back (part (capacitor, 5, 1, 1.0e-9));
          },
          false },
        { "an OTA biased from outside", [] (Topology& t) { t.otas[0].externalBias = true; }, false },
        { "no OTA", [] (Topology& t) { t.elements.erase (t.elements.begin() + 3); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto t = biasedStage();
        c.edit (t);
        const bool external = !t.otas.empty() && t.otas[0].externalBias;
        nq::ampsim::HeldOtaBias held;
        EXPECT_EQ (held.takeOver (t), c.takes);
        EXPECT_EQ (held.isActive(), c.takes);
        // A netlist it refuses stays as it was.
        EXPECT_EQ (t.otas[0].externalBias, c.takes || external);
    }
}

namespace
{
/** biasedStage with a second OTA alike on the same feed through a resistor of its own (node 5), its
    current into the same load: as a phaser's stages share their bias driver. */
Topology twoBiasedStages()
{
    auto t = biasedStage();
    t.nodeCount = 6;
    t.elements.push_back (part (resistor, 1, 5, 16000.0));
    t.elements.push_back (part (transconductanceAmplifier, 2, 0, 0.0, 3, 5));
    return t;
}

/** The held bias's sound against the pins solved every sample, in dB of the difference's power. */
double heldAgainstSolved (Topology netlist)
{
    constexpr double rate = 96000.0;
    constexpr int chunk = 16;
    NonlinearCircuit solved, heldCircuit;
    solved.prepare (rate, netlist);
    nq::ampsim::HeldOtaBias held;
    EXPECT_TRUE (held.takeOver (netlist));
    heldCircuit.prepare (rate, netlist);
    EXPECT_TRUE (solved.isValid() && heldCircuit.isValid());
    held.reset();
    // The pins' feed rises from the operating point's 0 V to 2 V over 50 ms, then runs a 5 Hz
    // triangle from 2 to 8 V, the OTAs well on; a 30 mV tone on the inputs. Knob chunks of uneven
    // length, as a block's last one is; compared from the triangle's start.
    const auto n = static_cast<int> (0.45 * rate);
    double signal = 0.0, difference = 0.0;
    for (int i = 0, length = chunk; i < n; i += length, length = (i / chunk) % 7 == 3 ? 5 : chunk)
    {
        held.update (heldCircuit, length);
        for (int k = i; k < i + length; ++k)
        {
            const double t = k / rate;
            const double phase = 5.0 * (t - 0.05) - std::floor (5.0 * (t - 0.05));
            const double lfo = t < 0.05 ? 40.0 * t : 2.0 + 6.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
            const double in[2] = { 0.03 * std::sin (2.0 * std::numbers::pi * 1000.0 * t), lfo };
            const double want = solved.processSample (in), got = heldCircuit.processSample (in);
            if (t < 0.05)
                continue;
            signal += want * want;
            difference += (got - want) * (got - want);
        }
    }
    EXPECT_GT (signal, 0.0);
    return 10.0 * std::log10 (difference / signal);
}

} // namespace

TEST (HeldOtaBias, SoundsAsThePinSolvedEverySample)
{
    for (const bool two : { false, true })
    {
        const double db = heldAgainstSolved (two ? twoBiasedStages() : biasedStage());
        std::printf ("held bias of %s %.1f dB under the solved pins'\n", two ? "two OTAs" : "one OTA", db);
        EXPECT_LT (db, -62.0) << (two ? "two OTAs" : "one OTA");
    }
}
