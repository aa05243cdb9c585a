/*
 * Builds small drum bodies from JSON, plays them and checks the modal synthesis against traced
 * numbers. A body is prepared with a rate, given parsed data, struck and then rendered; shaping,
 * morph and damping calls change its mode banks in between. A strike picks a recorded hit by
 * velocity and sets the amplitudes, decays and onset ramp from it. Later tests cover rendering to
 * the microphone buffers, the glide and wander update, freedom from allocation and agreement
 * between kernels. The body points into the parsed data, so that data has to stay in place while
 * it is in use.
 */
#include "BodyFixtures.h"

#include "nq/drums/body/ModalBody.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;

/** A prepared body playing parsed data that lives as long as it does. */
struct Played
{
    explicit Played (const juce::var& json, double rate = 48000.0) : data (parsed (json))
    {
        body->prepare (rate);
        // The rate has to be known first, because the upper limit for mode frequencies depends on
        // it.
        body->setBody (&data);
    }
    // Declared before the body, so it is built first and destroyed last. The body keeps pointers
    // into it, so a Played must not be moved once constructed.
    BodyData data;
    std::unique_ptr<ModalBody> body = std::make_unique<ModalBody>();
};

// Copying a juce::var that holds an object shares that object, so the property also appears in the
// caller's value. Pass a freshly built body, as the tests do.
juce::var withNonlinearity (juce::var json, std::initializer_list<std::pair<const char*, juce::var>> members)
{
    json.getDynamicObject()->setProperty ("nonlinearity", jsonObject (members));
    return json;
}

// Returns the largest magnitude, and 0 for an empty signal.
double peakOf (const std::vector<float>& signal)
{
    return std::accumulate (signal.begin(), signal.end(), 0.0,
                            [] (double m, float x) { return std::max (m, static_cast<double> (std::abs (x))); });
}

TEST (ModalBody, PreparesWanderFiltersAndPerNoteTables)
{
    Played played (smallBody (4));
    auto& body = *played.body;
    // The coefficients are 1 - exp (-2 pi f * 64 / 48000) for f = 8 Hz and f = 0.5 Hz: the wander
    // filters run once every 64 samples, not at the audio rate.
    EXPECT_NEAR (body.getWanderFastCoeff(), 0.0648241f, 1e-7f);
    EXPECT_NEAR (body.getWanderSlowCoeff(), 0.00418003f, 1e-8f);
    // The norm follows from the two coefficients a and b as 1 / sqrt (a / (2 - a) + b / (2 - b)),
    // so it changes with them.
    EXPECT_NEAR (body.getWanderNorm(), 5.30057f, 1e-5f);

    // Notes outside 0 to 127 are ignored rather than moved to the nearest one, so notes 127 and 0
    // keep their level of 1. A negative level is held to 0.
    body.setNoteLevel (128, 0.5f);
    body.setNoteLevel (-1, 0.5f);
    body.setNoteLevel (40, -2.0f);
    body.setNoteLevel (41, 0.7f);
    EXPECT_FLOAT_EQ (body.getNoteLevel (127), 1.0f);
    EXPECT_FLOAT_EQ (body.getNoteLevel (0), 1.0f);
    EXPECT_FLOAT_EQ (body.getNoteLevel (40), 0.0f);
    EXPECT_FLOAT_EQ (body.getNoteLevel (41), 0.7f);

    // Both factors are held to 0.25 .. 8. The next call compares with these held values, so
    // 0.250005 differs by only 5e-6 and costs no rebuild.
    body.setShaping (0.1f, 20.0f);
    EXPECT_FLOAT_EQ (body.getPitchFactor(), 0.25f);
    EXPECT_FLOAT_EQ (body.getSustainFactor(), 8.0f);
    const int rebuilds = body.getRebuildCount();
    body.setShaping (0.250005f, 8.0f);
    EXPECT_EQ (body.getRebuildCount(), rebuilds) << "within 1e-5 nothing changes";
    body.setShaping (0.5f, 8.0f);
    EXPECT_EQ (body.getRebuildCount(), rebuilds + 1);
}

