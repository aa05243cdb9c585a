/*
 * Plays a user-built pedal on the first channel at twice the host rate and lets its engine be
 * replaced while audio runs. A new model is built into pendingEngine, published by
 * updateOnMessageThread once no replaced engine is left waiting, then picked up by process at its
 * next read. Both process and processBypassed acknowledge the version they read, and that
 * acknowledgement is what lets the old engine be freed and the next one published. The knob ids,
 * the table positions and the model's knob order all follow the same index.
 */
#include "nq/ampsim/pedals/CustomPedalModule.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ampsim
{
namespace
{
PedalModel defaultPedal()
{
    PedalModel pedal;
    pedal.name = juce::translate ("Custom pedal");
    // Only an input and an output block, with no knobs added.
    pedal.blocks = { { "input", { { "highPassHz", 10.0 } } }, { "output", { { "colour", 0.0 }, { "levelDb", 0.0 } } } };
    return pedal;
}

// Process reads the table by position, so these must stay in knob order, and the ids must match
// those knobParameterId builds.
std::vector<plugins::ParameterSpec> customPedalKnobSpecs()
{
    std::vector<plugins::ParameterSpec> specs;
    for (int n = 1; n <= 6; ++n)
        specs.push_back (plugins::ParameterSpec::number (
            "knob" + juce::String (n),
            plugins::i18n::format (juce::translate ("Knob {number}"), { { "number", juce::String (n) } }),
            { 0.0f, 10.0f, 0.1f, 1.0f }, 5.0f, {}));
    return specs;
}
} // namespace

CustomPedalModule::CustomPedalModule()
    : DeviceModule (ModuleInfo::forCopy ("custom-pedal", 0, "Custom pedal", "Your own pedal from the Effect Builder",
                                         ModuleInfo::Type::effect, false)),
      model (defaultPedal())
{
    setParameters (customPedalKnobSpecs());
}

CustomPedalModule::~CustomPedalModule() = default;

// Knobs count from 0 in code but from 1 in ids: knob 0 gives "knob1".
juce::String CustomPedalModule::knobParameterId (int knob)
{
    return parameterId ("custom-pedal", "knob" + juce::String (knob + 1));
}

std::unique_ptr<CustomPedalModule::Engine> CustomPedalModule::buildEngine()
{
    auto engine = std::make_unique<Engine>();
    // The engine sees the oversampled signal, so rate and block size both double: 48000 Hz and 512
    // samples become 96000 Hz and 1024.
    engine->engine.prepare (2.0 * sampleRate, 2 * blockSize, model);
    // Incremented before use, so the first engine gets 1 and 0 can mean that none is in use.
    engine->serial = ++engineSerial;
    return engine;
}

// Takes ownership, so the engine is freed on return, after the hook has run. Null is accepted,
// which lets callers pass pendingEngine without checking it.
void CustomPedalModule::destroy (std::unique_ptr<Engine> engine)
{
    if (engine != nullptr && onEngineDestroyed)
        onEngineDestroyed (engine->serial);
}

void CustomPedalModule::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;
    oversampler.prepare (2, (unsigned)std::max (0, maximumBlockSize), 90.0);
    // A waiting engine was built for the previous rate and block size, so it is dropped; the fresh
    // one plays the same model.
    destroy (std::move (pendingEngine));
    auto fresh = buildEngine();
    // These engines go at once instead of after an acknowledgement, so prepare must not overlap a
    // process call.
    for (auto& held : engines.takeAll())
        destroy (std::move (held));
    engines.install (std::move (fresh));
}

void CustomPedalModule::reset()
{
    oversampler.reset();
    if (auto* engine = engines.read().object)
        engine->engine.reset();
}

