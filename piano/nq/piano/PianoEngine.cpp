/*
 * Runs the piano's keys as an instrument: it tunes them for a model, turns note velocities into
 * hammer strikes and tracks how far each damper rests on its strings. prepare sets the sample rate
 * on keys and filters first and then calls setModel, which fills in each key's note, partial
 * levels and zone level. noteOn uses the board, voicing and dynamics set before it and lifts the
 * damper of the struck key. Per-key arrays are indexed by note minus 21.
 */
#include "nq/piano/PianoEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
PianoEngine::PianoEngine() : activity (std::make_unique<Activity>())
{
    for (int i = 0; i < keyCount; ++i)
    {
        activity->keyLevel[i] = activity->sympatheticLevel[i] = activity->damperLift[i] = activity->keyVelocity[i] = 0.0f;
        activity->strikeCount[i].store (0);
    }
    std::fill (std::begin (activity->modeLevel), std::end (activity->modeLevel), 0.0f);
    activity->frameLevel = activity->sustain = 0.0f;
    activity->unaCorda = activity->sostenuto = false;

    // The boards of all three models are calibrated here, each stored at the index of its
    // ModelKind value.
    for (int m = 0; m < 3; ++m)
        boards[(std::size_t)m] = calibratedBoard (static_cast<ModelKind> (m));
    // An engagement of 1 is a damper resting on the strings; noteOn sets 0 for a lifted one.
    damperEngagement.fill (1.0);
    damperRate.fill (50.0);
    damperScale.fill (1.0f);
    registerGain.fill (1.0f);
}

PianoEngine::~PianoEngine() = default;

// A xorshift generator, read as a signed number and scaled to -1 .. 1. The state must never be 0,
// since the shifts would then give 0 forever.
float PianoEngine::random() noexcept
{
    auto x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return (float)static_cast<std::int32_t> (x) * 4.656612873077393e-10f; // 2^-31
}

void PianoEngine::prepare (double sampleRate)
{
    registerValid = false;
    samplePeriod = 1.0 / sampleRate;
    setRegisterLevels (bassDb, trebleDb);
    for (auto& key : keys)
        key.prepare (sampleRate);

    // Coefficient of a 20 Hz high-pass for the direct sound; at 48 kHz g is about 0.0013. The cap
    // keeps the tangent's argument below a quarter turn, where it would blow up.
    const double k = std::tan (std::numbers::pi * std::min (0.49 * sampleRate, 20.0) / sampleRate);
    for (auto& filter : directFilter)
    {
        filter.sampleRate = sampleRate;
        filter.mode = nq::dsp::filters::OnePole::highPass;
        filter.s = 0.0f;
        filter.g = (float)(k / (1.0 + k));
    }
    publishCountdown = (std::int32_t) (0.02 / samplePeriod);
    setModel (model);
    updatePanning();
}

// Silences the keys and puts the dampers back down, but keeps model, tuning, voicing and dynamics.
void PianoEngine::reset() noexcept
{
    for (auto& key : keys)
        key.reset();
    for (auto& filter : directFilter)
        filter.reset();
    keyStates.fill (KeyState {});
    damperEngagement.fill (1.0);
    damperRate.fill (50.0);
    damperScale.fill (1.0f);
    damperContactEnergy.fill (0.0f);
}

void PianoEngine::setModel (ModelKind newModel) noexcept
{
    model = newModel;
    const auto& design = scaleDesign (model);
    const auto& board = getBoard();
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        const int note = (int)i + 21;
        keys[i].setNote (computeNote (design, note, 440.0));
        keys[i].setLongitudinalCoupling (board.longitudinalCoupling);
        // Partials count from 1 and are stored from 0, so partial 1 sits at index 0.
        for (int p = 1; p <= 128; ++p)
            partialLevels[i][(std::size_t)p - 1] = (float)board.partialLevel (note, p);
        keys[i].setPartialLevels (partialLevels[i]);
        zoneLevel[i] = (float)board.keyZoneLevel (note);
    }
    // Decibels to an amplitude factor: -6 dB gives about 0.5.
    boardGain = (float)std::pow (10.0, board.outputDb / 20.0);
    damperEngagement.fill (1.0);
    damperRate.fill (50.0);
    damperScale.fill (1.0f);
    damperContactEnergy.fill (0.0f);
    updatePanning();
}

