#include "nq/ampsim/amp/AmpControls.h"

#include "nq/dsp/filters/Taper.h"

namespace nq::ampsim
{
void AmpControls::push (AmpEngine& engine, const AmpParameters::Values& values) noexcept
{
    const auto valueOr = AmpParameters::valueOr;
    const float newBass = valueOr (values.bass, 5.0f) / 10.0f;
    const float newTreble = valueOr (values.treble, 5.0f) / 10.0f;
    const float newMid = engine.hasMid() ? valueOr (values.mid, 5.0f) / 10.0f : 0.5f;
    if (newBass != bass || newMid != mid || newTreble != treble)
    {
        bass = newBass;
        mid = newMid;
        treble = newTreble;
        engine.setToneControls (newBass, newMid, newTreble);
    }
    const float newPresence = valueOr (values.presence, 5.0f) / 10.0f;
    if (newPresence != presence)
    {
        presence = newPresence;
        engine.getBackend().setPresence (newPresence);
    }
    const float newResonance = valueOr (values.resonance, 5.0f) / 10.0f;
    if (newResonance != resonance)
    {
        resonance = newResonance;
        engine.getBackend().setResonance (newResonance);
    }
}
} // namespace nq::ampsim
