/*
 * Builds the recorder strip's controls and translates clicks and drags into calls on the tape
 * recorder and the metronome. Most actions end in refresh(), which reads both objects back into
 * the controls and is also run by a 15 Hz timer, so changes made elsewhere show up as well.
 * Musical length comes from barSeconds(); viewSeconds() turns it into the time span that the loop
 * strip, the bar grid, the waveforms and the playhead share. The geometry helpers serve both
 * painting and mouse handling, which keeps a click on the bar that is drawn under it.
 */
#include "nq/ampsim/editor/RecorderPanel.h"

#include "nq/ampsim/editor/RigIcons.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{
// Indexed by tape, like tapeNames, so both need one entry per tape.
const juce::Colour tapeColours[] = { juce::Colour (0xff4f8cff), juce::Colour (0xfff5a623) };
// Marks the tape being recorded, and also a level meter above 0.95.
const juce::Colour recordColour (0xffd74646);

struct OfferedSignature
{
    int beats, unit;
};
// The position in this table is the combo box item id minus one, so reordering it also changes
// which signature the constructor preselects with id 1.
constexpr OfferedSignature offeredSignatures[] = {
    { 4, 4 }, { 3, 4 }, { 2, 4 }, { 5, 4 }, { 6, 8 }, { 7, 8 }, { 12, 8 }
};

const char* const tapeNames[] = { "A", "B" };

/** Nearest integer, ties to even. */
int roundEven (double value) { return (int)std::lrint (value); }
} // namespace

