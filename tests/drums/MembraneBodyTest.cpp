/*
 * Checks membrane drums that play a recorded body, a set of modes with hits that excite them, in
 * place of the plain model. BodyContent writes four body files into a scratch folder and points
 * the environment variable at it, so each test creates it before any drum or kit. The tests then
 * compare settings with a reference: some changes only shape the body, others morph it or switch
 * to another one. The last part checks that close microphones undo the recording's own microphone
 * for bodies but still colour models.
 */
#include "BodyFixtures.h"
#include "SampleFixtures.h"

#include "nq/drums/engine/DrumKit.h"
#include "nq/drums/model/MembraneDrum.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;

// Makes 24 modes from 180 Hz up, each 1.13 times the one before, ending near 3 kHz. The single
// zone lists the notes of kick, snare and toms, so the same text serves every drum here. Without
// the second signal an empty var takes its place.
juce::String drumBody (const char* source, bool withSecond)
{
    std::vector<double> frequencies;
    for (int m = 0; m < 24; ++m)
        frequencies.push_back (180.0 * std::pow (1.13, m));
    std::vector<juce::var> hits;
    for (double power : { 0.1, 0.5, 1.0 })
    {
        // Amplitude is the square root of power, so the hits at 0.1, 0.5 and 1 are excited with
        // about 0.32, 0.71 and 1.
        const double a = std::sqrt (power);
        hits.push_back (hitOf (power, excitation (24, 0.05 * a, a, 0.02 * a, 0.01 * a, 0.01),
                               excitation (24, 0.02 * a, 0.4 * a),
                               withSecond ? excitation (24, 0.03 * a, 0.6 * a) : juce::var(), a));
    }
    return textOf (
        bodyOf (modesOf (frequencies, 6.0, 40.0), { zoneOf ({ 36, 38, 40, 41, 43, 45, 47, 48, 50 }, hits) }, source));
}

/** A content folder with bodies for the snare, tom 1 and both kick bodies, set as KETTAVO_CONTENT. */
struct BodyContent
{
    // The members are set up before this body runs, in the order of their declaration, so the
    // folder already exists and the variable already points to it when the files are written.
    BodyContent()
    {
        const auto bodies = root.get().getChildFile ("bodies");
        bodies.createDirectory();
        bodies.getChildFile ("body_snare.json").replaceWithText (drumBody ("Snare body", true));
        bodies.getChildFile ("body_tom1.json").replaceWithText (drumBody ("Tom body", false));
        bodies.getChildFile ("body_kick.json").replaceWithText (drumBody ("Kick body", true));
        bodies.getChildFile ("body_kick_mirvale.json").replaceWithText (drumBody ("Second kick body", true));
    }
    // Must stay ahead of variable, whose initialiser asks root for its path. Destruction runs the
    // other way, so the variable goes before the folder.
    ScratchFolder root;
    ScopedEnvironment variable { "KETTAVO_CONTENT", root.get().getFullPathName().toStdString() };
};

// The buffers start at zero and hold 512 samples, the most that one render may write.
struct Output
{
    std::vector<float> close = std::vector<float> (512), second = std::vector<float> (512),
                       far = std::vector<float> (512);
    // The pointers refer to this object's vectors, so they are good only as long as it lives.
    PieceBuffers buffers() { return { close.data(), second.data(), far.data(), nullptr, nullptr, nullptr }; }
    // Looks at the close signal only; silence gives 0.
    double peak() const
    {
        double p = 0.0;
        for (float x : close)
            p = std::max (p, static_cast<double> (std::abs (x)));
        return p;
    }
};

