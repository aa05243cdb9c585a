/*
 * Builds track headers of different kinds over one set of real services, with a fake audio device
 * opened once for the whole suite. Each test gets fresh services, makes tracks through them and
 * then wraps a track in a header that the fixture owns. The services depend on one another and the
 * headers on the services, so construction runs from the track service outwards and teardown runs
 * the other way. The remaining helpers look up a header's child controls, so that tests can read
 * or operate them.
 */
#pragma once

#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/test/FakeAudioDevice.h"
#include "nq/ui/lanes/TrackHeader.h"

#include "HeaderTestSupport.h"
#include "ServicesFixture.h"

namespace nq::test
{
/** Track headers over real services, on a fake interface of four inputs, with the merged MIDI
    input listed. */
class TrackHeaderFixture : public ServicesTest
{
protected:
    // Runs once before the suite's first test, when no fixture object exists yet; that is why it
    // is static and leaves its result in a static flag. It hides the base version, which has to be
    // called first because it provides the context used here.
    static void SetUpTestSuite()
    {
        ServicesTest::SetUpTestSuite();
        deviceOpened = openFakeDevice (context->getAudioDeviceManager(), { "in1", "in2", "in3", "in4" }, { "o1", "o2" },
                                       { 48000.0 });
        // The rescans come after the fake device is open, so that the lists are built with its
        // channels present.
        context->getDeviceManager().rescanWaveDeviceList();
        context->getDeviceManager().rescanMidiDeviceList();
    }

    void SetUp() override
    {
        // A failed assertion returns from this method and the test body is skipped, so no test
        // runs on a machine state without the fake device.
        ASSERT_TRUE (deviceOpened);
        ServicesTest::SetUp();
        tracks = std::make_unique<services::TrackService> (*projectService);
        mixer = std::make_unique<services::MixerService> (*projectService);
        transport = std::make_unique<services::TransportService> (*projectService);
        // The send service takes the track service by dereference, and the external MIDI service
        // below also takes the transport, so both must already exist.
        sends = std::make_unique<services::SendService> (*projectService, *tracks);
        externalMidi = std::make_unique<services::ExternalMidiService> (*projectService, *tracks, *transport);
    }

    void TearDown() override
    {
        // Headers were given the track service, the mixer and a track, so they go before any of
        // these and before the base closes down.
        headers.clear();
        externalMidi.reset();
        sends.reset();
        transport.reset();
        mixer.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    // The returned reference stays valid when more headers are made: the vector may move its
    // pointers, but the headers themselves stay where they are until TearDown clears them.
    ui::TrackHeader& makeHeader (te::AudioTrack& track, int width = 220, int height = 64)
    {
        headers.push_back (std::make_unique<ui::TrackHeader> (*tracks, *mixer, track));
        headers.back()->setSize (width, height);
        return *headers.back();
    }

    // Each kind is made by the service responsible for it, and the double dereference unwraps
    // first the result and then the track it holds, so creation has to succeed. Asking for an
    // instrument gives a plain audio track without a synth, the same as asking for audio; use
    // instrumentTrack for one that plays.
    te::AudioTrack& trackOfKind (services::TrackKind kind, const juce::String& name)
    {
        switch (kind)
        {
            case services::TrackKind::group: return **tracks->createGroupTrack (name);
            case services::TrackKind::fx: return **sends->createFxTrack (name);
            case services::TrackKind::externalMidi: return **externalMidi->createMidiTrack (name);
            case services::TrackKind::rackOutput:
            {
                // A rack needs a hosted instrument; its output track is marked like this.
                auto& track = addTrack (name);
                // Both properties are needed: the role marks an output and the other names its
                // rack, while rackPart sets only the latter. The null undo manager keeps these
                // changes out of the undo history.
                track.state.setProperty (services::trackProperties::rackRole, "output", nullptr);
                track.state.setProperty (services::trackProperties::rack, "rack1", nullptr);
                return track;
            }
            case services::TrackKind::audio:
            case services::TrackKind::instrument: break;
        }

        return **tracks->createAudioTrack (name, 2);
    }

    /** A track playing the program's own test synth. */
    te::AudioTrack& instrumentTrack (const juce::String& name)
    {
        // Registration precedes the listing below, which is where the synth's identifier is looked
        // up.
        context->registerInternalPlugins();
        services::PluginService plugins (*context, *projectService);
        juce::String synthId;

        // Name and format must both match; the loop does not stop at a hit, so the last match
        // would win.
        for (const auto& info : plugins.getAllPlugins())
            if (info.name == "NQ Synth" && info.format == "NQ")
                synthId = info.identifier;

        auto track = tracks->createInstrumentTrack (name, synthId);
        EXPECT_TRUE (track) << messageOf (track);
        return **track;
    }

    /** A track of a rack that is not one of its outputs. */
    te::AudioTrack& rackPart (const juce::String& name)
    {
        auto& track = addTrack (name);
        track.state.setProperty (services::trackProperties::rack, "rack1", nullptr);
        return track;
    }

    static juce::Label& labelOf (ui::TrackHeader& header) { return *findChild<juce::Label> (header); }
    static juce::ComboBox& boxOf (ui::TrackHeader& header) { return *findChild<juce::ComboBox> (header); }
    static ui::IconButton& iconButton (ui::TrackHeader& header, ui::Icon icon)
    {
        // A header can hold several icon buttons, so the predicate tells them apart by icon; the
        // button must exist, as the result is dereferenced.
        return *findChild<ui::IconButton> (header, [icon] (ui::IconButton& b) { return b.getIcon() == icon; });
    }
    static juce::TextButton& textButton (ui::TrackHeader& header, const char* text)
    {
        return *findTextButton (header, text);
    }
    // The bounds are relative to the parent, so for a direct child the point is in the header's
    // coordinates: a child at (10, 20) sized 40 x 16 gives (30, 28).
    static juce::Point<int> centreOf (juce::Component& c) { return c.getBounds().getCentre(); }

    std::unique_ptr<services::TrackService> tracks;
    std::unique_ptr<services::MixerService> mixer;
    std::unique_ptr<services::TransportService> transport;
    std::unique_ptr<services::SendService> sends;
    std::unique_ptr<services::ExternalMidiService> externalMidi;
    // Declared after the services, so that even plain member destruction removes the headers
    // first.
    std::vector<std::unique_ptr<ui::TrackHeader>> headers;
    static inline bool deviceOpened = false;
};
} // namespace nq::test
