// A drive's sample in one pass (the linear form's products around its lone junction, the op-amps'
// bounds and the states moved on) gives what the form's begin, complete and advance around the
// junction's solve give, to the bit, on every record whose linear form leaves one op-amp and a
// lone junction: through the settling from rest, plucked notes, samples the op-amp's bounds refuse
// and a sample not finite. Each such form, of one op-amp or more, plays what the general sample
// plays, through its op-amps' clipping forms and back.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/LoneJunction.h"
#include "nq/dsp/circuit/LoneJunctionForm.h"
#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using nq::dsp::circuit::LoneJunction;
using nq::dsp::circuit::LoneJunctionForm;

namespace
{
/** One copy of a drive's linear model: its stamps, form and junction, as the circuit sets them up. */
struct LoneFormDriveCopy
{
    nq::dsp::circuit::CircuitStamps stamps;
    nq::dsp::circuit::ReducedForm form;
    LoneJunction junction;
    std::int64_t steps = 0;
};

bool loneFormSameBits (double a, double b)
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}
} // namespace

TEST (LoneJunctionForm, GivesTheFormsOwnSampleToTheBitOnEveryDrive)
{
    if (!__builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "this processor runs the form's own sample only";
    constexpr double rate = 96000.0;
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        LoneFormDriveCopy m[2];
        double is = 0.0, thermal = 1.0;
        bool pair = false;
        for (auto& d : m)
            d.stamps.build (record->netlist, rate, false, true);
        if (m[0].stamps.opAmpCount() != 1 || !m[0].stamps.loneJunction (is, thermal, pair) ||
            m[0].stamps.portCount() != (pair ? 2u : 1u))
            continue;
        nq::dsp::circuit::DenseLu lu;
        lu.setSize (m[0].stamps.size());
        ASSERT_TRUE (lu.factor (m[0].stamps.transientMatrix())) << id;
        const auto& o = m[0].stamps.opAmp (0);
        const nq::dsp::circuit::CircuitStamps::Probe watched[] = { { o.plus, o.minus }, { o.inner, -1 } };
        for (auto& d : m)
        {
            d.form.prepare (d.stamps, record->netlist.outputNode - 1, true, watched);
            d.form.refresh (d.stamps, lu);
            d.form.keepAdvanced (true);
            d.junction.setLaw (is, thermal, pair);
            const auto gain = d.form.portGain();
            d.junction.setGain (gain[0], pair ? gain[1] : 0.0);
        }
        const auto kernel = LoneJunctionForm::kernelFor (m[1].form);
        ASSERT_NE (kernel, nullptr) << id;
        covered.push_back (id);

        // The op-amp's bounds as the circuit has them, or none while the circuit settles from rest.
        const double tolerance = 1.0e-5;
        const LoneJunctionForm::Limits bounded { tolerance, 100, o.transconductance, 0.1 * o.limit, 0.5 * o.halfSwing };
        LoneJunctionForm::Limits open = bounded;
        open.driveLimit = open.outputLimit = std::numeric_limits<double>::max();
        const auto general =
            [&] (LoneFormDriveCopy& d, const LoneJunctionForm::Limits& limits, double input, double& output)
        {
            const double in[1] = { input };
            double volts[2] {};
            d.form.begin (d.stamps, in, std::span<double> (volts, d.stamps.portCount()));
            if (!d.junction.solve (volts[0], limits.tolerance, limits.maxSteps, d.steps) ||
                !d.form.complete (d.junction.currentsAtPorts()))
                return false;
            if (!(std::abs (limits.transconductance * d.form.watchedValue (0)) <= limits.driveLimit &&
                  std::abs (d.form.watchedValue (1)) <= limits.outputLimit))
                return false;
            output = d.form.advance (d.stamps);
            return true;
        };
        int refused = 0;
        const auto compare = [&] (const LoneJunctionForm::Limits& limits, double input, std::size_t at)
        {
            double output[2] = { -1.0, -1.0 };
            const bool ok[2] = { general (m[0], limits, input, output[0]),
                                 kernel (m[1].form, m[1].stamps, m[1].junction, limits, input, m[1].steps, output[1]) ==
                                     LoneJunctionForm::End::done };
            ASSERT_EQ (ok[0], ok[1]) << id << " at " << at;
            refused += ok[0] ? 0 : 1;
            ASSERT_TRUE (loneFormSameBits (output[0], output[1])) << id << " at " << at;
            ASSERT_TRUE (loneFormSameBits (m[0].junction.voltage(), m[1].junction.voltage())) << id << " at " << at;
            ASSERT_EQ (m[0].steps, m[1].steps) << id << " at " << at;
            for (std::size_t u = 0; u < m[0].stamps.size(); ++u)
            {
                ASSERT_TRUE (loneFormSameBits (m[0].form.unknownValue (u), m[1].form.unknownValue (u)))
                    << id << " unknown " << u << " at " << at;
                ASSERT_TRUE (loneFormSameBits (m[0].form.acceptedValue (u), m[1].form.acceptedValue (u)))
                    << id << " unknown " << u << " at " << at;
            }
        };
        std::size_t at = 0;
        for (int i = 0; i < static_cast<int> (0.3 * rate); ++i, ++at)
            ASSERT_NO_FATAL_FAILURE (compare (open, 0.0, at));
        // Loud enough that the op-amp's bounds refuse some samples, which then move nothing on.
        for (const float x : pluckedNotes (0.2, 2.0, rate))
            ASSERT_NO_FATAL_FAILURE (compare (bounded, x, at++));
        EXPECT_GT (refused, 0) << id;
        ASSERT_NO_FATAL_FAILURE (compare (bounded, std::nan (""), at++));
        for (const float x : pluckedNotes (0.02, 0.2, rate))
            ASSERT_NO_FATAL_FAILURE (compare (bounded, x, at++));

        // The history both hand on to the stamps is the same.
        std::vector<double> history[2];
        for (int k = 0; k < 2; ++k)
        {
            m[k].form.storeHistory (m[k].stamps);
            history[k].assign (m[k].stamps.capacitorCount() + m[k].stamps.inductorCount(), 0.0);
            m[k].stamps.fillHistory (history[k]);
        }
        for (std::size_t s = 0; s < history[0].size(); ++s)
            EXPECT_TRUE (loneFormSameBits (history[0][s], history[1][s])) << id << " state " << s;
    }
    for (const char* drive : { "green-drive", "yellow-drive", "clear-drive" })
        EXPECT_NE (std::find (covered.begin(), covered.end(), drive), covered.end()) << drive;
}

