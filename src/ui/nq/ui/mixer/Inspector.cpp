/*
 * Shows one track's settings in a side panel and writes the user's edits straight back to the
 * track and mixer services. The services hold the real state: refresh() reads it all again into
 * the controls, without notifications, so that filling a control never counts as an edit. Control
 * callbacks go the other way and do nothing while no track is set; those whose service call
 * returns a result pass it to report(). Service listeners and a 30 Hz timer keep the display
 * current in between. A visibility change must be followed by resized(), because the layout asks
 * some parts whether they are visible.
 */
#include "nq/ui/mixer/Inspector.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/mixer/StripControls.h"
#include "nq/services/tracks/TrackService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
void setUpHeader (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, theme::textSecondary);
}

// Any channel count other than 1 reads as stereo. The switch has no default, so a compiler can
// warn when a new kind lacks its text; a value outside the enum gives an empty string.
juce::String kindText (const services::TrackInfo& info)
{
    using services::TrackKind;
    switch (info.kind)
    {
        case TrackKind::audio: return info.channels == 1 ? TRANS ("Audio track, mono") : TRANS ("Audio track, stereo");
        case TrackKind::instrument: return TRANS ("Instrument track");
        case TrackKind::group: return TRANS ("Group track");
        case TrackKind::fx: return TRANS ("FX track (aux return)");
        case TrackKind::rackOutput: return TRANS ("Output of a rack instrument");
        case TrackKind::externalMidi: return TRANS ("MIDI track (external device)");
    }
    return {};
}

// Decides two things at once: whether the record button appears and whether the input box offers
// real choices. A kind added here also needs a source list in rebuildInputChoices(), which treats
// everything but audio as MIDI.
bool takesInput (services::TrackKind kind)
{
    return kind == services::TrackKind::audio || kind == services::TrackKind::instrument ||
           kind == services::TrackKind::externalMidi;
}
} // namespace

Inspector::Inspector (services::TrackService& tracks, services::MixerService& mixer, services::PluginService& plugins,
                      services::SendService& sends, services::RackService& racks,
                      services::ExternalMidiService& externalMidi)
    : trackService (tracks), mixerService (mixer), pluginService (plugins), sendService (sends), rackService (racks),
      externalMidiService (externalMidi),
      openInstrumentButton (Icon::pluginWindow, TRANS ("Open instrument: plugin window of the track instrument"), {}),
      replaceInstrumentButton (Icon::instrument, TRANS ("Replace instrument: another instrument on this track"), {}),
      midiTrackButton (Icon::plus, TRANS ("Another MIDI track for this rack instrument (next free channel)"),
                       TRANS ("MIDI Track")),
      outputsButton (Icon::routing, TRANS ("Enable outputs: each active output is its own channel in the mixer"),
                     TRANS ("Outputs")),
      bakeTrackButton (Icon::bake, TRANS ("Bake Track: render the instrument to audio, inserts stay live"),
                       TRANS ("Track")),
      bakeInsertsButton (
          Icon::bake,
          TRANS ("Bake Inserts: render the instrument and the marked inserts (box left of the slot); all "
                 "without a mark. Always from slot 1 on"),
          TRANS ("Inserts")),
      unbakeButton (Icon::lock, TRANS ("Unbake: everything live and editable again"), TRANS ("Unbake"))
{
    // The callbacks are wired before any child is shown or any listener is registered, so the
    // first notification or timer tick meets a finished panel.
    setUpTrackControls();
    setUpInsertSection();
    setUpRackSection();

    for (auto* child : std::initializer_list<juce::Component*> {
             &nameLabel, &kindLabel, &instrumentHeader, &instrumentName, &openInstrumentButton,
             &replaceInstrumentButton, &rackLabel, &channelBox, &midiTrackButton, &outputsButton, &programBox,
             &bankField, &inputHeader, &inputBox, &outputHeader, &outputBox, &insertsHeader })
        addAndMakeVisible (child);
    for (auto& slot : slots)
        addAndMakeVisible (slot);
    for (auto* child : std::initializer_list<juce::Component*> {
             &bakeLabel, &bakeTrackButton, &bakeInsertsButton, &unbakeButton, &sendsHeader, &pan, &trim, &phase,
             &volume, &meter, &recordButton, &muteButton, &soloButton })
        addAndMakeVisible (child);

    // The services are held by reference and the destructor unregisters from three of them, so
    // they must outlive the inspector.
    pluginService.addListener (*this);
    sendService.addListener (*this);
    mixerService.addListener (*this);
    // The track is already null here. The call is made for its refresh(), which hides the children
    // that were just made visible and leaves the hint alone on the panel.
    setTrack (nullptr);
    startTimerHz (30);
}

