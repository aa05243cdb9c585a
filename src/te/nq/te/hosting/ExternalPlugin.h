#pragma once

#include "nq/te/hosting/PluginNotices.h"
#include "nq/te/model/Plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace nq::te
{
class EngineBase;
class PluginManager;

/** A hosted plug-in (VST3, LV2 or one of the program's built-in ones): node type "vst".

    The node names the plug-in by its description's identifier, never by a path; the
    instance comes from the plug-in manager's creation function for the matching entry of
    the known plug-in list. A plug-in that is not known or cannot be created passes audio
    and leaves its node exactly as it was, so a project moved to a machine without it
    loses nothing. The plug-in's own state is kept in the node as base64 (`state`).

    It hears its instance: a knob turned or a preset chosen in the plug-in's own window makes
    the project changed and reaches the node soon after (outside the undo manager, so no undo
    of anything else brings an older state back); a gesture there is a touch for automation and
    MIDI learn; a new latency is compensated by a new playback plan at once. What the program
    itself does to the instance (restoring, automation, a learned controller) is not the user's
    change. */
class ExternalPlugin
    : public Plugin
    , private juce::ValueTree::Listener
    , private PluginNotices::Receiver
    , private juce::Timer
    , private juce::AsyncUpdater
{
public:
    /** Loads through the engine's plug-in list. */
    ExternalPlugin (Edit&, const juce::ValueTree&, PluginManager&);
    ~ExternalPlugin() override;

    static inline const char* xmlTypeName = externalPluginTypeName;

    /** The node of a new plug-in of this description (no id yet: the plug-in list gives one). */
    static juce::ValueTree create (EngineBase&, const juce::PluginDescription&);

    juce::String getName() const override;
    bool isSynth() override;
    /** One name per output channel of the enabled output buses, in channel order. */
    juce::StringArray getOutputChannelNames() const;
    /** True when the processor has a second input bus. */
    bool canSidechain() override;
    int getFirstSidechainChannel() const override;
    int getLatencySamples() const override;
    double getTailSeconds() const override;

    /** The hosted processor itself, or null when the plug-in could not be loaded. */
    juce::AudioPluginInstance* getAudioPluginInstance() const noexcept { return instance.get(); }
    /** The description it was created from (the node's fields when it is not loaded). */
    const juce::PluginDescription& getPluginDescription() const noexcept { return description; }
    bool failedToLoad() const override { return instance == nullptr; }
    /** Why the plug-in is not loaded; empty when it is. */
    juce::String getLoadError() const override { return loadError; }

    /** Message thread: applies a bus layout (such as main output only) with processing
        paused; false when the plug-in refuses it. */
    bool setBusesLayout (const juce::AudioProcessor::BusesLayout&);
    /** Message thread: switches on every output bus the plug-in has (a rack hears them all);
        false when the plug-in refuses. A plug-in inside a rack does so when it loads. */
    bool useAllOutputs() override;
    int getNumRackChannels() const override;

    int getNumPrograms() const;
    int getCurrentProgram() const;
    void setCurrentProgram (int index, bool sendChangeMessage);

    void applyToBuffer (const PluginRenderContext&) override;
    void reset() override;
    void setRenderingOffline (bool offline) override;
    void flushPluginStateToValueTree() override;
    bool hasChangesOutsideTheTree() const override { return changedOutsideTheTree; }

    /** Message thread: a change the program makes to the plug-in's state in an undo step of its
        own (a preset or program chosen in the program): the node takes the state from before
        outside the undo manager, then the new one through it, so undoing that step gives the
        plug-in back what it had. */
    void changeStateUndoably (const std::function<void()>& change);

    /** Message thread: passes on what the plug-in told from other threads and writes a state it
        changed into the node; a timer does this 25 times a second. */
    void deliverPluginNotices() { timerCallback(); }

private:
    PluginManager& pluginManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
    juce::AudioBuffer<float> scratch;
    int numChannels = 2, preparedBlockSize = 0;
    juce::String lastStateWritten;
    std::atomic<bool> paused { false }, inProcess { false };
    std::atomic<bool> toldPlaying { false }; // the last block the plug-in played said the transport runs

    std::unique_ptr<PluginNotices> notices;
    std::vector<AutomatableParameter*>
        parameterAtIndex; // by the instance's parameter index; null where not automatable
    int hostChanging = 0; // message thread: set while the program itself changes the instance
    bool preparing = false; // message thread: a latency noticed now is the one the plan being built reads
    bool changedOutsideTheTree = false, wroteThisTick = false; // message thread
    int latencyHeard = 0; // message thread: the latency the current plan was asked to compensate

    /** The edit's tempo, signature and position as the hosted plug-in asks for them; the audio
        thread fills it before each block from the plan's tempo map. */
    struct EditPlayHead : juce::AudioPlayHead
    {
        PositionInfo info;
        juce::Optional<PositionInfo> getPosition() const override { return info; }
    };
    EditPlayHead playHead;

    void initialise (double sampleRate, int maxBlockSize) override;
    void load (double sampleRate, int blockSize);
    void prepare (double sampleRate, int blockSize);
    void restoreStateFromNode();
    void handOverPendingParameters();
    void pauseProcessing();

    juce::String readStateText();
    void writeStateIfChanged (juce::UndoManager*);
    void noteChangeByUser();
    void followLatency();
    AutomatableParameter* parameterAt (int index) const;

    /** Marks what the program itself does to the instance, so that its echoes are not the user's. */
    struct HostChange
    {
        explicit HostChange (ExternalPlugin& p) : plugin (p) { ++plugin.hostChanging; }
        ~HostChange() { --plugin.hostChanging; }
        ExternalPlugin& plugin;
    };

    void pluginParameterChanged (int index, float value) override;
    void pluginGestureBegan (int index) override;
    void pluginGestureEnded (int index) override;
    void pluginChanged (const juce::AudioProcessorListener::ChangeDetails&) override;
    void pluginSoundMayChange() noexcept override { noteSoundMayChange(); }
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE (ExternalPlugin)
};
} // namespace nq::te
