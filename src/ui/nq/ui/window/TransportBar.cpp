/*
 * Shows the transport, timeline and automation state in a row of controls that wraps onto further
 * rows, and passes the user's clicks and edits back to those services. The services hold the
 * truth: listener calls refresh the buttons and fields, while position, time and audio load are
 * polled by a timer. Refreshes set the controls without notification, so showing a state does not
 * send it back as a command. One layout routine both measures the height for a width and places
 * the controls, which keeps the two in step. Menus answer through callbacks that first check
 * whether the bar still exists.
 */
#include "nq/ui/window/TransportBar.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/services/timeline/TimeDisplay.h"
#include "nq/ui/window/MenuSeam.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using CountIn = services::TransportService::CountIn;

namespace
{
// Each row is 48 high and its cells 32, starting 8 down, which leaves 8 free above and below.
constexpr int rowHeight = 48;
constexpr int barCellTop = 8;
constexpr int barCellHeight = 32;
constexpr int barMargin = 8;
constexpr int barGap = 4;
constexpr int barGroupGap = 8;
constexpr int minLoadWidth = 110;
// Counted in timer ticks: at 30 per second, 60 ticks hold the overload display for about two
// seconds.
constexpr int overloadHoldTicks = 60;

void styleField (juce::Label& label, float fontHeight, const juce::String& tooltip)
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (fontHeight));
    label.setColour (juce::Label::backgroundColourId, theme::backgroundInput);
    label.setTooltip (tooltip);
}

// The label's own mouse events go on to the listener, which tells the labels apart by the event's
// component. Whoever calls this must remove the listener before it dies, as the destructor does.
void makeClickable (juce::Label& label, juce::Component& listener)
{
    label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    label.setInterceptsMouseClicks (true, false);
    label.addMouseListener (&listener, false);
}
} // namespace