TEST (MembraneBody, StrokesPlayTheBodyAndMorphOnlyForShapingSettings)
{
    BodyContent content;
    MembraneDrum snare (Family::snare, 0);
    ASSERT_TRUE (snare.hasBody());
    snare.prepare (48000.0);
    PieceSettings settings;
    snare.setReference (settings);
    snare.configure (settings);
    EXPECT_EQ (snare.bodySource(), "Snare body");
    EXPECT_FLOAT_EQ (snare.getBasePosition(), 0.12f);
    EXPECT_FLOAT_EQ (snare.getSlotPosition (0), 0.45f);
    EXPECT_FLOAT_EQ (snare.getSlotPosition (1), 0.82f);
    // A slot that has no position reads -1: the snare uses two slots, the tom below just one.
    EXPECT_FLOAT_EQ (snare.getSlotPosition (2), -1.0f);

    // Taken as a starting value because the first configure may already have morphed; only the
    // changes after it count.
    const int morphs = snare.getMorphCount();
    settings.tune = 2.0f;
    snare.configure (settings);
    EXPECT_EQ (snare.getMorphCount(), morphs) << "tune reaches the body as shaping";
    EXPECT_NEAR (snare.playingBody().getPitchFactor(), std::exp2 (2.0f / 12.0f), 1e-6f);
    settings.strike = 0.6f;
    snare.configure (settings);
    EXPECT_EQ (snare.getMorphCount(), morphs + 1);

    settings.muffling = -0.5f;
    settings.decay = 0.8f;
    snare.configure (settings);
    // Muffling -0.5 lengthens the sustain by 1.25 and the decay setting multiplies it by 0.8, so
    // the two cancel to 1.
    EXPECT_FLOAT_EQ (snare.playingBody().getSustainFactor(), 1.25f * 0.8f);

    Strike stroke;
    stroke.level = 0.8f;
    stroke.note = 38;
    stroke.position = 0.45f;
    Output out;
    {
        nq::test::AllocationCounter counter;
        snare.strike (stroke);
        snare.render (out.buffers(), 512);
        // Moves the strike point while the stroke still rings, so the morph and the render after
        // it fall under the allocation count.
        settings.strike = 0.3f;
        snare.configure (settings);
        snare.render (out.buffers(), 512);
        EXPECT_EQ (counter.count(), 0u) << "strokes, renders and the morph allocate nothing";
    }
    EXPECT_TRUE (snare.isActive());
    EXPECT_GT (out.peak(), 0.0);
    for (float x : out.second)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_TRUE (snare.playingBody().usesSecondMic());
    snare.reset();
    EXPECT_FALSE (snare.playingBody().isActive());
}

TEST (MembraneBody, TomsColourTheirPositionsAndMufflingDamps)
{
    BodyContent content;
    MembraneDrum tom (Family::tom, 0);
    ASSERT_TRUE (tom.hasBody());
    tom.prepare (48000.0);
    PieceSettings settings;
    tom.setReference (settings);
    tom.configure (settings);
    EXPECT_FLOAT_EQ (tom.getBasePosition(), 0.15f);
    EXPECT_FLOAT_EQ (tom.getSlotPosition (0), 0.75f);
    EXPECT_FLOAT_EQ (tom.getSlotPosition (1), -1.0f);
    // Taking the decay rate before muffling makes the check independent of the damping that the
    // body file gives this mode.
    const double open = tom.playingBody().mainDecayOf (3);
    settings.muffling = 0.5f;
    tom.configure (settings);
    EXPECT_NEAR (tom.playingBody().mainDecayOf (3) - open, 10.0, 1e-3)
        << "muffling 0.5 on a tom damps by 10 per second";

    MembraneDrum other (Family::tom, 1);
    EXPECT_FALSE (other.hasBody()) << "tom 2 has no body file here";
}

TEST (MembraneBody, KickModelsOneAndFourPlayTheSecondBody)
{
    BodyContent content;
    MembraneDrum kick (Family::kick, 0);
    kick.prepare (48000.0);
    PieceSettings settings;
    kick.setReference (settings);
    // Model 3 is included to show that the second body belongs to certain models and is not simply
    // used for every model above 0.
    for (const auto& [model, variant, source] :
         { std::tuple { 0, 0, "Kick body" }, std::tuple { 1, 1, "Second kick body" }, std::tuple { 3, 0, "Kick body" },
           std::tuple { 4, 1, "Second kick body" } })
    {
        settings.model = model;
        kick.configure (settings);
        EXPECT_EQ (kick.bodyVariant(), variant) << model;
        EXPECT_EQ (kick.bodySource(), source) << model;
    }
    // Returns to the first body after the switches, so the stroke also checks that a drum which
    // changed bodies still sounds.
    settings.model = 0;
    kick.configure (settings);
    Strike stroke;
    stroke.level = 1.0f;
    stroke.note = 36;
    kick.strike (stroke);
    Output out;
    kick.render (out.buffers(), 512);
    EXPECT_GT (out.peak(), 0.0);
    EXPECT_EQ (kick.playingBody().getLastRamp(), 38u) << "the kick's own onset time";
}

