/*
 * Runs ClipService against a project and audio and MIDI files written to disk, covering imports,
 * edits, takes, the clipboard and glueing. A test builds tracks and clips with the fixture
 * helpers, calls the service with clip ids as strings, and reads the outcome back from the clip
 * objects or from the message of the returned result. Refusals are matched by their exact wording,
 * and several tests also compare the undo names before and after to show that a refused edit
 * leaves no step. The service is built on the project service of the base fixture, so it is
 * created after that fixture is set up and destroyed before it is torn down.
 */
#include "ServicesFixture.h"
#include "nq/test/LogCapture.h"
#include "nq/test/MidiBytes.h"
#include "nq/test/WavBytes.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include <sndfile.h>

using nq::core::ErrorCode;
using nq::services::ClipService;

class ClipServiceTest : public nq::test::ServicesTest
{
protected:
    // The base must run first: it provides the projectService that is dereferenced here.
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<ClipService> (*projectService);
    }
    // Reverse order of SetUp: the clip service goes while the project service it was built from
    // still exists.
    void TearDown() override
    {
        clips.reset();
        ServicesTest::TearDown();
    }

    /** A silent mono WAV of that length outside the project. */
    juce::File wav (const juce::String& name, double seconds)
    {
        auto f = folder / ("outside/" + name);
        nq::test::writeWav (f, seconds);
        return f;
    }

    // Imports a silent WAV through the service and returns the resulting clip. The placement is
    // the service's own, so a negative start ends up at 0, and a failed import is reported with
    // its message.
    nq::te::Clip& importAt (nq::te::AudioTrack& track, double start, double seconds = 4.0,
                            const juce::String& name = "clip.wav")
    {
        auto id = clips->importAudioFile (track, wav (name, seconds), start);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return *clips->findClip (*id);
    }

    // Inserts the clip straight into the track, past ClipService and its checks, so a test can
    // have a MIDI clip without depending on the rules under test. Both times are in seconds.
    nq::te::MidiClip& midiAt (nq::te::AudioTrack& track, double start, double end)
    {
        return *track.insertMIDIClip ("M", { start, end }, nullptr);
    }

    // The service addresses clips by this string form of the id. Tests use "999999" as an id that
    // no clip has.
    juce::String idOf (const nq::te::Clip& c) { return c.itemID.toString(); }

    std::unique_ptr<ClipService> clips;
};

// A taken name gets the number 2 appended. When the name already ends in a digit an underscore
// goes in between, so "take1" becomes "take1_2" and not "take12", which would read as another
// take.
TEST_F (ClipServiceTest, OutsideFilesAreCopiedUnderAFreeName)
{
    auto audio = projectService->getProjectFolder().getChildFile ("Audio");
    nq::test::writeWav (audio.getChildFile ("kick.wav"), 0.1);
    nq::test::writeWav (audio.getChildFile ("take1.wav"), 0.1);

    const std::pair<const char*, const char*> cases[] { { "kick.wav", "kick2.wav" }, { "take1.wav", "take1_2.wav" } };
    for (auto [name, expected] : cases)
    {
        auto used = clips->ensureInProject (wav (name, 0.1));
        ASSERT_TRUE (used) << nq::test::messageOf (used);
        EXPECT_EQ (*used, audio.getChildFile (expected));
        EXPECT_TRUE ((folder / "outside").getChildFile (name).existsAsFile()) << "copied, not moved";
    }
    // A file that already lies in the project's Audio folder is returned as it is, without a
    // second copy.
    const auto inside = audio.getChildFile ("kick.wav");
    EXPECT_EQ (*clips->ensureInProject (inside), inside);

    // The error names the path that was asked for, followed by the reason in brackets.
    auto missing = clips->ensureInProject (folder / "nothing.wav");
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, ErrorCode::fileAccess);
    EXPECT_EQ (nq::test::messageOf (missing),
               "Could not copy the file into the project: " + (folder / "nothing.wav").getFullPathName() +
                   " (the file to copy does not exist)");
}