// Wires the callbacks, then fills the item table, and only then registers as a listener and starts
// the timer, so that no refresh meets a half-built bar.
TransportBar::TransportBar (Services s)
    : goToStartButton (Icon::goToStart, TRANS ("Go to start (Home)"), {}),
      rewindButton (Icon::rewind, TRANS ("Rewind: one bar back, hold to repeat (Num -)"), {}),
      forwardButton (Icon::fastForward, TRANS ("Forward: one bar ahead, hold to repeat (Num +)"), {}),
      previousMarkerButton (Icon::markerPrevious, TRANS ("Go to previous marker (Shift+B)"), {}),
      nextMarkerButton (Icon::markerNext, TRANS ("Go to next marker (Shift+N)"), {}),
      addMarkerButton (Icon::markerAdd, TRANS ("Add marker at the cursor (Insert)"), {}),
      playButton (Icon::play, TRANS ("Play (Space)"), {}), stopButton (Icon::stop, TRANS ("Stop (Space)"), {}),
      recordButton (Icon::record, TRANS ("Record on armed tracks (*)"), {}),
      retrospectiveButton (Icon::retrospective,
                           TRANS ("Retrospective record: bring MIDI played without recording in the last "
                                  "30 seconds onto the armed tracks (Shift+Num *)"),
                           {}),
      loopButton (Icon::loop, TRANS ("Loop on/off; drag a range in the ruler (/)"), {}),
      punchButton (Icon::punch, TRANS ("Punch in/out: record only between locators L and R (I). Turns loop off."), {}),
      preRollButton (Icon::preRoll, {}, TRANS ("Pre")), postRollButton (Icon::postRoll, {}, TRANS ("Post")),
      metronomeButton (Icon::metronome, TRANS ("Metronome on/off (C)"), {}),
      automationReadButton (Icon::automationRead, TRANS ("Automation read: curves control the faders"), {}),
      automationWriteButton (Icon::automationWrite,
                             TRANS ("Automation write: record fader movements during playback (mode per track)"), {}),
      transport (s.transport), timeline (s.timeline), automation (s.automation), markers (s.markers),
      projectSettings (s.projectSettings)
{
    goToStartButton.onClick = [this] { transport.returnToStart(); };
    // Held down, these two fire again after 400 ms and then every 120 ms, one bar each time.
    for (auto* button : { &rewindButton, &forwardButton })
        button->setRepeatSpeed (400, 120);
    rewindButton.onClick = [this] { stepBars (-1); };
    forwardButton.onClick = [this] { stepBars (1); };
    previousMarkerButton.onClick = [this] { jumpToMarker (false); };
    nextMarkerButton.onClick = [this] { jumpToMarker (true); };
    addMarkerButton.onClick = [this] { (void)markers.addMarker (transport.getPositionSeconds(), {}); };

    playButton.setOnColour (theme::meterLow);
    playButton.onClick = [this] { transport.play(); };
    stopButton.onClick = [this] { transport.stop(); };
    recordButton.setOnColour (theme::record);
    recordButton.onClick = [this] { transport.record(); };
    retrospectiveButton.onClick = [this] { captureRetrospective(); };

    loopButton.setClickingTogglesState (true);
    loopButton.onClick = [this]
    {
        // The click has already flipped the button, so this is the state the user wants, not the
        // one before.
        const bool on = loopButton.getToggleState();
        // Punch goes off before looping goes on, since both use the same pair of locators and are
        // not meant to run together.
        if (on && transport.isPunchEnabled())
            transport.setPunchEnabled (false);
        timeline.setLooping (on);
    };
    punchButton.setOnColour (theme::record);
    // The shown state is read back from the transport after the change, not taken from the click.
    punchButton.onClick = [this] { togglePunch(); };
    preRollButton.onClick = [this] { showRollMenu (true); };
    postRollButton.onClick = [this] { showRollMenu (false); };
    metronomeButton.setClickingTogglesState (true);
    metronomeButton.onClick = [this] { timeline.setMetronomeEnabled (metronomeButton.getToggleState()); };

    countInBox.setTooltip (
        TRANS ("Count-in before recording: the metronome counts in, recording starts at the cursor"));
    // Item ids start at 1 because a ComboBox uses 0 for "nothing selected". The same numbers are
    // used in the handler below and in updateButtons, so all three must change together.
    countInBox.addItem (services::TransportService::getCountInName (CountIn::none), 1);
    countInBox.addItem (services::TransportService::getCountInName (CountIn::oneBar), 2);
    countInBox.addItem (services::TransportService::getCountInName (CountIn::twoBars), 3);
    countInBox.onChange = [this]
    {
        const auto id = countInBox.getSelectedId();
        // Every id other than 2 and 3, including 0 for no selection, means no count-in.
        transport.setCountIn (id == 2 ? CountIn::oneBar : id == 3 ? CountIn::twoBars : CountIn::none);
    };

    automationReadButton.setOnColour (theme::meterLow);
    automationReadButton.setClickingTogglesState (true);
    automationReadButton.onClick = [this] { automation.setReadEnabled (automationReadButton.getToggleState()); };
    automationWriteButton.setOnColour (theme::record);
    automationWriteButton.setClickingTogglesState (true);
    automationWriteButton.onClick = [this] { automation.setWriteEnabled (automationWriteButton.getToggleState()); };

    styleField (positionLabel, 18.0f, TRANS ("Position: bar.beat.ticks"));
    styleField (timeLabel, 15.0f, TRANS ("Position in time. Click: choose format (time, timecode, samples)"));
    styleField (leftLocatorLabel, 13.0f,
                TRANS ("Left locator (start of loop and punch). Click: jump there (Num 1). "
                       "Right-click: set to the cursor (Ctrl+Num 1)"));
    styleField (rightLocatorLabel, 13.0f,
                TRANS ("Right locator (end of loop and punch). Click: jump there (Num 2). "
                       "Right-click: set to the cursor (Ctrl+Num 2)"));
    styleField (tempoLabel, 15.0f, TRANS ("Tempo in BPM, double-click to edit"));
    styleField (signatureLabel, 15.0f, TRANS ("Time signature, e.g. 4/4 or 6/8, double-click to edit"));
    for (auto* label : { &timeLabel, &leftLocatorLabel, &rightLocatorLabel })
        makeClickable (*label, *this);
    // A double click opens the editor, a single click does not; the last argument makes a loss of
    // focus keep the typed text rather than discard it.
    for (auto* label : { &tempoLabel, &signatureLabel })
        label->setEditable (false, true, false);
    tempoLabel.onTextChange = [this] { applyTempoFromLabel(); };
    signatureLabel.onTextChange = [this] { applyTimeSignatureFromLabel(); };

    // No engine rule mutes the sound at a given load, so the tooltip promises none.
    loadLabel.setTooltip (
        TRANS ("Audio load: share of the time the audio callback computes. From 98 % the engine mutes so "
               "nothing hangs. Remedies: bake tracks, a larger buffer in the audio settings, a release "
               "build instead of a debug build."));
    loadLabel.setJustificationType (juce::Justification::centredRight);
    loadLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    loadLabel.setColour (juce::Label::textColourId, theme::textSecondary);

    // Order here is the order on screen. The number is the width in pixels, and true marks the
    // first item of a group, which layoutItems tries to keep on one row. The load label is left
    // out because it takes whatever room remains.
    items = {
        { &goToStartButton, 36, false },     { &rewindButton, 36, false },
        { &forwardButton, 36, false },       { &previousMarkerButton, 36, false },
        { &nextMarkerButton, 36, false },    { &addMarkerButton, 36, false },
        { &playButton, 36, true },           { &stopButton, 36, false },
        { &recordButton, 36, false },        { &retrospectiveButton, 36, false },
        { &loopButton, 36, false },          { &punchButton, 36, false },
        { &preRollButton, 64, false },       { &postRollButton, 70, false },
        { &metronomeButton, 36, false },     { &countInBox, 112, false },
        { &automationReadButton, 36, true }, { &automationWriteButton, 36, false },
        { &positionLabel, 128, true },       { &timeLabel, 124, false },
        { &leftLocatorLabel, 78, true },     { &rightLocatorLabel, 78, false },
        { &tempoLabel, 100, true },          { &signatureLabel, 56, false },
    };
    for (auto& item : items)
    {
        addAndMakeVisible (item.component);
        // Clicks leave the keyboard focus alone, so Space and the arrows still reach the window;
        // the tempo and signature fields take it only for their editors.
        if (item.component != &tempoLabel && item.component != &signatureLabel)
        {
            item.component->setWantsKeyboardFocus (false);
            item.component->setMouseClickGrabsKeyboardFocus (false);
        }
    }
    addAndMakeVisible (loadLabel);

    // Listener calls tell of later changes only, so the refreshes that follow fill in the present
    // state by hand.
    transport.addListener (*this);
    timeline.addListener (*this);
    automation.addListener (*this);
    automationChanged();
    updateButtons();
    updateTimelineFields();
    // Called once directly so that position, time and load are filled in before the first tick.
    timerCallback();
    startTimerHz (30);
}

