/*
 * Plays one cymbal or hi-hat, either from a loaded body through modalBody or, without one, by
 * synthesis. In the synthesised route strike() turns an articulation into a stick contact, and
 * render() feeds that contact's force to a dense ring, a bank of bell modes and the stick's own
 * resonance, then filters the sum and adds it to the close and far buffers. configure() derives
 * the coefficients from the settings and the sample rate, so prepare() comes first. Pedal, choke
 * and stroke articulation meet in applyDamping(), which shortens the decays of whatever is
 * ringing.
 */
#include "nq/drums/model/Cymbal.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include "nq/drums/content/BodyLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::drums
{
namespace
{
using std::numbers::pi;

bool sameCymbalSettings (const PieceSettings& a, const PieceSettings& b) noexcept
{
    // configure() and setReference() return early on a match, so a setting that shapes the sound
    // has to be compared here or a change to it goes unheard.
    return a.model == b.model && a.tune == b.tune && a.decay == b.decay && a.strike == b.strike && a.stick == b.stick &&
           a.weight == b.weight && a.bloom == b.bloom && a.gap == b.gap && a.variation == b.variation;
}
} // namespace

// modelFor() reads piece, so piece must be declared ahead of model in the class: members
// initialise in declaration order.
Cymbal::Cymbal (Piece p, Family f) : piece (p), family (f), model (&modelFor (0)), body (BodyLibrary::load (p)) {}

const CymbalModel& Cymbal::modelFor (int index) const noexcept
{
    auto list = piece == Piece::fx      ? fxModels()
                : piece == Piece::ride  ? rideModels()
                : piece == Piece::hihat ? hihatModels()
                                        : crashModels();
    return list[clampIndex (index, list.size())];
}

float Cymbal::random() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toUnitFloat (randomState);
}

float Cymbal::getEffectiveClosedness() const noexcept
{
    if (family != Family::hihat)
        return 0.0f;
    // A negative override means none. One set by a stroke outlasts it, until setPedal() clears it
    // or a later stroke replaces it.
    return closednessOverride >= 0.0f ? closednessOverride : pedalClosedness;
}

void Cymbal::prepare (double newSampleRate)
{
    // The same strokes after a preparation vary alike, the plate swaying from the same phase.
    randomStart.restart (randomState);
    swayRe = 1.0f;
    swayIm = 0.0f;
    modalBody.restartRandom();
    dense.restartRandom();
    stickResonance.restartRandom();
    sampleRate = newSampleRate;
    prepareBody();
    dense.prepare (sampleRate, 0.6);
    bellBank.prepare (sampleRate, 10);
    contacts.prepare (sampleRate);
    stickResonance.prepare (sampleRate);
    // Per-sample factor that falls to 1/e in 4 ms: at 48 kHz exp (-1/192), about 0.9948. The sway
    // below does the same over 1.4 s.
    clash.coefficient = static_cast<float> (std::exp (-1.0 / (0.004 * sampleRate)));
    swayDecay = static_cast<float> (std::exp (-1.0 / (1.4 * sampleRate)));
    // The settings may be unchanged, but coefficients that depend on the sample rate are not: this
    // takes configure() past its early return.
    configured = false;
    configure (settings);
}

// Rebuilds nothing itself; it only makes the next configure() run in full, even with equal
// settings.
void Cymbal::setReference (const PieceSettings& newReference)
{
    if (sameCymbalSettings (newReference, reference))
        return;
    reference = newReference;
    configured = false;
}

