#pragma once

#include "../cab/ModuleTestHost.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/dsp/generators/Lcg32.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace nq::ampsim::test
{
/** One circuit pedal of a family in a host of its own, prepared at a rate in blocks of 256. */
class PedalHost
{
public:
    static constexpr int blockSize = 256;

    PedalHost (CircuitPedalModule::Setup setup, double rate = 48000.0, int model = 0)
        : sampleRate (rate), host (makeModules (std::make_unique<CircuitPedalModule> (std::move (setup), 0)))
    {
        setModel (model);
        pedal().prepare (sampleRate, blockSize);
    }

    CircuitPedalModule& pedal() { return host.module<CircuitPedalModule>(); }
    ModuleTestHost& tree() { return host; }

    /** Selects a model and lets the module build it, waiting for the handover to end. */
    void setModel (int index)
    {
        host.raw (pedal().getModelParameterId()).store (static_cast<float> (index));
        settle();
    }

    /** Sets a knob (0 to 10) by its index in control order. */
    void setKnob (int index, float value) { host.raw (pedal().getKnobParameterId (index)).store (value); }

    void setAllKnobs (float value)
    {
        for (int k = 0; k < static_cast<int> (pedal().getSetup().knobs.size()); ++k)
            setKnob (k, value);
    }

    /** Rebuilds for what the parameters ask and runs silence until the new engine plays alone. */
    void settle()
    {
        pedal().updateOnMessageThread();
        for (int i = 0; i < 40 && pedal().getHandover().hasRetired(); ++i)
        {
            std::vector<float> quiet (blockSize, 0.0f);
            run (pedal(), quiet);
            pedal().updateOnMessageThread();
        }
    }

    /** Runs a signal through in blocks; knob moves glide, so callers settle the knobs first. */
    std::vector<float> process (std::vector<float> signal)
    {
        for (std::size_t start = 0; start < signal.size(); start += blockSize)
        {
            const auto n = std::min<std::size_t> (blockSize, signal.size() - start);
            float* channels[] = { signal.data() + start };
            pedal().process (juce::dsp::AudioBlock<float> (channels, 1, n));
        }
        return signal;
    }

    double sampleRate;

private:
    ModuleTestHost host;
};

/** Every bundled circuit pedal record's id, family by family. */
inline std::vector<std::string> allRecordIds()
{
    std::vector<std::string> ids;
    for (auto* setup : { &CircuitPedalModule::overdriveSetup, &CircuitPedalModule::distortionSetup,
                         &CircuitPedalModule::fuzzSetup, &CircuitPedalModule::muffSetup,
                         &CircuitPedalModule::vintageOctaveSetup, &CircuitPedalModule::vintageCompSetup,
                         &CircuitPedalModule::tremoloSetup, &CircuitPedalModule::vintagePhaserSetup,
                         &CircuitPedalModule::vintageVibeSetup, &CircuitPedalModule::vintageChorusSetup,
                         &CircuitPedalModule::vintageFlangerSetup, &CircuitPedalModule::vintageDelaySetup })
        for (const auto& id : setup().records)
            ids.push_back (id);
    return ids;
}

inline std::vector<float> sine (double seconds, double hz, double amplitude, double rate = 48000.0)
{
    std::vector<float> v (static_cast<std::size_t> (seconds * rate));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return v;
}

/** The amplitude of one frequency over [from, from + length). */
inline double amplitudeAt (const std::vector<float>& v, std::size_t from, std::size_t length, double hz,
                           double rate = 48000.0)
{
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate;
        re += v[from + i] * std::cos (phase);
        im += v[from + i] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (length);
}

/** Harmonic distortion of the last `seconds` of a steady tone: harmonics 2 to 10 over the fundamental. */
inline double harmonicDistortion (const std::vector<float>& v, double hz, double seconds, double rate = 48000.0)
{
    const auto length = static_cast<std::size_t> (seconds * rate);
    const auto from = v.size() - length;
    double harmonics = 0.0;
    for (int k = 2; k <= 10; ++k)
        harmonics += std::pow (amplitudeAt (v, from, length, k * hz, rate), 2.0);
    return std::sqrt (harmonics) / std::max (amplitudeAt (v, from, length, hz, rate), 1e-12);
}

/** The power of the last `seconds` of a steady tone off its harmonics and its mean (aliasing,
    or anything else that does not repeat with the tone) over the power on them, in dB. The span
    must hold whole cycles of the tone. */
inline double offHarmonicsDb (const std::vector<float>& v, double hz, double seconds, double rate = 48000.0)
{
    const auto length = static_cast<std::size_t> (seconds * rate);
    const auto from = v.size() - length;
    double total = 0.0, mean = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
    {
        total += static_cast<double> (v[i]) * v[i];
        mean += v[i];
    }
    total /= static_cast<double> (length);
    mean /= static_cast<double> (length);
    double harmonic = mean * mean;
    for (int k = 1; k * hz < rate / 2.0; ++k)
        harmonic += 0.5 * std::pow (amplitudeAt (v, from, length, k * hz, rate), 2.0);
    return 10.0 * std::log10 (std::max (total - harmonic, 1e-30) / std::max (harmonic, 1e-30));
}

/** A ratio of levels in decibels; silence reads -240 dB rather than minus infinity. */
inline double db (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-12)); }

