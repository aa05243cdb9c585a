/*
 * Paints the parts of the instrument view that lie over or around the inside of the case: the
 * cover, the keyboard with its pedals, the microphone pair and the header strip. The painters are
 * const and take their input from members such as `openness`, `keys` and the layout rectangles, so
 * those must be current before a repaint. `openness` ties the parts together: it moves the cover,
 * decides whether an upright shows its name rail and fades in the colour legend in the header.
 * Within each painter the order of drawing is the stacking order, with shadows laid down before
 * the shapes that cast them.
 */
#include "nq/piano/ui/InstrumentView.h"

#include "nq/piano/ui/InstrumentMaterial.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/piano/board/ScaleDesign.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui
{
namespace theme = plugins::ui::theme;
using namespace material;
using namespace drawing;

// Draws one of two covers, chosen by the board. An upright has a front panel that slides up, while
// the other case has a lid that narrows towards its left edge as it turns. `board` is dereferenced
// at once, so it must be set before the first paint.
void InstrumentView::paintCover (juce::Graphics& g) const
{
    const auto B = caseOutline.getBounds();
    const float o = openness;
    const auto name = juce::translate (scaleDesign (processor.getEffectiveModel()).name);
    if (board->upright)
    {
        // By now the panel would have slid wholly out of the clip region, so there is nothing left
        // to draw.
        if (o >= 1.0f)
            return;
        juce::Graphics::ScopedSaveState state (g);
        // The clip stays at the closed panel's place, with a small margin, while the panel itself
        // moves. Without it the rising panel would be drawn over whatever lies above the case.
        g.reduceClipRegion (nonNegative (B.getX() - 9.0f, B.getY() - 9.0f, B.getWidth() + 18.0f, B.getHeight() + 18.0f)
                                .getSmallestIntegerContainer());
        // The travel equals the panel's own height. With a case 200 high and `o` at 0.5, the panel
        // is 214 high and rises 107, so its bottom edge sits 100 below the top of the case and
        // uncovers the lower half.
        const auto F = nonNegative (B.getX() - 7.0f, B.getY() - 7.0f - o * (B.getHeight() + 14.0f),
                                    B.getWidth() + 14.0f, B.getHeight() + 14.0f);
        g.setOpacity (1.0f - 0.6f * o);
        g.setGradientFill ({ lidGloss, F.getTopLeft(), caseBlack, F.getBottomRight(), false });
        g.fillRoundedRectangle (F, 3.0f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.08f), F.getCentre().translated (-120.0f, -40.0f),
                             juce::Colours::transparentWhite, F.getCentre().translated (40.0f, 60.0f), false });
        g.fillRoundedRectangle (F, 3.0f);
        const auto I = nonNegative (F.getX() + 16.0f, F.getY() + 18.0f, F.getWidth() - 32.0f, F.getHeight() - 36.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (I.translated (0.8f, 0.8f), 2.0f, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawRoundedRectangle (I, 2.0f, 1.0f);
        // The ledge is centred by starting 0.21 of the width left of the middle and spanning 0.42.
        // It straddles the lower edge of the inset frame, so it has to be drawn after it.
        const juce::Rectangle<float> P { F.getCentreX() - 0.21f * F.getWidth(), F.getBottom() - 19.5f,
                                         0.42f * F.getWidth(), 7.0f };
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (P.translated (0.0f, 2.0f), 2.0f);
        g.setColour (caseEdge.brighter (0.15f));
        g.fillRoundedRectangle (P, 2.0f);
        g.setColour (theme::textSecondary.withAlpha (1.0f - o));
        g.setFont (juce::Font (12.0f));
        g.drawText (name, nonNegative (I.getX() + 8.0f, I.getY() + 6.0f, I.getWidth() - 16.0f, I.getHeight() - 12.0f),
                    juce::Justification::topLeft, true);
        return;
    }

    // The lid turns about the rim's outer edge on the bass side, so its drawn width shrinks as it rises.
    const float c = std::cos (1.5f * o);
    const float pivot = B.getX() - 9.0f;
    // Moving the pivot to zero, scaling and moving back keeps the hinge edge still. The factor
    // runs from 1 when closed through about 0.68 at half open (0.55) to about 0.07 when open, so a
    // narrow upright strip remains instead of the lid vanishing.
    const auto T = juce::AffineTransform::translation (-pivot, 0.0f).scaled (c, 1.0f).translated (pivot, 0.0f);
    juce::Path lid (caseOutline);
    // Adds the front strip around board y = 0, which `toScreen` maps to `offsetY`. It joins the
    // path before the transform so that it narrows together with the rest of the lid.
    lid.addRoundedRectangle (B.getX(), offsetY - 6.0f, B.getWidth(), 20.0f, 2.0f);
    lid.applyTransform (T);
    // Taken after the transform, so the gradients, sheen, name and prop below follow the lid as
    // drawn and not the full case.
    const auto Lb = lid.getBounds();

    // The shadow belongs to a lid in motion or standing half open. It weakens as the lid rises,
    // with alpha 0.135 at openness 0.55, and is stroked as well as filled so that it matches the
    // lid's widened outline.
    if (o > 0.0f && o < 1.0f)
    {
        const auto shift = juce::AffineTransform::translation (6.0f, 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.3f * (1.0f - o)));
        g.strokePath (lid, roundStroke (14.0f), shift);
        g.fillPath (lid, shift);
    }
    g.setGradientFill ({ lidGloss.interpolatedWith (lidUnderside, o), Lb.getTopLeft(),
                         caseBlack.interpolatedWith (lidUnderside.darker (0.6f), o), Lb.getBottomRight(), false });
    g.fillPath (lid);
    // Still uses the gradient set for the fill, and so widens the lid by 7 pixels all round. As
    // the path is already transformed, this rim keeps its thickness while the lid narrows.
    g.strokePath (lid, roundStroke (14.0f));
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.strokePath (lid, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (-0.7f, -0.7f));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (lid, juce::PathStrokeType (1.0f));

    // The sheen, the fold line and the model name belong to the outer face, so all of them fade
    // with `k` as the lid turns away.
    if (o < 1.0f)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The fills below cover the whole bounding box; the clip cuts them to the curved outline.
        g.reduceClipRegion (lid);
        const float k = 1.0f - o;
        const auto cc = Lb.getCentre();
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.11f * k), cc.translated (-90.0f, -50.0f),
                             juce::Colours::transparentWhite, cc.translated (20.0f, 40.0f), false });
        g.fillRect (Lb);
        g.setGradientFill ({ juce::Colours::transparentWhite,
                             { cc.x + 60.0f, cc.y - 30.0f },
                             juce::Colours::white.withAlpha (0.05f * k),
                             { cc.x + 150.0f, cc.y + 30.0f },
                             false });
        g.fillRect (Lb);
        const float y80 = B.getY() + 0.8f * B.getHeight();
        line (g, { Lb.getX(), y80 }, { Lb.getRight(), y80 }, 1.4f, juce::Colours::black.withAlpha (0.6f * k));
        line (g, { Lb.getX() + 10.0f, y80 + 1.5f }, { Lb.getRight() - 10.0f, y80 + 1.5f }, 0.9f,
              bronze.withAlpha (0.55f * k));
        g.setColour (theme::textSecondary.withAlpha (0.9f * k));
        g.setFont (juce::Font (12.0f));
        g.drawText (name, nonNegative (Lb.getX() + 16.0f, y80 - 22.0f, Lb.getWidth() - 32.0f, 16.0f),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        // Only a fully open lid gets its prop, a short bronze rod from the middle of the lid's
        // right edge with its shadow underneath.
        const float R = Lb.getRight(), m = Lb.getY() + Lb.getHeight() / 2.0f;
        line (g, { R + 1.5f, m + 2.0f }, { R + 31.5f, m + 14.0f }, 2.6f, juce::Colours::black.withAlpha (0.4f));
        line (g, { R, m }, { R + 30.0f, m + 12.0f }, 2.2f, bronze);
    }
}

