#pragma once

#include "nq/ampsim/ModuleInfo.h"

#include "nq/plugins/ParameterTable.h"
#include "nq/plugins/ui/PanelDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace nq::ampsim
{
/**
    One audio device of the rig: effect, amplifier, cabinet, mixer, input or output. The rig chain owns
    the modules, adds their parameters to the tree, prepares them on the message thread and runs them
    from its plan on the audio thread. The defaults of the optional operations have no side effects,
    so callers may skip them for modules that keep them.
*/
class Module
{
public:
    virtual ~Module() = default;

    /** The module's identity; callable from any thread. */
    virtual const ModuleInfo& getInfo() const = 0;

    /** Appends the module's own parameters (not the bypass); called once before the tree exists. */
    virtual void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) = 0;

    /** Looks up its parameters in the finished tree and keeps them for the audio thread; message thread. */
    virtual void attach (juce::AudioProcessorValueTreeState& state) = 0;

    /** Allocates and configures for the rate and the largest block; message thread, module not live. */
    virtual void prepare (double sampleRate, int maximumBlockSize) = 0;

    /** Clears all processing state without reallocating; audio thread. */
    virtual void reset() = 0;

    /** Processes one or two channels in place; audio thread, no locks, no allocation. */
    virtual void process (juce::dsp::AudioBlock<float> block) noexcept = 0;

    /** Runs instead of process while bypassed; the default leaves the block unchanged. */
    virtual void processBypassed (juce::dsp::AudioBlock<float>) {}

    /** The delay the module adds, in samples at the prepared rate; read on the message thread. */
    virtual int getLatencySamples() const { return 0; }

    /** The artwork id of the device's face; empty lets the editor choose by kind. */
    virtual juce::String getFaceAssetId() const { return {}; }

    /** The generic panel of the module's parameters. */
    virtual plugins::ui::PanelDescription describe() = 0;

    /** Periodic upkeep on the message thread: rebuild engines, hand them over, free retired ones. */
    virtual void updateOnMessageThread() {}

    /** Informs the module of offline rendering; the host may call it from any thread. */
    virtual void setNonRealtime (bool) {}
};

/** The id of the panel button that opens a device's builder. The module only describes the button;
    the editor finds it by this id and gives it its click, so no module holds a hook into the UI. */
inline constexpr const char* openBuilderControlId = "open-builder";

/** The module's bypass switch, "module.bypass", named "{name} bypass" and off by default, for a table
    without a prefix (its name is the full id). */
plugins::ParameterSpec bypassSpec (const ModuleInfo& info);

/** The parameter of bypassSpec; null for modules without a bypass. */
std::unique_ptr<juce::RangedAudioParameter> bypassParameter (const ModuleInfo& info);

} // namespace nq::ampsim
