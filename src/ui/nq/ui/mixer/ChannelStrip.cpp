/*
 * Connects one mixer channel's controls to the track, mixer, plug-in and send services. User input
 * goes out through the control callbacks, and results that can fail pass through report() to the
 * log and onError. State comes back by two paths: refresh() reads everything again and rebuilds
 * the slot callbacks, while poll() follows only levels, volume, pan and gain reduction. Both write
 * to the controls without notification, so showing a value never sends it back as an edit. The
 * send rows must be up to date before resized() runs, because their number moves everything below
 * them.
 */
#include "nq/ui/mixer/ChannelStrip.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/mixer/StripControls.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/plugins/PluginMenu.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// Error messages are UTF-8, so they are converted explicitly; the plain char constructor of
// juce::String expects ASCII.
juce::String messageOf (const core::Error& error) { return juce::String::fromUTF8 (error.message.c_str()); }

// A double-click returns the knob to 0, so the range passed in has to contain 0. There is no text
// box, which leaves the whole component to the rotary.
void setUpKnob (juce::Slider& knob, double low, double high, double step)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (low, high, step);
    knob.setDoubleClickReturnValue (true, 0.0);
}
} // namespace

ChannelStrip::ChannelStrip (services::TrackService& tracks, services::MixerService& mixer,
                            services::PluginService& plugins, services::SendService& sends, te::AudioTrack& trackToShow,
                            juce::Colour trackColour)
    : trackService (tracks), mixerService (mixer), pluginService (plugins), sendService (sends), track (trackToShow),
      colour (trackColour)
{
    name.setFont (juce::Font (12.0f, juce::Font::bold));
    name.setJustificationType (juce::Justification::centred);
    name.setMinimumHorizontalScale (0.7f);
    name.setInterceptsMouseClicks (false, false); // a click on the name selects the track
    addAndMakeVisible (name);

    for (auto& slot : slots)
    {
        // The slots are a fixed array inside the strip, so the reference captured below stays
        // valid as long as the callback that holds it.
        slot.pluginService = &pluginService;
        slot.onChoosePlugin = [this, &slot] { choosePluginForSlot (slot); };
        // a slot's own preset failures are the plug-in's business: shown, not logged
        slot.onError = [this] (const juce::String& message)
        {
            if (onError)
                onError (message);
        };
        addAndMakeVisible (slot);
    }

    setUpKnob (pan, -1.0, 1.0, 0.01);
    // Unlike trim, pan is sent on every step of a drag, so it can be heard while it moves. The
    // gesture calls below bracket those steps.
    pan.onValueChange = [this] { mixerService.setPan (track, (float)pan.getValue()); };
    // each drag is one undo step of its own, not a part of whatever step is open
    pan.onDragStart = [this]
    {
        mixerService.beginChange (TRANS ("Pan"));
        mixerService.beginGesture (track, services::MixerService::MixParameter::Pan);
    };
    pan.onDragEnd = [this] { mixerService.endGesture (track, services::MixerService::MixParameter::Pan); };
    addAndMakeVisible (pan);

    setUpKnob (trim, -24.0, 24.0, 0.1);
    trim.setPopupDisplayEnabled (true, true, nullptr, 2000);
    trim.setTextValueSuffix (" dB");
    trim.setTooltip (TRANS ("Trim: level before the inserts. Double-click: 0 dB"));
    // a drag is one change, sent when it ends; a reset, the wheel or a key is sent at once (a
    // double-click reset comes as a drag of its own)
    trim.onDragEnd = [this] { sendTrim(); };
    // During a drag this does nothing and onDragEnd sends the final value. The flag is tested as
    // well as the mouse button, since a reset can arrive as a drag without the button counting as
    // down; without it the reset would be sent twice over, here and at the drag's end.
    trim.onValueChange = [this]
    {
        if (!trim.isMouseButtonDown() && !trimDragging)
            sendTrim();
    };
    trim.onDragStart = [this] { trimDragging = true; };
    addAndMakeVisible (trim);

    setUpToggle (phase, juce::String (juce::CharPointer_UTF8 ("\xc3\x98")), theme::solo);
    phase.setTooltip (TRANS ("Invert phase"));
    phase.onClick = [this] { report (mixerService.setPhaseInverted (track, phase.getToggleState())); };
    addAndMakeVisible (phase);

    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 18);
    fader.setRange (faderFloorDb, 6.0, 0.1);
    // Puts -12 dB at the middle of the travel, which gives the range around normal levels more
    // room than a linear scale would.
    fader.setSkewFactorFromMidPoint (-12.0);
    fader.setDoubleClickReturnValue (true, 0.0);
    fader.setTextValueSuffix (" dB");
    // The lowest position means silence, not a very quiet level: at faderFloorDb or below,
    // silenceDb is sent instead of the value shown.
    fader.onValueChange = [this]
    {
        const auto db = (float)fader.getValue();
        mixerService.setVolumeDb (track, db <= faderFloorDb ? silenceDb : db);
    };
    fader.onDragStart = [this]
    {
        mixerService.beginChange (TRANS ("Volume"));
        mixerService.beginGesture (track, services::MixerService::MixParameter::Volume);
    };
    fader.onDragEnd = [this] { mixerService.endGesture (track, services::MixerService::MixParameter::Volume); };
    addAndMakeVisible (fader);

    addAndMakeVisible (meter);

    setUpToggle (muteButton, "M", theme::mute);
    muteButton.onClick = [this] { trackService.setMuted (track, muteButton.getToggleState()); };
    addAndMakeVisible (muteButton);
    setUpToggle (soloButton, "S", theme::solo);
    soloButton.onClick = [this] { trackService.setSolo (track, soloButton.getToggleState()); };
    addAndMakeVisible (soloButton);

    // Item ids are the index plus one, because a ComboBox uses 0 for no selection. Id 3 therefore
    // picks outputChoices[2]; the range check also covers an empty selection.
    output.onChange = [this]
    {
        const auto id = output.getSelectedId();
        if (id > 0 && id <= outputChoices.size())
            report (trackService.setOutput (track, outputChoices[id - 1].id));
    };
    addAndMakeVisible (output);

    // Comes last because a slider clamps its value to its range: all ranges must be set before the
    // first values are read in.
    refresh();
}

