/*
 * Reads the built-in amps through AmpModel::loadBundled and holds them to figures written out
 * here. The table builtInRows carries what the records have in common, and two tests walk it by
 * index beside the loaded list, so a row has to sit at its amp's position. Circuits the table has
 * no column for are checked on single amps, looked up by id. The remaining tests look at
 * behaviour: stage values against limits, tone networks solved at several control positions, and
 * the content cache across a change of language. That last one swaps a process-wide setting and
 * puts it back before it ends.
 */
#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/dsp/filters/PassiveNetwork.h"
#include "nq/dsp/nonlinear/TriodeStage.h"
#include "nq/dsp/nonlinear/TubeSet.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

using nq::ampsim::AmpModel;

// One record is followed into its stages and power amp rather than only the table's columns.
// Figures that are plain numbers are compared exactly, while those that may come out of arithmetic
// use EXPECT_DOUBLE_EQ, which forgives the last few bits of rounding.
TEST (BuiltInAmps, StudioCleanIsItsWorkedExample)
{
    const auto models = AmpModel::loadBundled();
    const auto found =
        std::find_if (models.begin(), models.end(), [] (const AmpModel& m) { return m.id == "nq-studio-clean-40"; });
    // Stops the test when the id is missing, because the next line dereferences the iterator.
    ASSERT_NE (found, models.end());
    const auto& m = *found;
    EXPECT_EQ (m.name, "NQ Studio Clean 40");
    EXPECT_EQ (m.origin, 2);
    EXPECT_EQ (m.knobAsset, "knob/nq-modern-amp");
    EXPECT_EQ (m.lampAsset, "lamp/nq-blue");
    EXPECT_EQ (m.labelColour, 0xff1a1a1au);
    EXPECT_EQ (m.masterFullPot, 0.1277);
    EXPECT_EQ (m.outputTrimDb, 9.0);
    EXPECT_TRUE (m.controls.bass && m.controls.mid && m.controls.treble && m.controls.presence);
    EXPECT_TRUE (m.controls.resonance && m.controls.master);
    EXPECT_FALSE (m.controls.rectifier);
    EXPECT_FALSE (m.description.isEmpty());

    ASSERT_EQ (m.channels.size(), 1u);
    const auto& clean = m.channels[0];
    EXPECT_EQ (clean.name, "Clean");
    EXPECT_EQ (clean.gainAfterStage, 0);
    EXPECT_EQ (clean.toneStackAfterStage, 0);
    EXPECT_EQ (clean.brightShelfDb, 3.0);
    EXPECT_TRUE (clean.brightSwitchable);
    // A default-built Shape is what a channel without shaping holds, so comparing with one checks
    // all its fields together.
    EXPECT_EQ (clean.shape, AmpModel::Shape {});
    EXPECT_EQ (clean.toneStack,
               (nq::dsp::filters::ToneStackComponents { 250000, 250000, 10000, 100000, 2.5e-10, 1e-07, 4.7e-08 }));
    // The count is asserted before the stages are indexed, so a shorter list ends the test instead
    // of being read past its end.
    ASSERT_EQ (clean.stages.size(), 2u);
    EXPECT_EQ (clean.stages[0].tube, AmpModel::tubeForName ("12AT7"));
    EXPECT_EQ (clean.stages[0].design.gridStopperOhms, 68000.0);
    EXPECT_EQ (clean.stages[0].design.couplingHz, 10.0);
    EXPECT_EQ (clean.stages[1].tube, AmpModel::twelveAX7());
    EXPECT_EQ (clean.stages[1].design.cathodeBypassHz, 120.0);
    EXPECT_EQ (clean.stages[1].design.sourceOhms, 60000.0);
    EXPECT_EQ (clean.stages[1].design.followerHeadroomVolts, 60.0);
    // Supply and bias shift are the same for both stages, unlike the tube, grid stopper and bypass
    // values above.
    for (const auto& stage : clean.stages)
    {
        EXPECT_EQ (stage.design.supplyVolts, 380.0);
        EXPECT_EQ (stage.design.biasShiftAmount, 0.2);
    }

    const auto& power = m.powerAmp;
    EXPECT_EQ (m.powerTube, "6L6GC");
    EXPECT_TRUE (power.tubeModel);
    EXPECT_EQ (power.powerStage.topology, 0);
    EXPECT_EQ (power.powerStage.tubesPerSide, 1);
    EXPECT_EQ (power.powerStage.plateLoadOhms, 3800.0);
    EXPECT_DOUBLE_EQ (power.powerStage.idleAmps, 0.03);
    EXPECT_EQ (power.powerStage.screenVolts, 480.0);
    EXPECT_DOUBLE_EQ (power.phaseInverter.supplyVolts, 384.0);
    // Twice 22500 over the plate load of 3800 checked above, about 11.84. Changing the plate load
    // of this record changes the expected ratio as well.
    EXPECT_DOUBLE_EQ (m.outputImpedanceRatio, 22500.0 * 2.0 / 3800.0);
    // The set is generated, not listed: the same seed, count and matching must give an equal set
    // again. Here the seed is 40, and the count of 2 is one tube on each of two sides.
    EXPECT_EQ (power.powerStage.tubes,
               nq::dsp::nonlinear::makeTubeSet (40, 2, nq::dsp::nonlinear::TubeMatching::matched));
    EXPECT_EQ (power.feedbackDb, 10.0);
    EXPECT_EQ (power.sagAmount, 0.08);
    EXPECT_EQ (power.transformerHighHz, 12000.0);
}

