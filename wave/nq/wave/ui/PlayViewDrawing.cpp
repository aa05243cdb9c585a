/*
 * Paints the play view's fixed surface, its three meters and the handles from which modulation
 * sources are dragged. The panels, titles and labels are rendered once into an image by
 * paintBackdrop; paint then only copies that image and draws the meters on top, as their levels
 * keep changing. The image depends on the view's size and layout, so paintBackdrop has to run
 * again after either changes. The well, font and level helpers are also used by the graph
 * displays, which keeps both looking and counting alike.
 */
#include "nq/wave/ui/PlayView.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::wave::ui
{
namespace
{
namespace theme = plugins::ui::theme;

const juce::Colour plateTop { 0xff1e2024 };
const juce::Colour plateBottom { 0xff131417 };
const juce::Colour moduleTop { 0xff2c2e34 };
const juce::Colour moduleBottom { 0xff202226 };
const juce::Colour wellTop { 0xff090b0d };

// A lit segment gets a faint halo 1.5 pixels larger beneath its body. An unlit one keeps a dull
// tint, so the full scale stays visible at silence.
void drawSegment (juce::Graphics& g, juce::Rectangle<float> s, juce::Colour c, bool lit)
{
    if (lit)
    {
        g.setColour (c.withAlpha (0.25f));
        g.fillRoundedRectangle (s.expanded (1.5f), 1.5f);
        g.setColour (c);
        g.fillRoundedRectangle (s, 1.0f);
    }
    else
    {
        g.setColour (c.withMultipliedSaturation (0.5f).withAlpha (0.13f));
        g.fillRoundedRectangle (s, 1.0f);
    }
}

// Segments count from 1 at the bottom. With the bottom at 200 and a pitch of 10, segment 1 starts
// at 191 and is 8.5 high, which leaves a gap of 1.5 to its neighbour.
juce::Rectangle<float> segment (juce::Rectangle<int> b, float x, float w, int k, float pitch)
{
    return { x, static_cast<float> (b.getY() + b.getHeight()) - static_cast<float> (k) * pitch + 1.0f, w,
             pitch - 1.5f };
}

} // namespace

// Maps a linear peak to 0 to 1 over the top 48 dB. A peak of 1.0 gives 1, 0.5 is about -6 dB and
// gives 0.875, and 0.001 is -60 dB and gives 0. Zero and negative peaks return early because they
// have no logarithm, and a peak that is not a number also ends up as 0.
float outputLevel (float peak)
{
    if (peak <= 0.0f)
        return 0.0f;
    const float db = 20.0f * std::log10 (peak);
    const float level = (db + 48.0f) / 48.0f;
    return db > -100.0f && level >= 0.0f ? std::min (level, 1.0f) : 0.0f;
}

juce::Font smallFont (float height) { return plugins::ui::makeFont (height, juce::Font::bold); }

void drawWell (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    g.setGradientFill (juce::ColourGradient (wellTop, r.getX(), r.getY(), wellBottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, radius);
    {
        // Shadow and sheen have square or pointed corners, so they are clipped to the rounded
        // shape. The clip is dropped again before the outline and the edge line, which lies
        // outside it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (r, radius);
        g.reduceClipRegion (clip);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), r.getX(), r.getY(),
                                                 juce::Colours::transparentBlack, r.getX(), r.getY() + 7.0f, false));
        g.fillRect (r.withHeight (std::min (7.0f, r.getHeight())));
        juce::Path sheen;
        sheen.addTriangle (r.getX(), r.getY(), r.getX() + 0.62f * r.getWidth(), r.getY(), r.getX(), r.getBottom());
        g.setColour (juce::Colours::white.withAlpha (0.018f));
        g.fillPath (sheen);
    }
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // Moving in by half a pixel centres the one-pixel stroke within a pixel row, so it stays
    // crisp.
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // This line falls just below the rectangle, so a caller filling its whole component must pass
    // a height one pixel smaller to keep it visible.
    g.drawHorizontalLine (juce::roundToInt (r.getBottom()), r.getX() + radius, r.getRight() - radius);
}