void InstrumentView::paintKeyboard (juce::Graphics& g) const
{
    const auto kb = keyboardArea;
    // An upright drops the name rail once the lid is at least half way up; the other case keeps it
    // at any openness.
    if (!board->upright || openness < 0.5f)
    {
        const juce::Rectangle<float> N { kb.getX() - 2.0f, kb.getY() - 18.0f, kb.getWidth() + 4.0f, 13.0f };
        g.setGradientFill ({ caseEdge.brighter (0.1f), { 0.0f, N.getY() }, caseBlack, { 0.0f, N.getBottom() }, false });
        g.fillRect (N);
        g.setColour (bronzeLight.withAlpha (0.8f));
        g.setFont (juce::Font (9.5f, juce::Font::bold).withExtraKerningFactor (0.35f));
        g.drawText ("SOSTAVO", N, juce::Justification::centred, true);
    }
    g.setColour (damperFelt.darker (0.25f));
    g.fillRect (nonNegative (kb.getX() - 2.0f, kb.getY() - 4.8f, kb.getWidth() + 4.0f, 4.6f));
    // The dark bed covers the lowest part of the felt and shows through as the gaps between the
    // white keys, which are drawn slightly narrower than their bounds.
    g.setColour (juce::Colour (0xFF050506));
    g.fillRect (nonNegative (kb.getX() - 2.0f, kb.getY() - 1.0f, kb.getWidth() + 4.0f, kb.getHeight() + 4.0f));

    // Marks a sounding key on the felt above it, so it must run after the felt is filled. The
    // stronger of the two values picks the colour and a tie goes to struck: level 0.5 with
    // resonance 0.2 gives the struck colour at alpha 0.65. Both values need to stay within 0 to 1
    // for the alpha to be valid.
    const auto stripe = [&] (const KeyVisual& key)
    {
        if (std::max (key.level, key.resonance) <= 0.03f)
            return;
        g.setColour (key.level >= key.resonance ? struck.withAlpha (0.3f + 0.7f * key.level)
                                                : resonating.withAlpha (0.3f + 0.7f * key.resonance));
        g.fillRect (nonNegative (key.bounds.getX() + 0.5f, kb.getY() - 4.0f, key.bounds.getWidth() - 1.0f, 3.0f));
    };

    // White keys go first in a pass of their own, because the black keys overlap them and must end
    // up on top.
    for (const auto& key : keys)
    {
        if (key.black)
            continue;
        stripe (key);
        const bool held = key.keyDown > 0.0f;
        const float s = held ? 2.5f : 0.0f;
        // A held key loses height at the top while its bottom edge stays put; together with the
        // thinner front lip this reads as the key going down.
        const auto K = nonNegative (key.bounds.getX() + 0.6f, key.bounds.getY() + s, key.bounds.getWidth() - 1.2f,
                                    key.bounds.getHeight() - s);
        // Even a light press is visible at once, since the tint starts at 0.35. A `keyDown` of 0.5
        // gives 0.625, and a full press stops at 0.9 so that some ivory remains.
        const auto C = held ? ivory.interpolatedWith (pressedKey, 0.35f + 0.55f * key.keyDown) : ivory;
        g.setGradientFill ({ C.darker (held ? 0.18f : 0.06f),
                             { 0.0f, K.getY() },
                             C,
                             { 0.0f, K.getY() + 0.45f * K.getHeight() },
                             false });
        g.fillRoundedRectangle (K, 1.6f);
        const float lip = held ? 2.0f : 4.5f;
        g.setColour (C.darker (0.28f));
        g.fillRoundedRectangle ({ K.getX(), K.getBottom() - lip, K.getWidth(), lip }, 1.4f);
        line (g, { K.getX() + 0.8f, K.getY() + 1.0f }, { K.getX() + 0.8f, K.getBottom() - lip }, 0.7f,
              juce::Colours::white.withAlpha (held ? 0.15f : 0.5f));
    }
    for (const auto& key : keys)
    {
        if (!key.black)
            continue;
        stripe (key);
        const bool held = key.keyDown > 0.0f;
        const float x = key.bounds.getX() + 0.4f, y = key.bounds.getY(),
                    w = std::max (key.bounds.getWidth() - 0.8f, 0.0f);
        // Unlike a white key, a held black key keeps its top and is shortened at the front.
        const float h = held ? std::max (key.bounds.getHeight() - 2.0f, 0.0f) : key.bounds.getHeight();
        g.setColour (juce::Colours::black.withAlpha (held ? 0.2f : 0.38f));
        g.fillRoundedRectangle ({ x + 1.6f, y + 1.8f, w, h }, 1.6f);
        const auto C = held ? ebony.interpolatedWith (pressedKey, 0.4f + 0.5f * key.keyDown) : ebony;
        g.setGradientFill ({ C.brighter (0.3f), { x, y }, C, { x + w, y + h }, false });
        g.fillRoundedRectangle ({ x, y, w, h }, 1.6f);
        const auto gloss = nonNegative (x + 1.4f, y + 1.0f, w - 2.8f, h - 6.0f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (held ? 0.05f : 0.16f),
                             { 0.0f, gloss.getY() },
                             juce::Colours::transparentWhite,
                             { 0.0f, gloss.getBottom() },
                             false });
        g.fillRoundedRectangle (gloss, 1.2f);
    }

    const auto p = pedalArea;
    // Una corda and sostenuto are either up or down, while sustain is continuous and can show a
    // partly pressed pedal.
    const float values[] { unaCordaShown ? 1.0f : 0.0f, sostenutoShown ? 1.0f : 0.0f, sustainShown };
    for (int i = 0; i < 3; ++i)
    {
        const float v = values[i];
        // Pedal centres are 32 pixels apart around the middle of the area; the 12 is half a
        // pedal's width. In an area 200 wide the pedals start at 56, 88 and 120 from its left
        // edge.
        const float x = p.getX() + p.getWidth() / 2.0f + (float)(i - 1) * 32.0f - 12.0f;
        const float base = p.getY() + p.getHeight() / 2.0f - 3.0f;
        // The pedal sinks by up to 2 pixels while its shadow stays at `base`, which closes the gap
        // between them.
        const float y = base + 2.0f * v;
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle ({ x + 1.0f, base + 2.5f, 24.0f, 8.0f }, 4.0f);
        const auto C = bronze.darker (0.25f).interpolatedWith (bronzeLight, v);
        g.setGradientFill ({ C.brighter (0.3f), { 0.0f, y }, C.darker (0.3f), { 0.0f, y + 8.0f }, false });
        g.fillRoundedRectangle ({ x, y, 24.0f, 8.0f }, 4.0f);
    }
}

