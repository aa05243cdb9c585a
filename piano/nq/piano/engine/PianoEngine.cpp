/*
 * Sets the piano up and takes its notes, voicing and model changes, leaving the sound itself to
 * renderSection. prepare fixes the sample period and the decay factors, then calls setModel, which
 * derives the key, frame and crossover values from the selected board. noteOn turns a velocity
 * into a hammer speed, strikes the key and leaves its noises in pulses, action and zoneNoise for
 * the render side to play out. silence clears what is ringing; reset also clears the key, damper
 * and random state.
 */
#include "nq/piano/engine/PianoEngine.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include "nq/piano/board/BoardFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
PianoEngine::PianoEngine() : activity (std::make_unique<Activity>())
{
    for (int i = 0; i < keyCount; ++i)
    {
        activity->keyLevel[i] = activity->sympatheticLevel[i] = activity->damperLift[i] = activity->keyVelocity[i] =
            0.0f;
        activity->strikeCount[i].store (0);
    }
    std::fill (std::begin (activity->modeLevel), std::end (activity->modeLevel), 0.0f);
    activity->frameLevel = activity->sustain = 0.0f;
    activity->unaCorda = activity->sostenuto = false;

    for (int m = 0; m < 3; ++m)
        boards[(std::size_t)m] = boardData (static_cast<ModelKind> (m));
    // An engagement of 0 means lifted and a gain of 0 means mute, so the zeroed arrays are
    // overwritten to start with the dampers on the strings and the registers at unity.
    damperEngagement.fill (1.0);
    damperRate.fill (50.0);
    damperScale.fill (1.0f);
    registerGain.fill (1.0f);
}

PianoEngine::~PianoEngine() = default;

void PianoEngine::holdActivity() noexcept
{
    // Keeps renderBoard running for at least 1.5 s more, 72000 samples at 48 kHz; a longer hold is
    // not shortened.
    activityHold = std::max (activityHold, (std::int32_t) (1.5 / samplePeriod));
}

float PianoEngine::random() noexcept
{
    // Strikes, noise bursts and the pedal swell share this one sequence, so an added or reordered
    // draw changes the variations after it. A xorshift state of zero would stay zero, so the seed
    // must not be zero.
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toSignedFloat (randomState);
}

