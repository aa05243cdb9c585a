// How the schematic canvas draws one part: a row of a grouped section, or a part on a stage's
// drawing, as a part (board style) or a line symbol (flat style), with its label and value.
#include "nq/ampsim/schematic/PartRenderer.h"
#include "nq/ampsim/schematic/PlainSymbols.h"
#include "nq/ampsim/schematic/SchematicCanvas.h"
#include "nq/ampsim/schematic/SchematicDrawing.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;
using schematic::Kind;
using schematic::Place;
using schematic::Section;
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;
using Just = juce::Justification;

namespace
{
// The choices test has to come first, because a part without choices shows a formatted number. The
// match is on the shown text, so it follows the choice's wording, not its index.
bool isLed (const schematic::Component& c) { return !c.choices.isEmpty() && schematic::shownValue (c) == "LED"; }
bool isPentode (const schematic::Component& c) { return !c.choices.isEmpty() && schematic::shownValue (c) == "EF86"; }
} // namespace

// Runs in two modes. With a null `g` it records the cell as the row's hit area and paints nothing;
// with a context it paints and records nothing. Painting reads `description.components[index]`
// without a check, so `index` must be valid. The symbol takes the left 44 units, name and value
// share the top line, and the role goes beneath them.
void SchematicCanvas::drawRow (juce::Graphics* g, int index, Rect cell)
{
    if (g == nullptr)
    {
        hitAreas.push_back ({ index, cell });
        return;
    }
    const auto& part = description.components[(size_t)index];
    const bool selected = part.id == selectedComponent;
    const float x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    if (selected)
    {
        g->setColour (theme::accentSoft);
        g->fillRoundedRectangle (cell, 5.0f);
        g->setColour (theme::accent);
        // The half-unit inset keeps the one-unit stroke inside the cell: at 100 units wide, the
        // stroke is centred on 0.5 and 99.5 and so covers 0 to 100.
        g->drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 5.0f, 1.0f);
    }
    else
    {
        g->setColour (theme::backgroundElevated);
        g->fillRoundedRectangle (cell, 5.0f);
    }
    const auto colour = colourFor (index);
    // Middle of the cell between margins of 6: a height of 40 gives y + 6 + 14 = y + 20. Below a
    // height of 12 the clamp holds it at y + 6.
    const float cy = y + 6.0f + std::max (0.0f, h - 12.0f) / 2.0f;
    const Point centre { x + 21.0f, cy };
    parts::Look look;
    look.fixed = !part.editable;
    look.level = context.level;
    look.drive = context.drive;
    const bool board = context.board;
    // Both spans are centred on x + 21, the same point as `centre`: 6 to 36 for board parts, 8 to
    // 34 for line symbols. Changing the style therefore doesn't shift the symbol sideways.
    const Point pa { x + (board ? 6.0f : 8.0f), cy }, pb { x + (board ? 36.0f : 34.0f), cy };
    // Set before the switch because the plain symbols receive no colour argument, and the box
    // drawn for a setting uses the context's current colour.
    g->setColour (colour);
    switch (part.kind)
    {
        case Kind::resistor: board ? parts::resistor (*g, pa, pb, part.value, look) : plainResistor (*g, pa, pb); break;
        case Kind::capacitor:
            board ? parts::capacitor (*g, pa, pb, part.value, look) : plainCapacitor (*g, pa, pb);
            break;
        case Kind::potentiometer:
            board ? parts::potentiometer (*g, pa, pb, look) : plainPotentiometer (*g, pa, pb);
            break;
        case Kind::tube:
            board ? parts::tube (*g, centre, 10.0f, false, false, look) : plainTube (*g, centre, 11.0f, 1);
            break;
        case Kind::powerTube:
            board ? parts::tube (*g, centre, 10.5f, true, true, look) : plainTube (*g, centre, 12.0f, 3);
            break;
        case Kind::rectifier: board ? parts::diode (*g, pa, pb, false, look) : plainDiode (*g, pa, pb); break;
        case Kind::diode: board ? parts::diode (*g, pa, pb, isLed (part), look) : plainDiode (*g, pa, pb); break;
        case Kind::supply:
            if (board)
                parts::supplyTerminal (*g, centre, look);
            else
            {
                plainLine (*g, { centre.x - 9.0f, cy - 5.0f }, { centre.x + 9.0f, cy - 5.0f }, 2.2f);
                plainLine (*g, { centre.x, cy - 5.0f }, { centre.x, cy + 8.0f });
            }
            break;
        case Kind::transformer:
            board ? parts::transformer (*g, { x + 8.0f, cy - 9.0f, 26.0f, 18.0f }, look)
                  : plainTransformer (*g, { x + 11.0f, cy - 11.0f, 20.0f, 22.0f });
            break;
        // A switch position is stored as a number, so 0.5 divides off from on: 0 gives false and 1
        // gives true.
        case Kind::switchPart:
            board ? parts::toggle (*g, pa, pb, part.value > 0.5, look) : plainToggle (*g, pa, pb, part.value > 0.5);
            break;
        case Kind::transistor:
            board ? parts::transistor (*g, centre, 11.0f, look) : plainTransistor (*g, centre, 10.0f);
            break;
        case Kind::amplifier: board ? parts::opAmp (*g, centre, 11.0f, look) : plainOpAmp (*g, centre, 10.0f); break;
        case Kind::inductor: board ? parts::inductor (*g, pa, pb, look) : plainInductor (*g, pa, pb); break;
        // Shares its branch with `default`, so a kind without a case of its own still gets a
        // visible tag or box.
        case Kind::setting:
        default:
            if (board)
                parts::valueTag (*g, { x + 7.0f, cy - 8.0f, 28.0f, 16.0f }, look);
            else
            {
                g->drawRoundedRectangle (x + 8.0f, cy - 8.0f, 26.0f, 16.0f, 3.0f, 1.0f);
                g->setFont (font (10.0f, true));
                g->drawText ("f(x)", Rect (x + 8.0f, cy - 8.0f, 26.0f, 16.0f), Just::centred, false);
            }
            break;
    }
    const float tw = std::max (0.0f, w - 44.0f);
    const auto value = schematic::shownValue (part);
    // The value gets its measured width plus 6, but at most 60 percent of the text width, so a
    // long value can't push out the name. In a cell 244 wide, `tw` is 200, the value takes at most
    // 120 and the name keeps at least 200 - 4 - 120 = 76.
    const float vw = std::min (std::ceil (font (11.0f, false).getStringWidthFloat (value)) + 6.0f, 0.6f * tw);
    g->setColour (colour);
    g->setFont (font (11.0f, true));
    g->drawText (part.name, Rect (x + 44.0f, y + 4.0f, std::max (0.0f, tw - 4.0f - vw), 15.0f), Just::centredLeft,
                 true);
    // Selection wins over the changed mark, so a part that is both shows the accent colour.
    g->setColour (selected ? theme::accent : part.changed ? theme::solo : theme::textPrimary);
    g->setFont (font (11.0f, false));
    // The second limit matters only in very narrow cells: with `tw` at 5, 60 percent would allow 3
    // units, but only 5 - 4 = 1 is left before the right margin.
    const float valueWidth = std::min (std::max (0.0f, tw - 4.0f), vw);
    g->drawText (value, Rect (x + 44.0f + std::max (0.0f, tw - 4.0f) - valueWidth, y + 4.0f, valueWidth, 15.0f),
                 Just::centredRight, true);
    g->setColour (theme::textSecondary);
    g->setFont (font (9.5f, false));
    // Starts right under the 15-unit top line; the height h - 23 leaves 4 units free at the bottom
    // of the cell.
    g->drawText (part.role, Rect (x + 44.0f, y + 19.0f, std::max (0.0f, tw - 4.0f), std::max (0.0f, h - 23.0f)),
                 Just::centredLeft, true);
}

