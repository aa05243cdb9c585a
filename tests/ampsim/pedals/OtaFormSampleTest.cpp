// A compressor's linear form (its op-amps linear, an OTA, its clamp and the detector's diode on the
// ports) takes its samples in one pass, and hands those that do not end there back to the general
// path: each record of that kind plays what the general sample plays, to the bit, through the
// settling from rest, knobs moving, quiet notes, notes loud enough to take its op-amps past their
// linear bounds (to the full model and back), a sample not finite and the silence after it; both
// through processSample and through the engine's inline entry.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (OtaFormSample, EveryCompressorsLinearFormPlaysTheGeneralSamplesOwnToTheBit)
{
    constexpr double rate = 48000.0;
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        // Set up as the pedal engine sets a signal circuit up; the first without the one pass.
        nq::dsp::circuit::NonlinearCircuit circuit[3];
        if (!prepareGeneralAndFast (*record, rate, circuit,
                                    [] (const nq::dsp::circuit::NonlinearCircuit& c)
                                    { return c.getSampleForm() == nq::dsp::circuit::SampleForm::otaForm; }))
            continue;
        covered.push_back (id);

        const auto input = solverWorkout (rate, { { 0.3, 0.2 }, { 0.3, 6.0 }, { 0.2, 0.05 } });
        ASSERT_NO_FATAL_FAILURE (expectTheGeneralSamplesOwn (
            *record, id, input, circuit,
            [] (nq::dsp::circuit::NonlinearCircuit& c, std::span<const double> in) { return c.process (in); }));
        // Some samples went on past the one-pass sample's first Newton step, and the sample not finite
        // returned the circuit to its operating point.
        EXPECT_GT (circuit[1].getIterationCount(), static_cast<std::int64_t> (input.size())) << id;
        EXPECT_GT (circuit[1].getUnconvergedSamples(), 0) << id;
    }
    for (const char* id : { "vintage-comp", "red-comp" })
        EXPECT_NE (std::find (covered.begin(), covered.end(), id), covered.end()) << id;
}
