/*
 * Shows one audio clip as a waveform and lets the user edit, warp or pitch-correct it. The clip is
 * kept as a copy found by track and clip id; refresh() fetches it again after a track change, a
 * mode switch or setClip(), then brings the thumbnail, controls and info text into line. Drawing
 * and mouse handling share the view, viewStart and viewLength in clip seconds, and convert through
 * getViewMapping(). Edit mode is handled here, while warp and pitch take part in painting and
 * mouse handling in their modes. A timer moves the playhead.
 */
#include "nq/ui/editors/SampleEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/editors/SampleEditorRow.h"
#include "nq/ui/editors/SampleEditorWaitCursor.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using plugins::i18n::format;

namespace
{
const juce::String separator ("  |  ");

juce::String seconds3 (double seconds) { return juce::String (seconds, 3) + " s"; }

// showGainMenu() uses the index plus 1 as the item id, so the order here is the order in the menu.
constexpr float gainMenuValues[] { 6.0f, 3.0f, 1.0f, -1.0f, -3.0f, -6.0f, -12.0f };
} // namespace

SampleEditor::SampleEditor (Services services)
    : clips (services.clips), tracks (services.tracks), waveforms (services.waveforms), audioEdit (services.audioEdit),
      timeline (services.timeline), transport (services.transport), preview (services.preview),
      silenceButton (Icon::silence, TRANS ("Silence: mute a section (or the whole clip)"), {}),
      amplifyButton (Icon::gain, TRANS ("Amplify or attenuate (selection in dB)"), {}),
      normalizeButton (Icon::normalize, TRANS ("Normalize: set the peak of the section to 0 dBFS"), {}),
      fadeInButton (Icon::fadeIn, TRANS ("Fade in over the section"), {}),
      fadeOutButton (Icon::fadeOut, TRANS ("Fade out over the section"), {}),
      reverseButton (Icon::reverse, TRANS ("Reverse the section"), {}),
      invertButton (Icon::invertPhase, TRANS ("Invert phase"), {}), editButtons { &silenceButton,   &amplifyButton,
                                                                                  &normalizeButton, &fadeInButton,
                                                                                  &fadeOutButton,   &reverseButton,
                                                                                  &invertButton },
      zoomInButton (Icon::plus, TRANS ("Zoom in (Ctrl+wheel)"), {}),
      zoomOutButton (Icon::minus, TRANS ("Zoom out (Ctrl+wheel)"), {}),
      zoomFitButton (Icon::zoomFit, TRANS ("Show the whole clip"), {}), modeButtons { &editModeButton, &warpModeButton,
                                                                                      &pitchModeButton },
      warp (*this, services.audioEdit, services.timeline), pitch (*this, services.audioEdit, services.preview),
      ruler (services.transport, services.timeline)
{
    buildControls();
    tracks.addListener (*this);
    refresh();
    updateControls();
    startTimerHz (30);
}

SampleEditor::~SampleEditor()
{
    // Both sources of callbacks are cut before the members they use are destroyed.
    stopTimer();
    tracks.removeListener (*this);
}

