/*
 * Runs ClipService's audio processes and normalising on imported clips and compares the results
 * sample by sample. A process writes a new file into the project's Audio folder, covering what the
 * clip plays, and points the clip at it, so most tests read that file back and count positions
 * from the clip's start. Normalising changes the clip's gain instead. The refusal tests compare
 * the undo list, the clip's file and the error text, since a refused request must leave the
 * project as it was.
 */
#include "ServicesFixture.h"

#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/WaveAudioClip.h"

using nq::services::AudioEditService;
using nq::services::ClipService;
using Process = ClipService::AudioProcess;

namespace
{
// Sources are written and read back at this rate, and the sample numbers in the tests follow from
// it: 0.5 s is 24000 samples.
constexpr double rate = 48000.0;

/** The samples of a WAV file, asserting it is 32-bit float. */
juce::AudioBuffer<float> readBack (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream, hence release(); `true` has the stream deleted even when
    // no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> buffer;
    EXPECT_NE (reader, nullptr) << file.getFullPathName();
    if (reader == nullptr)
        return buffer;
    // Float files let the tests compare to 1e-6; one step of a 16-bit file is already about 3e-5.
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, rate);
    buffer.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

/** Sample i of the ramp file: distinct values that show where each sample came from. */
float ramp (int i) { return (float)(i % 48000) / 65536.0f + (float)(i / 48000) * 0.125f - 0.3f; }
} // namespace

// Fixture with one audio track, "Bass", onto which the clips are imported at time 0. The base
// class has to be set up first because the service and the track need its project, and the service
// is released before that project is torn down.
class ClipProcessingTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<ClipService> (*projectService);
        track = &addTrack ("Bass");
    }
    void TearDown() override
    {
        clips.reset();
        ServicesTest::TearDown();
    }

    /** A clip named after the file, playing all of it from the start of the timeline. */
    nq::te::WaveAudioClip& import (const juce::String& fileName, double seconds,
                                   std::function<float (int, int)> sampleAt, int channels = 1)
    {
        auto file = folder / ("outside/" + fileName);
        nq::test::writeWav (file, seconds, rate, channels, std::move (sampleAt));
        auto id = clips->importAudioFile (*track, file, 0.0);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return *dynamic_cast<nq::te::WaveAudioClip*> (clips->findClip (*id));
    }

    std::unique_ptr<ClipService> clips;
    nq::te::AudioTrack* track = nullptr;
};

