/*
 * Connects the controls for tempo following, material tempo and pitch with the clip service. A
 * change is sent to the service, then refresh() reads the clip back from the track, so the
 * controls show what holds even after a refused change. Code that writes into the controls does so
 * without notification, otherwise their handlers would send the value again. A detected tempo
 * first lands in the text field and goes on to the clip at once only while following is switched
 * on.
 */
#include "nq/ui/lanes/ClipStretchPanel.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void ClipStretchPanel::PitchSlider::mouseUp (const juce::MouseEvent& e)
{
    // The slider finishes its own gesture first; onRelease then reads the final value.
    juce::Slider::mouseUp (e);

    if (onRelease)
        onRelease();
}

ClipStretchPanel::ClipStretchPanel (services::ClipService& clips, services::TrackService& tracks,
                                    te::AudioTrack& trackToUse, const juce::String& clipIdToUse)
    : clipService (clips), trackService (tracks), track (trackToUse), clipId (clipIdToUse)
{
    followSwitch.setButtonText (TRANS ("Follow tempo"));
    followSwitch.setTooltip (TRANS (
        "Music mode: tempo changes in the project stretch the material along. Needs the tempo of the material."));
    followSwitch.onClick = [this] { applyFollow(); };

    tempoCaption.setText (TRANS ("Tempo of the material"), juce::dontSendNotification);

    // A single click edits; leaving the field keeps what was typed, since that is the tempo meant.
    tempoField.setEditable (true, false, false);
    tempoField.setColour (juce::Label::backgroundColourId, theme::backgroundInput);
    tempoField.setTooltip (TRANS ("Tempo in BPM; leave empty and click \"Detect\""));
    tempoField.onTextChange = [this]
    {
        // With the switch off nothing is sent here; a later click on the switch reads the field
        // itself.
        if (followSwitch.getToggleState())
            applyFollow();
    };

    detectButton.setButtonText (TRANS ("Detect"));
    detectButton.setTooltip (TRANS ("Estimate the tempo from the rhythm (needs at least 4 s with clear beats)"));
    detectButton.onClick = [this] { detect(); };

    pitchCaption.setText (TRANS ("Pitch"), juce::dontSendNotification);

    pitchSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    pitchSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 22);
    pitchSlider.setRange (-24.0, 24.0, 0.1);
    pitchSlider.setTextValueSuffix (" " + TRANS ("st"));
    pitchSlider.setDoubleClickReturnValue (true, 0.0);
    pitchSlider.setTooltip (TRANS ("Pitch in semitones, length stays. Double-click: 0"));
    // While the button is held a drag is under way: it applies once, when released.
    pitchSlider.onValueChange = [this]
    {
        // A value typed into the text box arrives with no button held and applies at once.
        if (!pitchSlider.isMouseButtonDown())
            applyPitch();
    };
    pitchSlider.onRelease = [this] { applyPitch(); };

    statusLine.setFont (juce::Font (12.0f));
    statusLine.setColour (juce::Label::textColourId, theme::textSecondary);

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &followSwitch, &tempoCaption, &tempoField, &detectButton, &pitchCaption, &pitchSlider, &statusLine })
        addAndMakeVisible (child);

    refresh();
    // Setting the size lays out the children through resized(). Four rows of 26 px with gaps of 4
    // px take 120 of the 134 px left inside the border.
    setSize (340, 150);
}

// Looks the clip up by its id on each call instead of keeping a copy, so a change made elsewhere
// is seen at the next refresh().
services::ClipInfo ClipStretchPanel::currentClip() const
{
    for (const auto& clip : trackService.getClips (track))
        if (clip.id == clipId)
            return clip;

    return {};
}

void ClipStretchPanel::refresh()
{
    const auto clip = currentClip();
    followSwitch.setToggleState (clip.autoTempo, juce::dontSendNotification);
    pitchSlider.setValue (clip.pitchChange, juce::dontSendNotification);

    // A clip without a tempo leaves the field alone, so a typed or detected value that has not
    // been sent yet is not wiped.
    if (clip.bpm > 0.0)
        tempoField.setText (juce::String (clip.bpm, 2), juce::dontSendNotification);

    // The percentage is playing speed, not length: a ratio of 0.5 shows as 50 %. It is given only
    // while the clip does not follow the project tempo.
    if (clip.autoTempo)
        statusLine.setText (TRANS ("Length follows the project tempo."), juce::dontSendNotification);
    else
        statusLine.setText (
            plugins::i18n::format (TRANS ("Speed: {percent} %  (Alt+drag on the right clip edge stretches)"),
                                   { { "percent", juce::String (juce::roundToInt (100.0 * clip.speedRatio)) } }),
            juce::dontSendNotification);
}

// Sends the switch and the tempo in one call, whichever of them changed. An empty field reads as
// 0.0 and is passed on like that, so the service decides whether it will do.
void ClipStretchPanel::applyFollow()
{
    // Both decimal marks are accepted: "98,5" is the German way to write 98.5.
    const auto bpm = tempoField.getText().replaceCharacter (',', '.').getDoubleValue();

    if (auto done = clipService.setFollowsTempo ({ clipId }, followSwitch.getToggleState(), bpm); !done)
        report (done.error());

    // Runs after a failure too: the switch then goes back to the state the clip really has.
    refresh();
}

void ClipStretchPanel::detect()
{
    auto detected = clipService.detectTempo (clipId);

    // A failed estimate leaves the text in the field untouched.
    if (!detected)
    {
        report (detected.error());
        return;
    }

    // Written without notification, so onTextChange does not fire and the tempo is applied at most
    // once, by the check below.
    tempoField.setText (juce::String (*detected, 2), juce::dontSendNotification);

    if (followSwitch.getToggleState())
        applyFollow();
}

void ClipStretchPanel::applyPitch()
{
    if (auto done = clipService.setPitch ({ clipId }, (float)pitchSlider.getValue()); !done)
        report (done.error());

    // Puts the slider back on the clip's pitch if the service refused the new one.
    refresh();
}

void ClipStretchPanel::report (const core::Error& error)
{
    if (onError)
        onError (juce::String::fromUTF8 (error.message.c_str()));
}

void ClipStretchPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    // Rectangle's removeFrom... calls never take more than what is left, so nothing goes below 0.
    auto takeRow = [&area]
    {
        auto row = area.removeFromTop (26);
        area.removeFromTop (4);
        return row;
    };

    followSwitch.setBounds (takeRow());

    auto tempoRow = takeRow();
    tempoCaption.setBounds (tempoRow.removeFromLeft (130));
    detectButton.setBounds (tempoRow.removeFromRight (80));
    tempoRow.removeFromRight (4);
    // The field takes what the caption, the button and the gap leave over: at the initial width
    // 324 - 130 - 80 - 4 = 110 px.
    tempoField.setBounds (tempoRow);

    auto pitchRow = takeRow();
    pitchCaption.setBounds (pitchRow.removeFromLeft (70));
    pitchSlider.setBounds (pitchRow);

    statusLine.setBounds (takeRow());
}
} // namespace nq::ui
