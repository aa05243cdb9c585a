/*
 * Draws one clip from its own copy of the clip's info: a rounded box, a label strip, and below it
 * either the notes or the waveform with fades and gain. setClipInfo replaces the copy, while the
 * preview setters change only a few of its fields, which lasts until the next setClipInfo.
 * Painting and the fade handles share that copy and xForSeconds, so handles and fade veils line
 * up. The thumbnail exists for audio clips only and is made again only when the source changes.
 */
#include "nq/ui/lanes/ClipView.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/WaveformService.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using plugins::i18n::format;

ClipView::ClipView (services::WaveformService& waveformsToUse, services::ClipInfo clipInfo, juce::Colour colour)
    : waveforms (waveformsToUse), info (std::move (clipInfo)), trackColour (colour)
{
    // Every press belongs to the lane underneath.
    setInterceptsMouseClicks (false, false);

    if (!info.isMidi)
        thumbnail = waveforms.createThumbnail (info.file, *this);
}

ClipView::~ClipView() = default;

void ClipView::setClipInfo (services::ClipInfo newInfo)
{
    // Must be compared before info is overwritten. Two MIDI clips count as the same source
    // whatever their file, since no thumbnail hangs on it.
    const bool sameSource = newInfo.isMidi == info.isMidi && (newInfo.isMidi || newInfo.file == info.file);
    info = std::move (newInfo);

    if (!sameSource)
    {
        // Clears the old thumbnail first, so a view that turns from audio to MIDI ends up with
        // none.
        thumbnail.reset();
        if (!info.isMidi)
            thumbnail = waveforms.createThumbnail (info.file, *this);
    }

    repaint();
}

// Scales by view width over clip length: at 200 px for 4 s, 1 s lies at x = 50. A length that is
// zero, negative or NaN gives 0 instead of a division.
int ClipView::xForSeconds (double secondsFromStart) const
{
    if (!(info.length > 0.0))
        return 0;

    return (int)std::trunc ((double)getWidth() * secondsFromStart / info.length);
}

juce::Rectangle<int> ClipView::getFadeInHandle() const
{
    if (info.isMidi)
        return {};

    // An 8 px square centred on the end of the fade. Without a fade it sits at x = -4, half
    // outside the view.
    return { xForSeconds (info.fadeIn) - 4, 0, 8, 8 };
}

juce::Rectangle<int> ClipView::getFadeOutHandle() const
{
    if (info.isMidi)
        return {};

    // The fade-out is counted back from the clip's end: 1 s on a 4 s clip of 200 px is at 3 s, so
    // the handle is centred on x = 150.
    return { xForSeconds (info.length - info.fadeOut) - 4, 0, 8, 8 };
}

void ClipView::setPreviewFades (double fadeInSeconds, double fadeOutSeconds)
{
    info.fadeIn = fadeInSeconds;
    info.fadeOut = fadeOutSeconds;
    repaint();
}

// The three values belong together: notes are placed relative to the start and scaled by the
// length, and the waveform's span comes from offset and length. They are set before the one
// repaint.
void ClipView::setPreviewPosition (double startSeconds, double lengthSeconds, double offsetSeconds)
{
    info.start = startSeconds;
    info.length = lengthSeconds;
    info.offset = offsetSeconds;
    repaint();
}

void ClipView::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

juce::String ClipView::labelText() const
{
    // The middle dot is not ASCII, so the bytes are decoded as UTF-8 explicitly.
    const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");
    juce::String text;

    if (info.muted)
        text << TRANS ("[muted] ");

    // Takes count from 0 in the info and from 1 on screen: currentTake 0 of 3 shows as 1/3. A clip
    // with a single take shows only its name.
    if (info.numTakes > 1)
        text << format (juce::translate (juce::String::fromUTF8 ("{name} \xc2\xb7 Take {take}/{takes}")),
                        { { "name", info.name },
                          { "take", juce::String (info.currentTake + 1) },
                          { "takes", juce::String (info.numTakes) } });
    else
        text << info.name;

    // Tempo and length exclude each other. The length is the reciprocal of the speed, so a ratio
    // of 0.5 shows as 200 %; the test for a ratio above 0 guards that division, and the tolerance
    // hides mere rounding.
    if (info.autoTempo)
        text << separator
             << format (TRANS ("Tempo {bpm} BPM"), { { "bpm", juce::String (juce::roundToInt (info.bpm)) } });
    else if (std::abs (info.speedRatio - 1.0) > 0.001 && info.speedRatio > 0.0)
        text << separator
             << format (TRANS ("{percent} % length"),
                        { { "percent", juce::String (juce::roundToInt (100.0 / info.speedRatio)) } });

    // The plus sign is added by hand, while a negative number brings its own minus.
    if (std::abs (info.pitchChange) > 0.01f)
        text << separator
             << format (TRANS ("{value} st"),
                        { { "value", (info.pitchChange > 0.0f ? "+" : "") + juce::String (info.pitchChange, 1) } });

    return text;
}