void Cymbal::configure (const PieceSettings& newSettings)
{
    if (configured && sameCymbalSettings (newSettings, settings))
        return;
    settings = newSettings;
    configured = true;
    model = &modelFor (settings.model);
    spec = buildFor (settings);
    // Tune is in semitones: 12 doubles the pitch factor and -12 halves it. Pitch and decay factor
    // are set before spec goes to the functions below.
    spec.pitch = std::exp2 (settings.tune / 12.0);
    spec.decayFactor = settings.decay;

    std::tie (lowT60, midT60) = cymbalDecay (spec);
    cascade = static_cast<float> (cascadeStrength (spec, settings.bloom));

    DenseSpec denseSpec;
    denseSpec.totalDelay = std::min (0.6, plateModalDensity (spec));
    denseSpec.lowT60 = lowT60;
    denseSpec.midT60 = midT60;
    denseSpec.crossoverHz = 2500.0;
    denseSpec.nonlinearity = cascade;
    denseSpec.allpassSpread = 0.3 + 0.5 * spec.hammering;
    denseSpec.highT60 = 0.35 + 0.4 * (1.0 - spec.highDamping);
    denseSpec.wanderDepth = 0.02 + 0.04 * spec.hammering;
    denseSpec.saturation = 0.6 + 0.3 * spec.trash;
    // The seed depends on piece and model alone, so a given cymbal keeps its character between
    // runs. Piece 0 with model 0 gives 7919 + 104729 = 112648.
    denseSpec.seed =
        7919 * (static_cast<int> (piece) + 1) + 104729 * (static_cast<int> (clampIndex (settings.model, 64)) + 1);
    dense.configure (denseSpec);

    bellModes = computeBellModes (spec);
    bellBank.setModes (std::span<const dsp::modal::Mode> (bellModes.modes.data(), bellModes.count));

    const double impedance = plateImpedance (spec);
    // The middle value is the mass of a plate disc of radius 0.02: area times thickness times
    // density.
    surface = { 0.0, alloyData (spec.alloy).density * spec.thickness * pi * 0.02 * 0.02, impedance };
    // Four times the impedance halves the drive into the ring.
    denseInputGain = static_cast<float> (0.2 / std::sqrt (53.0 * impedance));

    const Stick chosen = handSticks()[clampIndex (settings.stick, handSticks().size())];
    stick = stickData (chosen);
    stickResonance.setStick (chosen);

    if (body != nullptr)
        applyBodyRule();

    const double fs = sampleRate;
    {
        // Second-order high-pass with a Q of 0.7 (1.4 is twice that). The corner is held below
        // Nyquist: at 48 kHz it goes no higher than 21.6 kHz.
        const double w = 2.0 * pi * std::min (1.5 * radiationCornerHz (spec), 0.45 * fs) / fs;
        const double alpha = std::sin (w) / 1.4;
        const double c = std::cos (w);
        const double norm = 1.0 + alpha;
        const float edge = static_cast<float> ((1.0 + c) / 2.0 / norm);
        for (auto& f : highPass)
            f.setCoefficients ({ edge, static_cast<float> (-(1.0 + c) / norm), edge,
                                 static_cast<float> (-2.0 * c / norm), static_cast<float> ((1.0 - alpha) / norm) });
    }
    {
        // High shelf at 5 kHz: unity at DC and A squared, about 1.78 or +5 dB, at the top. A is 10
        // to the power 5/40, so another boost in dB goes in place of the 5.
        const double A = 1.333521432163324;
        const double w = 2.0 * pi * std::min (5000.0, 0.45 * fs) / fs;
        const double alpha = std::sin (w) / 1.4;
        const double c = std::cos (w);
        const double root = 2.0 * std::sqrt (A) * alpha;
        const double norm = (A + 1.0) - (A - 1.0) * c + root;
        for (auto& f : highShelf)
            f.setCoefficients ({ static_cast<float> (A * ((A + 1.0) + (A - 1.0) * c + root) / norm),
                                 static_cast<float> (-2.0 * A * ((A - 1.0) + (A + 1.0) * c) / norm),
                                 static_cast<float> (A * ((A + 1.0) + (A - 1.0) * c - root) / norm),
                                 static_cast<float> (2.0 * ((A - 1.0) - (A + 1.0) * c) / norm),
                                 static_cast<float> (((A + 1.0) - (A - 1.0) * c - root) / norm) });
    }

    // Larger plates sway more slowly: 2.2 Hz at a diameter of 14, about 1.84 Hz at 20.
    const double swayHz = 2.2 * std::sqrt (14.0 / model->diameter);
    swayCos = static_cast<float> (std::cos (2.0 * pi * swayHz / fs));
    swaySin = static_cast<float> (std::sin (2.0 * pi * swayHz / fs));

    clash.gain = 0.12f;
    // No closedness is negative, so this forces applyDamping() below to run in full on the newly
    // built ring and bell.
    lastClosedness = -1.0f;
    outputGain = family == Family::hihat ? 1.2f : 1.0f;
    // Scales a plain sample difference to a gain of about 1 at 2 kHz whatever the sample rate,
    // rising some 6 dB per octave: about 2 at 4 kHz.
    differentiatorScale = static_cast<float> (fs / (2.0 * pi * 2000.0));
    applyDamping();
}