// The members dialogs and saving are declared in that order in the class, so dialogs is ready when
// saving is built from it. The recorder and the metronome are held by reference and must outlive
// the panel.
RecorderPanel::RecorderPanel (TapeRecorder& recorder, plugins::player::Metronome& clicks)
    : dialogs (TapeSaving::Dialogs::messageBoxes()), tapeRecorder (recorder), metronome (clicks),
      saving (recorder, dialogs)
{
    recorderButton.setButtonText (TRANS ("Recorder"));
    recorderButton.setIcon (rigicons::cassette());
    setUpButton (recorderButton,
                 TRANS ("Two-track recorder for backing tracks: records what the rig plays and plays it "
                        "back behind the output. Click to show the tapes"));
    recorderButton.onClick = [this] { setOpen (!open); };

    playButton.setIcon (rigicons::play());
    setUpButton (playButton, TRANS ("Play the tapes"));
    playButton.onClick = [this] { pressKey (2); };
    stopButton.setIcon (rigicons::stop());
    setUpButton (stopButton, TRANS ("Stop and rewind"));
    stopButton.onClick = [this] { pressKey (3); };
    loopButton.setIcon (rigicons::loop());
    setUpButton (loopButton, TRANS ("Repeat the tapes in a loop"));
    loopButton.onClick = [this] { pressKey (4); };
    metronomeButton.setIcon (rigicons::metronome());
    setUpButton (metronomeButton, TRANS ("Metronome. It is not recorded onto the tape"));
    metronomeButton.onClick = [this]
    {
        metronome.enabled.store (!metronome.enabled.load());
        refresh();
    };
    countInButton.setButtonText ("2");
    countInButton.setIcon (rigicons::metronome());
    setUpButton (countInButton, TRANS ("Count in two bars before a recording starts"));
    countInButton.onClick = [this] { setCountIn (!countIn); };

    tempoSlider.setSliderStyle (juce::Slider::IncDecButtons);
    // The range has to be set before the value: a slider clamps setValue to its current range, so
    // a tempo of 120 would not survive the default one.
    tempoSlider.setRange (30.0, 300.0, 1.0);
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 22); // "120 bpm" whole
    tempoSlider.setTextValueSuffix (" bpm");
    tempoSlider.setTooltip (TRANS ("Tempo of the metronome. Inside a DAW its tempo is used"));
    tempoSlider.setValue (metronome.tempo.load(), juce::dontSendNotification);
    tempoSlider.onValueChange = [this] { metronome.tempo.store (juce::jlimit (30.0, 300.0, tempoSlider.getValue())); };
    addAndMakeVisible (tempoSlider);

    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volumeSlider.setRange (0.0, 1.0);
    volumeSlider.setTooltip (TRANS ("Volume of the metronome"));
    volumeSlider.setValue (metronome.volume.load(), juce::dontSendNotification);
    volumeSlider.onValueChange = [this]
    { metronome.volume.store ((float)juce::jlimit (0.0, 1.0, volumeSlider.getValue())); };
    addAndMakeVisible (volumeSlider);

    // Ids start at 1 because a combo box reserves 0 for "nothing selected".
    for (size_t i = 0; i < std::size (offeredSignatures); ++i)
        signatureBox.addItem (
            juce::String (offeredSignatures[i].beats) + "/" + juce::String (offeredSignatures[i].unit), (int)i + 1);
    signatureBox.setSelectedId (1, juce::dontSendNotification);
    signatureBox.setTooltip (TRANS ("Time signature of the metronome. Inside a DAW its time signature is used"));
    signatureBox.onChange = [this]
    {
        // The id is 0 when nothing is selected, which would index the table at -1 without the
        // range check.
        const int id = signatureBox.getSelectedId();
        if (id >= 1 && id <= (int)std::size (offeredSignatures))
            metronome.setTimeSignature (offeredSignatures[id - 1].beats, offeredSignatures[id - 1].unit);
    };
    addAndMakeVisible (signatureBox);

    timeLabel.setFont (juce::Font (13.0f));
    timeLabel.setColour (juce::Label::textColourId, theme::textPrimary);
    timeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (timeLabel);
    dawLabel.setText ("DAW", juce::dontSendNotification);
    dawLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    dawLabel.setColour (juce::Label::textColourId, theme::accent);
    dawLabel.setTooltip (TRANS ("Tempo and time signature come from the DAW"));
    addChildComponent (dawLabel);

    for (int t = 0; t < 2; ++t)
    {
        auto& track = tracks[(size_t)t];
        const juce::String name (tapeNames[t]);
        track.recordButton.setButtonText (name);
        track.recordButton.setIcon (rigicons::record());
        setUpButton (track.recordButton,
                     TRANS ("Record onto tape {name}: from the start of the tape, the other tape plays along")
                         .replace ("{name}", name));
        // Must follow setUpButton, which gives every button the accent colour for its lit state;
        // the record buttons replace it with red.
        track.recordButton.setColour (juce::TextButton::buttonOnColourId, recordColour);
        track.recordButton.onClick = [this, t] { startRecording (t); };
        track.muteButton.setIcon (rigicons::mute());
        setUpButton (track.muteButton, TRANS ("Mute this tape"));
        track.muteButton.onClick = [this, t]
        {
            tapeRecorder.setTrackMuted (t, !tapeRecorder.isTrackMuted (t));
            refresh();
        };
        track.eraseButton.setIcon (rigicons::remove());
        setUpButton (track.eraseButton, TRANS ("Erase this tape (the transport must be stopped)"));
        track.eraseButton.onClick = [this, t]
        {
            tapeRecorder.clearTrack (t);
            refresh();
        };
        track.saveButton.setIcon (rigicons::save());
        setUpButton (track.saveButton, TRANS ("Save this tape as a WAV file"));
        track.saveButton.onClick = [this, t] { saveTrack (t); };
        track.volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        track.volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Up to 1.5, so a quiet tape can be raised above its recorded level, unlike the metronome
        // volume, which ends at 1.
        track.volumeSlider.setRange (0.0, 1.5);
        track.volumeSlider.setTooltip (TRANS ("Volume of this tape"));
        track.volumeSlider.setColour (juce::Slider::trackColourId, tapeColours[t]);
        track.volumeSlider.setValue (tapeRecorder.getTrackGain (t), juce::dontSendNotification);
        track.volumeSlider.onValueChange = [this, t]
        { tapeRecorder.setTrackGain (t, (float)tracks[(size_t)t].volumeSlider.getValue()); };
        addChildComponent (track.muteButton);
        addChildComponent (track.eraseButton);
        addChildComponent (track.saveButton);
        addChildComponent (track.volumeSlider);
    }

    // Fills in the button states and the time text at once instead of waiting for the first timer
    // tick.
    refresh();
    startTimerHz (15);
}

// Stops the timer while the members that refresh() reads still exist; the Timer base would only
// stop it after they are destroyed.
RecorderPanel::~RecorderPanel() { stopTimer(); }

void RecorderPanel::setUpButton (plugins::ui::IconTextButton& button, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.3f));
    button.setColour (juce::TextButton::buttonOnColourId, theme::accent.withAlpha (0.6f));
    addAndMakeVisible (button);
}