// Files that are not what they say: the clip is as long as the audio that is there, a file of
// more channels is mixed down, and the import says so; a sound file says nothing.
TEST_F (ClipServiceTest, ImportSaysWhenAFileIsCutShortOrMixedDown)
{
    using namespace nq::test::wavbytes;
    const auto outside = folder / "outside";
    ASSERT_TRUE (outside.createDirectory());
    // 48000 samples at 48 kHz, so exactly one second of audio.
    const auto tone = sine (48000, 441.0, 48000.0);

    // An MP3 as lame writes it, with its gapless header promising two seconds; then half of it.
    const auto source = outside.getChildFile ("source.wav");
    // 88200 samples at 44.1 kHz give the two seconds that the MP3 will promise.
    ASSERT_TRUE (write (source, monoWav (sine (88200, 441.0, 44100.0), 44100)));
    const auto whole = outside.getChildFile ("whole.mp3");
    // The encoder is an external program that must be found on the search path; without it the
    // start fails and the test stops here.
    juce::ChildProcess lame;
    ASSERT_TRUE (lame.start (juce::StringArray { juce::String ("lame"), "--quiet", "-b", "128",
                                                 source.getFullPathName(), whole.getFullPathName() }));
    lame.waitForProcessToFinish (60000);
    juce::MemoryBlock mp3;
    ASSERT_TRUE (whole.loadFileAsData (mp3));
    // At a constant 128 kbit/s, half the bytes hold about half the playing time, so roughly one of
    // the two seconds is left while the header at the front still promises both.
    ASSERT_TRUE (outside.getChildFile ("half.mp3").replaceWithData (mp3.getData(), mp3.getSize() / 2));
    // Two seconds of Opus, then three fifths of it (the encoder's pages hold about a second each): its
    // last pages gone, the length is known only by decoding.
    {
        // Frames 0, 48 kHz, one channel, then the format; libsndfile needs rate, channels and
        // format filled in before it opens a file for writing.
        SF_INFO info { 0, 48000, 1, SF_FORMAT_OGG | SF_FORMAT_OPUS, 0, 0 };
        auto* opus = sf_open (outside.getChildFile ("whole.opus").getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (opus, nullptr);
        const auto samples = sine (96000, 441.0, 48000.0);
        ASSERT_EQ (sf_writef_float (opus, samples.data(), 96000), 96000);
        // Closing writes out what the encoder still holds, so the file may be read back only after
        // this.
        sf_close (opus);
    }
    juce::MemoryBlock opus;
    ASSERT_TRUE (outside.getChildFile ("whole.opus").loadFileAsData (opus));
    // Three fifths of the bytes reach into the second page but do not complete it, which leaves
    // about one second that decodes.
    ASSERT_TRUE (outside.getChildFile ("cut.opus").replaceWithData (opus.getData(), opus.getSize() * 3 / 5));

    // Interleaved 16-bit samples for 4800 frames of six channels, 0.1 s at 48 kHz. Channel ch is
    // scaled by (ch + 1) / 8, so the levels differ and the loudest, at 6/8, stays below full
    // scale.
    Bytes sixChannels;
    for (float s : sine (4800, 441.0, 48000.0))
        for (int ch = 0; ch < 6; ++ch)
        {
            const auto sample = pcm16 ({ s * (float)(ch + 1) / 8.0f });
            sixChannels.insert (sixChannels.end(), sample.begin(), sample.end());
        }
    struct Case
    {
        const char* name;
        Bytes bytes; // empty: the file is there already
        double seconds; // the clip's length; 0: as long as the audio that decodes, about a second
        juce::String notice;
    };
    // The data chunk of "cut.wav" declares 4 * 48000 = 192000 bytes, which is two seconds of
    // 16-bit mono at 48 kHz, but only the 96000 bytes of the one-second tone follow. The last two
    // rows are intact files and must give no notice.
    const Case cases[] {
        { "cut.wav", riffWave ({ { "fmt ", fmtBody (1, 1, 48000, 16) }, { "data", pcm16 (tone), 4 * 48000 } }), 1.0,
          "cut.wav is cut short: the clip holds the 1.00 s that are there." },
        { "half.mp3", {}, 0.0, "half.mp3 is cut short: the clip holds the " },
        { "cut.opus", {}, 0.0, "cut.opus is cut short: the clip holds the " },
        { "six.wav", riffWave ({ { "fmt ", fmtBody (1, 6, 48000, 16) }, { "data", sixChannels } }), 0.1,
          "six.wav has 5.1: the track plays it mixed down to stereo by the "
          "standard downmix (centre and surrounds at -3 dB, the LFE channel left "
          "out)." },
        { "sound.wav", monoWav (tone, 48000), 1.0, "" },
        { "whole.mp3", {}, 2.0, "" },
    };
    auto& track = addTrack ("Audio");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = outside.getChildFile (c.name);
        if (!c.bytes.empty())
        {
            ASSERT_TRUE (write (file, c.bytes));
        }
        juce::StringArray notices;
        // The clip starts at 10 s rather than 0, so its length has to be taken as end minus start
        // below.
        const auto id = clips->importAudioFile (track, file, 10.0, ClipService::ImportPlacement::asGiven, &notices);
        ASSERT_TRUE (id) << nq::test::messageOf (id);
        const auto* clip = dynamic_cast<nq::te::WaveAudioClip*> (clips->findClip (*id));
        ASSERT_NE (clip, nullptr);
        const double length = clip->getEnd() - clip->getStart();
        if (c.seconds > 0.0)
        {
            EXPECT_NEAR (length, c.seconds, 1.0e-6);
        }
        else
        {
            // Where a codec decides how much survives the cut, the length is only known roughly.
            // The notice must then quote the clip's own length to two decimals, which ties the
            // text to what was really placed on the track.
            EXPECT_NEAR (length, 1.0, 0.05);
            EXPECT_TRUE (notices.joinIntoString ("").endsWith (juce::String (length, 2) + " s that are there."))
                << notices.joinIntoString ("\n");
        }
        if (c.notice.isEmpty())
        {
            EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (notices.size(), 1);
            // Only the beginning is compared, because the expected text of the two codec cases
            // stops before the length.
            EXPECT_TRUE (notices[0].startsWith (c.notice)) << notices[0];
        }
    }
}

// A clip whose file is there but cannot be read is heard as silence, as a missing file is: opening
// the project says so in the log, naming the file and the reason.
TEST_F (ClipServiceTest, AProjectWhoseClipCannotBeReadSaysSoWhenOpened)
{
    using namespace nq::test::wavbytes;
    struct Damage
    {
        const char* name;
        Bytes bytes;
        juce::String reason;
    };
    // Each file is a well-formed RIFF container with a single impossible value in its format
    // header, so the reason in the log can be traced to that one value.
    const Damage damages[] {
        { "a rate of 1 Hz", monoWav (std::vector<float> (100, 0.1f), 1),
          " (the sample rate of 1 Hz is outside 8 kHz to 384 kHz)" },
        { "7-bit samples", riffWave ({ { "fmt ", fmtBody (1, 1, 48000, 7) }, { "data", Bytes (100, 1) } }),
          " (the sample size of 7 bits is not supported)" },
        { "no channels", riffWave ({ { "fmt ", fmtBody (1, 0, 48000, 16) }, { "data", Bytes (100, 1) } }),
          " (the header gives no channels)" },
    };
    auto& track = addTrack ("Loop");
    auto* clip = dynamic_cast<nq::te::WaveAudioClip*> (&importAt (track, 0.0, 1.0, "loop.wav"));
    ASSERT_NE (clip, nullptr);
    // This is the file the clip plays from, and it is what gets overwritten below. Path and edit
    // file are both fetched up front, since the clip pointer must not be used once the project is
    // closed.
    const auto file = clip->getOriginalFile();
    // The clip has to be in the saved edit file, as each pass below loads the project from disk
    // again.
    ASSERT_TRUE (projectService->saveProject());
    const auto editFile = projectService->getEditFile();
    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.name);
        // Closes the project opened in SetUp on the first pass and the one reopened by the
        // previous pass after that, so the file is replaced while no project is open.
        closeProject();
        ASSERT_TRUE (write (file, damage.bytes));
        // Made anew just before opening, so the log it collects belongs to this damage and not to
        // an earlier pass.
        nq::test::LogCapture log;
        ASSERT_TRUE (projectService->openProject (editFile));
        // "Loop" in the message is the name of the track; the clip is identified by its file path.
        EXPECT_TRUE (log.take().contains ("Fehlt: Audio file unreadable on \"Loop\": " + file.getFullPathName() +
                                          damage.reason));
    }
}