void PlayView::paintBackdrop()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Twice the view's size keeps text and edges sharp on high-density screens. The scale set
    // below lets the rest of the method work in view coordinates.
    backdrop = juce::Image (juce::Image::ARGB, getWidth() * 2, getHeight() * 2, true);
    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setGradientFill (juce::ColourGradient (plateTop, 0.0f, 0.0f, plateBottom, 0.0f, h, false));
    g.fillAll();

    // The fixed seed gives the same faint line texture on each rebuild, so the surface does not
    // flicker while the view is resized.
    juce::Random random (7);
    for (int row = 0; static_cast<float> (row) + 0.5f < h; ++row)
    {
        g.setColour (juce::Colours::white.withAlpha (0.004f + 0.014f * random.nextFloat()));
        g.drawHorizontalLine (row, 0.0f, w);
    }

    for (const auto& panel : layout.panels)
    {
        const auto b = panel.bounds.toFloat();
        // Three translucent layers, largest first, add up to a soft shadow that is darkest near
        // the panel. The offset pushes it downwards: the largest reaches 1.8 pixels out at the
        // sides and 4.8 below the panel.
        for (int n = 3; n >= 1; --n)
        {
            const float f = static_cast<float> (n);
            g.setColour (juce::Colours::black.withAlpha (0.13f));
            g.fillRoundedRectangle (b.getX() - 0.6f * f, b.getY() + 0.4f * f, b.getWidth() + 1.2f * f,
                                    b.getHeight() + 1.2f * f, 6.0f);
        }
        g.setGradientFill (juce::ColourGradient (moduleTop, 0.0f, b.getY(), moduleBottom, 0.0f, b.getBottom(), false));
        g.fillRoundedRectangle (b, 5.0f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, b.getWidth() - 1.0f, b.getHeight() - 1.0f, 5.0f,
                                1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawHorizontalLine (panel.bounds.getY() + 1, b.getX() + 5.0f, b.getRight() - 5.0f);
        if (panel.accent)
        {
            g.setColour (waveAccent.withAlpha (0.55f));
            g.drawRoundedRectangle (b, 5.0f, 1.0f);
            g.setGradientFill (juce::ColourGradient (waveAccent.withAlpha (0.10f), 0.0f, b.getY(),
                                                     juce::Colours::transparentBlack, 0.0f, b.getY() + 40.0f, false));
            g.fillRoundedRectangle (b.withHeight (40.0f), 5.0f);
        }
        const auto dot = panel.accent ? waveAccent : theme::textSecondary;
        g.setColour (dot.withAlpha (0.25f));
        g.fillEllipse (b.getX() + 7.0f, b.getY() + 6.5f, 9.0f, 9.0f);
        g.setColour (dot);
        g.fillEllipse (b.getX() + 9.0f, b.getY() + 8.5f, 5.0f, 5.0f);

        // Reserves 9 pixels on each side and up to 11 for the dot. A panel 100 wide puts the title
        // at 20 with a width of 71; a very narrow one ends with a width of zero, never a negative
        // one.
        const int a = std::min (std::max (panel.bounds.getWidth() - 18, 0), 11);
        const int titleWidth = std::max (panel.bounds.getWidth() - 18, 0) - a;
        g.setFont (smallFont (11.0f).withExtraKerningFactor (0.08f));
        g.setColour (panel.accent ? waveAccent.brighter (0.2f) : theme::textPrimary);
        g.drawText (panel.title, panel.bounds.getX() + 9 + a, panel.bounds.getY(), titleWidth, 22,
                    juce::Justification::centredLeft, true);
    }

    for (const auto& label : layout.labels)
    {
        g.setFont (smallFont (9.0f));
        g.setColour (theme::textSecondary);
        g.drawText (label.text, label.bounds, juce::Justification::centredLeft, true);
    }
    // The new image is only shown once the view paints again.
    repaint();
}