void PianoEngine::prepare (double sampleRate)
{
    // Forces setRegisterLevels to recompute although the levels handed to it below are the stored
    // ones.
    registerValid = false;
    samplePeriod = 1.0 / sampleRate;
    setRegisterLevels (bassDb, trebleDb);
    for (auto& key : keys)
        key.prepare (sampleRate);
    keySections.assign ((std::size_t)keyCount * maxSection, 0.0f);
    sympathetic.prepare (sampleRate);
    soundboard.prepare (sampleRate, boards);
    // The crossover low-passes the keys' forces and the sympathetic strings push with their rings.
    soundboard.setSmoothForces (true);
    frameModes.prepare (sampleRate, 16);
    action.prepare (sampleRate);
    pulses.prepare (sampleRate);
    // Decay over 256 samples with a 20 ms time constant, about 0.77 at 48 kHz; renderSection
    // applies it once per call. The two factors below are per sample.
    knockEnergyDecay = (float)std::exp (-256.0 * samplePeriod / 0.02);
    zoneNoiseDecay = (float)std::exp (-samplePeriod / 0.004);
    pedalSwellDecay = (float)std::exp (-samplePeriod / 0.08);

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

void PianoEngine::reset() noexcept
{
    // silence leaves key states and dampers alone because renderSection also calls it to recover
    // from a non-finite section, where held keys stay held.
    silence();
    // The same notes after a reset play the same variations.
    randomState = initialRandomState;
    keyStates.fill (KeyState {});
    damperEngagement.fill (1.0);
    damperRate.fill (50.0);
    damperScale.fill (1.0f);
    damperContactEnergy.fill (0.0f);
}

void PianoEngine::silence() noexcept
{
    for (auto& key : keys)
        key.reset();
    for (auto& filter : directFilter)
        filter.reset();
    soundboard.reset();
    sympathetic.reset();
    highSplitLow.fill (0.0f);
    highSplitPrevious.fill (0.0f);
    zoneNoise.fill (0.0f);
    pedalSwell = 0.0f;
    keyHighPassLow.fill (0.0f);
    keyHighPassSecond.fill (0.0f);
    crossover.state = {};
    // At zero the next section skips the board unless something sounds again, and it drops the old
    // playedEnergy.
    activityHold = 0;
    pulses.reset();
    frameModes.reset();
    action.reset();
    knockEnergy = 0.0f;
}

void PianoEngine::setModel (ModelKind newModel) noexcept
{
    // getBoard indexes by model, and bridgeCoupling is asked of the selected board, so both are
    // switched before the key loop.
    model = newModel;
    soundboard.select (model);
    soundboard.setPerspective (micDistance, warmth);
    const auto& design = scaleDesign (model);
    const auto& board = getBoard();
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        const int note = (int)i + 21;
        const auto parameters = computeNote (design, note, 440.0);
        keys[i].setNote (parameters);
        keys[i].setBridgeCoupling (soundboard.bridgeCoupling ((int)i));
        modalLevel[i] = (float)board.keyModalLevel (note);
        // One-pole coefficient for a cutoff at half the fundamental: 2 pi times f / 2 is pi f. A
        // 440 Hz key at 48 kHz gives 1 - exp (-0.0288), about 0.028.
        keyHighPass[i] =
            portHighPassSteps ((float)(1.0 - std::exp (-std::numbers::pi * parameters.frequency * samplePeriod)));
        keys[i].setLongitudinalCoupling (board.longitudinalCoupling);
        for (int p = 1; p <= 128; ++p)
            partialLevels[i][(std::size_t)p - 1] = (float)board.partialLevel (note, p);
        keys[i].setPartialLevels (partialLevels[i]);
        zoneLevel[i] = (float)board.keyZoneLevel (note);
    }
    boardGain = (float)std::pow (10.0, board.outputDb / 20.0);
    // Noises and frame forces are multiplied by this beforehand, which cancels the boardGain
    // applied at the output.
    inverseBoardGain = 1.0f / boardGain;
    frameLevel = (float)board.frameGain;

    // The iron frame rings at the bending modes of its bars.
    std::array<nq::dsp::modal::Mode, 16> frame {};
    const auto frameCount = std::min<std::size_t> (board.frameFrequencyHz.size(), frame.size());
    for (std::size_t m = 0; m < frameCount; ++m)
    {
        const double f = board.frameFrequencyHz[m];
        const double w = 2.0 * std::numbers::pi * f;
        // The decay rate is pi f / Q per second, so 100 Hz at a Q of 50 falls by a factor of e in
        // about 0.16 s. The output weight grows with the square of the frequency.
        frame[m] = { f, std::numbers::pi * f / board.frameQ, 0.005, (float)(0.019 * w * w), 0.0f };
    }
    // The rest stand still (no input, no output) but keep the bank at its full size: a driven run rings
    // whole groups of eight, and a lane left over from a larger frame would ring on in it.
    for (std::size_t m = frameCount; m < frame.size(); ++m)
        frame[m] = { 100.0, 0.0, 0.0, 0.0f, 0.0f };
    frameModes.setModes (frame);
    frameModes.reset();

    // Second-order Butterworth low-pass at the crossover: the board's modes take the port forces below it.
    const double K = std::tan (std::numbers::pi * std::min (board.crossoverHz, 0.49 / samplePeriod) * samplePeriod);
    // The section passes a constant unchanged, since b0 + b1 + b2 equals 1 + a1 + a2. With the
    // crossover at a quarter of the sample rate, K is 1, g and b0 are 0.293, b1 is 0.586, a1 is 0
    // and a2 is 0.172.
    const double g = 1.0 / (1.0 + std::numbers::sqrt2 * K + K * K);
    crossover.section.b0 = crossover.section.b2 = (float)(K * K * g);
    crossover.section.b1 = (float)(2.0 * K * K * g);
    crossover.section.a1 = (float)(2.0 * (K * K - 1.0) * g);
    crossover.section.a2 = (float)((1.0 - std::numbers::sqrt2 * K + K * K) * g);
    crossover.state = {};
    keyHighPassLow.fill (0.0f);
    keyHighPassSecond.fill (0.0f);
    activityHold = 0;
    damperEngagement.fill (1.0);
    damperRate.fill (50.0);
    damperScale.fill (1.0f);
    damperContactEnergy.fill (0.0f);
    highSplitCoefficient = (float)(1.0 - std::exp (-2.0 * std::numbers::pi * board.crossoverHz * samplePeriod));
    highSplitLow.fill (0.0f);
    highSplitPrevious.fill (0.0f);
    updateSympatheticNotes();
    updatePanning();
}

void PianoEngine::updateSympatheticNotes() noexcept
{
    const auto& design = scaleDesign (model);
    const auto& board = getBoard();
    std::array<NoteParameters, keyCount> notes;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        notes[i] = computeNote (design, (int)i + 21, 440.0);
        sympathetic.setNote ((int)i, notes[i], voicing, board, soundboard.bridgeCoupling ((int)i));
        sympathetic.setStruck ((int)i, false);
        sympathetic.setDamperEngagement ((int)i, damperEngagement[i]);
    }
    sympathetic.setDuplex (notes, board);
    sympathetic.setCoupling ((float)board.sympathetic);
}

void PianoEngine::setVoicing (const Voicing& v) noexcept
{
    // Only the string losses and stiffness change what the free strings ring at.
    const bool rebuild = v.inharmonicity != voicing.inharmonicity || v.sustain != voicing.sustain ||
                         v.trebleDamping != voicing.trebleDamping;
    voicing = v;
    if (rebuild)
        updateSympatheticNotes();
}

void PianoEngine::setDynamics (float value) noexcept { dynamics = std::clamp (value, 0.25f, 4.0f); }