void SampleEditor::buildControls()
{
    using P = services::ClipService::AudioProcess;
    const std::pair<IconButton*, P> processes[] {
        { &silenceButton, P::silence }, { &normalizeButton, P::normalizeSection },
        { &fadeInButton, P::fadeIn },   { &fadeOutButton, P::fadeOut },
        { &reverseButton, P::reverse }, { &invertButton, P::invertPhase }
    };
    for (auto [button, process] : processes)
        button->onClick = [this, p = process] { apply (p, 0.0f); };
    amplifyButton.onClick = [this] { showGainMenu(); };
    // A factor below 1 shortens the visible span, which zooms in. The buttons keep the middle of
    // the view in place, unlike the wheel, which zooms about the pointer.
    zoomInButton.onClick = [this] { zoom (0.5, viewStart + 0.5 * viewLength); };
    zoomOutButton.onClick = [this] { zoom (2.0, viewStart + 0.5 * viewLength); };
    zoomFitButton.onClick = [this] { zoomToFit(); };
    for (auto* button : editButtons)
        addAndMakeVisible (*button);
    addAndMakeVisible (zoomInButton);
    addAndMakeVisible (zoomOutButton);
    addAndMakeVisible (zoomFitButton);

    infoLabel.setFont (juce::Font (12.0f));
    infoLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (infoLabel);

    const std::pair<const char*, const char*> modeTexts[] {
        { "Edit", "Edit the material: silence, gain, fades, reverse" },
        { "Warp", "Warp: move attacks in time with markers" },
        { "Pitch", "Pitch: correct the notes of a single voice" },
    };
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        auto& button = *modeButtons[i];
        button.setButtonText (TRANS (modeTexts[i].first));
        button.setTooltip (TRANS (modeTexts[i].second));
        button.setClickingTogglesState (true);
        button.setRadioGroupId (1, juce::dontSendNotification);
        button.onClick = [this, &button, m = (Mode)i]
        {
            // A button switched off by its radio group must not set its own mode, so the state is
            // checked first.
            if (button.getToggleState())
                setMode (m);
        };
        addAndMakeVisible (button);
    }
    editModeButton.setToggleState (true, juce::dontSendNotification);

    warp.buildControls();
    pitch.buildControls();

    // The ruler's x 0 is the waveform area's left edge; it shows and sets project time, so its
    // mapping is the view's moved by the clip's start.
    const auto rulerMapping = [this]
    {
        auto mapping = getViewMapping();
        // With the clip starting at 10 s and the view at 2 s, ruler x 0 stands for 12 s. Without a
        // clip nothing is added.
        mapping.startSeconds += clip ? clip->start : 0.0;
        return mapping;
    };
    ruler.xToSeconds = [rulerMapping] (double x) { return rulerMapping().xToSeconds (x); };
    ruler.secondsToX = [rulerMapping] (double s) { return rulerMapping().secondsToExactX (s); };
    addChildComponent (ruler);
}

//==============================================================================
std::optional<services::ClipInfo> SampleEditor::currentClip() const
{
    // Looked up by id each time, so a removed track or clip gives nullopt, as does a MIDI clip.
    // The result is a copy and can go stale until the next refresh().
    auto* track = tracks.findTrack (trackId);
    if (track == nullptr)
        return std::nullopt;
    for (const auto& info : tracks.getClips (*track))
        if (info.id == clipId && !info.isMidi)
            return info;
    return std::nullopt;
}

void SampleEditor::setClip (const juce::String& newTrackId, const juce::String& newClipId)
{
    trackId = newTrackId;
    clipId = newClipId;
    hasSelection = false;
    warp.clearOnsets();
    pitch.forgetClip();
    // Forgetting the file makes refresh() build a new thumbnail even if the new clip uses the same
    // one.
    thumbnailFile = juce::File();
    {
        const WaitCursor wait;
        refresh();
    }
    // Comes after refresh(), because the fit uses the new clip's length.
    zoomToFit();
}

void SampleEditor::refresh()
{
    clip = currentClip();
    if (!clip)
    {
        thumbnail.reset();
        // Otherwise a clip with the same file coming back would find the files equal and be left
        // without a thumbnail.
        thumbnailFile = juce::File();
    }
    else if (clip->file != thumbnailFile)
    {
        thumbnailFile = clip->file;
        thumbnail = waveforms.createThumbnail (clip->file, *this);
    }
    // Loaded before updateControls() and updateInfoText(), which both ask for the warp markers.
    warp.load();
    // While pitch reports itself dirty it is not reloaded here, so a track change in between does
    // not trigger load().
    if (mode == Mode::Pitch && !pitch.isDirty())
        pitch.load();
    updateControls();
    updateInfoText();
    repaint();
}

void SampleEditor::setMode (Mode newMode)
{
    // The mode is set before refresh(), which loads the pitch data just for Pitch mode, and
    // resized() follows because the waveform area differs between modes.
    mode = newMode;
    hasSelection = false;
    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState ((Mode)i == mode, juce::dontSendNotification);
    {
        const WaitCursor wait;
        refresh();
    }
    resized();
}

void SampleEditor::tracksChanged() { refresh(); }
void SampleEditor::contentChanged() { refresh(); }

void SampleEditor::reportError (const core::Error& error)
{
    if (onError)
        onError (juce::String::fromUTF8 (error.message.c_str()));
}

