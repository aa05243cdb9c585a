// How the schematic canvas draws its sections: section panels, tube stages, tone stacks, grouped
// sections, the fixed drawings of pedals, the layout along the signal line and drop gaps. Every
// painter serves the measuring pass (no graphics: hit areas only) and the paint pass with the same
// geometry; the parts themselves are drawn in SchematicParts.
#include "nq/ampsim/schematic/SchematicDrawing.h"

#include "nq/ampsim/schematic/PartRenderer.h"
#include "nq/ampsim/schematic/PlainSymbols.h"
#include "nq/ampsim/schematic/SchematicCanvas.h"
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

juce::Font font (float size, bool bold) { return juce::Font (size, bold ? juce::Font::bold : juce::Font::plain); }

juce::Path zoomIcon (bool plus)
{
    juce::Path p;
    p.addEllipse (0.1f, 0.1f, 0.56f, 0.56f);
    p.startNewSubPath (0.6f, 0.6f);
    p.lineTo (0.92f, 0.92f);
    p.startNewSubPath (0.24f, 0.38f);
    p.lineTo (0.52f, 0.38f);
    if (plus)
    {
        p.startNewSubPath (0.38f, 0.24f);
        p.lineTo (0.38f, 0.52f);
    }
    return p;
}

juce::Path resetIcon()
{
    juce::Path p;
    p.addCentredArc (0.5f, 0.52f, 0.34f, 0.34f, 0.0f, -2.2f, 2.6f, true);
    p.startNewSubPath (0.2f, 0.06f);
    p.lineTo (0.22f, 0.3f);
    p.lineTo (0.46f, 0.26f);
    return p;
}

namespace
{
juce::Colour tintFor (Section::Type type)
{
    switch (type)
    {
        case Section::Type::terminal:
        case Section::Type::load: return juce::Colour (0xff6d7078);
        case Section::Type::stage: return juce::Colour (0xfff0a24a);
        case Section::Type::gain:
        case Section::Type::master:
        case Section::Type::block: return juce::Colour (0xff8a8f98);
        case Section::Type::toneStack:
        case Section::Type::pedalStage: return juce::Colour (0xff53c6a2);
        case Section::Type::inverter: return juce::Colour (0xffd9c14c);
        case Section::Type::powerAmp: return juce::Colour (0xffe5704d);
        case Section::Type::supply: return juce::Colour (0xffb08cff);
        case Section::Type::transformer: return juce::Colour (0xff4f8cff);
        default: return theme::textSecondary;
    }
}

} // namespace

void SchematicCanvas::line (juce::Graphics* g, Point a, Point b) const
{
    if (g == nullptr)
        return;
    if (context.board)
        parts::wire (*g, a, b, parts::WireKind::signal, context.level);
    else
    {
        g->setColour (theme::textSecondary);
        g->drawLine ({ a, b }, 1.4f);
    }
}

void SchematicCanvas::dot (juce::Graphics* g, Point p) const
{
    if (g == nullptr)
        return;
    if (context.board)
        parts::solderJoint (*g, p);
    else
    {
        g->setColour (theme::textSecondary);
        g->fillEllipse (p.x - 2.4f, p.y - 2.4f, 4.8f, 4.8f);
    }
}

void SchematicCanvas::ground (juce::Graphics* g, Point p) const
{
    if (g == nullptr)
        return;
    if (context.board)
        parts::groundLug (*g, p);
    else
    {
        g->setColour (theme::textSecondary);
        plainLine (*g, { p.x - 8.0f, p.y }, { p.x + 8.0f, p.y });
        plainLine (*g, { p.x - 5.0f, p.y + 3.5f }, { p.x + 5.0f, p.y + 3.5f });
        plainLine (*g, { p.x - 2.0f, p.y + 7.0f }, { p.x + 2.0f, p.y + 7.0f });
    }
}