void PianoEngine::setActionNoise (float value) noexcept { actionNoise = std::clamp (value, 0.0f, 4.0f); }

void PianoEngine::setPerspective (float distance, float warmthAmount) noexcept
{
    micDistance = distance;
    warmth = warmthAmount;
    soundboard.setPerspective (distance, warmthAmount);
}

double PianoEngine::hammerSpeedFor (float velocity, double curve) noexcept
{
    // For a positive curve this runs from 1 at velocity 0 to 7 at velocity 1; at curve 1, velocity
    // 0.5 gives the square root of 7, about 2.65.
    return std::pow (7.0, std::pow ((double)std::clamp (velocity, 0.0f, 1.0f), curve));
}

void PianoEngine::noteOn (int note, float velocity) noexcept
{
    if (note < 21 || note > 108)
        return;
    const auto i = (std::size_t) (note - 21);
    // A velocity that is not a number strikes as softly as any.
    const float shaped = (velocity - 0.45f) * dynamics + 0.45f;
    // Dynamics pivots on 0.45: a velocity of 0.9 becomes 0.675 at dynamics 0.5, and 1.35, clamped
    // to 1, at dynamics 2.
    const float e = std::clamp (std::isnan (shaped) ? 0.0f : shaped, 0.02f, 1.0f);
    const double contactScale = (0.27 + 0.73 * (double)e * e) / 0.53142226;

    const auto& board = getBoard();
    const double speed = board.dynamicsSpeedFactor (note, e) * std::pow (7.0, std::pow ((double)e, velocityCurve)) *
                         (1.0 + 0.02 * random());
    // A curve that gives no hammer speed (not a number) strikes nothing: the action and the knocks would
    // carry the fault on.
    if (!std::isfinite (speed))
        return;

    // The key state changes only past the early returns, so an ignored strike leaves it as it was.
    // upBeforeStrike keeps how long the key had been up, and clearing releasePending cancels a
    // release still waiting from the note before.
    auto& state = keyStates[i];
    state.down = true;
    state.upBeforeStrike = state.upSeconds;
    state.releasePending = false;
    state.heldSeconds = 0.0;
    Strike strike { speed, contactScale, unaCorda, scaleDesign (model).upright, voicing };
    strike.voicing.hardness *= 1.0 + 0.04 * random();
    keys[i].strike (strike);

    // The knock of the hammer shank and key bed; simultaneous strikes add in energy, not amplitude.
    const auto [soft, wood] = board.knockShares (note);
    const float A = (float)(std::pow (speed, 1.1) * soft * board.knock * contactScale * actionNoise * 0.0013);
    // knockEnergy holds the root of the summed squares, and the pulse gets only what this strike
    // adds: with E = 4, a strike of A = 3 gives P = 1 and leaves 5.
    const float E = knockEnergy;
    const float P = std::sqrt (A * A + E * E) - E;
    knockEnergy = E + P;
    // Keys 0 to 21 fall in quarter 0 and 22 to 43 in quarter 1; key 50 gives 200 / 88 = 2. The
    // knock point of that number takes twice the share of another.
    const std::size_t quarter = 4 * i / (std::size_t)keyCount;
    for (std::size_t z = 0; z < PulseRings::knockPointCount; ++z)
        pulses.schedule (PulseRings::Target::knock, z, 0.005, P * (z == quarter ? 0.4f : 0.2f), 0.004);
    pulses.schedule (PulseRings::Target::frame, 0, 0.0012, (float)wood * P, 0.004);
    // P / A scales the action by the same share of the strike that the knock kept. With action
    // noise at 0, A is 0 and the guard avoids the division.
    action.keyDown (i, (float)speed,
                    (float)(contactScale * actionNoise * inverseBoardGain * board.knock) * (A > 0.0f ? P / A : 0.0f));
    holdActivity();

    activity->keyVelocity[i] = e;
    activity->strikeCount[i].fetch_add (1, std::memory_order_relaxed);

    // The key lifts its own damper at once.
    damperEngagement[i] = 0.0;
    damperContactEnergy[i] = 0.0f;
    damperScale[i] = 1.0f;
    keys[i].setDamperEngagement (0.0);
    sympathetic.setDamperEngagement ((int)i, 0.0);
    // renderSection takes this mark back once the key has fallen silent.
    sympathetic.setStruck ((int)i, true);

    // The hammer's felt and shank rustle, spread over the zones around the key.
    const auto w = board.zoneWeights ((int)i);
    // Adds to what earlier strikes left; addNoiseBursts plays the sum and lets it decay.
    for (std::size_t z = 0; z < 4; ++z)
        zoneNoise[z] += (float)(actionNoise * inverseBoardGain * w[z] * board.hammerNoise * 0.006 * speed);
}

const PianoKey& PianoEngine::getKey (int note) const noexcept
{
    return keys[(std::size_t) (std::clamp (note, 21, 108) - 21)];
}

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
    return (int)std::count_if (keys.begin(), keys.end(), [] (const PianoKey& k) { return k.isSounding(); });
}
} // namespace nq::piano
