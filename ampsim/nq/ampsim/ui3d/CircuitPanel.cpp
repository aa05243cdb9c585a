/*
 * Shows a circuit description as a 3D scene and passes input and state between the scene, the view
 * that draws it and an overlay that paints text on top. A new description rebuilds the scene,
 * applies the selection and held activity again and hands the result to the view; later selection
 * or activity changes reach the view only when the scene reports a change. The view refers to
 * parts by index into a list of ids that is refilled with each description. Labels are projected
 * anew whenever the overlay paints, so they follow the camera.
 */
#include "nq/ampsim/ui3d/CircuitPanel.h"
#include "nq/ampsim/ui3d/SceneNodes.h"
#include "nq/ampsim/ui3d/ViewSettings.h"

#include "nq/plugins/ui/FontOptions.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
/** The part ids each followed by a space, then "|" and each section id: what decides a camera
    reset. */
juce::String structureOf (const schematic::Description& description, juce::StringArray& ids)
{
    // Ids are only appended, so the caller must empty the array first. Values and names stay out
    // of the key: parts r1 and c1 in section pre give "r1 c1 |pre", which stays the same when a
    // knob turns.
    juce::String key;
    for (const auto& part : description.components)
    {
        ids.add (part.id);
        key << part.id << " ";
    }
    for (const auto& section : description.sections)
        key << "|" << section.id;
    return key;
}
// The order counts: legendPositions returns starts for the first entries of this table and
// paintLabels pairs them with it by index.
const std::pair<juce::uint32, const char*> legendEntries[] = { { 0xffd23b3b, "supply" },
                                                               { 0xff3f6fe0, "anode" },
                                                               { 0xff3fae4c, "grid" },
                                                               { 0xffd8d8d0, "cathode" },
                                                               { 0xffd9814f, "ground (bare bus)" },
                                                               { 0xffe0b82e, "signal" } };
} // namespace

CircuitPanel::CircuitPanel()
{
    wholeButton.setButtonText (juce::translate ("Whole circuit"));
    partButton.setButtonText (juce::translate ("To the part"));
    setOpaque (true);

    view.setQuality (ViewSettings::getQuality());
    view.setMaximumFrameRate (20);
    view.setInteraction (this);
    view.onStatusChanged = [this]
    {
        if (onViewStateChanged)
            onViewStateChanged();
    };
    // Later children lie in front, so the overlay's text covers the view and the buttons added
    // last cover both.
    addAndMakeVisible (view);

    overlay = std::make_unique<Overlay> (*this);
    addAndMakeVisible (*overlay);
    // A moving camera shifts each projected label, so the overlay has to be repainted with the
    // view's frames.
    view.onFrame = [this] { overlay->repaint(); };

    wholeButton.setTooltip (juce::translate ("Show the whole circuit (also: double-click the background)"));
    partButton.setTooltip (juce::translate ("Move close to the selected part"));
    for (auto* button : { &wholeButton, &partButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.45f));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.85f));
        // Buffered, so the buttons do not repaint with every frame of the view under them.
        button->setBufferedToImage (true);
        addAndMakeVisible (*button);
    }
    wholeButton.onClick = [this] { view.showFraming (scene.getFraming (false), true); };
    partButton.onClick = [this] { view.showFraming (scene.getFramingFor (selectedPart), true); };
}

CircuitPanel::~CircuitPanel()
{
    // These callbacks and the interaction pointer refer to this panel. The overlay is declared
    // after the view and so destroyed before it; a frame callback left in place could then reach a
    // deleted overlay.
    view.onFrame = nullptr;
    view.onStatusChanged = nullptr;
    view.setInteraction (nullptr);
}

void CircuitPanel::setDescription (const schematic::Description& newDescription)
{
    description = newDescription;
    partIds.clear();
    const auto key = structureOf (description, partIds);

    scene.build (description);
    // The rebuild made new nodes, so the selection and the held peaks must be applied before the
    // view receives the scene.
    scene.setSelected (selectedPart);
    scene.setActivity (activity);
    view.setScene (scene.scene, true);
    if (key != structureKey)
    {
        structureKey = key;
        view.setHomeFraming (scene.getFraming (false), scene.getCameraLimits(), true);
    }
    overlay->repaint();
}

