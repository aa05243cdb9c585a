/*
 * Tests editing of audio clips through two services that work on the same project: one for warp
 * markers, attack detection and quantising, one for import, range edits and tempo. The sources are
 * generated click tracks, so attack times, lengths and tempo are known in advance and can be
 * compared as numbers. Refusals are checked by their message, and in several tests the list of
 * undo names shows that a refused call left no step behind.
 */
#include "ServicesFixture.h"

#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/WaveAudioClip.h"

using nq::dsp::warp::WarpMarker;
using nq::services::AudioEditService;
using nq::services::ClipService;

namespace
{
/** Short clicks every `interval` seconds, the first at `first`. */
std::function<float (int, int)> clicks (double interval, double first = 0.0, double rate = 48000.0)
{
    // Captures by copy, since the returned function is called after the parameters of clicks have
    // gone.
    return [=] (int, int i)
    {
        const double t = i / rate - first;
        // Before the first click fmod would return a negative phase, which passes the test below
        // 0.002 and would sound, so this part is silenced explicitly.
        if (t < 0.0)
            return 0.0f;
        const double phase = std::fmod (t, interval);
        // A click is the first 2 ms of each interval, filled with a 2 kHz sine: four cycles, or 96
        // samples at 48 kHz.
        return phase < 0.002 ? 0.9f * (float)std::sin (phase * 2.0 * juce::MathConstants<double>::pi * 2000.0) : 0.0f;
    };
}
} // namespace

class AudioEditTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<ClipService> (*projectService);
        audioEdits = std::make_unique<AudioEditService> (*projectService);
        track = &addTrack ("Drums");
    }
    void TearDown() override
    {
        // The services were built on the project service, so they are released before the base
        // fixture takes it down.
        audioEdits.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    // Writes a mono file whose first click is at 0.25 s, imports it on the track at start and
    // returns the clip found under the new id. With 4 s and an interval of 0.5 the clicks fall at
    // 0.25, 0.75 and so on up to 3.75, eight in all.
    nq::te::WaveAudioClip& importClicks (const juce::String& name, double seconds, double interval, double start = 0.0)
    {
        auto file = folder / ("outside/" + name);
        nq::test::writeWav (file, seconds, 48000.0, 1, clicks (interval, 0.25));
        auto id = clips->importAudioFile (*track, file, start);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return *audioEdits->findAudioClip (*id);
    }

    std::unique_ptr<ClipService> clips;
    std::unique_ptr<AudioEditService> audioEdits;
    nq::te::AudioTrack* track = nullptr;
};

TEST_F (AudioEditTest, WarpMarkersStretchUpToFourTimes)
{
    auto& clip = importClicks ("beat.wav", 8.0, 0.5);
    const auto id = clip.itemID.toString();

    // Source 0 to 2 s is spread over 0 to 8 s, a factor of 4, which is the largest one allowed.
    ASSERT_TRUE (audioEdits->setWarpMarkers (id, { { 2.0, 8.0 } })) << "first section stretched by exactly 4";
    EXPECT_TRUE (clip.getWarpTime());
    EXPECT_EQ (clip.getTimeStretchMode(), nq::te::TimeStretcher::signalsmithDefault);
    // The 6 s of source after the marker keep their speed: 8 + 6 = 14.
    EXPECT_DOUBLE_EQ (audioEdits->getWarpedLengthSeconds (id), 14.0) << "the end keeps slope 1 after the last marker";
    EXPECT_EQ (undoNames().strings.getLast(), "Warp audio");

    const auto before = undoNames();
    // In turn: 8.02 / 2 = 4.01, just above the limit; two markers on the same source time; and a
    // second marker whose warped time goes back from 3.0 to 2.5.
    const std::vector<std::vector<WarpMarker>> refused { { { 2.0, 8.02 } },
                                                         { { 2.0, 3.0 }, { 2.0, 4.0 } },
                                                         { { 2.0, 3.0 }, { 3.0, 2.5 } } };
    for (const auto& markers : refused)
        EXPECT_EQ (
            nq::test::messageOf (audioEdits->setWarpMarkers (id, markers)),
            "These warp markers are not possible: they overtake each other or stretch a section more than four times.");
    EXPECT_EQ (undoNames(), before);

    // The markers are passed out of order and come back sorted by source time. The one at source 0
    // is accepted but not returned, which leaves two.
    ASSERT_TRUE (audioEdits->setWarpMarkers (id, { { 4.0, 5.0 }, { 0.0, 0.5 }, { 2.0, 2.5 } }));
    auto markers = audioEdits->getWarpMarkers (id);
    ASSERT_TRUE (markers);
    ASSERT_EQ (markers->size(), 2u) << "a marker at the source start is no marker of the engine";
    EXPECT_DOUBLE_EQ ((*markers)[0].sourceSeconds, 2.0);
    EXPECT_DOUBLE_EQ ((*markers)[1].warpedSeconds, 5.0);

    // An empty list is valid input: it removes the markers, and the length returns to the 8 s of
    // the source.
    ASSERT_TRUE (audioEdits->setWarpMarkers (id, {}));
    EXPECT_TRUE (audioEdits->getWarpMarkers (id)->empty());
    EXPECT_DOUBLE_EQ (audioEdits->getWarpedLengthSeconds (id), 8.0);

    ASSERT_TRUE (audioEdits->setWarpMarkers (id, { { 2.0, 3.0 } }));
    ASSERT_TRUE (audioEdits->clearWarp (id));
    EXPECT_FALSE (clip.getWarpTime());
    EXPECT_TRUE (audioEdits->getWarpMarkers (id)->empty());
    EXPECT_EQ (undoNames().strings.getLast(), "Remove warp");
}

