/*
 * Checks the corrections laid over the modelled pieces of the kit: gains, far and room factors, a
 * shelf for the far signal, filter cascades for drum bodies and a match for the two kick
 * microphones. The first cases take them straight from calibrationFor and kickMatchFor and judge
 * filters by their frequency response. The later ones write body files to a scratch folder, make a
 * DrumKit that finds them there, and compare its state and sound with the same signals rebuilt by
 * hand. The content has to exist before the kit is constructed, and the kit is prepared before it
 * gets settings and notes.
 */
#include "BodyFixtures.h"
#include "SampleFixtures.h"

#include "nq/drums/engine/DrumKit.h"
#include "nq/drums/engine/KitCalibration.h"
#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/model/MembraneDrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;
using Coefficients = nq::dsp::filters::BiquadCoefficients<float>;

constexpr double rate = 48000.0;

/** The level in dB a section passes at a frequency. */
double responseDb (const Coefficients& c, double hz, double sampleRate = rate)
{
    // This z is the delay of one sample, e^(-jw), so the coefficients multiply its rising powers
    // directly and the denominator starts with 1. At 12 kHz and a rate of 48 kHz it is -j.
    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / sampleRate);
    const auto h = (static_cast<double> (c.b0) + static_cast<double> (c.b1) * z + static_cast<double> (c.b2) * z * z) /
                   (1.0 + static_cast<double> (c.a1) * z + static_cast<double> (c.a2) * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

// Sections in series multiply their responses, so their levels in dB add up: -7 dB and 0 dB make
// -7 dB.
template <std::size_t N>
double chainDb (const SectionChain<N>& chain, double hz, double sampleRate = rate)
{
    double db = 0.0;
    for (std::size_t i = 0; i < N; ++i)
        db += responseDb (chain.getCoefficients (i), hz, sampleRate);
    return db;
}

// Neutral means exactly the default coefficients; a section that is merely almost flat does not
// count.
bool isNeutral (const Coefficients& c) { return c == Coefficients {}; }

template <std::size_t N>
bool isNeutral (const SectionChain<N>& chain)
{
    for (std::size_t i = 0; i < N; ++i)
        if (!isNeutral (chain.getCoefficients (i)))
            return false;
    return true;
}

// Turns dB into an amplitude factor: -12 dB gives 10^-0.6, about 0.251.
float fromDb (double db) { return static_cast<float> (std::pow (10.0, db / 20.0)); }

TEST (KitCalibration, PiecesWithABodyGetTheirLevelsAndFarShelf)
{
    // The gain is given as a power of ten, so an exponent of 0.05 is 20 * 0.05 = 1 dB and -0.8 is
    // -16 dB. shelfDb is the level the shelf gives to the lows, and shelfHz its corner.
    struct Row
    {
        Piece piece;
        double gainExponent;
        float far, room;
        double shelfDb, shelfHz; // 0 Hz: no shelf
    };
    // The far factor of toms 1 and 2 is negative: its size is 10^0.285, or 5.7 dB, and the sign
    // turns the polarity over, which fromDb cannot express. Their room factor stays positive.
    const Row rows[] {
        { Piece::kick, 0.0, fromDb (-4.5), fromDb (-5.1), -14.0, 150.0 },
        { Piece::snare, 0.05, fromDb (3.0), fromDb (-14.5), -7.0, 120.0 },
        { Piece::tom1, 0.075, -1.9275249f, 0.19275248f, -6.0, 300.0 },
        { Piece::tom2, 0.075, -1.9275249f, 0.19275248f, -6.0, 300.0 },
        { Piece::tom3, 0.285, fromDb (-4.4), fromDb (-7.0), -8.0, 200.0 },
        { Piece::tom4, 0.075, fromDb (-3.9), fromDb (-6.8), -8.0, 200.0 },
        { Piece::hihat, 0.0, 1.0f, fromDb (-12.0), 0.0, 0.0 },
        { Piece::crash1, -0.295, fromDb (1.4), fromDb (-10.5), 0.0, 0.0 },
        { Piece::crash2, -0.475, fromDb (-0.4), fromDb (-12.3), 0.0, 0.0 },
        { Piece::fx, -0.8, 1.0f, fromDb (-9.0), 0.0, 0.0 },
        { Piece::ride, -0.575, fromDb (-1.0), fromDb (-12.0), 0.0, 0.0 },
        { Piece::perc, -0.25, 1.0f, fromDb (-8.0), 0.0, 0.0 },
    };
    for (const auto& row : rows)
    {
        const auto name = pieceInfo (row.piece).id;
        const auto calibration = calibrationFor (row.piece, true, rate);
        EXPECT_FLOAT_EQ (calibration.gain, static_cast<float> (std::pow (10.0, row.gainExponent))) << name;
        EXPECT_FLOAT_EQ (calibration.farFactor, row.far) << name;
        EXPECT_FLOAT_EQ (calibration.roomFactor, row.room) << name;
        const auto& shelf = calibration.farFilter.getCoefficients (0);
        if (row.shelfHz == 0.0)
        {
            EXPECT_TRUE (isNeutral (shelf)) << name;
            continue;
        }
        // Three points pin the shelf down. For the kick they are -14 dB at 1 Hz, -7 dB at the 150
        // Hz corner and 0 dB at 12 kHz, far above the highest corner of 300 Hz.
        EXPECT_NEAR (responseDb (shelf, 1.0), row.shelfDb, 0.01) << name << " below the shelf";
        EXPECT_NEAR (responseDb (shelf, row.shelfHz), 0.5 * row.shelfDb, 0.01) << name << " half way at the corner";
        EXPECT_NEAR (responseDb (shelf, 12000.0), 0.0, 0.05) << name << " highs untouched";
    }
}

TEST (KitCalibration, WithoutABodyOnlyThePercussionAndTheSampledFarFactorsAreSet)
{
    for (const Piece piece : allPieces)
    {
        const auto name = pieceInfo (piece).id;
        const auto calibration = calibrationFor (piece, false, rate);
        EXPECT_FALSE (calibration.cascadesOn) << name;
        EXPECT_TRUE (isNeutral (calibration.farFilter.getCoefficients (0))) << name;
        EXPECT_FLOAT_EQ (calibration.farFactor, 1.0f) << name;
        // The percussion has the same gain and room factor here as with a body, so it leaves the
        // loop before the checks for 1.
        if (piece == Piece::perc)
        {
            EXPECT_FLOAT_EQ (calibration.gain, static_cast<float> (std::pow (10.0, -0.25)));
            EXPECT_FLOAT_EQ (calibration.roomFactor, fromDb (-8.0));
            continue;
        }
        EXPECT_FLOAT_EQ (calibration.gain, 1.0f) << name;
        EXPECT_FLOAT_EQ (calibration.roomFactor, 1.0f) << name;
    }
    // In dB these are 4.5 for hi-hat and ride, 2 for crash 1, 1.5 for crash 2 and 0 for the last
    // two. The loop below shows that a body makes no difference to them.
    const std::pair<Piece, float> sampled[] { { Piece::hihat, 1.678804f },   { Piece::ride, 1.678804f },
                                              { Piece::crash1, 1.2589254f }, { Piece::crash2, 1.1885022f },
                                              { Piece::fx, 1.0f },           { Piece::snare, 1.0f } };
    for (const auto& [piece, factor] : sampled)
        for (const bool body : { false, true })
            EXPECT_FLOAT_EQ (calibrationFor (piece, body, rate).sampledFarFactor, factor) << pieceInfo (piece).id;
}

TEST (KitCalibration, DrumBodiesShapeCloseSecondAndFarAlikeAndCymbalsNot)
{
    struct Point
    {
        double hz, db;
    };
    struct Row
    {
        Piece piece;
        std::vector<Point> points; // the cascade's response the sections give there
    };
    // Where two sections meet, the other's small share at that frequency is allowed for in the tolerance.
    const Row rows[] {
        { Piece::snare, { { 700.0, -6.0 }, { 23990.0, 5.0 }, { 20.0, 0.0 } } },
        { Piece::tom1, { { 1200.0, -7.0 }, { 20.0, 0.0 } } },
        { Piece::tom2, { { 1050.0, -7.0 }, { 20.0, 0.0 } } },
        { Piece::tom3, { { 700.0, -8.0 }, { 20.0, 0.0 } } },
        { Piece::tom4, { { 80.0, 6.0 }, { 23990.0, 8.0 } } },
    };
    for (const auto& row : rows)
    {
        const auto name = pieceInfo (row.piece).id;
        const auto calibration = calibrationFor (row.piece, true, rate);
        ASSERT_TRUE (calibration.cascadesOn) << name;
        for (const auto& point : row.points)
            for (const auto& cascade : calibration.cascades)
                EXPECT_NEAR (chainDb (cascade, point.hz), point.db, 0.25) << name << " at " << point.hz;
        // The tolerance above would let slightly different filters pass, so the coefficients are
        // compared exactly. Cascade 0 serves the close signal, 1 the second and 2 the far one.
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (calibration.cascades[0].getCoefficients (i), calibration.cascades[1].getCoefficients (i))
                << name;
            EXPECT_EQ (calibration.cascades[0].getCoefficients (i), calibration.cascades[2].getCoefficients (i))
                << name;
        }
        // These five drums use two sections at most; the third has to stay neutral.
        EXPECT_TRUE (isNeutral (calibration.cascades[0].getCoefficients (2))) << name;
    }
    // The other seven of the twelve pieces in the first table. Both the switch and the
    // coefficients are checked, so that running a cascade by mistake would still change nothing.
    for (const Piece piece :
         { Piece::kick, Piece::hihat, Piece::crash1, Piece::crash2, Piece::fx, Piece::ride, Piece::perc })
    {
        const auto calibration = calibrationFor (piece, true, rate);
        EXPECT_FALSE (calibration.cascadesOn) << pieceInfo (piece).id;
        for (const auto& cascade : calibration.cascades)
            EXPECT_TRUE (isNeutral (cascade)) << pieceInfo (piece).id;
    }
}

