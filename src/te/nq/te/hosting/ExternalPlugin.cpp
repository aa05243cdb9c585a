#include "nq/te/hosting/ExternalPlugin.h"

#include "nq/core/AudioThreadParameters.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Edit.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/hosting/KnownPlugins.h"
#include "nq/te/hosting/PluginLatency.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/TempoMap.h"

#include <cmath>
#include <limits>
#include <thread>

namespace nq::te
{
namespace
{
/** A parameter of the hosted processor, normalised 0..1. */
class HostedParameter : public AutomatableParameter
{
public:
    HostedParameter (Plugin& owner, juce::AudioProcessorParameter& p, const juce::String& id,
                     core::AudioThreadParameters* direct, int& hostChangingCount)
        : AutomatableParameter (owner, id, p.getName (256), juce::NormalisableRange<float> (0.0f, 1.0f)), hosted (p),
          direct (direct), hostChanging (hostChangingCount)
    {
        defaultValue = p.getDefaultValue();
    }

    juce::String valueToString (float value) const override
    {
        auto text = hosted.getText (value, 64);
        auto label = hosted.getLabel();
        return label.isNotEmpty() ? text + " " + label : text;
    }

protected:
    float getBaseValue() const noexcept override { return hosted.getValue(); }
    void setBaseValue (float value) override
    {
        // the plug-in echoes the value to its listeners: that echo is not the user's change
        ++hostChanging;
        hosted.setValueNotifyingHost (value);
        --hostChanging;
    }
    void automationValueChanged (float value) noexcept override
    {
        if (direct != nullptr)
            direct->setParameterFromAudioThread (hosted.getParameterIndex(), value);
        else
            hosted.setValue (value);
    }

private:
    juce::AudioProcessorParameter& hosted;
    core::AudioThreadParameters* direct; // the processor's own way to take a value on the audio thread, if it has one
    int& hostChanging; // the owner's mark of changes the program makes itself (message thread)
};

juce::String idOfParameter (juce::AudioProcessorParameter& p)
{
    if (auto* h = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p))
        return h->getParameterID();
    if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (&p))
        return withID->paramID;
    return juce::String (p.getParameterIndex());
}
} // namespace

ExternalPlugin::ExternalPlugin (Edit& e, const juce::ValueTree& v, PluginManager& m) : Plugin (e, v), pluginManager (m)
{
    description.name = v[IDs::name].toString();
    description.manufacturerName = v[IDs::manufacturer].toString();
    description.pluginFormatName = v[IDs::format].toString();
    description.uniqueId = v[IDs::uniqueId];
    lastStateWritten = v[IDs::state].toString();
    // loaded here so that callers can reach the processor before it first plays
    load (48000.0, 512);
    if (instance != nullptr)
    {
        for (auto* p : instance->getParameters())
        {
            AutomatableParameter* added = nullptr;
            if (p->isAutomatable())
                added = &addAutomatableParameter (std::make_unique<HostedParameter> (
                    *this, *p, idOfParameter (*p), dynamic_cast<core::AudioThreadParameters*> (instance.get()),
                    hostChanging));
            parameterAtIndex.push_back (added);
        }
        notices = std::make_unique<PluginNotices> (*instance, static_cast<PluginNotices::Receiver&> (*this));
        instance->addListener (notices.get());
        startTimerHz (25);
    }
    state.addListener (this);
}

ExternalPlugin::~ExternalPlugin()
{
    stopTimer();
    cancelPendingUpdate();
    state.removeListener (this);
    if (instance != nullptr)
    {
        if (notices != nullptr)
            instance->removeListener (notices.get());
        instance->releaseResources();
    }
}

juce::ValueTree ExternalPlugin::create (EngineBase&, const juce::PluginDescription& d)
{
    juce::ValueTree v (IDs::PLUGIN);
    v.setProperty (IDs::type, xmlTypeName, nullptr);
    v.setProperty (IDs::name, d.name, nullptr);
    v.setProperty (IDs::manufacturer, d.manufacturerName, nullptr);
    v.setProperty (IDs::identifier, d.createIdentifierString(), nullptr);
    v.setProperty (IDs::format, d.pluginFormatName, nullptr);
    v.setProperty (IDs::uniqueId, d.uniqueId, nullptr);
    return v;
}

juce::String ExternalPlugin::getName() const
{
    return description.name.isNotEmpty() ? description.name : Plugin::getName();
}

bool ExternalPlugin::isSynth() { return description.isInstrument; }