TEST_F (AudioEditTest, ReversedOrBakedClipsAreReadButNotWarped)
{
    auto& clip = importClicks ("beat.wav", 4.0, 0.5);
    const auto id = clip.itemID.toString();
    // Reversing blocks even an empty marker list, while reading markers and detecting attacks
    // still work.
    clip.setIsReversed (true);
    EXPECT_EQ (nq::test::messageOf (audioEdits->setWarpMarkers (id, {})),
               "Not possible on reversed clips. Turn off \"Reverse\" first.");
    EXPECT_EQ (nq::test::messageOf (audioEdits->quantizeAudio (id, 0.5, 0.0, 1.0f, 0.5f)),
               "Not possible on reversed clips. Turn off \"Reverse\" first.");
    EXPECT_TRUE (audioEdits->getWarpMarkers (id));
    EXPECT_TRUE (audioEdits->detectOnsets (id, 0.5f));

    // Reverse is turned off first so that the next refusal can only come from the baked track.
    clip.setIsReversed (false);
    nq::te::setFrozen (*track, true, nq::te::FreezeType::individualFreeze, nullptr);
    EXPECT_EQ (nq::test::messageOf (audioEdits->clearWarp (id)),
               "\"Drums\" is baked. To edit it, unbake it first (track header or inspector).");
    EXPECT_EQ (nq::test::messageOf (audioEdits->getWarpMarkers ("999999")), "This is not an audio clip.");
    // The id is unknown here too, but the zero grid is reported, so the grid is checked before the
    // clip is looked up.
    EXPECT_EQ (nq::test::messageOf (audioEdits->quantizeAudio ("999999", 0.0, 0.0, 1.0f, 0.5f)), "The grid is empty.");
}

TEST_F (AudioEditTest, QuantiseSetsAMarkerPerAttackAndPinsTheEnd)
{
    auto& clip = importClicks ("late.wav", 4.0, 0.5); // clicks at 0.25, 0.75, ... 3.75 s
    const auto id = clip.itemID.toString();
    auto onsets = audioEdits->detectOnsets (id, 0.5f);
    ASSERT_TRUE (onsets) << nq::test::messageOf (onsets);
    ASSERT_EQ (onsets->size(), 8u);

    // With a strength of 0 the markers are set but stay where they are, so source and warped times
    // must be equal.
    auto unmoved = audioEdits->quantizeAudio (id, 0.5, 0.0, 0.0f, 0.5f);
    ASSERT_TRUE (unmoved) << nq::test::messageOf (unmoved);
    EXPECT_EQ (*unmoved, 9) << "eight attacks and the end";
    const auto markers = *audioEdits->getWarpMarkers (id);
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE (markers.empty());
    for (const auto& m : markers)
        EXPECT_DOUBLE_EQ (m.sourceSeconds, m.warpedSeconds);

    ASSERT_TRUE (audioEdits->quantizeAudio (id, 0.5, 0.0, 1.0f, 0.5f));
    const auto pulled = *audioEdits->getWarpMarkers (id);
    ASSERT_FALSE (pulled.empty());
    for (const auto& m : pulled)
        EXPECT_NEAR (std::fmod (m.warpedSeconds + 1e-6, 0.25), 0.0, 1e-3) << "onto the quarter-second lines";

    // A file without clicks has no attacks, and quantising it is an error rather than a success
    // with no markers.
    auto silent = folder / "silence.wav";
    nq::test::writeWav (silent, 2.0);
    auto silentId = clips->importAudioFile (*track, silent, 10.0);
    EXPECT_EQ (nq::test::messageOf (audioEdits->quantizeAudio (*silentId, 0.5, 0.0, 1.0f, 0.5f)),
               "No attacks found to quantize.");
}

TEST_F (AudioEditTest, ALongRecordingIsNotDecoded)
{
    // at the lowest rate a file may have, to keep the file small
    auto file = folder / "long.wav";
    // Just over the limit: 1200.01 s at 8 kHz is 80 samples more than 20 minutes. The same file
    // rewritten with exactly 1200 s is accepted, so the limit itself is still allowed.
    nq::test::writeWav (file, 1200.01, 8000.0);
    auto refused = AudioEditService::readFile (context->getEngine(), file);
    ASSERT_FALSE (refused);
    EXPECT_EQ (nq::test::messageOf (refused), "The recording is longer than 20 minutes. Split the clip first.");
    nq::test::writeWav (file, 1200.0, 8000.0);
    EXPECT_TRUE (AudioEditService::readFile (context->getEngine(), file));
    EXPECT_EQ (nq::test::messageOf (AudioEditService::readFile (context->getEngine(), folder / "none.wav")),
               "The audio file is not readable: " + (folder / "none.wav").getFullPathName());
}

