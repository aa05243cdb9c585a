/*
 * Glues clips with ClipService::mergeClips, then reads the rendered WAV file back and judges it by
 * level and by click position. Constant-level sources tell from the mean which clips sound at a
 * moment; click sources tell from their onsets where stretched or warped audio ended up. A test
 * writes a source file, imports it as a clip, passes the clip ids to mergeClips, and follows the
 * returned id to the new clip and its file. The fake device is opened once for the suite, and the
 * project and clip service are set up per test.
 */
#include "ServicesFixture.h"

#include "nq/test/BurstOnsets.h"
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/test/FakeAudioDevice.h"

using nq::core::ErrorCode;
using nq::services::ClipService;

/** Gluing audio clips: the span they cover rendered from their track into one new clip,
    on an engine whose (fake) audio device runs at 48 kHz. */
class ClipGlueTest : public nq::test::ServicesTest
{
protected:
    // The base class goes first because the device manager is reached through its context. The
    // outcome is kept in a static flag, as the device is opened once while SetUp runs per test.
    static void SetUpTestSuite()
    {
        ServicesTest::SetUpTestSuite();
        deviceOpened = nq::test::openFakeDevice (context->getAudioDeviceManager(), {}, { "o1", "o2" }, { 48000.0 });
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test renders at an
        // unexpected rate.
        ASSERT_TRUE (deviceOpened);
        ServicesTest::SetUp();
        clips = std::make_unique<ClipService> (*projectService);
    }
    void TearDown() override
    {
        // The service was built on *projectService, so it goes before the base class tears the
        // project down.
        clips.reset();
        ServicesTest::TearDown();
    }

    juce::File audioFolder() const { return projectService->getProjectFolder().getChildFile ("Audio"); }

    /** A clip playing a mono file of that level and length, placed at `start`. */
    nq::te::Clip& levelClip (nq::te::AudioTrack& track, const juce::String& name, double start, double seconds,
                             float level)
    {
        auto file = folder / ("outside/" + name + ".wav");
        nq::test::writeWav (file, seconds, 48000.0, 1, [level] (int, int) { return level; });
        return importAt (track, file, start);
    }

    nq::te::Clip& importAt (nq::te::AudioTrack& track, const juce::File& file, double start)
    {
        auto id = clips->importAudioFile (track, file, start);
        // EXPECT rather than ASSERT, because ASSERT returns void and this function returns a
        // reference.
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return *clips->findClip (*id);
    }

    /** Short decaying 2 kHz bursts starting at the given seconds. */
    juce::File clickWav (const juce::String& name, double seconds, std::vector<double> clicks)
    {
        auto file = folder / ("outside/" + name);
        nq::test::writeWav (file, seconds, 48000.0, 1,
                            [clicks] (int, int i)
                            {
                                for (auto c : clicks)
                                {
                                    // k counts samples since the click began. A click lasts 480
                                    // samples, 10 ms, by which time the envelope has fallen to
                                    // exp(-4), about 2 percent. Where two clicks would overlap,
                                    // the first in the list wins; an empty list gives a silent
                                    // file.
                                    const auto k = i - (int)std::llround (c * 48000.0);
                                    if (k >= 0 && k < 480)
                                        return 0.8f * (float)std::exp (-k / 120.0) *
                                               (float)std::sin (juce::MathConstants<double>::twoPi * 2000.0 * k /
                                                                48000.0);
                                }
                                return 0.0f;
                            });
        return file;
    }

    struct Audio
    {
        juce::AudioBuffer<float> buffer;
        double rate = 0.0;
        int bits = 0;

        // Mean absolute value of the first channel from `from` up to `to`, in seconds. For a
        // constant level it equals that level. The span must hold at least one sample and lie
        // inside the buffer, since nothing is clamped.
        double meanLevel (double from, double to) const
        {
            const auto a = (int)(from * rate), n = (int)((to - from) * rate);
            double sum = 0.0;
            for (int i = a; i < a + n; ++i)
                sum += std::abs (buffer.getSample (0, i));
            return sum / n;
        }

        std::vector<double> onsets() const { return nq::test::burstOnsets (buffer, rate); }
    };

