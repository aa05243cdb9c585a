/*
 * Runs sampler and instrument tracks end to end, from the service call through the edit to the
 * sound of the hosted player. A sample goes into the Audio folder, its region into the track
 * state, and the SFZ file written from the regions is loaded into the Plendra instance at the head
 * of the track's plug-in list. The helpers dig that instance out of the track and play single
 * notes on it, so tests can compare stored regions with audible ones. Refused calls are checked
 * for their error and for what they leave behind, by comparing track counts or undo steps before
 * and after.
 */
#include "ServicesFixture.h"

#include "nq/plugins/instruments/SamplerProcessor.h"
#include "nq/services/content/ContentService.h"
#include "nq/services/content/LibraryService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/PluginManager.h"

using nq::core::ErrorCode;
using nq::services::SamplerService;
using nq::test::messageOf;

/** Instrument and sampler tracks on the program's own plug-ins only. */
class SamplerTracksTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Puts the program's own plug-ins into the catalogue, where identifierOf and the services
        // look for them.
        context->registerInternalPlugins();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        sampler = std::make_unique<SamplerService> (*projectService, *tracks, *plugins);
    }
    void TearDown() override
    {
        // Reverse order of SetUp, so no service outlives one it was built from, and all of them go
        // before the base fixture's project.
        sampler.reset();
        plugins.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    juce::File audioFolder() const { return projectService->getProjectFolder().getChildFile ("Audio"); }
    juce::File samplerFolder() const { return projectService->getProjectFolder().getChildFile ("Sampler"); }

    // Matches on name and format together, so a plug-in of the same name in another format is not
    // picked up. An empty result means not found, which callers check where it matters.
    juce::String identifierOf (const juce::String& name) const
    {
        for (const auto& info : plugins->getAllPlugins())
            if (info.name == name && info.format == "NQ")
                return info.identifier;
        return {};
    }

    static nq::te::ExternalPlugin* instrumentOf (nq::te::AudioTrack& track)
    {
        // Only the first plug-in counts, because an instrument has to sit ahead of the track's own
        // plug-ins. The result is null for an empty list and for a first plug-in that is not an
        // external one.
        auto list = track.getPluginList().getPlugins();
        return list.isEmpty() ? nullptr : dynamic_cast<nq::te::ExternalPlugin*> (list.getFirst().get());
    }

    static nq::plugins::SamplerProcessor* plendraOf (nq::te::AudioTrack& track)
    {
        // Null both when the track has no instrument and when its instrument is some other
        // plug-in, so one check covers both cases.
        auto* plugin = instrumentOf (track);
        return plugin != nullptr ? dynamic_cast<nq::plugins::SamplerProcessor*> (plugin->getAudioPluginInstance())
                                 : nullptr;
    }

    /** The peak the track's Plendra plays for one note over a tenth of a second. */
    static float peakOfNote (nq::plugins::SamplerProcessor& player, int note)
    {
        // Ten blocks of 480 samples at 48000 Hz make up the tenth of a second.
        player.prepareToPlay (48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);
        float peak = 0.0f;
        for (int block = 0; block < 10; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            // The note starts in the first block only; sending it again in later blocks would
            // retrigger the sample.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)127), 0);
            player.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
        }
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        // Gives the sound another tenth of a second to die down before the next note is measured.
        // The message is cleared after the first block so that it is sent once.
        for (int block = 0; block < 10; ++block)
        {
            buffer.clear();
            player.processBlock (buffer, off);
            off.clear();
        }
        return peak;
    }

    /** A mono sample of a steady sine at this level. */
    juce::File writeSample (const juce::File& file, float level)
    {
        // 0.3 seconds outlasts the tenth of a second that peakOfNote listens to, so the sample
        // cannot run out during a measurement.
        nq::test::writeWav (file, 0.3, 48000.0, 1,
                            [level] (int, int i) { return level * std::sin ((float)i * 0.05f); });
        return file;
    }

    int trackCount() { return nq::te::getAudioTracks (edit()).size(); }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<SamplerService> sampler;
};

