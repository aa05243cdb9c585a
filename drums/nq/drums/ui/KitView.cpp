/*
 * Lays out the kit in a fixed 1000 by 400 design space, scales it to the component, and turns
 * pointer positions into pieces and playable zones. layoutPieces writes the piece rectangles that
 * painting, hit testing and name tags all read, so it has to run before them; resizing and each
 * timer step call it. Mouse events go through pieceAt and then zoneAt, and a click leaves through
 * the two callbacks. The timer feeds hit levels into decaying flashes, which paint shows around
 * each piece.
 */
#include "nq/drums/ui/KitView.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui/KitDrawing.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
namespace theme = plugins::ui::theme;

// Design units, not pixels: a 22 inch kick is 184.8 units across before scaling.
constexpr float unitsPerInch = 8.4f;

// Indexed by the enumerator's value, so the rows must keep the order of Piece. For drums and
// cymbals the point is the centre of the struck surface, not of the whole picture.
constexpr std::array<juce::Point<float>, pieceCount> placements { {
    { 500.0f, 292.0f }, // kick
    { 655.0f, 238.0f }, // snare
    { 560.0f, 150.0f }, // tom1
    { 438.0f, 150.0f }, // tom2
    { 300.0f, 245.0f }, // tom3
    { 165.0f, 262.0f }, // tom4
    { 800.0f, 182.0f }, // hihat
    { 705.0f, 68.0f }, // crash1
    { 318.0f, 58.0f }, // crash2
    { 905.0f, 70.0f }, // fx
    { 165.0f, 138.0f }, // ride
    { 595.0f, 222.0f }, // perc
} };

bool cymbalLike (Family family) noexcept { return family == Family::hihat || family == Family::cymbal; }

/** The point's offset from the ellipse centre in half-axes (only half-axes of at least 1 divide). */
juce::Point<float> ellipseOffset (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    // Inside the ellipse the offset's length is below 1 and on its edge exactly 1. In a 100 by 22
    // area at the origin, the point (75, 11) gives (0.5, 0).
    const float rx = r.getWidth() / 2.0f, ry = r.getHeight() / 2.0f;
    float dx = p.x - (r.getX() + rx), dy = p.y - (r.getY() + ry);
    if (rx >= 1.0f)
        dx /= rx;
    if (ry >= 1.0f)
        dy /= ry;
    return { dx, dy };
}

float ellipseDistance (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    const auto d = ellipseOffset (r, p);
    return std::sqrt (d.x * d.x + d.y * d.y);
}

bool inRect (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    // Right and bottom edges are excluded, so adjoining areas do not share a point and an empty
    // one contains none.
    return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
}
} // namespace

// The state is kept by reference and must outlive the view. The hit source may be empty; the timer
// then reads every level as 0.
KitView::KitView (juce::AudioProcessorValueTreeState& treeState, HitLevel hitLevelSource)
    : state (treeState), hitLevel (std::move (hitLevelSource))
{
    startTimerHz (30);
}

// Does not call onPieceSelected, so an owner can set the selection from that callback without
// starting a loop.
void KitView::setSelected (Piece piece)
{
    selected = piece;
    repaint();
}

float KitView::value (Piece piece, const char* name) const
{
    // The lookup gives null for an unknown ID. paint relies on the 0 fallback, since it asks each
    // piece for the same names, whether or not they apply to it.
    if (auto* raw = state.getRawParameterValue (parameterIds::piece (piece, name)))
        return raw->load();
    return 0.0f;
}

