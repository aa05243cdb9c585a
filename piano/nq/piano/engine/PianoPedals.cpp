#include "nq/piano/engine/PianoEngine.h"

#include <algorithm>
#include <cmath>

namespace nq::piano
{
bool PianoEngine::isFree (std::size_t i) const noexcept
{
    const auto& s = keyStates[i];
    return !s.down && !s.sostenutoHeld && !s.releasePending;
}

double PianoEngine::damperEngagementFor (int key) const noexcept
{
    const auto i = (std::size_t)std::clamp (key, 0, keyCount - 1);
    if (!isFree (i))
        return 0.0;
    const double x = (0.62 - sustain) / 0.47;
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x * x * x);
}

void PianoEngine::applyDamper (std::size_t i, double e) noexcept
{
    double applied = e;
    if (e < 0.5)
    {
        damperScale[i] = 1.0f;
        damperContactEnergy[i] = 0.0f;
    }
    else if (!(damperContactEnergy[i] > 0.0f))
    {
        // The grip is measured against the string's energy when the felt lands.
        damperContactEnergy[i] = std::max (1e-20f, keys[i].energy());
        damperScale[i] = 1.0f;
    }
    else
        applied = damperScale[i] * e;
    keys[i].setDamperEngagement (applied);
    sympathetic.setDamperEngagement ((int)i, e);
}

void PianoEngine::noteOff (int note, float releaseVelocity) noexcept
{
    if (note < 21 || note > 108)
        return;
    const auto i = (std::size_t) (note - 21);
    auto& state = keyStates[i];
    const bool wasDown = state.down;
    state.down = false;
    activity->keyVelocity[i] = 0.0f;
    const float v = std::clamp (releaseVelocity, 0.0f, 1.0f);
    if (!wasDown)
        return;

    const double held = state.heldSeconds;
    double wait = 0.0;
    state.upSeconds = 0.0;
    if (state.upBeforeStrike < 0.16)
        wait = held < 0.3 ? 0.1 : 0.0; // a fast repetition keeps the damper up a little longer
    else
        wait = std::max (0.0, 0.07 - 0.4 * held); // short notes still ring briefly

    if (wait > 0.0)
    {
        state.releasePending = true;
        state.releaseVelocity = v;
        state.releaseDelay = wait;
    }
    else
        finishRelease (i, v);
}

void PianoEngine::finishRelease (std::size_t i, float v) noexcept
{
    // A fast release (v = 1) drops the damper in 8 ms, a slow one (v = 0) in 45 ms.
    damperRate[i] = 1.0 / (0.008 + 0.037 * (1.0 - v));

    // Whether the damper will land on a free string decides the release's damper knock and thump.
    const double x = (0.62 - sustain) / 0.47;
    const bool lands = keys[i].getNote().hasDamper && isFree (i) && x >= 0.0 && (x > 1.0 || x * x * x > 0.5);

    if (actionNoise > 0.0f)
    {
        action.keyUp (i, v, (float)(actionNoise * inverseBoardGain * getBoard().damperNoise), lands);
        // The key's return knocks on the key bed.
        const double h = getBoard().damperNoise * actionNoise * 8e-5 * (1.2 * v + 0.4);
        const std::size_t quarter = 4 * i / (std::size_t)keyCount;
        for (std::size_t z = 0; z < PulseRings::knockPointCount; ++z)
            pulses.schedule (PulseRings::Target::knock, z, 0.008, (float)(h * (z == quarter ? 0.4 : 0.2)),
                             PulseRings::longestDelay);
        holdActivity();
    }

    // A damper landing on a sounding string thumps the bridge at once: a 6 ms pulse.
    if (lands && keys[i].isSounding())
    {
        const auto port = (std::size_t)std::clamp (getBoard().keyPorts[i].lowerPort, 0, 11);
        pulses.schedule (PulseRings::Target::port, port, 0.006,
                         (float)(actionNoise * inverseBoardGain * getBoard().damperNoise * 0.0015 * (v + 0.3)), 0.0);
        holdActivity();
    }
}

void PianoEngine::moveDampers (std::size_t n) noexcept
{
    const double t = (double)n * samplePeriod;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        auto& state = keyStates[i];
        state.heldSeconds = std::min (state.heldSeconds + t, 10.0);
        state.upSeconds = std::min (state.upSeconds + t, 10.0);
        if (state.releasePending)
        {
            state.releaseDelay -= t;
            if (state.releaseDelay <= 0.0)
            {
                state.releasePending = false;
                finishRelease (i, state.releaseVelocity);
            }
        }

        const double target = damperEngagementFor ((int)i);
        auto& key = keys[i];
        if (damperContactEnergy[i] > 0.0f && key.isSounding())
        {
            // The felt grips fully at contact and less as the string quiets, down to a floor.
            const double r = std::clamp ((double)key.energy() / damperContactEnergy[i], 0.0, 1.0);
            const double floor = 0.8 - 0.65 * std::clamp ((key.getNote().note - 28) / 32.0, 0.0, 1.0);
            const double u = std::max (std::pow (r, 0.35), floor);
            if (std::abs (u - damperScale[i]) > 0.04 * damperScale[i])
            {
                damperScale[i] = (float)u;
                key.setDamperEngagement (u * damperEngagement[i]);
            }
        }

        double& e = damperEngagement[i];
        if (e != target)
        {
            const double step = t * damperRate[i];
            e = e < target ? std::min (target, e + step) : std::max (target, e - step);
            applyDamper (i, e);
        }
    }
}

void PianoEngine::updateDampers() noexcept
{
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        damperEngagement[i] = damperEngagementFor ((int)i);
        applyDamper (i, damperEngagement[i]);
    }
}

void PianoEngine::setSustainPedal (float value) noexcept
{
    const float old = sustain;
    sustain = std::clamp (value, 0.0f, 1.0f);

    // The pedal knocks at the middle of the board; pressing it also lets the strings swell. The gap between
    // 0.5 and 0.3 keeps small movements around one threshold quiet.
    const float b = (float)(getBoard().pedalNoise * actionNoise * inverseBoardGain);
    if (old < 0.5f && sustain >= 0.5f)
    {
        pedalSwell += 3.6f * b;
        action.pedalDown (b);
        pulses.schedule (PulseRings::Target::knock, 1, 0.008, 2.8f * 0.004f * b, 0.0);
        pulses.schedule (PulseRings::Target::knock, 2, 0.008, 1.7f * 0.004f * b, 0.0);
        holdActivity();
    }
    else if (old >= 0.3f && sustain < 0.3f)
    {
        pulses.schedule (PulseRings::Target::knock, 1, 0.008, 0.004f * b, 0.0);
        pulses.schedule (PulseRings::Target::knock, 2, 0.008, 0.6f * 0.004f * b, 0.0);
        action.pedalUp (b);
        holdActivity();
    }
    // Lifting the pedal drops the dampers in 0.12 s, pressing it lifts them in 0.03 s.
    const double rate = sustain < old ? 8.333333333333334 : 33.333333333333336;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
        if (!keyStates[i].down)
            damperRate[i] = rate;
}

void PianoEngine::setSostenutoPedal (bool on) noexcept
{
    if (on == sostenuto)
        return;
    sostenuto = on;
    for (auto& state : keyStates)
        state.sostenutoHeld = on && state.down;
    updateDampers();
}

void PianoEngine::allNotesOff() noexcept
{
    keyStates.fill (KeyState {});
    for (float& v : activity->keyVelocity)
        v = 0.0f;
    sustain = 0.0f;
    sostenuto = false;
    updateDampers();
}
} // namespace nq::piano
