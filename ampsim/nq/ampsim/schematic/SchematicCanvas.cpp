// The schematic canvas: layout passes, zoom and pan, hit testing, section drags and block drops.
#include "nq/ampsim/schematic/SchematicCanvas.h"

#include "nq/ampsim/schematic/PartRenderer.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;
using schematic::Section;
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

namespace
{
// Shared by every section in content units, before zoom. All sections use the same signalY, so the
// wires between neighbouring panels run straight.
constexpr float bandTop = 8.0f, bandHeight = 324.0f, signalY = 170.0f, contentHeight = 330.0f;
} // namespace

SchematicCanvas::SchematicCanvas() = default;
SchematicCanvas::~SchematicCanvas() = default;

void SchematicCanvas::setDescription (schematic::Description newDescription)
{
    description = std::move (newDescription);
    // A selection survives a new description as long as its id still exists, so editing a value
    // does not lose the selected part.
    if (description.find (selectedComponent) == nullptr)
        selectedComponent = {};
    if (description.findSection (selectedSection) == nullptr)
        selectedSection = {};
    // Hit and section areas hold indices into the description, so they have to be rebuilt before
    // the next mouse event reads them. clampOffset comes after because it needs the new
    // contentBounds.
    measure();
    clampOffset();
    repaint();
}

void SchematicCanvas::setStyle (Style newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    repaint();
}

// Does not call onSelect; mouseUp does that itself after a click. A caller can therefore set the
// selection from outside without being notified of its own change.
void SchematicCanvas::select (const juce::String& partId, const juce::String& sectionId)
{
    selectedComponent = partId;
    selectedSection = sectionId;
    repaint();
}

// Scrolls sideways by the least amount that brings the part inside a margin of 24 pixels; zoom
// stays as it is. In a view 800 wide the right limit is 776, so a part ending at 900 moves the
// offset by -124. A part that is unknown or has no hit area leaves the view alone.
void SchematicCanvas::reveal (const juce::String& partId)
{
    const auto index = [&]
    {
        for (size_t i = 0; i < description.components.size(); ++i)
            if (description.components[i].id == partId)
                return (int)i;
        return -1;
    }();
    for (const auto& hit : hitAreas)
        if (hit.index == index && index >= 0)
        {
            const auto r = hit.bounds.transformedBy (toScreen());
            const float left = 24.0f, width = std::max (0.0f, (float)getWidth() - 48.0f);
            if (r.getX() < left)
                offset.x += left - r.getX();
            else if (r.getRight() > left + width)
                offset.x -= r.getRight() - (left + width);
            clampOffset();
            repaint();
            return;
        }
}

void SchematicCanvas::setDropGaps (const juce::StringArray& gaps)
{
    if (gaps == dropGaps)
        return;
    dropGaps = gaps;
    // The old hovered gap may no longer be offered. The layout is measured again because open gaps
    // widen the spacing between sections.
    hoveredGap = {};
    measure();
    clampOffset();
    repaint();
}

void SchematicCanvas::setActivity (const CircuitActivity& activity)
{
    bool visible = false;
    // Cuts the tail of the fade to exactly zero, which multiplying by 0.84 would approach only
    // slowly.
    const auto settle = [] (float v) { return v < 0.003f ? 0.0f : v; };
    // Levels rise at once and fall by 16% per call: after a peak of 1.0 followed by silence, 0.84
    // and then about 0.71 are shown. A section absent from the new activity counts as silent and
    // fades the same way.
    for (auto& [id, shown] : shownActivity)
    {
        const auto it = activity.sections.find (id.toStdString());
        const auto in = it != activity.sections.end() ? it->second : CircuitActivity::Level {};
        const Shown next { settle (std::max (in.level, shown.level * 0.84f)),
                           settle (std::max (in.drive, shown.drive * 0.84f)) };
        visible =
            visible || std::abs (next.level - shown.level) > 0.004f || std::abs (next.drive - shown.drive) > 0.004f;
        shown = next;
    }
    // Sections seen for the first time start at their incoming level, with nothing to fade from.
    // Those already handled above are skipped so that their fade is not overwritten.
    for (const auto& [id, level] : activity.sections)
    {
        const auto key = juce::String (id);
        if (shownActivity.count (key) != 0)
            continue;
        shownActivity[key] = { level.level, level.drive };
        visible = visible || level.level > 0.004f || level.drive > 0.004f;
    }
    if (visible)
        repaint();
}