void KitView::layoutPieces()
{
    const float width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());
    // The smaller ratio keeps the proportions and the offset centres what is left: a 1200 by 400
    // view gives s = 1 with 100 px free on each side.
    const float s = std::min (width / 1000.0f, height / 400.0f);
    const juce::Point<float> offset ((width - s * 1000.0f) / 2.0f, (height - s * 400.0f) / 2.0f);

    for (const Piece piece : allPieces)
    {
        const int m = static_cast<int> (std::lround (value (piece, "model")));
        const auto at = placements[index (piece)];
        juce::Rectangle<float> design;
        const auto family = pieceInfo (piece).family;
        if (piece == Piece::kick)
        {
            const float d = unitsPerInch * static_cast<float> (drumModelFor (piece, m).diameter);
            // The kick is seen from the front, so its area is a square and its hit shape a circle.
            design = { 500.0f - d / 2.0f, 292.0f - d / 2.0f, d, d };
        }
        else if (piece == Piece::perc)
        {
            design = { 577.0f, 198.0f, 36.0f, 40.0f };
        }
        else if (cymbalLike (family))
        {
            const float c = unitsPerInch * static_cast<float> (cymbalModelFor (piece, m).diameter);
            // The plate is 0.22 of its width high and starts 0.11 above the point, which puts the
            // point at its centre. The hi-hat gets 0.36 to make room for its lower plate.
            design = { at.x - 0.5f * c, at.y - 0.11f * c, c, (piece == Piece::hihat ? 0.36f : 0.22f) * c };
        }
        else
        {
            const auto model = drumModelFor (piece, m);
            const float f = unitsPerInch * static_cast<float> (model.diameter);
            // Depth is shortened to three quarters. A 14 by 5 inch drum is 117.6 wide and 32.9 +
            // 31.5 = 64.4 high.
            design = { at.x - 0.5f * f, at.y - 0.14f * f, f,
                       0.28f * f + 0.75f * unitsPerInch * static_cast<float> (model.depth) };
        }
        pieceBounds[index (piece)] = { offset.x + s * design.getX(), offset.y + s * design.getY(),
                                       s * design.getWidth(), s * design.getHeight() };
    }
}

std::optional<Piece> KitView::pieceAt (juce::Point<float> point) const
{
    // The first match wins where areas overlap, and each piece must appear once. This is not
    // paintOrder reversed: the kick is tested last, so a tom overlapping it gets the click, even
    // tom3 and tom4, which are painted before it.
    static constexpr std::array<Piece, pieceCount> order { Piece::perc,   Piece::snare, Piece::tom1, Piece::tom2,
                                                           Piece::hihat,  Piece::tom3,  Piece::tom4, Piece::crash1,
                                                           Piece::crash2, Piece::ride,  Piece::fx,   Piece::kick };
    for (const Piece piece : order)
    {
        const auto r = pieceBounds[index (piece)];
        const bool ellipse = piece == Piece::kick || cymbalLike (pieceInfo (piece).family);
        if (ellipse)
        {
            const auto d = ellipseOffset (r, point);
            // Comparing the squared length with 1 gives the same answer as the length itself and
            // needs no square root.
            if (d.x * d.x + d.y * d.y <= 1.0f)
                return piece;
        }
        else if (inRect (r, point))
        {
            return piece;
        }
    }
    return std::nullopt;
}

std::optional<Zone> KitView::zoneAt (Piece piece, juce::Point<float> point, juce::ModifierKeys modifiers) const
{
    const auto r = pieceBounds[index (piece)];
    const auto family = pieceInfo (piece).family;
    // A position or openness that a call leaves out goes to findZone as -2; those given here lie
    // between 0 and 1.
    const auto find = [piece] (Articulation articulation, float position = -2.0f, float openness = -2.0f)
    { return findZone (piece, articulation, position, openness); };

    switch (family)
    {
        case Family::kick: return find (modifiers.isRightButtonDown() ? Articulation::press : Articulation::hit);
        case Family::snare:
        case Family::tom:
        {
            // The band is the head ellipse as drawDrum paints it, at the top of the area; below it
            // lies the shell.
            const float b = std::max (0.0f, 0.28f * r.getWidth());
            const auto band = r.withHeight (b);
            if (inRect (band, point))
            {
                const float d = ellipseDistance (band, point);
                // The band's corners lie outside the ellipse, at distances above 1, and so count
                // as rimshot too.
                if (d > 0.9f)
                    return find (Articulation::rimshot);
                // Three rings stand for three strike positions. On a 100 px wide drum, a click 20
                // px right of centre has d = 0.4 and plays position 0.45.
                return find (Articulation::hit, d < 0.35f ? 0.12f : d < 0.7f ? 0.45f : 0.8f);
            }
            if (family == Family::tom)
                return find (Articulation::rimshot);
            return find (modifiers.isShiftDown() ? Articulation::hoop : Articulation::crossStick);
        }
        case Family::hihat:
        {
            // The band covers the upper plate. A point below it means the pedal whatever keys are
            // held, because this test comes before Shift.
            const auto band = r.withHeight (std::max (0.0f, 0.22f * r.getWidth()));
            if (!inRect (band, point))
                return find (Articulation::pedal);
            if (modifiers.isShiftDown())
                return find (Articulation::open, -2.0f, modifiers.isCtrlDown() ? 0.45f : 1.0f);
            return find (ellipseDistance (band, point) > 0.85f ? Articulation::closedEdge : Articulation::closedTip);
        }
        case Family::cymbal:
        {
            // Tested before the distance, so a right click chokes from anywhere on the cymbal.
            if (modifiers.isRightButtonDown())
                return find (Articulation::choke);
            const float d = ellipseDistance (r, point);
            // These limits are the same for every model and do not follow the bell size that
            // drawCymbal uses.
            return find (d < 0.22f ? Articulation::bell : d > 0.85f ? Articulation::edge : Articulation::hit);
        }
        case Family::perc: return find (modifiers.isRightButtonDown() ? Articulation::muted : Articulation::hit);
    }
    return std::nullopt;
}