void SchematicCanvas::drawPanel (juce::Graphics& g, const Section& section, float x, float w, bool stage)
{
    const bool selected = section.id == selectedSection;
    const auto tint = tintFor (section.type);
    if (context.board)
        parts::board (g, { x, 8.0f, w, 324.0f }, tint, selected);
    else
    {
        g.setColour (theme::backgroundPanel);
        g.fillRoundedRectangle (x, 8.0f, w, 324.0f, 8.0f);
        g.setColour (selected ? theme::accent.withAlpha (0.7f) : theme::borderSubtle);
        g.drawRoundedRectangle (x + 0.5f, 8.5f, std::max (0.0f, w - 1.0f), 323.0f, 8.0f, 1.0f);
        g.setColour (tint);
        g.fillRoundedRectangle (x + 10.0f, 17.0f, 3.0f, 14.0f, 1.5f);
    }
    g.setColour (theme::textPrimary);
    g.setFont (font (12.5f, true));
    g.drawText (section.title, Rect (x + 19.0f, 8.0f, std::max (0.0f, w - 25.0f), 32.0f), Just::centredLeft, true);
    if (section.subtitle.isEmpty())
        return;
    g.setColour (theme::textSecondary);
    g.setFont (font (10.0f, false));
    if (stage)
        g.drawText (section.subtitle, Rect (x + 10.0f, 312.0f, std::max (0.0f, w - 16.0f), 20.0f), Just::centredLeft,
                    true);
    else
        g.drawFittedText (
            section.subtitle,
            juce::Rectangle<int> (juce::roundToInt (x + 10.0f), 36, (int)std::clamp (w - 14.0f, 70.0f, 150.0f), 24),
            Just::topLeft, 2);
}

float SchematicCanvas::drawGroup (juce::Graphics* g, const Section& section, Point origin)
{
    const auto shown = activityOf (section.id);
    context.level = shown.level;
    context.drive = shown.drive;
    const int n = (int)section.components.size();
    const float width = 168.0f * std::ceil ((float)n / 5.0f) + 84.0f + (n > 0 ? 6.0f : 0.0f);
    const float X = origin.x, S = origin.y + 170.0f;
    if (g != nullptr)
    {
        line (g, { X, S }, { X + 20.0f, S });
        line (g, { X + 64.0f, S }, { X + width, S });
        const Point c { X + 42.0f, S };
        parts::Look look;
        look.level = context.level;
        look.drive = context.drive;
        const auto plainColour = tintFor (section.type).interpolatedWith (theme::textPrimary, 0.4f);
        g->setColour (plainColour);
        const bool board = context.board;
        switch (section.type)
        {
            case Section::Type::terminal:
                if (board)
                    parts::jack (*g, c);
                else
                    plainJack (*g, c);
                break;
            case Section::Type::stage:
            case Section::Type::inverter:
                if (board)
                    parts::tube (*g, c, 20.0f, false, false, look);
                else
                    plainTube (*g, c, 20.0f, 1);
                break;
            case Section::Type::powerAmp:
                if (board)
                    parts::tube (*g, c, 22.0f, true, true, look);
                else
                    plainTube (*g, c, 22.0f, 3);
                break;
            case Section::Type::supply:
                if (board)
                    parts::diode (*g, c - Point (22.0f, 0.0f), c + Point (22.0f, 0.0f), false, look);
                else
                    plainDiode (*g, c - Point (22.0f, 0.0f), c + Point (22.0f, 0.0f));
                break;
            case Section::Type::transformer:
                if (board)
                    parts::transformer (*g, { c.x - 25.0f, S - 20.0f, 50.0f, 40.0f }, look);
                else
                    plainTransformer (*g, { c.x - 15.0f, S - 22.0f, 30.0f, 44.0f });
                break;
            case Section::Type::load:
                if (board)
                    parts::speaker (*g, { c.x - 23.0f, S - 23.0f, 46.0f, 46.0f }, look);
                else
                {
                    const Point o = c - Point (18.0f, 18.0f);
                    g->drawRect (Rect (o.x, o.y + 10.8f, 10.8f, 14.4f), 1.4f);
                    juce::Path cone;
                    cone.startNewSubPath (o.x + 10.8f, o.y + 10.8f);
                    cone.lineTo (o.x + 36.0f, o.y);
                    cone.lineTo (o.x + 36.0f, o.y + 36.0f);
                    cone.lineTo (o.x + 10.8f, o.y + 25.2f);
                    g->strokePath (cone, juce::PathStrokeType (1.4f));
                }
                break;
            case Section::Type::gain:
            case Section::Type::toneStack:
            case Section::Type::master:
                if (board)
                    parts::potentiometer (*g, c - Point (22.0f, 0.0f), c + Point (22.0f, 0.0f), look);
                else
                    plainPotentiometer (*g, c - Point (22.0f, 0.0f), c + Point (22.0f, 0.0f));
                break;
            case Section::Type::pedalStage:
            {
                Kind decisive = Kind::setting;
                for (const int i : section.components)
                {
                    const auto k = description.components[(size_t)i].kind;
                    if (k == Kind::transistor || k == Kind::amplifier || k == Kind::supply)
                    {
                        decisive = k;
                        break;
                    }
                }
                if (decisive == Kind::transistor)
                    plainTransistor (*g, c, 18.0f);
                else if (decisive == Kind::amplifier)
                    plainOpAmp (*g, c, 18.0f);
                else if (decisive == Kind::supply)
                {
                    plainLine (*g, { c.x - 9.0f, S - 14.0f }, { c.x + 9.0f, S - 14.0f }, 2.2f);
                    plainLine (*g, { c.x, S - 14.0f }, { c.x, S + 14.0f });
                    ground (g, { c.x, S + 14.0f });
                }
                else
                    g->drawRoundedRectangle (c.x - 20.0f, S - 14.0f, 40.0f, 28.0f, 4.0f, 1.4f);
                break;
            }
            case Section::Type::block:
            default:
                g->drawRoundedRectangle (c.x - 22.0f, S - 15.0f, 44.0f, 30.0f, 5.0f, 1.4f);
                g->setFont (font (10.0f, true));
                g->drawText ("DSP", Rect (c.x - 22.0f, S - 15.0f, 44.0f, 30.0f), Just::centred, false);
                break;
        }
    }
    static const float rows[] = { 50.0f, 92.0f, 198.0f, 240.0f, 282.0f };
    for (int j = 0; j < n; ++j)
        drawRow (g, section.components[(size_t)j],
                 { X + 84.0f + 168.0f * (float)(j / 5), origin.y + rows[j % 5], 160.0f, 38.0f });
    return width;
}

