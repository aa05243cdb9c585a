/*
 * Pins down what InternalPlugin gives its subclasses: buses, description, programs, saved state,
 * side-chain access, the default panel and parameter lookup. Plug-ins are built from a small Info,
 * or from TestPlugin where presets and restore reports are needed, and are then questioned through
 * the ordinary processor interface. State travels as a memory block, written by stateOf from a
 * live plug-in or by binaryOf from XML text, and goes into another plug-in through
 * setStateInformation. TestPlugin counts restores and keeps the reported ids, so the tests can
 * tell a restore from ignored data.
 */
#include "TestPlugin.h"

#include <gtest/gtest.h>

using nq::plugins::InternalPlugin;
using nq::test::IdentityOnlyPlugin;
using nq::test::TestPlugin;

namespace
{

InternalPlugin::Info makeInfo (bool instrument, bool sidechain, int outputs, bool midiEffect)
{
    InternalPlugin::Info info;
    info.name = "Probe";
    info.category = "Test";
    // Negative on purpose: the file identifier must carry the sign, as "nq:-5".
    info.uniqueId = -5;
    info.isInstrument = instrument;
    info.hasSidechain = sidechain;
    info.outputBusCount = outputs;
    info.isMidiEffect = midiEffect;
    return info;
}

// Marks disabled buses in the text, so a single comparison of string lists covers the number,
// order, names and enabled state of the buses.
juce::StringArray busNames (juce::AudioProcessor& processor, bool input)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getBusCount (input); ++i)
        names.add (processor.getBus (input, i)->getName() + (processor.getBus (input, i)->isEnabled() ? "" : " (off)"));
    return names;
}

juce::MemoryBlock stateOf (InternalPlugin& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

// Wraps XML in the binary form JUCE uses for plug-in state, which allows states no plug-in here
// would write. The text must be well-formed, because the parsed result is dereferenced at once.
juce::MemoryBlock binaryOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

/** A base-class processor with a given number of float parameters, for the default panel. */
class ManyKnobs : public InternalPlugin
{
public:
    explicit ManyKnobs (int count) : InternalPlugin (makeInfo (false, false, 1, false), layout (count)) {}

    // Ids run from "p0" to "p" + (count - 1). A count of 0 gives an empty layout, which the panel
    // test uses.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout (int count)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        for (int i = 0; i < count; ++i)
            params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (i), 1 },
                                                                     "P" + juce::String (i), 0.0f, 1.0f, 0.5f));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

} // namespace