void KitView::mouseMove (const juce::MouseEvent& event)
{
    const auto piece = pieceAt (event.position);
    std::optional<Zone> zone;
    if (piece)
        zone = zoneAt (*piece, event.position, event.mods);
    const int note = zone ? zone->note : -1;
    // Moves within one zone stop here, which saves rebuilding the tooltip and repainting. A
    // modifier that changes the note gets through at the next move.
    if (piece == hovered && note == hoveredNote)
        return;

    hovered = piece;
    hoveredNote = note;
    if (zone)
        setTooltip (
            plugins::i18n::format (juce::translate ("{piece}: {zone} (note {note}) - click plays this spot; Alt quiet, "
                                                    "right-click mutes, hi-hat: Shift open, +Ctrl half"),
                                   { { "piece", juce::translate (pieceInfo (*piece).name) },
                                     { "zone", juce::translate (zone->name) },
                                     { "note", juce::String (note) } }));
    else
        setTooltip ({});
    repaint();
}

void KitView::mouseExit (const juce::MouseEvent&)
{
    // hoveredNote can keep its old value: with hovered empty, the next move onto a piece differs
    // from it and is handled as new.
    hovered.reset();
    repaint();
}

void KitView::mouseDown (const juce::MouseEvent& event)
{
    const auto piece = pieceAt (event.position);
    if (!piece)
        return;
    // Stored before the callback runs, so getSelected already returns the new piece there.
    // Selection does not depend on a zone being found.
    selected = *piece;
    if (onPieceSelected)
        onPieceSelected (*piece);
    // Both callbacks are tested because calling an empty std::function throws. Holding Alt lowers
    // the velocity from 0.8 to 0.35.
    if (const auto zone = zoneAt (*piece, event.position, event.mods); zone && onAudition)
        onAudition (zone->note, event.mods.isAltDown() ? 0.35f : 0.8f);
    repaint();
}

void KitView::resized() { layoutPieces(); }

void KitView::timerCallback()
{
    bool changed = false;
    for (const Piece piece : allPieces)
    {
        // Reading a level consumes it, so it is fetched once per piece and step; a second reader
        // would take hits away from the flash.
        const float h = hitLevel ? hitLevel (piece) : 0.0f;
        float& f = flash[index (piece)];
        // A new hit replaces the flash only if it is brighter than the faded one. From 1 the flash
        // reaches 0 after 24 steps, about 0.8 seconds.
        const float next = std::max (h, 0.82f * f);
        changed = changed || std::abs (next - f) > 0.003f;
        f = next < 0.01f ? 0.0f : next;
    }
    // Model changes alter piece sizes without any resize event, so the layout is recomputed at
    // each step.
    layoutPieces();
    if (changed || isMouseOverOrDragging())
        repaint();
}

void KitView::drawStand (juce::Graphics& g, juce::Rectangle<float> r) const
{
    g.setColour (juce::Colour (0xff6b6e75));
    const float cx = r.getCentreX();
    // The feet stand 12 px above the view's bottom edge whatever the scale. paint draws the stand
    // before its piece, which then covers the top of the pole.
    const float f = static_cast<float> (getHeight()) - 12.0f;
    g.drawLine (cx, r.getCentreY(), cx, f, 2.0f);
    g.drawLine (cx, f - 18.0f, cx - 16.0f, f, 1.5f);
    g.drawLine (cx, f - 18.0f, cx + 16.0f, f, 1.5f);
}