// A start before zero moves the clip to 0 and keeps all 2.5 s instead of cutting off the part
// before zero.
TEST_F (ClipServiceTest, ImportPlacesTheWholeFileAndKeepsOverlappingClips)
{
    auto& track = addTrack ("A");
    auto& first = importAt (track, -3.0, 2.5, "loop.wav");
    EXPECT_DOUBLE_EQ (first.getStart(), 0.0);
    EXPECT_NEAR (first.getPosition().getLength(), 2.5, 1e-6);
    EXPECT_EQ (first.getName(), "loop");
    // This clip covers 1.0 to 3.5 s and so overlaps the first one, which ends at 2.5 s. Both must
    // survive.
    importAt (track, 1.0, 2.5, "loop.wav");
    EXPECT_EQ (track.getClips().size(), 2);
    EXPECT_EQ (undoNames().strings.getLast(), "Import audio file");

    // The extension says WAV but the content does not, so the refusal has to come from reading the
    // file, and the track must still hold its two clips afterwards.
    auto text = folder / "notes.wav";
    text.replaceWithText ("not audio");
    auto refused = clips->importAudioFile (track, text, 0.0);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, ErrorCode::unsupportedContent);
    EXPECT_EQ (nq::test::messageOf (refused),
               "The audio file is not readable: " + text.getFullPathName() + " (the file is too short for its header)");
    EXPECT_EQ (track.getClips().size(), 2);
}

