// A distortion's op-amp against its rail beside its clipping pair (or its asymmetric clipper): the
// one-pass sample of that form plays what the form's general sample plays, to the bit, into the rails
// and back, as knobs move and after a sample not finite.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (StagePairSample, EveryClippingFormBesideAPairPlaysTheGeneralSamplesOwn)
{
    constexpr double rate = 96000.0;
    std::vector<std::string> covered;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        nq::dsp::circuit::NonlinearCircuit circuit[3];
        if (!prepareGeneralAndFast (*record, rate, circuit,
                                    [] (const nq::dsp::circuit::NonlinearCircuit& c)
                                    { return c.takesStagePairSamples(); }))
            continue;
        covered.push_back (id);
        // Loud notes hold the op-amp against its rail for most of each cycle; quiet ones bring it back.
        const auto input = solverWorkout (rate, { { 0.2, 0.05 }, { 0.3, 1.0 }, { 0.3, 4.0 }, { 0.2, 0.02 } });
        ASSERT_NO_FATAL_FAILURE (expectTheGeneralSamplesOwn (
            *record, id, input, circuit,
            [] (nq::dsp::circuit::NonlinearCircuit& c, std::span<const double> in) { return c.process (in); }));
    }
    for (const char* id : { "opamp-distortion", "orange-distortion" })
        EXPECT_NE (std::find (covered.begin(), covered.end(), id), covered.end()) << id;
}