TEST_F (SamplerTracksTest, InstrumentTrackHoldsTheInstrumentAheadOfTheTrackPlugins)
{
    const auto id = identifierOf ("Plendra");
    ASSERT_TRUE (id.isNotEmpty());
    auto track = tracks->createInstrumentTrack ("Keys", id);
    ASSERT_TRUE (track) << messageOf (track);
    EXPECT_EQ ((*track)->getName(), "Keys");
    ASSERT_NE (instrumentOf (**track), nullptr);
    EXPECT_EQ (instrumentOf (**track)->getName(), "Plendra");
    EXPECT_NE (plendraOf (**track), nullptr);
    EXPECT_EQ (tracks->getKind (**track), nq::services::TrackKind::instrument);
    ASSERT_FALSE (undoNames().isEmpty());
    EXPECT_EQ (undoNames()[0], "Add track");
}

TEST_F (SamplerTracksTest, UnknownOrNonInstrumentIdentifiersLeaveNoTrack)
{
    // An effect of the catalogue is known but is no instrument.
    juce::String effect;
    // There is no break, so the last effect found is used; which one it is does not matter.
    for (const auto& info : plugins->getAllPlugins())
        if (info.format == "NQ" && !info.isInstrument)
            effect = info.identifier;
    ASSERT_TRUE (effect.isNotEmpty());

    for (const auto& id : { juce::String ("NQ-nothing-0"), effect })
    {
        // Counted anew for each identifier, so that a track left by the first case cannot hide
        // behind the second.
        const int before = trackCount();
        auto track = tracks->createInstrumentTrack ("X", id);
        ASSERT_FALSE (track) << id;
        EXPECT_EQ (track.error().code, ErrorCode::notFound);
        EXPECT_EQ (messageOf (track), "Instrument not found: " + id);
        EXPECT_EQ (trackCount(), before) << "the new track is deleted again";
    }
}

TEST_F (SamplerTracksTest, SamplerTrackWithASamplePlaysItChromatically)
{
    const auto source = writeSample (folder / "outside/Pad.wav", 0.5f);
    // A single sample gives a track named after the file without its extension, with one chromatic
    // region whose root is note 60.
    auto track = sampler->createSamplerTrack (source);
    ASSERT_TRUE (track) << messageOf (track);
    EXPECT_EQ ((*track)->getName(), "Pad");
    const auto copied = audioFolder().getChildFile ("Pad.wav");
    EXPECT_TRUE (copied.existsAsFile());

    const auto regions = sampler->getRegions (**track);
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].file, copied);
    EXPECT_EQ (regions[0].note, 60);
    EXPECT_TRUE (regions[0].chromatic);

    auto* player = plendraOf (**track);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getSfzFile(), sampler->getSfzFile (**track));
    EXPECT_TRUE (sampler->getSfzFile (**track).existsAsFile());
    EXPECT_TRUE (instrumentOf (**track)->state.hasProperty ("state")) << "the loaded file is saved with the edit";
    EXPECT_GT (peakOfNote (*player, 60), 0.3f);
    // Note 72 is an octave above the root and has no region of its own, so it sounds only if the
    // one region covers it.
    EXPECT_GT (peakOfNote (*player, 72), 0.3f) << "chromatic: every key plays";
}

TEST_F (SamplerTracksTest, EmptyDrumKitHasTheGeneralMidiMapAndNoFile)
{
    // An empty file asks for a drum kit instead of a sample. With no regions there is nothing to
    // write, so neither an SFZ file nor the Sampler folder appears.
    auto track = sampler->createSamplerTrack ({});
    ASSERT_TRUE (track) << messageOf (track);
    EXPECT_EQ ((*track)->getName(), "Drum kit");
    EXPECT_EQ ((*track)->state[nq::services::trackProperties::drumMap].toString(), "gm");
    EXPECT_EQ ((*track)->state[nq::services::trackProperties::samplerRegions].toString(), "[]");
    EXPECT_TRUE (sampler->isSamplerTrack (**track));
    EXPECT_FALSE (samplerFolder().exists());
    ASSERT_NE (plendraOf (**track), nullptr);
    EXPECT_EQ (plendraOf (**track)->getSfzFile(), juce::File());
}

