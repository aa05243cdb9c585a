/*
 * Keeps one ClipView per clip of a track, places the views on a time axis, and paints what lies
 * behind, below and over them. A refresh reads clips and bake state from the track service, while
 * positions come from the mapping in the current settings, so new clips, settings or size all end
 * in the same layout pass. Grid, recording span, take rows and pencil band are painted before the
 * child views; the bake veil is painted after them.
 */
#include "nq/ui/lanes/TrackLane.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

TrackLane::TrackLane (services::TrackService& tracksToUse, services::ClipService& clipsToUse,
                      services::MidiClipService& midiClipsToUse, services::TimelineService& timelineToUse,
                      services::WaveformService& waveformsToUse, te::AudioTrack& trackToShow, juce::Colour colour)
    : tracks (tracksToUse), clips (clipsToUse), midiClips (midiClipsToUse), timeline (timelineToUse),
      waveforms (waveformsToUse), track (trackToShow), trackColour (colour)
{
    // Bounds set here are provisional: the settings are still the defaults and the component has
    // no size. setSettings and resized run the layout again.
    refresh();
}

TrackLane::~TrackLane()
{
    // The SafePointer turns null once the box has been deleted, so a panel closed earlier is
    // skipped.
    if (stretchCallOut != nullptr)
    {
        // Deleted a moment later; hidden now, so that nothing reaches the panel meanwhile.
        stretchCallOut->setVisible (false);
        stretchCallOut->dismiss();
    }
}

void TrackLane::refresh()
{
    // The drag state holds a raw ClipView pointer, and the view it points to may be destroyed at
    // the end of this call.
    drag.reset();

    std::vector<std::unique_ptr<ClipView>> views;
    for (auto& clipInfo : tracks.getClips (track))
    {
        // Views already moved into the new list leave null entries behind, hence the null test
        // before the id is read. Matching by id keeps the component of a surviving clip.
        auto existing =
            std::find_if (clipViews.begin(), clipViews.end(),
                          [&] (const auto& view) { return view != nullptr && view->getClipInfo().id == clipInfo.id; });

        if (existing != clipViews.end())
        {
            (*existing)->setClipInfo (clipInfo);
            views.push_back (std::move (*existing));
        }
        else
        {
            // A new view is not told here whether its clip is selected; that reaches it with the
            // next setSelectedClips.
            auto view = std::make_unique<ClipView> (waveforms, clipInfo, trackColour);
            addAndMakeVisible (*view);
            views.push_back (std::move (view));
        }
    }

    // Being baked into a group takes precedence over the plain baked flag. The empty text means
    // not baked, and paintOverChildren tests for that.
    const auto info = tracks.getTrackInfo (track);
    if (info.bakedInto.isNotEmpty())
        bakeText = plugins::i18n::format (TRANS ("Baked into group \"{group}\""), { { "group", info.bakedInto } });
    else if (info.baked)
        bakeText = TRANS ("Baked: unbake to edit");
    else
        bakeText = {};

    // Must come before the layout, which dereferences every entry of clipViews: until the swap
    // that list still contains the nulls left by the moves.
    std::swap (clipViews, views);
    layoutClips();
    repaint();
    // What is left in `views` shows clips that are gone; its destruction removes them.
}

void TrackLane::setSettings (const LaneSettings& newSettings)
{
    settings = newSettings;
    layoutClips();
    repaint();
}

void TrackLane::setSelectedClips (const std::set<juce::String>& clipIds)
{
    // Counts every id passed in, including those of clips on other lanes.
    selectedClipCount = clipIds.size();
    for (auto& view : clipViews)
        view->setSelected (clipIds.count (view->getClipInfo().id) > 0);
}

void TrackLane::setRecordingPreview (std::optional<std::pair<double, double>> span)
{
    if (span == recordingSpan)
        return;

    recordingSpan = span;
    repaint();
}