float SchematicCanvas::drawToneStack (juce::Graphics* g, const Section& section, Point origin)
{
    const auto shown = activityOf (section.id);
    context.level = shown.level;
    context.drive = shown.drive;
    const auto partWith = [&] (const char* suffix)
    {
        for (const int i : section.components)
            if (description.components[(size_t)i].id.endsWith (suffix))
                return i;
        return -1;
    };
    const float X = origin.x, Y = origin.y, S = Y + 170.0f;
    const float x1 = X + 22.0f, x2 = X + 172.0f, x3 = X + 70.0f, x4 = X + 124.0f, T = Y + 88.0f, W = Y + 222.0f,
                M = Y + 272.0f;
    line (g, { X, S }, { x1, S });
    dot (g, { x1, S });
    line (g, { x1, S }, { x1, T });
    drawPart (g, partWith (".c1"), { x1, T }, { x2 - 40.0f, T }, { X + 60.0f, Y + 54.0f, 66.0f, 26.0f }, Just::centred);
    line (g, { x2 - 40.0f, T }, { x2, T });
    drawPart (g, partWith (".r1"), { x2, W }, { x2, T }, { x2 + 10.0f, Y + 92.0f, 76.0f, 26.0f }, Just::centredLeft);
    line (g, { x2 + 17.0f, S - 15.0f }, { X + 252.0f, S - 15.0f });
    line (g, { X + 252.0f, S - 15.0f }, { X + 252.0f, S });
    line (g, { X + 252.0f, S }, { X + 272.0f, S });
    drawPart (g, partWith (".r4"), { x1, S }, { x1, W }, { X + 32.0f, Y + 180.0f, 44.0f, 26.0f }, Just::centredLeft);
    dot (g, { x1, W });
    line (g, { x1, W }, { x3, W });
    drawPart (g, partWith (".c2"), { x3, W }, { x4, W }, { X + 64.0f, Y + 190.0f, 66.0f, 26.0f }, Just::centred);
    line (g, { x4, W }, { x2, W });
    dot (g, { x2, W });
    drawPart (g, partWith (".r2"), { x2, M }, { x2, W }, { x2 + 22.0f, Y + 234.0f, 76.0f, 26.0f }, Just::centredLeft);
    line (g, { x1, W }, { x1, M });
    line (g, { x1, M }, { x3, M });
    drawPart (g, partWith (".c3"), { x3, M }, { x4, M }, { X + 64.0f, Y + 282.0f, 66.0f, 26.0f }, Just::centred);
    line (g, { x4, M }, { x2, M });
    dot (g, { x2, M });
    drawPart (g, partWith (".r3"), { x2, Y + 316.0f }, { x2, M }, { x2 + 22.0f, Y + 282.0f, 76.0f, 26.0f },
              Just::centredLeft);
    ground (g, { x2, Y + 318.0f });
    return 272.0f;
}

