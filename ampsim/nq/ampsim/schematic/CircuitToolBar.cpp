/*
 * Builds the bar's buttons, lays them out and paints the background. The initialiser list must
 * follow the order of the Tool enum, because get() and the loops index the array by enum value.
 * The amplifier buttons are created in either case, so get() never meets a null entry, but they
 * become children only when asked for. Layout cuts pieces from both ends of one row and leaves the
 * middle to the status line, clipping each piece to the space that remains.
 */
#include "nq/ampsim/schematic/CircuitToolBar.h"

#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/schematic/SchematicDrawing.h"
#include "nq/ampsim/schematic/ViewIcons.h"
#include "nq/plugins/ui/Theme.h"

#include <tuple>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{
// Draws an A and a B on either side of a vertical bar, inside a unit square.
juce::Path compareIcon()
{
    juce::Path p;
    p.startNewSubPath (0.06f, 0.82f);
    p.lineTo (0.22f, 0.22f);
    p.lineTo (0.38f, 0.82f);
    p.startNewSubPath (0.12f, 0.6f);
    p.lineTo (0.32f, 0.6f);
    p.startNewSubPath (0.5f, 0.1f);
    p.lineTo (0.5f, 0.9f);
    p.startNewSubPath (0.64f, 0.22f);
    p.lineTo (0.64f, 0.82f);
    p.startNewSubPath (0.64f, 0.22f);
    p.quadraticTo (0.94f, 0.24f, 0.64f, 0.52f);
    p.quadraticTo (0.98f, 0.66f, 0.64f, 0.82f);
    return p;
}

juce::Path fitIcon()
{
    juce::Path p;
    // The last two numbers point from the corner inwards. For (0.9, 0.1) with (-1, 1) the stroke
    // runs from (0.66, 0.1) to the corner and on to (0.9, 0.34).
    for (const auto& [x, y, dx, dy] :
         { std::tuple { 0.1f, 0.1f, 1.0f, 1.0f }, std::tuple { 0.9f, 0.1f, -1.0f, 1.0f },
           std::tuple { 0.1f, 0.9f, 1.0f, -1.0f }, std::tuple { 0.9f, 0.9f, -1.0f, -1.0f } })
    {
        p.startNewSubPath (x + 0.24f * dx, y);
        p.lineTo (x, y);
        p.lineTo (x, y + 0.24f * dy);
    }
    return p;
}

juce::Path startFromZeroIcon()
{
    juce::Path p;
    p.addRoundedRectangle (0.06f, 0.24f, 0.88f, 0.56f, 0.08f);
    p.startNewSubPath (0.5f, 0.38f);
    p.lineTo (0.5f, 0.66f);
    p.startNewSubPath (0.36f, 0.52f);
    p.lineTo (0.64f, 0.52f);
    return p;
}

// Translates the tooltip here, so the constructor's list passes plain English keys.
std::unique_ptr<plugins::ui::IconButton> tool (juce::Path icon, const char* tooltip, bool toggles = false)
{
    return std::make_unique<plugins::ui::IconButton> (std::move (icon), juce::translate (tooltip), toggles);
}
} // namespace