// The timer and the services could otherwise call into a bar that is partly destroyed, so every
// tie is cut before the members go.
TransportBar::~TransportBar()
{
    stopTimer();
    automation.removeListener (*this);
    timeline.removeListener (*this);
    transport.removeListener (*this);
    for (auto* label : { &timeLabel, &leftLocatorLabel, &rightLocatorLabel })
        label->removeMouseListener (this);
}

// The cast is sound because layoutItems changes no component when apply is false. The result is a
// whole number of rows, so a parent can ask for the height at a width before it sets the bounds.
int TransportBar::getRequiredHeight (int width) const
{
    return rowHeight * const_cast<TransportBar*> (this)->layoutItems (width, false);
}

// Fills rows from left to right and returns how many are used; bounds are set only when apply is
// true. At width 800 the first six buttons end with x at 248, and the play group needs 534 from
// 256, ending at 790 within the limit of 792. The automation group wraps, and the groups after it
// leave x at 700. The 92 left are too few for the load label, so it takes a third row and the
// height is 144. At width 820 there are 112 left, and two rows are enough.
int TransportBar::layoutItems (int width, bool apply)
{
    const int limit = width - barMargin;
    int x = barMargin;
    int row = 0;

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        int needed = item.width;
        // The first item of a group asks for the room of the whole group: the two automation
        // buttons need 36 + 4 + 36 = 76. Later members ask only for their own width, so a group
        // wider than a row breaks between its items.
        if (item.startsGroup)
            for (auto j = i + 1; j < items.size() && !items[j].startsGroup; ++j)
                needed += barGap + items[j].width;

        // The extra gap before a group is dropped at the start of a row, where it would only
        // indent the group.
        int left = x + (item.startsGroup && x > barMargin ? barGroupGap : 0);
        // An item already at the left margin stays there even if it is too wide; wrapping it would
        // leave an empty row and gain no room.
        if (x > barMargin && left + needed > limit)
        {
            left = barMargin;
            ++row;
        }
        if (apply)
        {
            auto cell =
                juce::Rectangle<int> (left, row * rowHeight + barCellTop, juce::jmax (0, item.width), barCellHeight);
            // The box is drawn 4 lower and 8 less tall than its cell, so 24 high.
            if (item.component == &countInBox)
                cell = cell.reduced (0, 4);
            item.component->setBounds (cell);
        }
        x = left + item.width + barGap;
    }

    // The load label stretches over the rest of the last row if at least 110 pixels are left, and
    // otherwise gets a row to itself. That row counts in the returned height as well.
    if (limit - x >= minLoadWidth)
    {
        if (apply)
            loadLabel.setBounds (x, row * rowHeight + barCellTop, limit - x, barCellHeight);
    }
    else
    {
        ++row;
        if (apply)
            loadLabel.setBounds (barMargin, row * rowHeight + barCellTop, juce::jmax (0, limit - barMargin),
                                 barCellHeight);
    }
    return row + 1;
}