float SchematicCanvas::drawStage (juce::Graphics* g, const Section& section, Point origin)
{
    const auto shown = activityOf (section.id);
    context.level = shown.level;
    context.drive = shown.drive;
    const float X = origin.x, Y = origin.y, S = Y + 170.0f;
    const auto at = [&] (Place p) { return find (section, p); };
    const int follower = at (Place::follower);
    const float width = follower >= 0 ? 392.0f : 262.0f;
    const Point P { X + 150.0f, S - 60.0f }, K { X + 150.0f, S + 40.0f };
    const int shunt = at (Place::shuntResistor);
    const int gridSide = shunt >= 0 ? shunt : at (Place::gridLeak);
    const int seriesCap = at (Place::seriesCapacitor);

    // Input network.
    if (seriesCap >= 0)
    {
        line (g, { X + 8.0f, S }, { X + 8.0f, S - 24.0f });
        line (g, { X + 56.0f, S }, { X + 56.0f, S - 24.0f });
        drawPart (g, seriesCap, { X + 8.0f, S - 24.0f }, { X + 56.0f, S - 24.0f },
                  { X + 2.0f, S - 62.0f, 60.0f, 26.0f }, Just::centred);
    }
    line (g, { X, S }, { X + 8.0f, S });
    drawPart (g, at (Place::seriesResistor), { X + 8.0f, S }, { X + 56.0f, S },
              seriesCap >= 0 ? Rect { X + 2.0f, S + 8.0f, 58.0f, 26.0f } : Rect { X + 2.0f, S - 36.0f, 60.0f, 26.0f },
              Just::centred);
    line (g, { X + 56.0f, S }, { X + 72.0f, S });
    if (gridSide >= 0)
    {
        dot (g, { X + 64.0f, S });
        drawPart (g, gridSide, { X + 64.0f, S + 34.0f }, { X + 64.0f, S + 86.0f },
                  { X + 4.0f, S + 48.0f, 52.0f, 26.0f }, Just::centredRight);
        line (g, { X + 64.0f, S }, { X + 64.0f, S + 34.0f });
        ground (g, { X + 64.0f, S + 88.0f });
        if (const int shuntCap = at (Place::shuntCapacitor); shuntCap >= 0)
        {
            dot (g, { X + 64.0f, S + 34.0f });
            line (g, { X + 64.0f, S + 34.0f }, { X + 30.0f, S + 34.0f });
            line (g, { X + 30.0f, S + 34.0f }, { X + 30.0f, S + 92.0f });
            drawPart (g, shuntCap, { X + 30.0f, S + 92.0f }, { X + 30.0f, S + 122.0f },
                      { X + 4.0f, S + 128.0f, 60.0f, 26.0f }, Just::centredLeft);
            ground (g, { X + 30.0f, S + 122.0f });
        }
    }
    // Grid stopper and tube.
    drawPart (g, at (Place::gridStopper), { X + 72.0f, S }, { X + 118.0f, S }, { X + 66.0f, S - 36.0f, 58.0f, 26.0f },
              Just::centred);
    line (g, { X + 118.0f, S }, { X + 124.0f, S });
    drawPart (g, at (Place::tube), { X + 134.0f, S - 16.0f }, { X + 166.0f, S + 16.0f },
              { X + 182.0f, S - 14.0f, 54.0f, 28.0f }, Just::centredLeft);
    // Plate.
    line (g, P, { X + 150.0f, S - 26.0f });
    dot (g, P);
    drawPart (g, at (Place::plateResistor), P, { X + 150.0f, S - 112.0f }, { X + 76.0f, S - 100.0f, 62.0f, 26.0f },
              Just::centredRight);
    drawPart (g, at (Place::supply), { X + 150.0f, S - 112.0f }, { X + 150.0f, S - 120.0f },
              { X + 164.0f, S - 134.0f, 70.0f, 26.0f }, Just::centredLeft);
    if (const int plateCap = at (Place::plateCapacitor); plateCap >= 0)
    {
        dot (g, { X + 170.0f, S - 60.0f });
        drawPart (g, plateCap, { X + 170.0f, S - 60.0f }, { X + 170.0f, S - 34.0f }, {}, Just::centred);
        ground (g, { X + 170.0f, S - 33.0f });
    }
    const int coupling = at (Place::couplingCapacitor);
    if (follower < 0)
    {
        line (g, P, { X + 186.0f, S - 60.0f });
        drawPart (g, coupling, { X + 186.0f, S - 60.0f }, { X + 226.0f, S - 60.0f },
                  { X + 176.0f, S - 96.0f, 62.0f, 26.0f }, Just::centred);
        line (g, { X + 226.0f, S - 60.0f }, { X + 244.0f, S - 60.0f });
        line (g, { X + 244.0f, S - 60.0f }, { X + 244.0f, S });
        line (g, { X + 244.0f, S }, { X + 262.0f, S });
    }
    else
    {
        line (g, P, { X + 244.0f, S - 60.0f });
        line (g, { X + 244.0f, S - 60.0f }, { X + 244.0f, S });
        line (g, { X + 244.0f, S }, { X + 270.0f, S });
        line (g, { X + 292.0f, S - 22.0f }, { X + 292.0f, S - 104.0f });
        line (g, { X + 292.0f, S + 22.0f }, { X + 292.0f, S + 40.0f });
        dot (g, { X + 292.0f, S + 40.0f });
        if (g != nullptr && context.board)
        {
            parts::Look fixedLook;
            fixedLook.fixed = true;
            parts::wire (*g, { X + 292.0f, S - 104.0f }, { X + 292.0f, S - 112.0f }, parts::WireKind::supply, 0.0f);
            parts::supplyTerminal (*g, { X + 292.0f, S - 112.0f }, fixedLook);
            parts::resistor (*g, { X + 292.0f, S + 40.0f }, { X + 292.0f, S + 92.0f }, 100000.0, fixedLook);
        }
        else
            line (g, { X + 292.0f, S + 40.0f }, { X + 292.0f, S + 92.0f });
        ground (g, { X + 292.0f, S + 94.0f });
        drawPart (g, follower, { X + 292.0f, S }, { X + 292.0f, S }, { X + 320.0f, S - 14.0f, 50.0f, 28.0f },
                  Just::centredLeft);
        if (g != nullptr && context.board)
        {
            const auto& part = description.components[(size_t)follower];
            parts::Look look;
            look.selected = part.id == selectedComponent;
            look.changed = part.changed;
            look.level = context.level;
            look.drive = context.drive;
            parts::tube (*g, { X + 292.0f, S }, 22.0f, false, false, look);
        }
        line (g, { X + 292.0f, S + 40.0f }, { X + 330.0f, S + 40.0f });
        drawPart (g, coupling, { X + 330.0f, S + 40.0f }, { X + 366.0f, S + 40.0f },
                  { X + 318.0f, S + 50.0f, 62.0f, 26.0f }, Just::centred);
        line (g, { X + 366.0f, S + 40.0f }, { X + 380.0f, S + 40.0f });
        line (g, { X + 380.0f, S + 40.0f }, { X + 380.0f, S });
        line (g, { X + 380.0f, S }, { X + 392.0f, S });
    }
    if (const int screen = at (Place::screen); screen >= 0)
    {
        line (g, { X + 168.2f, S + 8.0f }, { X + 186.0f, S + 30.0f });
        drawPart (g, screen, { X + 186.0f, S + 30.0f }, { X + 232.0f, S + 30.0f },
                  { X + 178.0f, S + 38.0f, 66.0f, 26.0f }, Just::centred);
    }
    // Cathode.
    line (g, K, { X + 150.0f, S + 26.0f });
    drawPart (g, at (Place::cathodeResistor), K, { X + 150.0f, S + 92.0f }, { X + 76.0f, S + 52.0f, 62.0f, 26.0f },
              Just::centredRight);
    ground (g, { X + 150.0f, S + 94.0f });
    if (const int cathodeSwitch = at (Place::cathodeSwitch); cathodeSwitch >= 0)
    {
        dot (g, K);
        drawPart (g, cathodeSwitch, { X + 154.0f, S + 40.0f }, { X + 184.0f, S + 40.0f }, {}, Just::centred);
        line (g, { X + 184.0f, S + 40.0f }, { X + 190.0f, S + 40.0f });
        if (const int cathodeCap = at (Place::cathodeCapacitor); cathodeCap >= 0)
            drawPart (g, cathodeCap, { X + 190.0f, S + 40.0f }, { X + 190.0f, S + 92.0f },
                      { X + 202.0f, S + 52.0f, 58.0f, 26.0f }, Just::centredLeft);
        else if (g != nullptr)
        {
            const float dashes[] = { 3.0f, 3.0f };
            g->setColour (theme::textDisabled);
            g->drawDashedLine ({ X + 190.0f, S + 40.0f, X + 190.0f, S + 92.0f }, dashes, 2, 1.0f);
        }
        line (g, { X + 190.0f, S + 92.0f }, { X + 150.0f, S + 92.0f });
    }
    return width;
}