ChannelStrip::~ChannelStrip() = default;

// Ends a trim drag as well as sending its value. The flag is cleared first, so later wheel or key
// changes are sent again. A value equal to the service's own is dropped, so a drag that ends where
// it began makes no change.
void ChannelStrip::sendTrim()
{
    trimDragging = false;
    const auto db = (float)trim.getValue();
    if (db != mixerService.getTrimDb (track))
        report (mixerService.setTrimDb (track, db));
}

void ChannelStrip::refresh()
{
    const auto info = trackService.getTrackInfo (track);
    name.setText (info.name, juce::dontSendNotification);
    muteButton.setToggleState (info.muted, juce::dontSendNotification);
    soloButton.setToggleState (info.solo, juce::dontSendNotification);
    isBus = info.kind == services::TrackKind::group || info.kind == services::TrackKind::fx;

    // The list is kept in a member because output.onChange looks up the chosen id in it; the menu
    // and the list must be filled together. If no entry matches the track's output, the first one
    // is shown.
    outputChoices = trackService.getAvailableOutputs (track);
    output.clear (juce::dontSendNotification);
    int selected = 1;
    for (int i = 0; i < outputChoices.size(); ++i)
    {
        output.addItem (outputChoices[i].name, i + 1);
        if (outputChoices[i].id == info.outputId)
            selected = i + 1;
    }
    output.setSelectedId (selected, juce::dontSendNotification);

    // Rows may be added or removed here, so the layout is run again even though the strip's own
    // size has not changed.
    refreshSends();
    resized();

    // The service can report a level below the fader's floor, such as silence; the clamp shows it
    // at the bottom of the travel.
    fader.setValue (juce::jlimit (faderFloorDb, 6.0f, mixerService.getVolumeDb (track)), juce::dontSendNotification);
    pan.setValue (mixerService.getPan (track), juce::dontSendNotification);
    trim.setValue (mixerService.getTrimDb (track), juce::dontSendNotification);
    phase.setToggleState (mixerService.isPhaseInverted (track), juce::dontSendNotification);

    // Only the first four inserts have a slot. The callbacks capture the insert's id by value
    // rather than its position, so they keep addressing the same plug-in if the order changes
    // before the next refresh.
    const auto inserts = pluginService.getInserts (track);
    for (int i = 0; i < numInsertSlots; ++i)
    {
        auto& slot = slots[(size_t)i];
        if (i < inserts.size())
        {
            const auto id = inserts[i].id;
            slot.setInsert (inserts[i]);
            slot.onOpenEditor = [this, id]
            {
                if (onOpenInsert)
                    onOpenInsert (id);
            };
            slot.onSetEnabled = [this, id] (bool enabled) { report (pluginService.setInsertEnabled (id, enabled)); };
            slot.onRemove = [this, id] { report (pluginService.removeInsert (id)); };
            slot.getSidechainSources = [this, id] { return pluginService.getSidechainSources (id); };
            slot.onSidechainChosen = [this, id] (const juce::String& trackId)
            { report (pluginService.setSidechainSource (id, trackId)); };
        }
        else
        {
            // The callbacks are cleared along with the insert, otherwise an emptied slot would
            // still hold actions for the plug-in it showed before.
            slot.setInsert (std::nullopt);
            slot.onOpenEditor = nullptr;
            slot.onSetEnabled = nullptr;
            slot.onRemove = nullptr;
            slot.getSidechainSources = nullptr;
            slot.onSidechainChosen = nullptr;
        }
    }
}