TEST_F (SamplerTracksTest, DroppedSamplesMakeAOneShotKitInNoteOrder)
{
    const auto pad = writeSample (folder / "outside/pad.wav", 0.5f);
    const auto kick = writeSample (folder / "outside/kick.wav", 0.6f);
    const auto snare = writeSample (folder / "outside/snare.wav", 0.3f);
    const auto kick2 = writeSample (folder / "outside/kick2.wav", 0.2f);

    // Starts from a chromatic track on purpose: the first sample dropped on a note has to replace
    // the pad, since a region over all keys would sound along with the kit.
    auto created = sampler->createSamplerTrack (pad);
    ASSERT_TRUE (created);
    auto& track = **created;

    // Dropped as 38 and then 36, so the order 36, 38 further down comes from sorting by note, not
    // from the order of the calls.
    ASSERT_TRUE (sampler->assignSample (track, snare, 38));
    ASSERT_TRUE (sampler->assignSample (track, kick, 36));
    auto regions = sampler->getRegions (track);
    ASSERT_EQ (regions.size(), 2u) << "the chromatic sample is gone";
    EXPECT_EQ (regions[0].note, 36);
    EXPECT_EQ (regions[1].note, 38);
    EXPECT_FALSE (regions[0].chromatic);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Assign sample");

    // Fetched once and used again after the next drop, which works because the new file is loaded
    // into the same plug-in instance.
    auto* player = plendraOf (track);
    ASSERT_NE (player, nullptr);
    // The sample levels 0.6 and 0.3 differ by more than both tolerances together, so swapped notes
    // would fail.
    EXPECT_NEAR (peakOfNote (*player, 36), 0.6f, 0.1f);
    EXPECT_NEAR (peakOfNote (*player, 38), 0.3f, 0.1f);
    EXPECT_EQ (peakOfNote (*player, 60), 0.0f) << "the chromatic sample no longer plays";

    // A second drop on note 36 replaces the kick: the level there falls from 0.6 to 0.2 and the
    // count stays at two.
    ASSERT_TRUE (sampler->assignSample (track, kick2, 36));
    regions = sampler->getRegions (track);
    ASSERT_EQ (regions.size(), 2u) << "one region per note";
    EXPECT_EQ (regions[0].file.getFileName(), "kick2.wav");
    EXPECT_NEAR (peakOfNote (*player, 36), 0.2f, 0.1f);

    // The file follows the stored regions in note order and no longer mentions the replaced kick.
    const auto sfzText = sampler->getSfzFile (track).loadFileAsString();
    EXPECT_TRUE (sfzText.contains ("<region> sample=../Audio/kick2.wav key=36 loop_mode=one_shot ampeg_release=0.05\r\n"
                                   "<region> sample=../Audio/snare.wav key=38"));
}

TEST_F (SamplerTracksTest, RemovingTheLastSampleUnloadsThePlayerButKeepsTheSamplerTrack)
{
    auto created = sampler->createSamplerTrack ({});
    ASSERT_TRUE (created);
    auto& track = **created;
    ASSERT_TRUE (sampler->assignSample (track, writeSample (folder / "outside/kick.wav", 0.5f), 36));
    auto* player = plendraOf (track);
    ASSERT_NE (player, nullptr);
    ASSERT_GT (peakOfNote (*player, 36), 0.3f);

    // Removing from a note without a sample must fail before an undo step is opened, or the user
    // would get a step that undoes nothing.
    const auto stepsBefore = undoNames().size();
    auto missing = sampler->removeSample (track, 40);
    EXPECT_EQ (missing.error().code, ErrorCode::notFound);
    EXPECT_EQ (messageOf (missing), "There is no sample on this note.");
    EXPECT_EQ (undoNames().size(), stepsBefore);

    ASSERT_TRUE (sampler->removeSample (track, 36));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Remove sample");
    // The property goes back to [] instead of being removed, which is what keeps this a sampler
    // track that can take new samples.
    EXPECT_EQ (track.state[nq::services::trackProperties::samplerRegions].toString(), "[]");
    EXPECT_TRUE (sampler->isSamplerTrack (track));
    // The same instance as before now has no file, so it is unloaded in place rather than taken
    // off the track.
    EXPECT_EQ (player->getSfzFile(), juce::File());
    EXPECT_EQ (peakOfNote (*player, 36), 0.0f);
}