// The owner is told last, so isOpen() and the layout are already up to date when onOpenChanged
// runs. A call that changes nothing does not notify.
void RecorderPanel::setOpen (bool shouldBeOpen)
{
    if (shouldBeOpen == open)
        return;
    open = shouldBeOpen;
    // Called directly because the component's size may not have changed, and resized() is also
    // what shows or hides the tape rows' controls.
    resized();
    refresh();
    if (onOpenChanged)
        onOpenChanged();
}

void RecorderPanel::pressKey (int key)
{
    switch (key)
    {
        case 0:
        case 1: startRecording (key); break;
        case 2:
            tapeRecorder.play();
            // Asks the metronome to start over along with the tapes, as startRecording() does too.
            metronome.resetRequested.store (true);
            refresh();
            break;
        case 3:
            tapeRecorder.stop();
            tapeRecorder.rewind();
            refresh();
            break;
        case 4:
            tapeRecorder.setLoopEnabled (!tapeRecorder.isLoopEnabled());
            refresh();
            break;
        default: break;
    }
}

// Handles both the start and the end of a take. Pressing the button of the tape that is being
// recorded or counted in goes to play() instead of beginning another take; the other tape's button
// starts a new recording there.
void RecorderPanel::startRecording (int tape)
{
    const auto state = tapeRecorder.getState();
    if ((state == TapeRecorder::recording || state == TapeRecorder::countingIn) &&
        tapeRecorder.getRecordTrack() == tape)
    {
        tapeRecorder.play();
        refresh();
        return;
    }
    // Two bars in samples. At 120 bpm in 4/4 and 48000 Hz a bar lasts 2 s, so the count-in is 2 *
    // 2 * 48000 = 192000 samples; 0 means none.
    const int countInSamples = countIn ? roundEven (barSeconds() * 2.0 * tapeRecorder.getSampleRate()) : 0;
    tapeRecorder.record (tape, countInSamples);
    metronome.resetRequested.store (true);
    // Remembered so that refresh() can fit a loop to this take once the recording has ended.
    lastRecordedTrack = tape;
    refresh();
}

void RecorderPanel::setCountIn (bool shouldCountIn)
{
    countIn = shouldCountIn;
    refresh();
}

// Length of one bar at the tempo and signature in use, which may be the host's and not the
// slider's. The tempo counts quarter notes: 240 / tempo is a whole note, divided by the beat unit.
// At 120 bpm, 4/4 gives 0.5 s * 4 = 2 s and 6/8 gives 0.25 s * 6 = 1.5 s. A tempo of 1 or less
// counts as 1 bpm and a unit below 1 as 1, so neither divides by zero.
double RecorderPanel::barSeconds() const
{
    const double tempo = metronome.currentTempo.load();
    const double beat = (tempo > 1.0 ? 240.0 / tempo : 240.0) / std::max (metronome.currentBeatUnit.load(), 1);
    return beat * metronome.currentBeatsPerBar.load();
}

// Bars count from 0, and fewer than one bar clears the region. Both edges are rounded from the
// start of the tape, not from each other, so rounding errors do not add up and neighbouring
// regions meet exactly. Bar 2 alone, with 2 s bars at 48000 Hz, becomes samples 192000 to 288000.
// The result is in samples, so a later tempo change does not move the loop.
void RecorderPanel::setLoopBars (int firstBar, int barCount)
{
    if (barCount < 1)
        tapeRecorder.setLoopRegion (0, 0);
    else
    {
        const int first = std::max (firstBar, 0);
        const double barSamples = barSeconds() * tapeRecorder.getSampleRate();
        tapeRecorder.setLoopRegion (roundEven (first * barSamples), roundEven ((first + barCount) * barSamples));
    }
    refresh();
}

// Time shown across the strip: at least eight bars, more if a tape, the loop end or the playhead
// reaches further, plus 8 percent so that the furthest point stays off the right edge. Eight bars
// of 2 s give 16 * 1.08 = 17.28 s. The result is capped at 180 s.
double RecorderPanel::viewSeconds() const
{
    const double rate = tapeRecorder.getSampleRate();
    double longest = 8.0 * barSeconds();
    longest = std::max ({ longest, tapeRecorder.getLengthSeconds (0), tapeRecorder.getLengthSeconds (1),
                          tapeRecorder.getLoopEnd() / rate, tapeRecorder.getPositionSeconds() });
    return std::min (longest * 1.08, 180.0);
}