// Draws whatever lies between `a` and `b`. Equal points mean a part that sits on one spot,
// different points a part that spans the distance. As in `drawRow`, a null `g` only records the
// hit area. An empty `label` leaves out the text, and `justification` counts only when name and
// value are stacked.
void SchematicCanvas::drawPart (juce::Graphics* g, int index, Point a, Point b, Rect label, Just justification)
{
    // A negative index stands for a bare connection without a part: it is drawn as a line and gets
    // no hit area. This test must stay ahead of the look-up in `components`.
    if (index < 0)
    {
        if (g != nullptr)
            line (g, a, b);
        return;
    }
    // A part on one spot has no extent of its own, so it gets 21 units to each side, a square of
    // 42. A part between two ends gets 10: a horizontal one 60 long has a box of 80 by 20.
    const float pad = a == b ? 21.0f : 10.0f;
    // Minimum and absolute difference make the box independent of the order of the ends, so a part
    // may run right to left or upwards.
    const Rect box (std::min (a.x, b.x) - pad, std::min (a.y, b.y) - pad, std::abs (b.x - a.x) + 2.0f * pad,
                    std::abs (b.y - a.y) + 2.0f * pad);
    // The union makes symbol and label one hit area, including any gap between them. The selection
    // background uses the same rectangle, 2 units larger.
    const Rect area = label.isEmpty() ? box : box.isEmpty() ? label : box.getUnion (label);
    if (g == nullptr)
    {
        hitAreas.push_back ({ index, area });
        return;
    }
    const auto& part = description.components[(size_t)index];
    const bool selected = part.id == selectedComponent;
    if (selected)
    {
        g->setColour (theme::accentSoft);
        g->fillRoundedRectangle (area.expanded (2.0f), 5.0f);
    }
    const auto colour = colourFor (index);
    parts::Look look;
    look.changed = part.changed;
    look.fixed = !part.editable;
    look.level = context.level;
    look.drive = context.drive;
    const bool board = context.board;
    // Tubes are placed here rather than along the line; when both ends are equal this is simply
    // that point.
    const auto middle = (a + b) * 0.5f;
    g->setColour (colour);
    switch (part.kind)
    {
        case Kind::resistor: board ? parts::resistor (*g, a, b, part.value, look) : plainResistor (*g, a, b); break;
        case Kind::capacitor: board ? parts::capacitor (*g, a, b, part.value, look) : plainCapacitor (*g, a, b); break;
        case Kind::potentiometer: board ? parts::potentiometer (*g, a, b, look) : plainPotentiometer (*g, a, b); break;
        // The chosen type decides the symbol: with "EF86" chosen, the line style passes 3 instead
        // of 1. Power tubes always pass 3.
        case Kind::tube:
            board ? parts::tube (*g, middle, 26.0f, false, isPentode (part), look)
                  : plainTube (*g, middle, 26.0f, isPentode (part) ? 3 : 1);
            break;
        case Kind::powerTube:
            board ? parts::tube (*g, middle, 28.0f, true, true, look) : plainTube (*g, middle, 26.0f, 3);
            break;
        case Kind::rectifier: board ? parts::diode (*g, a, b, false, look) : plainDiode (*g, a, b); break;
        case Kind::diode: board ? parts::diode (*g, a, b, isLed (part), look) : plainDiode (*g, a, b); break;
        // The ends are not interchangeable here: the terminal, or the bar in the line style, sits
        // at `b`, and the lead comes from `a`.
        case Kind::supply:
            if (board)
            {
                parts::wire (*g, a, b, parts::WireKind::supply, 0.0f);
                parts::supplyTerminal (*g, b, look);
            }
            else
            {
                plainLine (*g, { b.x - 9.0f, b.y }, { b.x + 9.0f, b.y }, 2.2f);
                plainLine (*g, a, b);
            }
            break;
        case Kind::switchPart:
            board ? parts::toggle (*g, a, b, part.value > 0.5, look) : plainToggle (*g, a, b, part.value > 0.5);
            break;
        // Has a symbol only when both ends are equal. Between two different points it becomes a
        // plain line, which keeps the connection unbroken; the amplifier follows the same rule.
        case Kind::transistor:
            if (a == b)
                board ? parts::transistor (*g, a, 18.0f, look) : plainTransistor (*g, a, 18.0f);
            else
                line (g, a, b);
            break;
        case Kind::amplifier:
            if (a == b)
                board ? parts::opAmp (*g, a, 20.0f, look) : plainOpAmp (*g, a, 20.0f);
            else
                line (g, a, b);
            break;
        case Kind::inductor: board ? parts::inductor (*g, a, b, look) : plainInductor (*g, a, b); break;
        // These kinds have no symbol on a stage's drawing and appear as a line, yet they keep
        // their hit area and label.
        case Kind::transformer:
        case Kind::setting:
        default: line (g, a, b); break;
    }
    if (label.isEmpty())
        return;
    const auto value = schematic::shownValue (part);
    const auto valueColour = selected ? theme::accent : part.changed ? theme::solo : theme::textSecondary;
    // A label lower than 20 units has no room for two lines, so name and value go side by side,
    // centred as a pair. A higher one is halved, with the name above the value.
    if (label.getHeight() < 20.0f)
    {
        const float nw = std::ceil (font (10.5f, true).getStringWidthFloat (part.name)) + 5.0f;
        const float vw = std::ceil (font (10.5f, false).getStringWidthFloat (value)) + 2.0f;
        // When space runs out the value gives way first. With a name of 30 and a value of 40, a
        // label 60 wide leaves the value 30; a label 100 wide fits both and starts them 15 units
        // in.
        const float total = std::min (nw + vw, label.getWidth()), nameWidth = std::min (total, nw);
        const float x0 = label.getX() + (label.getWidth() - total) / 2.0f;
        g->setColour (colour);
        g->setFont (font (10.5f, true));
        g->drawText (part.name, Rect (x0, label.getY(), nameWidth, label.getHeight()), Just::centredLeft, false);
        g->setColour (valueColour);
        g->setFont (font (10.5f, false));
        g->drawText (value, Rect (x0 + nameWidth, label.getY(), total - nameWidth, label.getHeight()),
                     Just::centredLeft, false);
        return;
    }
    g->setColour (colour);
    g->setFont (font (11.0f, true));
    g->drawText (part.name, label.withHeight (label.getHeight() / 2.0f), justification, false);
    g->setColour (valueColour);
    g->setFont (font (10.5f, false));
    g->drawText (value, label.withTrimmedTop (label.getHeight() / 2.0f), justification, false);
}
} // namespace nq::ampsim
