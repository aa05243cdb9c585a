#include "nq/ampsim/AmpSimProcessor.h"

#include "nq/ampsim/ModuleFactory.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/chain/ModulePool.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/ampsim/io/InputModule.h"
#include "nq/ampsim/io/OutputModule.h"
#include "nq/ampsim/pedals/CircuitCatalogs.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/rig/FiniteGuard.h"

namespace nq::ampsim
{
AmpSimProcessor::AmpSimProcessor() : AmpSimProcessor (createChain()) {}

AmpSimProcessor::AmpSimProcessor (std::unique_ptr<RigChain> ownedChain, CircuitBuilders builders)
    : ProductProcessor (info(), "brasko", layoutFor (*ownedChain)), chain (std::move (ownedChain)),
      presetManager (getParameterState(), userPresetDirectory()), circuitBuilders (std::move (builders)),
      ampCircuitDocument ("nq.amp-circuit", circuit::catalog(), &ampCircuitUndo),
      pedalCircuitDocument ("nq.pedal-circuit", pedal::catalog(), &pedalCircuitUndo)
{
    auto& parameters = getParameterState();
    defaultState = parameters.copyState();
    chain->attach (parameters);

    if (juce::SystemStats::getEnvironmentVariable ("BRASKO_NO_SILENCE_PAUSE", "0") == "1")
        chain->setSilencePauseEnabled (false);

    input = dynamic_cast<InputModule*> (chain->findModule ("input"));
    output = dynamic_cast<OutputModule*> (chain->findModule ("output"));
    amp = dynamic_cast<AmpModule*> (chain->findModule ("amp"));
    cab = dynamic_cast<CabModule*> (chain->findModule ("cab"));

    for (const auto& module : chain->getModules())
        if (auto* cabinet = dynamic_cast<CabModule*> (module.get()))
            cabinet->setSourceImpedance (
                [this, cabinet]
                {
                    auto* feeder = dynamic_cast<AmpModule*> (chain->getAmpFor (*cabinet));
                    if (feeder == nullptr)
                        return 0.0;
                    if (const auto bypass = chain->bypassFor (*feeder); bypass && bypass.load() > 0.5f)
                        return 0.0;
                    return feeder->getOutputImpedanceRatio();
                });

    customPedal = dynamic_cast<CustomPedalModule*> (chain->findModule ("custom-pedal"));

    presetManager.setInstanceParameters ({ AmpModule::qualityParameterId() });
    registerFactoryPresets();

    if (amp != nullptr && !amp->getModels().empty())
        circuit::buildFromModel (ampCircuitDocument, amp->getModels().front(), 0);
    pedal::buildTemplate (pedalCircuitDocument, 0);

    // On the tree object the host's restores redirect, not on a copy that would keep the old tree.
    parameters.state.addListener (this);
    startTimerHz (10);
}

AmpSimProcessor::~AmpSimProcessor()
{
    stopTimer();
    const std::scoped_lock lock (upkeepMutex); // lets an upkeep that already runs finish
    getParameterState().state.removeListener (this);
}

AmpSimProcessor::Info AmpSimProcessor::info() { return { "Brasko", "Gitarre", 0x4E511001, false, false, 1, false }; }

std::unique_ptr<RigChain> AmpSimProcessor::createChain()
{
    return std::make_unique<RigChain> (
        buildModulePool ([] (const juce::String& kind, int index) { return createModule (kind, index); }));
}

juce::AudioProcessorValueTreeState::ParameterLayout AmpSimProcessor::layoutFor (RigChain& rig)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    rig.addParameters (layout);
    return layout;
}

juce::File AmpSimProcessor::userPresetDirectory() { return plugins::presets::PresetManager::userFolderFor ("Brasko"); }

juce::File AmpSimProcessor::userAmpDirectory() { return userPresetDirectory().getSiblingFile ("amps"); }

juce::File AmpSimProcessor::userPedalDirectory() { return userPresetDirectory().getSiblingFile ("pedals"); }

EditableCircuit* AmpSimProcessor::getEditableCircuit (const juce::String& moduleId) const
{
    return dynamic_cast<EditableCircuit*> (chain->findModule (moduleId));
}

