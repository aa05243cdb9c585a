#pragma once

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/lanes/TrackHeader.h"
#include "nq/ui/lanes/TrackLane.h"

#include "ArrangeViewProbe.h"

#include "ServicesFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Keeps the log lines written while it lives. */
class ArrangeLogLines : public juce::Logger
{
public:
    ArrangeLogLines() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ArrangeLogLines() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};

/** Mouse and wheel input through the view's window peer, as a user's arrives: the peer finds the
    component under the pointer. Gestures lie a second apart, so none counts as a double-click. */
class ArrangePeerMouse
{
public:
    explicit ArrangePeerMouse (juce::Component& window) : top (window) {}

    void press (juce::Point<int> at, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        time += 1000;
        buttons = keys.withFlags (rightButton ? juce::ModifierKeys::rightButtonModifier
                                              : juce::ModifierKeys::leftButtonModifier);
        send (at, buttons);
    }
    void dragTo (juce::Point<int> at) { send (at, buttons); }
    void release (juce::Point<int> at)
    {
        send (at, buttons);
        send (at, buttons.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = {};
    }
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {})
    {
        press (from, keys);
        dragTo ((from + to) / 2);
        dragTo (to);
        release (to);
    }
    void wheel (juce::Point<int> at, float deltaX, float deltaY, juce::ModifierKeys keys = {})
    {
        time += 1000;
        juce::ModifierKeys::currentModifiers = keys;
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        top.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), time, details);
        juce::ModifierKeys::currentModifiers = {};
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

/** An arrangement view over real services, in a window of its own (1200 x 700 at the screen's
    top-left corner), at 120 BPM in 4/4: beats of 0.5 s, bars of 2 s. It records what the view
    asks of its owner. Rows begin at view y 98 (ruler 24, signature track 54, marker track 20). */
template <typename ServicesBase>
class ArrangeViewTestOn : public ServicesBase
{
protected:
    using ServicesBase::folder;
    using ServicesBase::projectService;
    using ServicesBase::undoNames;

    static constexpr int rowsTop = 98;

    void SetUp() override
    {
        ServicesBase::SetUp();
        if (this->HasFatalFailure())
            return;
        tracks = std::make_unique<services::TrackService> (*projectService);
        clips = std::make_unique<services::ClipService> (*projectService);
        midiClips = std::make_unique<services::MidiClipService> (*projectService);
        transport = std::make_unique<services::TransportService> (*projectService);
        timeline = std::make_unique<services::TimelineService> (*projectService);
        waveforms = std::make_unique<services::WaveformService> (*projectService);
        mixer = std::make_unique<services::MixerService> (*projectService);
        automation = std::make_unique<services::AutomationService> (*projectService);
        signatures = std::make_unique<services::SignatureService> (*projectService);
        markers = std::make_unique<services::MarkerService> (*projectService);
        timeline->setTempoBpm (120.0);
        deliverPendingMessages();
    }

    void TearDown() override
    {
        closeView();
        markers.reset();
        signatures.reset();
        automation.reset();
        mixer.reset();
        waveforms.reset();
        timeline.reset();
        transport.reset();
        midiClips.reset();
        clips.reset();
        tracks.reset();
        ServicesBase::TearDown();
    }

    ui::ArrangeView::Services services()
    {
        return { *tracks,    *clips, *midiClips,  *transport,  *timeline,
                 *waveforms, *mixer, *automation, *signatures, *markers };
    }

    /** Makes the view, wires its callbacks to the records below and puts it on the screen. */
    ui::ArrangeView& openView (int width = 1200, int height = 700)
    {
        view = std::make_unique<ui::ArrangeView> (services());
        view->onTrackSelected = [this] (te::AudioTrack* track) { announced.push_back (track); };
        view->onError = [this] (const juce::String& message) { errors.add (message); };
        view->onClipSelectionChanged = [this] { ++selectionNotices; };
        view->setBounds (0, 0, width, height);
        view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view->setVisible (true);
        deliverPendingMessages();
        return *view;
    }