void Cymbal::applyDamping() noexcept
{
    const float a = getEffectiveClosedness();
    // lastClosedness moves only when damping is applied, so slow pedal moves of less than 0.01 add
    // up until they count.
    if (std::abs (a - lastClosedness) < 0.01f && chokeApplied == choked)
        return;
    const double f = static_cast<double> (a) * a;
    // Interpolates decay times geometrically, by the square of the closedness, towards 0.025 s low
    // and 0.14 s mid. With lowT60 at 2.5 s, f = 0.5 gives 0.25 s.
    double low = std::exp (std::log (lowT60) + f * (std::log (0.025) - std::log (lowT60)));
    double mid = std::exp (std::log (midT60) + f * (std::log (0.14) - std::log (midT60)));
    // A zero or negative time has no usable logarithm; the written form of the test also catches
    // NaN.
    if (!(lowT60 > 0.0))
        low = lowT60;
    if (!(midT60 > 0.0))
        mid = midT60;
    if (choked)
    {
        // Choking only ever shortens: a pedal that already damps harder keeps its shorter times.
        low = std::min (low, 0.18);
        mid = std::min (mid, 0.1);
    }
    appliedLow = low;
    appliedMid = mid;
    dense.setDecay (low, mid);
    // Only closedness beyond that of the recording adds damping. Recorded at 0.5, a fully closed
    // pedal adds 20 · (1 - 0.25) = 15, and anything up to 0.5 adds none.
    if (body != nullptr)
        modalBody.setExtraDamping (
            choked ? 30.0f : 20.0f * std::max (0.0f, static_cast<float> (f) - recordedClosedness * recordedClosedness));

    bellModes = computeBellModes (spec);
    bellBank.setModes (std::span<const dsp::modal::Mode> (bellModes.modes.data(), bellModes.count));
    // Added to each mode's own decay as computed afresh above, so repeated calls do not
    // accumulate.
    const double extra = choked ? 40.0 : 300.0 * f;
    for (std::size_t i = 0; i < bellModes.count && i < bellBank.size(); ++i)
        bellBank.setDecay (i, bellModes.modes[i].decay + extra);

    chokeApplied = choked;
    lastClosedness = a;
}

void Cymbal::choke()
{
    // Holds until the next strike() clears it.
    choked = true;
    applyDamping();
}

void Cymbal::setPedal (float position)
{
    // Moving the pedal takes control back from the last stroke's articulation.
    closednessOverride = -1.0f;
    pedalClosedness = std::clamp (position, 0.0f, 1.0f);
    applyDamping();
}

void Cymbal::strike (const Strike& stroke)
{
    choked = false;
    if (body != nullptr)
    {
        strikeBody (stroke);
        return;
    }
    // Scales the random spread of a stroke. At variation 0 a fifth remains: speed then varies by
    // ±1.2 %, against ±6 % at variation 1.
    const float s = 0.2f + 0.8f * settings.variation;
    // A negative position means none was given; the strike setting then places the stroke between
    // 0.35 and 0.9, where 0 is the centre and 1 the edge.
    const float centre = stroke.position >= 0.0f ? stroke.position : 0.35f + 0.55f * settings.strike;
    // The order of the random() calls is part of how strokes repeat after prepare(): adding or
    // moving one changes the strokes that follow.
    float t = centre + 0.08f * s * (random() - 0.5f);
    double speed = stroke.speed * (1.0 + 0.12 * s * (random() - 0.5f));
    // Varied on a copy, so that the deviations do not build up from stroke to stroke.
    StickData strokeStick = stick;
    strokeStick.contactStiffness *= 1.0 + 0.5 * s * (random() - 0.5f);
    strokeStick.mass *= 1.0 + 0.2 * s * (random() - 0.5f);
    double resistance = surface.resistance;
    bool positionRule = true;
    bool edgeStick = false;
    const float pedal = pedalClosedness;
    const float openness = stroke.openness;

    // Cases that clear positionRule have the effect of their place in their own resistance factor,
    // so the rule after the switch must not apply it twice.
    switch (stroke.articulation)
    {
        case Articulation::edge: edgeStick = true, t = 0.97f, resistance *= 0.718, positionRule = false; break;
        case Articulation::bell:
            // Stays between 0.08 and 0.13, well inside the quarter where the bell is driven
            // strongly.
            t = 0.08f + 0.05f * s * random();
            resistance *= 5.0;
            break;
        case Articulation::closedTip:
            // The pedal can hold the hats tighter than this stroke asks for, but not looser.
            closednessOverride = std::max (0.92f, pedal);
            resistance *= 2.0;
            break;
        case Articulation::closedEdge:
            edgeStick = true, closednessOverride = std::max (0.88f, pedal), t = 0.97f, resistance *= 0.718,
            positionRule = false;
            break;
        case Articulation::open:
            // Negative openness means none was given. From 0.05 to 1 closedness is its complement,
            // with the edge of the stick from 0.6 up: 0.7 gives 0.3. Below 0.05 it stays at 0.95,
            // which meets the ramp without a step.
            if (openness < 0.0f)
                edgeStick = true, closednessOverride = 0.1f;
            else if (openness > 1.0f)
                edgeStick = true, closednessOverride = 0.0f;
            else if (openness < 0.05f)
                closednessOverride = 0.95f;
            else
                edgeStick = openness >= 0.6f, closednessOverride = 1.0f - openness;
            break;
        case Articulation::pedal:
            speed *= 0.35, closednessOverride = 1.0f, t = 0.95f, resistance *= 0.73, positionRule = false;
            break;
        case Articulation::footSplash:
            speed *= 0.5;
            closednessOverride = openness >= 0.0f ? std::clamp (1.0f - openness, 0.0f, 0.95f) : 0.15f;
            t = 0.95f, resistance *= 2.0 * 0.73, positionRule = false;
            break;
        default: break;
    }
    if (edgeStick)
    {
        // Heavier and softer means a longer contact: by ContactTime::contactSeconds(), 2 / 0.6 at
        // an exponent of 1.5 makes it about 1.6 times as long.
        strokeStick.mass *= 2.0;
        strokeStick.contactStiffness *= 0.6;
        speed *= 1.1;
    }
    if (positionRule)
        resistance *= t < 0.0f ? 1.3 : (t > 1.0f ? 0.7 : 0.7 + 0.6 * (1.0 - t));

    // Falls from 1.25 at the centre to 0.05 a quarter of the way out, then fades to nothing at the
    // edge.
    bellInputGain = t < 0.25f ? 1.2f * (1.0f - 4.0f * t) + 0.05f : 0.06f * (1.0f - t);
    dense.randomiseInput (s);
    stickResonance.strike (s);
    // Without this, a closedness within 0.01 of the last one would skip the pass.
    lastClosedness = -1.0f;
    applyDamping();
    ContactSurface struck = surface;
    struck.resistance = resistance;
    contacts.start (strokeStick, struck, speed);
    // Strokes push the sway further, up to 0.5. Speeds of 10 and over push fully; at 5 an edge
    // stroke adds 0.175.
    if (family != Family::hihat)
        swayDepth =
            std::min (swayDepth + static_cast<float> (std::min (speed / 10.0, 1.0)) * (t > 0.9f ? 0.35f : 0.12f), 0.5f);
    active = true;
}