void PlayView::paint (juce::Graphics& g)
{
    // Until paintBackdrop has run with a usable size there is no image, and a plain fill takes its
    // place.
    if (backdrop.isValid())
        g.drawImage (backdrop, getLocalBounds().toFloat());
    else
        g.fillAll (plateBottom);
    paintMeters (g);
}

void PlayView::paintMeters (juce::Graphics& g)
{
    // Power stage load: lit only for the saturating stages.
    {
        const auto b = powerMeterBounds;
        drawWell (g, b.expanded (3).toFloat(), 3.0f);
        // Mode 0 forces the level to zero, and as the lowest segment needs 0.05, none lights up.
        const float level = powerModeShown > 0 ? juce::jlimit (0.0f, 1.0f, stageLoad) : 0.0f;
        const float q = static_cast<float> (b.getHeight()) / 10.0f;
        for (int k = 1; k <= 10; ++k)
        {
            // The middle of the segment decides: at a level of 0.34 the segments at 0.05, 0.15 and
            // 0.25 are lit and the one at 0.35 is not.
            const float t = (static_cast<float> (k) - 0.5f) / 10.0f;
            const auto c = t > 0.85f ? theme::meterClip : t > 0.5f ? theme::meterMid : theme::meterLow;
            drawSegment (g, segment (b, static_cast<float> (b.getX()), static_cast<float> (b.getWidth()), k, q), c,
                         t <= level);
        }
    }
    // Dizo: the amount as text above its boost.
    {
        const auto b = massMeterBounds;
        drawWell (g, b.expanded (3).toFloat(), 3.0f);
        g.setFont (smallFont (10.0f));
        g.setColour (waveAccent);
        g.drawText (juce::String (juce::roundToInt (massSlider.getValue() * 100.0)), b.withHeight (14),
                    juce::Justification::centred, false);
        // The number takes the top 14 pixels and 2 more separate it from the bar. In a very low
        // meter nothing remains, and the check below skips the segments.
        const float area = static_cast<float> (b.getHeight() - 16);
        if (area > 0.0f)
        {
            const float q = area / 8.0f;
            const float level = juce::jlimit (0.0f, 1.0f, dizoBoost / 18.0f);
            for (int k = 1; k <= 8; ++k)
            {
                const float t = (static_cast<float> (k) - 0.5f) / 8.0f;
                drawSegment (g, segment (b, static_cast<float> (b.getX()), static_cast<float> (b.getWidth()), k, q),
                             waveAccent.interpolatedWith (juce::Colours::white, t / 2.0f), level >= t);
            }
        }
    }
    // Output: a bar per channel, -48 dBFS at the bottom.
    {
        const auto b = outputMeterBounds;
        drawWell (g, b.expanded (3).toFloat(), 3.0f);
        // Two bars with 4 pixels between them, centred as a pair. In a meter 40 wide each is 12
        // wide, and they start at 6 and 22, leaving 6 free on both sides.
        const float barWidth = std::min (static_cast<float> (b.getWidth() - 4) / 2.0f, 12.0f);
        const float left = static_cast<float> (b.getX()) + static_cast<float> (b.getWidth()) / 2.0f - barWidth - 2.0f;
        const float q = static_cast<float> (b.getHeight()) / 14.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            const float level = outputLevel (outputPeak[static_cast<size_t> (channel)]);
            const float x = left + static_cast<float> (channel) * (barWidth + 4.0f);
            for (int k = 1; k <= 14; ++k)
            {
                const float t = (static_cast<float> (k) - 0.5f) / 14.0f;
                // Of the 14 segments only the top one, at 0.964, passes 0.96; it lights from about
                // -1.7 dBFS. The two below it use the middle colour.
                const auto c = t > 0.96f ? theme::meterClip : t > 0.8f ? theme::meterMid : theme::meterLow;
                drawSegment (g, segment (b, x, barWidth, k, q), c, t <= level);
            }
        }
    }
}