void SchematicCanvas::drawLayout (juce::Graphics* g)
{
    const auto& d = description;
    if (g != nullptr)
    {
        if (context.board)
            parts::board (*g, { 0.0f, 8.0f, d.width, 324.0f }, juce::Colour (0xff53c6a2), false);
        else
        {
            g->setColour (theme::backgroundPanel);
            g->fillRoundedRectangle (0.0f, 8.0f, d.width, 324.0f, 8.0f);
            g->setColour (theme::borderSubtle);
            g->drawRoundedRectangle (0.5f, 8.5f, std::max (0.0f, d.width - 1.0f), 323.0f, 8.0f, 1.0f);
            g->setColour (juce::Colour (0xff53c6a2));
            g->fillRoundedRectangle (10.0f, 17.0f, 3.0f, 14.0f, 1.5f);
        }
        g->setColour (theme::textPrimary);
        g->setFont (font (12.5f, true));
        g->drawText (d.title, Rect (19.0f, 8.0f, 220.0f, 32.0f), Just::centredLeft, true);
        for (const auto& w : d.wires)
            for (size_t i = 1; i < w.size(); ++i)
                line (g, w[i - 1], w[i]);
        for (const auto& p : d.dots)
            dot (g, p);
        for (const auto& p : d.grounds)
            ground (g, p.translated (0.0f, 2.0f));
        for (const auto& rail : d.rails)
        {
            const float end = rail.at.y + (rail.below ? 6.0f : -6.0f);
            line (g, rail.at, { rail.at.x, end });
            g->setColour (theme::textSecondary);
            plainLine (*g, { rail.at.x - 9.0f, end }, { rail.at.x + 9.0f, end }, 2.2f);
            g->setColour (juce::Colour (0xffb08cff));
            g->setFont (font (10.0f, true));
            g->drawText (rail.text, Rect (rail.at.x - 30.0f, rail.below ? end + 2.0f : end - 15.0f, 60.0f, 13.0f),
                         Just::centred, false);
        }
        for (const auto& [jackAt, text] : { std::pair { d.input, "Input" }, std::pair { d.output, "Output" } })
        {
            if (context.board)
                parts::jack (*g, jackAt);
            else
            {
                g->setColour (theme::textSecondary);
                plainJack (*g, jackAt);
            }
            g->setColour (theme::textSecondary);
            g->setFont (font (10.0f, false));
            g->drawText (juce::translate (text), Rect (jackAt.x - 30.0f, jackAt.y + 12.0f, 60.0f, 13.0f), Just::centred,
                         false);
        }
    }
    for (const auto& placement : d.placements)
    {
        int index = -1;
        for (size_t i = 0; i < d.components.size(); ++i)
            if (d.components[i].id == placement.id)
                index = (int)i;
        if (index < 0)
            continue;
        const auto a = placement.from, b = placement.to, m = (a + b) * 0.5f;
        const float o = a == b ? 24.0f : 12.0f;
        Rect box;
        auto just = Just::centred;
        switch (placement.labelSide)
        {
            case schematic::LabelSide::above: box = { m.x - 34.0f, m.y - o - 26.0f, 68.0f, 26.0f }; break;
            case schematic::LabelSide::below: box = { m.x - 34.0f, m.y + o, 68.0f, 26.0f }; break;
            case schematic::LabelSide::left:
                box = { m.x - o - 64.0f, m.y - 13.0f, 64.0f, 26.0f };
                just = Just::centredRight;
                break;
            case schematic::LabelSide::right:
                box = { m.x + o, m.y - 13.0f, 64.0f, 26.0f };
                just = Just::centredLeft;
                break;
            case schematic::LabelSide::top: box = { m.x - 46.0f, m.y - o - 10.0f, 92.0f, 13.0f }; break;
            case schematic::LabelSide::at:
                box = { placement.labelAt.x, placement.labelAt.y, 68.0f, 26.0f };
                just = Just::centredLeft;
                break;
        }
        drawPart (g, index, a, b, box, just);
    }
    if (g == nullptr)
        contentBounds = { 0.0f, 0.0f, d.width, 330.0f };
}