// The strip lies between an 84 pixel label column and 236 pixels for a row's controls, with
// margins of 8 at both sides. A panel 800 wide leaves 784 - 84 - 236 = 464. The controls placed in
// resized() take 216 of the 236; the level meter is painted in the remaining 20. When space runs
// out the width falls to 0, never below.
juce::Rectangle<int> RecorderPanel::loopStripBounds() const
{
    const auto b = getLocalBounds();
    const int w0 = std::max (0, b.getWidth() - 16);
    const int c = std::min (w0, 84);
    const int s = (w0 - c) - std::min (w0 - c, 236);
    return { b.getX() + 8 + c, b.getY() + 40, s, 16 };
}

juce::Rectangle<int> RecorderPanel::overviewBounds (int tape) const
{
    const auto strip = loopStripBounds();
    return { strip.getX(), getLocalBounds().getY() + 62 + 46 * tape, strip.getWidth(), 38 };
}

// Bar under a horizontal position, counted from 0. Positions outside the strip are clamped to its
// ends, so a drag may leave it. With a 17.28 s view and 2 s bars the middle gives 8.64 / 2 = 4.32,
// hence bar 4, the one labelled 5.
int RecorderPanel::barAt (int x) const
{
    const auto strip = loopStripBounds();
    const double u = juce::jlimit (0.0, 1.0, (double)(x - strip.getX()) / std::max (1, strip.getWidth()));
    return std::max (0, (int)(u * viewSeconds() / barSeconds()));
}

juce::String RecorderPanel::tapeFileName (int tape) { return TapeSaving::tapeFileName (tape); }