void TransportBar::resized() { layoutItems (getWidth(), true); }

void TransportBar::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (0, 0.0f, (float)getWidth());
}

// Receives clicks on the three labels as their mouse listener as well as clicks on the bar itself;
// the latter match no label and do nothing.
void TransportBar::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent == &timeLabel)
        showTimeDisplayMenu();
    else if (event.eventComponent == &leftLocatorLabel || event.eventComponent == &rightLocatorLabel)
    {
        const bool left = event.eventComponent == &leftLocatorLabel;
        if (event.mods.isPopupMenu())
            showLocatorMenu (left);
        else
            jumpToLocator (left);
    }
}

void TransportBar::stepBars (int direction)
{
    const auto now = transport.getPositionSeconds();
    transport.setPositionSeconds (direction < 0 ? timeline.getPreviousBarSeconds (now)
                                                : timeline.getNextBarSeconds (now));
}

// The locators are the ends of the loop range, and that range is there to jump to whether looping
// is on or off.
void TransportBar::jumpToLocator (bool left)
{
    const auto range = timeline.getLoopRange();
    transport.setPositionSeconds (left ? range.start : range.end);
}

// Moving one locator past the other swaps the two, so the start never lies after the end. With L
// at 4 s and R at 8 s, setting L at 10 s gives 10 to 8, which is stored as 8 to 10: the place just
// set is then the right locator.
void TransportBar::setLocatorToPlayhead (bool left)
{
    auto range = timeline.getLoopRange();
    (left ? range.start : range.end) = transport.getPositionSeconds();
    if (range.end < range.start)
        std::swap (range.start, range.end);
    timeline.setLoopRange (range);
}

void TransportBar::togglePunch()
{
    transport.setPunchEnabled (!transport.isPunchEnabled());
    // Refreshes the loop button along with the punch button, so that a change of either shows at
    // once.
    updateTimelineFields();
}