void Cymbal::render (const PieceBuffers& buffers, int numSamples)
{
    // Output is added to the buffers, so returning here leaves them as they are.
    if (!active)
        return;
    if (body != nullptr)
    {
        if (modalBody.isActive())
            modalBody.render (buffers.close, buffers.far, numSamples);
        active = modalBody.isActive();
        return;
    }
    // The more open the hats, the harder they must ring to clash: with gap at 1, 0.62 fully open
    // and 0.02 closed.
    const float threshold = 0.02f + 0.6f * settings.gap * (1.0f - getEffectiveClosedness());
    // Each block starts undamped; the follower runs on.
    clash.damping = 0.0f;
    // Only the hi-hat's clash feeds the ring back into its own damping; the other cymbals run
    // the dense ring a chunk at a time.
    const bool clashing = family == Family::hihat;
    constexpr int chunk = 32;
    float forces[chunk], sticks[chunk], denseInputs[chunk], bells[chunk], bellTaps[chunk];
    DenseOutput rings[chunk];
    for (int offset = 0; offset < numSamples; offset += chunk)
    {
        const int m = std::min (chunk, numSamples - offset);
        // Between strokes no contact runs: the forces are silence, without a call a sample.
        const bool touching = contacts.isActive();
        if (!touching)
        {
            std::fill (forces, forces + m, 0.0f);
            std::fill (denseInputs, denseInputs + m, 0.0f);
        }
        if (clashing)
        {
            // touching is read once a chunk, so a contact that ends within the chunk is still
            // stepped to its end.
            for (int c = 0; touching && c < m; ++c)
            {
                forces[c] = contacts.step();
                denseInputs[c] = forces[c] * denseInputGain;
            }
            clash.threshold = threshold;
            dense.processClashing (denseInputs, clash, rings, m);
        }
        else
        {
            bool struck = false;
            for (int c = 0; touching && c < m; ++c)
            {
                forces[c] = contacts.step();
                denseInputs[c] = forces[c] * denseInputGain;
                struck = struck || denseInputs[c] != 0.0f;
            }
            // A ring that has died away stands still while the bell rings on.
            if (struck || !dense.hasDiedAway())
                dense.processBlock (denseInputs, 0.0f, rings, m);
            else
            {
                dense.idle (m);
                // The array still holds the previous chunk's ring, which the mix below would
                // otherwise repeat.
                std::fill (rings, rings + m, DenseOutput {});
            }
        }
        stickResonance.processBlock (forces, sticks, m);
        bool forced = false;
        for (int c = 0; touching && c < m; ++c)
        {
            // Reuses the ring's input buffer for the bell, so this must follow the ring's
            // processing. Without a contact the buffer still holds its zeros.
            denseInputs[c] = forces[c] * bellInputGain;
            forced = forced || denseInputs[c] != 0.0f;
        }
        // The bell dies away within a second or two while the ring goes on: then it rests.
        if (bellRest.mustRender (forced))
        {
            // Between strokes the bell rings free, which the free loop does at less cost.
            if (forced)
                bellBank.renderDriven (denseInputs, bells, bellTaps, static_cast<std::size_t> (m));
            else
            {
                std::fill (bells, bells + m, 0.0f);
                bellBank.renderBlock (std::span<float> (bells, static_cast<std::size_t> (m)), {});
            }
            if (bellRest.settle (bellBank.outputEnergy(), forced))
                bellBank.reset();
        }
        else
            std::fill (bells, bells + m, 0.0f);

        // The sway, then both outputs' differentiator and filters a chunk at a time: the same
        // values, with the two channels' recursions side by side.
        float diffs[2][chunk], sways[chunk];
        for (int j = 0; j < m; ++j)
        {
            // Rotates the sway by one sample's angle; the new real part waits in re because the
            // imaginary part needs the old one.
            const float re = swayRe * swayCos - swayIm * swaySin;
            swayIm = swayRe * swaySin + swayIm * swayCos;
            swayRe = re;
            swayDepth *= swayDecay;
            sways[j] = swayIm * swayDepth;

            const DenseOutput d = rings[j];
            const float b = bells[j];
            const float x[2] = { 0.35f * b + d.tapA, 0.35f * b + d.tapB };
            for (int c = 0; c < 2; ++c)
            {
                diffs[c][j] = (x[c] - previous[c]) * differentiatorScale;
                // Carried across chunks and blocks, so the differentiator sees no jump at their
                // seams.
                previous[c] = x[c];
            }
        }
        const auto count = static_cast<std::size_t> (m);
        dsp::filters::Biquad<float>::processCascadedPair (highPass[0], highShelf[0], std::span<float> (diffs[0], count),
                                                          highPass[1], highShelf[1],
                                                          std::span<float> (diffs[1], count));
        float* const close = buffers.close + offset;
        float* const far = buffers.far + offset;
        // Four samples to a vector, each summed in the same order as alone: the same values.
        dsp::lanes::quarters::inQuarters (
            m, [&](int j, auto one) __attribute__ ((always_inline)) {
                using V = decltype (one);
                using dsp::lanes::quarters::loadAs, dsp::lanes::quarters::storeAs;
                // The sway moves the close signal fully and the far one by 0.3 of it. With depth
                // at most 0.5, the close gain stays between about 0.5 and 1.5.
                const V k = loadAs<V> (sticks + j), w = loadAs<V> (sways + j);
                storeAs (close + j,
                         loadAs<V> (close + j) + outputGain * ((1.0f + w) * loadAs<V> (diffs[0] + j) + 0.02f * k));
                storeAs (far + j,
                         loadAs<V> (far + j) + outputGain * ((1.0f + 0.3f * w) * loadAs<V> (diffs[1] + j) + 0.01f * k));
            });
    }
    // Keeps the sway oscillator on the unit circle over long rings.
    const float magnitude = std::sqrt (swayRe * swayRe + swayIm * swayIm);
    if (magnitude > 0.0f)
        swayRe /= magnitude, swayIm /= magnitude;

    // The contact counts too: a stroke that has only just begun may not have put energy into the
    // ring or bell yet.
    active = contacts.isActive() || dense.energy() > 1e-9f || bellBank.outputEnergy() > 1e-10f;
}

// Silences what rings, but pedal, choke, settings, random sequence and sway phase carry on.
void Cymbal::reset()
{
    modalBody.reset();
    dense.reset();
    bellBank.reset();
    bellRest.reset();
    contacts.reset();
    stickResonance.reset();
    active = false;
    for (int c = 0; c < 2; ++c)
    {
        highPass[c].reset();
        highShelf[c].reset();
        previous[c] = 0.0f;
    }
    clash.follower = 0.0f;
    swayDepth = 0.0f;
}
} // namespace nq::drums
