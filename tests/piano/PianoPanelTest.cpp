/*
 * Checks the panel description that the processor hands to the user interface: its sections,
 * controls and texts, and the size of a view built from it. A description is a snapshot of the
 * model and language at the time of the call, while the meter in it is a function that reads the
 * current value whenever it is asked. Sections and controls are addressed by position, so moving
 * one in the panel means changing the indices here.
 */
#include "PianoViewSupport.h"

#include "nq/piano/ui/InstrumentView.h"
#include "nq/plugins/ui/PanelView.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace nq::piano;

namespace
{
juce::StringArray titlesOf (const nq::plugins::ui::PanelDescription& panel)
{
    juce::StringArray titles;
    for (const auto& section : panel.sections)
        titles.add (section.title);
    return titles;
}
} // namespace

TEST (PianoPanel, TenSectionsWhoseDrawingHeightFollowsTheModelOfEachCall)
{
    test::PreparedPiano piano;
    struct Case
    {
        float model;
        int height;
    };
    for (const auto [model, height] : { Case { 0.0f, 410 }, Case { 1.0f, 360 }, Case { 2.0f, 410 } })
    {
        // The same processor is used for the three models, so a height remembered from an earlier
        // call would show up as a mismatch.
        piano.set ("model", model);
        const auto panel = piano.processor.describePanel();
        EXPECT_EQ (panel.title, "Sostavo");
        EXPECT_EQ (titlesOf (panel), (juce::StringArray { "Instrument", "Body and soundboard", "Hammer", "Strings",
                                                          "Lid, action and touch", "Microphone", "Room", "Tone control",
                                                          "Compressor", "Output" }));
        EXPECT_EQ (panel.sections[0].customViewHeight, height) << "model " << model;
        EXPECT_TRUE (panel.sections[0].controls.empty());
        // The custom view is a function that makes the component. Calling an empty one would
        // throw, so the test stops here if it is missing.
        ASSERT_TRUE (panel.sections[0].customView);
        const auto view = panel.sections[0].customView();
        EXPECT_NE (dynamic_cast<ui::InstrumentView*> (view.get()), nullptr);
        for (std::size_t i = 1; i < panel.sections.size(); ++i)
            EXPECT_FALSE (panel.sections[i].customView);
    }

    piano.set ("model", 1.0f);
    const auto built = piano.processor.describePanel();
    piano.set ("model", 2.0f);
    // The description made for the upright keeps its 360 after the model has changed; only a new
    // call sees the concert grand.
    EXPECT_EQ (built.sections[0].customViewHeight, 360);
    EXPECT_EQ (piano.processor.describePanel().sections[0].customViewHeight, 410);
}

TEST (PianoPanel, ControlsInThreeRowsAndTheReductionMeterPollsTheOutputStage)
{
    test::PreparedPiano piano;
    auto panel = piano.processor.describePanel();
    // A reference into the panel's own list, valid only until a section is erased further down.
    const auto& compressor = panel.sections[8].controls;
    ASSERT_EQ (compressor.size(), 7u);
    EXPECT_EQ (compressor.back().kind, nq::plugins::ui::Control::reductionMeter);
    EXPECT_EQ (compressor.back().text, "GR");
    EXPECT_TRUE (compressor.back().parameterId.isEmpty());
    // Only the first seven characters are compared, so the rest of the tooltip may be reworded.
    EXPECT_EQ (panel.sections[4].controls[0].tooltip.substring (0, 7), "Closed:");
    EXPECT_TRUE (panel.sections[2].controls[0].tooltip.isEmpty());

    juce::StringArray ids;
    for (const auto& section : panel.sections)
        for (const auto& control : section.controls)
            ids.add (control.parameterId);
    // Transposition has its control in the editor's header and must not appear a second time in
    // the panel.
    EXPECT_FALSE (ids.contains ("transpose"));
    EXPECT_EQ (ids.size(), 31); // 30 parameters and the meter

    piano.set ("compOn", 0.0f);
    // The meter reads the output stage, so some audio is rendered after the compressor is switched
    // off and before the value is read.
    piano.render (1);
    EXPECT_EQ (compressor.back().meterValue(), 0.0f);

    // Without the drawing only the nine control sections remain, which the view lays out in three
    // rows. The reference taken above must not be used after this.
    panel.sections.erase (panel.sections.begin());
    nq::plugins::ui::PanelView view (piano.processor.getParameterState(), panel);
    EXPECT_EQ (view.getPreferredWidth(), 844);
    // A margin of 8 at top and bottom, three rows of 124 and two gaps of 8 between them make 404.
    EXPECT_EQ (view.getPreferredHeight(), 8 + 3 * 124 + 2 * 8 + 8);
}

TEST (PianoPanel, GermanTextsButTheTitleAndTheMeterStayAsTheyAre)
{
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    auto* piano = dynamic_cast<PianoProcessor*> (first.get());
    ASSERT_NE (piano, nullptr);
    // The description is made after this call, since its texts are translated while it is built.
    ASSERT_TRUE (piano->chooseLanguage (nq::plugins::i18n::Language::German).has_value());
    const auto panel = piano->describePanel();
    EXPECT_EQ (panel.title, "Sostavo");
    EXPECT_EQ (panel.sections[1].title, "Korpus und Resonanzboden");
    EXPECT_EQ (panel.sections[8].title, "Kompressor");
    EXPECT_EQ (panel.sections[2].controls[0].text, juce::String::fromUTF8 ("Härte"));
    EXPECT_EQ (panel.sections[7].controls[0].tooltip, "Kuhschwanz unter 120 Hz");
    EXPECT_EQ (panel.sections[8].controls.back().text, "GR");
    // Leaves English stored for pianos created by later tests.
    ASSERT_TRUE (piano->chooseLanguage (nq::plugins::i18n::Language::English).has_value());
}