    // A file that cannot be opened fails the test and gives an empty buffer with rate 0.
    Audio read (const juce::File& file)
    {
        Audio audio;
        auto reader = context->getEngine().getAudioFileFormatManager().createReaderFor (file);
        EXPECT_NE (reader, nullptr) << file.getFullPathName();
        if (reader == nullptr)
            return audio;
        audio.rate = reader->sampleRate;
        audio.bits = (int)reader->bitsPerSample;
        audio.buffer.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&audio.buffer, 0, (int)reader->lengthInSamples, 0, true, true);
        return audio;
    }

    // Null when the id names no clip or a clip that is not audio.
    nq::te::WaveAudioClip* glued (const juce::String& id)
    {
        return dynamic_cast<nq::te::WaveAudioClip*> (clips->findClip (id));
    }

    juce::String idOf (const nq::te::Clip& c) { return c.itemID.toString(); }

    static inline bool deviceOpened = false;
    std::unique_ptr<ClipService> clips;
};

TEST_F (ClipGlueTest, AudioClipsRenderIntoOneClipWithTheGapsSilent)
{
    auto& track = addTrack ("Gesang");
    auto& take = levelClip (track, "Take", 0.0, 2.0, 0.25f);
    auto& late = levelClip (track, "Late", 5.0, 2.0, 0.5f);
    auto& overlap = levelClip (track, "Overlap", 6.0, 2.0, 0.125f);
    // Runs from 2.5 to 4.5 s, inside the gap between Take and Late, and loud, so that any leak
    // into the render would break the silence check below.
    auto& between = levelClip (track, "Between", 2.5, 2.0, 0.9f); // on the track but not glued
    // the track's fader: gluing hears the clips without it
    ASSERT_NE (track.getVolumePlugin(), nullptr);
    // -20 dB is a factor of 0.1: with the fader applied, Take would read 0.025 instead of 0.25.
    track.getVolumePlugin()->setVolumeDb (-20.0f);
    // Occupies the first choice of file name, so the render has to move on to "Take geklebt2.wav".
    nq::test::writeWav (audioFolder().getChildFile ("Take geklebt.wav"), 0.1);
    const auto before = undoNames();

    // The ids are given out of time order; name and start still come from Take, the earliest clip.
    auto id = clips->mergeClips ({ idOf (overlap), idOf (late), idOf (take) });
    ASSERT_TRUE (id) << nq::test::messageOf (id);

    auto* clip = glued (*id);
    ASSERT_NE (clip, nullptr);
    const auto file = audioFolder().getChildFile ("Take geklebt2.wav");
    EXPECT_EQ (clip->getSourceFileReference().getFile(), file);
    EXPECT_EQ (clip->getName(), "Take");
    EXPECT_DOUBLE_EQ (clip->getStart(), 0.0);
    EXPECT_DOUBLE_EQ (clip->getEnd(), 8.0);
    EXPECT_DOUBLE_EQ (clip->getOffset(), 0.0);
    EXPECT_EQ (track.getClips().size(), 2) << "the glued clip and the clip left out";
    EXPECT_EQ (clips->findClip (idOf (between)), &between);
    // Removing three clips and adding one must be a single undo step.
    EXPECT_EQ (undoNames().size(), before.size() + 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Glue audio clips");

    const auto audio = read (file);
    EXPECT_EQ (audio.rate, 48000.0) << "rendered at the device's rate";
    EXPECT_EQ (audio.bits, 24);
    EXPECT_NEAR (audio.buffer.getNumSamples() / audio.rate, 8.0, 0.01);
    // The windows stay 0.1 s clear of the clip edges, so the mean measures the steady level.
    EXPECT_NEAR (audio.meanLevel (0.1, 1.9), 0.25, 0.01);
    EXPECT_LT (audio.meanLevel (2.0, 5.0), 1.0e-4) << "silent from 2 to 5 s";
    EXPECT_NEAR (audio.meanLevel (5.1, 5.9), 0.5, 0.01);
    // Late and Overlap both sound from 6 to 7 s: 0.5 + 0.125 = 0.625.
    EXPECT_NEAR (audio.meanLevel (6.1, 6.9), 0.625, 0.01) << "overlapping clips are mixed";
    EXPECT_NEAR (audio.meanLevel (7.1, 7.9), 0.125, 0.01);

    projectService->undo();
    // The three glued clips return next to Between, which stayed on the track.
    EXPECT_EQ (track.getClips().size(), 4) << "undo brings the clips back";
    EXPECT_TRUE (file.existsAsFile()) << "the rendered file stays";
}

TEST_F (ClipGlueTest, FileNameDropsIllegalCharactersAndAClosedProjectIsRefused)
{
    auto& track = addTrack ("A");
    auto& a = levelClip (track, "A", 0.0, 1.0, 0.5f);
    auto& b = levelClip (track, "B", 2.0, 1.0, 0.5f);

    // a name that is no file name loses the characters a file name cannot hold
    a.setName ("Vox/1:2");
    // "Vox/1:2" loses the slash and the colon, which leaves "Vox12" for the file.
    auto id = clips->mergeClips ({ idOf (a), idOf (b) });
    ASSERT_TRUE (id) << nq::test::messageOf (id);
    EXPECT_EQ (glued (*id)->getSourceFileReference().getFile(), audioFolder().getChildFile ("Vox12 geklebt.wav"));

    closeProject();
    // The ids need not exist: a closed project is reported for them all the same.
    auto closed = clips->mergeClips ({ "1", "2" });
    ASSERT_FALSE (closed);
    EXPECT_EQ (closed.error().code, ErrorCode::invalidRequest);
    EXPECT_EQ (nq::test::messageOf (closed), "No project is open.");
}

TEST_F (ClipGlueTest, StretchedAndWarpedClicksLandWhereTheyPlayed)
{
    // The stretcher puts a click of a section stretched twice 5.5 to 6.5 ms early (at its
    // normal speed it is on time); a click placed by the wrong map is off by 250 ms or more.
    constexpr double tolerance = 0.007;
    const std::vector<double> clicks { 0.25, 0.75, 1.5 };
    auto& track = addTrack ("Clicks");
    auto& stretched = importAt (track, clickWav ("stretched.wav", 2.0, clicks), 0.0);
    // A silent partner directly behind the stretched clip: it gives mergeClips a second clip
    // without adding an onset.
    auto& tail = importAt (track, clickWav ("tail.wav", 1.0, {}), 4.0);
    // Two seconds become four, so the clicks at 0.25, 0.75 and 1.5 s are due at 0.5, 1.5 and 3.0
    // s.
    ASSERT_TRUE (clips->stretchClip (idOf (stretched), 4.0));

    auto id = clips->mergeClips ({ idOf (stretched), idOf (tail) });
    ASSERT_TRUE (id) << nq::test::messageOf (id);
    auto heard = read (glued (*id)->getSourceFileReference().getFile()).onsets();
    ASSERT_EQ (heard.size(), clicks.size());
    for (size_t i = 0; i < clicks.size(); ++i)
        EXPECT_NEAR (heard[i], 2.0 * clicks[i], tolerance) << "click " << i;

    // warped: the first second of source plays over two, the rest as it is
    auto& warpTrack = addTrack ("Warp");
    auto& warped = importAt (warpTrack, clickWav ("warped.wav", 2.0, clicks), 0.0);
    auto& warpTail = importAt (warpTrack, clickWav ("tail.wav", 1.0, {}), 4.0);
    nq::services::AudioEditService edits (*projectService);
    // Source second 1 is heard at second 2. The clicks at 0.25 and 0.75 s double to 0.5 and 1.5 s;
    // the one at 1.5 s follows the marker by half a second, at 2.5 s.
    ASSERT_TRUE (edits.setWarpMarkers (idOf (warped), { { 1.0, 2.0 } }));
    warped.setLength (3.0, true); // the warped source lasts three seconds

    id = clips->mergeClips ({ idOf (warped), idOf (warpTail) });
    ASSERT_TRUE (id) << nq::test::messageOf (id);
    heard = read (glued (*id)->getSourceFileReference().getFile()).onsets();
    const std::vector<double> expected { 0.5, 1.5, 2.5 };
    // Fatal, because the loop indexes both lists by the expected size.
    ASSERT_EQ (heard.size(), expected.size());
    // The third click lies in the part played at normal speed, where the stretcher adds no lead,
    // so its tolerance is tighter.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (heard[i], expected[i], i == 2 ? 0.005 : tolerance) << "click " << i;
}