// Commands check their arguments before they open an undo step. Otherwise a refused call would
// leave an empty entry that the user has to undo.
TEST_F (ClipServiceTest, EditsRefusedBeforeTheirStepLeaveNoUndoStep)
{
    auto& track = addTrack ("A");
    auto& clip = importAt (track, 0.0, 4.0);
    auto& midi = midiAt (track, 5.0, 6.0);
    const auto before = undoNames();
    const auto id = idOf (clip);

    // The calls are stored as functions so that each one runs inside the loop, directly before the
    // undo names are compared.
    struct Case
    {
        const char* what;
        std::function<nq::core::Result<void>()> call;
        const char* message;
    };
    // The audio clip is 4 s long, so 20 s would be five times its length. At 0.005 s the
    // shortest-length check answers first, although that is also far below a quarter. The last row
    // asks for the edges the clip already has: it yields no message and no undo step.
    const Case cases[] {
        { "stretch to 20 s", [&] { return clips->stretchClip (id, 20.0); },
          "Stretching works from a quarter up to four times the length." },
        { "stretch too short", [&] { return clips->stretchClip (id, 0.005); }, "Too short." },
        { "stretch MIDI", [&] { return clips->stretchClip (idOf (midi), 2.0); },
          "Stretching is only available for audio clips." },
        { "fades on MIDI", [&] { return clips->setFades (idOf (midi), 1.0, 1.0); },
          "Fades are only available for audio clips." },
        { "gain of unknown", [&] { return clips->setGainDb ("999999", 1.0f); },
          "Clip gain is only available for audio clips." },
        { "trim of unknown", [&] { return clips->trimClip ("999999", 0.0, 1.0); }, "Clip not found." },
        { "trim to the same edges", [&] { return clips->trimClip (id, 0.0, clip.getEnd()); }, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (nq::test::messageOf (c.call()), c.message) << c.what;
        EXPECT_EQ (undoNames(), before) << c.what;
    }
}

// The speed ratio is source length over clip length: 4 s of audio stretched to 8 s plays at 4 / 8
// = 0.5.
TEST_F (ClipServiceTest, StretchingChangesTheSpeedWithinAQuarterToFourTimes)
{
    auto& track = addTrack ("A");
    auto& clip = *dynamic_cast<nq::te::WaveAudioClip*> (&importAt (track, 0.0, 4.0));
    ASSERT_TRUE (clips->stretchClip (idOf (clip), 8.0));
    EXPECT_DOUBLE_EQ (clip.getSpeedRatio(), 0.5);
    EXPECT_DOUBLE_EQ (clip.getPosition().getLength(), 8.0);
    EXPECT_EQ (clip.getTimeStretchMode(), nq::te::TimeStretcher::signalsmithDefault);
    EXPECT_EQ (undoNames().strings.getLast(), "Stretch clip");

    // Sets up a clip that already plays at double speed: 4 s of source in 2 s.
    clip.setSpeedRatio (2.0);
    clip.setLength (2.0, true);
    // From 2 s to 0.5 s is only a factor of four, yet 4 s of source in 0.5 s means a speed of 8.
    // The limit therefore applies to the unstretched source, so repeated stretches cannot add up
    // past it.
    EXPECT_FALSE (clips->stretchClip (idOf (clip), 0.5)) << "ratio 8";

    // A length of 2.5 s would be a speed of 1.6 and within the limits, so the refusal below comes
    // from following the tempo alone.
    clip.setAutoTempo (true);
    EXPECT_EQ (
        nq::test::messageOf (clips->stretchClip (idOf (clip), 2.5)),
        "The clip follows the project tempo, so the tempo determines its length. Turn off \"Follow tempo\" first.");
}

// Values out of range are clamped rather than refused; only a command that suits none of its clips
// fails.
TEST_F (ClipServiceTest, PitchMoveSplitAndFadesKeepTheirLimits)
{
    auto& track = addTrack ("A");
    auto& clip = *dynamic_cast<nq::te::WaveAudioClip*> (&importAt (track, 2.0, 4.0));
    auto& midi = midiAt (track, 8.0, 9.0);

    // The MIDI clip is passed over because the group also holds an audio clip, and 30 semitones
    // are cut to 24. The MIDI clip alone is refused.
    ASSERT_TRUE (clips->setPitch ({ idOf (clip), idOf (midi) }, 30.0f));
    EXPECT_FLOAT_EQ (clip.getPitchChange(), 24.0f);
    EXPECT_EQ (clip.getTimeStretchMode(), nq::te::TimeStretcher::signalsmithDefault);
    EXPECT_EQ (nq::test::messageOf (clips->setPitch ({ idOf (midi) }, 1.0f)),
               "Pitch is only available for audio clips.");

    const auto ids = clips->getClipsInRange ({ &track }, 0.0, 2.0);
    EXPECT_TRUE (ids.isEmpty()) << "a range ending where a clip starts does not hold it";
    // The range lies wholly inside the clip at 2 to 6 s and touches neither of its edges; overlap
    // is enough for a clip to be found.
    EXPECT_EQ (clips->getClipsInRange ({ &track }, 3.0, 3.5), juce::StringArray ({ idOf (clip) }));

    // The fade-in is served first: it is limited to the clip's 4 s, and the fade-out gets what
    // remains, which is 0.
    ASSERT_TRUE (clips->setFades (idOf (clip), 10.0, 10.0));
    EXPECT_DOUBLE_EQ (clip.getFadeIn(), 4.0);
    EXPECT_DOUBLE_EQ (clip.getFadeOut(), 0.0);
    ASSERT_TRUE (clips->setFades (idOf (clip), -1.0, 1.0));
    EXPECT_DOUBLE_EQ (clip.getFadeIn(), 0.0);
    EXPECT_DOUBLE_EQ (clip.getFadeOut(), 1.0);
    ASSERT_TRUE (clips->setGainDb (idOf (clip), 40.0f));
    EXPECT_FLOAT_EQ (clip.getGainDB(), 24.0f);

    // The clip spans 2 to 6 s. A split at 6.0 or at 1.0 would leave an empty part, so both calls
    // succeed without doing anything; the two clips counted are the audio and the MIDI clip.
    ASSERT_TRUE (clips->splitClip (idOf (clip), 6.0));
    ASSERT_TRUE (clips->splitClip (idOf (clip), 1.0));
    EXPECT_EQ (track.getClips().size(), 2) << "times at the end or before the start split nothing";
    // The original clip object stays as the left part and keeps its id, which is why it can still
    // be moved below. The new clip is the right part.
    ASSERT_TRUE (clips->splitClip (idOf (clip), 3.0));
    ASSERT_EQ (track.getClips().size(), 3);
    EXPECT_DOUBLE_EQ (clip.getEnd(), 3.0);
    EXPECT_DOUBLE_EQ (track.getClips()[1]->getStart(), 3.0);

    ASSERT_TRUE (clips->moveClip (idOf (clip), -2.0));
    EXPECT_DOUBLE_EQ (clip.getStart(), 0.0);
    EXPECT_EQ (nq::test::messageOf (clips->moveClip ("999999", 1.0)), "Clip not found.");
}

TEST_F (ClipServiceTest, TrimStopsAtTheSourceStartAndKeepsAShortestLength)
{
    auto& track = addTrack ("A");
    auto& clip = importAt (track, 5.0, 4.0);
    clip.setStart (6.0, true, false); // source begins at 5 s, clip at 6 s
    // The left edge may be pulled out only as far as there is audio. Asked for 1.0 s it stops at
    // 5.0 s, while the right edge goes to 8.0 s as requested.
    ASSERT_TRUE (clips->trimClip (idOf (clip), 1.0, 8.0));
    EXPECT_DOUBLE_EQ (clip.getStart(), 5.0);
    EXPECT_DOUBLE_EQ (clip.getEnd(), 8.0);
    // The end lies before the start here. The clip does not vanish or turn around but keeps the
    // shortest length of 0.01 s.
    ASSERT_TRUE (clips->trimClip (idOf (clip), 6.0, 2.0));
    EXPECT_NEAR (clip.getPosition().getLength(), 0.01, 1e-9);
    EXPECT_EQ (undoNames().strings.getLast(), "Trim clip");
}

// Freezing a group renders the tracks that feed it, so editing a clip on such a track would no
// longer be heard. The lock has to follow the output routing, since "Guitar" itself is not frozen.
TEST_F (ClipServiceTest, ClipsOnATrackBakedIntoAGroupAreLocked)
{
    auto& track = addTrack ("Guitar");
    auto& group = addTrack ("Bus");
    track.getOutput().setOutputToTrack (&group);
    auto& clip = importAt (track, 0.0, 2.0);
    nq::te::setFrozen (group, true, nq::te::FreezeType::individualFreeze, nullptr);
    // Taken after the freeze, so that only the refused commands could change it.
    const auto before = undoNames();

    const auto expected = "\"Guitar\" is baked into the group \"Bus\". To edit it, unbake it there.";
    EXPECT_EQ (nq::test::messageOf (clips->deleteClips ({ idOf (clip) })), expected);
    EXPECT_EQ (nq::test::messageOf (clips->moveClip (idOf (clip), 3.0)), expected);
    EXPECT_EQ (nq::test::messageOf (clips->importAudioFile (track, wav ("x.wav", 1.0), 0.0)), expected);
    EXPECT_EQ (nq::test::messageOf (clips->setFades ("999999", 1.0, 1.0)), "Fades are only available for audio clips.")
        << "an unknown id is no lock failure";
    EXPECT_DOUBLE_EQ (clip.getStart(), 0.0);
    EXPECT_EQ (undoNames(), before);
    EXPECT_TRUE (clips->copyClips ({ idOf (clip) })) << "locked clips can be copied";
}

//==============================================================================
TEST_F (ClipServiceTest, TakesFromFilesKeepTheFormerAudioCurrent)
{
    auto& track = addTrack ("A");
    auto& clip = *dynamic_cast<nq::te::WaveAudioClip*> (&importAt (track, 0.0, 2.0, "take1.wav"));
    const auto original = clip.getOriginalFile();

    // Adding the first file turns the plain clip into one with two takes: the audio it had becomes
    // take 0 and stays selected, and the new file is take 1.
    ASSERT_TRUE (clips->addTakeFromFile (idOf (clip), wav ("take2.wav", 2.0)));
    EXPECT_EQ (clip.getNumTakes (true), 2);
    EXPECT_EQ (clip.getCurrentTake(), 0);
    EXPECT_EQ (clip.getOriginalFile(), original);
    // Selecting take 1 before adding another shows that the current selection is kept, not that
    // take 0 is always restored.
    ASSERT_TRUE (clips->setCurrentTake (idOf (clip), 1));
    ASSERT_TRUE (clips->addTakeFromFile (idOf (clip), wav ("take3.wav", 2.0)));
    EXPECT_EQ (clip.getNumTakes (true), 3);
    EXPECT_EQ (clip.getCurrentTake(), 1);

    const auto takes = clips->getTakes (idOf (clip));
    ASSERT_EQ (takes.size(), 3);
    EXPECT_EQ (takes[0].index, 0);
    EXPECT_FALSE (takes[0].isCurrent);
    EXPECT_TRUE (takes[1].isCurrent);
    EXPECT_TRUE (clips->getTakes ("999999").isEmpty());

    // With three takes the valid indices are 0 to 2, so 3 is the first one too high.
    EXPECT_EQ (nq::test::messageOf (clips->setCurrentTake (idOf (clip), 3)), "Take does not exist.");
    EXPECT_EQ (nq::test::messageOf (clips->setCurrentTake (idOf (clip), -1)), "Take does not exist.");
    EXPECT_EQ (nq::test::messageOf (clips->addTakeFromFile (idOf (clip), folder / "none.wav")),
               "File not found: " + (folder / "none.wav").getFullPathName());
}

// The file is checked before it becomes a take. If it were accepted, choosing that take would play
// silence without a word.
TEST_F (ClipServiceTest, AFileThatIsNoAudioBecomesNoSilentTake)
{
    auto& track = addTrack ("A");
    auto& clip = importAt (track, 0.0, 2.0);
    auto text = folder / "lyrics.wav";
    text.replaceWithText ("la la la");
    const auto before = undoNames();

    auto refused = clips->addTakeFromFile (idOf (clip), text);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, ErrorCode::unsupportedContent);
    EXPECT_EQ (nq::test::messageOf (refused),
               "The audio file is not readable: " + text.getFullPathName() + " (the file is too short for its header)");
    // Zero, not one: a clip has no take list until a second recording is added, so this shows the
    // clip was not converted before the refusal.
    EXPECT_EQ (clip.getNumTakes (true), 0);
    EXPECT_EQ (undoNames(), before);
}