juce::StringArray ExternalPlugin::getOutputChannelNames() const
{
    juce::StringArray names;
    if (instance == nullptr)
        return names;
    for (int b = 0; b < instance->getBusCount (false); ++b)
        if (auto* bus = instance->getBus (false, b); bus != nullptr && bus->isEnabled())
            for (int ch = 0; ch < bus->getNumberOfChannels(); ++ch)
                names.add (bus->getName() + " " +
                           juce::AudioChannelSet::getAbbreviatedChannelTypeName (
                               bus->getCurrentLayout().getTypeOfChannel (ch)));
    return names;
}

bool ExternalPlugin::canSidechain() { return instance != nullptr && instance->getBusCount (true) > 1; }

int ExternalPlugin::getFirstSidechainChannel() const
{
    return instance != nullptr ? instance->getMainBusNumInputChannels() : 2;
}

int ExternalPlugin::getLatencySamples() const { return instance != nullptr ? instance->getLatencySamples() : 0; }

int ExternalPlugin::getNumRackChannels() const
{
    if (instance == nullptr)
        return Plugin::getNumRackChannels();
    return juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
}

double ExternalPlugin::getTailSeconds() const
{
    if (instance == nullptr)
        return 0.0; // it passes its input on unchanged
    const auto tail = instance->getTailLengthSeconds();
    // a tail it cannot tell is taken as one that never ends
    return std::isnan (tail) || tail < 0.0 ? std::numeric_limits<double>::infinity() : tail;
}

void ExternalPlugin::load (double sampleRate, int blockSize)
{
    auto known = findKnownPlugin (pluginManager.knownPluginList, StoredPlugin::fromState (state));
    if (known == nullptr)
    {
        loadError = "The plug-in \"" + description.name + "\" is not installed.";
        return;
    }
    juce::String error;
    instance = pluginManager.createNewPlugin (*known, sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        loadError = error.isNotEmpty() ? error : "The plug-in \"" + description.name + "\" could not be loaded.";
        return;
    }
    description = *known;
    loadError = {};
    restoreStateFromNode();
    if (auto program = state.getProperty (IDs::programNum); !program.isVoid() && !state.hasProperty (IDs::state))
    {
        const HostChange restoring (*this);
        instance->setCurrentProgram ((int)program);
    }
    prepare (sampleRate, blockSize);
    if (state.getParent().hasType (IDs::PLUGININSTANCE))
        useAllOutputs();
}

void ExternalPlugin::prepare (double sampleRate, int blockSize)
{
    const HostChange preparingInstance (*this);
    const juce::ScopedValueSetter<bool> planReadsLatency (preparing, true);
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->setPlayHead (&playHead);
    instance->prepareToPlay (sampleRate, blockSize);
    // Latency compensation is planned from what the instance reports: the preparation's own.
    refreshReportedLatency (*instance);
    latencyHeard = instance->getLatencySamples();
    numChannels = juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    scratch.setSize (numChannels, blockSize);
    preparedBlockSize = blockSize;
}

void ExternalPlugin::initialise (double sampleRate, int maxBlockSize)
{
    if (instance == nullptr)
        return;
    pauseProcessing();
    instance->releaseResources();
    prepare (sampleRate, maxBlockSize);
    paused.store (false);
}

void ExternalPlugin::setRenderingOffline (bool offline)
{
    if (instance == nullptr || preparedBlockSize <= 0)
        return;
    // A new preparation in the new mode: offline the plug-in builds what its sound needs before it
    // plays, and nothing of an earlier render or playback rings on.
    pauseProcessing();
    instance->setNonRealtime (offline);
    instance->releaseResources();
    prepare (getSampleRate() > 0.0 ? getSampleRate() : instance->getSampleRate(), preparedBlockSize);
    paused.store (false);
}

void ExternalPlugin::pauseProcessing()
{
    // the audio thread may be inside processBlock: wait for it to leave (a block at most)
    paused.store (true);
    while (inProcess.load())
        std::this_thread::yield();
}

bool ExternalPlugin::setBusesLayout (const juce::AudioProcessor::BusesLayout& layout)
{
    if (instance == nullptr)
        return false;
    pauseProcessing();
    instance->releaseResources();
    auto ok = instance->setBusesLayout (layout);
    prepare (getSampleRate() > 0.0 ? getSampleRate() : instance->getSampleRate(), juce::jmax (1, preparedBlockSize));
    paused.store (false);
    return ok;
}

bool ExternalPlugin::useAllOutputs()
{
    if (instance == nullptr)
        return false;
    auto layout = instance->getBusesLayout();
    bool changed = false;
    for (int b = 0; b < layout.outputBuses.size(); ++b)
        if (auto* bus = instance->getBus (false, b); bus != nullptr && layout.outputBuses[b].isDisabled())
        {
            layout.outputBuses.getReference (b) = bus->getDefaultLayout();
            changed = true;
        }
    return !changed || (instance->checkBusesLayoutSupported (layout) && setBusesLayout (layout));
}