TEST (KitCalibration, SectionsAboveTheRateStayBelowNyquistAndStable)
{
    // At 11025 Hz the snare's 8 kHz shelf and the kick-in peak at 5.6 kHz would lie beyond Nyquist.
    constexpr double low = 11025.0;
    // Nyquist is 5512.5 Hz here, below both frequencies, so the design has to move them down to be
    // realisable.
    const auto snare = calibrationFor (Piece::snare, true, low);
    const auto kick = kickMatchFor (0, low);
    for (const auto& c : { snare.cascades[0].getCoefficients (1), kick.kickIn, kick.kickOut })
    {
        EXPECT_TRUE (std::isfinite (c.b0) && std::isfinite (c.a1) && std::isfinite (c.a2));
        // Both conditions are needed for 1 + a1 z^-1 + a2 z^-2 to be stable. With a2 = 0.5 and a1
        // = 1.6 the first holds, yet one pole lies near -1.17, and only the second, 1.6 < 1.5,
        // rejects it.
        EXPECT_LT (std::abs (c.a2), 1.0f) << "poles inside the unit circle";
        EXPECT_LT (std::abs (c.a1), 1.0f + c.a2);
    }
    // 0.45 * 11025 is about 4961 Hz; the peak keeps its full 9 dB there.
    EXPECT_NEAR (responseDb (kick.kickIn, 0.45 * low, low), 9.0, 0.01) << "the peak moved to 0.45 of the rate";
}