// Using another take for part of a clip splits it in three, and only the middle part switches to
// that take.
TEST_F (ClipServiceTest, ATakeForARangeInsideTheClipCutsHeadMiddleAndTail)
{
    auto& track = addTrack ("A");
    auto& clip = importAt (track, 0.0, 8.0);
    ASSERT_TRUE (clips->addTakeFromFile (idOf (clip), wav ("second.wav", 8.0)));

    auto middle = clips->useTakeForRange (idOf (clip), 1, 2.0, 5.0);
    ASSERT_TRUE (middle) << nq::test::messageOf (middle);
    const auto parts = track.getClips();
    ASSERT_EQ (parts.size(), 3);
    auto* m = clips->findClip (*middle);
    // The middle part reaches 10 ms past the range on both sides, 2.0 - 0.01 and 5.0 + 0.01, so
    // that it overlaps its neighbours at the seams.
    EXPECT_NEAR (m->getStart(), 1.99, 1e-9);
    EXPECT_NEAR (m->getEnd(), 5.01, 1e-9);
    EXPECT_EQ (m->getCurrentTake(), 1);
    EXPECT_EQ (clip.getCurrentTake(), 0);
    EXPECT_EQ (undoNames().strings.getLast(), "Take for range");

    // The range is limited to the clip. As it then covers the whole of it, nothing is cut and the
    // take is switched on the same clip, whose id comes back.
    auto whole = clips->useTakeForRange (idOf (clip), 1, -10.0, 100.0);
    ASSERT_TRUE (whole);
    EXPECT_EQ (*whole, idOf (clip));
    // The clip object is by now just the head in front of the first cut, so 2 to 3 s no longer
    // lies inside it.
    EXPECT_EQ (nq::test::messageOf (clips->useTakeForRange (idOf (clip), 1, 2.0, 3.0)),
               "The range is not inside the clip.");
}

// Each command states its own requirement: unpacking needs takes, deleting unused ones needs an
// audio clip, and showing takes needs only a clip that exists, even one without takes.
TEST_F (ClipServiceTest, TakeCommandsNeedTakesOrAudio)
{
    auto& track = addTrack ("A");
    auto& clip = importAt (track, 0.0, 2.0);
    auto& midi = midiAt (track, 3.0, 4.0);
    EXPECT_EQ (nq::test::messageOf (clips->unpackTakes (idOf (clip))), "The clip has no takes.");
    EXPECT_EQ (nq::test::messageOf (clips->deleteUnusedTakes (idOf (midi))),
               "Deleting unused takes is only available for audio clips.");
    EXPECT_EQ (nq::test::messageOf (clips->setShowingTakes ("999999", true)), "Clip not found.");
    ASSERT_TRUE (clips->setShowingTakes (idOf (clip), true));
    EXPECT_TRUE (clip.isShowingTakes());
}

//==============================================================================
class ClipboardTest : public ClipServiceTest
{
protected:
    // The six tracks are added in order, so the index in rows is also a track's place in the
    // project, which the track offsets of the clipboard tests rely on.
    void SetUp() override
    {
        ClipServiceTest::SetUp();
        for (int i = 0; i < 6; ++i)
            rows.add (&addTrack ("T" + juce::String (i)));
    }
    // Plain pointers that own nothing.
    juce::Array<nq::te::AudioTrack*> rows;
};

// Clipboard entries hold positions relative to the topmost track and the earliest start in the
// group. Clips on T3 at 10 s and T5 at 12 s become offsets 0 and 2 with starts 0 and 2 s.
TEST_F (ClipboardTest, AGroupKeepsItsShapeWhenPasted)
{
    auto& a = importAt (*rows[3], 10.0, 1.0);
    auto& b = importAt (*rows[5], 12.0, 1.0);
    const auto entries = clips->makeEntries ({ idOf (a), idOf (b) });
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].trackOffset, 0);
    EXPECT_EQ (entries[1].trackOffset, 2);
    EXPECT_DOUBLE_EQ (entries[1].start, 2.0);

    ASSERT_TRUE (clips->copyClips ({ idOf (a), idOf (b) }));
    // Pasting at T1 and 4 s adds those offsets: the first clip lands on T1 at 4 s, the second on
    // T3 at 6 s.
    auto pasted = clips->pasteClips (*rows[1], 4.0);
    ASSERT_TRUE (pasted) << nq::test::messageOf (pasted);
    ASSERT_EQ (pasted->size(), 2);
    EXPECT_EQ (clips->findClip ((*pasted)[0])->getClipTrack(), rows[1]);
    EXPECT_DOUBLE_EQ (clips->findClip ((*pasted)[0])->getStart(), 4.0);
    EXPECT_EQ (clips->findClip ((*pasted)[1])->getClipTrack(), rows[3]);
    EXPECT_DOUBLE_EQ (clips->findClip ((*pasted)[1])->getStart(), 6.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Paste clips");

    // The clipboard survives a paste and can be used again. A negative time is raised to 0, and
    // the copies get ids of their own.
    auto again = clips->pasteClips (*rows[1], -5.0);
    ASSERT_TRUE (again);
    EXPECT_DOUBLE_EQ (clips->findClip ((*again)[0])->getStart(), 0.0);
    EXPECT_NE ((*again)[0], (*pasted)[0]);

    const auto before = undoNames();
    // With an offset of 2 the second clip would need a track T6, but the last one is T5. The whole
    // paste is refused, including the clip that would fit on T4.
    EXPECT_EQ (nq::test::messageOf (clips->pasteClips (*rows[4], 0.0)),
               "There are not enough tracks below the target track for the copy.");
    EXPECT_EQ (rows[4]->getClips().size(), 0);
    // A copy that finds no clip fails without clearing what was copied before.
    EXPECT_EQ (nq::test::messageOf (clips->copyClips ({ "999999" })), "No clips selected.");
    EXPECT_TRUE (clips->hasClipboardContent());
    EXPECT_EQ (rows[1]->getClips().size(), 2);
    juce::ignoreUnused (before);
}