int ExternalPlugin::getNumPrograms() const { return instance != nullptr ? instance->getNumPrograms() : 0; }

int ExternalPlugin::getCurrentProgram() const { return instance != nullptr ? instance->getCurrentProgram() : 0; }

void ExternalPlugin::setCurrentProgram (int index, bool sendChangeMessage)
{
    if (instance == nullptr || !juce::isPositiveAndBelow (index, instance->getNumPrograms()))
        return;
    const HostChange choosing (*this);
    instance->setCurrentProgram (index);
    noteSoundMayChange();
    state.setProperty (IDs::programNum, index, nullptr);
    if (sendChangeMessage)
        instance->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void ExternalPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (instance == nullptr)
        return;
    inProcess.store (true);
    auto n = juce::jmin (rc.bufferNumSamples, scratch.getNumSamples());
    if (!paused.load() && n > 0)
    {
        auto& dest = *rc.destBuffer;
        // a track carries two channels; inside a rack a buffer carries all of the plug-in's
        auto destChannels = dest.getNumChannels() > 2 ? juce::jmin (dest.getNumChannels(), numChannels)
                                                      : juce::jmin (2, dest.getNumChannels());
        auto inputs = instance->getTotalNumInputChannels();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            // the main input takes the track's signal; a side-chain bus hears silence
            if (ch < juce::jmin (inputs, destChannels) && ch < instance->getMainBusNumInputChannels())
                scratch.copyFrom (ch, 0, dest, ch, rc.bufferStartSample, n);
            else
                scratch.clear (ch, 0, n);
        }
        // the side-chain's wires feed the inputs after the main bus
        if (rc.sidechainBuffer != nullptr)
            for (int w = 0; w < rc.numSidechainWires; ++w)
            {
                auto& wire = rc.sidechainWires[w];
                if (wire.destChannel >= instance->getMainBusNumInputChannels() &&
                    wire.destChannel < juce::jmin (inputs, numChannels) &&
                    wire.sourceChannel < rc.sidechainBuffer->getNumChannels())
                    scratch.addFrom (wire.destChannel, 0, *rc.sidechainBuffer, wire.sourceChannel, 0, n);
            }
        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), numChannels, n); // refers, no allocation
        juce::MidiBuffer none;
        if (rc.tempoMap != nullptr)
            playHead.info = rc.tempoMap->getPositionInfo (rc.editTime, instance->getSampleRate(), rc.isPlaying);
        toldPlaying.store (rc.tempoMap != nullptr && rc.isPlaying);
        instance->processBlock (view, rc.bufferForMidiMessages != nullptr ? *rc.bufferForMidiMessages : none);

        if (dest.getNumChannels() > 2)
        {
            auto outputs = instance->getTotalNumOutputChannels();
            for (int ch = 0; ch < destChannels; ++ch)
                if (ch < outputs)
                    dest.copyFrom (ch, rc.bufferStartSample, scratch, ch, 0, n);
                else
                    dest.clear (ch, rc.bufferStartSample, n);
        }
        else
        {
            auto outputs = juce::jmax (1, instance->getMainBusNumOutputChannels());
            for (int ch = 0; ch < destChannels; ++ch)
                dest.copyFrom (ch, rc.bufferStartSample, scratch, juce::jmin (ch, outputs - 1), 0, n);
        }
    }
    inProcess.store (false);
}

void ExternalPlugin::reset()
{
    if (instance != nullptr && !paused.load())
        instance->reset();
}

void ExternalPlugin::restoreStateFromNode()
{
    auto text = state[IDs::state].toString();
    if (text.isEmpty() || instance == nullptr)
        return;
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding (text) || block.getSize() == 0)
        return;
    {
        const HostChange restoring (*this);
        instance->setStateInformation (block.getData(), (int)block.getSize());
        noteSoundMayChange();
    }
    // The state as the plug-in reports it back stands for the node's: the same sound in other
    // bytes is no change of the user's.
    lastStateWritten = readStateText();
    changedOutsideTheTree = false;
}

juce::String ExternalPlugin::readStateText()
{
    const HostChange reading (*this);
    handOverPendingParameters();
    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return block.toBase64Encoding();
}