juce::String RecorderPanel::timeText (double seconds)
{
    // The comparison also sends negative and NaN times to 0, before the conversion to int.
    const int whole = seconds > 0.0 ? (int)seconds : 0;
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

void RecorderPanel::resized()
{
    const auto b = getLocalBounds();
    // Limited to the closed height, so the header row stays 28 pixels high when the panel is open.
    const int h = std::max (0, std::min (b.getHeight(), closedHeight) - 10);
    const int top = b.getY() + 5;
    int left = std::max (0, b.getWidth() - 16);
    int x = b.getX() + 8;
    // Both ends of the header draw on the same remaining width. Controls placed late shrink, down
    // to zero, instead of overlapping earlier ones, so the order of the calls below is also the
    // priority.
    auto take = [&left] (int wanted)
    {
        const int width = std::min (wanted, left);
        left -= width;
        return width;
    };
    // A null component just leaves a gap.
    auto fromLeft = [&] (juce::Component* c, int wanted)
    {
        const int width = take (wanted);
        if (c != nullptr)
            c->setBounds (x, top, width, h);
        x += width;
    };
    fromLeft (&recorderButton, recorderButton.getIdealWidth (h));
    fromLeft (nullptr, 10);
    fromLeft (&tracks[0].recordButton, 46);
    fromLeft (nullptr, 4);
    fromLeft (&tracks[1].recordButton, 46);
    fromLeft (nullptr, 4);
    for (auto* button : { &playButton, &stopButton, &loopButton })
    {
        fromLeft (button, h + 4);
        fromLeft (nullptr, 4);
    }
    fromLeft (&countInButton, 44);
    fromLeft (nullptr, 4);
    fromLeft (&timeLabel, 96);

    // What has been used plus what is left gives the row's right edge, from which the metronome
    // controls are placed inwards.
    int right = x + left;
    auto fromRight = [&] (juce::Component* c, int wanted)
    {
        const int width = take (wanted);
        right -= width;
        if (c != nullptr)
            c->setBounds (right, top, width, h);
    };
    fromRight (&signatureBox, 64);
    fromRight (nullptr, 6);
    fromRight (&tempoSlider, 118);
    fromRight (nullptr, 4);
    fromRight (&dawLabel, 34);
    fromRight (&volumeSlider, 70);
    fromRight (nullptr, 2);
    fromRight (&metronomeButton, h + 4);

    const int w0 = std::max (0, b.getWidth() - 16);
    const int c = std::min (w0, 84);
    for (int t = 0; t < 2; ++t)
    {
        auto& track = tracks[(size_t)t];
        // The label column is excluded from the budget, so the controls cannot run into the tape's
        // name.
        int rowLeft = w0 - c;
        int rowRight = b.getX() + 8 + w0;
        const int rowTop = b.getY() + 66 + 46 * t;
        auto place = [&] (juce::Component* comp, int wanted)
        {
            const int width = std::min (wanted, rowLeft);
            rowLeft -= width;
            rowRight -= width;
            if (comp != nullptr)
                comp->setBounds (rowRight, rowTop, width, 30);
        };
        place (&track.saveButton, 30);
        place (nullptr, 4);
        place (&track.eraseButton, 30);
        place (nullptr, 4);
        place (&track.muteButton, 30);
        place (nullptr, 6);
        place (&track.volumeSlider, 112);
        // setUpButton() has made the buttons visible, so this is where they get hidden while the
        // panel is closed.
        for (juce::Component* comp : { (juce::Component*)&track.saveButton, (juce::Component*)&track.eraseButton,
                                       (juce::Component*)&track.muteButton, (juce::Component*)&track.volumeSlider })
            comp->setVisible (open);
    }
}

// Brings every control in line with the recorder and the metronome. The controls are set without
// notification, since their callbacks would otherwise write the shown values back.
void RecorderPanel::refresh()
{
    const auto state = tapeRecorder.getState();
    const bool taking = state == TapeRecorder::recording || state == TapeRecorder::countingIn;
    const int recordingTape = taking ? tapeRecorder.getRecordTrack() : -1;

    // Runs once after a take has ended. If looping is on and no region is set, the loop becomes
    // the take's length in whole bars, at least one: 7.9 s with 2 s bars is 3.95, so 4 bars. A
    // region that is already set is kept.
    if (lastRecordedTrack >= 0 && recordingTape < 0)
    {
        if (tapeRecorder.getLoopEnd() <= tapeRecorder.getLoopStart() && tapeRecorder.isLoopEnabled() &&
            tapeRecorder.hasAudio (lastRecordedTrack))
        {
            const int bars = std::max (1, roundEven (tapeRecorder.getLengthSeconds (lastRecordedTrack) / barSeconds()));
            // Cleared first because setLoopBars() calls refresh() again, which must not enter this
            // branch a second time. That nested call also does the rest of the work, hence the
            // return.
            lastRecordedTrack = -1;
            setLoopBars (0, bars);
            return;
        }
        lastRecordedTrack = -1;
    }

    playButton.setToggleState (state == TapeRecorder::playing, juce::dontSendNotification);
    countInButton.setToggleState (countIn, juce::dontSendNotification);
    loopButton.setToggleState (tapeRecorder.isLoopEnabled(), juce::dontSendNotification);
    metronomeButton.setToggleState (metronome.enabled.load(), juce::dontSendNotification);
    recorderButton.setToggleState (open, juce::dontSendNotification);
    for (int t = 0; t < 2; ++t)
    {
        auto& track = tracks[(size_t)t];
        track.recordButton.setToggleState (recordingTape == t, juce::dontSendNotification);
        track.muteButton.setToggleState (tapeRecorder.isTrackMuted (t), juce::dontSendNotification);
        track.eraseButton.setEnabled (state == TapeRecorder::stopped && tapeRecorder.hasAudio (t));
        track.saveButton.setEnabled (tapeRecorder.hasAudio (t));
    }

    if (state == TapeRecorder::countingIn)
        timeLabel.setText (TRANS ("Count-in"), juce::dontSendNotification);
    else
        timeLabel.setText (
            timeText (tapeRecorder.getPositionSeconds()) + " / " +
                timeText (std::max (tapeRecorder.getLengthSeconds (0), tapeRecorder.getLengthSeconds (1))),
            juce::dontSendNotification);

    const bool hostTime = metronome.hostTimeInUse.load();
    if (hostTime)
    {
        // Without notification, as the slider's callback would store the host's tempo as the
        // user's own, which is needed again when the host's time is no longer used. A host
        // signature that is not in the list leaves the box unchanged.
        tempoSlider.setValue (std::round (metronome.currentTempo.load()), juce::dontSendNotification);
        for (size_t i = 0; i < std::size (offeredSignatures); ++i)
            if (offeredSignatures[i].beats == metronome.currentBeatsPerBar.load() &&
                offeredSignatures[i].unit == metronome.currentBeatUnit.load())
                signatureBox.setSelectedId ((int)i + 1, juce::dontSendNotification);
    }
    else if (hostTimeShown)
        tempoSlider.setValue (metronome.tempo.load(), juce::dontSendNotification);
    // Enabling and visibility are touched only when the source of the time changes, not on every
    // tick.
    if (hostTime != hostTimeShown)
    {
        hostTimeShown = hostTime;
        tempoSlider.setEnabled (!hostTime);
        signatureBox.setEnabled (!hostTime);
        dawLabel.setVisible (hostTime);
    }

    if (open)
    {
        // Overviews are rebuilt on each refresh during a take, but otherwise only on every eighth,
        // about twice a second from the timer. An empty one is built straight away, so the first
        // opening shows the tapes at once.
        bool rebuild = taking;
        if (!taking)
            rebuild = (++refreshCount % 8) == 0;
        if (rebuild || overviews[0].empty())
        {
            // Aims at one bucket per pixel, with the buckets spread over 180 s and not just the
            // visible part: 464 pixels at a 17.28 s view give 4833. The limits bound the work for
            // extreme zooms.
            const int buckets = juce::jlimit (64, 6000, (int)(loopStripBounds().getWidth() * 180.0 / viewSeconds()));
            for (int t = 0; t < 2; ++t)
                overviews[(size_t)t] = tapeRecorder.getOverview (t, buckets);
        }
    }
    repaint();
}

void RecorderPanel::timerCallback() { refresh(); }

void RecorderPanel::saveTrack (int tape) { saving.offer (tape); }
void RecorderPanel::saveChosenFile (int tape, const juce::File& chosen) { saving.saveChosenFile (tape, chosen); }

// Accepts 3 pixels above and below the painted strip, which makes the thin target easier to hit.
bool RecorderPanel::inLoopStrip (juce::Point<int> position) const
{
    const auto strip = loopStripBounds();
    const int y = getLocalBounds().getY();
    return open && position.x >= strip.getX() && position.x < strip.getRight() && position.y >= y + 37 &&
           position.y < y + 59;
}

void RecorderPanel::mouseDown (const juce::MouseEvent& e)
{
    // Also reset by a press elsewhere, so that mouseDrag() ignores drags that began outside the
    // strip.
    dragging = inLoopStrip (e.getPosition());
    if (!dragging)
        return;
    dragAnchorBar = barAt (e.x);
    setLoopBars (dragAnchorBar, 1);
    tapeRecorder.setLoopEnabled (true);
    refresh();
}

void RecorderPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const int bar = barAt (e.x);
    // Covers both end bars in either direction: from anchor 4 back to bar 1 gives first bar 1 and
    // 4 bars. The new loop end feeds into viewSeconds(), so dragging on at the right edge widens
    // the view step by step, up to its cap.
    setLoopBars (std::min (bar, dragAnchorBar), std::abs (bar - dragAnchorBar) + 1);
}

void RecorderPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!inLoopStrip (e.getPosition()))
        return;
    // The presses of the double click have already set a one-bar loop through mouseDown(); this
    // removes it again. Looping stays enabled.
    tapeRecorder.setLoopRegion (0, 0);
    refresh();
}

void RecorderPanel::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    if (!open)
        return;

    const auto strip = loopStripBounds().toFloat();
    const double view = viewSeconds();
    const double rate = tapeRecorder.getSampleRate();
    const double bar = barSeconds();
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (strip, 3.0f);
    if (tapeRecorder.getLoopEnd() > tapeRecorder.getLoopStart())
    {
        // Both edges are clamped, as a loop may reach beyond the 180 s cap of the view.
        const auto from = (float)juce::jlimit (0.0, 1.0, tapeRecorder.getLoopStart() / rate / view);
        const auto to = (float)juce::jlimit (0.0, 1.0, tapeRecorder.getLoopEnd() / rate / view);
        g.setColour (theme::accent.withAlpha (tapeRecorder.isLoopEnabled() ? 0.55f : 0.2f));
        g.fillRoundedRectangle (strip.getX() + from * strip.getWidth(), strip.getY(), (to - from) * strip.getWidth(),
                                strip.getHeight(), 3.0f);
    }

    const int n = (int)(view / bar);
    // Thins out the bar numbers in long views: 90 bars of 2 s give 91 / 24 = 3, so every third bar
    // is numbered. The check for 14 pixels below drops the numbers altogether when even that is
    // too tight.
    const int spacing = std::max (1, (n + 1) / 24);
    g.setFont (9.5f);
    for (int j = 0; j <= n; ++j)
    {
        const float x = strip.getX() + (float)(j * bar / view) * strip.getWidth();
        if (x > strip.getRight())
            break;
        if (j % 4 == 0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.fillRect (x, strip.getY(), 1.0f, 16.0f);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.fillRect (x, strip.getY() + 6.0f, 1.0f, 10.0f);
        }
        if (j % spacing == 0 && strip.getWidth() / (float)(n + 1) * (float)spacing > 14.0f)
        {
            g.setColour (theme::textSecondary);
            g.drawText (juce::String (j + 1), juce::Rectangle<float> (x + 3.0f, strip.getY(), 24.0f, 16.0f),
                        juce::Justification::centredLeft, false);
        }
    }
    g.setColour (theme::textSecondary);
    g.setFont (11.0f);
    g.drawText (TRANS ("Loop"), juce::Rectangle<int> (8, getLocalBounds().getY() + 40, 76, 16),
                juce::Justification::centredLeft, false);

    const auto state = tapeRecorder.getState();
    // The count-in is left out here, so the waveform turns red only when recording really begins,
    // while the record button is lit from the count-in on.
    const int recording = state == TapeRecorder::recording ? tapeRecorder.getRecordTrack() : -1;
    for (int t = 0; t < 2; ++t)
        paintTape (g, t, recording);
}