namespace
{
/** One row of the built-in amp tables: identity, face, panel, channels and power amp. */
struct BuiltInRow
{
    // Looks up nothing by itself: rows are paired with models by position, and the id is then
    // compared, so a shifted list shows up as an id mismatch first.
    const char* id;
    const char* name;
    int origin;
    const char* knob;
    const char* lamp;
    std::uint32_t labelColour;
    // Compared as text with the result of controlLetters, so the letters must stand in exactly
    // this order. Case matters: m is mid and M master, r is resonance and R rectifier.
    const char* controls; // letters of the controls that are on: b m t p r M R
    // A name may contain spaces but not a slash or a colon, since the text is cut at those. The
    // tubes are in stage order.
    const char* channels; // "Name:TUBE,TUBE/Name:TUBE"
    const char* powerTube;
    // Counts both sides of the power stage together, so it must be even: 4 stands for two tubes
    // per side.
    int tubeCount;
    double supplyVolts;
    double feedbackDb;
    // Read only by the tube set test, which passes it to makeTubeSet with tubeCount. Another seed
    // asks for another expected set.
    std::uint64_t seed;
    // Zero would count as a fixed master, as the test asks for 0 or more; the rows without one use
    // -1.
    double masterFixed; // below 0: the record sets masterFullPot instead
    double masterFullPot;
    double outputTrimDb;
    double minimumInnerRateHz;
};

// The order is part of what is tested: row i is compared with model i, and the sizes must agree,
// so a new amp needs its row at the same position as its record. Indices count from 0, whereas the
// model numbers in the comments further down count from 1: class-a-30 is called model 4 and sits
// at index 3. An id and a name need not resemble each other, as german-granite shows.
const BuiltInRow builtInRows[] = {
    { "tweed-59", "Tweed 59", 0, "knob/pointer-cream", "lamp/jewel-red", 0xff2a2118, "bmtp",
      "Bright:12AY7,12AX7/Normal:12AY7,12AX7", "6L6GC", 2, 430, 6, 2, 0.75, 0, -3, 0 },
    { "british-800", "British 800", 0, "knob/skirt-gold", "lamp/jewel-red", 0xff1a1a1a, "bmtpM",
      "Lead:12AX7,12AX7,12AX7", "EL34", 4, 470, 6, 3, -1, 0.044816, -4, 0 },
    { "quartz-100", "Quartz 100", 0, "knob/skirt-gold", "lamp/jewel-red", 0xff1a1a1a, "bmtp",
      "Normal:12AX7,12AX7/Bright:12AX7,12AX7/Jumpered:12AX7,12AX7", "EL34", 4, 480, 6, 4, 0.8, 0, -4, 0 },
    { "class-a-30", "Class A 30", 0, "knob/chicken-head-black", "lamp/jewel-red", 0xff2a2118, "btp",
      "Normal:12AX7/Treble Boost:12AX7,12AX7", "EL84", 4, 320, 0, 5, 1, 0, -2.9, 0 },
    { "rectified", "Rectified", 0, "knob/chrome-dome", "lamp/jewel-white", 0xff101010, "bmtpMR",
      "Clean:12AX7,12AX7,12AX7/Vintage:12AX7,12AX7,12AX7,12AX7/Modern:12AX7,12AX7,12AX7,12AX7", "6L6GC", 4, 472, 7.5, 1,
      -1, 0.027161, -3, 0 },
    { "nq-studio-clean-40", "NQ Studio Clean 40", 2, "knob/nq-modern-amp", "lamp/nq-blue", 0xff1a1a1a, "bmtprM",
      "Clean:12AT7,12AX7", "6L6GC", 2, 480, 10, 40, -1, 0.1277, 9, 0 },
    { "nq-brit-hot-50", "NQ Brit Hot 50", 2, "knob/skirt-gold", "lamp/jewel-red", 0xff1a1a1a, "bmtpM",
      "Lead:12AX7,12AX7,12AX7,12AX7", "EL34", 2, 460, 5, 50, -1, 0.03138, -3, 0 },
    { "nq-tight-modern-100", "NQ Tight Modern 100", 2, "knob/nq-modern-amp", "lamp/nq-blue", 0xffe8e8ea, "bmtprM",
      "Modern:12AX7,12AX7,12AX7,12AX7,12AX7", "KT88", 4, 500, 6, 100, -1, 0.025846, -3, 0 },
    { "nq-doom-80", "NQ Doom 80", 2, "knob/chicken-head-black", "lamp/jewel-amber", 0xffd8c8a0, "bmtprMR",
      "Doom:12AX7,12AX7,12AX7,12AX7", "6L6GC", 4, 450, 2, 80, -1, 0.06551, -3, 0 },
    { "american-650", "American 650", 0, "knob/chicken-head-black", "lamp/jewel-red", 0xffe8e8ea, "bmtprM",
      "Lead:12AX7,12AX7,12AX7,12AX7,12AX7,12AX7", "6L6GC", 4, 480, 6, 650, -1, 0.0078898, -6, 0 },
    { "blackface-lantern", "Blackface 22", 0, "knob/dome-silver-top", "lamp/jewel-red", 0xffe8e8ea, "bt",
      "Vibrato:12AX7,12AX7", "6V6", 2, 415, 3.2, 63, 1, 0, -1, 0 },
    { "blackface-harbour", "Blackface 100", 0, "knob/dome-silver-top", "lamp/jewel-red", 0xffe8e8ea, "bmt",
      "Vibrato:12AX7,12AX7", "6L6GC", 4, 460, 5.9, 64, 1, 0, 2, 0 },
    { "blackface-cottage", "Blackface 12", 0, "knob/dome-silver-top", "lamp/jewel-red", 0xffe8e8ea, "bt",
      "Instrument:12AX7,12AX7,12AX7", "6V6", 2, 410, 6, 65, 1, 0, 0, 0 },
    { "california-lead", "California Lead", 0, "knob/chrome-dome", "lamp/jewel-red", 0xff101010, "bmtpM",
      "Overdrive:12AX7,12AX7,12AX7,12AX7", "6L6GC", 4, 497, 8, 100, -1, 0.024884, -6, 0 },
    { "british-45", "British 45", 0, "knob/skirt-gold", "lamp/jewel-red", 0xff1a1a1a, "bmtp",
      "High treble:12AX7,12AX7/Normal:12AX7,12AX7", "KT66", 2, 450, 8, 45, 0.75, 0, -3, 0 },
    { "british-custom-100", "British Custom 100", 0, "knob/skirt-gold", "lamp/jewel-red", 0xff1a1a1a, "bmtpM",
      "Normal:12AX7,12AX7/Brilliant:12AX7,12AX7", "EL34", 4, 480, 6, 103, -1, 0.029545, -4, 0 },
    { "class-a-15", "Class A 15", 0, "knob/chicken-head-black", "lamp/jewel-red", 0xff2a2118, "p", "Normal:EF86",
      "EL84", 2, 320, 0, 15, 1, 0, -3, 0 },
    { "german-fire", "German Fire", 0, "knob/dome-silver-top", "lamp/jewel-red", 0xffe8e8ea, "bmtpM",
      "Lead:12AX7,12AX7,12AX7,12AX7/Ultra:12AX7,12AX7,12AX7,12AX7,12AX7", "6L6GC", 2, 450, 6, 625, -1, 0.022148, -6,
      176400 },
    { "german-granite", "German Wild", 0, "knob/dome-silver-top", "lamp/jewel-red", 0xffe8e8ea, "bmtpM",
      "Lead:12AX7,12AX7,12AX7,12AX7,12AX7,12AX7", "KT88", 2, 545, 6, 120, -1, 0.095599, -6, 176400 },
    { "california-summit", "California Lead II", 0, "knob/chicken-head-black", "lamp/jewel-red", 0xffe8e8ea, "bmtpM",
      "Lead:12AX7,12AX7,12AX7,12AX7,12AX7", "6L6GC", 4, 460, 6, 4, -1, 0.010331, -6, 0 },
    { "british-modern", "British Modern", 0, "knob/skirt-gold", "lamp/jewel-red", 0xffc9a54a, "bmtprM",
      "OD1:12AX7,12AX7,12AX7,12AX7,12AX7", "EL34", 4, 460, 6, 410, -1, 0.16338, -6, 0 },
    { "british-rocker", "British Rocker", 0, "knob/chicken-head-black", "lamp/jewel-red", 0xff1a1a1a, "bmtM",
      "Dirty:12AX7,12AX7,12AX7,12AX7", "6V6", 4, 400, 4, 50, -1, 0.047382, -6, 0 },
    { "german-four", "German Four", 1, "knob/dome-silver-top", "lamp/jewel-red", 0xffe8e8ea, "bmtprM",
      "Mega:12AX7,12AX7,12AX7,12AX7,12AX7", "EL34", 4, 470, 6, 44, -1, 0.02632, -6, 176400 },
    { "german-heavy", "German Heavy", 1, "knob/chicken-head-black", "lamp/jewel-red", 0xffe8e8ea, "bmtprM",
      "Lead:12AX7,12AX7,12AX7,12AX7", "EL34", 4, 480, 4, 66, -1, 0.019737, -6, 176400 },
};

// Turns the panel flags back into the table's notation, in the fixed order b m t p r M R. An amp
// with bass, treble and presence alone gives "btp". One string comparison then covers all seven
// flags, and a failure prints both sets of letters.
juce::String controlLetters (const AmpModel::Controls& c)
{
    juce::String s;
    s << (c.bass ? "b" : "") << (c.mid ? "m" : "") << (c.treble ? "t" : "") << (c.presence ? "p" : "")
      << (c.resonance ? "r" : "") << (c.master ? "M" : "") << (c.rectifier ? "R" : "");
    return s;
}

// Returns a reference into the caller's list, so that list must be a named variable that outlives
// the result; a temporary would leave the reference dangling. An unknown id throws, since a
// GoogleTest ASSERT cannot be used in a function that returns a value, and the exception fails the
// calling test.
const AmpModel& modelWithId (const std::vector<AmpModel>& models, const juce::String& id)
{
    const auto found = std::find_if (models.begin(), models.end(), [&] (const AmpModel& m) { return m.id == id; });
    if (found == models.end())
        throw std::runtime_error ("no built-in amp " + id.toStdString());
    return *found;
}
} // namespace