Inspector::~Inspector()
{
    // The timer and the registrations end before the members are destroyed, since their callbacks
    // reach into the sliders, the meter and the slots.
    stopTimer();
    mixerService.removeListener (*this);
    sendService.removeListener (*this);
    pluginService.removeListener (*this);
}

void Inspector::setUpTrackControls()
{
    nameLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    // Editing starts on a double-click, not on a single one. The last false means that losing the
    // focus keeps the typed text instead of discarding it.
    nameLabel.setEditable (false, true, false);
    nameLabel.onTextChange = [this]
    {
        if (track != nullptr)
            trackService.setTrackName (*track, nameLabel.getText());
    };
    kindLabel.setFont (juce::Font (11.0f));
    kindLabel.setColour (juce::Label::textColourId, theme::textSecondary);

    setUpHeader (inputHeader, TRANS ("Input"));
    inputBox.onChange = [this]
    {
        if (track == nullptr)
            return;
        const auto id = inputBox.getSelectedId();
        // Combo ids are shifted by two against inputChoices: id 1 is "No input" and id 2 is index
        // 0, so id 3 picks inputChoices[1]. Id 0 (nothing selected), id 1 and an id past the list
        // all give the empty string, which is sent as no input.
        const auto inputId = id <= 1 || id - 2 >= inputChoices.size() ? juce::String() : inputChoices[id - 2].id;
        report (trackService.setAudioInput (*track, inputId));
    };
    setUpHeader (outputHeader, TRANS ("Output"));
    outputBox.onChange = [this]
    {
        // There is no "none" entry here, so the shift is one: id 1 is outputChoices[0]. Id 0 means
        // that nothing is selected and is ignored.
        const auto id = outputBox.getSelectedId();
        if (track != nullptr && id > 0 && id <= outputChoices.size())
            report (trackService.setOutput (*track, outputChoices[id - 1].id));
    };
    setUpHeader (insertsHeader, TRANS ("Inserts"));
    setUpHeader (sendsHeader, TRANS ("Sends"));

    pan.setSliderStyle (juce::Slider::LinearHorizontal);
    pan.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    pan.setRange (-1.0, 1.0, 0.01);
    pan.setDoubleClickReturnValue (true, 0.0);
    pan.onValueChange = [this]
    {
        if (track != nullptr)
            mixerService.setPan (*track, (float)pan.getValue());
    };
    // The gesture brackets the stream of setPan() calls that a drag produces. Start and end must
    // name the same parameter, and the change gets its label before the gesture begins.
    pan.onDragStart = [this]
    {
        if (track == nullptr)
            return;
        mixerService.beginChange (TRANS ("Pan"));
        mixerService.beginGesture (*track, services::MixerService::MixParameter::Pan);
    };
    pan.onDragEnd = [this]
    {
        if (track != nullptr)
            mixerService.endGesture (*track, services::MixerService::MixParameter::Pan);
    };

    trim.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    trim.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The knob has no text box, so the popup is where its value can be read: while dragging, and
    // for two seconds when the mouse hovers.
    trim.setPopupDisplayEnabled (true, true, nullptr, 2000);
    trim.setRange (-24.0, 24.0, 0.1);
    trim.setTextValueSuffix (" dB");
    trim.setDoubleClickReturnValue (true, 0.0);
    trim.setTooltip (TRANS ("Trim: adjust the level before the inserts (gain staging). Double-click: 0 dB"));
    // a drag is one undo step, sent when it ends; the framework wraps a double-click reset and
    // each wheel step in a gesture of their own, and a key press changes it without one
    trim.onDragStart = [this] { trimDragging = true; };
    trim.onDragEnd = [this] { sendTrim(); };
    // Steps inside a drag are held back and onDragEnd sends the final value. A key press sets
    // neither condition and is sent at once. Dragging from 0 to 3 dB thus makes one setTrimDb()
    // call, not thirty.
    trim.onValueChange = [this]
    {
        if (!trimDragging && !trim.isMouseButtonDown())
            sendTrim();
    };

    // The label is not ASCII, so its bytes must be passed explicitly as UTF-8; the plain
    // juce::String constructor expects ASCII.
    setUpToggle (phase, juce::String (juce::CharPointer_UTF8 ("\xc3\x98")), theme::solo);
    phase.setTooltip (TRANS ("Invert phase (polarity), e.g. snare top against snare bottom"));
    phase.onClick = [this]
    {
        if (track != nullptr)
            report (mixerService.setPhaseInverted (*track, phase.getToggleState()));
    };

    volume.setSliderStyle (juce::Slider::LinearVertical);
    volume.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
    volume.setRange (faderFloorDb, 6.0, 0.1);
    // Puts -12 dB at half the travel, so the upper half covers just the 18 dB from -12 to 6 and
    // gives fine control where levels are usually set.
    volume.setSkewFactorFromMidPoint (-12.0);
    volume.setTextValueSuffix (" dB");
    volume.setDoubleClickReturnValue (true, 0.0);
    volume.onValueChange = [this]
    {
        if (track == nullptr)
            return;
        const auto db = (float)volume.getValue();
        // The lowest fader position stands for silence, not for a very quiet level, so it is sent
        // as silenceDb. refresh() and followAutomation() do the reverse and clamp what the mixer
        // reports into the slider's range.
        mixerService.setVolumeDb (*track, db <= faderFloorDb ? silenceDb : db);
    };
    // Same bracket as for the pan: label, gesture start, the value calls of the drag, gesture end.
    volume.onDragStart = [this]
    {
        if (track == nullptr)
            return;
        mixerService.beginChange (TRANS ("Volume"));
        mixerService.beginGesture (*track, services::MixerService::MixParameter::Volume);
    };
    volume.onDragEnd = [this]
    {
        if (track != nullptr)
            mixerService.endGesture (*track, services::MixerService::MixParameter::Volume);
    };

    setUpToggle (recordButton, "R", theme::record);
    recordButton.onClick = [this]
    {
        if (track != nullptr)
            trackService.setArmed (*track, recordButton.getToggleState());
    };
    setUpToggle (muteButton, "M", theme::mute);
    muteButton.onClick = [this]
    {
        if (track != nullptr)
            trackService.setMuted (*track, muteButton.getToggleState());
    };
    setUpToggle (soloButton, "S", theme::solo);
    soloButton.onClick = [this]
    {
        if (track != nullptr)
            trackService.setSolo (*track, soloButton.getToggleState());
    };
}

