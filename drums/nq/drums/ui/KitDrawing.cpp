/*
 * Paints flat pictures of drums, the kick, cymbals and the percussion piece into a rectangle the
 * caller has sized, and answers the questions those pictures depend on. A drawing call turns the
 * look's model index into a catalog row, takes its base colour from the row's material or alloy,
 * and paints back to front, so later shapes cover earlier ones. The functions keep no state
 * between calls. Proportions follow the rectangle's width, while line widths and small fittings
 * are fixed in pixels.
 */
#include "nq/drums/ui/KitDrawing.h"

#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <array>

namespace nq::drums
{
namespace
{
juce::Colour argb (std::uint32_t value) { return juce::Colour (value); }

// The corner stays where it was passed and a negative size becomes zero: a 4 px inset on a 3 px
// wide shape gives width 0, not -1.
juce::Rectangle<float> shrunk (float x, float y, float w, float h)
{
    return { x, y, std::max (0.0f, w), std::max (0.0f, h) };
}
} // namespace

DrumModel drumModelFor (Piece piece, int model) noexcept
{
    if (piece == Piece::kick)
        return kickModels()[clampIndex (model, kickModels().size())];
    if (piece == Piece::snare)
        return snareModels()[clampIndex (model, snareModels().size())];
    // The tom's number is its distance from tom1, so the tom enumerators must stay consecutive;
    // tom3 passes 2.
    return tomModel (model, static_cast<int> (piece) - static_cast<int> (Piece::tom1));
}

const CymbalModel& cymbalModelFor (Piece piece, int model) noexcept
{
    // The function returns a reference to an element, so the catalog functions must hand out views
    // of storage that outlives this call, not containers by value.
    const auto catalog = piece == Piece::hihat  ? hihatModels()
                         : piece == Piece::ride ? rideModels()
                         : piece == Piece::fx   ? fxModels()
                                                : crashModels();
    return catalog[clampIndex (model, catalog.size())];
}

HeadType drawnHead (const DrumModel& model, const PieceLook& look) noexcept
{
    if (look.head < 1)
        return model.batterHead;
    const auto heads = selectableHeads();
    // Choices count from 1 and positions from 0, so 3 gives index 2 and 9 is held at 4. The second
    // limit covers a shorter list, which must still have an entry because size() - 1 wraps round
    // on an empty one.
    const auto index = static_cast<std::size_t> (std::min (look.head, 5) - 1);
    return heads[std::min (index, heads.size() - 1)];
}

juce::Colour headColour (HeadType head) noexcept
{
    // The first two colours are translucent, with alpha 0x55 about a third and 0x88 about half, so
    // what was painted beneath shows through. Coated heads share the final return with any value
    // not listed.
    switch (head)
    {
        case HeadType::clearSinglePly:
        case HeadType::snareSide: return argb (0x55e8eef4);
        case HeadType::doublePly: return argb (0x88dfe6ea);
        case HeadType::oilFilledDoublePly: return argb (0xff4a4234);
        case HeadType::calfskin: return argb (0xffd6bf92);
        case HeadType::coatedSinglePly: break;
    }
    return argb (0xffece8dc);
}

int lugCount (double diameterInches) noexcept { return diameterInches >= 14.0 ? 5 : 4; }

float portDiameter (float headWidth, float portSizeCm, double diameterInches) noexcept
{
    // The head's width in pixels stands for its diameter in centimetres: 176 px for 22 inches
    // (55.88 cm) makes a 12.7 cm port 40 px wide. The diameter must not be zero.
    return headWidth * portSizeCm / static_cast<float> (2.54 * diameterInches);
}

void drawDrum (juce::Graphics& g, Piece piece, juce::Rectangle<float> r, const PieceLook& look)
{
    const auto model = drumModelFor (piece, look.model);
    const auto head = drawnHead (model, look);
    const auto c = argb (materialData (model.material).colour);
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Height of the head ellipse. KitView::zoneAt uses the same 0.28 for its playing band, so the
    // two must change together or clicks miss the drawn head.
    const float e = 0.28f * w;

    juce::ColourGradient shell (c.brighter (0.35f), x, 0.0f, c.darker (0.6f), x + w, 0.0f, false);
    shell.addColour (0.35, c.brighter (0.6f));
    g.setGradientFill (shell);
    // The wall starts at the middle of the head ellipse, and the bottom curve hangs half an
    // ellipse below the area: at w = 100, e is 28 and paint runs 14 px past the lower edge.
    g.fillRect (shrunk (x, y + e / 2.0f, w, h - e / 2.0f));
    g.fillEllipse (shrunk (x, y + h - e / 2.0f, w, e));

    g.setColour (argb (0xffcfd3d8));
    const int lugs = lugCount (model.diameter);
    const float ym = y + e / 2.0f + (h - e / 2.0f) / 2.0f;
    for (int j = 0; j < lugs; ++j)
    {
        // Lug centres run from 12% to 88% of the width; five lugs at w = 100 sit at 12, 31, 50, 69
        // and 88. The division needs at least two lugs, and lugCount gives four or five.
        const float lx = x + w * (0.12f + 0.76f * static_cast<float> (j) / static_cast<float> (lugs - 1)) - 3.0f;
        g.fillRoundedRectangle (lx, ym - 7.0f, 6.0f, 14.0f, 2.0f);
    }

    // This dark ellipse hides the top of the shell and lies under the head, so a translucent head
    // looks into a dark drum rather than onto the shell colour.
    g.setColour (argb (0xff15161a));
    g.fillEllipse (shrunk (x, y, w, e));
    const bool narrow = w - 4.0f <= 0.0f;
    g.setColour (headColour (head));
    g.fillEllipse (narrow ? juce::Rectangle<float> (x + 2.0f, y + 2.0f, 0.0f, 0.0f)
                          : shrunk (x + 2.0f, y + 2.0f, w - 4.0f, e - 4.0f));
    g.setColour (argb (0xffc9ced6));
    g.drawEllipse (narrow ? juce::Rectangle<float> (x + 1.0f, y + 1.0f, 0.0f, 0.0f)
                          : shrunk (x + 1.0f, y + 1.0f, w - 2.0f, e - 2.0f),
                   2.0f);

    if (piece == Piece::snare)
    {
        g.setColour (argb (0xffdfe3e8));
        g.fillRoundedRectangle (x + w - 4.0f, ym - 10.0f, 8.0f, 20.0f, 2.0f);
        // The lever tip points up with the wires on and down with them off. It ends 12 px right of
        // the area, outside the rectangle used for hit testing.
        g.drawLine (x + w + 4.0f, ym, x + w + 12.0f, look.wires ? ym - 8.0f : ym + 8.0f, 2.0f);
    }
}

void drawKick (juce::Graphics& g, juce::Rectangle<float> r, const PieceLook& look)
{
    const auto& model = kickModels()[clampIndex (look.model, kickModels().size())];
    const auto c = argb (materialData (model.material).colour);
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    g.setColour (c.darker (0.2f));
    g.fillEllipse (r);
    g.setColour (c.brighter (0.4f));
    g.drawEllipse (shrunk (x + 3.0f, y + 3.0f, w - 6.0f, h - 6.0f), 3.0f);

    const float i = 0.06f * w;
    const auto headArea = shrunk (x + i, y + i, w - 2.0f * i, h - 2.0f * i);
    // The kick shows its front head from the model, so look.head has no effect here.
    g.setColour (headColour (model.resonantHead));
    g.fillEllipse (headArea);

    g.setColour (plugins::ui::theme::textSecondary.withAlpha (0.7f));
    g.setFont (juce::Font (0.09f * w, juce::Font::bold));
    // Centring in the upper 70% puts the letters at 35% of the head's height, above the port,
    // whose centre is at 70%.
    g.drawText ("NQ", headArea.withHeight (0.7f * headArea.getHeight()), juce::Justification::centred, true);

    if (look.port)
    {
        const float p = portDiameter (headArea.getWidth(), look.portSize, model.diameter);
        const float cx = headArea.getX() + 0.7f * headArea.getWidth();
        const float cy = headArea.getY() + 0.7f * headArea.getHeight();
        const auto hole = juce::Rectangle<float> (cx - p / 2.0f, cy - p / 2.0f, p, p);
        g.setColour (argb (0xff0b0b0d));
        g.fillEllipse (hole);
        g.setColour (argb (0xffb8bcc2));
        g.drawEllipse (hole, 1.5f);
    }
}

void drawCymbal (juce::Graphics& g, Piece piece, juce::Rectangle<float> r, const PieceLook& look)
{
    const auto& model = cymbalModelFor (piece, look.model);
    const auto c = argb (alloyData (model.alloy).colour);
    const float x = r.getX(), y = r.getY(), w = r.getWidth();
    const float e = 0.22f * w;

    // The hi-hat's lower cymbal first, so the upper one covers it.
    const std::array<float, 2> offsets { piece == Piece::hihat ? 0.12f * w : 0.0f, 0.0f };
    // Other cymbals skip the first pass and draw one plate at offset 0. The hi-hat's lower plate
    // ends at 0.34 of the width, within the 0.36 that KitView::layoutPieces reserves.
    const std::size_t first = piece == Piece::hihat ? 0 : 1;
    for (std::size_t pass = first; pass < offsets.size(); ++pass)
    {
        const float o = offsets[pass];
        const auto d = c.darker (static_cast<float> (0.5 * model.hammering));
        const auto plate = juce::Rectangle<float> (x, y + o, w, e);
        const float cx = x + w / 2.0f, cy = y + o + e / 2.0f;
        g.setGradientFill (juce::ColourGradient (d.brighter (0.7f), cx, cy, d.darker (0.4f), x + w, cy, true));
        g.fillEllipse (plate);

        g.setColour (juce::Colours::black.withAlpha (static_cast<float> (0.1 + 0.12 * model.lathing)));
        for (const float f : { 0.25f, 0.37f, 0.49f, 0.61f, 0.73f, 0.85f })
            g.drawEllipse (x + (w - f * w) / 2.0f, y + o + (e - f * e) / 2.0f, f * w, f * e, 0.8f);

        if (model.trashiness > 0.3)
        {
            g.setColour (d.darker (0.8f));
            g.drawEllipse (plate, 3.0f);
        }

        const float b = static_cast<float> (model.bellSize) * w * 0.45f;
        g.setColour (d.brighter (0.3f));
        // The bell's centre lies 0.05 b above the plate's centre, which makes it look raised.
        g.fillEllipse (cx - b / 2.0f, cy - 0.275f * b, b, 0.45f * b);
    }
}

void drawPerc (juce::Graphics& g, juce::Rectangle<float> r)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    juce::Path body;
    // The top edge spans the middle 40% of the width and the bottom edge all of it.
    body.startNewSubPath (x + 0.3f * w, y);
    body.lineTo (x + w - 0.3f * w, y);
    body.lineTo (x + w, y + h);
    body.lineTo (x, y + h);
    body.closeSubPath();
    g.setGradientFill (juce::ColourGradient (argb (0xff9aa0a8), x, 0.0f, argb (0xff3c4047), x + w, 0.0f, false));
    g.fillPath (body);
    g.setColour (argb (0xff0b0b0d));
    g.fillEllipse (shrunk (x + 2.0f, y + h - 6.0f, w - 4.0f, 8.0f));
}
} // namespace nq::drums
