// The circuit pedal's parameters, audio path and engine life cycle: build on the message thread,
// publish, crossfade on the audio thread, free on the message thread once the audio thread moved on.
#include "nq/ampsim/pedals/CircuitPedalModule.h"

#include "nq/ampsim/pedals/PedalParts.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
/** The model choice, the knobs and the switch, in that order; nothing for a family without records
    (it has nothing to choose or turn yet). */
std::vector<plugins::ParameterSpec> circuitPedalSpecs (const CircuitPedalModule::Setup& setup,
                                                       const std::vector<CircuitPedal>& records, int knobs)
{
    if (records.empty())
        return {};
    juce::StringArray names;
    for (const auto& r : records)
        names.add (juce::translate (r.name));
    std::vector<plugins::ParameterSpec> specs { plugins::ParameterSpec::choice ("model", juce::translate ("Model"),
                                                                                names, 0) };
    // Knob k becomes parameter k + 1, after the model at 0, and the switch follows the last knob.
    // readPositions indexes the table by this order, so both must change together.
    for (int k = 0; k < knobs; ++k)
    {
        const auto& knob = setup.knobs[(std::size_t)k];
        specs.push_back (
            plugins::ParameterSpec::number (knob.name, juce::translate (knob.label), { 0.0f, 10.0f, 0.1f }, 5.0f, ""));
    }
    if (*setup.switchName != 0)
    {
        juce::StringArray choices;
        for (const auto* c : setup.switchChoices)
            choices.add (juce::translate (c));
        specs.push_back (plugins::ParameterSpec::choice (setup.switchName, juce::translate ("Mode"), choices, 0));
    }
    return specs;
}
} // namespace

// The base class is initialised before setup, so newSetup is still whole when forCopy reads it and
// is moved from only afterwards.
CircuitPedalModule::CircuitPedalModule (Setup newSetup, int index)
    : DeviceModule (ModuleInfo::forCopy (newSetup.kind, index, newSetup.name, newSetup.description,
                                         ModuleInfo::Type::effect, false)),
      setup (std::move (newSetup))
{
    // A record that does not read is left out of the choice; the built-in ones are tested to read.
    for (const auto& id : setup.records)
        if (auto record = bundledCircuitPedal (id))
            records.push_back (std::move (*record));
    // Has to follow the loop: the model choice lists the records that were read, so its value
    // indexes records and not setup.records.
    setParameters (circuitPedalSpecs (setup, records, knobCount()));
}

CircuitPedalModule::~CircuitPedalModule() = default;

int CircuitPedalModule::knobCount() const noexcept
{
    // One of the maxKnobs = 8 slots is kept for the switch. A setup with 10 knobs is cut to 7, and
    // the switch then lands in slot 7, the last of the array.
    return std::min (static_cast<int> (setup.knobs.size()), CircuitPedalEngine::maxKnobs - 1);
}

juce::String CircuitPedalModule::getKnobParameterId (int index) const
{
    if (index < 0 || index >= knobCount())
        return {};
    return parameterId (info.id, setup.knobs[(std::size_t)index].name);
}

void CircuitPedalModule::readPositions (std::array<float, CircuitPedalEngine::maxKnobs>& positions) const noexcept
{
    const int knobs = knobCount();
    // A family without records has no parameters, so the table must not be read; its knobs then
    // stand at 0.5 and its switch at 0.
    const bool hasTable = !table.getSpecs().empty();
    for (int k = 0; k < knobs; ++k)
        positions[(std::size_t)k] = hasTable ? table.get ((std::size_t)k + 1) / 10.0f : 0.5f;
    // The switch moves the control after the knobs.
    const bool hasSwitch = hasTable && *setup.switchName != 0;
    // Knobs run from 0 to 10 and are divided, so 7.5 gives 0.75, but the switch's value is passed
    // on as it is: its second choice gives 1. The slot is written even without a switch, because
    // callers pass knobs + 1 positions.
    positions[(std::size_t)knobs] = hasSwitch ? table.get ((std::size_t)knobs + 1) : 0.0f;
}

int CircuitPedalModule::getSelectedModelIndex() const noexcept
{
    if (records.empty())
        return -1;
    // The parameter is a float, so it is rounded and then held inside the records: with 3 records
    // a value of 5 selects index 2.
    return std::clamp (static_cast<int> (std::lround (table.get (0))), 0, static_cast<int> (records.size()) - 1);
}

CircuitPedalEngine::Key CircuitPedalModule::requestedKey() const noexcept
{
    CircuitPedalEngine::Key key;
    key.modelIndex = getSelectedModelIndex();
    key.quality = quality.requested();
    key.sampleRate = sampleRate;
    key.maximumBlockSize = maximumBlockSize;
    key.editSerial = editSerial;
    // The index test must come before the lookup, since -1 would read outside records. The edits
    // count only when they belong to the selected model and the comparison is off.
    key.factory = comparing || key.modelIndex < 0 || edits.forModel (records[(std::size_t)key.modelIndex].id).empty();
    return key;
}

