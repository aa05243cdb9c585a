/*
 * Checks the editor side of the cabinet: the panel description a module produces, and the stage
 * view on which microphones are dragged. The panel test takes the module's description, lets
 * addModuleViews add the custom view, and then reads status texts and presses a button through the
 * stored callbacks. The stage test sends mouse events straight to the view and compares positions
 * with parameters in both directions. Both share state through the host's parameter tree.
 */
#include "ModuleTestHost.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/editor/ModuleViews.h"
#include "nq/plugins/ui/StageView.h"

#include <gtest/gtest.h>

using nq::ampsim::CabModule;
using nq::plugins::ui::Control;
using nq::plugins::ui::StageObject;
using nq::plugins::ui::StageView;
using namespace nq::ampsim::test;

namespace
{
// Flattens a section into one line, so that a single comparison covers the kind, order and number
// of its controls. Parameters appear by id and buttons by their text in angle brackets; anything
// else becomes "status".
juce::String summary (const nq::plugins::ui::Section& section)
{
    juce::StringArray items;
    for (const auto& control : section.controls)
        items.add (control.kind == Control::parameter ? control.parameterId
                   : control.kind == Control::button  ? "<" + control.text + ">"
                                                      : juce::String ("status"));
    return items.joinIntoString (" ");
}

// The given position serves as both the current and the mouse-down position, with one click and no
// drag flag. A handler can therefore use where the event is, but would see no distance travelled
// since the press.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return { source,     position,   {},           0.0f,     0.0f,         0.0f, 0.0f, 0.0f,
             &component, &component, juce::Time(), position, juce::Time(), 1,    false };
}
} // namespace

TEST (CabPanel, SevenSectionsInOrder)
{
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0), std::make_unique<CabModule> (1)));
    auto& cab = host.module<CabModule> (1);
    auto panel = cab.describe();
    EXPECT_EQ (panel.sections[0].customView, nullptr); // a module describes no view
    // The view is added after describe, into the first section, which the module left empty.
    nq::ampsim::addModuleViews (cab, panel, host.tree());
    EXPECT_EQ (panel.title, "Cab B");
    // Stops the test here if the count is wrong, because the loop and the checks below index the
    // sections directly.
    ASSERT_EQ (panel.sections.size(), 7u);
    const char* titles[] { "Cab from above",          "Cab", "Microphone 1", "Microphone 2", "Room", "Mix",
                           "Custom impulse responses" };
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (panel.sections[i].title, titles[i]);
    EXPECT_EQ (panel.sections[0].customViewHeight, 200);
    EXPECT_TRUE (panel.sections[0].controls.empty());
    ASSERT_TRUE (panel.sections[0].customView != nullptr);
    EXPECT_EQ (summary (panel.sections[1]), "cab2.model cab2.speaker cab2.lowCut cab2.highCut status status");
    EXPECT_EQ (summary (panel.sections[3]), "cab2.mic2Type cab2.mic2Axis cab2.mic2Distance cab2.mic2Angle status");
    EXPECT_EQ (summary (panel.sections[4]), "cab2.room cab2.roomDistance cab2.roomMix");
    EXPECT_EQ (summary (panel.sections[5]), "cab2.mix cab2.width cab2.phase");
    EXPECT_EQ (summary (panel.sections[6]), "<Load IR 1...> status <Load IR 2...> status <Back to recipe>");
    EXPECT_FALSE (panel.sections[1].controls[1].tooltip.contains ("measured"));

    // The status lines follow the parameters at once: "As built" names the cabinet's own speaker.
    host.raw ("cab2.model") = 5.0f; // the bass cabinet
    // Control 4 is the first status line, after cabinet, speaker and the two cuts. The text is a
    // callback evaluated on each call, so the panel does not have to be described again after a
    // parameter change.
    EXPECT_EQ (panel.sections[1].controls[4].statusText(), juce::String::fromUTF8 ("15″ Bass 300"));
    host.raw ("cab2.mic2Type") = 6.0f;
    EXPECT_EQ (panel.sections[3].controls[4].statusText(), "Measurement omni");

    // "Back to recipe" clears both microphones.
    host.tree().state.setProperty ("cab2.irFile1", "/somewhere/a.wav", nullptr);
    host.tree().state.setProperty ("cab2.irFile2", "/somewhere/b.wav", nullptr);
    EXPECT_EQ (panel.sections[6].controls[1].statusText(), "Mic 1: a.wav");
    // Control 4 is the last one in this section, following two pairs of load button and status.
    panel.sections[6].controls[4].onClick();
    EXPECT_EQ (panel.sections[6].controls[1].statusText(), "Mic 1: recipe");
    EXPECT_EQ (panel.sections[6].controls[3].statusText(), "Mic 2: recipe");
}

