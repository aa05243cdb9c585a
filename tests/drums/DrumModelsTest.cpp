/*
 * Drives the drum, cymbal and percussion models without a processor or an editor, and checks both
 * their numbers and their sound. Catalogue and mode functions are called directly, while the
 * instruments follow one order: prepare with the sample rate, configure with the settings, then
 * strike and render. renderClose and peak reduce a rendering to one number, so that silence can be
 * compared with exactly 0. State carries over between strokes on one instrument, such as the hand
 * that plays next, the beater's press or a choke, and several tests depend on that.
 */
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/model/Cymbal.h"
#include "nq/drums/model/CymbalPhysics.h"
#include "nq/drums/model/MembraneDrum.h"
#include "nq/drums/model/MembraneModes.h"
#include "nq/drums/model/Percussion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace nq::drums;

PieceSettings defaults()
{
    PieceSettings s;
    // -1 keeps the batter head that the drum model brings along; an index into the selectable
    // heads would replace it.
    s.head = -1;
    return s;
}

/** Renders an instrument into close, second and far for a number of samples; returns the close signal. */
std::vector<float> renderClose (KitInstrument& instrument, int samples, std::vector<float>* far = nullptr)
{
    std::vector<float> close (static_cast<std::size_t> (samples)), second (close.size()), distant (close.size());
    // Blocks hold 64 samples, and the last one is shorter when the count is not a multiple: 9600
    // samples make 150 full blocks, while 100 would make 64 and then 36.
    for (int offset = 0; offset < samples; offset += 64)
    {
        const int n = std::min (64, samples - offset);
        const auto o = static_cast<std::size_t> (offset);
        // The last three pointers stay null here. The sympathy test has to fill the fourth with
        // the kick's signal, which is why it calls render itself.
        instrument.render ({ close.data() + o, second.data() + o, distant.data() + o, nullptr, nullptr, nullptr }, n);
    }
    if (far != nullptr)
        *far = distant;
    return close;
}

// Returns the largest absolute sample, or 0 for an empty signal. It also fails the calling test on
// NaN or infinity, which matters because std::max (p, NaN) returns p and would hide the bad
// sample.
float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (float x : v)
    {
        EXPECT_TRUE (std::isfinite (x));
        p = std::max (p, std::abs (x));
    }
    return p;
}

TEST (Catalogs, TomModelsTakeSizeAndTuningFromTheSlot)
{
    const DrumModel birch = tomModel (1, 1);
    EXPECT_STREQ (birch.name, "Studio Birch");
    EXPECT_DOUBLE_EQ (birch.diameter, 12.0);
    EXPECT_DOUBLE_EQ (birch.depth, 9.0);
    EXPECT_NEAR (birch.tuning, 134.4, 1e-9);
    EXPECT_TRUE (birch.stiffHoops);

    // Both indices lie outside their tables: model -1 becomes the first model and slot 7 the last
    // slot, the 16 inch tom.
    const DrumModel clamped = tomModel (-1, 7);
    EXPECT_STREQ (clamped.name, "Vintage Maple");
    EXPECT_DOUBLE_EQ (clamped.diameter, 16.0);
    EXPECT_DOUBLE_EQ (clamped.tuning, 82.0);

    const DrumModel jazz = tomModel (2, 0);
    EXPECT_DOUBLE_EQ (jazz.tuning, 200.0);
    EXPECT_EQ (jazz.batterHead, HeadType::calfskin);

    for (const auto& list : { crashModels(), fxModels(), rideModels(), hihatModels() })
        for (const CymbalModel& row : list)
            EXPECT_EQ (std::string (row.name).back(), '"') << row.name;
    EXPECT_EQ (materialData (ShellMaterial::acrylic).colour >> 24, 0xaau);
}