// The marks count slots of the track on show and mean nothing for another one. The comparison must
// come before the assignment; setting the same track again keeps the marks and just refreshes.
void Inspector::setTrack (te::AudioTrack* trackToShow)
{
    if (trackToShow != track)
        bakeMarks = 0;
    track = trackToShow;
    refresh();
}

void Inspector::refresh()
{
    // Blanket step: every child, whatever its kind, is shown or hidden with the track. The steps
    // below then hide what does not suit this kind of track, so they must run after this loop.
    for (auto* child : getChildren())
        child->setVisible (track != nullptr);
    repaint();
    if (track == nullptr)
        return;

    const auto info = trackService.getTrackInfo (*track);
    nameLabel.setText (info.name, juce::dontSendNotification);
    kindLabel.setText (kindText (info), juce::dontSendNotification);

    recordButton.setToggleState (info.armed, juce::dontSendNotification);
    recordButton.setVisible (takesInput (info.kind));
    muteButton.setToggleState (info.muted, juce::dontSendNotification);
    soloButton.setToggleState (info.solo, juce::dontSendNotification);

    instrumentName.setText (info.instrumentName, juce::dontSendNotification);
    const auto isInstrumentTrack = info.kind == services::TrackKind::instrument;
    for (auto* part : std::initializer_list<juce::Component*> { &instrumentHeader, &instrumentName,
                                                                &openInstrumentButton, &replaceInstrumentButton })
        part->setVisible (isInstrumentTrack);

    refreshRack();

    // The clamp is needed because the mixer can hold a level below the fader's floor, such as the
    // silenceDb sent from its lowest position. Without a notification the clamped value is not
    // written back.
    volume.setValue (juce::jlimit (faderFloorDb, 6.0f, mixerService.getVolumeDb (*track)), juce::dontSendNotification);
    pan.setValue (mixerService.getPan (*track), juce::dontSendNotification);
    trim.setValue (mixerService.getTrimDb (*track), juce::dontSendNotification);
    phase.setToggleState (mixerService.isPhaseInverted (*track), juce::dontSendNotification);

    rebuildInputChoices (info);
    rebuildOutputChoices (info);
    refreshBake (info);
    refreshInserts();
    refreshSends();
    // Comes last because the layout depends on which blocks are visible, on the number of send
    // rows and on the width of the bake labels, all settled above.
    resized();
}

// Fills inputChoices and the box together, since the onChange callback turns a box id back into an
// index of that array. Kinds without an input get one explanatory entry in a disabled box.
void Inspector::rebuildInputChoices (const services::TrackInfo& info)
{
    inputBox.clear (juce::dontSendNotification);
    inputChoices.clear();
    if (takesInput (info.kind))
    {
        inputBox.setEnabled (true);
        inputChoices = info.kind == services::TrackKind::audio ? trackService.getAvailableAudioInputs (*track)
                                                               : trackService.getAvailableMidiInputs();
        inputBox.addItem (TRANS ("No input"), 1);
        int selected = 1;
        for (int i = 0; i < inputChoices.size(); ++i)
        {
            inputBox.addItem (inputChoices[i].name, i + 2);
            // Testing for 1 lets the first match win if an id occurs twice. If the track's input
            // is not in the list, for instance because a device is gone, the box stays on "No
            // input" and the track itself is not changed.
            if (selected == 1 && inputChoices[i].id == info.inputId)
                selected = i + 2;
        }
        inputBox.setSelectedId (selected, juce::dontSendNotification);
        return;
    }

    const auto text = info.kind == services::TrackKind::fx           ? TRANS ("FX track: signal comes from the sends")
                      : info.kind == services::TrackKind::rackOutput ? TRANS ("Signal comes from the rack instrument")
                                                                     : TRANS ("Groups have no input");
    inputBox.addItem (text, 1);
    inputBox.setSelectedId (1, juce::dontSendNotification);
    inputBox.setEnabled (false);
}