void ExternalPlugin::writeStateIfChanged (juce::UndoManager* undoManager)
{
    changedOutsideTheTree = false;
    if (instance == nullptr)
        return; // a plug-in that is not loaded keeps its node as it came
    auto text = readStateText();
    if (text == lastStateWritten)
        return;
    lastStateWritten = text;
    state.setProperty (IDs::state, text, undoManager);
}

void ExternalPlugin::flushPluginStateToValueTree() { writeStateIfChanged (nullptr); }

void ExternalPlugin::changeStateUndoably (const std::function<void()>& change)
{
    if (instance == nullptr)
        return;
    writeStateIfChanged (nullptr);
    {
        const HostChange changing (*this);
        change();
        noteSoundMayChange();
    }
    writeStateIfChanged (edit.getUndoManagerPtr());
    followLatency();
}

void ExternalPlugin::handOverPendingParameters()
{
    // A VST3 plug-in's processor hears the values its host sets only in a process call, and one built
    // with JUCE ignores its controller's values while it believes the transport runs. The engine stops
    // calling a plug-in when playback stops, so after a last block that said "playing" a value set since
    // would never reach the state read next. A block of no samples with the transport stopped (the
    // format's parameter flush) hands the values over and tells the plug-in that it stopped.
    // While the transport plays, the next block hands the values over; pausing then would let
    // a block pass unprocessed, which the user would hear.
    if (description.pluginFormatName != "VST3" || !toldPlaying.load() || edit.getTransport().isPlaying())
        return;
    pauseProcessing();
    playHead.info.setIsPlaying (false);
    juce::AudioBuffer<float> none (scratch.getArrayOfWritePointers(), numChannels, 0);
    juce::MidiBuffer noMidi;
    instance->processBlock (none, noMidi);
    toldPlaying.store (false);
    paused.store (false);
}

void ExternalPlugin::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // an undo or redo of a state change of the program's own brings back a state the plug-in does not have
    if (v == state && id == IDs::state && v[IDs::state].toString() != lastStateWritten)
    {
        restoreStateFromNode();
        followLatency();
    }
}

//==============================================================================
AutomatableParameter* ExternalPlugin::parameterAt (int index) const
{
    return index >= 0 && index < (int)parameterAtIndex.size() ? parameterAtIndex[(size_t)index] : nullptr;
}

void ExternalPlugin::noteChangeByUser()
{
    changedOutsideTheTree = true;
    // the first change after a write reaches the node at once; a drag's stream of changes waits for the timer
    if (!wroteThisTick)
        triggerAsyncUpdate();
}

void ExternalPlugin::pluginParameterChanged (int index, float value)
{
    if (hostChanging > 0)
        return;
    if (auto* param = parameterAt (index))
    {
        // automation playing the parameter moved it, not the user
        if (param->isAutomationActive() && !param->beingWritten.load())
            return;
        param->pluginMovedValue (value);
    }
    noteChangeByUser();
}

void ExternalPlugin::pluginGestureBegan (int index)
{
    if (hostChanging == 0)
        if (auto* param = parameterAt (index))
            param->parameterChangeGestureBegin();
}

void ExternalPlugin::pluginGestureEnded (int index)
{
    if (hostChanging == 0)
        if (auto* param = parameterAt (index))
            param->parameterChangeGestureEnd();
}

void ExternalPlugin::pluginChanged (const juce::AudioProcessorListener::ChangeDetails& details)
{
    if (details.latencyChanged)
        followLatency();
    // a notice of a new program or state is believed only as far as the state read back differs
    if (hostChanging == 0 && (details.programChanged || details.nonParameterStateChanged))
        noteChangeByUser();
}

void ExternalPlugin::followLatency()
{
    if (instance == nullptr || preparing || instance->getLatencySamples() == latencyHeard)
        return;
    latencyHeard = instance->getLatencySamples();
    // a new plan reads each track ahead by the new amount from its first block; a render plans its own
    if (auto* context = edit.getTransport().getCurrentPlaybackContext(); context != nullptr && !edit.isRendering())
        context->rebuildNow();
}

void ExternalPlugin::timerCallback()
{
    if (notices != nullptr)
        notices->deliverPending();
    // In its own window a plug-in can start sounding by itself (a song player, a tape machine)
    // without telling the host: while the window is open, a stopped chain holding it keeps running.
    if (instance != nullptr && instance->getActiveEditor() != nullptr)
        noteSoundMayChange();
    if (changedOutsideTheTree)
        writeStateIfChanged (nullptr);
    wroteThisTick = false;
}

void ExternalPlugin::handleAsyncUpdate()
{
    if (!changedOutsideTheTree)
        return;
    writeStateIfChanged (nullptr);
    wroteThisTick = true;
}
} // namespace nq::te