void KitView::drawHighlight (juce::Graphics& g, Piece piece) const
{
    const auto r = pieceBounds[index (piece)];
    if (const float f = flash[index (piece)]; f > 0.0f)
    {
        g.setColour (theme::accent.withAlpha (0.45f * f));
        // Strength and size fade together: a full flash is 45% opaque and 6 px larger on each
        // side, a half one 22.5% and 3 px.
        g.fillEllipse (r.expanded (6.0f * f));
    }
    const bool isSelected = piece == selected;
    if (!isSelected && hovered != piece)
        return;
    g.setColour (isSelected ? theme::accent : theme::textSecondary);
    g.drawRoundedRectangle (r.getX() - 4.0f, r.getY() - 4.0f, r.getWidth() + 8.0f, r.getHeight() + 8.0f, 6.0f,
                            isSelected ? 2.0f : 1.0f);
    // On a dark plate: the name of a small piece reaches over the pieces behind it.
    const auto tag = nameTag (piece);
    // The tag's area can be as wide as the piece, so the plate is cut down to the text plus 4 px
    // on each side.
    const float plate = std::min (tag.area.getWidth(), std::ceil (tag.font.getStringWidthFloat (tag.text)) + 8.0f);
    g.setColour (theme::backgroundInput.withAlpha (0.85f));
    g.fillRoundedRectangle (tag.area.withSizeKeepingCentre (plate, tag.area.getHeight()), 4.0f);
    paintTexts (g, { tag });
}

plugins::ui::DrawnText KitView::nameTag (Piece piece) const
{
    // A small piece (the cowbell) is narrower than its name: the tag grows past it on both sides.
    const auto r = pieceBounds[index (piece)];
    const juce::Font font (12.0f, juce::Font::bold);
    const auto name = juce::translate (pieceInfo (piece).name);
    const float width = std::max (r.getWidth() + 8.0f, std::ceil (font.getStringWidthFloat (name)) + 8.0f);
    // The inner max keeps the upper limit from falling below 0 when the tag is wider than the
    // view, as std::clamp needs ordered limits. An 80 px tag centred at 20 would start at -20 and
    // is moved to 0.
    const float x =
        std::clamp (r.getCentreX() - width / 2.0f, 0.0f, std::max (0.0f, static_cast<float> (getWidth()) - width));
    return { name,
             { x, r.getY() - 22.0f, width, 16.0f },
             font,
             juce::Justification::centred,
             piece == selected ? theme::accent : theme::textSecondary };
}

std::vector<plugins::ui::DrawnText> KitView::getDrawnTexts() const
{
    std::vector<plugins::ui::DrawnText> tags { nameTag (selected) };
    // A piece both selected and hovered gives one tag, as drawHighlight also paints one.
    if (hovered.has_value() && *hovered != selected)
        tags.push_back (nameTag (*hovered));
    return tags;
}

void KitView::paint (juce::Graphics& g)
{
    // Back to front, each piece once. The highlight is painted with its piece, so pieces later in
    // this list can cover its flash, frame and name.
    static constexpr std::array<Piece, pieceCount> paintOrder {
        Piece::fx,   Piece::crash2, Piece::crash1, Piece::ride, Piece::tom4,  Piece::tom3,
        Piece::kick, Piece::tom1,   Piece::tom2,   Piece::perc, Piece::snare, Piece::hihat
    };
    g.fillAll (theme::backgroundInput);
    const auto b = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff2b2024));
    g.fillEllipse (b.getX() + 0.5f * b.getWidth() - 0.42f * b.getWidth(), b.getY() + b.getHeight() - 70.0f,
                   0.84f * b.getWidth(), 90.0f);

    for (const Piece piece : paintOrder)
    {
        const auto r = pieceBounds[index (piece)];
        const auto family = pieceInfo (piece).family;
        if (piece != Piece::kick && piece != Piece::perc)
            drawStand (g, r);

        PieceLook look;
        // Parameters arrive as floats; rounding keeps a value such as 2.9999 from truncating to
        // model 1 lower. layoutPieces rounds the same way, so size and picture agree on the model.
        look.model = static_cast<int> (std::lround (value (piece, "model")));
        look.head = static_cast<int> (std::lround (value (piece, "head")));
        look.wires = value (piece, "wires") >= 0.5f;
        look.port = value (piece, "port") >= 0.5f;
        look.portSize = value (piece, "portSize");

        if (piece == Piece::kick)
            drawKick (g, r, look);
        else if (piece == Piece::perc)
            drawPerc (g, r);
        else if (cymbalLike (family))
            drawCymbal (g, piece, r, look);
        else
            drawDrum (g, piece, r, look);
        drawHighlight (g, piece);
    }
}
} // namespace nq::drums
