/*
 * Runs describeAsBlocks over a fake digital effect and checks the read-only block description it
 * returns. PanelModule supplies the name, two parameters and a panel chosen by the test. The
 * module host builds the parameter tree, and describeAsBlocks joins the two: the panel gives the
 * order, titles and texts, while the tree gives the names and current values. The expected result
 * starts with an input section and ends with an output section, with the usable panel sections
 * between them.
 */
#include "nq/ampsim/schematic/FunctionBlocks.h"

#include "../cab/ModuleTestHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using nq::plugins::ui::Control;

/** A digital effect whose panel is whatever the test gives it. */
class PanelModule final : public Module
{
public:
    explicit PanelModule (nq::plugins::ui::PanelDescription p) : panel (std::move (p))
    {
        info.id = "fx";
        info.name = "Test Delay";
    }

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override
    {
        // These text functions decide what the description shows. The default 250 becomes "250",
        // and the label adds the unit to give "250 ms". The mix has no label, so its own function
        // appends the percent sign: 0.5 * 100 gives "50%".
        const auto whole = [] (float v, int) { return juce::String (juce::roundToInt (v)); };
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "fx.time", 1 }, "Delay time of the echo",
            juce::NormalisableRange<float> (1.0f, 1000.0f), 250.0f,
            juce::AudioParameterFloatAttributes().withLabel ("ms").withStringFromValueFunction (whole)));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "fx.mix", 1 }, "Mix", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; })));
    }
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    nq::plugins::ui::PanelDescription describe() override { return panel; }

private:
    ModuleInfo info;
    nq::plugins::ui::PanelDescription panel;
};

// The empty defaults matter: a control without text must fall back to the parameter's name, and
// one without a tooltip to the standard help sentence.
Control control (const char* id, const char* text = "", const char* tooltip = "",
                 Control::Kind kind = Control::parameter)
{
    Control c;
    c.kind = kind;
    c.parameterId = id;
    c.text = text;
    c.tooltip = tooltip;
    return c;
}

TEST (FunctionBlocks, PanelSectionsBecomeReadOnlyBlocks)
{
    nq::plugins::ui::PanelDescription panel;
    // The untitled section takes the module's name as its title. No parameter "fx.unknown" exists
    // in the tree, so that control adds no component.
    panel.sections.push_back ({ "", { control ("fx.time"), control ("fx.unknown") } });
    // Meters and buttons name no parameter, so this section yields no block. Its index is still
    // used up: the next section is called block2, not block1.
    panel.sections.push_back (
        { "Meters", { control ("", "Level", "", Control::meter), control ("", "Go", "", Control::button) } });
    panel.sections.push_back ({ "Output", { control ("fx.mix", "Blend", "Dry against wet") } });
    test::ModuleTestHost host (test::makeModules (std::make_unique<PanelModule> (panel)));
    auto& module = host.module<PanelModule>();

    const auto d = describeAsBlocks (module, host.tree());
    EXPECT_FALSE (d.electrical);
    EXPECT_EQ (d.title, "Test Delay");
    EXPECT_EQ (d.subtitle, "Digital effect: function blocks, no circuit model");
    juce::StringArray ids;
    for (const auto& s : d.sections)
        ids.add (s.id + ":" + s.title);
    EXPECT_EQ (ids.joinIntoString (" "), "in:Input block0:Test Delay block2:Output out:Output");

    // An assertion, because the code below indexes both components.
    ASSERT_EQ (d.components.size(), 2u);
    const auto& time = d.components[0];
    EXPECT_EQ (time.id, "fx.time");
    EXPECT_EQ (time.section, "block0");
    EXPECT_EQ (time.name, "Delay time of the echo");
    EXPECT_EQ (time.choices, juce::StringArray ({ "250 ms" }));
    EXPECT_EQ (time.help, "A control of this effect. Change it on the front panel.");
    const auto& mix = d.components[1];
    EXPECT_EQ (mix.name, "Blend");
    EXPECT_EQ (mix.help, "Dry against wet");
    EXPECT_EQ (mix.choices, juce::StringArray ({ "50%" }));
    // A component with a single choice shows that choice, whatever text the parameter produced.
    for (const auto& part : d.components)
    {
        EXPECT_EQ (part.kind, schematic::Kind::setting);
        EXPECT_FALSE (part.editable);
        EXPECT_EQ (schematic::shownValue (part), part.choices[0]);
    }

    // With no panel sections, just the input and output remain, so index 1 is already "out".
    PanelModule empty ({});
    const auto none = describeAsBlocks (empty, host.tree());
    ASSERT_EQ (none.sections.size(), 2u);
    EXPECT_EQ (none.sections[1].id, "out");
}
} // namespace
