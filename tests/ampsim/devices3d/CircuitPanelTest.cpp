/*
 * Checks the circuit panel without a rendered view: its texts, the decay of its activity display,
 * when the camera resets, what counts as a click, and where labels are placed. Most tests build a
 * description with circuit(), hand it to setDescription, and then call the panel's control and
 * layout functions directly. Parts are addressed in two ways, by string id and by their index in
 * the description's components, and the tests rely on the two agreeing.
 */
#include "nq/ampsim/ui3d/CircuitPanel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace schematic = nq::ampsim::schematic;
using nq::ampsim::CircuitActivity;
using nq::ampsim::ui3d::CircuitPanel;

// Makes one section of equal resistors. Ids count from zero and names from one, so the part with
// id R1 is shown as R2. The section refers to its parts by index into components, and only the
// first part has a help text.
schematic::Description circuit (int resistors, double value = 1000.0)
{
    schematic::Description d;
    schematic::Section section;
    section.id = "stage1";
    section.title = "Stage 1";
    for (int i = 0; i < resistors; ++i)
    {
        schematic::Component c;
        c.id = "R" + juce::String (i);
        c.name = "R" + juce::String (i + 1);
        // The unit is not ASCII, so it has to be passed as UTF-8 explicitly; juce::String takes a
        // plain char pointer as ASCII.
        c.unit = juce::String (juce::CharPointer_UTF8 ("\xce\xa9"));
        c.help = i == 0 ? "Sets the gain" : "";
        c.value = value;
        section.components.push_back (i);
        d.components.push_back (c);
    }
    d.sections.push_back (section);
    return d;
}

// Builds a mouse event with no component behind it, which serves for presses too when both points
// are the same. It counts as dragged as soon as the points differ, so the panel's own distance
// limit decides the 4 px case.
juce::MouseEvent release (juce::Point<float> down, juce::Point<float> up)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), up, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             nullptr, nullptr, juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1,
                             up != down);
}

// Compares exactly, since a camera nobody touched keeps the same bits.
bool sameOrbit (const nq::plugins::ui3d::OrbitCamera& a, const nq::plugins::ui3d::OrbitCamera& b)
{
    return a.target == b.target && a.yaw == b.yaw && a.pitch == b.pitch && a.distance == b.distance;
}

TEST (CircuitPanel, TextsShowNamesValuesChoicesAndHelp)
{
    CircuitPanel panel;
    auto d = circuit (2);
    schematic::Component choice;
    choice.id = "mode";
    choice.name = "Mode";
    choice.choices = { "A", "B", "C", "D" };
    d.components.push_back (choice);
    // Index 2 is the choice just added after the two resistors.
    d.sections[0].components.push_back (2);
    struct Case
    {
        int choices;
        double value;
        const char* shown;
    };
    // The value is rounded to an index and held within the list: 2.6 becomes 3, which is D of four
    // choices but C of three, and -3 becomes 0. The 2.5 case gives C, so this half goes down to
    // the even 2.
    for (const auto& c : { Case { 4, 2.6, "D" }, Case { 3, 2.6, "C" }, Case { 4, 2.5, "C" }, Case { 4, 3.5, "D" },
                           Case { 4, -3.0, "A" } })
    {
        auto copy = d;
        // Removes the choices from that index on; with 4 there is nothing left to remove.
        copy.components[2].choices.removeRange (c.choices, 4);
        copy.components[2].value = c.value;
        panel.setDescription (copy);
        EXPECT_EQ (panel.textFor ("mode"), juce::String ("Mode  ") + c.shown) << c.value << " of " << c.choices;
    }
    EXPECT_EQ (panel.textFor ("R0"), "R1  " + schematic::formatValue (1000.0, d.components[0].unit));
    EXPECT_EQ (panel.textFor ("nothing"), "");
    // The help text follows in brackets only where a part has one, so the second resistor's
    // control name is its plain text.
    EXPECT_EQ (panel.controlName (0), panel.textFor ("R0") + "  (Sets the gain)");
    EXPECT_EQ (panel.controlName (1), panel.textFor ("R1"));
    EXPECT_EQ (panel.controlValueText (0), "");
}

// Each call first scales the held values by 0.82 and then keeps the larger of held and new, for
// level and drive separately. The fall goes by calls, not by time, and a section absent from the
// new activity still decays.
TEST (CircuitPanel, HeldActivityFallsBy18PercentPerCall)
{
    CircuitPanel panel;
    panel.setDescription (circuit (2));
    CircuitActivity peak;
    peak.sections["stage1"] = { 1.0f, 0.5f };
    panel.setActivity (peak);
    for (int i = 0; i < 10; ++i)
        panel.setActivity ({});
    const auto held = panel.getHeldActivity().sections.at ("stage1");
    EXPECT_NEAR (held.level, std::pow (0.82f, 10.0f), 1e-5f);
    EXPECT_NEAR (held.drive, 0.5f * std::pow (0.82f, 10.0f), 1e-5f);
    CircuitActivity lower;
    // After ten empty calls the level is 0.137 and falls to 0.113 on this one, still above 0.05,
    // so it stays. The drive has fallen to 0.056, so the new 0.9 replaces it.
    lower.sections["stage1"] = { 0.05f, 0.9f };
    panel.setActivity (lower);
    EXPECT_NEAR (panel.getHeldActivity().sections.at ("stage1").level, std::pow (0.82f, 11.0f), 1e-5f)
        << "the higher held value stays";
    EXPECT_NEAR (panel.getHeldActivity().sections.at ("stage1").drive, 0.9f, 1e-6f);
}