// The rows are addressed by the id of their FX track, not by their index, so a level change
// reaches the right send whatever the row's place in the list.
void ChannelStrip::refreshSends()
{
    showSends (sendRows, sendService.getSends (track), *this,
               [this] (SendRow& row, const juce::String& fxTrackId)
               {
                   row.onLevelChange = [this, fxTrackId] (float db)
                   { report (sendService.setSendLevel (track, fxTrackId, db)); };
                   row.onPreFaderChange = [this, fxTrackId] (bool preFader)
                   { report (sendService.setSendPreFader (track, fxTrackId, preFader)); };
               });
}

// The name label lets clicks through, so they arrive here in the strip's coordinates, the same
// ones the label's bounds use.
void ChannelStrip::mouseDown (const juce::MouseEvent& e)
{
    if (name.getBounds().contains (e.getPosition()) && onSelect)
        onSelect();
}

// The slot only anchors the menu; no position is passed on to insertPlugin(). The menu answers
// later, so the callback holds its own copy of the effects, which keeps the result matched to the
// list that was offered, and a SafePointer in case the strip has gone by then. Ids start at 1:
// result 3 inserts effects[2], and 0 means the menu was dismissed.
void ChannelStrip::choosePluginForSlot (juce::Component& slot)
{
    const auto effects = pluginService.getAvailableEffects();
    showMenu (buildPluginMenu (effects, 1), juce::PopupMenu::Options().withTargetComponent (&slot),
              [strip = juce::Component::SafePointer<ChannelStrip> (this), effects] (int result)
              {
                  if (strip == nullptr || result <= 0 || result > effects.size())
                      return;
                  if (auto inserted = strip->pluginService.insertPlugin (strip->track, effects[result - 1].identifier);
                      !inserted)
                      strip->reportError (inserted.error());
              });
}

void ChannelStrip::reportError (const core::Error& error)
{
    juce::Logger::writeToLog ("Mixer-Aktion fehlgeschlagen: " + messageOf (error));
    if (onError)
        onError (messageOf (error));
}

void ChannelStrip::report (const core::Result<void>& result)
{
    if (!result)
        reportError (result.error());
}