// Draws the floor shadow, the mounting bar and two capsules around `microphoneCentre()`, then the
// label above them.
void InstrumentView::paintMicrophone (juce::Graphics& g) const
{
    juce::Graphics::ScopedSaveState state (g);
    const auto m = microphoneCentre();
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (m.x - 14.0f, m.y + 8.0f, 34.0f, 10.0f);
    g.setColour (juce::Colour (0xFF3B3D44));
    g.fillRoundedRectangle ({ m.x - 15.0f, m.y + 4.5f, 30.0f, 3.0f }, 1.5f);
    // The sign places a capsule 8 pixels right or left of the centre and also sets the direction
    // of its tilt.
    for (const float s : { 1.0f, -1.0f })
    {
        const float left = m.x + 8.0f * s - 5.0f, top = m.y - 8.5f;
        juce::Path Q;
        Q.addRoundedRectangle (left, top, 10.0f, 17.0f, 5.0f);
        // The pair splays outwards about each capsule's foot.
        const auto rot = juce::AffineTransform::rotation (0.32f * s, left + 5.0f, top + 17.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The offset is applied after the rotation, so both shadows fall the same way although the
        // capsules lean in opposite directions.
        g.fillPath (Q, rot.translated (1.0f, 1.8f));
        g.setGradientFill ({ material::microphone.brighter (0.45f),
                             { left, top },
                             material::microphone.darker (0.5f),
                             { left + 10.0f, top + 17.0f },
                             false });
        g.fillPath (Q, rot);
        juce::Path grille;
        // Gives four lines, at 2.5, 4.1, 5.7 and 7.3 below the top, all above the ring at 10.
        for (float y = top + 2.5f; y < top + 8.5f; y += 1.6f)
        {
            grille.startNewSubPath (left + 1.5f, y);
            grille.lineTo (left + 8.5f, y);
        }
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.strokePath (grille, juce::PathStrokeType (0.6f), rot);
        juce::Path ring;
        ring.startNewSubPath (left + 0.5f, top + 10.0f);
        ring.lineTo (left + 9.5f, top + 10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.strokePath (ring, juce::PathStrokeType (1.0f), rot);
    }
    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (11.0f));
    g.drawText (juce::translate ("Microphone"), juce::Rectangle<float> { m.x - 45.0f, m.y - 27.0f, 90.0f, 14.0f },
                juce::Justification::centred, true);
}

// Draws the lid button with its icon and state text, then the legend for the glow colours.
void InstrumentView::paintHeader (juce::Graphics& g) const
{
    const auto L = lidButtonArea;
    const auto H = headerArea;
    // The right and bottom edges are excluded, so a button with no size is never hovered.
    const bool hover = hoverPoint.x >= L.getX() && hoverPoint.x < L.getRight() && hoverPoint.y >= L.getY() &&
                       hoverPoint.y < L.getBottom();
    g.setColour (hover ? theme::backgroundElevated.brighter (0.08f) : theme::backgroundElevated);
    g.fillRoundedRectangle (L, 4.0f);
    g.setColour (theme::borderStrong);
    // The outline here and the text below use fixed widths that assume a button 150 pixels wide; a
    // change to that width in the layout has to be made here too.
    g.drawRoundedRectangle (nonNegative (L.getX() + 0.5f, L.getY() + 0.5f, 149.0f, L.getHeight() - 1.0f), 4.0f, 1.0f);

    // Also indexes `states` below, so it must stay within 0 to 2.
    const int choice = lidState();
    const float s = std::max (L.getHeight() - 12.0f, 0.0f), x0 = L.getX() + 6.0f, y0 = L.getY() + 6.0f;
    // The icon is a base line with a second line hinged at its left end. With a button 28 high,
    // `s` is 16 and the free end sits 3 above the base when closed, 8 when half open and 16 when
    // open.
    const float yEnd = choice < 1 ? y0 + s - 3.0f : (choice == 1 ? y0 + s / 2.0f : y0);
    juce::Path icon;
    icon.startNewSubPath (x0, y0 + s);
    icon.lineTo (x0 + s, y0 + s);
    icon.startNewSubPath (x0, y0 + s);
    icon.lineTo (x0 + s, yEnd);
    g.setColour (lidOpen ? theme::accent : theme::textPrimary);
    g.strokePath (icon, roundStroke (1.8f));

    static const char* states[] { "Lid closed", "Lid half open", "Lid open" };
    g.setColour (theme::textPrimary);
    g.setFont (juce::Font (12.0f));
    g.drawText (juce::translate (states[choice]),
                nonNegative (L.getX() + L.getHeight(), L.getY(), 150.0f - L.getHeight(), L.getHeight()),
                juce::Justification::centredLeft, true);

    if (openness <= 0.5f)
        return;
    // Maps the upper half of the openness range to alpha 0 to 1, so the legend is only a faint 0.1
    // at the half-open setting of 0.55 and full when open.
    const float a = 2.0f * (openness - 0.5f);
    const juce::Font font (11.0f);
    g.setFont (font);
    const std::pair<const char*, juce::Colour> entries[] { { "frame ringing", bronzeLight },
                                                           { "soundboard moving", boardGlow },
                                                           { "resonating", resonating },
                                                           { "struck", struck } };
    // Entries are placed from the right edge leftwards, so on screen they read in the reverse of
    // the array's order.
    float right = H.getRight();
    for (const auto& [text, colour] : entries)
    {
        const auto label = juce::translate (text);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, label, 0.0f, 0.0f);
        // Measured on the translated text, so the spacing suits any language. The extra 22 holds
        // 14 for the dot and its gap and 8 to spare, which helps keep the label from being cut
        // short.
        const float width = glyphs.getBoundingBox (0, -1, true).getWidth() + 22.0f;
        const float x = right - width;
        g.setColour (colour.withAlpha (a));
        g.fillEllipse (x + 2.0f, H.getY() + H.getHeight() / 2.0f - 4.0f, 8.0f, 8.0f);
        g.setColour (theme::textSecondary.withAlpha (a));
        g.drawText (label, nonNegative (x + 14.0f, H.getY(), width - 14.0f, H.getHeight()),
                    juce::Justification::centredLeft, true);
        // Leaves a gap of 6 before the next entry. A label 60 wide ending at 800 takes 82, so it
        // starts at 718 and the next one ends at 712.
        right = x - 6.0f;
    }
}
} // namespace nq::piano::ui