int TrackLane::getExtraHeight() const
{
    // The maximum, not the sum, because the take rows of all clips start at the same top edge.
    // Clips with 3 and 2 open takes need 3 * 18 + 4 = 58 pixels.
    int extra = 0;
    for (const auto& view : clipViews)
        if (const auto& info = view->getClipInfo(); info.showingTakes && info.numTakes > 1)
            extra = std::max (extra, info.numTakes * 18 + 4);
    return extra;
}

int TrackLane::clipAreaHeight() const { return getHeight() - getExtraHeight(); }

void TrackLane::resized() { layoutClips(); }

void TrackLane::layoutClips()
{
    for (auto& view : clipViews)
        placeView (*view, view->getClipInfo().start, view->getClipInfo().length);
}

void TrackLane::placeView (ClipView& view, double start, double length)
{
    const int x = settings.mapping.secondsToX (start);
    // The width is the difference of two mapped positions, so a clip ending where another starts
    // shares its pixel edge with it. At least 2 pixels keep a very short clip visible.
    const int width = std::max (2, settings.mapping.secondsToX (start + length) - x);
    view.setBounds (x, 4, width, clipAreaHeight() - 8);
}

ClipView* TrackLane::findClipAt (int x) const
{
    // Searched from the back, so where clips overlap the later one in the list wins. The right
    // edge is exclusive: x at the border of two adjoining clips finds the second.
    for (auto it = clipViews.rbegin(); it != clipViews.rend(); ++it)
        if (x >= (*it)->getX() && x < (*it)->getRight())
            return it->get();
    return nullptr;
}

ClipView* TrackLane::findView (const juce::String& clipId) const
{
    for (const auto& view : clipViews)
        if (view->getClipInfo().id == clipId)
            return view.get();
    return nullptr;
}

double TrackLane::timeAt (int x) const { return settings.mapping.xToSeconds ((double)x); }

double TrackLane::snapped (double seconds) const
{
    return settings.snapEnabled ? timeline.snapSeconds (seconds, settings.grid) : seconds;
}

double TrackLane::cellStart (double seconds) const
{
    return settings.snapEnabled ? timeline.cellStartSeconds (seconds, settings.grid) : seconds;
}

bool TrackLane::acceptsMidiClips() const
{
    const auto kind = tracks.getTrackInfo (track).kind;
    return kind == services::TrackKind::instrument || kind == services::TrackKind::externalMidi;
}

void TrackLane::createMidiClip (double start, double end)
{
    auto length = end - start;
    // Written as a negation so that a NaN length also falls back to one bar, as do zero and
    // backward spans.
    if (!(length > 0.01))
        length = timeline.barLengthSeconds (start);

    reportFailure (midiClips.createEmptyClip (track, start, length));
}

void TrackLane::createMidiClipAt (int x)
{
    if (!acceptsMidiClips())
        return;

    // Clamped first, so a position before zero starts from the cell at 0. Equal start and end give
    // length 0, which createMidiClip turns into one bar.
    const auto t = cellStart (std::max (0.0, timeAt (x)));
    createMidiClip (t, t);
}

void TrackLane::reportError (const core::Error& error)
{
    const auto message = juce::String::fromUTF8 (error.message.c_str());
    // Cancelled jobs are logged too; only the message to the user is held back.
    juce::Logger::writeToLog ("Clip-Aktion fehlgeschlagen: " + message);

    // The services' refusals are instructions for the user; a cancelled job needs none.
    if (error.code != core::ErrorCode::cancelled && onMessage)
        onMessage (message);
}