// The capture runs even when onError is not set; only the report is dropped. A count above zero
// stays silent, while zero is reported as a hint, though it is not an error.
void TransportBar::captureRetrospective()
{
    const auto result = transport.captureRetrospective();
    if (!onError)
        return;
    if (!result.has_value())
        onError (juce::String::fromUTF8 (result.error().message.c_str()));
    else if (*result == 0)
        onError (TRANS (
            "Nothing to retrieve: no MIDI arrived on an armed track in the last 30 seconds (arm a track, then play)."));
}

void TransportBar::jumpToMarker (bool next)
{
    const auto now = transport.getPositionSeconds();
    // The test is for whether a marker was found, not for its value, so a marker at 0 seconds is
    // still a target. With none in that direction the position stays where it is.
    if (const auto target = next ? markers.getNextMarkerSeconds (now) : markers.getPreviousMarkerSeconds (now))
        transport.setPositionSeconds (*target);
}

void TransportBar::transportStateChanged() { updateButtons(); }

void TransportBar::timelineChanged() { updateTimelineFields(); }

// Without dontSendNotification the buttons would run their onClick handlers and write the state
// back to the service that has just reported it.
void TransportBar::automationChanged()
{
    automationReadButton.setToggleState (automation.isReadEnabled(), juce::dontSendNotification);
    automationWriteButton.setToggleState (automation.isWriteEnabled(), juce::dontSendNotification);
}

// Polls what changes continuously. It runs 30 times a second on the message thread, so work added
// here must stay short.
void TransportBar::timerCallback()
{
    const auto position = transport.getPositionSeconds();
    const auto settings = projectSettings.getSettings();
    positionLabel.setText (timeline.formatBarsBeats (position), juce::dontSendNotification);
    // A rate of 1.0 or less, such as zero, is replaced by 1.0, so that the formatting is never
    // handed a zero or negative sample rate.
    const auto deviceRate = projectSettings.getDeviceSampleRate();
    timeLabel.setText (services::formatTime (position, settings.timeDisplay, deviceRate > 1.0 ? deviceRate : 1.0,
                                             settings.timecodeFps),
                       juce::dontSendNotification);

    // A readLoad function, when set, takes the place of the transport's own figure. Load is a
    // fraction, so 0.7 shows as 70 %.
    const auto load = readLoad ? readLoad() : transport.getDspLoad();
    // A reading of 0.9 or more restarts the hold, and each lower one counts it down by one. A
    // single spike that lasts one tick therefore stays visible for about two seconds instead of a
    // thirtieth of one.
    if (load >= 0.9f)
        overloadTicks = overloadHoldTicks;
    else if (overloadTicks > 0)
        --overloadTicks;

    auto text = "DSP " + juce::String (juce::roundToInt (load * 100.0f)) + " %";
    if (overloadTicks > 0)
        text << TRANS ("  Overload: sound muted");
    loadLabel.setText (text, juce::dontSendNotification);
    // The record colour follows the hold, not the present load, so it can stand beside a
    // percentage that has already dropped. The solo colour warns from 70 % upwards.
    loadLabel.setColour (juce::Label::textColourId, overloadTicks > 0 ? theme::record
                                                    : load >= 0.7f    ? theme::solo
                                                                      : theme::textSecondary);
}

juce::String TransportBar::rollText (double seconds)
{
    if (seconds <= 0.0)
        return TRANS ("off");
    return juce::String (seconds, seconds < 1.0 ? 1 : 0) + " s";
}

// Keeps bar and beat and drops the ticks to fit the narrow field: "L" with "5.3.120" gives "L
// 5.3". Going through integers also strips leading zeros, and a missing beat becomes 0.
juce::String TransportBar::locatorText (const juce::String& name, const juce::String& barsBeats)
{
    const auto bar = barsBeats.upToFirstOccurrenceOf (".", false, false).getIntValue();
    const auto beat =
        barsBeats.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf (".", false, false).getIntValue();
    return name + "  " + juce::String (bar) + "." + juce::String (beat);
}