TEST (MembraneModes, PortAddsOneModeAndDecayAndDepthHaveFloors)
{
    MembraneSpec spec;
    // The tension is solved for a wanted pitch from the radius and the density, so both must have
    // their final values before this call. Changing either afterwards would shift the pitch.
    spec.batterTension = tensionForFundamental (55.0, spec.radius, spec.batterDensity);
    spec.resonantTension = tensionForFundamental (60.0, spec.radius, spec.resonantDensity);
    const MembraneModes plain = computeMembraneModes (spec);
    EXPECT_EQ (plain.count, 48u);
    EXPECT_EQ (plain.portHz, 0.0);

    spec.portRadius = 0.05;
    const MembraneModes ported = computeMembraneModes (spec);
    EXPECT_EQ (ported.count, 49u);
    EXPECT_GT (ported.portHz, 0.0);
    // The port mode follows the 48 membrane modes at index 48, and its order of -1 tells it from
    // them.
    EXPECT_EQ (ported.shapes[48].order, -1);

    // A huge port caps the port factor: larger radii change nothing about the coupling.
    MembraneSpec wide = spec, wider = spec;
    wide.portRadius = wider.portRadius = 0.0;
    // Here 1.8 * portRadius / radius is exactly 0.85, with the port at about 0.472 of the head's
    // radius. The wider port is half as large again, about 0.708, and must still give the same
    // first frequency.
    wide.portRadius = spec.radius * 0.85 / 1.8;
    wider.portRadius = spec.radius * 0.85 / 1.8 * 1.5;
    EXPECT_NEAR (computeMembraneModes (wide).modes[0].frequency, computeMembraneModes (wider).modes[0].frequency, 1e-9);

    MembraneSpec slow = spec, floorDecay = spec;
    slow.decay = 0.01;
    floorDecay.decay = 0.05;
    // Factors of 0.01 and 0.05 must end in the same decay, so the smaller one has been raised to a
    // floor.
    EXPECT_DOUBLE_EQ (computeMembraneModes (slow).modes[3].decay, computeMembraneModes (floorDecay).modes[3].decay);
}

TEST (MembraneModes, TensionForFundamentalPutsTheVacuumModeThere)
{
    const double f0 = 123.0, a = 0.17, sigma = 0.28;
    const double tension = tensionForFundamental (f0, a, sigma);
    // 2.4048 is the first zero of the Bessel function J0, which sets the lowest mode of an ideal
    // membrane. Solving this line for the tension with 123 Hz, 0.17 m and 0.28 kg per square metre
    // gives about 836 N/m.
    const double omega = 2.4048 / a * std::sqrt (tension / sigma);
    EXPECT_NEAR (omega, 2.0 * 3.14159265358979 * f0, 1e-6);
}

TEST (MembraneModes, OrientStrikeAtAngleZeroReproducesTheComputedGains)
{
    MembraneSpec spec;
    spec.portRadius = 0.03;
    MembraneModes modes = computeMembraneModes (spec);
    const MembraneModes original = modes;
    // Same position and no rotation, so the gains must come out as computeMembraneModes left them.
    // The copy taken before this call is needed because orientStrike rewrites the modes in place.
    orientStrike (modes, spec.strikePosition, 0.0);
    for (std::size_t i = 0; i < modes.count; ++i)
    {
        EXPECT_FLOAT_EQ (modes.modes[i].gain, original.modes[i].gain) << i;
        EXPECT_FLOAT_EQ (modes.modes[i].tapGain, original.modes[i].tapGain) << i;
        EXPECT_NEAR (modes.modes[i].inputGain, original.modes[i].inputGain, 1e-12) << i;
    }
    // At the centre only the axisymmetric modes and the port are excited.
    orientStrike (modes, -0.5, 0.3);
    for (std::size_t i = 0; i < modes.count; ++i)
        if (modes.shapes[i].order > 0)
        {
            EXPECT_EQ (modes.modes[i].inputGain, 0.0) << i;
        }
}

TEST (MembraneDrum, ShellModesHeadChoiceAndPortFollowTheFamily)
{
    struct Case
    {
        Family family;
        std::size_t shellModes;
    };
    for (const Case c : { Case { Family::kick, 6 }, Case { Family::snare, 11 }, Case { Family::tom, 11 } })
    {
        MembraneDrum drum (c.family, 1);
        drum.prepare (48000.0);
        drum.configure (defaults());
        EXPECT_EQ (drum.shellModeCount(), c.shellModes);
    }

    MembraneDrum snare (Family::snare, 0);
    snare.prepare (48000.0);
    PieceSettings s = defaults();
    s.head = 9; // beyond the list: the last selectable head, calfskin
    snare.configure (s);
    // The head table's thickness value goes into the spec's batterDensity unchanged, so the two
    // are compared directly.
    EXPECT_DOUBLE_EQ (snare.getSpec().batterDensity, headData (HeadType::calfskin).thickness);
    s.head = -1;
    s.wires = false;
    // Configured a second time without a reset: the calfskin chosen before must give way to the
    // model's own head, and the damping by the wires must drop to exactly 0.
    snare.configure (s);
    EXPECT_DOUBLE_EQ (snare.getSpec().batterDensity, headData (HeadType::coatedSinglePly).thickness);
    EXPECT_EQ (snare.getSpec().wireDamping, 0.0);

    MembraneDrum kick (Family::kick, 0);
    kick.prepare (48000.0);
    PieceSettings k = defaults();
    k.port = false;
    kick.configure (k);
    EXPECT_EQ (kick.getModes().count, 48u);
    k.port = true;
    kick.configure (k);
    EXPECT_EQ (kick.getModes().count, 49u);
}

