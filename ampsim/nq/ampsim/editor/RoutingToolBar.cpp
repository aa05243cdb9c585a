/*
 * Builds the tool buttons and lays them out in one row that shrinks from the right when space runs
 * out. The constructor pairs icon, tooltip and action by index, so the entry table, the Tool enum
 * and the caller's action array must keep the same order. Icons come from the shared pictograms or
 * from the unit-square helpers here. The two text buttons get their looks here but no action;
 * whoever owns the bar sets their click handlers.
 */
#include "nq/ampsim/editor/RoutingToolBar.h"

#include "nq/plugins/ui/Polyline.h"

#include "nq/ampsim/editor/RigIcons.h"

namespace nq::ampsim
{
namespace
{
juce::Path toolPolyline (std::initializer_list<juce::Point<float>> points) { return plugins::ui::polyline (points); }

juce::Path plusPath()
{
    // Appending the second stroke with addPath keeps it a separate sub-path, so no line links the
    // two bars of the cross.
    auto p = toolPolyline ({ { 0.5f, 0.15f }, { 0.5f, 0.85f } });
    p.addPath (toolPolyline ({ { 0.15f, 0.5f }, { 0.85f, 0.5f } }));
    return p;
}

juce::Path duplicatePath()
{
    juce::Path p;
    p.addRoundedRectangle (0.15f, 0.15f, 0.5f, 0.5f, 0.06f);
    p.addRoundedRectangle (0.35f, 0.35f, 0.5f, 0.5f, 0.06f);
    return p;
}

juce::Path arrangePath()
{
    juce::Path p;
    p.addRectangle (0.1f, 0.38f, 0.22f, 0.24f);
    p.addRectangle (0.68f, 0.14f, 0.22f, 0.24f);
    p.addRectangle (0.68f, 0.62f, 0.22f, 0.24f);
    // This cable turns at x = 0.5 towards the upper box, whose middle is 0.14 + 0.12 = 0.26; the
    // next one branches off at the bend to 0.74.
    p.addPath (toolPolyline ({ { 0.32f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.26f }, { 0.68f, 0.26f } }));
    p.addPath (toolPolyline ({ { 0.5f, 0.5f }, { 0.5f, 0.74f }, { 0.68f, 0.74f } }));
    return p;
}

juce::Path fitPath()
{
    juce::Path p;
    const float corners[][2] = { { 0.15f, 0.15f }, { 0.85f, 0.15f }, { 0.15f, 0.85f }, { 0.85f, 0.85f } };
    for (const auto& c : corners)
    {
        // The arms point inwards from whichever corner is being drawn: at x = 0.85 the offset is
        // -0.22, so the arm ends at 0.63.
        const float inX = c[0] < 0.5f ? 0.22f : -0.22f;
        const float inY = c[1] < 0.5f ? 0.22f : -0.22f;
        p.addPath (toolPolyline ({ { c[0] + inX, c[1] }, { c[0], c[1] }, { c[0], c[1] + inY } }));
    }
    return p;
}

juce::Path zoomIcon (bool in)
{
    juce::Path p;
    p.addEllipse (0.14f, 0.14f, 0.5f, 0.5f);
    p.addPath (toolPolyline ({ { 0.58f, 0.58f }, { 0.86f, 0.86f } }));
    // The minus is drawn for both icons, centred on the lens at (0.39, 0.39); zooming in adds the
    // upright that makes it a plus.
    p.addPath (toolPolyline ({ { 0.27f, 0.39f }, { 0.51f, 0.39f } }));
    if (in)
        p.addPath (toolPolyline ({ { 0.39f, 0.27f }, { 0.39f, 0.51f } }));
    return p;
}

juce::Path simpleChainPath()
{
    juce::Path p;
    p.addRectangle (0.08f, 0.38f, 0.2f, 0.24f);
    p.addRectangle (0.4f, 0.38f, 0.2f, 0.24f);
    p.addRectangle (0.72f, 0.38f, 0.2f, 0.24f);
    p.addPath (toolPolyline ({ { 0.28f, 0.5f }, { 0.4f, 0.5f } }));
    p.addPath (toolPolyline ({ { 0.6f, 0.5f }, { 0.72f, 0.5f } }));
    return p;
}

juce::Path removePath()
{
    auto p = toolPolyline ({ { 0.15f, 0.25f }, { 0.85f, 0.25f } });
    p.addPath (toolPolyline ({ { 0.4f, 0.25f }, { 0.4f, 0.12f }, { 0.6f, 0.12f }, { 0.6f, 0.25f } }));
    p.addPath (toolPolyline ({ { 0.22f, 0.3f }, { 0.28f, 0.9f }, { 0.72f, 0.9f }, { 0.78f, 0.3f } }));
    return p;
}
} // namespace

// Takes the actions by value so they can be moved into the buttons; the array's index is the Tool
// value.
RoutingToolBar::RoutingToolBar (std::array<std::function<void()>, toolCount> actions)
{
    struct Entry
    {
        juce::Path icon;
        const char* tooltip;
    };
    // Rows follow the Tool enum. A new tool needs its row at the same position as its enumerator,
    // or get() returns a button with another tool's icon.
    const Entry entries[toolCount] = {
        { plusPath(), "Add a device or a routing node" },
        { duplicatePath(), "Duplicate the selected node with its settings" },
        { removePath(), "Remove the selected node or cable (Del)" },
        { rigicons::undo(), "Undo the last routing change" },
        { rigicons::redo(), "Redo the routing change" },
        { arrangePath(), "Arrange all nodes from left to right" },
        { fitPath(), "Show the whole signal path" },
        { zoomIcon (true), "Zoom in (mouse wheel)" },
        { zoomIcon (false), "Zoom out (mouse wheel)" },
        { simpleChainPath(), "Back to the simple chain: input, pedals, amp, cab, output" },
    };
    // Clicks between the buttons fall through to the view.
    setInterceptsMouseClicks (false, true);
    for (size_t i = 0; i < (size_t)toolCount; ++i)
    {
        // The tooltip is translated once, at construction, so a later language change doesn't
        // reach existing buttons.
        tools[i] = std::make_unique<plugins::ui::IconButton> (entries[i].icon, TRANS (entries[i].tooltip), false);
        tools[i]->onClick = std::move (actions[i]);
        addAndMakeVisible (*tools[i]);
    }
    for (auto* button : { &twoAmpsButton, &parallelButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.3f));
        addAndMakeVisible (*button);
    }
    twoAmpsButton.setButtonText (TRANS ("2 Amps"));
    twoAmpsButton.setIcon (rigicons::twoAmps());
    twoAmpsButton.setTooltip (TRANS ("Second amp: adds a split, a second amp with its own cab and a mixer"));
    parallelButton.setButtonText (TRANS ("Parallel"));
    parallelButton.setIcon (rigicons::parallel());
    parallelButton.setTooltip (
        TRANS ("Put the selected device on a parallel path: a split before it, a mixer behind it, the dry "
               "signal runs past it"));
}