void ClipView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto base = info.muted ? theme::textDisabled : trackColour;

    g.setColour (base.withAlpha (info.muted ? 0.35f : 0.7f));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)w, (float)h, 6.0f);

    g.setColour (base.darker (0.4f));
    g.fillRect (0, 0, w, 16);

    g.setColour (theme::textPrimary);
    g.setFont (11.0f);
    g.drawText (labelText(), 4, 0, std::max (0, w - 8), 16, juce::Justification::centredLeft, true);

    // Leaves out the label strip and a 1 px border: a height of 60 gives 42 px from y = 17. The
    // limits keep a very narrow or low view from getting a negative size.
    const juce::Rectangle<int> content (1, 17, std::max (0, w - 2), std::max (0, std::max (0, h - 16) - 2));

    if (info.isMidi)
        paintNotes (g, content.toFloat());
    else
        paintAudio (g, content);

    // The outline comes last, on top of the content. It is inset by half its thickness, so the
    // stroke is not cut off at the view's edge.
    if (selected)
    {
        g.setColour (theme::textPrimary);
        g.drawRoundedRectangle (1.0f, 1.0f, (float)std::max (0, w - 2), (float)std::max (0, h - 2), 6.0f, 2.0f);
    }
    else
    {
        g.setColour (trackColour.brighter (0.2f));
        g.drawRoundedRectangle (0.5f, 0.5f, (float)std::max (0, w - 1), (float)std::max (0, h - 1), 6.0f, 1.0f);
    }
}

void ClipView::paintNotes (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (info.notes.isEmpty() || !(info.length > 0.0))
        return;

    // Both start at the opposite end of the MIDI range, so the first note sets them both.
    int lowest = 127;
    int highest = 0;
    for (const auto& note : info.notes)
    {
        lowest = std::min (lowest, note.note);
        highest = std::max (highest, note.note);
    }

    // At least an octave of rows, so a clip on a single pitch does not fill the whole height with
    // one bar. Notes 60 to 64 in 42 px still get 12 rows of 3.5 px.
    const int rows = std::max (12, highest - lowest + 1);
    const float rowHeight = area.getHeight() / (float)rows;
    // 17 is the top of the content area set in paint(), as 1.0 below is its left edge; a change
    // there has to be made here too.
    const float bottom = 17.0f + area.getHeight();

    g.setColour (theme::textPrimary.withAlpha (0.85f));
    for (const auto& note : info.notes)
    {
        const auto x = 1.0 + (note.start - info.start) / info.length * area.getWidth();
        auto width = note.length / info.length * area.getWidth();
        // Short notes stay visible at 2 px; the negated test also replaces NaN.
        if (!(width > 2.0))
            width = 2.0;
        auto height = rowHeight - 1.0f;
        if (!(height > 1.0f))
            height = 1.0f;
        // The lowest note's row ends at the bottom edge: with the bottom at 59 and rows of 3.5 px,
        // note 60 starts at y = 55.5 and note 64 at 41.5.
        const auto y = bottom - (float)(note.note - lowest + 1) * rowHeight;
        g.fillRect ((float)x, y, (float)width, height);
    }
}

void ClipView::paintAudio (juce::Graphics& g, juce::Rectangle<int> area)
{
    const int w = getWidth();
    const int h = getHeight();

    // Does not return: the fades, handles and gain are still drawn over the notice.
    if (info.offline)
    {
        // Nothing to draw from: say why the clip is silent instead of leaving it empty.
        g.setColour (theme::backgroundBase.withAlpha (0.6f));
        g.fillRect (area);
        g.setColour (theme::record);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawFittedText (TRANS ("Offline: audio file missing"), area.reduced (4, 2), juce::Justification::centred, 2);
    }

    if (thumbnail != nullptr && thumbnail->getTotalLength() > 0.0)
    {
        g.setColour (theme::backgroundBase.withAlpha (0.85f));
        // The source runs at the clip's speed: a clip stretched to twice its length shows its
        // source once across its width, not the first half of a span twice as long.
        const auto speed = info.speedRatio > 0.0 ? info.speedRatio : 1.0;
        // The end is given in source time: 4 s on the timeline at speed 0.5 with an offset of 1 s
        // draws the source from 1 s to 3 s.
        thumbnail->drawChannels (g, area, info.offset, info.offset + info.length * speed, 1.0f);
    }

    g.setColour (theme::backgroundBase.withAlpha (0.45f));
    if (info.fadeIn > 0.0)
    {
        juce::Path veil;
        // Darkens the part above the rising fade line, over the view's full height including the
        // label strip.
        veil.addTriangle (0.0f, 0.0f, (float)xForSeconds (info.fadeIn), 0.0f, 0.0f, (float)h);
        g.fillPath (veil);
    }
    if (info.fadeOut > 0.0)
    {
        juce::Path veil;
        veil.addTriangle ((float)xForSeconds (info.length - info.fadeOut), 0.0f, (float)w, 0.0f, (float)w, (float)h);
        g.fillPath (veil);
    }

    // Drawn after the veils, so the handles are not dimmed by them.
    g.setColour (theme::textPrimary);
    g.fillRect (getFadeInHandle());
    g.fillRect (getFadeOutHandle());

    // Gains this close to zero would be rounded to 0.0 dB, so they are not shown.
    if (std::abs (info.gainDb) > 0.05f)
    {
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ((info.gainDb > 0.0f ? "+" : "") + juce::String (info.gainDb, 1) + " dB", 4, 0, std::max (0, w - 8),
                    16, juce::Justification::centredRight, false);
    }
}
} // namespace nq::ui
