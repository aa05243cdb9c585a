/*
 * Reads and writes a clip's audio settings as properties of its state tree, with no copies of them
 * in members. Each setter passes the edit's undo manager, and the numeric ones drop non-finite
 * input and limit the rest before writing. The numeric getters limit again, because a loaded tree
 * may hold values that no setter wrote. Loop information lives in a child node instead of a
 * property.
 */
#include "nq/te/model/AudioClipBase.h"
#include "nq/te/core/FiniteValue.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"

#include <cmath>

namespace nq::te
{
// The Clip base is built before the members, so sourceFile can already bind to its state.
AudioClipBase::AudioClipBase (Edit& e, const juce::ValueTree& v, ClipTrack* t)
    : Clip (e, v, t), sourceFile (e, state, IDs::source), warpTimeManager (*this)
{
}

AudioClipBase::~AudioClipBase() = default;

AudioFile AudioClipBase::getAudioFile() const { return AudioFile (edit.engine, getOriginalFile()); }

double AudioClipBase::getFadeIn() const { return juce::jmax (0.0, finiteOr (state[IDs::fadeIn], 0.0)); }
double AudioClipBase::getFadeOut() const { return juce::jmax (0.0, finiteOr (state[IDs::fadeOut], 0.0)); }

void AudioClipBase::setFadeIn (double s)
{
    // NaN or infinity leaves the stored fade as it was; a negative length is stored as 0.
    if (std::isfinite (s))
        state.setProperty (IDs::fadeIn, juce::jmax (0.0, s), edit.getUndoManagerPtr());
}

void AudioClipBase::setFadeOut (double s)
{
    if (std::isfinite (s))
        state.setProperty (IDs::fadeOut, juce::jmax (0.0, s), edit.getUndoManagerPtr());
}

float AudioClipBase::getGainDB() const { return (float)juce::jlimit (-100.0, 24.0, finiteOr (state[IDs::gain], 0.0)); }

void AudioClipBase::setGainDB (float dB)
{
    if (std::isfinite (dB))
        state.setProperty (IDs::gain, juce::jlimit (-100.0f, 24.0f, dB), edit.getUndoManagerPtr());
}

double AudioClipBase::getSpeedRatio() const
{
    // Zero and negative speeds read as normal speed, not as the lower limit: -2 gives 1, while
    // 0.001 gives 0.01 and 500 gives 100.
    auto s = finiteOr (state[IDs::speed], 1.0);
    return s > 0.0 ? juce::jlimit (0.01, 100.0, s) : 1.0;
}

void AudioClipBase::setSpeedRatio (double r)
{
    // A zero or negative ratio is refused, not limited, so the old speed stays.
    if (std::isfinite (r) && r > 0.0)
        state.setProperty (IDs::speed, juce::jlimit (0.01, 100.0, r), edit.getUndoManagerPtr());
}

float AudioClipBase::getPitchChange() const
{
    return (float)juce::jlimit (-48.0, 48.0, finiteOr (state[IDs::pitchChange], 0.0));
}

void AudioClipBase::setPitchChange (float semitones)
{
    if (std::isfinite (semitones))
        state.setProperty (IDs::pitchChange, juce::jlimit (-48.0f, 48.0f, semitones), edit.getUndoManagerPtr());
}

bool AudioClipBase::getIsReversed() const { return (bool)state[IDs::isReversed]; }
void AudioClipBase::setIsReversed (bool r) { state.setProperty (IDs::isReversed, r, edit.getUndoManagerPtr()); }
bool AudioClipBase::getAutoTempo() const { return (bool)state[IDs::autoTempo]; }
void AudioClipBase::setAutoTempo (bool a) { state.setProperty (IDs::autoTempo, a, edit.getUndoManagerPtr()); }
bool AudioClipBase::getWarpTime() const { return (bool)state[IDs::warpTime]; }
void AudioClipBase::setWarpTime (bool w) { state.setProperty (IDs::warpTime, w, edit.getUndoManagerPtr()); }
bool AudioClipBase::getAutoCrossfade() const { return (bool)state[IDs::autoCrossfade]; }
void AudioClipBase::setAutoCrossfade (bool a) { state.setProperty (IDs::autoCrossfade, a, edit.getUndoManagerPtr()); }

TimeStretcher::Mode AudioClipBase::getTimeStretchMode() const
{
    // A negative stored number reads as mode 0.
    return (TimeStretcher::Mode)juce::jmax (0, (int)state[IDs::timeStretchMode]);
}

void AudioClipBase::setTimeStretchMode (TimeStretcher::Mode m)
{
    state.setProperty (IDs::timeStretchMode, (int)m, edit.getUndoManagerPtr());
}

LoopInfo AudioClipBase::getLoopInfo() const { return LoopInfo (state.getChildWithName (IDs::LOOPINFO)); }

void AudioClipBase::setLoopInfo (const LoopInfo& info)
{
    auto* um = edit.getUndoManagerPtr();
    auto v = state.getChildWithName (IDs::LOOPINFO);
    // An existing node is reused, so repeated calls do not pile up LOOPINFO children; adding and
    // filling it go through the same undo manager.
    if (!v.isValid())
    {
        v = juce::ValueTree (IDs::LOOPINFO);
        state.appendChild (v, um);
    }
    info.writeTo (v, um);
}
} // namespace nq::te