TEST (MembraneBody, TheKitReportsBodiesAndPlaysThem)
{
    BodyContent content;
    DrumKit kit;
    EXPECT_TRUE (kit.hasBodyFor (Piece::snare));
    EXPECT_TRUE (kit.hasBodyFor (Piece::tom1));
    EXPECT_FALSE (kit.hasBodyFor (Piece::tom2));
    EXPECT_FALSE (kit.hasBodyFor (Piece::ride));
    EXPECT_EQ (kit.bodySource (Piece::snare), "Snare body");
    // A piece without a body reports an empty source.
    EXPECT_EQ (kit.bodySource (Piece::perc), "");
}
} // namespace

namespace
{
// Compares exactly: a section counts as switched off only if it was set to pass the signal
// through, not if its filter merely comes close.
bool isIdentity (const nq::dsp::filters::BiquadCoefficients<float>& c)
{
    return c.b0 == 1.0f && c.b1 == 0.0f && c.b2 == 0.0f && c.a1 == 0.0f && c.a2 == 0.0f;
}

bool isTransparent (const CloseMic& mic)
{
    for (int s = 0; s < 7; ++s)
        if (!isIdentity (mic.section (s)))
            return false;
    return mic.getGain() == 1.0f;
}

TEST (MembraneBody, CloseMicrophonesOfBodiesCompensateTheRecordingMicrophone)
{
    BodyContent content;
    DrumKit kit;
    kit.prepare (48000.0, 256);
    KitSettings settings;
    // Gives every channel the same microphone at the same distance as its reference, so any
    // colouring that remains comes from whether a body or a model plays there.
    for (int c = 0; c < closeChannelCount; ++c)
    {
        const auto i = static_cast<std::size_t> (c);
        settings.closeMicTypes[i] = settings.referenceMicTypes[i] = 2;
        settings.mics.closeDistances[i] = settings.referenceMicDistances[i] = 0.1;
    }
    kit.setSettings (settings);
    // The recording's own microphone at its own distance adds nothing; a model still gets the colouring.
    for (const auto channel :
         { Channel::snareTop, Channel::snareBottom, Channel::tom1, Channel::kickIn, Channel::kickOut })
        EXPECT_TRUE (isTransparent (kit.getCloseMic (static_cast<int> (channel)))) << static_cast<int> (channel);
    // No body files exist for these pieces, so their models need the microphone's colouring.
    for (const auto channel : { Channel::tom2, Channel::hihat, Channel::perc })
        EXPECT_FALSE (isTransparent (kit.getCloseMic (static_cast<int> (channel)))) << static_cast<int> (channel);

    // Another microphone on a body: the recording's presence is taken out (sections 5), the new one's put in.
    settings.closeMicTypes[static_cast<std::size_t> (Channel::snareTop)] = 4;
    kit.setSettings (settings);
    const CloseMic& snare = kit.getCloseMic (static_cast<int> (Channel::snareTop));
    EXPECT_FALSE (isIdentity (snare.section (2)));
    EXPECT_FALSE (isIdentity (snare.section (5)));
    // The second tom is the counterpart: as a model it gets the presence of its microphone in
    // section 2, but has no recording microphone to take out, so section 5 stays idle.
    EXPECT_FALSE (isIdentity (kit.getCloseMic (static_cast<int> (Channel::tom2)).section (2)));
    EXPECT_TRUE (isIdentity (kit.getCloseMic (static_cast<int> (Channel::tom2)).section (5)));
}
} // namespace