TEST (InternalPluginBuses, ComeFromTheInfo)
{
    struct Case
    {
        bool instrument, sidechain;
        int outputs;
        juce::StringArray inputs, outputNames;
    };
    // An output count of 0 still gives one output. Further outputs are named after their channel
    // pair: the second is "Out 3+4" and the eighth "Out 15+16". An instrument has no input bus.
    const Case cases[] = {
        { false, false, 1, { "Input" }, { "Output" } },
        { false, true, 1, { "Input", "Sidechain" }, { "Output" } },
        { false, false, 0, { "Input" }, { "Output" } },
        { true,
          false,
          8,
          {},
          { "Output", "Out 3+4", "Out 5+6", "Out 7+8", "Out 9+10", "Out 11+12", "Out 13+14", "Out 15+16" } },
        { true, false, 2, {}, { "Output", "Out 3+4" } },
    };

    for (const auto& c : cases)
    {
        IdentityOnlyPlugin plugin (makeInfo (c.instrument, c.sidechain, c.outputs, false));
        EXPECT_EQ (busNames (plugin, true), c.inputs) << c.outputs;
        EXPECT_EQ (busNames (plugin, false), c.outputNames) << c.outputs;
        for (int i = 0; i < plugin.getBusCount (false); ++i)
            EXPECT_EQ (plugin.getBus (false, i)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    }
}

TEST (InternalPluginBuses, LayoutCheckWantsStereoOrDisabled)
{
    using Set = juce::AudioChannelSet;
    // Two plug-ins cover the optional buses: an effect with a side-chain input and an instrument
    // with a second output.
    IdentityOnlyPlugin effect (makeInfo (false, true, 1, false));
    IdentityOnlyPlugin instrument (makeInfo (true, false, 2, false));

    struct Case
    {
        const char* what;
        juce::AudioProcessor& plugin;
        juce::Array<Set> inputs, outputs;
        bool accepted;
    };
    // The main buses must be stereo. The side-chain and the extra outputs may be stereo or
    // disabled, but not mono. An instrument without its main output is refused.
    const Case cases[] = {
        { "all stereo", effect, { Set::stereo(), Set::stereo() }, { Set::stereo() }, true },
        { "side-chain disabled", effect, { Set::stereo(), Set::disabled() }, { Set::stereo() }, true },
        { "mono side-chain", effect, { Set::stereo(), Set::mono() }, { Set::stereo() }, false },
        { "mono main output", effect, { Set::stereo(), Set::stereo() }, { Set::mono() }, false },
        { "mono main input", effect, { Set::mono(), Set::stereo() }, { Set::stereo() }, false },
        { "main input disabled", effect, { Set::disabled(), Set::stereo() }, { Set::stereo() }, false },
        { "instrument, second output off", instrument, {}, { Set::stereo(), Set::disabled() }, true },
        { "instrument, mono second output", instrument, {}, { Set::stereo(), Set::mono() }, false },
        { "instrument, no output", instrument, {}, {}, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (c.plugin.checkBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST (InternalPluginDescription, ReportsTheInfoUnderFormatNQ)
{
    auto info = makeInfo (true, false, 8, false);
    info.name = "Plendra";
    info.category = "Instrument";
    info.uniqueId = 0x4E510102;

    IdentityOnlyPlugin plugin (info);
    juce::PluginDescription d;
    plugin.fillInPluginDescription (d);

    EXPECT_EQ (d.name, "Plendra");
    EXPECT_EQ (d.descriptiveName, "Plendra");
    EXPECT_EQ (d.pluginFormatName, "NQ");
    EXPECT_EQ (d.category, "Instrument");
    EXPECT_EQ (d.manufacturerName, "Tolvane");
    EXPECT_EQ (d.version, "1.0");
    // The unique id in decimal: 0x4E510102 is 1313931522.
    EXPECT_EQ (d.fileOrIdentifier, "nq:1313931522");
    EXPECT_EQ (d.uniqueId, 0x4E510102);
    EXPECT_EQ (d.deprecatedUid, 0x4E510102);
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    // Counts the main output alone, although this instrument has eight stereo outputs.
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_EQ (d.lastFileModTime, juce::Time());
    // The static makeDescription needs no plug-in object, and its result must count as the same
    // plug-in as the one a live object reports.
    EXPECT_TRUE (d.isDuplicateOf (InternalPlugin::makeDescription (info)));

    EXPECT_EQ (InternalPlugin::makeDescription (makeInfo (false, false, 1, false)).fileOrIdentifier, "nq:-5");
}

TEST (InternalPluginDescription, MidiFlagsFollowTheKind)
{
    struct Case
    {
        bool instrument, midiEffect, accepts, produces;
    };
    // A plain effect has no MIDI at all, an instrument only receives it, and a MIDI effect both
    // receives and sends it.
    for (auto c :
         { Case { false, false, false, false }, Case { true, false, true, false }, Case { false, true, true, true } })
    {
        IdentityOnlyPlugin plugin (makeInfo (c.instrument, false, 1, c.midiEffect));
        EXPECT_EQ (plugin.acceptsMidi(), c.accepts);
        EXPECT_EQ (plugin.producesMidi(), c.produces);
        EXPECT_EQ (plugin.getName(), "Probe");
        EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);
        EXPECT_TRUE (plugin.hasEditor());
    }
}

TEST (InternalPluginPrograms, DefaultFirstThenTheFactoryPresets)
{
    TestPlugin plugin;
    // "Default" comes before the three presets, so preset n of the list is program n + 1 when n
    // counts from 0.
    EXPECT_EQ (plugin.getNumPrograms(), 4);
    EXPECT_EQ (plugin.getProgramName (0), "Default");
    EXPECT_EQ (plugin.getProgramName (1), "Bright");
    EXPECT_EQ (plugin.getProgramName (3), "Engaged");
    // An index outside 0 to 3 gives an empty name, on either side.
    EXPECT_EQ (plugin.getProgramName (4), "");
    EXPECT_EQ (plugin.getProgramName (-1), "");
    EXPECT_EQ (plugin.getCurrentProgram(), 0);
}

TEST (InternalPluginPrograms, PresetsSetNamedParametersAndResetTheRest)
{
    TestPlugin plugin;
    // Moved away from its default first; otherwise the reset checked below could not be seen.
    plugin.setPlain ("enabled", 1.0f);

    plugin.setCurrentProgram (1);
    EXPECT_EQ (plugin.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 6.0f);
    EXPECT_FLOAT_EQ (plugin.plain ("mode"), 2.0f);
    EXPECT_FLOAT_EQ (plugin.plain ("enabled"), 0.0f); // not named by the preset: back to its default

    plugin.setCurrentProgram (2); // names an id the plug-in does not have
    // The unknown id is skipped and the rest of the preset still applies. The mode goes from 2
    // back to 0 because this preset does not set it.
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), -12.0f);
    EXPECT_FLOAT_EQ (plugin.plain ("mode"), 0.0f);

    // Program 0 has no list of values: it puts the parameters back to their defaults.
    plugin.setCurrentProgram (0);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 0.0f);

    plugin.setCurrentProgram (7); // out of range: nothing happens
    plugin.setCurrentProgram (-1);
    EXPECT_EQ (plugin.getCurrentProgram(), 0);
}

TEST (InternalPluginPrograms, SidechainSwitchSurvivesEveryProgramChange)
{
    TestPlugin plugin;
    // The side-chain switch is exempt from programs. It must survive a preset that lists it as 0
    // as well as the reset to Default.
    plugin.setPlain ("sidechain", 1.0f);
    plugin.setPlain ("gain", 3.0f);

    plugin.setCurrentProgram (1); // lists "sidechain" = 0
    EXPECT_FLOAT_EQ (plugin.plain ("sidechain"), 1.0f);

    plugin.setCurrentProgram (0);
    EXPECT_FLOAT_EQ (plugin.plain ("sidechain"), 1.0f);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 0.0f);
    EXPECT_FLOAT_EQ (plugin.plain ("mode"), 0.0f);
}