// Copies the transport's state onto its controls. Both the transport's listener call and the roll
// menu come here, so it may run twice for one change, which does no harm as it only reads and
// shows.
void TransportBar::updateButtons()
{
    playButton.setToggleState (transport.isPlaying(), juce::dontSendNotification);
    recordButton.setToggleState (transport.isRecording(), juce::dontSendNotification);
    punchButton.setToggleState (transport.isPunchEnabled(), juce::dontSendNotification);
    const auto pre = transport.getPreRollSeconds();
    const auto post = transport.getPostRollSeconds();
    preRollButton.setToggleState (pre > 0.0, juce::dontSendNotification);
    postRollButton.setToggleState (post > 0.0, juce::dontSendNotification);
    using plugins::i18n::format;
    preRollButton.setTooltip (format (
        TRANS ("Pre-roll: {value}. With punch, playback starts this long before the left locator. Click: change"),
        { { "value", rollText (pre) } }));
    postRollButton.setTooltip (format (TRANS ("Post-roll: {value}. With punch, playback keeps running this long "
                                              "after the right locator, then stops. Click: change"),
                                       { { "value", rollText (post) } }));
    const auto countIn = transport.getCountIn();
    // The reverse of the mapping in countInBox.onChange; no notification is sent, so the choice is
    // not written to the transport again.
    countInBox.setSelectedId (countIn == CountIn::oneBar    ? 2
                              : countIn == CountIn::twoBars ? 3
                                                            : 1,
                              juce::dontSendNotification);
}

// Sets every field from the services, whatever it shows now. The label edit handlers rely on this
// to replace typed text that was refused.
void TransportBar::updateTimelineFields()
{
    loopButton.setToggleState (timeline.isLooping(), juce::dontSendNotification);
    // The punch state belongs to the transport but is shown here too, because togglePunch
    // refreshes through this method.
    punchButton.setToggleState (transport.isPunchEnabled(), juce::dontSendNotification);
    metronomeButton.setToggleState (timeline.isMetronomeEnabled(), juce::dontSendNotification);
    const auto range = timeline.getLoopRange();
    leftLocatorLabel.setText (locatorText ("L", timeline.formatBarsBeats (range.start)), juce::dontSendNotification);
    rightLocatorLabel.setText (locatorText ("R", timeline.formatBarsBeats (range.end)), juce::dontSendNotification);
    tempoLabel.setText (juce::String (timeline.getTempoBpm(), 2) + " BPM", juce::dontSendNotification);
    const auto signature = timeline.getTimeSignature();
    signatureLabel.setText (juce::String (signature.numerator) + "/" + juce::String (signature.denominator),
                            juce::dontSendNotification);
}

// The edited text usually still carries the unit, so all but digits and separators is removed
// first, and a comma counts as a decimal point: "97,5 BPM" becomes 97.5. Text without digits gives
// 0 and is refused.
void TransportBar::applyTempoFromLabel()
{
    const auto text = tempoLabel.getText().retainCharacters ("0123456789.,").replaceCharacter (',', '.');
    const auto bpm = text.getDoubleValue();
    if (std::isfinite (bpm) && bpm > 0.0)
        timeline.setTempoBpm (bpm);
    // Runs after a refusal as well: the field then returns to the tempo in force, and after a
    // success it shows the value as the timeline holds it.
    updateTimelineFields();
}

// "6/8" gives 6 and 8. A lone "4" has no slash, so its denominator is 0 and the signature stays as
// it was. Only positive numbers are required here; the field then shows what the timeline holds.
void TransportBar::applyTimeSignatureFromLabel()
{
    const auto text = signatureLabel.getText().trim();
    const auto numerator = text.upToFirstOccurrenceOf ("/", false, false).trim().getIntValue();
    const auto denominator =
        text.contains ("/") ? text.fromFirstOccurrenceOf ("/", false, false).trim().getIntValue() : 0;
    if (numerator > 0 && denominator > 0)
        timeline.setTimeSignature ({ numerator, denominator });
    updateTimelineFields();
}