// Walks the table and the loaded list side by side. Values with a column come from the row; those
// that are the same for all amps, such as the switch asset, input volts and gain pot, are written
// once in the loop.
TEST (BuiltInAmps, EveryRecordMatchesItsRowInIndexOrder)
{
    const auto models = AmpModel::loadBundled();
    // Both are indexed with the same i below, so unequal lengths have to end the test here.
    ASSERT_EQ (models.size(), std::size (builtInRows));
    for (size_t i = 0; i < models.size(); ++i)
    {
        const auto& row = builtInRows[i];
        const auto& m = models[i];
        // Adds the amp's id to each failure inside this pass of the loop, which the plain
        // comparisons would not show.
        SCOPED_TRACE (row.id);
        EXPECT_EQ (m.id, row.id);
        EXPECT_EQ (m.name, row.name);
        EXPECT_EQ (m.origin, row.origin);
        EXPECT_EQ (m.knobAsset, row.knob);
        EXPECT_EQ (m.lampAsset, row.lamp);
        EXPECT_EQ (m.switchAsset, "switch/toggle-chrome");
        EXPECT_EQ (m.labelColour, row.labelColour);
        EXPECT_EQ (controlLetters (m.controls), row.controls);
        EXPECT_EQ (m.inputVolts, 1.0);
        EXPECT_EQ (m.gainPotOhms, 1e6);
        EXPECT_TRUE (m.driverStages.empty());
        EXPECT_FALSE (m.description.isEmpty());

        // Cuts the row's text in three steps: at the slashes into channels, at the first colon
        // into name and tubes, at the commas into stages. "Normal:12AX7/Treble Boost:12AX7,12AX7"
        // becomes two channels, the first with one stage and the second with two.
        auto channelTexts = juce::StringArray::fromTokens (row.channels, "/", "");
        ASSERT_EQ (m.channels.size(), (size_t)channelTexts.size());
        for (size_t c = 0; c < m.channels.size(); ++c)
        {
            const auto& channel = m.channels[c];
            const auto text = channelTexts[(int)c];
            EXPECT_EQ (channel.name, text.upToFirstOccurrenceOf (":", false, false));
            EXPECT_EQ (channel.gainAfterStage, 0);
            const auto tubes = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf (":", false, false), ",", "");
            // Stage s and tube s are read together below, so the counts must agree first.
            ASSERT_EQ (channel.stages.size(), (size_t)tubes.size());
            for (size_t s = 0; s < channel.stages.size(); ++s)
                EXPECT_EQ (channel.stages[s].tube, AmpModel::tubeForName (tubes[(int)s])) << "stage " << s;
        }

        EXPECT_EQ (m.powerTube, row.powerTube);
        EXPECT_TRUE (m.powerAmp.tubeModel);
        EXPECT_EQ (m.powerAmp.powerStage.topology, 0);
        // A row with 4 tubes needs tubesPerSide 2, and the generated set on the next line must
        // hold all 4, not one side's share.
        EXPECT_EQ (m.powerAmp.powerStage.tubesPerSide * 2, row.tubeCount);
        EXPECT_EQ (m.powerAmp.powerStage.tubes.size(), (size_t)row.tubeCount);
        EXPECT_EQ (m.powerAmp.supplyVolts, row.supplyVolts);
        EXPECT_EQ (m.powerAmp.feedbackDb, row.feedbackDb);
        EXPECT_TRUE (m.powerAmp.hasPhaseInverter);
        // The sign chooses which master figure the row describes. With 0.75, as in tweed-59, the
        // panel must have no master knob and masterFullPot must be 0. With -1, as in british-800,
        // only masterFullPot is compared, and the knob itself has already been checked through the
        // letter M.
        if (row.masterFixed >= 0.0)
        {
            EXPECT_FALSE (m.controls.master);
            EXPECT_EQ (m.masterFixed, row.masterFixed);
            EXPECT_EQ (m.masterFullPot, 0.0);
        }
        else
        {
            EXPECT_EQ (m.masterFullPot, row.masterFullPot);
        }
        EXPECT_EQ (m.outputTrimDb, row.outputTrimDb);
        EXPECT_EQ (m.minimumInnerRateHz, row.minimumInnerRateHz);
    }
    // These two pin positions without going through the table, so moving a row together with its
    // record still fails here.
    EXPECT_EQ (models[5].name, "NQ Studio Clean 40");
    EXPECT_EQ (models[18].name, "German Wild");
}