TEST (CircuitPanel, ValueChangesKeepTheCameraAndStructureChangesResetIt)
{
    CircuitPanel panel;
    panel.setSize (900, 400);
    panel.setDescription (circuit (3));
    const nq::plugins::ui3d::OrbitCamera user { { 0.05f, 0.02f, 0.0f }, 0.4f, 0.6f, 0.5f };
    struct Case
    {
        schematic::Description description;
        bool resets;
    };
    auto renamedSection = circuit (3);
    renamedSection.sections[0].id = "stage2";
    // Each description is judged against the one the panel held before, so the order matters: a
    // new value only, then a fourth resistor, then three again under another section id.
    for (const auto& c :
         { Case { circuit (3, 4700.0), false }, Case { circuit (4), true }, Case { renamedSection, true } })
    {
        panel.getView().setCamera (user, false);
        // Read back from the view, so the comparison does not depend on the view storing the
        // camera exactly as given.
        const auto before = panel.getView().getCamera();
        panel.setDescription (c.description);
        EXPECT_EQ (!sameOrbit (panel.getView().getCamera(), before), c.resets);
    }
}

TEST (CircuitPanel, ClicksSelectButDragsDoNot)
{
    CircuitPanel panel;
    panel.setDescription (circuit (2));
    juce::StringArray clicked;
    panel.onPartClicked = [&clicked] (const juce::String& id) { clicked.add (id); };
    // A release up to 4 px from the press still selects; at 5 px it is a drag.
    for (const auto& [distance, selects] : { std::pair { 0.0f, true }, { 4.0f, true }, { 5.0f, false } })
    {
        clicked.clear();
        panel.controlPressed (1, release ({ 10, 10 }, { 10, 10 }));
        panel.controlReleased (1, release ({ 10, 10 }, { 10 + distance, 10 }));
        EXPECT_EQ (clicked, selects ? juce::StringArray { "R1" } : juce::StringArray {}) << distance;
    }
    // The earlier releases have used up their presses, so this one must do nothing even though it
    // did not move.
    panel.controlReleased (1, release ({ 10, 10 }, { 10, 10 }));
    EXPECT_TRUE (clicked.isEmpty()) << "a release without a press is no click";

    // A ray through a part's pick sphere finds its index.
    nq::plugins::ui3d::Vec3 centre;
    ASSERT_TRUE (panel.getScene().getComponentPosition ("R1", centre));
    // The ray starts one unit above the part and points straight down through its centre. The
    // centre comes from the scene, so the test holds for another layout.
    EXPECT_EQ (panel.controlAt ({ centre + nq::plugins::ui3d::Vec3 { 0, 1, 0 }, { 0, -1, 0 } }), 1);
    EXPECT_EQ (panel.controlAt ({ { 5, 5, 5 }, { 0, 1, 0 } }), -1);
}

TEST (CircuitPanel, NothingIsPaintedOverAViewThatIsNotReady)
{
    CircuitPanel panel;
    panel.setSize (800, 300);
    panel.setDescription (circuit (3));
    // With a part selected there would be something to label if the view were ready.
    panel.setSelected ("R1");
    ASSERT_FALSE (panel.getView().isReady());
    juce::Image image (juce::Image::ARGB, 800, 300, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so whatever it drew is in
        // the image by then.
        juce::Graphics g (image);
        panel.paintLabels (g);
    }
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 800; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << " " << y;
}

TEST (CircuitPanel, CalloutAndLegendStayInsideThePanel)
{
    // The box is centred on the point, 40 px up, and kept 4 px from the edges. Here 2 - 60 and 3 -
    // 40 are both negative, so both become 4; the free one below lands at 400 - 60 = 340 and 200 -
    // 40 = 160.
    const auto corner = CircuitPanel::calloutBox ({ 2.0f, 3.0f }, 120, 800, 400);
    EXPECT_EQ (corner, juce::Rectangle<int> (4, 4, 120, 20));
    const auto free = CircuitPanel::calloutBox ({ 400.0f, 200.0f }, 120, 800, 400);
    EXPECT_EQ (free, juce::Rectangle<int> (340, 160, 120, 20));
    const auto far = CircuitPanel::calloutBox ({ 799.0f, 399.0f }, 120, 800, 400);
    EXPECT_EQ (far.getRight(), 796);
    // A panel narrower than the text shrinks the box to the width less both margins, 50 - 8 = 42.
    EXPECT_EQ (CircuitPanel::calloutBox ({ 0, 0 }, 120, 50, 10).getWidth(), 42);

    const auto wide = CircuitPanel::legendPositions (2000);
    ASSERT_EQ (wide.size(), 6u);
    EXPECT_FLOAT_EQ (wide[0], 236.0f);
    for (const auto width : { 300, 500, 700 })
    {
        const auto positions = CircuitPanel::legendPositions (width);
        EXPECT_LT (positions.size(), 6u) << width;
        // Each entry that shows ends (swatch, gap and text) before 136 px from the right edge.
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // The end of an entry is taken from where the next one starts in the wide layout,
            // which has a next one even for the last entry a narrow panel shows.
            const float end = i + 1 < wide.size() ? wide[i + 1] - 32.0f + 30.0f : 0.0f;
            EXPECT_LE (end, static_cast<float> (width) - 136.0f) << width << " " << i;
        }
    }
    // At 300 px the limit is 300 - 136 = 164, left of the first entry's 236, so none fits.
    EXPECT_TRUE (CircuitPanel::legendPositions (300).empty());
}
} // namespace