TEST_F (ClipProcessingTest, EachProcessChangesTheSectionAndNamesItsFileAndStep)
{
    struct Case
    {
        Process process;
        float gainDb;
        const char* undoName;
        const char* fileName;
        // Four samples from the section and the first one behind it, which must keep its 0.5.
        std::array<float, 5> firstSamples; // the section is the first four samples
    };
    // +6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995, so 0.5 becomes about 0.998.
    const float plus6 = 0.5f * std::pow (10.0f, 0.3f);
    // The source is a constant 0.5. Normalising doubles it to 1.0. The fades are linear over the
    // four samples: fading in multiplies by 0, 1/4, 2/4 and 3/4, fading out by 1, 3/4, 2/4 and
    // 1/4. The second amplify finds "Bass Gain.wav" taken from the case before and gets a number.
    // The value 9 is not one of the processes named here; it leaves the samples alone and gets the
    // general names.
    const Case cases[] {
        { Process::silence, 0.0f, "Silence", "Bass Stille.wav", { 0.0f, 0.0f, 0.0f, 0.0f, 0.5f } },
        { Process::invertPhase, 0.0f, "Invert phase", "Bass Phase.wav", { -0.5f, -0.5f, -0.5f, -0.5f, 0.5f } },
        { Process::normalizeSection,
          0.0f,
          "Normalize section",
          "Bass Normalisiert.wav",
          { 1.0f, 1.0f, 1.0f, 1.0f, 0.5f } },
        { Process::amplify, 6.0f, "Amplify", "Bass Gain.wav", { plus6, plus6, plus6, plus6, 0.5f } },
        { Process::amplify, -100.0f, "Amplify", "Bass Gain2.wav", { 0.0f, 0.0f, 0.0f, 0.0f, 0.5f } },
        { Process::fadeIn, 0.0f, "Fade-in", "Bass FadeIn.wav", { 0.0f, 0.125f, 0.25f, 0.375f, 0.5f } },
        { Process::fadeOut, 0.0f, "Fade-out", "Bass FadeOut.wav", { 0.5f, 0.375f, 0.25f, 0.125f, 0.5f } },
        { static_cast<Process> (9), 0.0f, "Edit", "Bass Bearbeitet.wav", { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        auto& clip = import (
            "Bass.wav", 0.5, [] (int, int) { return 0.5f; }, 2);
        clip.setName ("Bass"); // the project's copies of the file are numbered
        // The range is in seconds from the clip's start, so 4.0 / rate is exactly four samples.
        ASSERT_TRUE (clips->processAudio ({ clip.itemID.toString() }, c.process,
                                          ClipService::ClipRange { 0.0, 4.0 / rate }, c.gainDb));
        EXPECT_EQ (undoNames().strings.getLast(), c.undoName);

        // The process has switched the clip to the new file, so this path is the output and no
        // longer the import.
        const auto written = clip.getOriginalFile();
        EXPECT_EQ (written, projectService->getProjectFolder().getChildFile ("Audio").getChildFile (c.fileName));
        const auto samples = readBack (written);
        ASSERT_EQ (samples.getNumChannels(), 2);
        ASSERT_EQ (samples.getNumSamples(), 24000) << "the whole clip, not only the section";
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR (samples.getSample (ch, i), c.firstSamples[(size_t)i], 1e-5)
                    << "channel " << ch << " sample " << i;
        // The last sample of the second channel, far behind the section, must be untouched.
        EXPECT_NEAR (samples.getSample (1, 23999), 0.5f, 1e-6);
    }

    auto& named = import ("Riff.wav", 0.5, {});
    named.setName ("AC/DC: Riff?");
    // std::nullopt in place of a range processes the whole clip.
    ASSERT_TRUE (clips->processAudio ({ named.itemID.toString() }, Process::silence, std::nullopt, 0.0f));
    EXPECT_EQ (named.getOriginalFile().getFileName(), "ACDC Riff Stille.wav")
        << "no separators or other characters a name may not hold";
}

TEST_F (ClipProcessingTest, ReverseKeepsTheAudioAroundTheSection)
{
    // Neighbouring ramp samples differ by 1/65536, about 1.5e-5. That is well above the 1e-6
    // tolerance, so a result shifted by a single sample fails.
    auto& clip = import ("Ramp.wav", 3.0, [] (int, int i) { return ramp (i); });
    ASSERT_TRUE (
        clips->processAudio ({ clip.itemID.toString() }, Process::reverse, ClipService::ClipRange { 1.0, 2.0 }, 0.0f));
    const auto samples = readBack (clip.getOriginalFile());
    ASSERT_EQ (samples.getNumSamples(), 144000);
    // The first and last sample of the file and the two that touch the section, which spans 48000
    // to 95999.
    for (int i : { 0, 47999, 96000, 143999 })
        EXPECT_NEAR (samples.getSample (0, i), ramp (i), 1e-6) << i;
    // Mirrored within the section: its first sample, 48000, now holds source sample 95999, and its
    // last holds 48000.
    for (int k : { 0, 1, 23456, 47999 })
        EXPECT_NEAR (samples.getSample (0, 48000 + k), ramp (95999 - k), 1e-6) << k;
}

TEST_F (ClipProcessingTest, AClipPlayingFromAnOffsetGetsAFileThatBeginsThere)
{
    auto& clip = import ("Bass.wav", 5.0, [] (int, int i) { return ramp (i); });
    const auto original = clip.getOriginalFile();
    // On the timeline from 1 to 3 s with an offset of 3 s, the clip plays source seconds 3 to 5,
    // samples 144000 to 239999. The new file holds just these 96000 samples, so the offset has to
    // drop to 0.
    clip.setPosition ({ { 1.0, 3.0 }, 3.0 });
    // Both properties describe pitch edits of the former source and must go once the clip has
    // another file. With nullptr as undo manager, setting them here adds nothing to the undo list.
    clip.state.setProperty (AudioEditService::pitchSourceProperty, "outside/Bass.wav", nullptr);
    clip.state.setProperty (AudioEditService::pitchEditsProperty, "1.0000", nullptr);
    const auto id = clip.itemID.toString();

    ASSERT_TRUE (clips->invertPhase ({ id }));
    const auto audio = projectService->getProjectFolder().getChildFile ("Audio");
    EXPECT_EQ (clip.getOriginalFile(), audio.getChildFile ("Bass Phase.wav"));
    EXPECT_DOUBLE_EQ (clip.getOffset(), 0.0);
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchSourceProperty));
    EXPECT_FALSE (clip.state.hasProperty (AudioEditService::pitchEditsProperty));
    auto samples = readBack (clip.getOriginalFile());
    ASSERT_EQ (samples.getNumSamples(), 96000);
    EXPECT_NEAR (samples.getSample (0, 0), -ramp (144000), 1e-6);
    EXPECT_NEAR (samples.getSample (0, 95999), -ramp (239999), 1e-6);

    // The second pass reads the file written by the first, from offset 0, and so turns the signal
    // back to its original sign.
    ASSERT_TRUE (clips->invertPhase ({ id }));
    EXPECT_EQ (clip.getOriginalFile(), audio.getChildFile ("Bass Phase2.wav"));
    samples = readBack (clip.getOriginalFile());
    EXPECT_NEAR (samples.getSample (0, 0), ramp (144000), 1e-6) << "inverted twice";
    EXPECT_EQ (undoNames().strings.getLast(), "Invert phase");

    // One undo per process. File, offset and pitch properties have to return together, or the
    // restored offset would point into the wrong file.
    ASSERT_TRUE (projectService->undo());
    ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (clip.getOriginalFile(), original);
    EXPECT_DOUBLE_EQ (clip.getOffset(), 3.0);
    EXPECT_EQ (clip.state[AudioEditService::pitchEditsProperty].toString(), "1.0000");
    EXPECT_TRUE (audio.getChildFile ("Bass Phase.wav").existsAsFile()) << "written files stay for redo";
}