// All target tracks are checked before the first clip is inserted. The target T3 is free, but the
// second clip would go to the frozen T4, so T3 must stay empty as well.
TEST_F (ClipboardTest, APasteOntoABakedTrackBelowTheTargetIsRefusedWhole)
{
    auto& a = importAt (*rows[0], 0.0, 1.0);
    auto& b = importAt (*rows[1], 0.0, 1.0);
    ASSERT_TRUE (clips->copyClips ({ idOf (a), idOf (b) }));
    nq::te::setFrozen (*rows[4], true, nq::te::FreezeType::individualFreeze, nullptr);

    auto refused = clips->pasteClips (*rows[3], 5.0);
    ASSERT_FALSE (refused);
    EXPECT_EQ (nq::test::messageOf (refused),
               "\"T4\" is baked. To edit it, unbake it first (track header or inspector).");
    EXPECT_EQ (rows[3]->getClips().size(), 0) << "nothing of the group is pasted";
    EXPECT_EQ (rows[4]->getClips().size(), 0);
}

TEST_F (ClipboardTest, ClipsLandOnlyOnTracksOfTheirKind)
{
    auto& midi = midiAt (*rows[0], 0.0, 1.0);
    auto& audio = importAt (*rows[1], 0.0, 1.0);
    ASSERT_TRUE (clips->copyClips ({ idOf (midi) }));
    EXPECT_EQ (nq::test::messageOf (clips->pasteClips (*rows[2], 0.0)), "MIDI clips only fit on instrument tracks.");
    // This property makes the track count as an instrument track, so it takes the MIDI clip and,
    // further down, turns the audio clip away.
    rows[2]->state.setProperty (nq::services::trackProperties::externalMidi, true, nullptr);
    EXPECT_TRUE (clips->pasteClips (*rows[2], 0.0));

    EXPECT_EQ (nq::test::messageOf (clips->moveClips ({ idOf (audio) }, 0.0, 1)),
               "Audio clips only fit on audio tracks.");
    // Both clips would land on the wrong kind of track, MIDI on T1 and audio on T2. The message is
    // that of the MIDI clip, and neither clip is moved.
    EXPECT_EQ (nq::test::messageOf (clips->moveClips ({ idOf (midi), idOf (audio) }, 0.0, 1)),
               "MIDI clips only fit on instrument tracks.");
    EXPECT_EQ (midi.getClipTrack(), rows[0]) << "a refused move moves nothing";
    // Ten rows below T1 is past the last track.
    EXPECT_EQ (nq::test::messageOf (clips->moveClips ({ idOf (audio) }, 0.0, 10)), "There is no track there.");
}

TEST_F (ClipboardTest, MovesAndDuplicatesKeepTheGroupAfterZero)
{
    auto& a = importAt (*rows[0], 1.0, 1.0);
    auto& b = importAt (*rows[2], 4.0, 1.0);
    // The shift is limited for the group as a whole: the earliest clip sits at 1 s, so -3 becomes
    // -1 and the second clip goes from 4 to 3 s. Clamping each clip by itself would change the
    // distance between them.
    ASSERT_TRUE (clips->moveClips ({ idOf (a), idOf (b) }, -3.0, 0));
    EXPECT_DOUBLE_EQ (a.getStart(), 0.0);
    EXPECT_DOUBLE_EQ (b.getStart(), 3.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Move clips");

    // A shift of tracks applies to every clip of the group and gives the undo step a different
    // name.
    ASSERT_TRUE (clips->moveClips ({ idOf (a), idOf (b) }, 2.0, 1));
    EXPECT_EQ (a.getClipTrack(), rows[1]);
    EXPECT_EQ (b.getClipTrack(), rows[3]);
    EXPECT_EQ (undoNames().strings.getLast(), "Move clips to another track");

    a.setStart (2.0, false, true);
    // Makes the group span 2 to 9 s, with the last end set by the clip that starts later.
    b.setLength (9.0 - b.getStart(), false);
    // The copies follow directly after the latest end of the group, so the first one starts at 9
    // s. They stay on the tracks of their originals, and the clipboard is not used for it.
    auto copies = clips->duplicateClips ({ idOf (a), idOf (b) });
    ASSERT_TRUE (copies) << nq::test::messageOf (copies);
    ASSERT_EQ (copies->size(), 2);
    EXPECT_DOUBLE_EQ (clips->findClip ((*copies)[0])->getStart(), 9.0);
    EXPECT_EQ (clips->findClip ((*copies)[0])->getClipTrack(), rows[1]);
    EXPECT_EQ (clips->findClip ((*copies)[1])->getClipTrack(), rows[3]);
    EXPECT_FALSE (clips->hasClipboardContent());
}

TEST_F (ClipboardTest, CutRemovesTheClipsInOneStep)
{
    auto& a = importAt (*rows[0], 1.0, 1.0);
    ASSERT_TRUE (clips->cutClips ({ idOf (a) }));
    EXPECT_EQ (rows[0]->getClips().size(), 0);
    EXPECT_EQ (undoNames().strings.getLast(), "Cut clips");
    // One undo brings the clip back, so copying and removing do not need to be undone separately.
    projectService->undo();
    EXPECT_EQ (rows[0]->getClips().size(), 1);
}

//==============================================================================
namespace
{
// Channel 1 throughout; the note-ons have velocity 100.
juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8)100); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
} // namespace