TEST (ModalBody, DecayFloorsAndWeightsFollowTheGlideLimit)
{
    const std::vector<double> frequencies { 80, 150, 800, 1300 };
    const auto hit = hitOf (1.0, excitation (4, 0.1));
    // Without a glide limit in the data the weights are neutral: no floor, and each mode takes
    // part fully in sustain, extra damping and glide.
    Played plain (bodyOf (modesOf (frequencies), { zoneOf ({ 38 }, { hit }) }));
    for (std::size_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ (plain.body->getDecayFloor (j), 0.0f);
        EXPECT_EQ (plain.body->getSustainWeight (j), 1.0f);
        EXPECT_EQ (plain.body->getExtraWeight (j), 1.0f);
        EXPECT_EQ (plain.body->getGlideWeight (j), 1.0f);
    }

    Played limited (
        withNonlinearity (bodyOf (modesOf (frequencies), { zoneOf ({ 38 }, { hit }) }), { { "glideMaxHz", 600 } }));
    struct Expected
    {
        float floor, sustain, extra, glide;
    };
    // For 800 Hz the floor is 4.5 + 1.6 * log2 (800 / 200) = 7.7 and the extra weight 0.35 + log2
    // (800 / 100) = 3.35. The glide weight falls in a line from 1 at the limit of 600 Hz to 0 at
    // twice the limit: (1200 - 800) / 600 = 0.6667. At 80 Hz the logarithm would be negative and
    // counts as 0, leaving 0.35.
    const Expected expected[] { { 0.0f, 1.0f, 0.35f, 1.0f },
                                { 3.0f, 0.610f, 0.935f, 1.0f },
                                { 7.7f, 0.0f, 3.35f, 0.6667f },
                                { 4.5f + 1.6f * std::log2 (1300.0f / 200.0f), 0.0f, 0.35f + std::log2 (13.0f), 0.0f } };
    for (std::size_t j = 0; j < 4; ++j)
    {
        EXPECT_NEAR (limited.body->getDecayFloor (j), expected[j].floor, 2e-3f) << frequencies[j];
        EXPECT_NEAR (limited.body->getSustainWeight (j), expected[j].sustain, 2e-3f) << frequencies[j];
        EXPECT_NEAR (limited.body->getExtraWeight (j), expected[j].extra, 2e-3f) << frequencies[j];
        EXPECT_NEAR (limited.body->getGlideWeight (j), expected[j].glide, 1e-4f) << frequencies[j];
    }

    // Sustain 2 divides the measured rate of a half-weighted mode by 1.5; 0.5 doubles every rate, above the floor.
    auto& body = *limited.body;
    body.setShaping (1.0f, 2.0f);
    EXPECT_NEAR (body.mainDecayOf (0), 5.0 / 2.0, 1e-5);
    const double weight = body.getSustainWeight (1);
    // With a weight of 0.61 this is 5 / 1.61 = 3.11, just above the floor of 3.0, so the weight
    // and not the floor decides here.
    EXPECT_NEAR (body.mainDecayOf (1), std::max (3.0, 5.0 / (1.0 + weight)), 1e-5);
    EXPECT_NEAR (body.mainDecayOf (2), 7.7, 2e-3) << "the floor holds";
    body.setShaping (1.0f, 0.5f);
    EXPECT_NEAR (body.mainDecayOf (0), 10.0, 1e-5);
    // Shortening ignores the sustain weight: mode 1 has only 0.61, yet its rate doubles in full
    // from 5 to 10.
    EXPECT_NEAR (body.mainDecayOf (1), 10.0, 1e-5);
}