TEST_F (ClipProcessingTest, AFasterClipCountsItsSectionInSourceSamples)
{
    auto& clip = import ("Ramp.wav", 4.0, [] (int, int i) { return ramp (i); });
    clip.setSpeedRatio (2.0);
    // The offset counts in timeline seconds, so at double speed 0.5 s is 1 s of source, and the
    // 1.5 s length covers 3 s or 144000 samples.
    clip.setPosition ({ { 0.0, 1.5 }, 0.5 }); // plays source 1 s .. 4 s
    // Timeline 0.5 to 1.0 s becomes 1.0 to 2.0 s of the new file, samples 48000 to 95999. The file
    // begins at source sample 48000, so its sample 96000 is source sample 144000.
    ASSERT_TRUE (
        clips->processAudio ({ clip.itemID.toString() }, Process::silence, ClipService::ClipRange { 0.5, 1.0 }, 0.0f));
    const auto samples = readBack (clip.getOriginalFile());
    ASSERT_EQ (samples.getNumSamples(), 144000);
    EXPECT_NEAR (samples.getSample (0, 0), ramp (48000), 1e-6);
    EXPECT_NEAR (samples.getSample (0, 47999), ramp (95999), 1e-6);
    // Compared exactly: silence writes true zeros, not very small values.
    EXPECT_EQ (samples.getSample (0, 48000), 0.0f);
    EXPECT_EQ (samples.getSample (0, 95999), 0.0f);
    EXPECT_NEAR (samples.getSample (0, 96000), ramp (144000), 1e-6);
}