// Only tracks with notes count. Of the five in the file, the first is empty and the third holds
// just a controller, so three remain and index 2 means the last one, with note 67.
TEST_F (ClipServiceTest, MidiFilesImportTrackByTrackOrMerged)
{
    auto& track = addTrack ("Keys");
    auto song = folder / "Song.mid";
    nq::test::writeMidiFile (song, { {},
                                     { { 0, on (60) }, { 480, off (60) } },
                                     { { 0, juce::MidiMessage::controllerEvent (1, 7, 100) } },
                                     { { 960, on (64) }, { 1440, off (64) } },
                                     { { 1920, on (67) }, { 2400, off (67) } } });
    EXPECT_EQ (ClipService::countMidiTracks (song), 3);

    auto third = clips->importMidiFile (track, song, 2.0, 2);
    ASSERT_TRUE (third) << nq::test::messageOf (third);
    auto* clip = dynamic_cast<nq::te::MidiClip*> (clips->findClip (*third));
    EXPECT_EQ (clip->getName(), "Song 3");
    ASSERT_EQ (clip->getSequence().getNotes().size(), 1);
    EXPECT_EQ (clip->getSequence().getNotes()[0]->getNoteNumber(), 67);
    EXPECT_DOUBLE_EQ (clip->getStart(), 2.0);
    // The last note ends at tick 2400, which is 5 beats of 480 ticks, or 2.5 s. The four beats of
    // rest before the note are kept in the clip.
    EXPECT_NEAR (clip->getEnd(), 2.0 + 5.0 * 0.5, 1e-9) << "content of 5 beats at 120 BPM";
    EXPECT_EQ (undoNames().strings.getLast(), "Import MIDI file");

    // Index -1 merges all tracks into one clip, which then carries the file name without a track
    // number.
    auto all = clips->importMidiFile (track, song, -1.0, -1);
    ASSERT_TRUE (all);
    EXPECT_EQ (clips->findClip (*all)->getName(), "Song");
    EXPECT_EQ (dynamic_cast<nq::te::MidiClip*> (clips->findClip (*all))->getSequence().getNotes().size(), 3);

    const auto before = undoNames();
    // The index counts from 0, so 3 is one past the last of the three tracks with notes.
    EXPECT_EQ (nq::test::messageOf (clips->importMidiFile (track, song, 0.0, 3)),
               "The MIDI file does not have that many tracks.");
    auto text = folder / "text.mid";
    text.replaceWithText ("MThd? no.");
    EXPECT_EQ (ClipService::countMidiTracks (text), 0);
    EXPECT_EQ (nq::test::messageOf (clips->importMidiFile (track, text, 0.0, 0)),
               "The MIDI file is not readable or has no notes: " + text.getFullPathName());
    EXPECT_EQ (undoNames(), before);
}