SchematicCanvas::Shown SchematicCanvas::activityOf (const juce::String& sectionId) const
{
    const auto it = shownActivity.find (sectionId);
    return it != shownActivity.end() ? it->second : Shown {};
}

float SchematicCanvas::getShownLevel (const juce::String& sectionId) const { return activityOf (sectionId).level; }

// Selection wins over a changed value, and a changed value over editability. An index outside the
// description gets the secondary text colour.
juce::Colour SchematicCanvas::colourFor (int index) const
{
    if (index < 0 || index >= (int)description.components.size())
        return theme::textSecondary;
    const auto& part = description.components[(size_t)index];
    if (part.id == selectedComponent)
        return theme::accent;
    if (part.changed)
        return theme::solo;
    return part.editable ? theme::textPrimary : theme::textSecondary;
}

// Centres content that fits and otherwise limits panning so that a margin of 8 at the sides and 4
// above and below is the most that opens up. A view 800 wide with content 1000 wide allows offsets
// from -208 to 8. The tests on size also keep the lower limit from exceeding the upper one, which
// std::clamp requires.
void SchematicCanvas::clampOffset()
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const float cw = contentBounds.getWidth() * zoom, ch = contentBounds.getHeight() * zoom;
    if (w - 16.0f >= cw)
        offset.x = std::max (8.0f, (w - cw) / 2.0f);
    else
        offset.x = std::clamp (offset.x, w - cw - 8.0f, 8.0f);
    if (ch <= h - 8.0f)
        offset.y = std::max (4.0f, (h - ch) / 2.0f);
    else
        offset.y = std::clamp (offset.y, h - ch - 4.0f, 4.0f);
}

namespace
{
// Unlike clampOffset, this ignores the previous pan: content that fits is centred, and larger
// content starts at its left or top edge. With a width of 800 and content of 1000, w - cw - 8 is
// -208, so the result is 8.
void fitOffsets (Point& offset, float zoom, float w, float h, Rect content)
{
    const float cw = zoom * content.getWidth(), ch = zoom * content.getHeight();
    offset.x = w - 16.0f >= cw ? std::max (8.0f, (w - cw) / 2.0f) : std::max (8.0f, w - cw - 8.0f);
    offset.y = h - 8.0f >= ch ? std::max (4.0f, (h - ch) / 2.0f) : std::max (4.0f, h - ch - 4.0f);
}
} // namespace

void SchematicCanvas::zoomToFit()
{
    const float w = (float)getWidth(), h = (float)getHeight(), cw = contentBounds.getWidth(),
                ch = contentBounds.getHeight();
    if (cw <= 0.0f || ch <= 0.0f || w <= 0.0f)
        return;
    // The tighter of the two directions decides, so both fit unless the lower zoom limit steps in.
    zoom = std::clamp (std::min ((h - 8.0f) / ch, (w - 16.0f) / cw), minimumZoom, 1.6f);
    fitOffsets (offset, zoom, w, h, contentBounds);
    repaint();
}

void SchematicCanvas::zoomToHeight()
{
    const float w = (float)getWidth(), h = (float)getHeight(), cw = contentBounds.getWidth(),
                ch = contentBounds.getHeight();
    if (cw <= 0.0f || ch <= 0.0f || h <= 0.0f)
        return;
    // Width is left out on purpose of the scale, so a long circuit may run off to the right. A
    // height of 470 with content 330 high gives 462 / 330 = 1.4.
    zoom = std::clamp ((h - 8.0f) / ch, 0.6f, 1.45f);
    fitOffsets (offset, zoom, w, h, contentBounds);
    repaint();
}