// Rebuilds each amp's power tubes from its row and expects an equal set, which ties the record to
// seed, count and matching at once.
TEST (BuiltInAmps, TubeSetsFollowTheirSeedsAndMatching)
{
    using nq::dsp::nonlinear::makeTubeSet;
    using nq::dsp::nonlinear::TubeMatching;
    const auto models = AmpModel::loadBundled();
    ASSERT_EQ (models.size(), std::size (builtInRows));
    for (size_t i = 0; i < models.size(); ++i)
    {
        const auto& row = builtInRows[i];
        const juce::String id (row.id);
        // Matching has no column in the table. Three ids are singled out here and the others are
        // typical, so an amp with another grade has to be added to this choice. For nq-doom-80 the
        // expected set is seed 80, 4 tubes, unmatched.
        const auto matching = id == "nq-studio-clean-40" || id == "nq-tight-modern-100" ? TubeMatching::matched
                              : id == "nq-doom-80"                                      ? TubeMatching::unmatched
                                                                                        : TubeMatching::typical;
        EXPECT_EQ (models[i].powerAmp.powerStage.tubes, makeTubeSet (row.seed, row.tubeCount, matching)) << row.id;
    }
}

// Covers where a channel gets its tone circuit from: a network of its own, a stack of its own, or
// the amp-wide stack. The list stays in a local variable because the references below point into
// it.
TEST (BuiltInAmps, ToneCircuitsSitWhereTheTablesPutThem)
{
    const auto models = AmpModel::loadBundled();
    using nq::dsp::filters::ToneStackComponents;

    // Model 4: each channel its own network, no amp-wide circuit, no mid on the panel.
    const auto& classA = modelWithId (models, "class-a-30");
    // The networks are optional and are read through the arrow below, so their presence is
    // asserted first.
    ASSERT_TRUE (classA.channels[0].toneNetwork && classA.channels[1].toneNetwork);
    EXPECT_EQ (classA.channels[0].toneNetwork->nodeCount, 3);
    EXPECT_EQ (classA.channels[0].toneNetwork->elements.size(), 2u);
    EXPECT_EQ (classA.channels[1].toneNetwork->nodeCount, 8);
    EXPECT_EQ (classA.channels[1].toneNetwork->elements.size(), 9u);
    EXPECT_FALSE (classA.controls.mid);
    EXPECT_EQ (classA.channels[1].brightShelfDb, 3.0);

    // Model 5: the clean channel has its own stack and no shape; the others take the amp-wide stack.
    const auto& rectified = modelWithId (models, "rectified");
    const auto& clean = rectified.channels[0];
    EXPECT_EQ (clean.toneStack, (ToneStackComponents { 250000, 250000, 25000, 150000, 2.5e-10, 1e-07, 4.7e-08 }));
    EXPECT_EQ (clean.shape, AmpModel::Shape {});
    EXPECT_EQ (clean.toneStackAfterStage, 0);
    EXPECT_TRUE (clean.brightSwitchable);
    EXPECT_EQ (clean.outputTrimDb, 2.0);
    // Both remaining channels must hold the same stack and shape, which shows that the amp-wide
    // values were copied into each of them.
    for (int c : { 1, 2 })
    {
        EXPECT_EQ (rectified.channels[(size_t)c].toneStack,
                   (ToneStackComponents { 250000, 1000000, 25000, 47000, 5e-10, 2e-08, 2e-08 }));
        EXPECT_EQ (rectified.channels[(size_t)c].shape, (AmpModel::Shape { 900, 18, 12, 1500, 0, 8 }));
    }
    // Feedback exists per channel beside the power amp's own figure, which is 7.5 in this amp's
    // row. The second channel has that same value, while the third has 0 and so differs from its
    // amp.
    EXPECT_EQ (rectified.channels[1].feedbackDb, 7.5);
    EXPECT_EQ (rectified.channels[2].feedbackDb, 0.0);
    EXPECT_EQ (rectified.channels[2].presenceMaxDb, 10.0);

    EXPECT_EQ (modelWithId (models, "tweed-59").channels[0].toneStack, ToneStackComponents::tweed());
    EXPECT_EQ (modelWithId (models, "british-800").channels[0].toneStack, ToneStackComponents::british());
    EXPECT_EQ (modelWithId (models, "german-four").channels[0].toneStack, ToneStackComponents::british());

    // Expected size and place of a first channel's network. Node and element counts catch a lost
    // or added part without listing each element.
    struct NetworkRow
    {
        const char* id;
        int nodes;
        size_t elements;
        int afterStage;
    };
    for (const auto& row : { NetworkRow { "british-custom-100", 11, 14, -1 }, NetworkRow { "class-a-15", 3, 2, -1 },
                             NetworkRow { "german-fire", 11, 12, 2 }, NetworkRow { "german-granite", 11, 13, 3 },
                             NetworkRow { "california-summit", 8, 9, 0 }, NetworkRow { "british-modern", 12, 14, 3 },
                             NetworkRow { "british-rocker", 9, 9, -1 } })
    {
        const auto& channel = modelWithId (models, row.id).channels[0];
        SCOPED_TRACE (row.id);
        // Without a network the two lines after this would read an empty optional.
        ASSERT_TRUE (channel.toneNetwork.has_value());
        EXPECT_EQ (channel.toneNetwork->nodeCount, row.nodes);
        EXPECT_EQ (channel.toneNetwork->elements.size(), row.elements);
        EXPECT_EQ (channel.toneStackAfterStage, row.afterStage);
    }

    // Model 17's network is a plain high-pass; model 22's is the worked example.
    const auto& smallest = *modelWithId (models, "class-a-15").channels[0].toneNetwork;
    // The first element joins nodes 1 and 2 with 1e-08, the second joins node 2 to node 0 with
    // 1e6. As a series capacitor and a resistor to ground they give a corner of 1 / (2 pi x 1e6 x
    // 1e-08), about 16 Hz. Nodes 0, 1 and 2 make up the node count of 3 checked above.
    EXPECT_EQ (smallest.elements[0], (nq::dsp::filters::PassiveElement { 1, 1, 2, 0, 1e-08, -1, 0 }));
    EXPECT_EQ (smallest.elements[1], (nq::dsp::filters::PassiveElement { 0, 2, 0, 0, 1e6, -1, 0 }));
    const auto& rocker = *modelWithId (models, "british-rocker").channels[0].toneNetwork;
    EXPECT_EQ (rocker.outputNode, 5);
    // Elements are compared by position, so reordering the record's network breaks this line even
    // if the circuit stays the same.
    EXPECT_EQ (rocker.elements[5], (nq::dsp::filters::PassiveElement { 3, 4, 7, 0, 500000, 0, 1 }));
    EXPECT_EQ (modelWithId (models, "british-rocker").channels[0].secondGainAfterStage, 1);

    const auto& fire = modelWithId (models, "german-fire");
    // From here on, single channel values that the table has no column for, each checked on one
    // amp that sets it.
    EXPECT_EQ (fire.channels[1].gainCurve, 3.2);
    EXPECT_EQ (fire.channels[0].brightFarads, 1e-10);
    EXPECT_EQ (modelWithId (models, "american-650").channels[0].brightShuntOhms, 1e6);
    // The channel's own trim, separate from the amp's outputTrimDb, which is -4 in the table.
    EXPECT_EQ (modelWithId (models, "quartz-100").channels[2].outputTrimDb, -1.0);
}

