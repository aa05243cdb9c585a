/*
 * Scales the tone, presence and resonance dials by a tenth and passes them to the engine only when
 * they differ from the last pushed values. After forget() the stored -1 matches no dial position
 * from 0 up, so the next push sends everything.
 */
#include "nq/ampsim/amp/AmpControls.h"

#include "nq/dsp/filters/Taper.h"

namespace nq::ampsim
{
void AmpControls::push (AmpEngine& engine, const AmpParameters& parameters) noexcept
{
    const float newBass = parameters.get (AmpParameters::bass) / 10.0f;
    const float newTreble = parameters.get (AmpParameters::treble) / 10.0f;
    // Without a mid control the value stays at 0.5, so turning that dial causes no push.
    const float newMid = engine.hasMid() ? parameters.get (AmpParameters::mid) / 10.0f : 0.5f;
    // The engine takes the three tone values together, so a change in one sends all.
    if (newBass != bass || newMid != mid || newTreble != treble)
    {
        bass = newBass;
        mid = newMid;
        treble = newTreble;
        engine.setToneControls (newBass, newMid, newTreble);
    }
    const float newPresence = parameters.get (AmpParameters::presence) / 10.0f;
    if (newPresence != presence)
    {
        presence = newPresence;
        engine.getBackend().setPresence (newPresence);
    }
    const float newResonance = parameters.get (AmpParameters::resonance) / 10.0f;
    if (newResonance != resonance)
    {
        resonance = newResonance;
        engine.getBackend().setResonance (newResonance);
    }
}
} // namespace nq::ampsim