TEST (MembraneDrum, StrokesAlternateHandsPressTheBeaterAndCapThePitchDrop)
{
    MembraneDrum snare (Family::snare, 0);
    snare.prepare (48000.0);
    snare.configure (defaults());
    Strike hit;
    hit.speed = 3.0;
    // The side changes with each stroke, starting on the negative one after configure. The
    // position moves along with the angle at a tenth of its size, here 0.02 either way.
    const double expected[] { -0.2, 0.2, -0.2 };
    for (const double angle : expected)
    {
        snare.strike (hit);
        EXPECT_EQ (snare.lastAngleOffset(), angle);
        EXPECT_EQ (snare.lastPositionOffset(), angle / 10.0);
    }

    MembraneDrum kick (Family::kick, 0);
    kick.prepare (48000.0);
    PieceSettings settings = defaults();
    settings.glide = 1.0f;
    kick.configure (settings);
    Strike press;
    press.articulation = Articulation::press;
    press.speed = 10.0;
    kick.strike (press);
    EXPECT_EQ (kick.lastAngleOffset(), 0.0);
    // 8640 samples at 48 kHz are 0.18 seconds of the beater resting on the head.
    EXPECT_EQ (kick.getPressSamples(), 8640);
    // Ordinary strokes lift the beater, so the press count returns to 0. Nothing is rendered
    // between the five strokes, which lets their pitch offsets pile up against the cap of 0.25;
    // the lower bound shows that the offset really got near it.
    for (int i = 0; i < 5; ++i)
        kick.strike (Strike { 1.0f, 10.0 });
    EXPECT_EQ (kick.getPressSamples(), 0);
    EXPECT_LE (kick.getPitchOffset(), 0.25);
    EXPECT_GT (kick.getPitchOffset(), 0.2);

    Strike rim;
    rim.articulation = Articulation::rimshot;
    rim.speed = 4.0;
    snare.strike (rim);
    EXPECT_EQ (snare.getShellStrength(), 1.0);
    snare.strike (hit);
    // The strength is set anew by each stroke: the full 1.0 of the rimshot must not leak into the
    // plain hit after it.
    EXPECT_EQ (snare.getShellStrength(), 0.15);
}

TEST (MembraneDrum, SoundsAfterAStrokeAndFallsSilentAfterReset)
{
    for (const Family family : { Family::kick, Family::snare, Family::tom })
    {
        MembraneDrum drum (family, 2);
        drum.prepare (48000.0);
        drum.configure (defaults());
        EXPECT_FALSE (drum.isActive());
        EXPECT_EQ (peak (renderClose (drum, 256)), 0.0f); // never struck: silent
        drum.strike (Strike { 1.0f, 8.0 });
        EXPECT_GT (peak (renderClose (drum, 4800)), 1e-3f);
        drum.reset();
        // reset has to clear the sound still stored in the drum as well as the active flag, or the
        // exact 0 below would fail.
        EXPECT_FALSE (drum.isActive());
        EXPECT_EQ (peak (renderClose (drum, 256)), 0.0f);
    }
}