//==============================================================================
void SampleEditor::resized()
{
    auto top = getLocalBounds().reduced (4).removeFromTop (26);
    for (auto* button : modeButtons)
        button->setBounds (top.removeFromLeft (76));
    top.removeFromLeft (8);
    if (mode == Mode::Edit)
    {
        for (auto* button : editButtons)
        {
            button->setBounds (top.removeFromLeft (30));
            top.removeFromLeft (4);
        }
        top.removeFromLeft (8);
    }
    for (auto* button : { &zoomInButton, &zoomOutButton, &zoomFitButton })
    {
        button->setBounds (top.removeFromLeft (30));
        top.removeFromLeft (4);
    }
    top.removeFromLeft (8);
    pitch.getAuditionButton().setBounds (top.removeFromLeft (30));

    // Both modes' rows take the same place; only the shown mode's controls are visible.
    const auto secondRow = getLocalBounds().reduced (4, 0).withY (34).withHeight (44).reduced (0, 2);
    warp.layoutControls (secondRow);
    pitch.layoutControls (secondRow);

    const auto area = waveformArea();
    // In Edit mode the area starts at y 68 and the ruler fills 38 to 68. In the others it starts
    // at 112, which leaves 34 to 78 for the second row.
    ruler.setBounds (area.getX(), area.getY() - 30, area.getWidth(), 30);
    infoLabel.setBounds (getLocalBounds().removeFromBottom (22).reduced (4, 0));
}

juce::Rectangle<int> SampleEditor::waveformArea() const
{
    // Has to agree with resized(): 64 or 108 px hold the control rows and the ruler, 22 px the
    // info line. Pitch mode gives up another 40 px on the left, which shifts the x conversions
    // too.
    auto area = getLocalBounds().withTrimmedTop (mode == Mode::Edit ? 64 : 108).withTrimmedBottom (22).reduced (4);
    if (mode == Mode::Pitch)
        area.removeFromLeft (40);
    return area;
}

//==============================================================================
TimeMapping SampleEditor::getViewMapping() const noexcept
{
    return TimeMapping::spanning (viewStart, viewLength, waveformArea().getWidth());
}

double SampleEditor::secondsAtX (int x) const
{
    return getViewMapping().xToSeconds ((double)(x - waveformArea().getX()));
}

int SampleEditor::xForSeconds (double seconds) const
{
    return waveformArea().getX() + getViewMapping().secondsToX (seconds);
}

// Three time scales meet here: clip time is 0 at the clip's start, warped time adds the offset and
// speed, and source time lies behind the warp map. With offset 2 and speed ratio 1.5, clip time 4
// is warped time 8, and (8 - 2) / 1.5 gives 4 again. The ratio must not be 0. Without a clip the
// first two are equal.
double SampleEditor::warpedOfClipTime (double t) const { return clip ? clip->offset + t * clip->speedRatio : t; }
double SampleEditor::clipTimeOfWarped (double w) const { return clip ? (w - clip->offset) / clip->speedRatio : w; }
double SampleEditor::sourceOfClipTime (double t) const { return warp.getWarpMap().toSource (warpedOfClipTime (t)); }
double SampleEditor::clipTimeOfSource (double s) const { return clipTimeOfWarped (warp.getWarpMap().toWarped (s)); }

SampleEditor::View SampleEditor::zoomedView (View view, double factor, double anchor, double clipLength)
{
    // The anchor's share of the view is kept, so the time under it stays at the same x: a 10 s
    // clip in full view, factor 0.5 and anchor 4 give r 0.4, length 5 and start 2. view.length
    // must not be 0.
    const double r = (anchor - view.start) / view.length;
    View result;
    // The upper limit is at least 0.01, so it stays above the lower one for very short clips, as
    // jlimit() requires.
    result.length = juce::jlimit (0.005, std::max (0.01, clipLength), factor * view.length);
    result.start = juce::jlimit (0.0, std::max (0.0, clipLength - result.length), anchor - r * result.length);
    return result;
}

