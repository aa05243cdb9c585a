/*
 * Provides what the built-in processors share apart from their audio processing, derived from an
 * Info record and a parameter layout. The parameter tree is the central store: automation, program
 * changes and state restores all end in its parameters, and processing reads their raw values.
 * Automation uses a table of pointers prepared in the constructor, so it needs no lookup by id.
 * Factory presets are fetched by plug-in name on first use and then cached, so their provider has
 * to be installed before that. Subclasses adapt the panel, the parameters that programs spare and
 * the reaction to a restore through virtual methods.
 */
#include "nq/plugins/InternalPlugin.h"

#include "nq/plugins/FactoryPresetLookup.h"
#include "nq/plugins/StoredState.h"
#include "nq/plugins/ui/PanelEditor.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
// Also the root tag of every saved state. setStateInformation refuses any other tag, so renaming
// it would make existing states unloadable.
const juce::Identifier stateType { "PARAMETERS" };
constexpr int controlsPerSection = 6;

bool isStereoOrDisabled (const juce::AudioChannelSet& set)
{
    return set.isDisabled() || set == juce::AudioChannelSet::stereo();
}
}

// The base class is initialised first, so busesFor still sees the full record before it is moved
// into info.
InternalPlugin::InternalPlugin (Info pluginInfo, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                Programs programForm)
    : juce::AudioPluginInstance (busesFor (pluginInfo)), parameters (*this, nullptr, stateType, std::move (layout)),
      info (std::move (pluginInfo)), programs (programForm)
{
    for (auto* p : getParameters())
    {
        // An entry is added for every parameter, even one that is not ranged, so the position
        // equals the parameter index. Such an entry keeps its null pointers and is skipped later.
        auto& target = automationTargets.emplace_back();
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            target = { ranged, parameters.getRawParameterValue (ranged->getParameterID()) };
    }
}

InternalPlugin::~InternalPlugin() = default;

juce::AudioProcessor::BusesProperties InternalPlugin::busesFor (const Info& info)
{
    BusesProperties buses;
    const auto stereo = juce::AudioChannelSet::stereo();

    // For an effect the main input comes first, which puts the side-chain at input index 1, where
    // sidechainOf looks for it.
    if (!info.isInstrument)
        buses = buses.withInput ("Input", stereo, true);
    if (info.hasSidechain)
        buses = buses.withInput ("Sidechain", stereo, true);

    buses = buses.withOutput ("Output", stereo, true);

    // Named after the channel pair: k = 2 gives "Out 3+4", k = 8 gives "Out 15+16". A count of 0
    // or 1 adds nothing.
    for (int k = 2; k <= info.outputBusCount; ++k)
        buses = buses.withOutput ("Out " + juce::String (2 * k - 1) + "+" + juce::String (2 * k), stereo, true);

    return buses;
}

juce::PluginDescription InternalPlugin::makeDescription (const Info& info)
{
    juce::PluginDescription description;
    description.name = info.name;
    description.descriptiveName = info.name;
    description.pluginFormatName = "NQ";
    description.category = info.category;
    description.manufacturerName = "Tolvane";
    description.version = "1.0";
    description.fileOrIdentifier = "nq:" + juce::String (info.uniqueId);
    description.lastFileModTime = juce::Time();
    description.lastInfoUpdateTime = juce::Time();
    description.uniqueId = info.uniqueId;
    description.deprecatedUid = info.uniqueId;
    description.isInstrument = info.isInstrument;
    // These counts cover the main buses only; the side-chain and further outputs are left out.
    description.numInputChannels = info.isInstrument ? 0 : 2;
    description.numOutputChannels = 2;
    description.hasSharedContainer = false;
    description.hasARAExtension = false;
    return description;
}

std::atomic<float>* InternalPlugin::parameter (const juce::String& id) const
{
    return parameters.getRawParameterValue (id);
}