void SchematicCanvas::zoomBy (float factor)
{
    const float next = std::clamp (zoom * factor, minimumZoom, maximumZoom);
    const float w = (float)getWidth(), h = (float)getHeight();
    // Keeps the content at the middle of the view in place. With a width of 800, offset 0 and zoom
    // going from 1 to 2, the offset becomes 400 - 400 * 2 = -400, and content x = 400 still lands
    // at 400. zoom must be updated after both lines, since they divide by the old value.
    offset.x = w / 2.0f - (w / 2.0f - offset.x) / zoom * next;
    offset.y = h / 2.0f - (h / 2.0f - offset.y) / zoom * next;
    zoom = next;
    clampOffset();
    repaint();
}

juce::AffineTransform SchematicCanvas::toScreen() const
{
    // Scales first and then moves, so the offset is in view pixels. With zoom 1.5 and offset (20,
    // 10), content point (100, 50) lands at (170, 85). Hit tests use the inverse.
    return juce::AffineTransform::scale (zoom).translated (offset);
}

std::optional<SchematicCanvas::HitArea> SchematicCanvas::hitAt (Point viewPoint) const
{
    const auto p = viewPoint.transformedBy (toScreen().inverted());
    std::optional<HitArea> best;
    // Where areas overlap the smallest one wins, so a small part inside a larger area can still be
    // picked. Equal sizes go to the one recorded first.
    for (const auto& hit : hitAreas)
        if (hit.bounds.contains (p) && (!best || hit.bounds.getWidth() * hit.bounds.getHeight() <
                                                     best->bounds.getWidth() * best->bounds.getHeight()))
            best = hit;
    return best;
}

std::optional<SchematicCanvas::SectionArea> SchematicCanvas::sectionAt (Point viewPoint) const
{
    const auto p = viewPoint.transformedBy (toScreen().inverted());
    for (const auto& area : sectionAreas)
        if (area.bounds.contains (p))
            return area;
    return std::nullopt;
}

int SchematicCanvas::find (const Section& section, schematic::Place place) const
{
    for (const int i : section.components)
        if (i >= 0 && i < (int)description.components.size() && description.components[(size_t)i].place == place)
            return i;
    return -1;
}

juce::Rectangle<float> SchematicCanvas::getComponentBounds (const juce::String& partId) const
{
    for (const auto& hit : hitAreas)
        if (hit.index >= 0 && hit.index < (int)description.components.size() &&
            description.components[(size_t)hit.index].id == partId)
            return hit.bounds.transformedBy (toScreen());
    return {};
}

juce::Rectangle<float> SchematicCanvas::getSectionBounds (const juce::String& sectionId) const
{
    for (const auto& area : sectionAreas)
        if (description.sections[(size_t)area.index].id == sectionId)
            return area.bounds.transformedBy (toScreen());
    return {};
}

// The strip for dropping in front of the given section, in content units. It is 34 wide and ends 3
// before the section, which fits the spacing of 40 that layout() uses while gaps are open. Empty
// when the id is not an offered gap or has no area.
juce::Rectangle<float> SchematicCanvas::gapArea (const juce::String& sectionId) const
{
    if (!dropGaps.contains (sectionId))
        return {};
    for (const auto& area : sectionAreas)
        if (description.sections[(size_t)area.index].id == sectionId)
            return { area.bounds.getX() - 37.0f, 12.0f, 34.0f, 316.0f };
    return {};
}

juce::Rectangle<float> SchematicCanvas::getDropGapBounds (const juce::String& sectionId) const
{
    const auto area = gapArea (sectionId);
    return area.isEmpty() ? Rect() : area.transformedBy (toScreen());
}