// Serves both roll lengths; the flag picks the value read, the button the menu hangs on and the
// setter. It is copied into the callback because the choice may come after this method has
// returned.
void TransportBar::showRollMenu (bool pre)
{
    const auto current = pre ? transport.getPreRollSeconds() : transport.getPostRollSeconds();
    juce::PopupMenu menu;
    menu.addSectionHeader (pre ? TRANS ("Pre-roll: playback starts before the left locator (with punch)")
                               : TRANS ("Post-roll: keep playing after the right locator, then stop (with punch)"));
    int id = 1;
    // Ids run from 1 in the order of rollChoices, since 0 stands for a menu closed without a
    // choice. The tick allows a difference of 0.01 s, as exact equality of doubles is fragile; a
    // length that is not among the choices ticks none.
    for (auto seconds : rollChoices)
        menu.addItem (id++, rollText (seconds), true, std::abs (seconds - current) < 0.01);

    // The bar may be deleted while the menu is open. The weak reference then reads as null, where
    // a captured this would dangle.
    juce::WeakReference<TransportBar> self (this);
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (pre ? &preRollButton : &postRollButton),
              [self, pre] (int chosen)
              {
                  // The bounds are checked before the id becomes an index, so a dismissed menu's 0
                  // cannot turn into index -1.
                  if (self == nullptr || chosen < 1 || chosen > (int)std::size (rollChoices))
                      return;
                  const auto seconds = rollChoices[(size_t)chosen - 1];
                  if (pre)
                      self->transport.setPreRollSeconds (seconds);
                  else
                      self->transport.setPostRollSeconds (seconds);
                  self->updateButtons();
              });
}

void TransportBar::showTimeDisplayMenu()
{
    const auto settings = projectSettings.getSettings();
    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("Time display"));
    // Kinds 0 to 2 are cast straight to the enum, and the callback turns id 1 to 3 back with
    // chosen - 1. A new kind needs this limit and the callback's check raised together.
    for (int kind = 0; kind <= 2; ++kind)
    {
        auto name = services::getTimeDisplayName ((services::TimeDisplay)kind);
        // Kind 1 alone shows the frame rate, filled in from the project's settings.
        if (kind == 1)
            name = plugins::i18n::format (TRANS ("{name} ({fps} fps)"),
                                          { { "name", name }, { "fps", juce::String (settings.timecodeFps) } });
        menu.addItem (kind + 1, name, true, (int)settings.timeDisplay == kind);
    }

    juce::WeakReference<TransportBar> self (this);
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&timeLabel),
              [self] (int chosen)
              {
                  if (self == nullptr || chosen < 1 || chosen > 3)
                      return;
                  // Settings are read again at the time of the choice: the copy from when the menu
                  // opened could overwrite changes made since. The label needs no refresh here, as
                  // the next timer tick shows the new format.
                  auto fresh = self->projectSettings.getSettings();
                  fresh.timeDisplay = (services::TimeDisplay) (chosen - 1);
                  (void)self->projectSettings.setSettings (fresh);
              });
}

void TransportBar::showLocatorMenu (bool left)
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Jump there"));
    menu.addItem (2, TRANS ("Set to cursor"));
    juce::WeakReference<TransportBar> self (this);
    showMenu (std::move (menu),
              juce::PopupMenu::Options().withTargetComponent (left ? &leftLocatorLabel : &rightLocatorLabel),
              [self, left] (int chosen)
              {
                  // A menu closed without a choice gives 0, which matches neither branch below and
                  // leaves the locator and the position alone.
                  if (self == nullptr)
                      return;
                  if (chosen == 1)
                      self->jumpToLocator (left);
                  else if (chosen == 2)
                      self->setLocatorToPlayhead (left);
              });
}
} // namespace nq::ui
