#include "nq/te/model/VolumeAndPanPlugin.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/VolumeLaw.h"

#include <cmath>

namespace nq::te
{
namespace
{
float defaultSliderPos() { return decibelsToVolumeFaderPosition (0.0f); }

float readFinite (const juce::var& v, float fallback)
{
    auto f = static_cast<float> (static_cast<double> (v));
    return std::isfinite (f) ? f : fallback;
}

/** A parameter kept in a property of the plug-in's node. */
class PropertyParameter : public AutomatableParameter
{
public:
    PropertyParameter (Plugin& owner, const juce::String& id, const juce::String& displayName,
                       juce::NormalisableRange<float> range, const std::atomic<float>& baseValue,
                       std::function<void (float)> store, std::function<juce::String (float)> text)
        : AutomatableParameter (owner, id, displayName, range), base (baseValue), storeValue (std::move (store)),
          toText (std::move (text))
    {
    }

    juce::String valueToString (float value) const override { return toText (value); }

protected:
    float getBaseValue() const noexcept override { return base.load (std::memory_order_relaxed); }
    void setBaseValue (float value) override { storeValue (value); }

private:
    const std::atomic<float>& base;
    std::function<void (float)> storeValue;
    std::function<juce::String (float)> toText;
};

juce::String dbText (float sliderPos)
{
    auto dB = volumeFaderPositionToDB (sliderPos);
    if (dB <= minimumDb)
        return "-inf dB";
    return juce::String (dB, 1) + " dB";
}

juce::String panText (float pan)
{
    auto percent = juce::roundToInt (std::abs (pan) * 100.0f);
    if (percent == 0)
        return "C";
    return juce::String (percent) + (pan < 0.0f ? "L" : "R");
}
} // namespace

VolumeAndPanPlugin::VolumeAndPanPlugin (Edit& e, const juce::ValueTree& v) : Plugin (e, v)
{
    updateTargets();
    volParam = &addAutomatableParameter (std::make_unique<PropertyParameter> (
        *this, "volume", "Volume", juce::NormalisableRange<float> (0.0f, 1.0f), baseSliderPos,
        [this] (float pos) { setSliderPos (pos); }, dbText));
    panParam = &addAutomatableParameter (std::make_unique<PropertyParameter> (
        *this, "pan", "Pan", juce::NormalisableRange<float> (-1.0f, 1.0f), basePan,
        [this] (float pan) { setPan (pan); }, panText));
    state.addListener (this);
}

VolumeAndPanPlugin::~VolumeAndPanPlugin() { state.removeListener (this); }

float VolumeAndPanPlugin::getSliderPos() const
{
    return juce::jlimit (0.0f, 1.0f,
                         readFinite (state.getProperty (IDs::volume, defaultSliderPos()), defaultSliderPos()));
}

void VolumeAndPanPlugin::setSliderPos (float position)
{
    if (std::isfinite (position))
        state.setProperty (IDs::volume, juce::jlimit (0.0f, 1.0f, position), edit.getUndoManagerPtr());
}

float VolumeAndPanPlugin::getVolumeDb() const { return volumeFaderPositionToDB (volParam->getCurrentValue()); }

void VolumeAndPanPlugin::setVolumeDb (float dB)
{
    if (std::isfinite (dB))
        setSliderPos (decibelsToVolumeFaderPosition (dB));
}

float VolumeAndPanPlugin::getPan() const { return panParam->getCurrentValue(); }

void VolumeAndPanPlugin::setPan (float pan)
{
    if (std::isfinite (pan))
        state.setProperty (IDs::pan, juce::jlimit (-1.0f, 1.0f, pan), edit.getUndoManagerPtr());
}

void VolumeAndPanPlugin::updateTargets()
{
    baseSliderPos.store (getSliderPos());
    basePan.store (juce::jlimit (-1.0f, 1.0f, readFinite (state[IDs::pan], 0.0f)));
}

void VolumeAndPanPlugin::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == state && (property == IDs::volume || property == IDs::pan))
        updateTargets();
}

void VolumeAndPanPlugin::initialise (double, int)
{
    // start at the target, so the first block does not fade in
    auto gain = dbToGain (volumeFaderPositionToDB (volParam->getCurrentValue()));
    auto pan = getPanGains (panParam->getCurrentValue());
    lastLeft = gain * pan.left;
    lastRight = gain * pan.right;
}

void VolumeAndPanPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return;
    auto& buffer = *rc.destBuffer;
    // the parameters follow automation
    auto gain = dbToGain (volumeFaderPositionToDB (volParam->getCurrentValue()));
    auto pan = getPanGains (panParam->getCurrentValue());
    auto left = gain * pan.left, right = gain * pan.right;

    if (buffer.getNumChannels() == 1)
    {
        // a mono signal only follows the fader
        buffer.applyGainRamp (0, rc.bufferStartSample, rc.bufferNumSamples, lastLeft, gain);
        lastLeft = gain;
        lastRight = gain;
        return;
    }
    buffer.applyGainRamp (0, rc.bufferStartSample, rc.bufferNumSamples, lastLeft, left);
    buffer.applyGainRamp (1, rc.bufferStartSample, rc.bufferNumSamples, lastRight, right);
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.applyGainRamp (ch, rc.bufferStartSample, rc.bufferNumSamples, lastLeft, left);
    lastLeft = left;
    lastRight = right;
}
} // namespace nq::te