// Compares horizontal distance alone, so the pointer's height does not matter. The limit is in
// content units: 24 covers 12 pixels on screen at zoom 0.5. Returns an empty id when no gap is
// closer than the limit.
juce::String SchematicCanvas::gapNear (Point viewPoint, float maximumDistance) const
{
    const auto p = viewPoint.transformedBy (toScreen().inverted());
    juce::String best;
    float bestDistance = maximumDistance;
    for (const auto& id : dropGaps)
    {
        const auto area = gapArea (id);
        if (area.isEmpty())
            continue;
        const float distance = std::abs (area.getCentreX() - p.x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = id;
        }
    }
    return best;
}

// Picks the drawing routine that layout() switches on: 1 for a stage with both a tube and a plate
// resistor, 2 for a tone stack recognised by the id of its first part, 0 for the general group. A
// stage lacking either part falls back to the group.
int SchematicCanvas::painterFor (const Section& section) const
{
    if (section.type == Section::Type::stage && find (section, schematic::Place::tube) >= 0 &&
        find (section, schematic::Place::plateResistor) >= 0)
        return 1;
    if (section.type == Section::Type::toneStack && !section.components.empty())
    {
        const auto& first = description.components[(size_t)section.components[0]].id;
        if (first.contains (".tone.") && !first.contains (".tone.e"))
            return 2;
    }
    return 0;
}

void SchematicCanvas::measure() { layout (nullptr); }

// Runs in two modes. Without a graphics context it measures, rebuilding the hit areas and section
// areas; with one it paints using the same positions. Both modes must advance x identically, or
// clicks would miss what is drawn.
void SchematicCanvas::layout (juce::Graphics* g)
{
    context = { style == Style::board, 0.0f, 0.0f };
    if (g == nullptr)
    {
        hitAreas.clear();
        sectionAreas.clear();
    }
    if (description.hasFixedDrawing())
    {
        drawLayout (g);
        return;
    }
    const float spacing = dropGaps.isEmpty() ? 10.0f : 40.0f;
    float x = 0.0f;
    for (size_t i = 0; i < description.sections.size(); ++i)
    {
        const auto& section = description.sections[i];
        const int painter = painterFor (section);
        const auto draw = [&] (juce::Graphics* target)
        {
            switch (painter)
            {
                case 1: return drawStage (target, section, { x, 0.0f });
                case 2: return drawToneStack (target, section, { x, 0.0f });
                default: return drawGroup (target, section, { x, 0.0f });
            }
        };
        // The width has to be known before painting, because the panel goes underneath the parts.
        // Measuring can append hit areas, so their count is noted here and restored below.
        const size_t before = hitAreas.size();
        const float width = draw (nullptr);
        if (g == nullptr)
        {
            sectionAreas.push_back ({ (int)i, { x, bandTop, width, bandHeight } });
            x += width + spacing;
            continue;
        }
        hitAreas.resize (before); // the paint pass never changes the recorded areas
        drawPanel (*g, section, x, width, painter == 1);
        draw (g);
        const float level = activityOf (section.id).level;
        x += width + spacing;
        if (i + 1 < description.sections.size())
        {
            if (context.board)
                parts::wire (*g, { x - spacing, signalY }, { x, signalY }, parts::WireKind::signal, level);
            else
            {
                g->setColour (theme::textSecondary);
                g->drawLine (x - spacing, signalY, x, signalY, 1.4f);
            }
        }
    }
    // Takes off the spacing added after the last section: widths 100 and 80 with spacing 10 leave
    // x at 200 and give a content width of 190. The minimum of 1 keeps the zoom divisions valid.
    if (g == nullptr)
        contentBounds = { 0.0f, 0.0f, description.sections.empty() ? 1.0f : std::max (1.0f, x - spacing),
                          contentHeight };
}