// Item ids are index plus one because a juce::ComboBox reserves 0 for "nothing selected". The
// first matching output wins; without a match the first entry is displayed, and nothing is sent to
// the track.
void Inspector::rebuildOutputChoices (const services::TrackInfo& info)
{
    outputBox.clear (juce::dontSendNotification);
    outputChoices = trackService.getAvailableOutputs (*track);
    int selected = 1;
    for (int i = 0; i < outputChoices.size(); ++i)
    {
        outputBox.addItem (outputChoices[i].name, i + 1);
        if (selected == 1 && outputChoices[i].id == info.outputId)
            selected = i + 1;
    }
    outputBox.setSelectedId (selected, juce::dontSendNotification);
}

// Shared end of each way to change the trim: the end of a gesture and a value change outside one.
// The flag is cleared first, so it cannot stay set when there is no track or no difference.
void Inspector::sendTrim()
{
    trimDragging = false;
    // a click that moved nothing makes no undo step (and inserts no trim plug-in)
    const auto db = (float)trim.getValue();
    if (track != nullptr && db != mixerService.getTrimDb (*track))
        report (mixerService.setTrimDb (*track, db));
}

void Inspector::reportError (const core::Error& error)
{
    // The message is UTF-8, and building a juce::String straight from the char pointer would
    // garble anything beyond ASCII.
    const auto message = juce::String::fromUTF8 (error.message.c_str());
    juce::Logger::writeToLog ("Inspector: " + message);
    if (onError)
        onError (message);
}

void Inspector::report (const core::Result<void>& result)
{
    if (!result)
        reportError (result.error());
}

// Runs on each timer tick while the panel is showing and after each mixer change. Without the
// mouse checks, a fader being held would be pulled back towards the mixer's value under the user's
// hand.
void Inspector::followAutomation()
{
    if (track == nullptr)
        return;
    if (!volume.isMouseButtonDown())
        volume.setValue (juce::jlimit (faderFloorDb, 6.0f, mixerService.getVolumeDb (*track)),
                         juce::dontSendNotification);
    if (!pan.isMouseButtonDown())
        pan.setValue (mixerService.getPan (*track), juce::dontSendNotification);
}

// The notification names no track, so the whole panel is read again whichever track changed.
// refresh() copes with having no track.
void Inspector::insertsChanged() { refresh(); }

void Inspector::sendsChanged()
{
    if (track == nullptr)
        return;
    refreshSends();
    // The number of rows may have changed, which moves everything below the sends.
    resized();
}

// Reads just what a mixer change can affect here instead of calling refresh(), which would also
// rebuild the combo boxes and the slots.
void Inspector::mixerChanged()
{
    if (track == nullptr)
        return;
    const auto info = trackService.getTrackInfo (*track);
    muteButton.setToggleState (info.muted, juce::dontSendNotification);
    soloButton.setToggleState (info.solo, juce::dontSendNotification);
    followAutomation();
}

void Inspector::timerCallback()
{
    // Skips the level and gain reduction queries while the panel is hidden; the timer itself keeps
    // running.
    if (!isShowing())
        return;
    if (track == nullptr)
    {
        meter.setLevels (silenceDb, silenceDb);
        return;
    }
    const auto levels = mixerService.getLevels (*track);
    meter.setLevels (levels.left, levels.right);
    updateInsertMeters();
    followAutomation();
}

void Inspector::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderStrong);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
    // The hint needs the whole area, which is free because refresh() hides all children when there
    // is no track.
    if (track != nullptr)
        return;
    g.setColour (theme::textSecondary);
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (
        TRANS ("Inspector\n\nClick a track in the arrangement to edit its input, output, inserts, volume and "
               "level here.\n\nNo track yet? Create an audio, instrument or group track above."),
        getLocalBounds().reduced (16), juce::Justification::centredTop, 12);
}

void Inspector::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the name label arrive here because setUpInsertSection() registers the panel
    // as its mouse listener. The panel's own double-clicks arrive here too, hence the test. Going
    // through the button keeps a single path to openInstrument().
    if (e.eventComponent == &instrumentName)
        openInstrumentButton.triggerClick();
}
} // namespace nq::ui