TEST_F (SamplerTracksTest, RefusedDropsOpenNoUndoStep)
{
    auto kit = sampler->createSamplerTrack ({});
    ASSERT_TRUE (kit);
    auto& plain = addTrack ("Guitar");
    const auto sample = writeSample (folder / "outside/kick.wav", 0.5f);
    // Taken after the tracks and the sample are set up, so that only steps opened by the refused
    // drops would change the count.
    const auto stepsBefore = undoNames().size();

    struct Case
    {
        nq::te::AudioTrack* track;
        juce::File sample;
        int note;
        ErrorCode code;
        juce::String message;
    };
    // 128 and -1 lie just outside the valid notes at either end. The other two cases use a valid
    // note, so their errors come from the track and from the file.
    const Case cases[] {
        { *kit, sample, 128, ErrorCode::invalidRequest, "The note must be between 0 and 127." },
        { *kit, sample, -1, ErrorCode::invalidRequest, "The note must be between 0 and 127." },
        { &plain, sample, 36, ErrorCode::unsupportedContent,
          "Samples can be dropped on tracks with Plendra. Track > Sampler track creates one." },
        { *kit, folder / "none.wav", 36, ErrorCode::notFound,
          "Sample not found: " + (folder / "none.wav").getFullPathName() },
    };
    for (const auto& c : cases)
    {
        auto result = sampler->assignSample (*c.track, c.sample, c.note);
        ASSERT_FALSE (result) << c.message;
        EXPECT_EQ (result.error().code, c.code);
        EXPECT_EQ (messageOf (result), c.message);
    }
    EXPECT_EQ (undoNames().size(), stepsBefore);
    EXPECT_EQ (sampler->getRegions (**kit).size(), 0u);

    // The missing player is found before the regions are stored, so the plain track does not turn
    // into a sampler track.
    auto noPlayer = sampler->writeAndLoad (plain, {});
    EXPECT_EQ (noPlayer.error().code, ErrorCode::unsupportedContent);
    EXPECT_EQ (messageOf (noPlayer), "The track has no Plendra.");
    EXPECT_FALSE (sampler->isSamplerTrack (plain));
}

TEST_F (SamplerTracksTest, TrackFromAnSfzPlaysTheFileAsItIs)
{
    // The SFZ names its sample relative to its own folder, so lib/samples has to sit next to it
    // for the note to sound.
    writeSample (folder / "lib/samples/bell.wav", 0.5f);
    const auto sfz = folder / "lib/Bells.sfz";
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=samples/bell.wav key=70\n"));

    // An empty name falls back to the file name without its extension.
    auto track = sampler->createTrackFromSfz (sfz, {});
    ASSERT_TRUE (track) << messageOf (track);
    EXPECT_EQ ((*track)->getName(), "Bells");
    // The file is loaded from where it lies and no regions are stored, so the track is not treated
    // as a kit whose SFZ the program writes itself.
    EXPECT_FALSE (sampler->isSamplerTrack (**track));
    EXPECT_FALSE (samplerFolder().exists());
    auto* player = plendraOf (**track);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getSfzFile(), sfz);
    EXPECT_GT (peakOfNote (*player, 70), 0.3f);

    auto named = sampler->createTrackFromSfz (sfz, "Glocken");
    ASSERT_TRUE (named);
    EXPECT_EQ ((*named)->getName(), "Glocken");

    // Serves both failures below: a missing file is noticed before a track is made and leaves the
    // count alone, while a file without regions fails only on loading, when the track already
    // exists, giving one more.
    const int before = trackCount();
    auto missing = sampler->createTrackFromSfz (folder / "none.sfz", {});
    EXPECT_EQ (missing.error().code, ErrorCode::notFound);
    EXPECT_EQ (messageOf (missing), "SFZ file not found: " + (folder / "none.sfz").getFullPathName());
    EXPECT_EQ (trackCount(), before);

    // A file the player refuses still leaves its track behind, with the player's own error.
    const auto empty = folder / "lib/Empty.sfz";
    ASSERT_TRUE (empty.replaceWithText ("// nothing to play\n"));
    auto refused = sampler->createTrackFromSfz (empty, {});
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, ErrorCode::invalidRequest);
    EXPECT_EQ (messageOf (refused), "SFZ file contains no playable regions: Empty.sfz");
    EXPECT_EQ (trackCount(), before + 1);
}