TEST (InternalPluginPrograms, WithoutPresetsOneUnnamedProgramThatChangesNothing)
{
    auto info = TestPlugin::testInfo();
    // Changing nothing but the name is enough to lose the presets, so they are looked up by
    // plug-in name.
    info.name = "No Presets";
    TestPlugin plugin (info);
    plugin.setPlain ("gain", 5.0f);

    EXPECT_EQ (plugin.getNumPrograms(), 1);
    EXPECT_EQ (plugin.getProgramName (0), "");
    // Without presets, program 0 is not a reset: the gain stays at 5 dB, whereas Default in a
    // plug-in with presets would set it to 0.
    plugin.setCurrentProgram (0);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 5.0f);
    EXPECT_TRUE (plugin.presets().empty());
}

TEST (InternalPluginState, RoundTripsByParameterId)
{
    TestPlugin source;
    source.setPlain ("gain", -7.5f);
    source.setPlain ("mode", 1.0f);
    source.setPlain ("enabled", 1.0f);
    const auto state = stateOf (source);

    TestPlugin target;
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_FLOAT_EQ (target.plain ("gain"), -7.5f);
    EXPECT_FLOAT_EQ (target.plain ("mode"), 1.0f);
    EXPECT_FLOAT_EQ (target.plain ("enabled"), 1.0f);
    // One restore is reported once, with all the ids together and not one call per parameter.
    EXPECT_EQ (target.restoreCount, 1);
    juce::StringArray sorted = target.restoredIds;
    // Sorted on a copy, since this test does not care about the order. "sidechain" is in the list
    // although it was never changed, so defaults are saved too.
    sorted.sort (false);
    EXPECT_EQ (sorted, (juce::StringArray { "enabled", "gain", "mode", "sidechain" }));

    // The current program is not part of the state.
    target.setCurrentProgram (3);
    // The state was saved at program 0 and is loaded while program 3 is selected; the selection
    // must stay.
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (target.getCurrentProgram(), 3);
}