PlainValue InternalPlugin::parameterValue (const juce::String& id) const
{
    auto* ranged = parameters.getParameter (id);
    auto* raw = parameters.getRawParameterValue (id);
    if (ranged == nullptr || raw == nullptr)
        return {};
    const auto& range = ranged->getNormalisableRange();
    // The framework reports the default normalised, while range and raw value are in plain units,
    // so it is converted: 0.5 on a linear 0..10 range becomes 5.
    return { raw, range.start, range.end, ranged->convertFrom0to1 (ranged->getDefaultValue()) };
}

void InternalPlugin::setParameterFromAudioThread (int index, float normalised) noexcept
{
    if (!juce::isPositiveAndBelow (index, (int)automationTargets.size()))
        return;
    const auto& target = automationTargets[(size_t)index];
    // NaN has to be dropped before the clamp below, because jlimit's comparisons all fail for it
    // and would let it through.
    if (target.parameter == nullptr || !std::isfinite (normalised))
        return;
    // An integer parameter of 0..4 that receives 0.6 snaps from 2.4 to 2, reads back as 0.5 and so
    // stores 2 as its raw value.
    auto& asBase = static_cast<juce::AudioProcessorParameter&> (*target.parameter);
    asBase.setValue (juce::jlimit (0.0f, 1.0f, normalised));
    if (target.raw != nullptr) // as the framework's listener would store it: from the parameter's own (snapped) value
        target.raw->store (target.parameter->convertFrom0to1 (asBase.getValue()));
}

std::optional<juce::AudioBuffer<float>> InternalPlugin::sidechainOf (juce::AudioBuffer<float>& buffer) const
{
    if (!info.hasSidechain || getBusCount (true) < 2)
        return std::nullopt;

    const auto* bus = getBus (true, 1);
    if (bus == nullptr || !bus->isEnabled() || bus->getNumberOfChannels() < 2)
        return std::nullopt;

    // With a stereo main input the side-chain starts at channel 2, so the buffer must hold at
    // least 4 channels.
    const auto first = bus->getChannelIndexInProcessBlockBuffer (0);
    const auto count = bus->getNumberOfChannels();

    // A host that hands over fewer channels than the layout promises gets no side-chain rather than a read past the
    // end.
    if (first < 0 || first + count > buffer.getNumChannels())
        return std::nullopt;

    // The result refers to the caller's samples: writing to it changes the process buffer, and it
    // must not be kept beyond the block.
    return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers() + first, count, buffer.getNumSamples());
}

const std::vector<FactoryPreset>& InternalPlugin::presets()
{
    // A separate flag rather than a test for an empty cache, so a plug-in without presets asks the
    // provider only once. A provider installed afterwards goes unnoticed by this instance.
    if (programs == Programs::factoryPresets && !presetsLoaded)
    {
        presetCache = factoryPresetsFor (info.name);
        presetsLoaded = true;
    }

    return presetCache;
}

const juce::String InternalPlugin::getName() const { return info.name; }
double InternalPlugin::getTailLengthSeconds() const { return 0.0; }
bool InternalPlugin::acceptsMidi() const { return info.isInstrument || info.isMidiEffect; }
bool InternalPlugin::producesMidi() const { return info.isMidiEffect; }
bool InternalPlugin::hasEditor() const { return true; }

juce::AudioProcessorEditor* InternalPlugin::createEditor()
{
    return new ui::PanelEditor (*this, parameters, describePanel());
}

int InternalPlugin::getNumPrograms()
{
    if (programs == Programs::single || presets().empty())
        return 1;

    // One more than the presets, since program 0 is the default setting and preset n is program n
    // + 1, counting presets from 0.
    return static_cast<int> (presets().size()) + 1;
}

int InternalPlugin::getCurrentProgram() { return programs == Programs::single ? 0 : currentProgram; }

const juce::String InternalPlugin::getProgramName (int index)
{
    if (programs == Programs::single || presets().empty())
        return {};

    // As unsigned, a negative index becomes huge and fails the same test as one too large. With 3
    // presets the count is 4: index 3 names the last preset, while 4 and -1 give an empty name.
    const auto count = static_cast<unsigned> (getNumPrograms());
    const auto i = static_cast<unsigned> (index);

    if (i >= count)
        return {};
    if (i == 0)
        return juce::translate ("Default");

    return presets()[i - 1].name;
}