TEST (CabPanel, StagePlacesAndDragsTheMicrophones)
{
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto view = nq::ampsim::makeStage (host.tree(), "cab");
    auto* stage = dynamic_cast<StageView*> (view.get());
    ASSERT_NE (stage, nullptr);
    // A margin of 22 on each side leaves 244 - 44 = 200 by 144 - 44 = 100 for the stage.
    stage->setBounds (0, 0, 244, 144);
    EXPECT_EQ (stage->getStageArea(), juce::Rectangle<float> (22, 22, 200, 100));
    // Object 0 is the cabinet, 1 and 2 are the microphones; the indices below depend on this
    // order.
    ASSERT_EQ (stage->getNumObjects(), 3);
    EXPECT_EQ (stage->getObjectCentre (0), juce::Point<float> (122, 122)); // the cabinet at the stage's edge

    auto* axis = host.parameter ("cab.mic1Axis");
    auto* distance = host.parameter ("cab.mic1Distance");
    struct Row
    {
        float axis, distance, x, y;
    };
    // Axis -1 to 1 spans the 200 pixels of width, and distance 0 to 60 runs upwards from the
    // cabinet's edge. Axis 0 at distance 30 lands at x = 122 and y = 122 - 30 / 60 * 100 = 72.
    for (const auto& row : { Row { -1, 0, 22, 122 }, Row { 0, 30, 122, 72 }, Row { 1, 60, 222, 22 } })
    {
        // The setter expects a normalised value, hence the conversion from the parameter's own
        // range.
        axis->setValueNotifyingHost (axis->convertTo0to1 (row.axis));
        distance->setValueNotifyingHost (distance->convertTo0to1 (row.distance));
        const auto centre = stage->getObjectCentre (1);
        EXPECT_NEAR (centre.x, row.x, 0.01f);
        EXPECT_NEAR (centre.y, row.y, 0.01f);
    }

    // Microphone 2 was added last and wins where both stand; dragging writes both of its parameters.
    auto* axis2 = host.parameter ("cab.mic2Axis");
    auto* distance2 = host.parameter ("cab.mic2Distance");
    axis->setValueNotifyingHost (axis->convertTo0to1 (0.0f));
    distance->setValueNotifyingHost (distance->convertTo0to1 (30.0f));
    axis2->setValueNotifyingHost (axis2->convertTo0to1 (0.0f));
    distance2->setValueNotifyingHost (distance2->convertTo0to1 (30.0f));
    EXPECT_EQ (stage->objectAt ({ 122, 72 }), 2);
    EXPECT_EQ (stage->objectAt (stage->getObjectCentre (0)), -1); // the cabinet cannot be picked

    stage->mouseDown (mouseAt (*stage, { 122, 72 }));
    // The point lies outside the stage and is limited to its corner (22, 22), which reads back as
    // axis -1 and distance 60.
    stage->mouseDrag (mouseAt (*stage, { 0, -50 })); // beyond the top left corner
    stage->mouseUp (mouseAt (*stage, { 0, -50 }));
    EXPECT_FLOAT_EQ (host.raw ("cab.mic2Axis").load(), -1.0f);
    EXPECT_FLOAT_EQ (host.raw ("cab.mic2Distance").load(), 60.0f);
    // Microphone 1 stood at the same spot and must not have moved along.
    EXPECT_FLOAT_EQ (host.raw ("cab.mic1Axis").load(), 0.0f);
    EXPECT_EQ (stage->getObjectCentre (2), juce::Point<float> (22, 22));

    // Hovering shows the microphone's tooltip, and none over the cabinet.
    stage->mouseMove (mouseAt (*stage, { 22, 22 }));
    EXPECT_EQ (stage->getTooltip(), "Drag: axis (left/right) and distance (up/down)");
    stage->mouseMove (mouseAt (*stage, stage->getObjectCentre (0)));
    EXPECT_EQ (stage->getTooltip(), "");
}