TEST (LoneJunctionForm, EveryDrivesLinearFormPlaysTheGeneralSamplesOwnIntoItsRailsAndBack)
{
    // Set up as the pedal engine sets a signal circuit up; the first without the one pass, the third
    // through the engine's inline entry. Notes loud enough to take an op-amp past its bounds hand
    // samples to the forms of it clipping and back, knobs move, and a sample not finite returns the
    // circuit to its operating point.
    constexpr double rate = 96000.0;
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        nq::dsp::circuit::NonlinearCircuit circuit[3];
        if (!prepareGeneralAndFast (*record, rate, circuit,
                                    [] (const nq::dsp::circuit::NonlinearCircuit& c)
                                    { return c.getSampleForm() == nq::dsp::circuit::SampleForm::loneJunction; }))
            continue;
        covered.push_back (id);
        const auto input = solverWorkout (rate, { { 0.3, 0.05 }, { 0.3, 2.0 }, { 0.25, 4.0 }, { 0.2, 0.02 } });
        ASSERT_NO_FATAL_FAILURE (expectTheGeneralSamplesOwn (
            *record, id, input, circuit,
            [] (nq::dsp::circuit::NonlinearCircuit& c, std::span<const double> in) { return c.process (in); }));
        // The op-amps' clipping forms solved some samples through their ports.
        for (int k = 1; k < 3; ++k)
            EXPECT_GT (circuit[k].getEvaluationCount(), 1000) << id << " circuit " << k;
    }
    for (const char* drive : { "green-drive", "yellow-drive", "gold-drive", "clear-drive", "opamp-distortion" })
        EXPECT_NE (std::find (covered.begin(), covered.end(), drive), covered.end()) << drive;
}