CircuitToolBar::CircuitToolBar (bool withAmpTools)
    : tools { tool (compareIcon(), "A/B: play the factory circuit to compare (your changes stay)", true),
              tool (rigicons::undo(), "Undo the last change to the circuit"),
              tool (rigicons::redo(), "Redo"),
              tool (resetIcon(), "Reset the whole circuit of this device to factory"),
              tool (rigicons::save(), "Save the rig with this modified circuit as your own preset"),
              tool (fitIcon(), "Show the whole circuit"),
              tool (zoomIcon (true), "Zoom in (Ctrl + wheel)"),
              tool (zoomIcon (false), "Zoom out (Ctrl + wheel)"),
              tool (startFromZeroIcon(),
                    "Start from zero: an empty chassis with only input and speaker output (undo brings the amp back)"),
              tool (rigicons::remove(), "Remove the selected block from the amp"),
              tool (ampsim::folder(), "Amp files: open or save your own amp as a file (opens the board view)") },
      ampTools (withAmpTools)
{
    // Both loops rely on the enum keeping compare to zoomOut and startFromZero to files as
    // unbroken runs.
    for (int t = compare; t <= zoomOut; ++t)
        addAndMakeVisible (*tools[(size_t)t]);
    if (ampTools)
        for (int t = startFromZero; t <= files; ++t)
            addAndMakeVisible (*tools[(size_t)t]);

    statusLine.setFont (juce::Font (12.0f));
    statusLine.setColour (juce::Label::textColourId, theme::textSecondary);
    statusLine.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (statusLine);

    button3d.setButtonText ("3D");
    button3d.setIcon (rigicons::cube());
    button3d.setTooltip (juce::translate ("Show the circuit as a 3D view into the open chassis (off: the drawn "
                                          "view). Building the amp works in the drawn view."));
    button3d.setClickingTogglesState (true);
    vectorButton.setButtonText ("Vector");
    vectorButton.setIcon (rigicons::vector());
    vectorButton.setTooltip (juce::translate ("Show the circuit as the drawn view (building the amp works here)"));
    for (auto* b : { &button3d, &vectorButton })
    {
        b->setColour (juce::TextButton::buttonOnColourId, theme::accent.withAlpha (0.6f));
        addAndMakeVisible (*b);
    }
}

void CircuitToolBar::setStatus (const juce::String& text, bool warning)
{
    statusLine.setColour (juce::Label::textColourId, warning ? theme::solo : theme::textSecondary);
    statusLine.setText (text, juce::dontSendNotification);
}

void CircuitToolBar::resized()
{
    // The maximum keeps the width from going negative when the bar is narrower than its two 8
    // pixel margins.
    auto row = juce::Rectangle<int> (8, 3, std::max (getWidth() - 16, 0), 28);
    // The lambda shortens the shared row, so the order of the calls is the order on screen.
    const auto left = [&row] (juce::Component& c, int width, int gapAfter)
    {
        c.setBounds (row.removeFromLeft (std::min (width, row.getWidth())));
        row.removeFromLeft (std::min (gapAfter, row.getWidth()));
    };
    left (get (compare), 28, 10);
    left (get (undo), 28, 2);
    left (get (redo), 28, 10);
    left (get (resetAll), 28, 2);
    left (get (save), 28, 2);
    if (ampTools)
    {
        // Adds to the gap of 2 after save, giving the 10 pixels that also separate the other
        // groups.
        row.removeFromLeft (std::min (8, row.getWidth()));
        left (get (startFromZero), 28, 2);
        left (get (remove), 28, 2);
        left (get (files), 28, 0);
    }
    // Works from the right edge inwards, so zoomIn, placed first, ends up outermost.
    const auto right = [&row] (juce::Component& c, int width, int gapAfter)
    {
        c.setBounds (row.removeFromRight (std::min (width, row.getWidth())));
        row.removeFromRight (std::min (gapAfter, row.getWidth()));
    };
    right (get (zoomIn), 28, 2);
    right (get (zoomOut), 28, 2);
    right (get (fit), 28, 2);
    row.removeFromRight (std::min (6, row.getWidth()));
    // A hidden switch takes no width, so a later change of visibility needs another resized() to
    // move its neighbours.
    for (auto* b : { &button3d, &vectorButton })
        if (b->isVisible())
        {
            const auto r = row.removeFromRight (std::min (b->getIdealWidth (24), row.getWidth()));
            // A height of 24 at y 5 shares its centre, 17, with the 28 pixel icons at y 3.
            b->setBounds (r.getX(), 5, r.getWidth(), 24);
        }
    // The inset shrinks with the space: with 10 pixels left it is 5 on each side and the label
    // gets width 0, not a negative one.
    statusLine.setBounds (row.reduced (std::min (8, row.getWidth() / 2), 0));
}

void CircuitToolBar::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, height - 1, getWidth(), 1);
}
} // namespace nq::ampsim