/** Measured bodies for the kick (both variants), the snare and the two small toms, set as KETTAVO_CONTENT. */
juce::String drumBody (const char* source, bool withSecond)
{
    // Sixteen modes, each 1.17 times as high as the one before, from 150 Hz up to about 1580 Hz.
    std::vector<double> frequencies;
    for (int m = 0; m < 16; ++m)
        frequencies.push_back (150.0 * std::pow (1.17, m));
    std::vector<juce::var> hits;
    for (double power : { 0.1, 1.0 })
    {
        // Amplitude is the square root of power, so the softer hit with power 0.1 is excited at
        // about 0.316 of the harder one.
        const double a = std::sqrt (power);
        hits.push_back (hitOf (power, excitation (16, 0.05 * a, a, 0.02 * a, 0.01 * a, 0.01),
                               excitation (16, 0.03 * a, 0.5 * a),
                               withSecond ? excitation (16, 0.03 * a, 0.6 * a) : juce::var(), a));
    }
    // One zone lists the notes of kick, snare and toms together, so the same text can serve as the
    // body file of whichever drum is wanted.
    return textOf (
        bodyOf (modesOf (frequencies, 6.0, 40.0), { zoneOf ({ 35, 36, 38, 40, 45, 47, 48, 50 }, hits) }, source));
}