//==============================================================================
void TrackLane::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto& mapping = settings.mapping;
    g.fillAll (theme::backgroundInput);

    const auto pps = mapping.pixelsPerSecond;
    // The last argument is 5 pixels expressed in seconds: at 100 pixels per second it is 0.05.
    for (const auto& line :
         timeline.getGridLines (mapping.startSeconds, mapping.startSeconds + w / pps, settings.grid, 5.0 / pps))
    {
        g.setColour (line.isBar ? theme::gridBar : theme::gridBeat);
        g.drawVerticalLine (mapping.secondsToX (line.seconds), 0.0f, (float)h);
    }

    if (recordingSpan)
    {
        const int x1 = mapping.secondsToX (recordingSpan->first);
        const int x2 = mapping.secondsToX (recordingSpan->second);
        g.setColour (theme::record.withAlpha (0.35f));
        g.fillRoundedRectangle ((float)x1, 4.0f, (float)std::max (2, x2 - x1), (float)(h - 8), 6.0f);
        g.setColour (theme::record);
        g.setFont (11.0f);
        g.drawText (TRANS ("Recording..."), x1 + 4, 4, 120, 16, juce::Justification::centredLeft, true);
    }

    paintTakeLanes (g);

    if (pencil)
    {
        // The pencil may be dragged leftwards, leaving end before start, so the two are ordered
        // for drawing only.
        const int x1 = mapping.secondsToX (std::min (pencil->start, pencil->end));
        const int x2 = mapping.secondsToX (std::max (pencil->start, pencil->end));
        const juce::Rectangle<float> band ((float)x1, 4.0f, (float)std::max (4, x2 - x1),
                                           (float)(clipAreaHeight() - 8));
        g.setColour (trackColour.withAlpha (0.45f));
        g.fillRoundedRectangle (band, 6.0f);
        g.setColour (theme::textPrimary);
        g.drawRoundedRectangle (band, 6.0f, 1.0f);
    }

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
}

void TrackLane::paintTakeLanes (juce::Graphics& g)
{
    const int top = clipAreaHeight();
    g.setFont (10.0f);

    for (const auto& view : clipViews)
    {
        const auto& info = view->getClipInfo();
        if (!info.showingTakes || info.numTakes <= 1)
            continue;

        for (int j = 0; j < info.numTakes; ++j)
        {
            // Rows repeat every 18 pixels but are 17 high, leaving a one-pixel gap. Take index 2
            // starts at top + 36.
            const juce::Rectangle<int> row (view->getX(), top + 18 * j, view->getWidth(), 17);
            const bool current = j == info.currentTake;
            g.setColour (current ? trackColour.withAlpha (0.35f) : theme::backgroundPanel);
            g.fillRect (row);

            if (comping && comping->clipId == info.id && comping->take == j)
            {
                const int x1 = settings.mapping.secondsToX (comping->start);
                const int x2 = settings.mapping.secondsToX (comping->end);
                g.setColour (theme::accent.withAlpha (0.6f));
                g.fillRect (std::min (x1, x2), row.getY(), std::max (2, std::abs (x2 - x1)), row.getHeight());
            }

            // There may be fewer names than takes; the rest are numbered from 1, so index 2
            // without a name reads as take 3.
            const auto label =
                j < info.takeNames.size() ? info.takeNames[j] : plugins::i18n::numbered ("Take {number}", j + 1);
            g.setColour (current ? theme::textPrimary : theme::textSecondary);
            g.drawText (label, view->getX() + 4, row.getY(), std::max (20, view->getWidth() - 4), 17,
                        juce::Justification::centredLeft, true);
        }
    }
}

void TrackLane::paintOverChildren (juce::Graphics& g)
{
    if (bakeText.isEmpty())
        return;

    // The veil stops where the take rows begin, so they stay undimmed. The clamp covers a lane
    // lower than its take rows, where the clip area would be negative.
    const int area = std::max (0, clipAreaHeight());
    g.setColour (theme::backgroundBase.withAlpha (0.45f));
    g.fillRect (0, 0, getWidth(), area);
    g.setColour (theme::accent);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (bakeText, 8, 4, std::max (0, getWidth() - 16), std::max (0, area - 8), juce::Justification::bottomLeft,
                true);
}
} // namespace nq::ui