void CircuitPanel::setSelected (const juce::String& partId)
{
    if (partId == selectedPart)
        return;
    selectedPart = partId;
    // The view needs the scene again only if the highlight changed it, but the callout text
    // depends on the selection alone, so the overlay is repainted in either case.
    if (scene.setSelected (partId))
        view.setScene (scene.scene, false);
    overlay->repaint();
}

void CircuitPanel::setActivity (const CircuitActivity& latest)
{
    // Decay comes before the merge, so a steady input holds its level. A held 1.0 with a latest
    // 0.5 goes 0.82, 0.67, 0.55 and then stays at 0.5. Sections absent from the latest data keep
    // falling, and the speed of the fall depends on how often this is called.
    for (auto& [id, held] : activity.sections)
    {
        held.level *= 0.82f;
        held.drive *= 0.82f;
    }
    for (const auto& [id, level] : latest.sections)
    {
        auto& held = activity.sections[id];
        held.level = std::max (held.level, level.level);
        held.drive = std::max (held.drive, level.drive);
    }
    if (scene.setActivity (activity))
        view.setScene (scene.scene, false);
}

const schematic::Component* CircuitPanel::findPart (const juce::String& partId) const
{
    return description.find (partId);
}

juce::String CircuitPanel::textFor (const juce::String& partId) const
{
    const auto* part = findPart (partId);
    if (part == nullptr)
        return {};
    juce::String value;
    // A part with choices stores the index as its value. It is rounded half to even and clamped:
    // with three choices 1.5 and 2.5 both show the last one, and 7 does too.
    if (!part->choices.isEmpty())
        value =
            part->choices[juce::jlimit (0, part->choices.size() - 1, static_cast<int> (std::nearbyint (part->value)))];
    else
        value = schematic::formatValue (part->value, part->unit);
    return part->name + "  " + value;
}

int CircuitPanel::controlAt (const plugins::ui3d::Ray& ray)
{
    // The index is a position in partIds, with -1 for a miss or an id that is not in the list.
    const auto id = scene.componentAt (ray);
    return id.isEmpty() ? -1 : partIds.indexOf (id);
}

void CircuitPanel::controlPressed (int, const juce::MouseEvent&) { pressed = true; }

void CircuitPanel::controlReleased (int index, const juce::MouseEvent& event)
{
    // A click needs a press seen by this panel and little movement, so orbiting the camera from a
    // part does not select it. The range check covers the -1 of a miss and an index left over from
    // a longer list.
    if (pressed && event.getDistanceFromDragStart() <= 4 && onPartClicked && index >= 0 && index < partIds.size())
        onPartClicked (partIds[index]);
    pressed = false;
}

void CircuitPanel::controlDoubleClicked (int index)
{
    if (index >= 0 && index < partIds.size())
        view.showFraming (scene.getFramingFor (partIds[index]), true);
}

juce::String CircuitPanel::controlName (int index)
{
    if (index < 0 || index >= partIds.size())
        return {};
    const auto* part = findPart (partIds[index]);
    if (part == nullptr)
        return {};
    auto text = textFor (partIds[index]);
    if (part->help.isNotEmpty())
        text << "  (" << part->help << ")";
    return text;
}

juce::String CircuitPanel::controlValueText (int) { return {}; }

void CircuitPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void CircuitPanel::resized()
{
    const auto bounds = getLocalBounds();
    view.setBounds (bounds);
    overlay->setBounds (bounds);
    // Sizes are clamped in turn so that none goes negative. In a 400 by 300 panel the buttons sit
    // at y 270 and span x 8 to 128 and 132 to 228, just before the legend's start at 236. At a
    // width of 100 the first button takes all 84 pixels and the second gets none.
    const int iw = std::max (bounds.getWidth() - 16, 0), ih = std::max (bounds.getHeight() - 16, 0);
    const int bh = std::min (ih, 22);
    const int top = bounds.getY() + 8 + ih - bh;
    const int first = std::min (iw, 120);
    const int gap = std::min (iw - first, 4);
    wholeButton.setBounds (bounds.getX() + 8, top, first, bh);
    partButton.setBounds (bounds.getX() + 8 + first + gap, top, std::min (iw - first - gap, 96), bh);
}