// Puts body files into a folder of its own and points the content variable at it. It must be
// constructed before the DrumKit, which already knows its bodies before prepare, and it has to
// stay in scope while the kit is used.
struct MeasuredBodies
{
    explicit MeasuredBodies (bool withKick = true)
    {
        const auto bodies = root.get().getChildFile ("bodies");
        bodies.createDirectory();
        bodies.getChildFile ("body_snare.json").replaceWithText (drumBody ("Snare body", true));
        bodies.getChildFile ("body_tom1.json").replaceWithText (drumBody ("Tom body", false));
        bodies.getChildFile ("body_tom2.json").replaceWithText (drumBody ("Tom body", false));
        // Leaves out both kick variants together, so that switching the kick's model finds no body
        // either way.
        if (withKick)
        {
            bodies.getChildFile ("body_kick.json").replaceWithText (drumBody ("Kick body", true));
            bodies.getChildFile ("body_kick_mirvale.json").replaceWithText (drumBody ("Second kick body", true));
        }
    }
    ScratchFolder root;
    // Has to be declared after root, whose path it takes. Both members are ready before the
    // constructor body runs, and the variable is put back before root is destroyed.
    ScopedEnvironment variable { "KETTAVO_CONTENT", root.get().getFullPathName().toStdString() };
};

const Coefficients& channelFilter (const DrumKit& kit, Channel channel)
{
    return kit.getChannelFilter (static_cast<int> (channel));
}

TEST (KitCalibration, TheKitCalibratesItsBodiesAndMatchesTheFirstKickBody)
{
    MeasuredBodies content;
    DrumKit kit;
    // Asked before prepare: the bodies are found while the kit is constructed.
    ASSERT_TRUE (kit.hasBodyFor (Piece::kick));
    kit.prepare (rate, 256);
    EXPECT_FLOAT_EQ (kit.getCalibration (Piece::tom1).farFactor, -1.9275249f);
    EXPECT_TRUE (kit.getCalibration (Piece::snare).cascadesOn);
    // MeasuredBodies writes no file for tom 3, so this piece shows that the calibration is chosen
    // per piece and not for the whole kit.
    EXPECT_FALSE (kit.getCalibration (Piece::tom3).cascadesOn) << "no body for tom 3";
    EXPECT_FLOAT_EQ (kit.getCalibration (Piece::tom3).gain, 1.0f);
    EXPECT_FLOAT_EQ (kit.getCalibration (Piece::kick).roomFactor, fromDb (-5.1));

    KitSettings settings;
    kit.setSettings (settings);
    // Default settings select the first kick body, the one kickMatchFor (0, rate) belongs to.
    ASSERT_EQ (kit.getInstrument (Piece::kick).bodyVariant(), 0);
    EXPECT_NEAR (responseDb (channelFilter (kit, Channel::kickIn), 5600.0), 9.0, 0.01);
    EXPECT_NEAR (responseDb (channelFilter (kit, Channel::kickIn), 60.0), 0.0, 0.05);
    EXPECT_NEAR (responseDb (channelFilter (kit, Channel::kickOut), 900.0), 3.5, 0.01);
    EXPECT_NEAR (responseDb (channelFilter (kit, Channel::kickOut), 23990.0), 7.0, 0.05);
    EXPECT_NEAR (responseDb (channelFilter (kit, Channel::kickOut), 20.0), 0.0, 0.05);
    for (int c = 0; c < closeChannelCount; ++c)
    {
        // The match must touch the two kick channels alone; the other close channels keep neutral
        // filters.
        const bool kickChannel = c == static_cast<int> (Channel::kickIn) || c == static_cast<int> (Channel::kickOut);
        EXPECT_TRUE (kickChannel || isNeutral (kit.getChannelFilter (c))) << c;
    }

    // The second kick body was recorded otherwise: nothing to match; back on the first, matched again.
    settings.pieces[static_cast<std::size_t> (Piece::kick)].model = 1;
    kit.setSettings (settings);
    ASSERT_EQ (kit.getInstrument (Piece::kick).bodyVariant(), 1);
    EXPECT_TRUE (isNeutral (channelFilter (kit, Channel::kickIn)));
    EXPECT_TRUE (isNeutral (channelFilter (kit, Channel::kickOut)));
    settings.pieces[static_cast<std::size_t> (Piece::kick)].model = 0;
    kit.setSettings (settings);
    EXPECT_NEAR (responseDb (channelFilter (kit, Channel::kickIn), 5600.0), 9.0, 0.01);
}