// Covers power amp values that are either worked out from other fields or stated by only some
// records.
TEST (BuiltInAmps, PhaseInvertersAndPowerTubesFollowTheRecords)
{
    const auto models = AmpModel::loadBundled();
    for (const auto* id : { "class-a-30", "blackface-lantern", "blackface-harbour", "german-fire", "german-granite" })
    {
        const auto& power = modelWithId (models, id).powerAmp;
        // The driver gain must agree with the inverter circuit of the same record: it is the mean
        // of the two gains that longTailedPair works out. Gains of 30 and 26, for example, would
        // call for 28. Changing the inverter's design or tube therefore moves the expected gain
        // too.
        const auto pair = nq::dsp::nonlinear::TriodeStage::longTailedPair (power.phaseInverter, power.inverterTube);
        EXPECT_DOUBLE_EQ (power.driverGain, 0.5 * (pair.drivenGain + pair.otherGain)) << id;
    }
    const auto& lantern = modelWithId (models, "blackface-lantern");
    EXPECT_EQ (lantern.powerAmp.inverterTube, AmpModel::tubeForName ("12AT7"));
    EXPECT_EQ (lantern.inverterInputNetwork.seriesOhms, 220000.0);
    EXPECT_EQ (lantern.inverterInputNetwork.shuntOhms, 33600.0);
    // This amp gives its operating point as a bias voltage and leaves the idle current at 0, where
    // the studio clean amp gives 0.03 A.
    EXPECT_EQ (lantern.powerAmp.powerStage.idleAmps, 0.0);
    EXPECT_EQ (lantern.powerAmp.powerStage.biasVolts, 35.0);

    const auto& classA = modelWithId (models, "class-a-30");
    EXPECT_TRUE (classA.powerAmp.powerStage.cathodeBias);
    EXPECT_DOUBLE_EQ (classA.powerAmp.powerStage.idleAmps, 0.056);
    EXPECT_EQ (classA.rectifier, "GZ34");
    EXPECT_EQ (modelWithId (models, "british-800").rectifier, "silicon");
    EXPECT_EQ (modelWithId (models, "quartz-100").rectifier, "");

    const auto& granite = modelWithId (models, "german-granite").powerAmp.powerStage;
    // The screens have their own voltage here, below the 545 V supply in the row; in the studio
    // clean amp both are 480.
    EXPECT_EQ (granite.screenVolts, 395.0);
    EXPECT_EQ (granite.plateLoadOhms, 3400.0);
    EXPECT_EQ (modelWithId (models, "class-a-15").powerAmp.powerStage.plateVolts, 310.0);
    // The EF86 is the one tube in the channel column that must be read as a pentode.
    EXPECT_TRUE (modelWithId (models, "class-a-15").channels[0].stages[0].tube.pentode);
    // Without a plate load the tube's own load per pair is divided over the pairs.
    EXPECT_EQ (modelWithId (models, "nq-tight-modern-100").powerAmp.powerStage.plateLoadOhms, 2500.0 / 2.0);
}