    void closeView()
    {
        if (view != nullptr)
            view->removeFromDesktop();

        view.reset();
        deliverPendingMessages();
    }

    /** A stereo audio track made through the service (its own undo step "Add track"). */
    te::AudioTrack& audioTrack (const juce::String& name)
    {
        auto created = tracks->createAudioTrack (name, 2);
        EXPECT_TRUE (created) << messageOf (created);
        return **created;
    }

    /** A track that plays an external instrument: it takes MIDI clips, as an instrument track does. */
    te::AudioTrack& midiTrack (const juce::String& name)
    {
        auto& track = audioTrack (name);
        track.state.setProperty (services::trackProperties::externalMidi, true, nullptr);
        return track;
    }

    te::FolderTrack& folderTrack (const juce::String& name)
    {
        auto created = tracks->createFolderTrack (name);
        EXPECT_TRUE (created) << messageOf (created);
        return **created;
    }

    /** A clip of `length` seconds of quiet from a new WAV file, imported at `start`. */
    juce::String addClip (te::AudioTrack& track, double start, double length = 1.0)
    {
        const auto file = folder / ("clip" + juce::String (++clipFiles) + ".wav");
        writeWav (file, length, 48000.0, 1, [] (int, int sample) { return 0.25f * std::sin ((float)sample * 0.05f); });
        auto imported = clips->importAudioFile (track, file, start);
        EXPECT_TRUE (imported) << messageOf (imported);
        return imported ? *imported : juce::String();
    }

    services::ClipInfo clipInfo (const juce::String& id)
    {
        for (auto* track : tracks->getAudioTracks())
            for (const auto& clip : tracks->getClips (*track))
                if (clip.id == id)
                    return clip;

        return {};
    }

    te::AudioTrack* trackOfClip (const juce::String& id)
    {
        for (auto* track : tracks->getAudioTracks())
            for (const auto& clip : tracks->getClips (*track))
                if (clip.id == id)
                    return track;

        return nullptr;
    }

    /** Delivers the services' notifications; the view rebuilds or refreshes its rows. */
    void settle() { deliverPendingMessages(); }

    /** The view's rows, selections and layout, which its owner never reads. */
    ui::ArrangeViewProbe probe() const { return ui::ArrangeViewProbe (*view); }

    const ui::ArrangeViewProbe::TrackRow& row (int index) { return probe().getTrackRows()[(size_t)index]; }

    /** A point of a track row's lane in view (and window) coordinates. */
    juce::Point<int> inLane (int rowIndex, double seconds, int dy = 0)
    {
        auto& lane = *row (rowIndex).lane;
        const auto bounds = view->getLocalArea (lane.getParentComponent(), lane.getBounds());
        const auto x = ui::ArrangeViewProbe::headerWidth + view->getTimeMapping().secondsToX (seconds);
        return { x, bounds.getCentreY() + dy };
    }

    juce::Rectangle<int> inView (const juce::Component& child)
    {
        return view->getLocalArea (child.getParentComponent(), child.getBounds());
    }

    void setMapping (double pixelsPerSecond, double start = 0.0)
    {
        view->showTimeRange (start, start + probe().getLaneWidth() / pixelsPerSecond);
    }

    std::unique_ptr<services::TrackService> tracks;
    std::unique_ptr<services::ClipService> clips;
    std::unique_ptr<services::MidiClipService> midiClips;
    std::unique_ptr<services::TransportService> transport;
    std::unique_ptr<services::TimelineService> timeline;
    std::unique_ptr<services::WaveformService> waveforms;
    std::unique_ptr<services::MixerService> mixer;
    std::unique_ptr<services::AutomationService> automation;
    std::unique_ptr<services::SignatureService> signatures;
    std::unique_ptr<services::MarkerService> markers;
    std::unique_ptr<ui::ArrangeView> view;

    std::vector<te::AudioTrack*> announced;
    juce::StringArray errors;
    int selectionNotices = 0;
    int clipFiles = 0;
};

using ArrangeViewTest = ArrangeViewTestOn<ServicesTest>;
} // namespace nq::test