void SchematicCanvas::paint (juce::Graphics& g)
{
    if (style == Style::board)
        parts::chassis (g, getLocalBounds().toFloat());
    else
        g.fillAll (theme::backgroundBase);
    if (description.sections.empty() && !description.hasFixedDrawing())
    {
        g.setColour (theme::textSecondary);
        g.setFont (juce::Font (13.0f));
        g.drawText (juce::translate ("This device has no circuit to show."), getLocalBounds(),
                    juce::Justification::centred, true);
        return;
    }
    {
        // Limits the zoom transform to the circuit and its gaps. The drag label below is drawn
        // after it is restored, so it keeps its size and follows the pointer in view pixels.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (toScreen());
        layout (&g);
        drawGaps (g);
    }
    if (draggingSection)
        for (const auto& section : description.sections)
            if (section.id == pressedSection)
            {
                const Rect label { dragPosition.x - 75.0f, dragPosition.y - 34.0f, 150.0f, 24.0f };
                g.setColour (theme::accent.withAlpha (0.9f));
                g.fillRoundedRectangle (label, 5.0f);
                g.setColour (juce::Colours::white);
                g.setFont (juce::Font (12.0f, juce::Font::bold));
                g.drawText (section.title, label.reduced (6.0f, 0.0f), juce::Justification::centred, true);
            }
}

void SchematicCanvas::resized() { clampOffset(); }