void PianoEngine::setVoicing (const Voicing& v) noexcept { voicing = v; }

void PianoEngine::setDynamics (float value) noexcept { dynamics = std::clamp (value, 0.25f, 4.0f); }

void PianoEngine::setActionNoise (float value) noexcept { actionNoise = std::clamp (value, 0.0f, 4.0f); }

void PianoEngine::setPerspective (float distance, float warmthAmount) noexcept
{
    micDistance = distance;
    warmth = warmthAmount;
}

double PianoEngine::hammerSpeedFor (float velocity, double curve) noexcept
{
    // Grows from 1 at velocity 0 to 7 at full velocity for any positive curve. With curve 1,
    // velocity 0.5 gives about 2.65.
    return std::pow (7.0, std::pow ((double)std::clamp (velocity, 0.0f, 1.0f), curve));
}

void PianoEngine::noteOn (int note, float velocity) noexcept
{
    if (note < 21 || note > 108)
        return;
    const auto i = (std::size_t) (note - 21);
    // Dynamics stretch or squeeze the velocity around 0.45, which stays put. At dynamics 2,
    // velocity 0.25 becomes 0.05, and 0.85 would reach 1.25 and is held at 1. The floor of 0.02
    // means that even velocity 0 strikes.
    const float e = std::clamp ((velocity - 0.45f) * dynamics + 0.45f, 0.02f, 1.0f);
    // The divisor makes the scale 1 at an e of about 0.598; it runs from about 0.51 at the floor
    // to 1.88 at full strength.
    const double contactScale = (0.27 + 0.73 * (double)e * e) / 0.53142226;

    auto& state = keyStates[i];
    state.down = true;
    state.upBeforeStrike = state.upSeconds;
    state.releasePending = false;
    state.heldSeconds = 0.0;

    const auto& board = getBoard();
    // Speed varies by up to 2 percent and hardness, below, by up to 4, from separate draws, so
    // repeated equal notes differ slightly.
    const double speed = board.dynamicsSpeedFactor (note, e) * std::pow (7.0, std::pow ((double)e, velocityCurve)) * (1.0 + 0.02 * random());
    Strike strike { speed, contactScale, unaCorda, scaleDesign (model).upright, voicing };
    strike.voicing.hardness *= 1.0 + 0.04 * random();
    keys[i].strike (strike);

    // This is the velocity after dynamics and clamping, not the one passed in. The counter tells
    // repeated strikes of equal strength apart.
    activity->keyVelocity[i] = e;
    activity->strikeCount[i].fetch_add (1, std::memory_order_relaxed);

    // The key lifts its own damper at once.
    damperEngagement[i] = 0.0;
    damperContactEnergy[i] = 0.0f;
    damperScale[i] = 1.0f;
    // The key is told at once, so its own damper agrees with the engine's array from the strike
    // on.
    keys[i].setDamperEngagement (0.0);
}

// Unlike noteOn, which ignores notes outside 21 .. 108, the getters take the nearest end: note 10
// reads key 21.
const PianoKey& PianoEngine::getKey (int note) const noexcept { return keys[(std::size_t) (std::clamp (note, 21, 108) - 21)]; }

const PianoEngine::KeyState& PianoEngine::getKeyState (int note) const noexcept
{
    return keyStates[(std::size_t) (std::clamp (note, 21, 108) - 21)];
}

double PianoEngine::getDamperEngagement (int note) const noexcept
{
    return damperEngagement[(std::size_t) (std::clamp (note, 21, 108) - 21)];
}

int PianoEngine::countSoundingKeys() const noexcept
{
    return (int)std::count_if (keys.begin(), keys.end(), [] (const PianoKey& k)
                               { return k.isSounding(); });
}
} // namespace nq::piano
