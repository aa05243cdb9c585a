/*
 * Checks the lookup of preamp and power tubes by name and the values a model has before anything
 * is set. The lookups take lower-case spellings and equivalent type names, and the first entry of
 * the power tube table is also the default tube of a new model.
 */
#include "nq/ampsim/amp/AmpModel.h"

#include <gtest/gtest.h>

using nq::ampsim::AmpModel;

TEST (AmpModel, PreampTubesByName)
{
    struct Case
    {
        const char* name;
        double mu;
        bool pentode;
    };
    // Pairs such as 12ay7 and 6072 or ef86 and 6267 are two names of one tube and must give the
    // same figures.
    for (const auto& c : { Case { "12ay7", 44.0, false }, Case { "6072", 44.0, false }, Case { "ECC81", 60.0, false },
                           Case { "12au7", 21.5, false }, Case { "ef86", 38.0, true }, Case { "6267", 38.0, true },
                           Case { "12AX7", 100.0, false }, Case { "7025", 100.0, false }, Case { "", 100.0, false } })
    {
        const auto tube = AmpModel::tubeForName (c.name);
        EXPECT_EQ (tube.mu, c.mu) << c.name;
        EXPECT_EQ (tube.pentode, c.pentode) << c.name;
    }
    EXPECT_EQ (AmpModel::tubeForName ("EF86").kg2, 4044.0);
    EXPECT_EQ (AmpModel::tubeForName ("ECC83"), AmpModel::twelveAX7());
}

TEST (AmpModel, PowerTubesByName)
{
    ASSERT_EQ (AmpModel::powerTubes().size(), 6u);
    EXPECT_EQ (AmpModel::powerTubes().front().name, "6L6GC");
    // Comparing addresses shows that the lookup returns the table's own entry, not a copy; 5881
    // leads to the first one, the 6L6GC.
    EXPECT_EQ (&AmpModel::powerTubeForName ("5881"), &AmpModel::powerTubes()[0]);
    EXPECT_EQ (AmpModel::powerTubeForName ("el84").name, "EL84");
    EXPECT_EQ (AmpModel::powerTubeForName ("kt66").kg1Override, 1574.0);
    EXPECT_EQ (AmpModel::powerTubeForName ("6550").name, "6L6GC");
    EXPECT_FALSE (AmpModel::powerTubeForName ("6V6").curvesMeasured);
}

TEST (AmpModel, DefaultsOfANewModel)
{
    const AmpModel model;
    // The default power tube is tied to the first table entry, so putting another tube first means
    // changing this default with it.
    EXPECT_EQ (model.powerAmp.powerStage.tube, AmpModel::powerTubes().front().parameters);
    EXPECT_EQ (model.powerAmp.powerStage.tubesPerSide, 2);
    EXPECT_EQ (model.powerAmp.inverterTube, AmpModel::twelveAX7());
    EXPECT_EQ (model.powerAmp.phaseInverter.tailResistorOhms, 47000.0);
    EXPECT_EQ (model.inverterInputNetwork.shuntOhms, 1e6);
    EXPECT_TRUE (model.controls.master);
    EXPECT_FALSE (model.controls.resonance);
    EXPECT_EQ (model.gainPotOhms, 1e6);

    const AmpModel::Channel channel;
    EXPECT_EQ (channel.toneStack, nq::dsp::filters::ToneStackComponents::tweed());
    EXPECT_EQ (channel.secondGainAfterStage, -1);
    EXPECT_FALSE (channel.toneNetwork.has_value());
    EXPECT_EQ (AmpModel::Stage {}.network.shuntOhms, 1e6);

    AmpModel copy = model;
    // One added channel must be enough to make two models unequal.
    copy.channels.push_back (channel);
    EXPECT_NE (copy, model);
}