// A file timed in SMPTE frames counts seconds: its notes land where those seconds fall in the
// project's tempo map (120 BPM up to 2 s, 60 BPM after), measured from the clip's start at 1 s.
TEST_F (ClipServiceTest, MidiFilesTimedInFramesLandOnTheProjectsTempoBySeconds)
{
    auto& keys = addTrack ("Keys");
    // Beat 4 is reached after 2 s at 120 BPM, and from there a beat lasts a full second.
    edit().getTempoSequence().insertTempo (4.0, 60.0, 1.0f);
    // The expected tempo map worked out by hand: 1 s is beat 2, 2 s is beat 4 and 2.5 s is beat
    // 4.5.
    const auto beatAt = [] (double seconds) { return seconds < 2.0 ? 2.0 * seconds : 4.0 + (seconds - 2.0); };
    struct Case
    {
        const char* what;
        // In a MIDI header the frame rate is stored as a negative number in two's complement, so
        // 0xE7 is -25. Drop-frame 30 is written as -29 and runs at 30000 / 1001 frames per second.
        std::uint8_t rate, ticksPerFrame;
        std::uint8_t delay[2], length[2]; // two-byte variable lengths, in ticks
        double ticksPerSecond; // 0: refused
    };
    const Case cases[] {
        { "25 frames of 40 ticks", 0xE7, 40, { 0x8B, 0x5C }, { 0x87, 0x68 }, 1000.0 }, // 1500 and 1000 ticks
        { "30 drop-frame of 100 ticks",
          0xE3,
          100,
          { 0xA3, 0x10 },
          { 0x97, 0x0D },
          30000.0 / 1001.0 * 100.0 }, // 4496, 2957
        { "24 frames of 2 ticks", 0xE8, 2, { 0x80, 0x48 }, { 0x80, 0x30 }, 48.0 }, // 72, 48
        { "23 frames, a rate the standard does not know", 0xE9, 40, { 0x8B, 0x5C }, { 0x87, 0x68 }, 0.0 },
        { "25 frames of no ticks", 0xE7, 0, { 0x8B, 0x5C }, { 0x87, 0x68 }, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        using namespace nq::test::midibytes;
        const auto song = folder / "Framed.mid";
        // A format 1 file with one track: wait for the delay, note 60 on with velocity 100, wait
        // for the length, note 60 off.
        const auto bytes = file (
            { header (1, 1, c.rate, c.ticksPerFrame),
              track (withEnd ({ c.delay[0], c.delay[1], 0x90, 60, 100, c.length[0], c.length[1], 0x80, 60, 64 })) });
        ASSERT_TRUE (song.replaceWithData (bytes.data(), bytes.size()));
        const auto imported = clips->importMidiFile (keys, song, 1.0, -1);
        // Rates the file format does not know and frames without ticks give no usable time base,
        // so the import is refused with the numbers from the header and the file counts as having
        // no tracks.
        if (c.ticksPerSecond == 0.0)
        {
            EXPECT_EQ (nq::test::messageOf (imported),
                       juce::String ("The MIDI file counts time in frames at ") +
                           juce::String (c.rate == 0xE9 ? 23 : 25) + " frames per second and " +
                           juce::String (c.ticksPerFrame) +
                           " ticks per frame, which no MIDI file can: " + song.getFullPathName());
            EXPECT_EQ (ClipService::countMidiTracks (song), 0);
            continue;
        }
        ASSERT_TRUE (imported) << nq::test::messageOf (imported);
        EXPECT_EQ (ClipService::countMidiTracks (song), 1);
        // Each byte of a variable length carries 7 bits, the high ones first, and the top bit only
        // says that another byte follows: 0x8B 0x5C is 11 * 128 + 92 = 1500.
        const auto ticks = [] (const std::uint8_t* v) { return (v[0] & 0x7F) * 128.0 + v[1]; };
        // In the first case the note starts at 1 + 1500 / 1000 = 2.5 s and ends at 3.5 s, which
        // puts both edges behind the tempo change.
        const double on = 1.0 + ticks (c.delay) / c.ticksPerSecond, off = on + ticks (c.length) / c.ticksPerSecond;
        const auto* clip = dynamic_cast<nq::te::MidiClip*> (clips->findClip (*imported));
        ASSERT_NE (clip, nullptr);
        ASSERT_EQ (clip->getSequence().getNotes().size(), 1);
        const auto* note = clip->getSequence().getNotes()[0];
        // Beats in the sequence count from the clip's start, and 1 s is beat 2. The first case
        // gives 4.5 - 2 = 2.5, where ignoring the tempo change would give 3.
        EXPECT_NEAR (note->getStartBeat(), beatAt (on) - 2.0, 1e-9);
        EXPECT_NEAR (note->getLengthBeats(), beatAt (off) - beatAt (on), 1e-9);
        EXPECT_NEAR (clip->getEnd(), off, 1e-6) << "the clip ends with its last note";
    }
}

TEST_F (ClipServiceTest, AnImportClearOfClipsStartsAfterEveryClipItWouldCover)
{
    auto& track = addTrack ("Keys");
    auto song = folder / "Song.mid";
    // Two beats of notes: one second at 120 BPM.
    nq::test::writeMidiFile (song, { { { 0, on (60) }, { 960, off (60) } } });
    constexpr auto clear = ClipService::ImportPlacement::clearOfClips;

    // One at 1 to 2 s, then two more asked for at 1.5 s: each lands after what is there.
    auto first = clips->importMidiFile (track, song, 1.0, 0);
    // At 1.5 s the new clip would overlap the one at 1 to 2 s, so it moves to 2 s. The next one
    // has to pass that clip too and starts at 3 s. Touching edges are no overlap.
    auto second = clips->importMidiFile (track, song, 1.5, 0, clear);
    auto third = clips->importMidiFile (track, song, 1.5, 0, clear);
    ASSERT_TRUE (first && second && third);
    EXPECT_DOUBLE_EQ (clips->findClip (*second)->getStart(), 2.0);
    EXPECT_DOUBLE_EQ (clips->findClip (*third)->getStart(), 3.0);

    // A gap too short for the clip is skipped; one that fits is taken; as given, it may overlap.
    auto late = clips->importMidiFile (track, song, 4.5, 0);
    // By now 1 to 4 s and 4.5 to 5.5 s are taken. The half second between them cannot hold a clip
    // of one second, so the search goes on to 5.5 s.
    auto fourth = clips->importMidiFile (track, song, 0.2, 0, clear);
    auto overlapping = clips->importMidiFile (track, song, 1.5, 0);
    ASSERT_TRUE (late && fourth && overlapping);
    EXPECT_DOUBLE_EQ (clips->findClip (*fourth)->getStart(), 5.5) << "0.2 to 1.2 s and 4 to 5 s both cover a clip";
    EXPECT_DOUBLE_EQ (clips->findClip (*overlapping)->getStart(), 1.5);
}

// The note lasts 60 of 480 ticks, an eighth of a beat, but the clip is made at least one beat
// long, 0.5 s at 120 BPM. With a single track in the file the name gets no number.
TEST_F (ClipServiceTest, AShortMidiFileGivesAClipOfOneBeatNamedAfterTheFile)
{
    auto& track = addTrack ("Keys");
    auto tick = folder / "Tick.mid";
    nq::test::writeMidiFile (tick, { { { 0, on (36) }, { 60, off (36) } } });
    auto id = clips->importMidiFile (track, tick, 0.0, 0);
    ASSERT_TRUE (id);
    EXPECT_EQ (clips->findClip (*id)->getName(), "Tick");
    EXPECT_NEAR (clips->findClip (*id)->getEnd(), 0.5, 1e-9);
}

TEST_F (ClipServiceTest, MidiClipsOfOneTrackAreGluedIntoOne)
{
    auto& track = addTrack ("Keys");
    auto& other = addTrack ("Other");
    // The later clip is created and passed first, so the glued clip can start at 0 only if the
    // service goes by time and not by the order of the ids.
    auto& a = midiAt (track, 4.0, 6.0);
    auto& b = midiAt (track, 0.0, 2.0);
    a.getSequence().addNote (60, 0.0, 1.0, 100, 0, nullptr);
    b.getSequence().addNote (62, 0.0, 1.0, 100, 0, nullptr);
    auto& elsewhere = midiAt (other, 0.0, 1.0);
    auto& audio = importAt (track, 8.0, 1.0);
    const auto before = undoNames();

    // The unknown id is dropped first, which leaves one clip and so too few to glue.
    EXPECT_EQ (nq::test::messageOf (clips->mergeClips ({ idOf (a), "999999" })), "Select at least two clips to glue.");
    EXPECT_EQ (nq::test::messageOf (clips->mergeClips ({ idOf (a), idOf (elsewhere) })),
               "Only clips on the same track can be glued.");
    EXPECT_EQ (nq::test::messageOf (clips->mergeClips ({ idOf (a), idOf (audio) })),
               "Audio and MIDI clips cannot be joined.");
    EXPECT_EQ (undoNames(), before);

    auto glued = clips->mergeClips ({ idOf (a), idOf (b) });
    ASSERT_TRUE (glued) << nq::test::messageOf (glued);
    auto* clip = dynamic_cast<nq::te::MidiClip*> (clips->findClip (*glued));
    ASSERT_NE (clip, nullptr);
    EXPECT_DOUBLE_EQ (clip->getStart(), 0.0);
    // The glued clip runs from the earliest start to the latest end, including the empty 2 to 4 s
    // between the two.
    EXPECT_DOUBLE_EQ (clip->getEnd(), 6.0);
    EXPECT_EQ (clip->getSequence().getNotes().size(), 2);
    EXPECT_EQ (track.getClips().size(), 2) << "the glued clip and the audio clip";
    EXPECT_EQ (undoNames().strings.getLast(), "Glue MIDI clips");
}

// Glueing audio renders a new file, which needs a sample rate. With no device to take it from,
// 44.1 kHz is used.
TEST_F (ClipServiceTest, AudioGlueWithoutAnAudioDeviceRendersAt44100)
{
    auto& track = addTrack ("Drums");
    auto& a = importAt (track, 0.0, 1.0, "a.wav");
    // Leaves half a second of silence after the first clip, so the glued file must span 2.5 s and
    // not just the 2 s of audio.
    auto& b = importAt (track, 1.5, 1.0, "b.wav");
    auto glued = clips->mergeClips ({ idOf (a), idOf (b) });
    ASSERT_TRUE (glued) << nq::test::messageOf (glued);
    auto* clip = dynamic_cast<nq::te::WaveAudioClip*> (clips->findClip (*glued));
    ASSERT_NE (clip, nullptr);
    // Hides the fixture's helper of the same name from here on.
    juce::WavAudioFormat wav;
    // The reader takes over the stream, hence the release; the true argument makes JUCE delete the
    // stream if no reader can be made for it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (clip->getSourceFileReference().getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // 2.5 s at 44.1 kHz are 110250 samples, so the render may add no tail and drop no sample.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) (2.5 * 44100.0));
}
