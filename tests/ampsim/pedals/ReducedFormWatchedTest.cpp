// A linear form with folded photocells and several op-amps (a vibe, a harmonic tremolo) takes each
// sample in one pass: it must leave every unknown, output and cell where begin, complete and advance
// leave them, to the bit, wide and baseline, refuse exactly the samples the op-amps' bounds refuse
// (moving nothing on for them), and refuse a value not finite.
#include "PedalTestSupport.h"

#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DenseLu.h"
#include "nq/dsp/circuit/ReducedForm.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using nq::dsp::circuit::CircuitStamps;
using nq::dsp::circuit::ReducedForm;

namespace
{
bool same (double a, double b) { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b); }

/** Whether every op-amp keeps to its bounds in the form's last completed sample, read value by value. */
bool insideBounds (const ReducedForm& form, const std::vector<ReducedForm::WatchedBounds>& bounds)
{
    for (std::size_t k = 0; k < bounds.size(); ++k)
        if (!(std::abs (bounds[k].driveScale * form.watchedValue (2 * k)) <= bounds[k].driveLimit &&
              std::abs (form.watchedValue (2 * k + 1)) <= bounds[k].innerLimit))
            return false;
    return true;
}
} // namespace

TEST (ReducedFormWatched, AWholeSampleGivesWhatItsStepsGiveToTheBitAndRefusesWhatTheBoundsRefuse)
{
    constexpr double rate = 96000.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::set<std::string> watchedIds;
    for (const auto& id : allRecordIds())
    {
        const auto record = bundledCircuitPedal (id);
        ASSERT_TRUE (record.has_value()) << id;
        // The steps, then the whole sample wide and on the baseline products; the op-amps linear and
        // the cells folded, as a circuit's linear form has them.
        CircuitStamps stamps[3];
        ReducedForm form[3];
        nq::dsp::circuit::DenseLu lu;
        for (auto& s : stamps)
            s.build (record->netlist, rate, true, true);
        lu.setSize (stamps[0].size());
        ASSERT_TRUE (lu.factor (stamps[0].transientMatrix())) << id;
        std::vector<CircuitStamps::Probe> watched;
        for (std::size_t k = 0; k < stamps[0].opAmpCount(); ++k)
        {
            const auto& o = stamps[0].opAmp (k);
            watched.push_back ({ o.plus, o.minus });
            watched.push_back ({ o.inner, -1 });
        }
        for (int k = 0; k < 3; ++k)
        {
            form[k].prepare (stamps[k], record->netlist.outputNode - 1, k != 2, watched);
            form[k].refresh (stamps[k], lu);
            form[k].keepAdvanced (true);
        }
        // Bounds as the circuit's: the drive against a tenth of the limit, the inner node against
        // most of the half swing. One op-amp at a time is held tight for a while, or all of them
        // opened, so that the run both keeps inside and leaves.
        std::vector<ReducedForm::WatchedBounds> usual, bounds;
        for (std::size_t k = 0; k < stamps[0].opAmpCount(); ++k)
        {
            const auto& o = stamps[0].opAmp (k);
            usual.push_back ({ o.transconductance, 0.1 * o.limit, 0.8 * o.halfSwing });
        }
        if (!stamps[0].isLinear() || !form[1].watchBounds (usual))
        {
            EXPECT_FALSE (form[1].runsWatched()) << id;
            continue;
        }
        ASSERT_TRUE (form[2].watchBounds (usual)) << id;
        watchedIds.insert (id);
        const auto notes = pluckedNotes (0.1, 0.8, rate);
        std::size_t kept = 0, refused = 0;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            if (i % 16 == 15)
                for (int k = 0; k < 3; ++k)
                {
                    stamps[k].updateFoldedCells (16);
                    ASSERT_TRUE (form[k].fold (stamps[k])) << id;
                }
            if (i % 200 == 0)
            {
                bounds = usual;
                const std::size_t held = (i / 200) % (bounds.size() + 2);
                if (held < bounds.size() && (i / 200) % 2 == 0)
                    bounds[held].innerLimit = 0.1;
                else if (held < bounds.size())
                    bounds[held].driveLimit *= 1.0e-3;
                else if (held == bounds.size())
                    for (auto& b : bounds)
                        b = { b.driveScale, inf, inf };
                for (int k = 1; k < 3; ++k)
                    ASSERT_TRUE (form[k].watchBounds (bounds)) << id;
            }
            // The LFO's swing across the lamps' range, fast enough to move the cells between folds.
            const double lfo = 4.5 + 4.0 * std::sin (2.0 * std::numbers::pi * 9.0 * static_cast<double> (i) / rate);
            const double in[3] = { notes[i], lfo, 0.0 };
            form[0].begin (stamps[0], in, {});
            ASSERT_TRUE (form[0].complete ({})) << id << " at " << i;
            const bool inside = insideBounds (form[0], bounds);
            double output[3] {};
            if (inside)
                output[0] = form[0].advance (stamps[0]);
            for (int k = 1; k < 3; ++k)
            {
                const bool taken = form[k].sampleWatched (stamps[k], in, output[k]);
                ASSERT_EQ (taken, inside) << id << " at " << i << (k == 1 ? " wide" : "");
                if (!inside)
                {
                    // Refused with nothing moved on: the steps take the same sample from there.
                    form[k].begin (stamps[k], in, {});
                    ASSERT_TRUE (form[k].complete ({})) << id;
                    output[k] = form[k].advance (stamps[k]);
                }
            }
            if (!inside)
                output[0] = form[0].advance (stamps[0]);
            (inside ? kept : refused) += 1;
            for (int k = 1; k < 3; ++k)
            {
                ASSERT_TRUE (same (output[0], output[k])) << id << " at " << i;
                for (std::size_t u = 0; u < stamps[0].size(); ++u)
                    ASSERT_TRUE (same (form[0].unknownValue (u), form[k].unknownValue (u)))
                        << id << " unknown " << u << " at " << i;
                for (std::size_t c = 0; c < stamps[0].foldedCellCount(); ++c)
                    ASSERT_TRUE (same (stamps[0].photocellOhms (c), stamps[k].photocellOhms (c)))
                        << id << " cell " << c << " at " << i;
            }
        }
        EXPECT_GT (kept, 500u) << id;
        EXPECT_GT (refused, 100u) << id;
        for (const double bad : { std::nan (""), inf })
        {
            const double in[3] = { bad, 4.5, 0.0 };
            for (int k = 1; k < 3; ++k)
            {
                double out = 0.0;
                EXPECT_FALSE (form[k].sampleWatched (stamps[k], in, out)) << id << (k == 1 ? " wide" : "");
            }
        }
    }
    // The photocell circuits whose op-amps and cells are all the linear form has.
    for (const char* id : { "tremolo", "harmonic-tremolo", "vintage-vibe", "deep-vibe" })
        EXPECT_TRUE (watchedIds.contains (id)) << id;
}