TEST (MembraneDrum, AStrokeRingsOutAndTheDrumRetires)
{
    // The snare's wires come to rest against the head with a jitter of rounding; that jitter
    // alone must not keep the drum rendering, and what it still sounded was far below hearing.
    for (const Family family : { Family::kick, Family::snare, Family::tom })
    {
        SCOPED_TRACE (static_cast<int> (family));
        MembraneDrum drum (family, 2);
        drum.prepare (48000.0);
        drum.configure (defaults());
        drum.strike (Strike { 1.0f, 8.0 });
        const float stroke = peak (renderClose (drum, 4800));
        int blocks = 0;
        float last = stroke;
        // The limit is 20 seconds of sound, or 3750 blocks, so a drum that never retires ends the
        // loop and fails the next check instead of hanging the test.
        while (drum.isActive() && blocks < 20 * 48000 / 256)
        {
            last = peak (renderClose (drum, 256));
            ++blocks;
        }
        EXPECT_FALSE (drum.isActive()) << "still ringing after " << blocks << " blocks";
        // 1.6e-5 is about -96 dB as an amplitude ratio. last holds the peak of the final block
        // before retirement, which bounds the step from ringing to silence.
        EXPECT_LT (last, stroke * 1.6e-5f) << "retired above -96 dB";
        EXPECT_EQ (peak (renderClose (drum, 256)), 0.0f);
    }
}

TEST (MembraneDrum, TheDenseRingRestsBeforeTheNextStrokeOfABusyGrooveAndWakesAtIt)
{
    // A kit struck every half second: the ring's own lines stay above their floor nearly that long,
    // what it adds to the drum falls far under hearing sooner.
    for (const Family family : { Family::kick, Family::snare, Family::tom })
    {
        SCOPED_TRACE (static_cast<int> (family));
        MembraneDrum drum (family, 2);
        drum.prepare (48000.0);
        drum.configure (defaults());
        EXPECT_TRUE (drum.denseRingRests()) << "never struck";
        // The second round strikes a drum whose dense ring already rests while its head still
        // sounds, and so proves that a stroke wakes the ring again.
        for (int stroke = 0; stroke < 2; ++stroke)
        {
            drum.strike (Strike { 1.0f, 8.0 });
            EXPECT_GT (peak (renderClose (drum, 256)), 1e-3f);
            EXPECT_FALSE (drum.denseRingRests()) << "the stroke wakes it";
            int samples = 256;
            while (!drum.denseRingRests() && samples < 48000)
            {
                renderClose (drum, 256);
                samples += 256;
            }
            // 24000 samples are the half second between two strokes. The loop above may run to a
            // full second, so a late rest is reported with its real length.
            EXPECT_LT (samples, 24000) << "the ring ran on for " << samples << " samples";
            EXPECT_TRUE (drum.isActive()) << "the head rings on";
        }
    }
}

TEST (MembraneDrum, SnareAnswersTheKickOnlyWithSympathy)
{
    for (const float sympathy : { 0.0f, 0.5f })
    {
        MembraneDrum snare (Family::snare, 0);
        snare.prepare (48000.0);
        PieceSettings s = defaults();
        s.sympathy = sympathy;
        snare.configure (s);
        std::vector<float> kickFar (512);
        // The snare itself is never struck, so whatever it sounds comes from this input: a sine of
        // about 76 Hz at 48 kHz, since 0.01 * 48000 / (2 * pi) = 76.4.
        for (std::size_t i = 0; i < kickFar.size(); ++i)
            kickFar[i] = 0.3f * std::sin (0.01f * static_cast<float> (i));
        std::vector<float> close (512), second (512), far (512);
        snare.render ({ close.data(), second.data(), far.data(), kickFar.data(), nullptr, nullptr }, 512);
        if (sympathy == 0.0f)
        {
            EXPECT_EQ (peak (close), 0.0f);
        }
        else
        {
            EXPECT_GT (peak (close), 0.0f);
        }
    }
}

TEST (Cymbal, HiHatPedalClosesTheDecayTimesAndChokeShortensThem)
{
    Cymbal hihat (Piece::hihat, Family::hihat);
    hihat.prepare (48000.0);
    hihat.configure (defaults());
    const double openLow = hihat.currentLowT60();
    EXPECT_GT (openLow, 1.0);
    hihat.setPedal (1.0f);
    // A fully closed pedal replaces the open decay times with short ones, 25 ms low and 140 ms
    // mid. Opening it must bring back the configured time, so closing may not overwrite that.
    EXPECT_NEAR (hihat.currentLowT60(), 0.025, 1e-9);
    EXPECT_NEAR (hihat.currentMidT60(), 0.14, 1e-9);
    hihat.setPedal (0.0f);
    EXPECT_NEAR (hihat.currentLowT60(), openLow, 1e-9);

    Cymbal crash (Piece::crash1, Family::cymbal);
    crash.prepare (48000.0);
    crash.configure (defaults());
    crash.choke();
    EXPECT_LE (crash.currentLowT60(), 0.18);
    EXPECT_LE (crash.currentMidT60(), 0.1);
    crash.strike (Strike { 1.0f, 5.0 });
    EXPECT_GT (crash.currentLowT60(), 1.0); // the next stroke lifts the choke
}