TEST (InternalPluginState, ReportsTheSavedIdsInSavedOrder)
{
    TestPlugin plugin;
    // Holds two of the four parameters, with "mode" ahead of "gain". The report must name just
    // these two, in this order.
    const auto state =
        binaryOf (R"(<PARAMETERS><PARAM id="mode" value="2"/><PARAM id="gain" value="4"/></PARAMETERS>)");
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_EQ (plugin.restoredIds, (juce::StringArray { "mode", "gain" }));
    EXPECT_FLOAT_EQ (plugin.plain ("mode"), 2.0f);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 4.0f);
}

TEST (InternalPluginState, ForeignDataChangesNothing)
{
    // A fixed seed makes the noise the same in each run.
    juce::Random random (42);
    juce::MemoryBlock noise (512);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = static_cast<char> (random.nextInt (256));

    // Random bytes, a valid block with a different root tag, an empty block, and four bytes with
    // no XML behind them.
    const juce::MemoryBlock cases[] = {
        noise,
        binaryOf (R"(<OTHER><PARAM id="gain" value="9"/></OTHER>)"),
        juce::MemoryBlock(),
        juce::MemoryBlock ("VC2!", 4),
    };

    for (const auto& data : cases)
    {
        // A new plug-in for each case, so one block cannot hide the effect of another. The gain of
        // 2 dB is not the default, so a reset would be noticed too.
        TestPlugin plugin;
        plugin.setPlain ("gain", 2.0f);
        plugin.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
        EXPECT_FLOAT_EQ (plugin.plain ("gain"), 2.0f);
        EXPECT_EQ (plugin.restoreCount, 0);
    }
}

TEST (InternalPluginState, AnotherPluginsParameterTreeIsInstalled)
{
    ManyKnobs other (2);
    const auto state = stateOf (other);

    TestPlugin plugin;
    // The root tag decides whether a tree is accepted, not the ids in it: "p0" and "p1" mean
    // nothing to TestPlugin, yet they are installed and reported.
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (plugin.restoreCount, 1);
    EXPECT_EQ (plugin.restoredIds.size(), 2);
}

TEST (InternalPluginSingleProgram, OneUnnamedProgramAndNoRestoreReport)
{
    // Same name as the plug-in with presets, so it is the single-program mode that takes them away
    // here.
    TestPlugin plugin (TestPlugin::testInfo(), InternalPlugin::Programs::single);
    plugin.setPlain ("gain", 5.0f);

    EXPECT_EQ (plugin.getNumPrograms(), 1);
    EXPECT_EQ (plugin.getProgramName (0), "");
    // Would select the first preset in the normal mode; here the index is out of range and
    // ignored.
    plugin.setCurrentProgram (1);
    EXPECT_EQ (plugin.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), 5.0f);
    EXPECT_TRUE (plugin.presets().empty());

    TestPlugin source;
    source.setPlain ("gain", -3.0f);
    const auto state = stateOf (source);
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FLOAT_EQ (plugin.plain ("gain"), -3.0f);
    // The values were restored, as the gain shows, but this mode does not report it to the
    // subclass.
    EXPECT_EQ (plugin.restoreCount, 0);
}