void CircuitPanel::paintLabels (juce::Graphics& g)
{
    if (!view.isReady())
        return;
    const int w = getWidth(), h = getHeight();
    const auto inside = [w, h] (juce::Point<float> p) { return p.x >= 0.0f && p.y >= 0.0f && p.x < w && p.y < h; };

    const juce::Font labelFont (plugins::ui::FontOptions (11.0f, juce::Font::bold));
    g.setFont (labelFont);
    for (const auto& label : scene.labels)
    {
        juce::Point<float> p;
        // Labels whose anchor does not project or lands outside the panel are skipped, not moved
        // to the edge.
        if (!view.project (label.anchor, p) || !inside (p))
            continue;
        const int width = juce::roundToInt (textWidth (labelFont, label.text)) + 12;
        const juce::Rectangle<int> box (static_cast<int> (p.x) - width / 2, static_cast<int> (p.y) - 8, width, 16);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (box.toFloat(), 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.drawText (label.text, box, juce::Justification::centred, true);
    }

    plugins::ui3d::Vec3 position;
    juce::Point<float> part;
    // Unlike the labels, the callout has no inside test: for a part beyond the edge the box is
    // clamped into the panel and the line still points towards the part.
    if (selectedPart.isNotEmpty() && scene.getComponentPosition (selectedPart, position) &&
        view.project (position, part))
    {
        const juce::Font font (plugins::ui::FontOptions (12.5f, juce::Font::bold));
        const auto text = textFor (selectedPart);
        const auto box = calloutBox (part, juce::roundToInt (textWidth (font, text)) + 16, w, h);
        g.setColour (juce::Colour (0xffff9a2e));
        g.drawLine ({ part, box.toFloat().getBottomLeft().withX (box.toFloat().getCentreX()) }, 1.2f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (juce::Colour (0xffffb45e));
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    }

    const juce::Font legendFont (plugins::ui::FontOptions (11.0f));
    g.setFont (legendFont);
    // This is the vertical centre of the framing buttons, which are 22 pixels high and end 8
    // pixels above the bottom.
    const float y0 = static_cast<float> (h) - 19.0f;
    const auto positions = legendPositions (w);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto& [colour, name] = legendEntries[i];
        const auto text = juce::translate (name);
        const float x = positions[i];
        g.setColour (juce::Colour (colour));
        g.fillRoundedRectangle (x, y0 - 2.0f, 14.0f, 4.0f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawText (text, juce::Rectangle<float> (x + 18.0f, y0 - 8.0f, textWidth (legendFont, text) + 4.0f, 16.0f),
                    juce::Justification::centredLeft, true);
    }
}

juce::Rectangle<int> CircuitPanel::calloutBox (juce::Point<float> part, int u, int w, int h)
{
    // The inner maximum keeps the upper limit from falling below 4 when the text is wider than the
    // panel; the box then shrinks to the panel's width less 8. In a 400 by 300 panel a part at
    // (390, 100) with width 100 wants x 340 and gets 296, so the box ends at 396, with y at 60.
    const int mw = std::max (w - 8, 0), mh = std::max (h - 8, 0);
    const int x = juce::jlimit (4, 4 + std::max (mw - u, 0), static_cast<int> (part.x) - u / 2);
    const int y = juce::jlimit (4, 4 + std::max (mh - 20, 0), static_cast<int> (part.y - 30.0f) - 10);
    return { x, y, std::min (mw, u), std::min (mh, 20) };
}

std::vector<float> CircuitPanel::legendPositions (int panelWidth)
{
    const juce::Font font (plugins::ui::FontOptions (11.0f));
    std::vector<float> positions;
    float x = 236.0f;
    for (const auto& [colour, name] : legendEntries)
    {
        const float tw = textWidth (font, juce::translate (name));
        // The first entry that does not fit ends the search, even if a shorter one follows, so the
        // positions always match the start of the table. A text 40 pixels wide at 236 needs a
        // panel of at least 442. The step of 32 is the text's offset of 18 plus a gap of 14.
        if (tw + x + 30.0f > static_cast<float> (panelWidth) - 136.0f)
            break;
        positions.push_back (x);
        x += tw + 32.0f;
    }
    return positions;
}
} // namespace nq::ampsim::ui3d