std::unique_ptr<CircuitPedalEngine> CircuitPedalModule::buildEngine (const CircuitPedalEngine::Key& key)
{
    if (key.modelIndex < 0)
        return nullptr;
    const auto& factory = records[(std::size_t)key.modelIndex];
    std::array<float, CircuitPedalEngine::maxKnobs> positions {};
    const int knobs = knobCount();
    readPositions (positions);
    // The span covers the knobs and the switch, one more than knobCount.
    const std::span<const float> knobSpan (positions.data(), (std::size_t)knobs + 1);

    const int factor = oversamplingFor (factory, key.quality, key.sampleRate);
    auto engine = std::make_unique<CircuitPedalEngine>();
    note.clear();
    bool ready = false;
    if (!key.factory)
    {
        // The edits are applied to a separate record, which leaves the factory one intact for the
        // fallback below.
        auto played = pedalparts::applyEdits (factory, edits.forModel (factory.id));
        ready = engine->prepare (played, key.sampleRate, key.maximumBlockSize, factor, knobSpan);
        if (!ready)
            note = juce::translate (brokenEditNote);
    }
    // Skipped when the edited record is ready. After a failed edit the same engine is prepared
    // again with the factory record, and the note stays set to say so.
    if (!ready && !engine->prepare (factory, key.sampleRate, key.maximumBlockSize, factor, knobSpan))
        return nullptr;
    // The key is the one requested even if the factory record had to step in.
    // updateOnMessageThread therefore finds it equal and does not rebuild the broken edit at each
    // upkeep.
    engine->key = key;
    engine->serial = handover.nextSerial();
    // The engine keeps a pointer into this module. The handover is declared after activityEnabled,
    // so it is destroyed first and its engines go before the flag does.
    engine->measureActivity = &activityEnabled;
    return engine;
}

void CircuitPedalModule::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = std::max (newMaximumBlockSize, 1);
    prepared = true;
    // requestedKey reads the rate and block size, so they are set first. A failed build installs
    // no engine.
    handover.install (buildEngine (requestedKey()), sampleRate, maximumBlockSize);
}

void CircuitPedalModule::updateOnMessageThread()
{
    // Frees before the test below, so a fade that has been acknowledged lets a new engine be
    // published in this same call.
    handover.freeAcknowledged();
    if (!prepared || handover.hasRetired())
        return; // the audio thread may still fade from the retired one; try again on the next upkeep
    const auto key = requestedKey();
    // With no engine in place, only having no model counts as up to date; otherwise a build is
    // tried again on each call.
    if (const auto* playing = handover.getCurrent(); playing != nullptr ? playing->key == key : key.modelIndex < 0)
        return;
    // If the build fails, nothing is published and the current engine plays on.
    if (auto engine = buildEngine (key))
        handover.publish (std::move (engine));
}

void CircuitPedalModule::reset()
{
    if (auto* engine = handover.loadActive())
        engine->reset();
}

void CircuitPedalModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumChannels() == 0)
        return;
    std::array<float, CircuitPedalEngine::maxKnobs> positions {};
    const int knobs = knobCount();
    readPositions (positions);
    // Only the first channel is rendered; any others are left as they came.
    handover.render ({ block.getChannelPointer (0), block.getNumSamples() },
                     { positions.data(), (std::size_t)knobs + 1 });
}

void CircuitPedalModule::processBypassed (juce::dsp::AudioBlock<float> block)
{
    if (block.getNumChannels() == 0)
        return;
    handover.renderBypassed ({ block.getChannelPointer (0), block.getNumSamples() });
}

int CircuitPedalModule::getLatencySamples() const
{
    const auto* engine = handover.getCurrent();
    return engine != nullptr ? engine->getLatencySamples() : 0;
}

juce::String CircuitPedalModule::getFaceAssetId() const
{
    const int m = getSelectedModelIndex();
    return m < 0 ? juce::String() : records[(std::size_t)m].face;
}

plugins::ui::PanelDescription CircuitPedalModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = info.name;
    section.controls.push_back (plugins::ui::knob (getModelParameterId()));
    const int m = getSelectedModelIndex();
    for (int k = 0; k < knobCount(); ++k)
    {
        // Labels are matched by the control number and not by place in the record's list, so a
        // record may list its knobs in another order or leave some out.
        auto control = plugins::ui::knob (getKnobParameterId (k));
        // The model's own label for the knob when its record has one.
        if (m >= 0)
            for (const auto& knob : records[(std::size_t)m].knobs)
                if (knob.control == k)
                    control.text = juce::translate (knob.label);
        section.controls.push_back (std::move (control));
    }
    if (*setup.switchName != 0)
        section.controls.push_back (plugins::ui::knob (parameterId (info.id, setup.switchName)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
