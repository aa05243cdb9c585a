#pragma once

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Plugin.h"

#include <atomic>

namespace nq::te
{
/** The fader and pan of a track (or of the master): node type "volume". The node keeps
    the fader position (`volume`, see VolumeLaw.h) and the pan (`pan`, -1..1). Changes
    ramp over one block so that a moving fader does not click. Both are automatable
    parameters: "volume" (the fader position, 0..1) and "pan". */
class VolumeAndPanPlugin
    : public Plugin
    , private juce::ValueTree::Listener
{
public:
    VolumeAndPanPlugin (Edit&, const juce::ValueTree&);
    ~VolumeAndPanPlugin() override;

    static inline const char* xmlTypeName = "volume";

    juce::String getName() const override { return "Volume & Pan"; }

    /** The stored fader position; getVolumeDb and getPan give what plays now (automation included). */
    float getSliderPos() const;
    void setSliderPos (float position);
    float getVolumeDb() const;
    void setVolumeDb (float dB);
    float getPan() const;
    void setPan (float pan);

    void applyToBuffer (const PluginRenderContext&) override;

    AutomatableParameter* volParam = nullptr;
    AutomatableParameter* panParam = nullptr;

private:
    std::atomic<float> baseSliderPos { 0.0f }, basePan { 0.0f };
    float lastLeft = 1.0f, lastRight = 1.0f;

    void initialise (double, int) override;
    void updateTargets();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
};
} // namespace nq::te