TEST (Cymbal, BellAndEdgeDriveTheBellModesDifferently)
{
    Cymbal ride (Piece::ride, Family::cymbal);
    ride.prepare (48000.0);
    PieceSettings s = defaults();
    s.variation = 0.0f;
    ride.configure (s);
    Strike edge;
    edge.articulation = Articulation::edge;
    edge.speed = 5.0;
    ride.strike (edge);
    // An edge stroke barely reaches the bell: 0.06 * 0.03 = 0.0018, against more than 0.7 for the
    // bell stroke below.
    EXPECT_NEAR (ride.getBellInputGain(), 0.06f * 0.03f, 1e-6f);
    Strike bell;
    bell.articulation = Articulation::bell;
    bell.speed = 5.0;
    ride.strike (bell);
    EXPECT_GT (ride.getBellInputGain(), 0.7f);
    std::vector<float> far;
    const auto close = renderClose (ride, 9600, &far);
    EXPECT_GT (peak (close), 1e-4f);
    EXPECT_GT (peak (far), 1e-4f);
}

TEST (CymbalPhysics, CornersBellsAndDecay)
{
    CymbalSpec spec;
    spec.radius = 0.35;
    EXPECT_EQ (radiationCornerHz (spec), 250.0);
    spec.radius = 0.09;
    EXPECT_EQ (radiationCornerHz (spec), 900.0);

    CymbalSpec bell;
    bell.bellSize = 0.1;
    CymbalSpec floorBell = bell;
    floorBell.bellSize = 0.15;
    // Bell sizes of 0.1 and 0.15 must give the same frequency, so the smaller one is raised to a
    // floor.
    EXPECT_NEAR (computeBellModes (bell).modes[2].frequency, computeBellModes (floorBell).modes[2].frequency, 1e-9);

    CymbalSpec tiny;
    tiny.thickness = 0.002;
    tiny.bellSize = 0.15;
    tiny.pitch = 2.0;
    // The number of bell modes depends on the spec, so loops over them must go by count.
    EXPECT_LT (computeBellModes (tiny).count, 10u);

    CymbalSpec silent;
    silent.decayFactor = 0.0;
    EXPECT_EQ (cymbalDecay (silent).first, 0.0);
    // A decay factor of 0 gives a decay time of 0, which must not become an infinite rate in the
    // bell modes.
    EXPECT_TRUE (std::isfinite (computeBellModes (silent).modes[0].decay));
}

TEST (Percussion, MutedStrokesShortenEveryMode)
{
    Percussion perc;
    perc.prepare (48000.0);
    PieceSettings s = defaults();
    s.variation = 0.0f;
    perc.configure (s);
    EXPECT_STREQ (perc.getModel().name, "Large Cowbell");
    EXPECT_NEAR (perc.getModes()[0].frequency, 545.0, 1e-9);
    Strike open { 1.0f, 5.0 };
    perc.strike (open);
    const auto openPeak = peak (renderClose (perc, 48000));
    // Without this reset the open stroke would still ring into the muted signal and raise its
    // tail.
    perc.reset();
    Strike muted { 1.0f, 5.0, Articulation::muted };
    perc.strike (muted);
    const auto mutedSignal = renderClose (perc, 48000);
    EXPECT_GT (openPeak, 0.0f);
    // After half a second the muted stroke (decay 30 + 6r) has long died away.
    float tail = 0.0f;
    for (std::size_t i = 24000; i < mutedSignal.size(); ++i)
        tail = std::max (tail, std::abs (mutedSignal[i]));
    // A decay rate of 30 per second leaves e^-15, about 3e-7, after half a second, which is under
    // this limit.
    EXPECT_LT (tail, 1e-6f);
    EXPECT_FALSE (perc.isActive());
}
} // namespace