TEST (KitCalibration, AKickWithoutABodyKeepsItsChannelsNeutral)
{
    MeasuredBodies content (false);
    DrumKit kit;
    ASSERT_FALSE (kit.hasBodyFor (Piece::kick));
    kit.prepare (rate, 256);
    KitSettings settings;
    // The way back to model 0 is included, because that is the step which brings the match back
    // when a body is there.
    for (const int model : { 0, 1, 0 })
    {
        settings.pieces[static_cast<std::size_t> (Piece::kick)].model = model;
        kit.setSettings (settings);
        EXPECT_TRUE (isNeutral (channelFilter (kit, Channel::kickIn))) << model;
        EXPECT_TRUE (isNeutral (channelFilter (kit, Channel::kickOut))) << model;
    }
    EXPECT_FLOAT_EQ (kit.getCalibration (Piece::kick).gain, 1.0f);
    EXPECT_FLOAT_EQ (kit.getCalibration (Piece::kick).farFactor, 1.0f);
}

/** The signals one stroke of a lone model gives, the kit's calibration not applied. */
struct LoneStroke
{
    LoneStroke (Piece piece, Family family, int tomIndex, int note, float velocity, const KitSettings& settings)
        : drum (family, tomIndex)
    {
        // The model is prepared first, then gets its reference and its settings, and only then the
        // stroke; a later change of settings would not belong to the sound compared.
        drum.prepare (rate);
        drum.setReference (settings.references[static_cast<std::size_t> (piece)]);
        drum.configure (settings.pieces[static_cast<std::size_t> (piece)]);
        // The note must lie in a zone, as the result is used directly; note 50, the one passed
        // here, does.
        const auto zone = zoneForNote (note);
        Strike strike;
        strike.level = velocity;
        strike.speed = stickSpeed (velocity, settings.velocityCurve);
        strike.articulation = zone->articulation;
        strike.position = zone->position;
        strike.openness = zone->openness;
        strike.note = zone->note;
        drum.strike (strike);
        // Only the close, second and far signals are wanted, so the other three outputs are null.
        // The length of 256 matches the vectors below.
        drum.render ({ close.data(), second.data(), far.data(), nullptr, nullptr, nullptr }, 256);
    }
    MembraneDrum drum;
    // Written with parentheses after the equals sign, since braces around 256 would make a single
    // element of that value. The vectors are filled before the constructor body renders into them,
    // although they are declared after it.
    std::vector<float> close = std::vector<float> (256), second = std::vector<float> (256),
                       far = std::vector<float> (256);
};

// The largest absolute value among the first n samples, and 0 when n is 0. The tolerances below
// are scaled by it.
double peakOf (const float* x, int n)
{
    double p = 0.0;
    for (int k = 0; k < n; ++k)
        p = std::max (p, static_cast<double> (std::abs (x[k])));
    return p;
}

TEST (KitCalibration, ATomBodyPlaysThroughItsCascadeGainAndInvertedFarShelf)
{
    MeasuredBodies content;
    DrumKit kit;
    kit.prepare (rate, 256);
    KitSettings settings;
    kit.setSettings (settings);
    kit.noteOn (50, 0.8f);
    std::vector<float> left (256), right (256);
    kit.render (left.data(), right.data(), 256);

    // Note, velocity and settings are the ones given to the kit, so that the two strokes differ by
    // the calibration alone.
    LoneStroke lone (Piece::tom1, Family::tom, 0, 50, 0.8f, settings);
    // A silent stroke would compare zeros with zeros and prove nothing.
    ASSERT_GT (peakOf (lone.close.data(), 256), 1.0e-3);
    // A calibration of its own, whose filters have processed nothing yet, like the kit's at the
    // start of its first render. Running them advances their state, so it cannot be const.
    auto expected = calibrationFor (Piece::tom1, true, rate);
    expected.runCascade (0, lone.close.data(), 256);
    expected.runCascade (2, lone.far.data(), 256);
    expected.runFarFilter (lone.far.data(), 256);
    const float gain = static_cast<float> (std::pow (10.0, 0.075));
    const float* close = kit.pieceBuffer (Piece::tom1, 0);
    const float* far = kit.pieceBuffer (Piece::tom1, 2);
    // Measured after the filters but before the factors. The kit's far signal is larger by 1.1885
    // * 1.9275, about 2.29, so the doubled tolerance below stays near 1e-4 of its peak.
    const double tolerance = 1.0e-4 * peakOf (lone.far.data(), 256);
    for (int k = 0; k < 256; ++k)
    {
        ASSERT_NEAR (close[k], lone.close[static_cast<std::size_t> (k)] * gain,
                     1.0e-4 * peakOf (lone.close.data(), 256))
            << k;
        ASSERT_NEAR (far[k], lone.far[static_cast<std::size_t> (k)] * gain * -1.9275249f, 2.0 * tolerance) << k;
    }
}
} // namespace