void CustomPedalModule::runThroughOversampler (juce::dsp::AudioBlock<float>& block, Engine* engine) noexcept
{
    if (block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;
    const std::span<float> channel (block.getChannelPointer (0), block.getNumSamples());
    const auto oversampled = oversampler.upsample (channel);
    // Without an engine the signal still goes up and down, so the delay stays equal to the
    // reported latency whether or not the pedal is playing.
    if (engine != nullptr)
        engine->engine.process (oversampled);
    oversampler.downsample (channel);
}

void CustomPedalModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Read once, so the whole block uses one engine and the version acknowledged below is the one
    // that was used.
    const auto live = engines.read();
    auto* engine = live.object;
    if (engine == nullptr)
    {
        runThroughOversampler (block, nullptr);
        return;
    }
    serialInUse.store (engine->serial, std::memory_order_release);
    // Knob parameters run from 0 to 10 and the engine gets 0 to 1: 7.5 becomes 0.75.
    for (size_t k = 0; k < 6; ++k)
        engine->engine.setKnob ((int)k, table.get (k) * 0.1f);
    runThroughOversampler (block, engine);
    // Must follow the last use of the engine, since acknowledging allows the message thread to
    // free its predecessor.
    engines.acknowledge (live.version);
    serialInUse.store (0, std::memory_order_release);
}

void CustomPedalModule::processBypassed (juce::dsp::AudioBlock<float> block)
{
    runThroughOversampler (block, nullptr);
    // A bypassed pedal has to acknowledge too, or a replaced engine would stay waiting and block
    // every later model.
    if (const auto live = engines.read(); live.object != nullptr)
        engines.acknowledge (live.version);
}

void CustomPedalModule::setModel (PedalModel newModel, bool writeKnobDefaults)
{
    model = std::move (newModel);
    // Skipped until a parameter tree is attached. Knobs past the sixth have no parameter and are
    // ignored.
    if (writeKnobDefaults && tree != nullptr)
        for (size_t k = 0; k < model.knobs.size() && k < 6; ++k)
            if (auto* parameter = tree->getParameter (knobParameterId ((int)k)))
                parameter->setValueNotifyingHost ((float)model.knobs[k].defaultPosition);
    // An engine still pending was never published, so it can go directly; of several quick edits
    // only the latest is played.
    destroy (std::move (pendingEngine));
    pendingEngine = buildEngine();
    updateOnMessageThread();
}

void CustomPedalModule::updateOnMessageThread()
{
    engines.freeAcknowledged (
        [this] (const Engine& engine)
        {
            if (onEngineDestroyed)
                onEngineDestroyed (engine.serial);
        });
    // Freeing comes first so that a slot cleared just now can be used in the same call. Otherwise
    // the pending engine waits for a later one.
    if (pendingEngine != nullptr && !engines.hasRetired())
        destroy (engines.publish (std::move (pendingEngine)));
}

plugins::ui::PanelDescription CustomPedalModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = model.name.isNotEmpty() ? model.name : info.name;
    plugins::ui::Section controls, unassigned;
    controls.title = juce::translate ("Controls");
    unassigned.title = juce::translate ("Unassigned controls");
    // Each of the six parameters lands in exactly one section: a model with two knobs puts the
    // first two under Controls and the other four under Unassigned.
    for (int k = 0; k < 6; ++k)
    {
        auto control = plugins::ui::knob (knobParameterId (k));
        if (k < (int)model.knobs.size())
        {
            control.text = model.knobs[(size_t)k].label;
            controls.controls.push_back (control);
        }
        else
        {
            control.tooltip = juce::translate ("Not used by this pedal");
            unassigned.controls.push_back (control);
        }
    }
    if (model.knobs.empty())
    {
        plugins::ui::Control hint;
        hint.kind = plugins::ui::Control::display;
        hint.text = juce::translate ("Build a pedal in the Effect Builder; its controls appear here.");
        controls.controls.push_back (hint);
    }
    plugins::ui::Control open;
    open.kind = plugins::ui::Control::button;
    open.text = juce::translate ("Effect Builder...");
    open.parameterId = openBuilderControlId;
    controls.controls.push_back (open);
    panel.sections.push_back (std::move (controls));
    if (!unassigned.controls.empty())
        panel.sections.push_back (std::move (unassigned));
    return panel;
}
} // namespace nq::ampsim