TEST_F (SamplerTracksTest, WithoutPlendraInTheCatalogueNothingIsCreated)
{
    auto& known = context->getEngine().getPluginManager().knownPluginList;
    // The description is a copy owned by the test, so it outlives the removal and can be put back
    // afterwards.
    auto description = known.getTypeForIdentifierString (identifierOf ("Plendra"));
    ASSERT_NE (description, nullptr);
    known.removeType (*description);

    const auto sfz = folder / "Kit.sfz";
    // The sample does not exist, but the lookup of Plendra fails first and its error is the one
    // reported.
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=x.wav\n"));
    const int before = trackCount();
    auto fromSfz = sampler->createTrackFromSfz (sfz, {});
    auto fresh = sampler->createSamplerTrack ({});
    // Put back before the checks, because a failed ASSERT leaves the test at once and would skip
    // it.
    known.addType (*description);

    for (const auto* result : { &fromSfz, &fresh })
    {
        ASSERT_FALSE (*result);
        EXPECT_EQ (result->error().code, ErrorCode::notFound);
        EXPECT_EQ (messageOf (*result), "Plendra is not registered.");
    }
    EXPECT_EQ (trackCount(), before);

    closeProject();
    // Plendra is registered again by now, so this error comes from the closed project alone.
    auto closed = sampler->createSamplerTrack ({});
    EXPECT_EQ (messageOf (closed), "No project is open.");
}

TEST_F (SamplerTracksTest, LibraryEntriesStartTracksByTheirPrefix)
{
    nq::services::ContentService content (folder / "Content", {});
    // Built on the fixture's own services, so the tracks it creates land in the same edit that
    // trackCount looks at.
    nq::services::LibraryService library (*plugins, content, *sampler, *tracks, folder / "data/Bibliothek.json");

    // The part before the colon picks the way a track is made, and the rest is handed on as
    // plug-in identifier or as file path.
    auto fromPlugin = library.createTrack ("plugin:" + identifierOf ("Plendra"));
    ASSERT_TRUE (fromPlugin) << messageOf (fromPlugin);
    EXPECT_EQ ((*fromPlugin)->getName(), "Plendra");
    EXPECT_NE (plendraOf (**fromPlugin), nullptr);

    writeSample (folder / "lib/bell.wav", 0.5f);
    const auto sfz = folder / "lib/Bells.sfz";
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=bell.wav key=70\n"));
    auto fromSfz = library.createTrack ("sfz:" + sfz.getFullPathName());
    ASSERT_TRUE (fromSfz) << messageOf (fromSfz);
    EXPECT_EQ ((*fromSfz)->getName(), "Bells");
    ASSERT_NE (plendraOf (**fromSfz), nullptr);
    EXPECT_GT (peakOfNote (*plendraOf (**fromSfz), 70), 0.3f);

    const int before = trackCount();
    // The SFZ message ends after its colon: a relative path such as Bells.sfz is not resolved
    // against any folder, so there is no full path to show.
    const std::tuple<juce::String, ErrorCode, juce::String> refusals[] {
        { "plugin:NQ-nothing-0", ErrorCode::notFound, "Instrument not found." },
        { "sfz:Bells.sfz", ErrorCode::notFound, "SFZ file not found: " },
        { "other:x", ErrorCode::invalidRequest, "Unknown entry." },
    };
    for (const auto& [id, code, message] : refusals)
    {
        auto result = library.createTrack (id);
        ASSERT_FALSE (result) << id;
        EXPECT_EQ (result.error().code, code) << id;
        EXPECT_EQ (messageOf (result), message) << id;
    }
    EXPECT_EQ (trackCount(), before);
}