namespace
{
TEST (KitCalibration, TheKickChannelsPassTheirMatchAfterTheMicrophone)
{
    MeasuredBodies content;
    DrumKit kit;
    kit.prepare (rate, 256);
    KitSettings settings;
    // Both sets of distances are 0.1 because the microphone rebuilt below is configured with 0.1
    // and 0.1; changing one side alone would break the comparison.
    settings.mics.closeDistances.fill (0.1);
    settings.referenceMicDistances.fill (0.1);
    kit.setSettings (settings);
    kit.noteOn (36, 0.9f);

    // Each chunk's signals as the kit made them, and the two kick channels as they leave it.
    constexpr int chunks = 4, n = 256;
    // The signals are gathered over four chunks, 1024 samples, because a piece's delayed bleed can
    // reach from one chunk into the next.
    std::array<std::vector<float>, pieceCount> far;
    std::array<std::vector<float>, 2> own, channels;
    const Channel kickChannels[] { Channel::kickIn, Channel::kickOut };
    std::vector<float> left (n), right (n);
    for (int chunk = 0; chunk < chunks; ++chunk)
    {
        kit.render (left.data(), right.data(), n);
        // Copied straight after the render, as the buffers hold the signals of the current chunk
        // only.
        for (const Piece piece : allPieces)
            far[static_cast<std::size_t> (piece)].insert (far[static_cast<std::size_t> (piece)].end(),
                                                          kit.pieceBuffer (piece, 2), kit.pieceBuffer (piece, 2) + n);
        for (std::size_t c = 0; c < 2; ++c)
        {
            // The kick's signal 0 belongs to the kick-in channel and its signal 1 to kick-out, in
            // the order of kickChannels.
            own[c].insert (own[c].end(), kit.pieceBuffer (Piece::kick, static_cast<int> (c)),
                           kit.pieceBuffer (Piece::kick, static_cast<int> (c)) + n);
            const float* mic = kit.microphoneBuffer (static_cast<int> (kickChannels[c]));
            channels[c].insert (channels[c].end(), mic, mic + n);
        }
    }

    // The same channel made here: its own signal and every piece's bleed, the microphone, then the match.
    const auto match = kickMatchFor (0, rate);
    const Coefficients matches[] { match.kickIn, match.kickOut };
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto channel = static_cast<std::size_t> (kickChannels[c]);
        const auto& paths = kit.getRouting().closeMics[channel];
        auto expected = own[c];
        // Starting at the delay keeps the index into far from falling below zero: with a delay of
        // 40 samples, sample 40 receives the first far sample and the 40 before it receive
        // nothing.
        for (std::size_t p = 0; p < pieceCount; ++p)
            for (std::size_t k = static_cast<std::size_t> (paths.delays[p]); k < expected.size(); ++k)
                expected[k] += paths.gains[p] * far[p][k - static_cast<std::size_t> (paths.delays[p])];
        CloseMic mic;
        mic.prepare (rate);
        mic.configureRecorded (static_cast<MicType> (settings.closeMicTypes[channel]), 0.1, 0.1,
                               static_cast<MicType> (settings.referenceMicTypes[channel]));
        // Processed in one go, whereas the kit worked in chunks of 256. The results can only agree
        // if its filters carry their state from chunk to chunk.
        mic.process (expected.data(), static_cast<int> (expected.size()));
        // Kept from before the match, to measure below how much the match changes.
        const auto unmatched = expected;
        nq::dsp::filters::Biquad<float> section;
        section.setCoefficients (matches[c]);
        section.process (expected);

        const double peak = peakOf (expected.data(), static_cast<int> (expected.size()));
        ASSERT_GT (peak, 1.0e-3) << c;
        double matchHeard = 0.0;
        for (std::size_t k = 0; k < expected.size(); ++k)
        {
            ASSERT_NEAR (channels[c][k], expected[k], 1.0e-4 * peak) << c << " at " << k;
            matchHeard = std::max (matchHeard, static_cast<double> (std::abs (expected[k] - unmatched[k])));
        }
        // Without this, an almost flat match would pass the comparison even if the kit left it
        // out. The change has to reach 5 % of the peak, 500 times the tolerance above.
        EXPECT_GT (matchHeard, 0.05 * peak) << c;
    }
}
} // namespace