void InternalPlugin::setCurrentProgram (int index)
{
    if (programs == Programs::single || presets().empty())
        return;

    const auto p = static_cast<unsigned> (index);
    if (p >= static_cast<unsigned> (getNumPrograms()))
        return;

    currentProgram = index;
    const auto kept = parametersKeptByPresets();

    // Everything returns to its default first, because a preset may list only some parameters; the
    // others would otherwise keep values from the previous program.
    for (auto* processorParameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processorParameter))
            if (!kept.contains (ranged->getParameterID()))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

    if (p == 0)
        return;

    for (const auto& [id, plainValue] : presets()[p - 1].values)
    {
        auto* target = parameters.getParameter (id);
        if (target == nullptr || kept.contains (id))
            continue;

        // Presets store plain values, but this call takes a normalised one. Ids the layout lacks
        // were skipped above.
        target->setValueNotifyingHost (target->convertTo0to1 (plainValue));
    }
}

void InternalPlugin::changeProgramName (int, const juce::String&) {}

void InternalPlugin::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void InternalPlugin::setStateInformation (const void* data, int sizeInBytes)
{
    // Data from a host may be damaged: checked before the framework's parser sees it, refused whole.
    const auto xml = readStateXml (data, sizeInBytes);
    if (!xml || !(*xml)->hasTagName (parameters.state.getType().toString()))
        return;

    // A value that is not a number takes its parameter's default, so the state reads back the same.
    const auto tree = withFiniteValues (parameters, juce::ValueTree::fromXml (**xml));
    if (!tree.isValid())
        return;

    // Collected before replaceState, which makes this same tree the live one and adds children for
    // parameters it lacks; afterwards the list would no longer show what had been saved.
    juce::StringArray ids;
    if (programs == Programs::factoryPresets)
        for (const auto& child : tree)
            if (child.hasProperty ("id"))
                ids.add (child.getProperty ("id").toString());

    parameters.replaceState (tree);

    if (programs == Programs::factoryPresets)
        stateRestored (ids);
}

bool InternalPlugin::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();

    // The main buses must be stereo; only the further ones may also be disabled, which is why both
    // loops start at 1. An instrument has no main input to check.
    if (layouts.getMainOutputChannelSet() != stereo)
        return false;

    if (!info.isInstrument && layouts.getMainInputChannelSet() != stereo)
        return false;

    for (int i = 1; i < layouts.inputBuses.size(); ++i)
        if (!isStereoOrDisabled (layouts.inputBuses.getReference (i)))
            return false;

    for (int i = 1; i < layouts.outputBuses.size(); ++i)
        if (!isStereoOrDisabled (layouts.outputBuses.getReference (i)))
            return false;

    return true;
}

void InternalPlugin::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = makeDescription (info);
}

ui::PanelDescription InternalPlugin::describePanel()
{
    ui::PanelDescription description;
    description.title = info.name;

    for (auto* processorParameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processorParameter);
        if (ranged == nullptr)
            continue;

        // Opens a section when there is none yet or the last is full: 14 parameters give sections
        // of 6, 6 and 2, and no parameters give no section.
        if (description.sections.empty() ||
            description.sections.back().controls.size() >= static_cast<size_t> (controlsPerSection))
        {
            ui::Section section;
            section.title = juce::translate ("Parameters");
            description.sections.push_back (std::move (section));
        }

        ui::Control control;
        control.kind = ui::Control::Kind::parameter;
        control.parameterId = ranged->getParameterID();
        description.sections.back().controls.push_back (std::move (control));
    }

    return description;
}

// Matched against whole ids, so a prefixed id such as "comp.sidechain" is not covered; a subclass
// that wants it kept has to override this.
juce::StringArray InternalPlugin::parametersKeptByPresets() const { return { "sidechain" }; }

void InternalPlugin::stateRestored (const juce::StringArray&) {}

} // namespace nq::plugins
