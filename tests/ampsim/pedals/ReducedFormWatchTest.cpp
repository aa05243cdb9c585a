// A form's check of all its op-amps' watched pairs in one pass answers as the checks pair by pair do
// (each watched value against its bound), four lanes wide and in the baseline, on every record with
// op-amps: with the bounds open, at the values exactly, one step under them and not a number; and so
// does the inline check one pair after another.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (ReducedFormWatch, PairsInsideAnswersAsThePairByPairCheckOnEveryRecord)
{
    constexpr double rate = 96000.0;
    constexpr double open = std::numeric_limits<double>::infinity();
    int recordsWithOpAmps = 0;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        // Each form on stamps of its own, as each model of a circuit has.
        nq::dsp::circuit::CircuitStamps stamps, twin;
        stamps.build (record->netlist, rate, false, true);
        twin.build (record->netlist, rate, false, true);
        const std::size_t opAmps = stamps.opAmpCount();
        if (opAmps == 0)
            continue;
        ++recordsWithOpAmps;
        std::vector<nq::dsp::circuit::CircuitStamps::Probe> watched;
        for (std::size_t k = 0; k < opAmps; ++k)
        {
            watched.push_back ({ stamps.opAmp (k).plus, stamps.opAmp (k).minus });
            watched.push_back ({ stamps.opAmp (k).inner, -1 });
        }
        nq::dsp::circuit::DenseLu lu;
        lu.setSize (stamps.size());
        ASSERT_TRUE (lu.factor (stamps.transientMatrix())) << id;
        nq::dsp::circuit::ReducedForm form[2];
        nq::dsp::circuit::CircuitStamps* stampsOf[2] = { &stamps, &twin };
        for (int wide = 0; wide < 2; ++wide)
        {
            form[wide].prepare (*stampsOf[wide], record->netlist.outputNode - 1, wide == 1, watched);
            form[wide].refresh (*stampsOf[wide], lu);
        }
        const std::size_t ports = stamps.portCount();
        std::vector<double> openVolts (ports), currents (ports);
        std::vector<double> drive (opAmps), inner (opAmps), driveLimit (opAmps), innerLimit (opAmps);
        const auto notes = pluckedNotes (0.01, 0.5, rate);
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const double in[3] = { notes[i], 4.5, 0.0 };
            for (int wide = 0; wide < 2; ++wide)
            {
                form[wide].begin (*stampsOf[wide], in, openVolts);
                // Currents that move with the voltages, as a device's would.
                for (std::size_t j = 0; j < ports; ++j)
                    currents[j] = 1.0e-4 * std::tanh (openVolts[j]);
                ASSERT_TRUE (form[wide].complete (currents)) << id << " at " << i;
            }
            for (std::size_t k = 0; k < opAmps; ++k)
            {
                drive[k] = std::abs (stamps.opAmp (k).transconductance * form[0].watchedValue (2 * k));
                inner[k] = std::abs (form[0].watchedValue (2 * k + 1));
            }
            // One of the pairs, in turn, is the one a bound is moved on: one step under its value
            // (under 0 where that is 0, and past the subnormals, which the processor may read as 0).
            const std::size_t moved = i % opAmps;
            const auto under = [] (double v) {
                return v >= std::numeric_limits<double>::min() ? std::nextafter (v, 0.0)
                                                               : -std::numeric_limits<double>::min();
            };
            for (int bounds = 0; bounds < 5; ++bounds)
            {
                SCOPED_TRACE (id + " at " + std::to_string (i) + " bounds " + std::to_string (bounds));
                for (std::size_t k = 0; k < opAmps; ++k)
                {
                    driveLimit[k] = bounds == 0 ? open : drive[k];
                    innerLimit[k] = bounds == 0 ? open : inner[k];
                }
                if (bounds == 2)
                    driveLimit[moved] = under (drive[moved]);
                if (bounds == 3)
                    innerLimit[moved] = under (inner[moved]);
                if (bounds == 4)
                    innerLimit[moved] = std::nan ("");
                bool expected = true;
                for (std::size_t k = 0; k < opAmps; ++k)
                    expected = expected && drive[k] <= driveLimit[k] && inner[k] <= innerLimit[k];
                EXPECT_EQ (expected, bounds < 2);
                for (auto& f : form)
                {
                    for (std::size_t k = 0; k < opAmps; ++k)
                        f.setPairBounds (k, stamps.opAmp (k).transconductance, driveLimit[k], innerLimit[k]);
                    ASSERT_EQ (f.watchedPairsInside(), expected);
                    ASSERT_EQ (f.fewPairsInside(), expected);
                }
            }
            for (int wide = 0; wide < 2; ++wide)
                form[wide].advance (*stampsOf[wide]);
        }
    }
    EXPECT_GT (recordsWithOpAmps, 0);
}