TEST_F (ClipProcessingTest, RefusalsChangeNothing)
{
    auto& clip = import ("Bass.wav", 2.0, [] (int, int) { return 0.25f; });
    const auto id = clip.itemID.toString();
    const auto original = clip.getOriginalFile();
    auto* midi = track->insertMIDIClip ("Notes", { 4.0, 6.0 }, nullptr);
    ASSERT_NE (midi, nullptr);
    const auto midiId = midi->itemID.toString();
    const auto before = undoNames();
    // An empty optional, which selects the whole clip.
    const auto whole = std::optional<ClipService::ClipRange>();

    struct Case
    {
        const char* what;
        // `arrange` brings the clip or track into the state to be refused and `restore` takes it
        // back, so that one case does not cause the refusal of the next.
        std::function<void()> arrange, restore;
        ClipService::Ids ids;
        std::optional<ClipService::ClipRange> section;
        const char* message;
    };
    // The clip lasts 2 s, so a section from 3 to 4 s holds none of it. A section of 0.4 samples
    // comes to no whole sample and counts as empty too. Ids of MIDI clips and unknown ids are
    // passed over; the request is refused when no audio clip remains.
    const Case cases[] {
        { "reversed",
          [&] { clip.setIsReversed (true); },
          [&] { clip.setIsReversed (false); },
          { id },
          whole,
          "Not possible on reversed clips. Turn off \"Reverse\" first." },
        { "following the tempo",
          [&] { clip.setAutoTempo (true); },
          [&] { clip.setAutoTempo (false); },
          { id },
          whole,
          "Not possible while the clip follows the project tempo. Turn off \"Follow tempo\" first." },
        { "warped",
          [&] { clip.setWarpTime (true); },
          [&] { clip.setWarpTime (false); },
          { id },
          whole,
          "Not possible while the clip is warped. Remove the warp first." },
        { "section after the end", [] {}, [] {}, { id }, ClipService::ClipRange { 3.0, 4.0 }, "The section is empty." },
        { "section backwards", [] {}, [] {}, { id }, ClipService::ClipRange { 1.5, 0.5 }, "The section is empty." },
        { "section shorter than a sample",
          [] {},
          [] {},
          { id },
          ClipService::ClipRange { 1.0, 1.0 + 0.4 / rate },
          "The section is empty." },
        { "MIDI only", [] {}, [] {}, { midiId, "no such clip" }, whole, "No audio clips in the selection." },
        { "nothing", [] {}, [] {}, {}, whole, "No audio clips in the selection." },
        { "baked",
          [&] { nq::te::setFrozen (*track, true, nq::te::FreezeType::individualFreeze, nullptr); },
          [&] { nq::te::setFrozen (*track, false, nq::te::FreezeType::individualFreeze, nullptr); },
          { midiId, id },
          whole,
          "\"Bass\" is baked. To edit it, unbake it first (track header or inspector)." },
    };
    for (const auto& c : cases)
    {
        c.arrange();
        EXPECT_EQ (nq::test::messageOf (clips->processAudio (c.ids, Process::silence, c.section, 0.0f)), c.message)
            << c.what;
        c.restore();
    }
    EXPECT_EQ (undoNames(), before);
    EXPECT_EQ (clip.getOriginalFile(), original);
    // The name a silence process would have given its file; its absence shows that the refusals
    // came before anything was written.
    EXPECT_FALSE (projectService->getProjectFolder().getChildFile ("Audio/Bass Stille.wav").exists());
}

TEST_F (ClipProcessingTest, UnreadableSourcesEndTheOperation)
{
    auto& good = import ("Good.wav", 1.0, [] (int, int) { return 0.25f; });
    auto& broken = import ("Broken.wav", 1.0, [] (int, int) { return 0.25f; });
    const auto brokenFile = broken.getOriginalFile();
    // The file still exists and starts like a WAV file but cannot be decoded, a different case
    // from the missing file tested further down.
    ASSERT_TRUE (brokenFile.replaceWithText ("RIFF, but no audio in here"));
    // The readable clip comes first on purpose: the failure of the second must not leave the first
    // one already changed.
    const auto ids = ClipService::Ids { good.itemID.toString(), broken.itemID.toString() };
    const auto message = "The audio file is not readable: " + brokenFile.getFullPathName();
    const auto before = undoNames();

    EXPECT_EQ (nq::test::messageOf (clips->processAudio (ids, Process::invertPhase, std::nullopt, 0.0f)), message);
    // Normalising has to read the samples to find the peak, so it meets the same error although it
    // writes no audio file.
    EXPECT_EQ (nq::test::messageOf (clips->normalizeClips (ids, 0.0f)), message);
    EXPECT_TRUE (brokenFile.deleteFile());
    EXPECT_EQ (nq::test::messageOf (clips->invertPhase (ids)), message) << "a missing file too";
    EXPECT_EQ (undoNames(), before);
    EXPECT_EQ (good.getOriginalFile().getFileName(), "Good.wav") << "the clip before the broken one is left as it was";
    // The gain is still at its initial 0 dB, so normalising did not stop half way through the list
    // either.
    EXPECT_DOUBLE_EQ (good.getGainDB(), 0.0);
}

TEST_F (ClipProcessingTest, WithoutAProjectNothingIsWritten)
{
    auto& clip = import ("Bass.wav", 1.0, [] (int, int) { return 0.25f; });
    // Taken while the project is open; the clip reference is not used after it closes.
    const auto id = clip.itemID.toString();
    closeProject();
    EXPECT_EQ (nq::test::messageOf (clips->processAudio ({ id }, Process::silence, std::nullopt, 0.0f)),
               "No project is open.");
    // With a project open, an empty list gives "No audio clips in the selection."; here the closed
    // project is reported ahead of that.
    EXPECT_EQ (nq::test::messageOf (clips->processAudio ({}, Process::silence, std::nullopt, 0.0f)),
               "No project is open.");
}