TEST (InternalPluginState, WritesTheWholeTreeWithItsProperties)
{
    TestPlugin plugin;
    // Properties set on the root of the tree are saved as attributes of the root tag, next to the
    // parameters.
    plugin.getParameterState().state.setProperty ("presetName", "Warm", nullptr);
    const auto state = stateOf (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    // Stops here if the block does not parse, because the pointer is dereferenced below.
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Warm");
}

TEST (InternalPluginSidechain, ViewsTheSidechainChannelsWithoutCopying)
{
    TestPlugin plugin;
    plugin.enableAllBuses();
    // Four channels: the main input takes 0 and 1, the side-chain 2 and 3.
    juce::AudioBuffer<float> buffer (4, 32);

    auto view = plugin.sidechainOf (buffer);
    ASSERT_TRUE (view.has_value());
    EXPECT_EQ (view->getNumChannels(), 2);
    EXPECT_EQ (view->getNumSamples(), 32);
    // Equal addresses prove that the view points into the buffer, so it is valid only as long as
    // the buffer's memory is.
    EXPECT_EQ (view->getReadPointer (0), buffer.getReadPointer (2));
    EXPECT_EQ (view->getReadPointer (1), buffer.getReadPointer (3));

    auto layout = plugin.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    // The change has to be accepted, or the next check would still run with the side-chain
    // enabled. The buffer keeps its four channels, so the layout alone decides that there is no
    // view.
    ASSERT_TRUE (plugin.setBusesLayout (layout));
    EXPECT_FALSE (plugin.sidechainOf (buffer).has_value());

    IdentityOnlyPlugin noSidechain (makeInfo (false, false, 1, false));
    EXPECT_FALSE (noSidechain.sidechainOf (buffer).has_value());

    // A buffer with fewer channels than the layout promises gives no view.
    TestPlugin shortBuffer;
    juce::AudioBuffer<float> twoChannels (2, 32);
    EXPECT_FALSE (shortBuffer.sidechainOf (twoChannels).has_value());
}

TEST (InternalPluginPanel, DefaultPanelHasSixKnobsPerSection)
{
    struct Case
    {
        int parameters;
        std::vector<size_t> sectionSizes;
    };
    // Sections are filled with six knobs before a new one starts: 14 gives 6 + 6 + 2, and 7 gives
    // 6 + 1. No parameters means no sections, not one empty section.
    for (const auto& c : { Case { 14, { 6, 6, 2 } }, Case { 6, { 6 } }, Case { 7, { 6, 1 } }, Case { 0, {} } })
    {
        ManyKnobs plugin (c.parameters);
        const auto panel = plugin.describePanel();
        EXPECT_EQ (panel.title, "Probe");
        // Must hold before the loop indexes the sections by the expected count.
        ASSERT_EQ (panel.sections.size(), c.sectionSizes.size());
        for (size_t i = 0; i < c.sectionSizes.size(); ++i)
        {
            EXPECT_EQ (panel.sections[i].title, "Parameters");
            EXPECT_EQ (panel.sections[i].controls.size(), c.sectionSizes[i]);
            EXPECT_FALSE (panel.sections[i].customView);
        }
        // Without parameters there is no first or last section to look into.
        if (c.parameters > 0)
        {
            // The first and last knob together show that the order of the parameters is kept and
            // that none is lost at the end.
            EXPECT_EQ (panel.sections[0].controls[0].parameterId, "p0");
            EXPECT_EQ (panel.sections.back().controls.back().parameterId, "p" + juce::String (c.parameters - 1));
        }
    }
}

TEST (InternalPluginParameters, RawValuesForKnownIdsOnly)
{
    TestPlugin plugin;
    plugin.setPlain ("gain", 12.0f);
    ASSERT_NE (plugin.parameter ("gain"), nullptr);
    // The pointer leads to the live value in plain units, 12 dB here and not its normalised
    // position. An unknown id gives null, so callers have to check before loading.
    EXPECT_FLOAT_EQ (plugin.parameter ("gain")->load(), 12.0f);
    EXPECT_EQ (plugin.parameter ("nope"), nullptr);
}
