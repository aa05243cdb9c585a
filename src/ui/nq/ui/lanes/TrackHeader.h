#pragma once

#include "nq/services/tracks/TrackInfo.h"
#include "nq/ui/lanes/BakeAction.h"
#include "nq/ui/look/IconButton.h"
#include "nq/ui/mixer/LevelMeter.h"
#include "nq/ui/arrange/RowReorderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class TrackService;
class MixerService;
} // namespace nq::services

namespace nq::ui
{
/** The left part of one track row: colour, name, arm, mute and solo, the automation, instrument
    and bake buttons, the input choice and a level meter; the track's context and bake menus, and
    the drag that moves the row. Every change goes through the track service. Message thread. */
class TrackHeader : public juce::Component
{
public:
    /** The track and the services outlive the header. */
    TrackHeader (services::TrackService&, services::MixerService&, te::AudioTrack&);
    ~TrackHeader() override;

    /** At every press anywhere in the header, its controls included. */
    std::function<void()> onSelect;
    /** With the automation button's new state. */
    std::function<void (bool shown)> onAutomationToggled;
    std::function<void()> onOpenInstrument;
    /** With the action chosen in the bake menu. */
    std::function<void (BakeAction)> onBake;
    /** At every step of a drag that moves the row, with the mouse's screen y. */
    std::function<void (int screenY)> onReorderHover;
    /** Once when that drag ends, with the mouse's screen y. */
    std::function<void (int screenY)> onReorderDrop;
    /** With the message of a failed context-menu action; the header may be gone by then. */
    std::function<void (const juce::String& message)> onError;

    /** Reads everything afresh from the track service. */
    void refresh();
    /** Feeds the meter the track's peaks since the last call. */
    void updateMeter();
    void setSelected (bool shouldBeSelected);
    /** Sets the automation button without calling onAutomationToggled. */
    void setAutomationShown (bool shown);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void showContextMenu();
    void showBakeMenu();
    void rebuildInputChoices (const services::TrackInfo&);
    bool isDragHandle (const juce::MouseEvent&) const;
    void inputChosen();

    services::TrackService& trackService;
    services::MixerService& mixerService;
    te::AudioTrack& track;

    juce::Colour colour;
    bool selected = false;

    juce::Label nameLabel;
    juce::ComboBox inputBox;
    juce::TextButton recordButton { "R" }, muteButton { "M" }, soloButton { "S" };
    IconButton automationButton, instrumentButton, bakeButton;
    LevelMeter meter;

    services::TrackInfo info;
    juce::Array<services::AudioInputInfo> inputChoices;

    ChildMouseForwarder childMouse { *this };
    RowReorderDrag reorder { *this, nameLabel };

    JUCE_DECLARE_NON_COPYABLE (TrackHeader)
};
} // namespace nq::ui