TEST_F (ClipProcessingTest, NormaliseSetsTheGainThatBringsThePeakToTheTarget)
{
    // The peak counts by magnitude, so the single negative sample sets it. Reaching 0 dBFS would
    // take +40 dB, but the gain stops at 24 dB.
    auto& quiet = import ("Quiet.wav", 1.0, [] (int, int i) { return i == 100 ? -0.01f : 0.001f; }); // -40 dBFS
    auto& half = import ("Half.wav", 1.0, [] (int, int i) { return i == 7 ? 0.5f : 0.0f; });
    auto& silent = import ("Silent.wav", 1.0, {});
    // A silent clip has no peak to raise, so this gain must survive the call.
    silent.setGainDB (3.0f);
    // The new gain is worked out from the file's samples: a peak of 0.5 needs about +6.02 dB.
    // Added to the former gain it would come to -5.98 dB.
    half.setGainDB (-12.0f);

    ASSERT_TRUE (
        clips->normalizeClips ({ quiet.itemID.toString(), half.itemID.toString(), silent.itemID.toString() }, 0.0f));
    EXPECT_FLOAT_EQ (quiet.getGainDB(), 24.0f) << "limited";
    EXPECT_NEAR (half.getGainDB(), 20.0 * std::log10 (2.0), 1e-4) << "replaces the former gain";
    EXPECT_FLOAT_EQ (silent.getGainDB(), 3.0f) << "silent clips are skipped";
    EXPECT_EQ (undoNames().strings.getLast(), "Normalize");

    ASSERT_TRUE (clips->normalizeClips ({ half.itemID.toString() }, -3.0f));
    // The target is subtracted in decibels: 6.02 - 3 gives about 3.02 dB.
    EXPECT_NEAR (half.getGainDB(), 20.0 * std::log10 (2.0) - 3.0, 1e-4);

    auto* midi = track->insertMIDIClip ("Notes", { 4.0, 6.0 }, nullptr);
    const auto before = undoNames();
    // Silent clip, MIDI clip and empty list each leave nothing to normalise, which is an error
    // here, whereas a silent clip among audible ones is passed over.
    for (const auto& ids : { ClipService::Ids { silent.itemID.toString() },
                             ClipService::Ids { midi->itemID.toString() }, ClipService::Ids {} })
        EXPECT_EQ (nq::test::messageOf (clips->normalizeClips (ids, 0.0f)), "No audible audio clips in the selection.");
    EXPECT_EQ (undoNames(), before);
}

TEST_F (ClipProcessingTest, AnAudioFolderThatCannotBeMadeIsReported)
{
    const auto projectFolder = projectService->getProjectFolder();
    // A file inside the project folder is used where it lies, as the last check confirms. Deleting
    // Audio/ therefore does not take the source along, and the missing folder is the one cause of
    // failure.
    const auto source = projectFolder.getChildFile ("Takes/Voice.wav");
    nq::test::writeWav (source, 1.0, rate, 1,
                        [] (int, int i)
                        { return 0.3f * (float)std::sin (i * 2.0 * juce::MathConstants<double>::pi * 220.0 / rate); });
    auto id = clips->importAudioFile (*track, source, 0.0);
    ASSERT_TRUE (id) << nq::test::messageOf (id);
    ASSERT_TRUE (projectFolder.getChildFile ("Audio").deleteRecursively());
    // A regular file under this name keeps the folder from being made again.
    ASSERT_TRUE (projectFolder.getChildFile ("Audio").replaceWithText ("a file where the folder belongs"));
    const auto before = undoNames();

    EXPECT_EQ (nq::test::messageOf (clips->processAudio ({ *id }, Process::silence, std::nullopt, 0.0f)),
               "The Audio/ folder is missing.");
    AudioEditService audioEdits (*projectService);
    nq::dsp::pitch::NoteEdit up;
    // A shift of one semitone is a real change, so the edit needs a new file and runs into the
    // same missing folder.
    up.shiftSemitones = 1.0f;
    EXPECT_EQ (nq::test::messageOf (audioEdits.applyPitchEdits (*id, { up })), "The Audio/ folder is missing.");
    EXPECT_EQ (undoNames(), before);
    // After both refusals the clip still plays its first file.
    EXPECT_EQ (audioEdits.getOriginalFile (*id), source);
}