void SchematicCanvas::mouseMove (const juce::MouseEvent& e)
{
    // Open gaps take precedence over parts, so a part close to a gap shows the gap's tooltip and
    // cursor. mouseUp applies the same limit of 24, so a highlighted gap is the one a click
    // chooses.
    if (!dropGaps.isEmpty())
    {
        const auto gap = gapNear (e.position, 24.0f);
        if (gap != hoveredGap)
        {
            hoveredGap = gap;
            repaint();
        }
        if (gap.isNotEmpty())
        {
            setTooltip (juce::translate ("Put the block here"));
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            return;
        }
    }
    if (const auto hit = hitAt (e.position))
    {
        const auto& part = description.components[(size_t)hit->index];
        setTooltip (part.name + ": " + part.role + " (" + schematic::shownValue (part) + ")");
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void SchematicCanvas::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    mouseWasDragged = false;
    mouseDownPosition = e.position;
    offsetAtMouseDown = offset;
    pressedSection = {};
    draggingSection = false;
    // Sections can be dragged only if the owner supplies gapsForSection, and only by the top 34
    // content units of the panel. A press anywhere else leaves pressedSection empty, and dragging
    // then pans.
    if (gapsForSection)
        if (const auto area = sectionAt (e.position))
        {
            const auto p = e.position.transformedBy (toScreen().inverted());
            if (p.y < area->bounds.getY() + 34.0f)
                pressedSection = description.sections[(size_t)area->index].id;
        }
}

void SchematicCanvas::mouseDrag (const juce::MouseEvent& e)
{
    // Movement under 5 pixels still counts as a click. Once the threshold is passed the drag stays
    // a drag, even if the pointer returns to its start.
    if (!mouseIsDown || (!mouseWasDragged && e.getDistanceFromDragStart() < 5))
        return;
    if (!mouseWasDragged && pressedSection.isNotEmpty())
    {
        // Asked once, as the drag begins. An empty answer means the section cannot move, and the
        // gesture becomes a pan.
        const auto gaps = gapsForSection (pressedSection);
        if (!gaps.isEmpty())
        {
            draggingSection = true;
            setDropGaps (gaps);
        }
    }
    mouseWasDragged = true;
    if (draggingSection)
    {
        hoveredGap = gapNear (e.position, 1e9f);
        dragPosition = e.position;
    }
    else
    {
        // Measured from the press rather than from the previous event, so clamping at an edge does
        // not build up an error.
        offset = offsetAtMouseDown + (e.position - mouseDownPosition);
        clampOffset();
    }
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void SchematicCanvas::mouseUp (const juce::MouseEvent& e)
{
    mouseIsDown = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (draggingSection)
    {
        draggingSection = false;
        // Copied first because setDropGaps clears hoveredGap. Closing the gaps before the
        // callbacks also means the owner is called with the normal layout back in place.
        const auto gap = hoveredGap, section = pressedSection;
        setDropGaps ({});
        if (gap.isNotEmpty() && onSectionMoved)
            onSectionMoved (section, gap);
        // Also called when the section was dropped without a move, so the owner can end its drag
        // state either way.
        if (onSectionDragEnded)
            onSectionDragEnded();
        return;
    }
    if (mouseWasDragged)
        return;
    if (!dropGaps.isEmpty())
        if (const auto gap = gapNear (e.position, 24.0f); gap.isNotEmpty())
        {
            if (onGapClicked)
                onGapClicked (gap);
            return;
        }
    // A click on a part selects it together with its section, a click on a panel selects the
    // section alone, and a click on empty space leaves both ids empty, which clears the selection.
    juce::String partId, sectionId;
    if (const auto hit = hitAt (e.position))
    {
        partId = description.components[(size_t)hit->index].id;
        sectionId = description.components[(size_t)hit->index].section;
    }
    else if (const auto area = sectionAt (e.position))
        sectionId = description.sections[(size_t)area->index].id;
    select (partId, sectionId);
    if (onSelect)
        onSelect (partId, sectionId);
}

void SchematicCanvas::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Without Ctrl the wheel pans sideways by whichever axis moved further, so an ordinary
    // vertical wheel also travels along the circuit.
    const float d = wheel.deltaY, dx = wheel.deltaX;
    if (e.mods.isCtrlDown())
    {
        // Zooming out further at the smallest scale is handed to the owner instead, if it has set
        // a callback.
        if (d < 0.0f && zoom <= 0.351f && onZoomOutAtMinimum)
        {
            onZoomOutAtMinimum();
            return;
        }
        // Limits one event to between 0.6 and 1.4 times the zoom, so a large delta cannot make the
        // factor zero or negative.
        const float factor = d > 0.4f ? 1.4f : d < -0.4f ? 0.6f : 1.0f + d;
        const float next = std::clamp (zoom * factor, minimumZoom, maximumZoom);
        // Keeps the content under the pointer in place. At x = 100 with offset 0, going from zoom
        // 1 to 1.4 gives 100 - 100 * 1.4 = -40.
        offset = e.position - (e.position - offset) * (next / zoom);
        zoom = next;
    }
    else
        offset.x += 260.0f * (std::abs (d) < std::abs (dx) ? dx : d);
    clampOffset();
    repaint();
}

bool SchematicCanvas::isInterestedInDragSource (const SourceDetails& details)
{
    // The prefix marks a drag as a block; itemDropped strips it again and passes on the rest as
    // the block's id.
    return details.description.toString().startsWith ("block:");
}

void SchematicCanvas::itemDragMove (const SourceDetails& details)
{
    // The huge limit makes the nearest open gap win at any distance. With no gaps open the result
    // is empty.
    const auto gap = gapNear (details.localPosition.toFloat(), 1e9f);
    if (gap != hoveredGap)
    {
        hoveredGap = gap;
        repaint();
    }
}

void SchematicCanvas::itemDragExit (const SourceDetails&)
{
    hoveredGap = {};
    repaint();
}

void SchematicCanvas::itemDropped (const SourceDetails& details)
{
    // Worked out again from the drop position rather than taken from hoveredGap, so it does not
    // depend on an earlier move event.
    const auto gap = gapNear (details.localPosition.toFloat(), 1e9f);
    hoveredGap = {};
    repaint();
    if (gap.isNotEmpty() && onBlockDropped)
        onBlockDropped (details.description.toString().fromFirstOccurrenceOf ("block:", false, false), gap);
}
} // namespace nq::ampsim