void SampleEditor::zoom (double factor, double anchorSeconds)
{
    if (!clip)
        return;
    const auto view = zoomedView ({ viewStart, viewLength }, factor, anchorSeconds, clip->length);
    viewStart = view.start;
    viewLength = view.length;
    repaintView();
}

void SampleEditor::zoomToFit()
{
    viewStart = 0.0;
    // Never zero, because zoomedView() divides by it.
    viewLength = clip ? std::max (clip->length, 0.01) : 1.0;
    repaintView();
}

void SampleEditor::repaintView()
{
    ruler.repaint();
    repaint();
}

//==============================================================================
void SampleEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    const auto area = waveformArea();
    g.setColour (theme::backgroundInput);
    g.fillRect (area);

    if (!clip)
    {
        g.setColour (theme::textSecondary);
        g.setFont (juce::Font (14.0f));
        g.drawText (TRANS ("Double-click an audio clip in the arrangement to edit it here."), area,
                    juce::Justification::centred, true);
        return;
    }

    if (mode == Mode::Edit)
        paintEdit (g, area);
    else if (mode == Mode::Warp)
    {
        drawWaveform (g, area, theme::accent);
        warp.paint (g, area);
    }
    else
        pitch.paint (g, area);

    drawTimeAxis (g, area);

    if (playheadClipSeconds)
    {
        const int x = xForSeconds (*playheadClipSeconds);
        if (x >= area.getX() && x <= area.getRight())
        {
            g.setColour (theme::textPrimary);
            g.fillRect (x, area.getY(), 1, area.getHeight());
        }
    }
}

void SampleEditor::paintEdit (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (hasSelection)
    {
        const int x1 = xForSeconds (selectionStart);
        // At least 1 px wide, so that a short selection stays visible; the intersection below cuts
        // off what reaches past the view. The band is drawn before the waveform and so lies behind
        // it.
        const auto band =
            juce::Rectangle<int> (x1, area.getY(), std::max (1, xForSeconds (selectionEnd) - x1), area.getHeight());
        g.setColour (theme::accent.withAlpha (0.25f));
        g.fillRect (band.getIntersection (area.withY (band.getY())));
    }
    drawWaveform (g, area, theme::accent);
}

void SampleEditor::drawWaveform (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const
{
    if (!hasWaveform())
        return;
    g.setColour (colour);
    const double w0 = warpedOfClipTime (viewStart), w1 = warpedOfClipTime (viewStart + viewLength);
    const auto& markers = warp.getMarkers();
    const auto& warpMap = warp.getWarpMap();
    // Without markers, warped times go to the thumbnail as source times, in one call.
    if (markers.empty())
    {
        thumbnail->drawChannels (g, area, w0, w1, 1.0f);
        return;
    }
    // Each stretched section of the source is drawn at its warped width.
    std::vector<double> bounds { w0 };
    // Markers must come in rising warped time, since neighbouring bounds form a section. With a
    // view from 2 to 6 and markers at 1, 3 and 5, the bounds are 2, 3, 5, 6 and three sections are
    // drawn.
    for (const auto& marker : markers)
        if (marker.warpedSeconds > w0 && marker.warpedSeconds < w1)
            bounds.push_back (marker.warpedSeconds);
    bounds.push_back (w1);
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
    {
        const double a = bounds[i], b = bounds[i + 1];
        const int xa = xForSeconds (clipTimeOfWarped (a)), xb = xForSeconds (clipTimeOfWarped (b));
        if (xa < xb)
            thumbnail->drawChannels (g, { xa, area.getY(), xb - xa, area.getHeight() }, warpMap.toSource (a),
                                     warpMap.toSource (b), 1.0f);
    }
}

bool SampleEditor::hasWaveform() const { return clip && thumbnail != nullptr && thumbnail->getTotalLength() > 0.0; }

double SampleEditor::timeAxisStep (double viewLength, int areaWidth)
{
    // Finds a round step that leaves at least 60 px per label. A 10 s view 800 px wide starts from
    // base 0.1; factor 5 would need 1200 px, factor 10 needs 600, so the step is 1 s. The 0.001
    // keeps log10 away from 0.
    const double base = std::pow (10.0, std::floor (std::log10 (std::max (viewLength / 20.0, 0.001))));
    for (double factor : { 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0 })
        if (viewLength / (base * factor) * 60.0 <= areaWidth)
            return base * factor;
    return base * 1000.0;
}

void SampleEditor::drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (10.0f));
    const double step = timeAxisStep (viewLength, area.getWidth());
    const int bottom = area.getBottom();
    // The first label is the first multiple of the step in view: from 2.3 with step 0.5 that is
    // 2.5. Labels thus stay at round times while scrolling.
    for (double t = std::ceil (viewStart / step) * step; t < viewStart + viewLength; t += step)
    {
        const int x = xForSeconds (t);
        g.drawVerticalLine (x, (float)(bottom - 6), (float)bottom);
        g.drawText (juce::String (t, step < 1.0 ? 2 : 0), x + 2, bottom - 16, 60, 12, juce::Justification::centredLeft,
                    false);
    }
}