PlayView::SourceHandle::SourceHandle (engine::ModSource s, const juce::String& text) : source (s), label (text)
{
    const auto name = WaveProcessor::sourceName (source);
    // The whole sentence is translated with the name as a placeholder, so a translation can put
    // the name where its grammar needs it.
    setTooltip (
        plugins::i18n::format (juce::translate ("{source}: drag onto a knob to modulate it"), { { "source", name } }));
    setTitle (name);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void PlayView::SourceHandle::setSelected (bool isNowSelected)
{
    selected = isNowSelected;
    repaint();
}

void PlayView::SourceHandle::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto c = sourceColour (source);
    const auto body = b.reduced (0.5f);
    // The hover shade is looked up while painting, which is why mouseEnter and mouseExit have to
    // request a repaint.
    g.setColour (selected ? c.withAlpha (0.22f)
                          : (isMouseOver() ? theme::backgroundElevated.brighter (0.08f) : theme::backgroundElevated));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (selected ? c : theme::borderStrong);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    // Size of the coloured grip at the left, at most 22 and never larger than the handle. The
    // label starts to its right.
    const float t = std::min ({ b.getHeight(), b.getWidth(), 22.0f });
    g.setColour (c.withAlpha (0.9f));
    g.fillRoundedRectangle (b.getX() + 3.0f, b.getY() + 3.0f, t - 6.0f, b.getHeight() - 6.0f, 3.0f);

    const juce::Point<float> centre { b.getX() + t / 2.0f, b.getY() + b.getHeight() / 2.0f };
    const float s = std::min (b.getHeight(), t) - 10.0f;
    juce::Path arrows;
    const juce::Point<float> directions[] { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f } };
    // Draws a four-way move symbol, one arrow per direction. For the right arrow with s = 12 the
    // tip is 6 from the centre, and the head's corners lie 2.64 back and 2.64 to either side.
    for (const auto d : directions)
    {
        const auto tip = centre + d * (s / 2.0f);
        const auto back = tip - d * (s * 0.22f);
        const juce::Point<float> side { -d.y * s * 0.22f, d.x * s * 0.22f };
        arrows.startNewSubPath (centre);
        arrows.lineTo (tip);
        arrows.startNewSubPath (back + side);
        arrows.lineTo (tip);
        arrows.lineTo (back - side);
    }
    g.setColour (theme::backgroundBase);
    g.strokePath (arrows, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (plugins::ui::makeFont (11.0f, selected ? juce::Font::bold : juce::Font::plain));
    g.setColour (selected ? theme::textPrimary : theme::textSecondary.brighter (0.3f));
    g.drawText (
        label,
        juce::Rectangle<float> (b.getX() + t + 3.0f, b.getY(), std::max (b.getWidth() - t - 6.0f, 0.0f), b.getHeight()),
        juce::Justification::centredLeft, true);
}

void PlayView::SourceHandle::mouseEnter (const juce::MouseEvent&) { repaint(); }

void PlayView::SourceHandle::mouseExit (const juce::MouseEvent&) { repaint(); }

void PlayView::SourceHandle::mouseDrag (const juce::MouseEvent& event)
{
    // Movement up to 4 pixels still counts as a click; mouseUp uses the same limit, so the two
    // must be changed together.
    if (event.getDistanceFromDragStart() <= 4)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Drag events keep arriving during the gesture, so a drag is started only if none is running.
    // Without a drag container among the parents nothing happens.
    if (container != nullptr && !container->isDragAndDropActive())
        container->startDragging (sourceDescription (source), this);
}

void PlayView::SourceHandle::mouseUp (const juce::MouseEvent& event)
{
    if (event.getDistanceFromDragStart() <= 4 && onClick)
        onClick();
}
} // namespace nq::wave::ui