// Checks limits instead of exact figures, so it also covers stage values that no other test names.
// A record with a new value passes as long as the value is in range and its network still carries
// signal.
TEST (BuiltInAmps, StageValuesStayInsideTheBuilderRangesAndNetworksSolve)
{
    // The loop keeps the returned list alive until it ends, so the references inside it stay
    // valid.
    for (const auto& m : AmpModel::loadBundled())
    {
        SCOPED_TRACE (m.id);
        for (const auto& channel : m.channels)
        {
            for (const auto& stage : channel.stages)
            {
                const auto& d = stage.design;
                EXPECT_TRUE (d.supplyVolts >= 100 && d.supplyVolts <= 500) << d.supplyVolts;
                EXPECT_TRUE (d.plateResistorOhms >= 10e3 && d.plateResistorOhms <= 1e6);
                EXPECT_TRUE (d.cathodeResistorOhms >= 100 && d.cathodeResistorOhms <= 100e3);
                EXPECT_TRUE (d.couplingHz >= 1 && d.couplingHz <= 500);
                EXPECT_TRUE (d.gridStopperOhms >= 0 && d.gridStopperOhms <= 1e6);
                EXPECT_TRUE (d.sourceOhms >= 0 && d.sourceOhms <= 500e3);
                EXPECT_TRUE (d.biasShiftAmount >= 0 && d.biasShiftAmount <= 1);
                // Zero is accepted apart from the range, so 0 and 120 pass while 5 fails.
                EXPECT_TRUE (d.cathodeBypassHz == 0 || (d.cathodeBypassHz >= 10 && d.cathodeBypassHz <= 5000));
                // The same pattern: either exactly 0, or 5 to 150 volts. The studio clean amp's
                // second stage has 60.
                EXPECT_TRUE (d.followerHeadroomVolts == 0 ||
                             (d.followerHeadroomVolts >= 5 && d.followerHeadroomVolts <= 150));
            }
            // A channel without its own network is done at this point; its stages have already
            // been checked.
            if (!channel.toneNetwork)
                continue;
            // Every position of the controls leaves a network that passes signal at 1 kHz.
            for (float position : { 0.0f, 0.5f, 1.0f })
            {
                // A new network for each position, so no result depends on the position tried
                // before. It gets its elements in prepare, which is why that comes before
                // setControls.
                nq::dsp::filters::PassiveNetwork network;
                network.prepare (48000.0, *channel.toneNetwork);
                // All controls share one position, which gives three solves per channel: both ends
                // and the middle.
                const float controls[] = { position, position, position, position };
                network.setControls (controls);
                const auto db = network.analogMagnitudeDb (1000.0);
                // A network that cannot be solved may give infinity or NaN, which isfinite
                // rejects. The floor of -120 dB, a millionth of the amplitude, rejects one that is
                // finite but passes practically nothing.
                EXPECT_TRUE (std::isfinite (db) && db > -120.0) << channel.name << " at " << position << ": " << db;
            }
        }
    }
}