inline double rms (const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (v[i]) * v[i];
    return std::sqrt (sum / static_cast<double> (std::max<std::size_t> (to - from, 1)));
}

/** Peak over RMS of the tail; a square wave has 1. The tail's mean is taken out first. */
inline double crestFactor (const std::vector<float>& v, std::size_t from)
{
    double mean = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
        mean += v[i];
    mean /= static_cast<double> (v.size() - from);
    double peak = 0.0, sum = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
    {
        const double x = v[i] - mean;
        peak = std::max (peak, std::abs (x));
        sum += x * x;
    }
    return peak / std::sqrt (sum / static_cast<double> (v.size() - from));
}

/** Plucked notes from 82 to 660 Hz, decaying, up to `peak` volts. */
inline std::vector<float> pluckedNotes (double seconds, double peak, double rate = 48000.0)
{
    const double notes[] = { 82.4, 110.0, 146.8, 196.0, 246.9, 329.6, 440.0, 660.0 };
    std::vector<float> v (static_cast<std::size_t> (seconds * rate));
    const auto noteLength = v.size() / 8;
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const auto n = std::min<std::size_t> (i / noteLength, 7);
        const double t = static_cast<double> (i - n * noteLength) / rate;
        const double hz = notes[n];
        v[i] = static_cast<float> (
            peak * std::exp (-3.0 * t) *
            (0.7 * std::sin (2.0 * std::numbers::pi * hz * t) + 0.3 * std::sin (4.0 * std::numbers::pi * hz * t)));
    }
    return v;
}
/** Plucked notes with a hiss of 5 mV, as a guitar's pickup gives them. */
inline std::vector<float> notesWithTheirHiss (double seconds, double rate)
{
    auto input = pluckedNotes (seconds, 0.4, rate);
    std::uint32_t state = 777u;
    for (auto& x : input)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        x += static_cast<float> (0.005 * (static_cast<double> (state >> 8) / 8388608.0 - 1.0));
    }
    return input;
}

/** Sets a circuit up as the pedal engine sets a signal circuit up (under a record's stop, where the
    engine gives it one of its own), and prepares it on a netlist. */
inline void prepareAsASignalCircuit (nq::dsp::circuit::NonlinearCircuit& c, double rate,
                                     const nq::dsp::circuit::Topology& netlist,
                                     double toleranceScale = CircuitPedalEngine::signalToleranceScale)
{
    c.setTangentStart (true);
    c.setToleranceScale (toleranceScale, CircuitPedalEngine::chordToleranceScale);
    c.setPhotocellInterval (16);
    c.setLinearOpAmps (true);
    c.prepare (rate, netlist);
}

/** A solver's workout: a rest, plucked notes (seconds, peak) in turn, a sample not finite and the
    silence after it. */
inline std::vector<float> solverWorkout (double rate, std::initializer_list<std::pair<double, double>> notes)
{
    std::vector<float> input (static_cast<std::size_t> (0.05 * rate), 0.0f);
    for (const auto& [seconds, peak] : notes)
    {
        const auto part = pluckedNotes (seconds, peak, rate);
        input.insert (input.end(), part.begin(), part.end());
    }
    input.push_back (std::numeric_limits<float>::quiet_NaN());
    input.insert (input.end(), 4000, 0.0f);
    return input;
}

/** Expects a fast path's circuit to have solved as the general path's did: as many iterations,
    evaluations, factorisations and unconverged samples. */
inline void expectTheSameSolving (const nq::dsp::circuit::NonlinearCircuit& general,
                                  const nq::dsp::circuit::NonlinearCircuit& fast, const std::string& what)
{
    EXPECT_EQ (general.getIterationCount(), fast.getIterationCount()) << what;
    EXPECT_EQ (general.getEvaluationCount(), fast.getEvaluationCount()) << what;
    EXPECT_EQ (general.getFactorisationCount(), fast.getFactorisationCount()) << what;
    EXPECT_EQ (general.getUnconvergedSamples(), fast.getUnconvergedSamples()) << what;
}

