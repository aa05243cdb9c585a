/*
 * Applies a fader gain and a pan to audio blocks, with both settings stored in the plugin's state
 * tree. The setters write the tree, its listener turns the stored values into atomic targets, and
 * applyToBuffer() reads those targets instead of the tree. Each block ramps from the gains the
 * previous one ended on, so initialise() has to set these before the first block.
 */
#include "VolumeAndPanPlugin.h"

#include "Edit.h"
#include "ModelIDs.h"
#include "VolumeLaw.h"

#include <cmath>

namespace nq::te
{
namespace
{
float defaultSliderPos() { return decibelsToVolumeFaderPosition (0.0f); }

float readFinite (const juce::var& v, float fallback)
{
    // Checked after narrowing to float, so a double beyond float's range, such as 1e300, also
    // gives the fallback.
    auto f = static_cast<float> (static_cast<double> (v));
    return std::isfinite (f) ? f : fallback;
}
} // namespace

VolumeAndPanPlugin::VolumeAndPanPlugin (Edit& e, const juce::ValueTree& v) : Plugin (e, v)
{
    // Values already in the tree cause no callback, so the targets are computed once by hand.
    updateTargets();
    state.addListener (this);
}

VolumeAndPanPlugin::~VolumeAndPanPlugin() { state.removeListener (this); }

float VolumeAndPanPlugin::getSliderPos() const
{
    // Limited on reading too, because a loaded tree may hold values that never passed through
    // setSliderPos().
    return juce::jlimit (0.0f, 1.0f, readFinite (state.getProperty (IDs::volume, defaultSliderPos()), defaultSliderPos()));
}

void VolumeAndPanPlugin::setSliderPos (float position)
{
    if (std::isfinite (position))
        state.setProperty (IDs::volume, juce::jlimit (0.0f, 1.0f, position), edit.getUndoManagerPtr());
}

float VolumeAndPanPlugin::getVolumeDb() const { return volumeFaderPositionToDB (getSliderPos()); }

void VolumeAndPanPlugin::setVolumeDb (float dB)
{
    // Negative infinity is ignored as well and not taken as silence; the old position stays.
    if (std::isfinite (dB))
        setSliderPos (decibelsToVolumeFaderPosition (dB));
}

float VolumeAndPanPlugin::getPan() const { return juce::jlimit (-1.0f, 1.0f, readFinite (state[IDs::pan], 0.0f)); }

void VolumeAndPanPlugin::setPan (float pan)
{
    if (std::isfinite (pan))
        state.setProperty (IDs::pan, juce::jlimit (-1.0f, 1.0f, pan), edit.getUndoManagerPtr());
}

void VolumeAndPanPlugin::updateTargets()
{
    targetGain.store (dbToGain (getVolumeDb()));
    targetPan.store (getPan());
}

void VolumeAndPanPlugin::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == state && (property == IDs::volume || property == IDs::pan))
        updateTargets();
}

void VolumeAndPanPlugin::initialise (double, int)
{
    // start at the target, so the first block does not fade in
    auto gain = targetGain.load();
    auto pan = getPanGains (targetPan.load());
    lastLeft = gain * pan.left;
    lastRight = gain * pan.right;
}

void VolumeAndPanPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return;
    auto& buffer = *rc.destBuffer;
    // Relaxed order is enough: each target is a single number and no other data depends on it.
    auto gain = targetGain.load (std::memory_order_relaxed);
    auto pan = getPanGains (targetPan.load (std::memory_order_relaxed));
    auto left = gain * pan.left, right = gain * pan.right;

    if (buffer.getNumChannels() == 1)
    {
        // a mono signal only follows the fader
        buffer.applyGainRamp (0, rc.bufferStartSample, rc.bufferNumSamples, lastLeft, gain);
        lastLeft = gain;
        lastRight = gain;
        return;
    }
    // If the left gain ended at 0.5 and the target is now 0.8, this block ramps from 0.5 to 0.8
    // and the next starts at 0.8, which avoids a click.
    buffer.applyGainRamp (0, rc.bufferStartSample, rc.bufferNumSamples, lastLeft, left);
    buffer.applyGainRamp (1, rc.bufferStartSample, rc.bufferNumSamples, lastRight, right);
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGainRamp (ch, rc.bufferStartSample, rc.bufferNumSamples, lastLeft, left);
    // Stored only now, because the extra channels above use the old lastLeft as the start of their
    // ramp.
    lastLeft = left;
    lastRight = right;
}
} // namespace nq::te