// Translated text is fixed at the moment a record is read, so a cached list would keep the old
// language. The test counts how often the cache calls its reader while the language goes from none
// to German and back.
TEST (BuiltInAmps, RecordsAreReadAgainAfterTheLanguageChanges)
{
    int reads = 0;
    // Captures the counter by reference, so each real read shows. The translation happens inside
    // the reader, which makes the returned text depend on the language in force at that time.
    auto reader = [&reads]
    {
        ++reads;
        return std::vector<juce::String> { juce::translate ("Channel 1") };
    };
    auto load = [&] { return nq::ampsim::cachedBundledContent<juce::String> (reader); };

    // With no mappings, translate returns its text unchanged, so the test starts from a known
    // language.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (load(), std::vector<juce::String> { "Channel 1" });
    EXPECT_EQ (load(), std::vector<juce::String> { "Channel 1" });
    // The second load was answered from the cache.
    EXPECT_EQ (reads, 1) << "one read per language";

    // JUCE takes ownership of the mappings, so the bare new is not leaked; the object is deleted
    // when other mappings replace it. The text is a language line followed by one pair, and false
    // keeps the match case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: German\n\"Channel 1\" = \"Kanal 1\"\n", false));
    EXPECT_EQ (load(), std::vector<juce::String> { "Kanal 1" });
    EXPECT_EQ (reads, 2);
    // Also removes the German mappings for the tests that run afterwards in the same process.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (load(), std::vector<juce::String> { "Channel 1" });
    // Three and not two: returning to the first language reads again, so its earlier result was
    // not kept.
    EXPECT_EQ (reads, 3);

    // The built-in list itself survives the round trip unchanged.
    EXPECT_EQ (AmpModel::loadBundled().size(), std::size (builtInRows));
}