void SchematicCanvas::drawGaps (juce::Graphics& g)
{
    for (const auto& id : dropGaps)
    {
        const auto r = gapArea (id);
        if (r.isEmpty())
            continue;
        const bool hovered = id == hoveredGap;
        g.setColour (theme::accent.withAlpha (hovered ? 0.5f : 0.16f));
        g.fillRoundedRectangle (r, 7.0f);
        juce::Path outline, dashed;
        outline.addRoundedRectangle (r, 7.0f);
        const float dashes[] = { 5.0f, 4.0f };
        juce::PathStrokeType (hovered ? 1.8f : 1.2f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (theme::accent.withAlpha (hovered ? 1.0f : 0.75f));
        g.fillPath (dashed);
        const float cx = r.getCentreX();
        g.setColour (hovered ? theme::accent : theme::accent.withAlpha (0.85f));
        g.fillEllipse (cx - 11.0f, 159.0f, 22.0f, 22.0f);
        g.setColour (juce::Colours::white);
        g.drawLine (cx - 5.5f, 170.0f, cx + 5.5f, 170.0f, 2.0f);
        g.drawLine (cx, 164.5f, cx, 175.5f, 2.0f);
    }
    if (draggingSection)
        for (const auto& area : sectionAreas)
            if (description.sections[(size_t)area.index].id == pressedSection)
            {
                g.setColour (theme::accent.withAlpha (0.16f));
                g.fillRoundedRectangle (area.bounds, 8.0f);
                g.setColour (theme::accent);
                g.drawRoundedRectangle (area.bounds.reduced (0.5f), 8.0f, 1.6f);
            }
}
} // namespace nq::ampsim