//==============================================================================
void SampleEditor::apply (services::ClipService::AudioProcess process, float value)
{
    if (!clip)
        return;
    std::optional<services::ClipService::ClipRange> range;
    if (hasSelection)
        range = services::ClipService::ClipRange { selectionStart, selectionEnd };
    if (auto result = clips.processAudio ({ clipId }, process, range, value); !result)
        reportError (result.error());
}

void SampleEditor::showGainMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (hasSelection ? TRANS ("Amplify section") : TRANS ("Amplify whole clip"));
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
    for (int i = 0; i < (int)std::size (gainMenuValues); ++i)
    {
        const float value = gainMenuValues[i];
        menu.addItem (i + 1, (value > 0.0f ? "+" : "") + juce::String (juce::roundToInt (value)) + " dB");
    }
    // The callback can run after the editor has been deleted; the SafePointer is null then.
    showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&amplifyButton),
              [safe = juce::Component::SafePointer<SampleEditor> (this)] (int chosen)
              {
                  if (safe != nullptr && chosen >= 1 && chosen <= (int)std::size (gainMenuValues))
                      safe->apply (services::ClipService::AudioProcess::amplify, gainMenuValues[chosen - 1]);
              });
}

void SampleEditor::updateInfoText()
{
    if (!clip)
    {
        infoLabel.setText ({}, juce::dontSendNotification);
        return;
    }
    auto text = clip->name + separator + clip->file.getFileName() + separator +
                format (TRANS ("Length {value}"), { { "value", seconds3 (clip->length) } });
    if (mode == Mode::Edit)
    {
        text << separator
             << (hasSelection
                     ? format (TRANS ("Selection {from} to {to}"),
                               { { "from", seconds3 (selectionStart) }, { "to", seconds3 (selectionEnd) } })
                     : TRANS ("Drag to select a section; without a selection everything applies to the whole clip"));
        // These reasons mirror the test for editable in updateControls(); change both together.
        if (clip->autoTempo || clip->reversed)
            text << separator
                 << TRANS ("Editing only works when the clip does not follow the tempo and plays forwards");
        else if (!warp.getMarkers().empty())
            text << separator << TRANS ("Remove the warp before editing the material");
    }
    else if (mode == Mode::Warp)
        warp.appendInfoText (text);
    else
        pitch.appendInfoText (text);
    infoLabel.setText (text, juce::dontSendNotification);
}

void SampleEditor::updateControls()
{
    const bool editable = clip && !clip->autoTempo && !clip->reversed && warp.getMarkers().empty();
    for (auto* button : editButtons)
    {
        button->setVisible (mode == Mode::Edit);
        button->setEnabled (editable);
    }

    // Unlike the edit buttons, warp and pitch are told just whether the clip plays forwards;
    // following the tempo does not count here.
    const bool forwards = clip && !clip->reversed;
    warp.updateControls (mode == Mode::Warp, forwards);
    pitch.updateControls (mode == Mode::Pitch, forwards);

    ruler.setVisible (clip.has_value());
    ruler.repaint();
}

//==============================================================================
void SampleEditor::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole gesture, so that a drag begun outside the waveform is ignored even
    // when it crosses it.
    pressInArea = clip && waveformArea().contains (e.getPosition());
    if (!pressInArea)
        return;
    // Limited to the clip, as the view can reach past the end of a very short one. Pressing drops
    // the old selection, so a plain click clears it.
    dragAnchor = juce::jlimit (0.0, clip->length, secondsAtX (e.x));
    hasSelection = false;
    if (mode == Mode::Edit)
    {
        updateInfoText();
        repaint();
    }
    else if (mode == Mode::Warp)
        warp.mouseDown (e);
    else
        pitch.mouseDown (e);
}

void SampleEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (!clip || !pressInArea)
        return;
    const auto offset = e.getOffsetFromDragStart();
    if (std::abs (offset.x) <= 2 && std::abs (offset.y) <= 2)
        return;
    if (mode == Mode::Warp)
    {
        warp.mouseDrag (e);
        return;
    }
    // Without an armed note, a drag in Pitch mode falls through and spans a band as in Edit mode.
    if (mode == Mode::Pitch && pitch.isNoteDragArmed())
    {
        pitch.mouseDrag (e);
        return;
    }
    const double t = juce::jlimit (0.0, clip->length, secondsAtX (e.x));
    // Sorted, so dragging left works too: anchor 3 and t 1 give 1 to 3.
    selectionStart = std::min (t, dragAnchor);
    selectionEnd = std::max (t, dragAnchor);
    hasSelection = true;
    updateInfoText();
    repaint();
}

void SampleEditor::mouseUp (const juce::MouseEvent&)
{
    if (!clip || !pressInArea)
        return;
    pressInArea = false;
    if (mode == Mode::Edit)
    {
        // Less than a millisecond is treated as no selection, so the next process is given no
        // range.
        if (hasSelection && selectionEnd - selectionStart < 0.001)
            hasSelection = false;
        updateInfoText();
        repaint();
    }
    else if (mode == Mode::Warp)
        warp.mouseUp();
    else
    {
        pitch.mouseUp();
        // The band only picked notes; Pitch mode keeps no range selection.
        hasSelection = false;
        updateInfoText();
        repaint();
    }
}

void SampleEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!clip || !waveformArea().contains (e.getPosition()))
        return;
    if (mode == Mode::Warp)
        warp.doubleClick (e);
    else if (mode == Mode::Pitch)
        pitch.doubleClick (e);
}

void SampleEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!clip)
        return;
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    // 0.8 and 1.25 are inverses, so one notch in and one out restore the length unless a limit was
    // hit.
    if (e.mods.isCommandDown())
        zoom (delta > 0.0f ? 0.8 : 1.25, secondsAtX (e.x));
    else if (mode == Mode::Pitch && e.mods.isShiftDown())
        pitch.scrollPitch (delta);
    else
    {
        // A positive delta moves to earlier times, by a share of the view: 0.1 on a 10 s view is
        // 0.3 s. Fitted to the clip, the upper limit is 0 and nothing moves.
        viewStart = juce::jlimit (0.0, std::max (0.0, clip->length - viewLength), viewStart - delta * viewLength * 0.3);
        repaintView();
    }
}

//==============================================================================
void SampleEditor::timerCallback()
{
    // Comes before the visibility check, so a due audition ends even while the editor is hidden.
    pitch.stopAuditionWhenDue (juce::Time::getMillisecondCounter());
    if (!isShowing())
        return;

    const double p = transport.getPositionSeconds();
    std::optional<double> head;
    if (clip)
    {
        ruler.setPlayheadSeconds (p);
        // The transport counts project seconds, the playhead clip seconds: with a clip at 10 s
        // lasting 4 s, 12 s gives 2 and 15 s gives none.
        if (p - clip->start >= 0.0 && p - clip->start <= clip->length)
            head = p - clip->start;
    }
    else
        ruler.setPlayheadSeconds (std::nullopt);

    if (head == playheadClipSeconds)
        return;
    const auto area = waveformArea();
    // The old stripe is marked before the value changes, or the line would stay behind; 5 px leave
    // a margin around the 1 px line.
    if (playheadClipSeconds)
        repaint (xForSeconds (*playheadClipSeconds) - 2, area.getY(), 5, area.getHeight());
    playheadClipSeconds = head;
    if (playheadClipSeconds)
        repaint (xForSeconds (*playheadClipSeconds) - 2, area.getY(), 5, area.getHeight());
}
} // namespace nq::ui