//==============================================================================
TEST_F (AudioEditTest, RangesAreDeletedClosedAndSplitOnTheGivenTracks)
{
    auto& a = importClicks ("long.wav", 10.0, 1.0);
    auto& later = importClicks ("later.wav", 2.0, 1.0, 12.0);
    // The 10 s clip becomes 0 to 2 and 4 to 10; with the later clip that makes three. The original
    // clip object remains the first piece.
    ASSERT_TRUE (clips->deleteRange ({ track }, 2.0, 4.0, false));
    ASSERT_EQ (track->getClips().size(), 3);
    EXPECT_DOUBLE_EQ (a.getEnd(), 2.0);
    EXPECT_DOUBLE_EQ (track->getClips()[1]->getStart(), 4.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Delete range");
    // Brings back the uncut clip, so the closing variant starts from the same arrangement.
    projectService->undo();

    // With the gap closed, the piece from 4 to 10 moves to 2 to 8 and the later clip from 12 to
    // 10.
    ASSERT_TRUE (clips->deleteRange ({ track }, 2.0, 4.0, true));
    EXPECT_DOUBLE_EQ (track->getClips()[1]->getStart(), 2.0);
    EXPECT_DOUBLE_EQ (track->getClips()[1]->getEnd(), 8.0);
    EXPECT_DOUBLE_EQ (later.getStart(), 10.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Remove range");
    projectService->undo();

    EXPECT_EQ (nq::test::messageOf (clips->deleteRange ({ track }, 2.0, 2.00005, false)), "The range is empty.");
    // The range that was too short to delete is still long enough to split: the long clip becomes
    // three pieces, the middle one 0.00005 s, plus the later clip.
    ASSERT_TRUE (clips->splitAtRange ({ track }, 2.0, 2.00005));
    ASSERT_EQ (track->getClips().size(), 4);
    EXPECT_NEAR (track->getClips()[1]->getPosition().getLength(), 0.00005, 1e-9);
    // 12.0 is the start of the later clip and 15.0 lies past its end at 14.0, so neither time cuts
    // through a clip.
    ASSERT_TRUE (clips->splitAtRange ({ track }, 12.0, 15.0));
    EXPECT_EQ (track->getClips().size(), 4) << "a cut on a clip edge changes nothing";
}

TEST_F (AudioEditTest, FollowingTheTempoStretchesTheClipAndBack)
{
    auto& clip = importClicks ("six.wav", 6.0, 0.6);
    const auto id = clip.itemID.toString();
    // At 100 bpm the 6 s clip holds 10 beats. It shrinks to 5 s, which is 10 beats at a project
    // tempo of 120.
    ASSERT_TRUE (clips->setFollowsTempo ({ id }, true, 100.0));
    EXPECT_TRUE (clip.getAutoTempo());
    EXPECT_NEAR (clip.getPosition().getLength(), 5.0, 1e-9);
    EXPECT_EQ (undoNames().strings.getLast(), "Follow project tempo");

    // The tempo argument is not needed for switching off, so 0.0 is accepted here.
    ASSERT_TRUE (clips->setFollowsTempo ({ id }, false, 0.0));
    EXPECT_FALSE (clip.getAutoTempo());
    EXPECT_NEAR (clip.getPosition().getLength(), 6.0, 1e-9);
    EXPECT_EQ (undoNames().strings.getLast(), "Original tempo");
}

TEST_F (AudioEditTest, TempoIsDetectedFromTheFilesFirstMinute)
{
    auto& beat = importClicks ("beat.wav", 8.0, 0.5);
    auto detected = clips->detectTempo (beat.itemID.toString());
    ASSERT_TRUE (detected) << nq::test::messageOf (detected);
    // Clicks every 0.5 s give 60 / 0.5 = 120 bpm.
    EXPECT_NEAR (*detected, 120.0, 1.0);
    // The result is already rounded to two decimals, so rounding it again must change nothing.
    EXPECT_DOUBLE_EQ (*detected, std::round (*detected * 100.0) / 100.0);

    auto& shortClip = importClicks ("short.wav", 3.0, 0.5, 20.0);
    const auto before = undoNames();
    const auto message = "No tempo detected (too short or no clear rhythm). Please enter the tempo.";
    EXPECT_EQ (nq::test::messageOf (clips->detectTempo (shortClip.itemID.toString())), message);
    // A tempo of 0 asks the service to detect it for the clips. One clip without a result refuses
    // the whole selection, so the clip that could be detected must stay unchanged as well.
    EXPECT_EQ (nq::test::messageOf (
                   clips->setFollowsTempo ({ beat.itemID.toString(), shortClip.itemID.toString() }, true, 0.0)),
               message);
    EXPECT_FALSE (beat.getAutoTempo()) << "neither clip changes";
    EXPECT_EQ (undoNames(), before);
    EXPECT_EQ (nq::test::messageOf (clips->setFollowsTempo ({ "999999" }, true, 100.0)),
               "No audio clips in the selection.");
}