void RecorderPanel::paintTape (juce::Graphics& g, int tape, int recording)
{
    const int r = getLocalBounds().getY() + 62 + 46 * tape;
    const auto overview = overviewBounds (tape).toFloat();
    const float left = overview.getX(), width = overview.getWidth();
    const double view = viewSeconds();

    g.setColour (tapeColours[tape]);
    g.strokePath (rigicons::cassette(), juce::PathStrokeType (1.3f),
                  juce::AffineTransform::scale (16.0f).translated (9.0f, (float)r + 11.0f));
    g.setColour (theme::textPrimary);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (TRANS ("Tape") + " " + tapeNames[tape], juce::Rectangle<int> (30, r, 56, 38),
                juce::Justification::centredLeft, true);
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (overview, 4.0f);

    const auto& buckets = overviews[(size_t)tape];
    const float alpha = tapeRecorder.isTrackMuted (tape) ? 0.3f : 0.85f;
    g.setColour ((recording == tape ? recordColour : tapeColours[tape]).withAlpha (alpha));
    if (!buckets.empty())
    {
        // Uses the current view and the real bucket count, so the waveform keeps its place in time
        // when the view changes between two rebuilds.
        const float bw = (float)(width * 180.0 / view / (double)buckets.size());
        for (size_t i = 0; i < buckets.size(); ++i)
        {
            const float x = left + (float)i * bw;
            // The buckets cover 180 s, so those beyond the visible part are cut off here.
            if (x > left + width - 1.0f)
                break;
            // Bars are centred on the row's middle, with full scale 32 pixels high; a value of 0.5
            // gives 16 pixels, 8 each way. Values above 1 are drawn as 1.
            const float h = 32.0f * std::min (buckets[i], 1.0f);
            if (h > 0.3f)
                g.fillRect (x, (float)r + 19.0f - h / 2.0f, std::max (1.0f, bw - 0.5f), std::max (1.0f, h));
        }
    }
    if (!tapeRecorder.hasAudio (tape) && recording != tape)
    {
        g.setColour (theme::textSecondary);
        g.setFont (11.5f);
        g.drawText (TRANS ("Empty tape. Press the red button to record what you play"),
                    juce::Rectangle<float> (left + 8.0f, (float)r, std::max (0.0f, width - 16.0f), 38.0f),
                    juce::Justification::centredLeft, true);
    }
    const auto fraction = (float)juce::jlimit (0.0, 1.0, tapeRecorder.getPositionSeconds() / view);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillRect (left + width * fraction, (float)r + 1.0f, 1.5f, 36.0f);

    const float level = juce::jlimit (0.0f, 1.0f, tapeRecorder.getLevel (tape));
    const juce::Rectangle<float> meter (left + width + 6.0f, (float)r + 2.0f, 5.0f, 34.0f);
    g.setColour (theme::backgroundInput);
    g.fillRect (meter);
    g.setColour (level > 0.95f ? recordColour : tapeColours[tape]);
    // Moving only the top edge lets the meter grow from the bottom.
    g.fillRect (meter.withTop (meter.getBottom() - 34.0f * level));
}
} // namespace nq::ampsim
