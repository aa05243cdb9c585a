/*
 * Plays cymbals from body files that the tests write themselves. CymbalContent puts the files in a
 * scratch folder and names it in the environment, so it has to exist before the Cymbal is made.
 * Each cymbal is then prepared, given its reference settings and configured; what follows depends
 * on how the current settings differ from that reference. The tests look at the rendered
 * microphones, the pitch factor and the decay of a single mode.
 */
#include "BodyFixtures.h"
#include "SampleFixtures.h"

#include "nq/drums/model/Cymbal.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;

// The body has 32 modes, each 1.15 times the one before, from 320 Hz to about 24.4 kHz, and a
// single zone that answers to all the given notes.
juce::String cymbalBody (const std::vector<double>& notes)
{
    std::vector<double> frequencies;
    for (int m = 0; m < 32; ++m)
        frequencies.push_back (320.0 * std::pow (1.15, m));
    std::vector<juce::var> hits;
    for (double power : { 0.2, 1.0 })
    {
        // Levels follow the square root of the power: 0.2 gives about 0.447, hence a close
        // amplitude near 0.018. Early amplitude and bloom scale along, while the rise stays at
        // 0.01. No second microphone is passed.
        const double a = std::sqrt (power);
        hits.push_back (hitOf (power, excitation (32, 0.04 * a, a, 0.01 * a, 0.01 * a, 0.01),
                               excitation (32, 0.02 * a, 0.5 * a), {}, a));
    }
    return textOf (bodyOf (modesOf (frequencies, 1.5, 8.0), { zoneOf (notes, hits, "cymbal", "bow") }, "Cymbal body"));
}

/** A content folder with bodies for the hi-hat and the ride, set as KETTAVO_CONTENT. */
struct CymbalContent
{
    CymbalContent()
    {
        const auto bodies = root.get().getChildFile ("bodies");
        bodies.createDirectory();
        bodies.getChildFile ("body_hihat.json").replaceWithText (cymbalBody ({ 22, 23, 24, 25, 26, 42, 44, 46 }));
        bodies.getChildFile ("body_ride.json").replaceWithText (cymbalBody ({ 51, 53, 59 }));
    }
    // The folder must be declared before the variable, whose initialiser reads its path. Both
    // exist by the time the constructor body writes the files, and the variable is destroyed
    // before the folder.
    ScratchFolder root;
    ScopedEnvironment variable { "KETTAVO_CONTENT", root.get().getFullPathName().toStdString() };
};

struct Output
{
    std::vector<float> close = std::vector<float> (512), second = std::vector<float> (512),
                       far = std::vector<float> (512);
    // The pointers lead into this object's vectors, so it must outlive the render that uses them.
    // The last three outputs are null.
    PieceBuffers buffers() { return { close.data(), second.data(), far.data(), nullptr, nullptr, nullptr }; }
    static double peakOf (const std::vector<float>& samples)
    {
        double p = 0.0;
        // A NaN would vanish here, since std::max keeps p when the comparison is false. Counting
        // each non-finite sample as 1e9 makes it break the upper bound and the checks for silence.
        for (float x : samples)
            p = std::max (p, std::isfinite (x) ? static_cast<double> (std::abs (x)) : 1.0e9);
        return p;
    }
};

TEST (CymbalBody, StrokesPlayTheBodyIntoCloseAndFarOnly)
{
    CymbalContent content;
    Cymbal ride (Piece::ride, Family::cymbal);
    ASSERT_TRUE (ride.hasBody());
    ride.prepare (48000.0);
    PieceSettings settings;
    ride.setReference (settings);
    ride.configure (settings);
    EXPECT_FLOAT_EQ (ride.getBody().getNoteLevel (51), 1.0f);

    Strike stroke;
    stroke.level = 0.9f;
    stroke.speed = 4.0;
    stroke.note = 51;
    Output out;
    {
        // The output buffers are made before the counter starts, as their vectors allocate. The
        // stick changes between the two renders so that the morph runs while the body rings.
        nq::test::AllocationCounter counter;
        ride.strike (stroke);
        ride.render (out.buffers(), 512);
        settings.stick = 2;
        ride.configure (settings);
        ride.render (out.buffers(), 512);
        EXPECT_EQ (counter.count(), 0u) << "strokes, renders and the body morph allocate nothing";
    }
    EXPECT_TRUE (ride.isActive());
    EXPECT_TRUE (ride.getBody().isActive());
    EXPECT_GT (Output::peakOf (out.close), 1e-4);
    EXPECT_LT (Output::peakOf (out.close), 100.0);
    EXPECT_GT (Output::peakOf (out.far), 1e-5);
    EXPECT_EQ (Output::peakOf (out.second), 0.0) << "a cymbal has no second microphone";

    ride.reset();
    EXPECT_FALSE (ride.getBody().isActive());
    Output silent;
    ride.render (silent.buffers(), 512);
    EXPECT_EQ (Output::peakOf (silent.close), 0.0);
}