void AmpSimProcessor::setAmpsBlown (bool blown) noexcept
{
    if (blown)
    {
        if (!ampsBlown.load())
            blowPending.store (true);
        ampsBlown.store (true);
    }
    else
    {
        ampsBlown.store (false);
    }
}

void AmpSimProcessor::updateSpeakerLoads()
{
    for (const auto& module : chain->getModules())
        if (auto* amplifier = dynamic_cast<AmpModule*> (module.get()))
        {
            std::vector<SpeakerLoadSpec> loads;
            for (auto* fed : chain->getCabsFor (*amplifier))
                if (auto* cabinet = dynamic_cast<CabModule*> (fed))
                    loads.push_back (cabinet->getSpeakerLoad());
            amplifier->setSpeakerLoads (std::move (loads));
        }
}

void AmpSimProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const std::scoped_lock lock (upkeepMutex);
    prepareRig (sampleRate, maximumBlockSize);
}

void AmpSimProcessor::prepareRig (double sampleRate, int maximumBlockSize)
{
    preparedOffline = isNonRealtime();
    updateSpeakerLoads();
    // The cabinets render in the background meanwhile; nothing here waits for them.
    chain->prepare (sampleRate, maximumBlockSize);
    chain->reset();
    blownLayer.prepare (sampleRate);
    recorder.prepare (sampleRate);
    metronome.prepare (blownLayer.getSampleRate());
    setLatencySamples (chain->getLatencySamples());
}

void AmpSimProcessor::releaseResources()
{
    const std::scoped_lock lock (upkeepMutex);
    chain->reset();
}

void AmpSimProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    ProductProcessor::setNonRealtime (isNonRealtime);
    chain->setNonRealtime (isNonRealtime);
}

void AmpSimProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Offline the engines a change asks for are built here, before the block they affect, rather than
    // by the timer at a time the machine's speed decides.
    if (isNonRealtime())
    {
        const std::scoped_lock lock (upkeepMutex);
        // A host may switch to offline rendering without preparing again: the rig is prepared for it
        // here, so the render starts as every offline one does.
        if (!preparedOffline)
            prepareRig (getSampleRate(), std::max (getBlockSize(), buffer.getNumSamples()));
        runUpkeep();
    }
    else
        preparedOffline = false;

    // A sample that is not finite would stay in every feedback path it reached: none goes in, and
    // should a stage still run away, its output is cleared and the stages start again.
    clearNonFinite (buffer);
    chain->process (buffer);
    if (clearNonFinite (buffer))
        chain->plans().resetRunningModules();

    // Offline renders carry the rig alone.
    if (isNonRealtime())
        return;

    const auto blown = ampsBlown.load();
    if (blownLayer.isActive (blown))
        blownLayer.process (buffer, buffer.getNumSamples(), blown, blowPending.exchange (false));

    recorder.process (buffer);

    // Clicks come last, so the recorder never takes them.
    const auto state = recorder.getState();
    metronome.process (buffer, buffer.getNumSamples(), plugins::player::Metronome::fromPlayHead (getPlayHead()),
                       state != TapeRecorder::stopped, state == TapeRecorder::countingIn);
}

double AmpSimProcessor::getTailLengthSeconds() const
{
    // Retired plans are freed under this lock. A host may ask while it prepares or restores: then the
    // last answer stands.
    if (std::unique_lock lock (upkeepMutex, std::try_to_lock); lock.owns_lock())
        lastTailSeconds.store (chain->plans().getTailSeconds());
    return lastTailSeconds.load();
}

void AmpSimProcessor::runUpkeep()
{
    updateSpeakerLoads();
    if (!isNonRealtime())
        chain->updateOnMessageThread();
    else if (chain->updateModulesOffline())
        routingChangedOffline.store (true);
}

void AmpSimProcessor::timerCallback()
{
    // Skipped while the host prepares or restores; the next tick catches up.
    std::unique_lock lock (upkeepMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // Offline the rendering thread keeps the modules before each block.
    if (!isNonRealtime())
        runUpkeep();
    if (routingChangedOffline.exchange (false) && chain->onRoutingChanged != nullptr)
        chain->onRoutingChanged();
    const auto latency = chain->getLatencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

juce::AudioProcessorEditor* AmpSimProcessor::createProductEditor() { return new AmpSimEditor (*this); }
} // namespace nq::ampsim