TEST (ModalBody, BanksHoldTheModesTheBodyGives)
{
    // Frequencies clamped to 10 Hz .. 0.47 of the rate; early parts by their decay, blooms where any hit has one.
    const std::vector<double> zero (5, 0.0);
    auto modes = modesOf ({ 5, 30000, 500, 600, 700 });
    // The boundary between the early banks is 15 per second: 14.9 goes to the slow bank and 15 to
    // the fast one. A decay of 0 counts as not given and becomes 1000, which puts mode 0 in the
    // fast bank.
    const double earlyDecays[] { 0, 0, 14.9, 15, 0 };
    for (int m = 0; m < 5; ++m)
        modes[m].getDynamicObject()->setProperty ("earlyDecay", earlyDecays[m]);
    // Only modes 0, 2 and 3 have an early amplitude, so modes 1 and 4 appear in neither early
    // bank.
    const auto close = excitationOf ({ 0.1, 0.1, 0.1, 0.1, 0.1 }, { 0.2, 0, 0.2, 0.2, 0 }, zero, zero, zero);
    // The bloom of mode 4 exists only in the far excitation, which is enough to give the mode a
    // place in the bloom bank.
    const auto far = excitationOf ({ 0.1, 0.1, 0.1, 0.1, 0.1 }, zero, { 0, 0, 0, 0, 0.3 }, zero, zero);
    Played played (bodyOf (modes, { zoneOf ({ 38 }, { hitOf (1.0, close, far) }) }));
    auto& body = *played.body;

    const auto& main = body.getBankModes (ModalBody::mainBank);
    ASSERT_EQ (main.size(), 5u);
    EXPECT_DOUBLE_EQ (main[0].frequency, 10.0);
    // The upper limit is 0.47 * 48000 = 22560 Hz, which replaces the 30000 Hz of the data.
    EXPECT_DOUBLE_EQ (main[1].frequency, 22560.0);
    EXPECT_EQ (body.getBank (ModalBody::mainBank).size(), 5u);
    EXPECT_EQ (body.getBankIndex (ModalBody::fastEarlyBank), (std::vector<std::size_t> { 0, 3 }));
    EXPECT_EQ (body.getBankIndex (ModalBody::slowEarlyBank), (std::vector<std::size_t> { 2 }));
    EXPECT_EQ (body.getBankIndex (ModalBody::bloomBank), (std::vector<std::size_t> { 4 }));
    EXPECT_NEAR (body.getBankModes (ModalBody::fastEarlyBank)[0].decay, 1000.0, 1e-3);
    EXPECT_NEAR (body.getBankModes (ModalBody::slowEarlyBank)[0].decay, 14.9, 1e-4);
    // No strike has set a rise time yet, so the bloom starts with a default of 37.5 on top of the
    // late decay of 5.
    EXPECT_NEAR (body.getBankModes (ModalBody::bloomBank)[0].decay, 5.0 + 37.5, 1e-4);

    // Extra damping reaches every bank by the mode's weight (1 without a glide limit).
    body.setExtraDamping (2.0f);
    EXPECT_NEAR (body.getBankModes (ModalBody::fastEarlyBank)[0].decay, 1002.0, 1e-3);
    EXPECT_NEAR (body.mainDecayOf (2), 7.0, 1e-5);

    // A bank holds at most 2048 modes. The remaining 952 of these 3000 are dropped without an
    // error.
    std::vector<juce::var> manyModes;
    for (int m = 0; m < 3000; ++m)
        manyModes.push_back (jsonObject ({ { "frequency", 50.0 + m } }));
    Played large (bodyOf (jsonArray (manyModes), { zoneOf ({ 38 }, { hitOf (1.0, excitation (3000, 0.001)) }) }));
    EXPECT_EQ (large.body->getBank (ModalBody::mainBank).size(), 2048u);
}

TEST (ModalBody, ZoneFarRatiosAreMediansAgainstTheFirstZone)
{
    // Takes the power, the close peak and the far peak of a hit. The ratio under test is the far
    // peak divided by the close one.
    const auto hit = [] (double power, double closePeak, double farPeak)
    { return hitOf (power, excitation (1, 0.1, closePeak), excitation (1, 0.1, farPeak)); };
    Played played (bodyOf (modesOf ({ 300 }), { zoneOf ({ 49 }, { hit (1, 1, 0.2), hit (2, 1, 0.8), hit (3, 2, 1.0) }),
                                                zoneOf ({ 51 }, { hit (1, 1, 0.1), hit (2, 1, 0.3) }),
                                                zoneOf ({ 53 }, { hitOf (1.0, excitation (1, 0.1)) }) }));
    const auto& ratio = played.body->getZoneFarRatio();
    const auto& gain = played.body->getZoneFarGain();
    ASSERT_EQ (ratio.size(), 3u);
    // The three ratios are 0.2, 0.8 and 1.0 / 2 = 0.5, and their median is 0.5.
    EXPECT_FLOAT_EQ (ratio[0], 0.5f);
    // With an even number of hits the upper of the two middle values is taken, 0.3 rather than the
    // mean of 0.2.
    EXPECT_FLOAT_EQ (ratio[1], 0.3f);
    EXPECT_FLOAT_EQ (ratio[2], 0.0f);
    EXPECT_FLOAT_EQ (gain[0], 1.0f);
    // Each gain is the zone's ratio over that of the first zone, 0.3 / 0.5 = 0.6. A zone without a
    // far excitation has ratio 0 but keeps a gain of 1, so it is not muted.
    EXPECT_FLOAT_EQ (gain[1], 0.6f);
    EXPECT_FLOAT_EQ (gain[2], 1.0f);
}

