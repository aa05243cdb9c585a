#pragma once

#include "nq/services/clips/ClipService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/ui/lanes/TrackLane.h"

#include "ServicesFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Keeps the log lines written while it lives. */
class LogLines : public juce::Logger
{
public:
    LogLines() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogLines() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};

/** Mouse input through a window's peer, as the user's mouse arrives: the peer finds the
    component under the pointer. Each gesture starts a second after the last one, so two
    gestures never count as a double-click unless asked for. */
class LanePeerMouse
{
public:
    explicit LanePeerMouse (juce::Component& window) : top (window) {}

    void press (juce::Point<int> at, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        time += 1000;
        buttons = keys.withFlags (rightButton ? juce::ModifierKeys::rightButtonModifier
                                              : juce::ModifierKeys::leftButtonModifier);
        send (at, buttons);
    }
    /** A second press soon after the last release, at the same place. */
    void pressAgain (juce::Point<int> at)
    {
        time += 50;
        send (at, buttons);
    }
    void dragTo (juce::Point<int> at) { send (at, buttons); }
    void release (juce::Point<int> at)
    {
        time += 10;
        send (at, buttons.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = {}; // the keys are let go with the button
    }
    void click (juce::Point<int> at, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        press (at, keys, rightButton);
        release (at);
    }
    void moveTo (juce::Point<int> at)
    {
        time += 1000;
        send (at, {});
    }

private:
    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        time += 10;
        juce::ModifierKeys::currentModifiers = mods;
        top.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& top;
    juce::ModifierKeys buttons;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A track lane in a window of its own at the window's top-left corner, over real services
    at 120 BPM in 4/4 (beats 0.5 s, bars 2 s); 100 px a second from time 0, snapping off. */
class TrackLaneTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<services::TrackService> (*projectService);
        clips = std::make_unique<services::ClipService> (*projectService);
        midiClips = std::make_unique<services::MidiClipService> (*projectService);
        timeline = std::make_unique<services::TimelineService> (*projectService);
        waveforms = std::make_unique<services::WaveformService> (*projectService);
        timeline->setTempoBpm (120.0);
        window.setBounds (20, 20, 1000, 200);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    void TearDown() override
    {
        lane.reset();
        window.removeFromDesktop();
        deliverPendingMessages();
        waveforms.reset();
        timeline.reset();
        midiClips.reset();
        clips.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    /** Builds the lane over the track, 80 px high plus its take lanes, recording what it asks of its owner. */
    void showLane (te::AudioTrack& track, bool snap = false)
    {
        lane = std::make_unique<ui::TrackLane> (*tracks, *clips, *midiClips, *timeline, *waveforms, track,
                                                juce::Colour (0xff4f8cff));
        ui::LaneSettings settings;
        settings.mapping.pixelsPerSecond = 100.0;
        settings.snapEnabled = snap;
        lane->setSettings (settings);
        window.addAndMakeVisible (*lane);
        lane->onSelectClip = [this] (const juce::String& id, juce::ModifierKeys mods)
        { selections.add (id + (mods.isCtrlDown() ? " ctrl" : "")); };
        lane->onMessage = [this] (const juce::String& text) { messages.add (text); };
        relayout();
    }

    void relayout() { lane->setBounds (0, 0, 1000, 80 + lane->getExtraHeight()); }

    void setTool (ui::Tool tool)
    {
        ui::LaneSettings settings;
        settings.mapping.pixelsPerSecond = 100.0;
        settings.snapEnabled = false;
        settings.tool = tool;
        lane->setSettings (settings);
    }

    /** The content the services report, into the lane. */
    void refreshLane()
    {
        lane->refresh();
        relayout();
    }

    /** A silent (or sine) mono WAV outside the project, imported at the time; its clip id. */
    juce::String importWav (te::AudioTrack& track, double start, double seconds, const juce::String& name = "clip.wav",
                            bool sine = false)
    {
        const auto file = folder / ("outside/" + name);
        writeWav (file, seconds, 48000.0, 1,
                  sine
                      ? std::function<float (int, int)> ([] (int, int i) { return 0.8f * std::sin ((float)i * 0.01f); })
                      : std::function<float (int, int)>());
        auto id = clips->importAudioFile (track, file, start);
        EXPECT_TRUE (id) << messageOf (id);
        return id ? *id : juce::String();
    }

    juce::String midiClip (te::AudioTrack& track, double start, double length)
    {
        auto id = midiClips->createEmptyClip (track, start, length);
        EXPECT_TRUE (id) << messageOf (id);
        return id ? *id : juce::String();
    }

    services::ClipInfo infoOf (te::AudioTrack& track, const juce::String& id) const
    {
        for (const auto& info : tracks->getClips (track))
            if (info.id == id)
                return info;
        return {};
    }

    ui::ClipView* viewOf (const juce::String& id) const
    {
        for (auto* child : lane->getChildren())
            if (auto* view = dynamic_cast<ui::ClipView*> (child); view != nullptr && view->getClipInfo().id == id)
                return view;
        return nullptr;
    }

    juce::Component window;
    LanePeerMouse mouse { window };
    std::unique_ptr<services::TrackService> tracks;
    std::unique_ptr<services::ClipService> clips;
    std::unique_ptr<services::MidiClipService> midiClips;
    std::unique_ptr<services::TimelineService> timeline;
    std::unique_ptr<services::WaveformService> waveforms;
    std::unique_ptr<ui::TrackLane> lane;
    juce::StringArray selections;
    juce::StringArray messages;
    LogLines log;
};
} // namespace nq::test