// With the bar's full height of 30 the tools are squares of 24. Ten of them and their gaps take
// 278, so after the extra 8 the first text button starts at x = 294.
void RoutingToolBar::resized()
{
    const auto bar = getLocalBounds().reduced (8, 3);
    const int s = std::max (0, bar.getHeight());
    int x = bar.getX();
    int left = std::max (0, bar.getWidth());
    // Hands out width until none is left, then returns 0. With 40 available, the first tool gets
    // 24, the gap 2, the second tool 14 and the later ones nothing, so no button reaches past the
    // bar.
    auto take = [&left] (int wanted)
    {
        const int width = std::max (0, std::min (wanted, left));
        left -= width;
        return width;
    };
    for (size_t i = 0; i < (size_t)toolCount; ++i)
    {
        const int width = take (s);
        tools[i]->setBounds (x, bar.getY(), width, s);
        x += width;
        // The wider gaps after remove, redo and zoom out split the row into groups. Gaps draw on
        // the same remaining width as the buttons.
        x += take (i == removeTool || i == redoTool || i == zoomOutTool ? 8 : 2);
    }
    x += take (8);
    const int twoWidth = take (twoAmpsButton.getIdealWidth (s));
    twoAmpsButton.setBounds (x, bar.getY(), twoWidth, s);
    x += twoWidth + take (4);
    parallelButton.setBounds (x, bar.getY(), take (parallelButton.getIdealWidth (s)), s);
}
} // namespace nq::ampsim
