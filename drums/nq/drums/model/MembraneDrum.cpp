/*
 * Sounds a kick, snare or tom, either from measured body data or from a model of head, shell,
 * stick, wires and a dense high ring. configure() turns the settings into mode lists and
 * constants, strike() starts the contacts and loads the modes for that stroke, and render() adds
 * the sound in chunks of at most 32 samples. When body data is loaded, strokes go to the bodies
 * and the model only runs for sympathetic drive or while it still rings. Whoever loads
 * membraneBank must keep appliedPitchOffset and the press damping in step, since setModes()
 * replaces both pitch and decay.
 */
#include "nq/drums/model/MembraneDrum.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include "nq/drums/content/BodyLibrary.h"
#include "nq/drums/model/MembraneSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace nq::drums
{
namespace
{
using std::numbers::pi;
/// The dense ring's energy below which it counts as silent (about -90 dB).
constexpr float denseRetireEnergy = 1e-9f;
// For a diameter of 14; rebuildShell() scales them to the drum.
constexpr double hoopModesHz[5] = { 480, 1320, 2550, 4150, 6100 };
const ContactSurface rimSurface { 5e6, 0.5, 60.0 };

// Decides whether configure() and setReference() may skip their work. A setting that is not
// compared here would have no effect when it is the only one changed. The comparison is exact, so
// the smallest move of a control counts.
bool sameSettings (const PieceSettings& a, const PieceSettings& b) noexcept
{
    return a.model == b.model && a.tune == b.tune && a.resoTune == b.resoTune && a.head == b.head &&
           a.muffling == b.muffling && a.decay == b.decay && a.strike == b.strike && a.stick == b.stick &&
           a.glide == b.glide && a.wires == b.wires && a.wireTension == b.wireTension && a.sympathy == b.sympathy &&
           a.port == b.port && a.portSize == b.portSize && a.weight == b.weight && a.bloom == b.bloom &&
           a.gap == b.gap && a.micPosition == b.micPosition && a.micDistance == b.micDistance &&
           a.variation == b.variation && a.preferMeasured == b.preferMeasured;
}

bool isMetal (ShellMaterial material) noexcept
{
    return material == ShellMaterial::brass || material == ShellMaterial::aluminum || material == ShellMaterial::steel;
}
} // namespace

MembraneDrum::MembraneDrum (Family f, int index)
    : family (f), tomIndex (f == Family::tom ? std::clamp (index, 0, 3) : 0)
{
    model = modelFor (0);
    // The toms must follow one another in Piece from tom1 on, as tomIndex 0 to 3 is added to it.
    // Without data for the piece, bodyData is null and strike() uses the model.
    const Piece piece =
        family == Family::kick
            ? Piece::kick
            : (family == Family::snare ? Piece::snare : static_cast<Piece> (static_cast<int> (Piece::tom1) + tomIndex));
    bodyData = BodyLibrary::load (piece);
    if (family == Family::kick)
        secondBodyData = BodyLibrary::load (piece, "mirvale");
}

DrumModel MembraneDrum::modelFor (int index) const noexcept
{
    switch (family)
    {
        case Family::kick: return kickModels()[clampIndex (index, kickModels().size())];
        case Family::snare: return snareModels()[clampIndex (index, snareModels().size())];
        default: return tomModel (index, tomIndex);
    }
}

void MembraneDrum::prepare (double newSampleRate)
{
    // The same strokes after a preparation vary alike, led by the same hand.
    randomStart.restart (rng);
    alternate = false;
    for (auto* modal : { &body, &secondBody })
        modal->restartRandom();
    wires.restartRandom();
    dense.restartRandom();
    stickResonance.restartRandom();
    sampleRate = newSampleRate;
    prepareBodies();
    prepareBesselTable();
    membraneBank.prepare (sampleRate, maxMembraneModes);
    shellBank.prepare (sampleRate, 12);
    headContact.prepare (sampleRate);
    rimContact.prepare (sampleRate);
    wires.prepare (sampleRate);
    dense.prepare (sampleRate, 0.5);
    denseHighPass.reset();
    denseRest.reset();
    denseResting = true;
    stickResonance.prepare (sampleRate);
    outputGain = family == Family::kick ? 1.6f : (family == Family::snare ? 2.0f : 5.0f);
    // The settings may be unchanged, but filters and pitch decay depend on the sample rate, so
    // configure() must not return early.
    configured = false;
    configure (settings);
}

void MembraneDrum::setReference (const PieceSettings& newReference)
{
    if (hasReference && sameSettings (newReference, reference))
        return;
    reference = newReference;
    hasReference = true;
    // Nothing is worked out here. Clearing the flag makes the next configure() run in full, even
    // with the same settings.
    configured = false;
}

void MembraneDrum::configure (const PieceSettings& newSettings)
{
    if (configured && sameSettings (newSettings, settings))
        return;
    settings = newSettings;
    configured = true;
    model = modelFor (settings.model);
    configureBodies();

    spec = membraneSpecFor (family, model, settings, false);

    modes = computeMembraneModes (spec);
    appliedPitchOffset = 0.0;

    // Adds up the largest swing each mode can give at the tap after a unit impulse, its gains over
    // its angular frequency. wireDrive then brings drums of any size to a similar wire level: a
    // sum of 0.01 gives 833, and an empty sum gives 0, which leaves the wires undriven.
    double tapSum = 0.0;
    for (std::size_t i = 0; i < modes.count; ++i)
        tapSum += std::abs (static_cast<double> (modes.modes[i].tapGain) * modes.modes[i].inputGain) /
                  (2.0 * pi * modes.modes[i].frequency);
    wireDrive = tapSum > 0.0 ? static_cast<float> (1.0 / (0.12 * tapSum)) : 0.0f;

    DenseSpec denseSpec;
    const double radius = spec.radius;
    // Held below the 0.5 that prepare() passes to dense.prepare().
    denseSpec.totalDelay =
        std::min (0.45, 6000.0 * pi * pi * radius * radius * spec.batterDensity / spec.batterTension);
    auto decayTime = [this] (double frequency, double floor)
    {
        // Turns a decay rate into a 60 dB time: 40 per second gives 6.91 / 40 = 0.173 s. Rates
        // under 0.5 stop at 13.82 s, which is 6.91 / 0.5, so the limit joins without a step and a
        // zero rate is never divided by. The floor keeps the ring from vanishing on a heavily
        // damped head.
        const double d = batterDecayAt (spec, frequency);
        return std::max (floor, d < 0.5 ? 13.82 : 6.91 / d);
    };
    denseSpec.lowT60 = decayTime (1500.0, 0.12);
    denseSpec.midT60 = decayTime (9000.0, 0.07);
    denseSpec.highT60 = decayTime (16000.0, 0.04);
    denseSpec.crossoverHz = 4000.0;
    denseSpec.nonlinearity = 2.0;
    denseSpec.allpassSpread = 0.7;
    denseSpec.wanderDepth = 0.01;
    denseSpec.saturation = 0.6;
    // tomIndex runs from 0 to 3, so four numbers per family keep the seeds of all drums apart.
    denseSpec.seed = 977 * (4 * static_cast<int> (family) + tomIndex + 1);
    dense.configure (denseSpec);

    // Second-order high-pass at 1300 Hz with a Q of 0.7. It keeps the dense ring out of the range
    // where the separate membrane modes carry the sound.
    const double w0 = 2.0 * pi * 1300.0 / sampleRate;
    const double alpha = std::sin (w0) / 1.4;
    const double cosW = std::cos (w0);
    const auto edge = static_cast<float> ((1.0 + cosW) / 2.0 / (1.0 + alpha));
    denseHighPass.setCoefficients ({ edge, static_cast<float> (-(1.0 + cosW) / (1.0 + alpha)), edge,
                                     static_cast<float> (-2.0 * cosW / (1.0 + alpha)),
                                     static_cast<float> ((1.0 - alpha) / (1.0 + alpha)) });

    // Heavier, tighter heads take more force for the same motion, so the drive falls with their
    // wave impedance. A tension of 2500 and a density of 0.25 give 1 / sqrt (400 * 25) = 0.01.
    driveScale = static_cast<float> (1.0 / std::sqrt (400.0 * std::sqrt (spec.batterTension * spec.batterDensity)));
    const double brightGain = 0.6 + 0.6 * model.brightness;
    denseGain =
        static_cast<float> (brightGain * (family == Family::kick ? 8.0 : (family == Family::snare ? 2.0 : 1.8)));

    // These are the modes without glide, matching the appliedPitchOffset cleared above. If a glide
    // is still under way, the next chunk's applyGlide() puts it back.
    membraneBank.setModes (std::span<const dsp::modal::Mode> (modes.modes.data(), modes.count));

    const double tipRadius = family == Family::kick ? 0.03 : 0.006;
    // The radius must be larger than the tip's, or the logarithm is zero or negative and the
    // stiffness with it.
    headSurface.stiffness = 2.0 * pi * spec.batterTension / std::log (radius / tipRadius);
    headSurface.mass = 4.0 * pi * spec.batterDensity * tipRadius * tipRadius;
    headSurface.resistance = 4.0 * std::sqrt (spec.batterTension * spec.batterDensity);

    if (family == Family::kick)
    {
        stick = stickData (kickBeaters()[clampIndex (settings.stick, kickBeaters().size())]);
        stickResonance.setStick (Stick::feltBeater);
    }
    else
    {
        const Stick chosen = handSticks()[clampIndex (settings.stick, handSticks().size())];
        stick = stickData (chosen);
        stickResonance.setStick (chosen);
    }

    shellCoupling = static_cast<float> ((1.3 - 0.6 * model.brightness) * materialData (model.material).shellExcitation);
    // No strength comes near -1, so the call below cannot take its early return. It must rebuild,
    // since material, radius or decay may have changed at the same strength.
    shellStrength = -1.0;
    rebuildShell (0.15);
    wires.setTension (settings.wireTension);
    // The glide falls to 1/e in 30 ms on a snare and 70 ms on the others. A kick at 48 kHz takes
    // 3360 samples, so a chunk of 32 multiplies the offset by about 0.99.
    pitchDecay = std::exp (-1.0 / ((family == Family::snare ? 0.03 : 0.07) * sampleRate));
    pitchDecayChunk = std::pow (pitchDecay, 32);
}

// Builds the shell's modes and, except on a kick, those of the hoops. strength scales the hoops
// alone; because the whole is brought to a fixed level afterwards, a higher strength moves the
// balance from shell to hoops instead of making everything louder. It reads model, spec and
// settings, so configure() sets those first.
void MembraneDrum::rebuildShell (double strength) noexcept
{
    if (std::abs (strength - shellStrength) < 1e-6)
        return;
    shellStrength = strength;
    const MaterialData& material = materialData (model.material);
    const double radius = spec.radius;
    const double decayDivisor = std::max (0.05, static_cast<double> (settings.decay));
    std::size_t count = 0;

    double c = 0.001 * model.thickness * (isMetal (model.material) ? 5.0 : 1.0);
    const double k = c * material.waveSpeed / (radius * 2.0 * pi * radius * std::sqrt (12.0));
    // Bending modes of a thin free ring. They start at 2 because n = 1 gives zero frequency, by
    // which the sum below would divide. These six and the five hoop modes make 11, within the 12
    // that prepare() reserves in shellBank.
    for (int n = 2; n <= 7; ++n)
    {
        const double f = k * n * (n * n - 1) / std::sqrt (n * n + 1.0);
        shellModes[count++] = { f, (pi * f / material.shellQ + 12.0) / decayDivisor, 1.0 / n,
                                static_cast<float> (material.shellLevel * std::sqrt (f / 1000.0)), 0.0f };
    }
    if (family != Family::kick)
    {
        // Smaller drums have higher hoops: a diameter of 10 gives 1.4, which takes 480 Hz to 672
        // Hz, or to about 907 Hz with stiff hoops.
        const double scale = 14.0 / model.diameter * (model.stiffHoops ? 1.35 : 1.0);
        const double q = model.stiffHoops ? 450.0 : 300.0;
        for (int j = 0; j < 5; ++j)
        {
            const double f = hoopModesHz[j] * scale;
            shellModes[count++] = { f, pi * f / q, strength / (j + 1), static_cast<float> (std::pow (f / 1000.0, 0.6)),
                                    0.0f };
        }
    }
    // The sum of the modes' largest swings is brought to 0.2 whatever the material and size. A sum
    // of 0.004 gives a scale of 50.
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::abs (shellModes[i].gain * shellModes[i].inputGain) / (2.0 * pi * shellModes[i].frequency);
    const double scale = sum > 0.0 ? 0.2 / sum : 0.0;
    for (std::size_t i = 0; i < count; ++i)
        shellModes[i].gain = static_cast<float> (shellModes[i].gain * scale);
    shellModeTotal = count;
    shellBank.setModes (std::span<const dsp::modal::Mode> (shellModes.data(), count));
}

float MembraneDrum::random() noexcept
{
    rng = dsp::generators::Xorshift32::advance (rng);
    return dsp::generators::toUnitFloat (rng);
}

void MembraneDrum::strike (const Strike& stroke)
{
    if (bodyData != nullptr)
    {
        strikeBody (stroke);
        return;
    }
    // At zero variation a fifth of the spread remains, so repeated strokes still differ a little.
    const double spread = 0.2 + 0.8 * settings.variation;
    angleOffset = positionOffset = 0.0;
    if (family != Family::kick)
    {
        // Left and right hand take turns, each with its own angle and place on the head. A kick
        // has one beater and stays at zero.
        angleOffset = alternate ? 0.2 : -0.2;
        positionOffset = alternate ? 0.02 : -0.02;
        alternate = !alternate;
    }

    // Each draw has its own statement, which fixes the order: the same random state then gives the
    // same stroke. At full spread this one moves the speed by up to 6 percent either way.
    const double u1 = random();
    const double speed = stroke.speed * (1.0 + 0.12 * spread * (u1 - 0.5));
    // A given position from 0 to 1 maps to 0.05 to 0.9 of the radius; a negative one asks for the
    // drum's own strike position.
    const double base = stroke.position >= 0.0f ? 0.05 + 0.85 * stroke.position : spec.strikePosition;
    rimAmount = 0.0f;
    const double u2 = random();
    const double u3 = random();
    const double angle = angleOffset + 0.5 * spread * (u3 - 0.5);
    const double u4 = random();
    const double u5 = random();
    StickData strokeStick = stick;
    strokeStick.contactStiffness *= 1.0 + 0.5 * spread * (u4 - 0.5);
    strokeStick.mass *= 1.0 + 0.2 * spread * (u5 - 0.5);

    const double headPosition = std::clamp (base + positionOffset + 0.1 * spread * (u2 - 0.5), 0.0, 0.95);
    double excitation = headPosition;
    switch (stroke.articulation)
    {
        case Articulation::crossStick:
            // Strength 1.0 brings out the hoops, against 0.15 for a plain stroke. Only the rim
            // contact starts here, and rimAmount is the share of its force that renderModel()
            // passes on to the head.
            rebuildShell (1.0);
            rimContact.start (strokeStick, rimSurface, 0.6 * speed);
            rimAmount = 0.25f;
            excitation = 0.55;
            break;
        case Articulation::rimshot:
        {
            rebuildShell (1.0);
            // Stick on rim and head at once. rimAmount stays zero, as the head gets its force from
            // its own contact.
            rimContact.start (strokeStick, rimSurface, 0.8 * speed);
            headContact.start (strokeStick, headSurface, 1.05 * speed);
            const double u6 = random();
            excitation = std::clamp (0.82 + 0.05 * (u6 - 0.5), 0.0, 0.95);
            break;
        }
        case Articulation::hoop:
            rebuildShell (1.0);
            rimContact.start (strokeStick, rimSurface, 0.9 * speed);
            rimAmount = 0.04f;
            excitation = 0.9;
            break;
        default:
            rebuildShell (0.15);
            headContact.start (strokeStick, headSurface, speed);
            break;
    }
    // A press damps the head for 0.18 s, or 8640 samples at 48 kHz.
    pressSamples = stroke.articulation == Articulation::press ? static_cast<int> (0.18 * sampleRate) : 0;

    // The order matters: the place and angle of the stroke go into the mode list, setModes() loads
    // it, and only then may applyPress() raise the decays, which setModes() would otherwise
    // overwrite.
    orientStrike (modes, excitation, angle);
    dense.randomiseInput (static_cast<float> (spread));
    stickResonance.strike (static_cast<float> (spread));
    membraneBank.setModes (std::span<const dsp::modal::Mode> (modes.modes.data(), modes.count));
    if (pressSamples > 0)
        applyPress();

    appliedPitchOffset = 0.0;
    const double hardness = std::min (speed / 10.0, 1.0);
    // Hard strokes push the pitch up with the square of their speed: speed 5 at glide 1 adds 0.12
    // * 0.25 = 0.03, or 3 percent. What is left of earlier glides adds to it, up to 25 percent in
    // all.
    pitchOffset = std::min (0.25, pitchOffset + 0.12 * settings.glide * hardness * hardness);
    active = true;
}

void MembraneDrum::applyPress() noexcept
{
    if (pressSamples < 1)
        return;
    // setModes skipped nothing for drum frequencies, so bank indices follow the mode list.
    const std::size_t count = std::min (modes.count, membraneBank.size());
    // Adds to the decay in the mode list, not to the bank's present one, so repeated calls do not
    // pile up. Modes of order 0 are damped most.
    for (std::size_t i = 0; i < count; ++i)
        membraneBank.setDecay (i, modes.modes[i].decay + (modes.shapes[i].order > 0 ? 25.0 : 60.0));
}

void MembraneDrum::applyGlide() noexcept
{
    // Reloading the bank costs time, so shifts under 0.02 percent wait; on a 200 Hz mode that is
    // 0.04 Hz.
    if (std::abs (pitchOffset - appliedPitchOffset) < 2e-4)
        return;
    for (std::size_t i = 0; i < modes.count; ++i)
    {
        // Starts from the unshifted list each time, so the shifts do not multiply from chunk to
        // chunk.
        glideModes[i] = modes.modes[i];
        glideModes[i].frequency *= 1.0 + pitchOffset;
    }
    membraneBank.setModes (std::span<const dsp::modal::Mode> (glideModes.data(), modes.count));
    if (pressSamples > 0)
        applyPress();
    appliedPitchOffset = pitchOffset;
}

void MembraneDrum::reset()
{
    body.reset();
    secondBody.reset();
    membraneBank.reset();
    shellBank.reset();
    headContact.reset();
    rimContact.reset();
    wires.reset();
    dense.reset();
    denseRest.reset();
    denseResting = true;
    stickResonance.reset();
    denseHighPass.reset();
    active = false;
    // appliedPitchOffset keeps its value, as the bank still holds the shifted modes. The
    // difference makes the next applyGlide() load the plain ones.
    pitchOffset = 0.0;
}

void MembraneDrum::render (const PieceBuffers& buffers, int numSamples)
{
    // A snare can sound without a stroke of its own, moved by the other drums, so it is rendered
    // even while inactive.
    const bool driven = family == Family::snare && buffers.sympatheticInput != nullptr && settings.sympathy > 0.0f;
    if (!active && !driven)
        return;
    const float driveGain = driven ? 20.0f * settings.sympathy : 0.0f;
    const float secondWeight = family == Family::kick ? 6.0f : 1.0f;
    const bool withWires = family == Family::snare && settings.wires;

    if (body.isActive())
        body.render (buffers.close, buffers.second, buffers.far, numSamples);
    if (secondBody.isActive())
        secondBody.render (buffers.close, buffers.second, buffers.far, numSamples);
    const bool bodiesActive = body.isActive() || secondBody.isActive();
    // The model may still ring from sympathetic drive that has just stopped, so having body data
    // is not enough to skip it. The wires count only when they are switched on.
    const bool modelQuiet = !headContact.isActive() && !rimContact.isActive() && !(withWires && wires.isActive()) &&
                            dense.energy() <= denseRetireEnergy &&
                            membraneBank.outputEnergy() + shellBank.outputEnergy() <= 1e-12f;
    if (bodyData != nullptr && !driven && modelQuiet)
    {
        active = bodiesActive;
        return;
    }

    // The work arrays in renderModel() hold 32 samples, so n must not exceed that. A block of 100
    // runs as 32, 32, 32 and 4.
    for (int offset = 0; offset < numSamples; offset += 32)
        renderModel (buffers, offset, std::min (32, numSamples - offset), driveGain, secondWeight, withWires, driven);

    active = membraneBank.outputEnergy() + shellBank.outputEnergy() > 1e-12f || headContact.isActive() ||
             rimContact.isActive() || (withWires && wires.isActive()) || dense.energy() > denseRetireEnergy ||
             body.isActive() || secondBody.isActive();
}

void MembraneDrum::renderModel (const PieceBuffers& buffers, int offset, int n, float driveGain, float secondWeight,
                                bool withWires, bool driven) noexcept
{
    applyGlide();
    // Most chunks are 32 samples long: their decay is worked out once.
    pitchOffset *= n == 32 ? pitchDecayChunk : std::pow (pitchDecay, n);
    if (pressSamples > 0)
    {
        pressSamples -= n;
        if (pressSamples <= 0)
        {
            pressSamples = 0;
            // The press is over: loading the list again restores the natural decays. It also
            // removes any glide, so appliedPitchOffset goes to zero and the next chunk's
            // applyGlide() sees the difference.
            membraneBank.setModes (std::span<const dsp::modal::Mode> (modes.modes.data(), modes.count));
            appliedPitchOffset = 0.0;
        }
    }

    float m[32] {}, t[32] {}, s[32] {}, k[32] {}, f1[32] {}, f3[32] {};
    const auto count = static_cast<std::size_t> (n);
    if (driven && !headContact.isActive() && !rimContact.isActive())
    {
        // Only the other drums' sound moves the head: the banks run as vectors, the shell and
        // the stick free as on the per-sample path.
        for (int j = 0; j < n; ++j)
            f1[j] = driveGain * buffers.sympatheticInput[offset + j];
        membraneBank.renderDriven (f1, m, t, count);
        // f1 only lent its space to the drive. Left in place, it would count as a stroke below and
        // wake the dense ring.
        std::fill (f1, f1 + n, 0.0f);
        // Nothing drives the shell here: it rings free.
        shellBank.renderBlock (std::span<float> (s, count), {});
        stickResonance.processBlock (f3, k, n);
    }
    else if (headContact.isActive() || rimContact.isActive() || driven)
    {
        for (int j = 0; j < n; ++j)
        {
            f1[j] = headContact.step();
            f3[j] = rimContact.step();
            // The banks advance before they are excited, so the force of this sample is heard from
            // the next one on.
            m[j] = membraneBank.advance();
            t[j] = membraneBank.tap();
            float force = f1[j] + rimAmount * f3[j];
            if (driven)
                force += driveGain * buffers.sympatheticInput[offset + j];
            membraneBank.excite (force);
            s[j] = shellBank.advance();
            shellBank.excite (f3[j] + shellCoupling * f1[j]);
            k[j] = stickResonance.process (f1[j] + f3[j]);
        }
    }
    else
    {
        membraneBank.renderBlock (std::span<float> (m, count), std::span<float> (t, count));
        shellBank.renderBlock (std::span<float> (s, count), {});
        stickResonance.renderBlock (k, n);
    }

    using dsp::lanes::quarters::inQuarters, dsp::lanes::quarters::loadAs, dsp::lanes::quarters::storeAs;
    float x[32];
    bool struck = false;
    inQuarters (
        n, [&](int j, auto one) __attribute__ ((always_inline)) {
            using V = decltype (one);
            // Contact force for the dense ring, the rim counting for less than the head. Any
            // nonzero value marks the chunk as struck.
            const V v = (loadAs<V> (f1 + j) + 0.3f * loadAs<V> (f3 + j)) * driveScale;
            storeAs (x + j, v);
            if constexpr (std::is_same_v<V, float>)
                struck |= v != 0.0f;
            else
                struck |= (v[0] != 0.0f) | (v[1] != 0.0f) | (v[2] != 0.0f) | (v[3] != 0.0f);
        });
    // A dense ring that has died away stays still until the next stroke: the head and shell
    // often ring on long after it.
    DenseOutput rings[32];
    // A single struck sample ends the rest. While resting, the ring gets idle() in place of the
    // full processing.
    denseResting = denseResting && !struck;
    if (!denseResting && (struck || !dense.hasDiedAway()))
        dense.processBlock (x, 0.0f, rings, n);
    else
        dense.idle (n);

    // The recursions first, the wires over the whole chunk with their states in registers; then the
    // microphones' sums, which run as vectors.
    float h[32] {}, w[32] {};
    float densePeak = 0.0f;
    // A resting ring and its cleared filter give zeros: the filter need not run.
    if (!denseResting)
        for (int j = 0; j < n; ++j)
        {
            // The peak is taken after the filter and gain, so it measures the ring as the
            // microphones will get it.
            h[j] = denseHighPass.processSample (rings[j].tapA) * denseGain;
            densePeak = std::max (densePeak, std::abs (h[j]));
        }
    if (withWires)
    {
        float drive[32];
        inQuarters (
            n, [&](int j, auto one) __attribute__ ((always_inline)) {
                storeAs (drive + j, wireDrive * loadAs<decltype (one)> (t + j));
            });
        wires.processBlock (drive, w, n);
    }
    // Four samples to a vector, each summed in the same order as alone: the same values.
    const float g = outputGain;
    // Only second may be null; close and far must point to real buffers.
    float* const close = buffers.close + offset;
    float* const far = buffers.far + offset;
    float* const second = buffers.second != nullptr ? buffers.second + offset : nullptr;
    const auto sum = [&](int j, auto one) __attribute__ ((always_inline))
    {
        using V = decltype (one);
        const auto at = [j](const float* p) __attribute__ ((always_inline)) { return loadAs<V> (p + j); };
        const V mj = at (m), tj = at (t), hj = at (h), sj = at (s), wj = at (w), kj = at (k);
        storeAs (close + j, at (close) + g * (mj + hj + 0.4f * sj + 0.12f * wj + 0.004f * kj));
        // The far microphone takes the tap signal with the opposite sign to the head's, and more
        // of the shell and wires than the close one.
        storeAs (far + j, at (far) + g * (0.6f * mj - 0.5f * tj + 0.7f * hj + 0.6f * sj + 0.2f * wj + 0.002f * kj));
        if (second != nullptr)
            storeAs (second + j, at (second) + g * (0.25f * hj + secondWeight * tj + 0.2f * sj + 0.5f * wj));
    };
    inQuarters (n, sum);

    if (denseResting)
        return;
    float closePeak = 0.0f;
    // Measured after the sum, so it includes what the bodies and the caller already put into the
    // buffer.
    for (int j = 0; j < n; ++j)
        closePeak = std::max (closePeak, std::abs (close[j]));
    // Both peaks include the output gain, so the ring is weighed against the close signal on one
    // scale.
    if (denseRest.settle (closePeak, g * densePeak, struck, n, dense.holdSamples()))
    {
        // Ring and filter must be cleared together: while denseResting is set neither runs, and h
        // is taken to be zero.
        dense.silence();
        denseHighPass.reset();
        denseResting = true;
    }
}
} // namespace nq::drums