void ChannelStrip::paint (juce::Graphics& g)
{
    // Group and FX tracks get the raised background. isBus is set by refresh(), so a change of
    // track kind shows after that.
    g.fillAll (isBus ? theme::backgroundElevated : theme::backgroundPanel);
    g.setColour (colour);
    g.fillRect (0, 0, getWidth(), 4);
    g.setColour (theme::borderSubtle);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

// The sums must follow every change in resized(). With four slots, the part above the fader takes
// 196 px and the part below 54, so a strip without sends needs 196 + 80 + 54 = 330 px and one with
// two sends 374.
int ChannelStrip::getMinimumHeight() const noexcept
{
    // as resized() lays out: the margins, the name, the slots and sends, trim and pan, then
    // mute/solo and the output below the fader
    constexpr int above = 4 + 4 + 20 + 4 + numInsertSlots * 22 + 4 + 24 + 4 + 40 + 4;
    constexpr int below = 4 + 22 + 4 + 20 + 4;
    return above + (int)sendRows.size() * 22 + minFaderHeight + below;
}

// Cuts fixed pieces from the top, then from the bottom, and leaves the remainder to the meter and
// fader. The order of the cuts is the order on screen. Rectangle cuts stop at what is left, so a
// strip that is too low gives parts of no height rather than negative ones.
void ChannelStrip::resized()
{
    auto area = getLocalBounds().reduced (4);
    area.removeFromTop (4); // the colour bar lies above
    name.setBounds (area.removeFromTop (20));
    area.removeFromTop (4);
    for (auto& slot : slots)
    {
        slot.setBounds (area.removeFromTop (20));
        area.removeFromTop (2);
    }
    for (auto& row : sendRows)
    {
        row->setBounds (area.removeFromTop (20));
        area.removeFromTop (2);
    }
    area.removeFromTop (4);

    const auto knobs = area.removeFromTop (24);
    // 52 is both 24 px controls and the 4 px gap, centred as a pair: in an 84 px wide area
    // starting at x 4, trim sits at 20 and phase at 48.
    const auto trimX = knobs.getX() + (knobs.getWidth() - 52) / 2;
    trim.setBounds (trimX, knobs.getY(), 24, 24);
    phase.setBounds (trimX + 28, knobs.getY(), 24, 24);
    area.removeFromTop (4);
    pan.setBounds (area.removeFromTop (40).withSizeKeepingCentre (40, 40));
    area.removeFromTop (4);

    output.setBounds (area.removeFromBottom (20));
    area.removeFromBottom (4);
    const auto buttons = area.removeFromBottom (22);
    const auto half = buttons.getWidth() / 2;
    muteButton.setBounds (buttons.getX() + 1, buttons.getY(), juce::jmax (0, half - 2), buttons.getHeight());
    // Solo takes the width minus half rather than half, so an odd pixel is not lost.
    soloButton.setBounds (buttons.getX() + half + 1, buttons.getY(), juce::jmax (0, buttons.getWidth() - half - 2),
                          buttons.getHeight());
    area.removeFromBottom (4);

    const auto meterWidth = juce::jmin (14, area.getWidth());
    const auto meterArea = area.removeFromRight (meterWidth);
    // Ends the meter 22 px higher, beside the fader's travel instead of its 18 px text box.
    meter.setBounds (meterArea.withHeight (juce::jmax (0, meterArea.getHeight() - 22)));
    area.removeFromRight (4);
    fader.setBounds (area);
}

// A control held by the mouse is left alone, or the polled value would pull it from under the
// user's hand. Trim and phase are not polled; they change on screen through refresh().
void ChannelStrip::poll()
{
    const auto levels = mixerService.getLevels (track);
    meter.setLevels (levels.left, levels.right);
    if (!fader.isMouseButtonDown())
        fader.setValue (juce::jlimit (faderFloorDb, 6.0f, mixerService.getVolumeDb (track)),
                        juce::dontSendNotification);
    if (!pan.isMouseButtonDown())
        pan.setValue (mixerService.getPan (track), juce::dontSendNotification);
    const auto reductions = pluginService.getInsertGainReductionsDb (track);
    // Reductions are matched to slots by position, and the loop ends at the shorter of the two
    // lists.
    for (size_t i = 0; i < slots.size() && i < reductions.size(); ++i)
        slots[i].setMeterDb (reductions[i]);
}
} // namespace nq::ui