TEST (CymbalBody, TuneAndModelShapeThePitchOfTheBody)
{
    CymbalContent content;
    Cymbal ride (Piece::ride, Family::cymbal);
    ride.prepare (48000.0);
    PieceSettings reference;
    ride.setReference (reference);
    ride.configure (reference);
    EXPECT_NEAR (ride.getBody().getPitchFactor(), 1.0f, 1e-6f);

    PieceSettings settings = reference;
    // Two semitones up are 2 to the power 2/12, a factor of about 1.122.
    settings.tune = 2.0f;
    ride.configure (settings);
    EXPECT_NEAR (ride.getBody().getPitchFactor(), std::exp2 (2.0f / 12.0f), 1e-6f);

    // Another ride scales the pitch by thickness over the squared radius, within 0.6 to 1.7.
    settings.tune = 0.0f;
    // Tune is back at 0, so the model alone moves the pitch.
    settings.model = 1;
    const auto ref = ride.buildFor (reference);
    const auto cur = ride.buildFor (settings);
    ASSERT_NE (cur.radius, ref.radius);
    ride.configure (settings);
    // A plate 1.2 times as thick with a radius 1.1 times as large gives 1.2 / 1.21, about 0.99.
    // One twice as thick at the same radius would give 2 and is held at 1.7.
    const double expected =
        std::clamp ((cur.thickness / ref.thickness) * std::pow (ref.radius / cur.radius, 2.0), 0.6, 1.7);
    EXPECT_NEAR (ride.getBody().getPitchFactor(), expected, 1e-5);
}

TEST (CymbalBody, HiHatClosednessAndChokeDampTheBody)
{
    CymbalContent content;
    Cymbal hihat (Piece::hihat, Family::hihat);
    ASSERT_TRUE (hihat.hasBody());
    hihat.prepare (48000.0);
    PieceSettings settings;
    hihat.setReference (settings);
    hihat.configure (settings);
    // Both notes belong to the same zone, yet their levels differ: the level goes by the note.
    EXPECT_FLOAT_EQ (hihat.getBody().getNoteLevel (42), 0.56f);
    EXPECT_FLOAT_EQ (hihat.getBody().getNoteLevel (22), 0.79f);

    const std::size_t mode = 4;
    // The pedal is set before the stroke. Nothing is rendered between stroke and reading, so the
    // value is the decay the stroke itself has set.
    const auto decayAfter = [&] (Articulation articulation, int note, float openness, float pedal)
    {
        hihat.setPedal (pedal);
        Strike stroke;
        stroke.level = 0.7f;
        stroke.note = note;
        stroke.articulation = articulation;
        stroke.openness = openness;
        hihat.strike (stroke);
        return hihat.getBody().mainDecayOf (mode);
    };

    // A closed hit of a recording made closed adds no damping; the same closedness on an open recording does.
    const double closedOnClosed = decayAfter (Articulation::closedTip, 42, -1.0f, 0.0f);
    const double closedOnOpen = decayAfter (Articulation::closedTip, 46, -1.0f, 0.0f);
    const double openOnOpen = decayAfter (Articulation::open, 46, 1.0f, 0.0f);
    // A closed stroke on note 46 adds 16.2 times the mode's extra weight to the decay of the open
    // one.
    EXPECT_NEAR (closedOnOpen - openOnOpen, 20.0 * 0.81 * hihat.getBody().getExtraWeight (mode), 1e-3);
    EXPECT_NEAR (closedOnClosed, openOnOpen, 1e-6);
    EXPECT_NEAR (hihat.getEffectiveClosedness(), 0.0f, 1e-6f);

    hihat.choke();
    // The choke is measured against the open stroke, which therefore has to be the last one played
    // above. After a closed stroke the difference would hold its damping too.
    EXPECT_NEAR (hihat.getBody().mainDecayOf (mode) - openOnOpen, 30.0 * hihat.getBody().getExtraWeight (mode), 1e-3);
}
} // namespace