TEST (ModalBody, MorphSurvivesAPrepareAndIgnoresEqualValues)
{
    const std::vector<float> twice (4, 2.0f), ones (4, 1.0f);
    Played played (smallBody (4));
    ModalBody unprepared;
    unprepared.setMorph (twice, ones, ones, 1.0f, 1.0f, 1.0f);
    unprepared.prepare (48000.0);
    unprepared.setBody (&played.data);
    EXPECT_DOUBLE_EQ (unprepared.getBankModes (ModalBody::mainBank)[1].frequency, 400.0)
        << "a morph before the first prepare does nothing";

    auto& body = *played.body;
    body.setMorph (twice, ones, ones, 1.0f, 1.0f, 1.0f);
    EXPECT_DOUBLE_EQ (body.getBankModes (ModalBody::mainBank)[1].frequency, 800.0);
    const int rebuilds = body.getRebuildCount();
    // The value is the next float or so above 2 and falls within the comparison tolerance, so the
    // banks are kept.
    const std::vector<float> nearly (4, 2.0000005f);
    body.setMorph (nearly, ones, ones, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (body.getRebuildCount(), rebuilds);

    // A morph set after the first prepare is kept: the factor of 2 is applied again to the new
    // banks without another setMorph.
    body.prepare (96000.0);
    body.setBody (&played.data);
    EXPECT_DOUBLE_EQ (body.getBankModes (ModalBody::mainBank)[1].frequency, 800.0);
}

TEST (ModalBody, StrikePicksTheHitAndItsLevel)
{
    // Hits with powers 0.25, 1, 4 and peaks 0.5, 1, 2: the zone's loudest amplitude is 2.
    Played played (smallBody (4));
    auto& body = *played.body;
    const auto& hits = played.data.zones[0].hits;

    struct Case
    {
        float velocity;
        std::size_t hit;
        float c; // velocity over the hit's relative amplitude, held to 0.5..2
    };
    // Velocity times 2 is the amplitude looked for. 0.375 asks for 0.75, halfway between 0.5 and
    // 1, and goes to the quieter hit; with a relative amplitude of 0.25 that gives c = 1.5. 0.6
    // asks for 1.2 and takes the middle hit, with c = 0.6 / 0.5 = 1.2. For 0.05 the quotient is
    // 0.2 and is held to 0.5.
    const Case cases[] { { 0.375f, 0, 1.5f }, { 1.0f, 2, 1.0f }, { 0.05f, 0, 0.5f }, { 0.6f, 1, 1.2f } };
    for (const auto& c : cases)
    {
        body.reset();
        body.strike (38, c.velocity, 0.0f);
        ASSERT_EQ (body.getLastHit(), &hits[c.hit]) << c.velocity;
        // The level is the hit's peak over the loudest hit's, times c; the glide drive its 0.65th power.
        const float level = hits[c.hit].peak / 2.0f * c.c;
        // Where c is not held, the level equals the velocity: 0.25 * 1.5 = 0.375 in the first
        // case. At velocity 0.05 the held c leaves it at 0.25 * 0.5 = 0.125.
        EXPECT_NEAR (body.getGlideDrive(), std::pow (std::clamp (level, 0.001f, 1.0f), 0.65f), 1e-5f) << c.velocity;
    }

    // The hit at velocity 1 with its excitation amplitude 0.2 at the mode: 0.5 x level 1, colour 1.
    body.reset();
    body.strike (38, 1.0f, 0.0f);
    const float relative = hits[2].relativeLevel;
    // A hit whose relative level lies between 0.8 and 1.26 stays as recorded. Outside that range
    // it is scaled to the nearer end.
    const float correction = relative < 0.8f ? 0.8f / relative : (relative > 1.26f ? 1.26f / relative : 1.0f);
    EXPECT_NEAR (body.getMainAmplitude (0), 0.5f * 1.0f * correction * 0.2f, 1e-6f);

    // A colour list shorter than the bank colours the first modes only.
    const std::vector<float> colour { 3.0f };
    // The colour takes effect at the next strike, so the body is struck again before the
    // amplitudes are read.
    body.setStrikeColour (colour, 1.0f);
    body.reset();
    body.strike (38, 1.0f, 0.0f);
    EXPECT_NEAR (body.getMainAmplitude (0), 3.0f * 0.5f * correction * 0.2f, 1e-6f);
    EXPECT_NEAR (body.getMainAmplitude (1), 0.5f * correction * 0.2f, 1e-6f);
    // The note level multiplies the strike, turning the 0.5 of the previous check into 0.25. The
    // amplitude read is that of the latest strike, which is why no reset is needed.
    body.setNoteLevel (40, 0.5f);
    body.strike (40, 1.0f, 0.0f);
    EXPECT_NEAR (body.getMainAmplitude (1), 0.25f * correction * 0.2f, 1e-6f);
}

TEST (ModalBody, RelativeLevelsPullStrayHitsBack)
{
    // One mode in phase: early peaks 0.1, 0.2 and 0.4 make relative levels 0.5, 1 and 2.
    const auto hit = [] (double power, double amplitude)
    { return hitOf (power, excitation (1, amplitude), {}, {}, 1.0); };
    Played played (
        bodyOf (modesOf ({ 300 }, 1.0), { zoneOf ({ 38 }, { hit (1.0, 0.1), hit (2.0, 0.2), hit (4.0, 0.4) }) }));
    auto& body = *played.body;
    // The square root of the largest power, 4. Dividing each hit's amplitude by it gives the
    // velocity that selects that hit with c = 1, leaving the correction as the only difference.
    const float loudest = 2.0f;
    // Relative level 0.5 gives 0.8 / 0.5 = 1.6 and relative level 2 gives 1.26 / 2 = 0.63. The
    // results are 0.08, 0.1 and 0.126, so a spread of 4 to 1 shrinks to about 1.6 to 1.
    const float corrections[] { 1.6f, 1.0f, 0.63f };
    const float powers[] { 1.0f, 2.0f, 4.0f };
    const float amplitudes[] { 0.1f, 0.2f, 0.4f };
    for (int h = 0; h < 3; ++h)
    {
        const float velocity = std::sqrt (powers[h]) / loudest;
        body.reset();
        body.strike (38, velocity, 0.0f);
        EXPECT_NEAR (body.getMainAmplitude (0), 0.5f * corrections[h] * amplitudes[h], 1e-6f) << h;
    }
}

TEST (ModalBody, VariationChoosesNeighboursNeverTwiceTheSame)
{
    std::vector<juce::var> hits;
    for (int h = 0; h < 5; ++h)
        hits.push_back (hitOf (1.0 + h, excitation (2, 0.1)));
    Played played (bodyOf (modesOf ({ 200, 300 }), { zoneOf ({ 38 }, hits) }));
    auto& body = *played.body;
    const auto* first = played.data.zones[0].hits.data();

    // Velocity 0 matches the quietest hit, which has neighbours on one side only. The variation
    // therefore reaches index 1 at 0.3 and index 2 at 0.7.
    struct Case
    {
        float variation;
        std::ptrdiff_t highest;
    };
    for (const auto& c : { Case { 0.3f, 1 }, Case { 0.7f, 2 } })
    {
        std::array<int, 5> seen {};
        // Cleared for each case, so the first stroke is not compared with one played at another
        // variation.
        const BodyHit* previous = nullptr;
        for (int stroke = 0; stroke < 200; ++stroke)
        {
            body.strike (38, 0.0f, c.variation);
            const auto index = body.getLastHit() - first;
            ASSERT_GE (index, 0);
            ASSERT_LE (index, c.highest) << c.variation;
            EXPECT_NE (body.getLastHit(), previous) << "stroke " << stroke;
            previous = body.getLastHit();
            ++seen[static_cast<std::size_t> (index)];
        }
        // Every position in reach must turn up at least once, or a choice stuck on two hits would
        // pass the checks above.
        for (std::ptrdiff_t k = 0; k <= c.highest; ++k)
            EXPECT_GT (seen[static_cast<std::size_t> (k)], 0) << c.variation << " position " << k;
    }
    for (int stroke = 0; stroke < 5; ++stroke)
    {
        // With no variation the rule against repeats is off, and the same hit sounds five times in
        // a row.
        body.strike (38, 0.0f, 0.0f);
        EXPECT_EQ (body.getLastHit(), first) << "no variation, the matched hit";
    }
}

TEST (ModalBody, LevelDampingOnsetRampAndSoundingTimes)
{
    const std::vector<double> zero (2, 0.0);
    auto modes = modesOf ({ 200, 300 });
    modes[0].getDynamicObject()->setProperty ("earlyDecay", 50.0);
    modes[1].getDynamicObject()->setProperty ("earlyDecay", 80.0);
    // Both modes have an early part and a bloom. Only mode 0 has a rise time, 0.02 s, and mode 1
    // takes the path for a missing one.
    const auto close = excitationOf ({ 0.1, 0.1 }, { 0.1, 0.1 }, { 0.05, 0.05 }, { 0.02, 0 }, zero);
    Played played (
        bodyOf (modes, { zoneOf ({ 38 }, { hitOf (1.0, close, {}, {}, 0.5), hitOf (4.0, close, {}, {}, 1.0) }) }));
    auto& body = *played.body;

    // Level 0.5 at velocity 0.5 on the quieter hit; 1.5 would be held to 1 in the square.
    body.setCalibration (0.8f, 1.0f, 0.0f, false);
    body.strike (38, 0.5f, 0.0f);
    // The factor is 1 + 0.8 * level squared: 1 + 0.8 * 0.25 = 1.2 here, and 1.8 at full level
    // further down.
    EXPECT_NEAR (body.getLevelDecayFactor(), 1.2f, 1e-5f);
    EXPECT_NEAR (body.mainDecayOf (0), 5.0 * 1.2, 1e-4);

    EXPECT_EQ (body.getLastRamp(), 48u) << "onsetSeconds 0.001 at 48 kHz";
    // The bank sounds for 11.5 time constants of its slowest mode, 11.5 * 48000 = 552000 divided
    // by 50, plus the ramp. That is a fall of about 100 dB. The rate is the plain 50, without the
    // level factor of 1.2.
    EXPECT_EQ (body.getRemaining (ModalBody::fastEarlyBank), 552000 / 50 + 48) << "11088 samples";
    // Bloom decays: the late rate plus 3 / rise (0.02 s: 150 per second) or 1000 without a rise.
    EXPECT_NEAR (body.getBankModes (ModalBody::bloomBank)[0].decay, 6.0 + 150.0, 1e-3);
    EXPECT_NEAR (body.getBankModes (ModalBody::bloomBank)[1].decay, 6.0 + 1000.0, 1e-3);
    // The slower of the two blooms decides again: 552000 / 156 is cut to 3538, and the ramp makes
    // it 3586.
    EXPECT_EQ (body.getRemaining (ModalBody::bloomBank), static_cast<std::int64_t> (552000 / 156.0) + 48);
    EXPECT_LT (body.getExciteAmplitude (ModalBody::bloomBank, 0), 0.0f) << "the bloom rises into the mode";

    body.setCalibration (0.8f, 1.0f, 0.0008f, false);
    body.strike (38, 1.0f, 0.0f);
    // A calibrated onset replaces the one in the data: 0.0008 * 48000 = 38.4, cut to 38 samples.
    EXPECT_EQ (body.getLastRamp(), 38u);
    EXPECT_NEAR (body.getLevelDecayFactor(), 1.8f, 1e-5f);

    BodyData instant = played.data;
    instant.onsetSeconds = 0.0f;
    body.setBody (&instant);
    body.setCalibration (0.0f, 1.0f, 0.0f, false);
    body.strike (38, 1.0f, 0.0f);
    // An onset of zero still gives a ramp of one sample, so the ramp length is never 0.
    EXPECT_EQ (body.getLastRamp(), 1u);
    // The copy is destroyed before the body, so the body is pointed back at data that outlives it.
    body.setBody (&played.data);
}

TEST (ModalBody, ZoneDecaysStayUntilAnotherZoneBringsItsOwn)
{
    auto listed = zoneOf ({ 38 }, { hitOf (1.0, excitation (2, 0.1)) });
    // Only this zone lists decays of its own; the other one leaves them out.
    listed.getDynamicObject()->setProperty ("decayPerSecond", numbers ({ 20, 30 }));
    Played played (
        bodyOf (modesOf ({ 200, 300 }, 5.0), { listed, zoneOf ({ 40 }, { hitOf (1.0, excitation (2, 0.1)) }) }));
    auto& body = *played.body;
    body.strike (40, 1.0f, 0.0f);
    EXPECT_NEAR (body.mainDecayOf (1), 5.0, 1e-5);
    body.strike (38, 1.0f, 0.0f);
    EXPECT_NEAR (body.mainDecayOf (1), 30.0, 1e-4);
    body.strike (40, 1.0f, 0.0f);
    // Striking a zone without decays leaves the last ones in force, so the result depends on the
    // order of strikes. Setting the body again restores the modes' own 5 per second.
    EXPECT_NEAR (body.mainDecayOf (1), 30.0, 1e-4);
    body.setBody (&played.data);
    EXPECT_NEAR (body.mainDecayOf (1), 5.0, 1e-5);
}

TEST (ModalBody, SecondMicrophoneAndTwoMicrophoneExcitation)
{
    // The second microphone's modes are twice as loud as the close ones.
    const auto close = excitation (2, 0.1, 1.0);
    const auto second = excitation (2, 0.2, 1.0);
    // The second microphone is the fourth argument, after the far excitation. Its presence in the
    // struck hit is what makes the body use the second buffer.
    Played played (
        bodyOf (modesOf ({ 200, 300 }), { zoneOf ({ 38 }, { hitOf (1.0, close, excitation (2, 0.1), second) }) }));
    auto& body = *played.body;
    body.strike (38, 1.0f, 0.0f);
    EXPECT_TRUE (body.usesSecondMic());
    // The share is the second microphone's amplitude over the close one's, 0.2 / 0.1.
    EXPECT_NEAR (body.getOtherShare (0), 2.0f, 1e-6f);

    std::vector<float> c (256), s (256), f (256);
    body.render (c.data(), s.data(), f.data(), 256);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_NEAR (f[i], 0.5f * (c[i] + s[i]), 1e-6f) << "the far microphone hears both alike";
    EXPECT_GT (peakOf (s), 1.5 * peakOf (c) * 0.9);

    body.reset();
    // The last argument selects excitation from the louder microphone. The modes then start from
    // 0.2 instead of 0.1, and the close output gets a gain of 0.5 to keep the ratio of 1 to 2
    // between the taps.
    body.setCalibration (0.0f, 1.0f, 0.0f, true);
    body.strike (38, 1.0f, 0.0f);
    EXPECT_NEAR (body.getMainAmplitude (0), 0.5f * 0.2f, 1e-6f) << "excited from the louder microphone";
    const auto& mode = body.getBankModes (ModalBody::mainBank)[0];
    EXPECT_FLOAT_EQ (mode.gain, 0.5f);
    EXPECT_FLOAT_EQ (mode.tapGain, 1.0f);
}

TEST (ModalBody, RenderingRoutesTheTapByTheLastHit)
{
    Played played (smallBody (4));
    auto& body = *played.body;
    body.strike (38, 1.0f, 0.0f);
    EXPECT_FALSE (body.usesSecondMic());

    std::vector<float> c (200), s (200, 0.0f), f (200);
    body.render (c.data(), s.data(), f.data(), 200);
    EXPECT_EQ (peakOf (s), 0.0) << "without a second microphone the second buffer stays untouched";
    EXPECT_GT (peakOf (f), 0.0);
    EXPECT_GT (peakOf (c), 0.0);

    // The two-buffer form without a far buffer: the same close signal.
    Played twin (smallBody (4));
    // A separate body struck in the same way starts from the same state; the first one has already
    // moved on by 200 samples.
    twin.body->strike (38, 1.0f, 0.0f);
    std::vector<float> c2 (200);
    twin.body->render (c2.data(), nullptr, 200);
    for (std::size_t i = 0; i < 200; ++i)
        ASSERT_NEAR (c2[i], c[i], 1e-6f);

    std::vector<float> nothing (64, 0.0f);
    // A render of zero samples has to be accepted.
    body.render (nothing.data(), nullptr, 0);
    // Removing the data silences the body at once. The strike and render that follow must do
    // nothing, with no data to read.
    body.setBody (nullptr);
    EXPECT_FALSE (body.isActive());
    body.strike (38, 1.0f, 0.0f);
    body.render (nothing.data(), nothing.data(), 64);
    EXPECT_EQ (peakOf (nothing), 0.0);
}

TEST (ModalBody, NonlinearityRunsEverySixtyFourSamples)
{
    Played played (withNonlinearity (smallBody (4), { { "beta", 0.02 }, { "wander", 0.0 } }));
    auto& body = *played.body;
    body.setResponse (1.0f, 1.0f, 0.0f, 1.0f);
    body.strike (38, 1.0f, 0.0f);
    // The reset brings the 64-sample grid back to its start, so the counts below begin at sample
    // 0.
    body.reset();
    std::vector<float> buffer (256);
    const int before = body.getNonlinearityCount();
    body.render (buffer.data(), nullptr, 100);
    EXPECT_EQ (body.getNonlinearityCount(), before + 2) << "before sample 0 and sample 64";
    body.render (buffer.data(), nullptr, 28);
    // These 28 samples end exactly at sample 128. The update due there runs only before the next
    // sample is rendered, so the count rises in the following call and does not depend on block
    // sizes.
    EXPECT_EQ (body.getNonlinearityCount(), before + 2);
    body.render (buffer.data(), nullptr, 10);
    EXPECT_EQ (body.getNonlinearityCount(), before + 3);

    // Right after a strike the energy ratio is about 1: the glide is the body's beta times the drive.
    Played fresh (withNonlinearity (smallBody (4), { { "beta", 0.02 }, { "wander", 0.0 } }));
    // An onset of a microsecond comes to a ramp of one sample, so a single rendered sample is
    // enough to reach the first update.
    fresh.body->setCalibration (0.0f, 1.0f, 1.0e-6f, false);
    fresh.body->strike (38, 1.0f, 0.0f);
    fresh.body->render (buffer.data(), nullptr, 1);
    EXPECT_NEAR (fresh.body->getModeDetune (0), 0.02f * fresh.body->getGlideDrive(), 2e-4f);
    fresh.body->setResponse (0.0f, 1.0f, 0.0f, 1.0f);
    // The new response is only picked up at the next update. After the one sample already
    // rendered, 128 more pass the updates at samples 64 and 128.
    fresh.body->render (buffer.data(), nullptr, 128);
    EXPECT_EQ (fresh.body->getModeDetune (0), 0.0f) << "no glide, no wander";
}

TEST (ModalBody, FallsSilentAndAllocatesNothingOncePrepared)
{
    Played played (withNonlinearity (smallBody (64), { { "glideMaxHz", 2000 } }));
    auto& body = *played.body;
    // The vectors are created before the counter starts, so only the body's own allocations can be
    // counted.
    std::vector<float> close (256), second (256), far (256);
    const std::vector<float> ones (64, 1.0f), colour (64, 0.8f);
    {
        nq::test::AllocationCounter counter;
        for (int block = 0; block < 40; ++block)
        {
            // Shaping, damping and morph differ from block to block. Equal values would be
            // skipped, and the rebuilds would not be tested for allocations.
            body.setShaping (1.0f + 0.01f * static_cast<float> (block % 3), 1.0f);
            body.setExtraDamping (static_cast<float> (block % 4));
            body.setMorph (ones, ones, ones, 1.0f, 1.0f + 0.001f * static_cast<float> (block % 2), 1.0f);
            body.setStrikeColour (colour, 0.9f);
            // Five strikes fall on blocks 0, 8, 16, 24 and 32 and move over notes 38 to 40, so
            // notes still sounding are struck into as well.
            if (block % 8 == 0)
                body.strike (38 + block % 3, 0.2f + 0.1f * static_cast<float> (block % 7), 0.5f);
            body.render (close.data(), second.data(), far.data(), 256);
        }
        EXPECT_EQ (counter.count(), 0u);
    }
    for (float x : close)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_TRUE (body.isActive());
    // A reset ends the sound at once instead of letting the decays run out.
    body.reset();
    EXPECT_FALSE (body.isActive());
}

TEST (ModalBody, KernelPathsAgree)
{
    // The path can only run on a processor with these instructions, so the comparison is skipped
    // elsewhere.
    if (!nq::dsp::modal::ModalBank::isAvailable (nq::dsp::modal::KernelPath::avx2Fma))
        GTEST_SKIP() << "no AVX2 here";
    std::vector<float> outputs[2];
    int path = 0;
    for (const auto kernel : { nq::dsp::modal::KernelPath::baseline, nq::dsp::modal::KernelPath::avx2Fma })
    {
        // Each path gets a new body, so that with a variation of 0.3 both make the same random
        // choices. The kernel is chosen before the strike.
        Played played (smallBody (40));
        played.body->setKernelPath (kernel);
        played.body->strike (38, 0.8f, 0.3f);
        outputs[path].assign (4096, 0.0f);
        played.body->render (outputs[path].data(), nullptr, 4096);
        ++path;
    }
    const double peak = peakOf (outputs[0]);
    ASSERT_GT (peak, 0.0);
    // The paths may round differently, so they are compared to within 1e-4 of the peak, which is
    // 80 dB below it, and not bit for bit.
    for (std::size_t i = 0; i < 4096; ++i)
        ASSERT_NEAR (outputs[0][i], outputs[1][i], 1e-4 * peak) << i;
}
} // namespace