/** Three copies of a record's signal circuit, set up as the pedal engine sets one up; the first
    without the linear forms' one-pass samples: the general sample the others are held to. Whether
    the other two take the one pass `takes` asks of a circuit (expected of both or neither). */
template <typename Takes>
bool prepareGeneralAndFast (const CircuitPedal& record, double rate, nq::dsp::circuit::NonlinearCircuit (&circuit)[3],
                            Takes takes)
{
    for (auto& c : circuit)
    {
        c.setIdlePortsByCurrent (record.idlePortsByCurrent);
        c.setLinearOutputShare (record.linearOutputShare);
        c.setLinearInputShare (record.linearInputShare);
    }
    circuit[0].setFormSamples (false);
    bool valid = true;
    for (auto& c : circuit)
    {
        prepareAsASignalCircuit (c, rate, record.netlist, CircuitPedalEngine::signalToleranceFor (record));
        EXPECT_TRUE (c.isValid()) << record.id;
        valid = valid && c.isValid();
    }
    EXPECT_FALSE (takes (circuit[0])) << record.id;
    EXPECT_EQ (takes (circuit[1]), takes (circuit[2])) << record.id;
    return valid && takes (circuit[1]) && takes (circuit[2]);
}

/** Plays `input` through those copies, the second through processSample and the third through the
    engine's inline `entry`, the knobs stepping every 3000 samples: each output, and every 97th
    sample each node, the first's to the bit; then they solved as the first did. */
template <typename Entry>
void expectTheGeneralSamplesOwn (const CircuitPedal& record, const std::string& id, const std::vector<float>& input,
                                 nq::dsp::circuit::NonlinearCircuit (&circuit)[3], Entry entry)
{
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        if (i % 3000 == 0)
            for (auto& c : circuit)
                for (int k = 0; k < static_cast<int> (record.knobs.size()); ++k)
                    c.setControl (record.knobs[static_cast<std::size_t> (k)].control,
                                  0.3 +
                                      0.7 * static_cast<double> ((i / 3000 + static_cast<std::size_t> (k)) % 5) / 4.0);
        const double in[3] = { input[i], 0.0, 0.0 };
        const double a = circuit[0].processSample (in);
        const double b[2] = { circuit[1].processSample (in), entry (circuit[2], std::span<const double> (in)) };
        for (int k = 1; k < 3; ++k)
        {
            ASSERT_EQ (std::bit_cast<std::uint64_t> (a), std::bit_cast<std::uint64_t> (b[k - 1]))
                << id << " circuit " << k << " at " << i;
            for (int node = 1; i % 97 == 0 && node < record.netlist.nodeCount; ++node)
            {
                ASSERT_EQ (std::bit_cast<std::uint64_t> (circuit[0].getNodeVoltage (node)),
                           std::bit_cast<std::uint64_t> (circuit[k].getNodeVoltage (node)))
                    << id << " circuit " << k << " node " << node << " at " << i;
            }
        }
    }
    for (int k = 1; k < 3; ++k)
        expectTheSameSolving (circuit[0], circuit[k], id + " circuit " + std::to_string (k));
}

/** A record played with its activity measured and not (the engine's chunked paths run only while
    nothing is measured): quiet notes, then notes loud enough to drive its small circuits and op-amps
    into their rails, knobs jumping every twenty blocks, in blocks of uneven length. Expects the
    same output to the bit. */
inline void expectTheSameMeasuredOrNot (const std::string& id)
{
    auto input = pluckedNotes (0.6, 0.3);
    const auto loud = pluckedNotes (0.3, 6.0);
    input.insert (input.end(), loud.begin(), loud.end());
    const auto record = bundledCircuitPedal (id);
    ASSERT_TRUE (record.has_value()) << id;
    std::vector<float> out[2];
    for (int measured = 0; measured < 2; ++measured)
    {
        std::atomic<bool> measuring { measured == 1 };
        CircuitPedalEngine engine;
        engine.measureActivity = &measuring;
        std::vector<float> knobs (record->knobs.size(), 0.5f);
        ASSERT_TRUE (engine.prepare (*record, 48000.0, 256, 2, knobs)) << id;
        out[measured] = input;
        for (std::size_t at = 0, block = 0; at < input.size(); ++block)
        {
            const std::size_t n = std::min<std::size_t> (block % 2 == 0 ? 256 : 101, input.size() - at);
            for (auto& k : knobs)
                k = block % 40 < 20 ? 0.9f : 0.1f;
            engine.render ({ out[measured].data() + at, n }, knobs);
            at += n;
        }
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (out[0][i], out[1][i]) << id << " at " << i;
}

} // namespace nq::ampsim::test
