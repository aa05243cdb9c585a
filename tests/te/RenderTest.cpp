/*
 * Renders small edits with Renderer::Parameters directly and checks the files that come out:
 * format and length, which tracks, clips and plug-ins are heard, the downmix to stereo, tail,
 * dither, and what a failed render leaves behind. A test takes its parameters from paramsFor,
 * adjusts them, and runs the task to its end through render or runToEnd. The clips mostly hold
 * constant values, so one sample from the middle of the file read back tells the gain of the whole
 * path.
 */
#include "PlaybackTestSupport.h"
#include "WavFormatChunk.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
namespace
{
class RenderTest : public test::PlaybackTest
{
protected:
    // The writer's format follows from the file name, so "d.flac" is enough to choose FLAC. The
    // bit depth is left to the test. The block of 512 samples also bounds how far a tail may run
    // past its end.
    Renderer::Parameters paramsFor (const juce::File& dest, double start, double end)
    {
        Renderer::Parameters p (*edit);
        p.destFile = dest;
        p.audioFormat = engine->getAudioFileFormatManager().getFormatFromFileName (dest);
        p.sampleRateForAudio = rate;
        p.blockSizeForAudio = 512;
        p.time = { start, end };
        return p;
    }

    /** Runs the task to its end; returns its error text. */
    static juce::String runToEnd (Renderer::RenderTask& task, std::vector<float>* progress = nullptr)
    {
        // Progress is noted only after a call that leaves work to do, so the final value is
        // missing from the list and has to be read from the task.
        while (task.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
            if (progress != nullptr)
                progress->push_back (task.getCurrentTaskProgress());
        return task.getErrorMessage();
    }

    juce::AudioBuffer<float> readBack (const juce::File& file, double* fileRate = nullptr, int* bits = nullptr)
    {
        auto reader = engine->getAudioFileFormatManager().createReaderFor (file);
        if (reader == nullptr)
            return {};
        // Both extra results are optional, and they keep the caller's values when the file cannot
        // be read.
        if (fileRate != nullptr)
            *fileRate = reader->sampleRate;
        if (bits != nullptr)
            *bits = (int)reader->bitsPerSample;
        juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    juce::String render (const Renderer::Parameters& p)
    {
        auto task = render_utils::createRenderTask (p, "Render", nullptr, nullptr);
        // A missing task becomes a text too, so comparing with "" catches it like a failed render.
        if (task == nullptr)
            return "no task";
        return runToEnd (*task);
    }
};

TEST_F (RenderTest, FormatsAndBitDepthsReadBackTheMix)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 0.5);
    struct Row
    {
        const char* file;
        int bits;
        float tolerance;
    };
    // The tolerance follows the format: one step of 1/32768 for 16 bits, a few steps for 24, none
    // for 32-bit float, which holds 0.5 exactly. Ogg is lossy and gets 0.05.
    const Row rows[] = { { "a.wav", 16, 1.0f / 32768.0f }, { "b.wav", 24, 1.0e-6f },          { "c.wav", 32, 0.0f },
                         { "d.flac", 24, 1.0e-6f },        { "e.aiff", 16, 1.0f / 32768.0f }, { "f.ogg", 16, 0.05f } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.file);
        // The test does not make the folder "out" itself, so the render must cope with a
        // destination whose folder may not exist yet.
        auto dest = folder.getChildFile ("out").getChildFile (row.file);
        auto p = paramsFor (dest, 0.0, 0.5);
        p.bitDepth = row.bits;
        p.quality = 5;
        ASSERT_EQ (render (p), "");
        int bits = 0;
        auto b = readBack (dest, nullptr, &bits);
        ASSERT_EQ (b.getNumChannels(), 2);
        // Half a second at 48000 Hz is 24000 samples, exact for all but Ogg, which may differ by
        // up to 2048.
        EXPECT_NEAR (b.getNumSamples(), 24000, juce::String (row.file).endsWith ("ogg") ? 2048 : 0);
        EXPECT_NEAR (b.getSample (0, 12000), 0.5f, row.tolerance);
        EXPECT_NEAR (b.getSample (1, 12000), 0.5f, row.tolerance);
        if (row.bits ==
            32) // floating point with the 18-byte format chunk and a fact chunk, which others read without a warning
        {
            const auto chunk = test::wavFormatChunkOf (dest);
            EXPECT_EQ (chunk.tag, 3);
            EXPECT_EQ (chunk.size, 18u);
            EXPECT_EQ (chunk.extensionSize, 0);
            EXPECT_TRUE (chunk.hasFact);
            EXPECT_EQ (test::soxWarningsAbout (dest), "");
        }
        else if (juce::String (row.file).endsWith ("wav"))
        {
            EXPECT_EQ (test::wavFormatChunkOf (dest).tag, 1) << "plain PCM";
        }
        EXPECT_TRUE (dest.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty())
            << "no temporary file left";
    }
}

TEST_F (RenderTest, PluginsOffTracksAndClipsChooseWhatIsHeard)
{
    edit->ensureNumberOfAudioTracks (2);
    auto tracks = getAudioTracks (*edit);
    auto* ca = addClip (*tracks[0], constantWav (0.5f), 0.0, 0.5);
    addClip (*tracks[0], constantWav (0.5f), 0.5, 1.0);
    addClip (*tracks[1], constantWav (0.25f), 0.0, 1.0);
    // -6.0206 dB is a gain of 0.5, so the first track is heard at 0.5 * 0.5 = 0.25.
    volumeOf (*tracks[0]).setVolumeDb (-6.0206f);
    auto dest = folder.getChildFile ("mix.wav");

    struct Row
    {
        const char* name;
        std::function<void (Renderer::Parameters&)> set;
        float early, late; // at 0.25 s and at 0.75 s
    };
    // Early and late, everything is 0.25 + 0.25 = 0.5; with the fader bypassed it is 0.5 + 0.25 =
    // 0.75. Leaving tracksToDo empty renders all tracks. Its bits count in getAllTracks, not in
    // getAudioTracks, hence the indexOf. With only the first clip allowed, the second half of its
    // track falls silent.
    const Row rows[] = {
        { "everything", [] (auto&) {}, 0.5f, 0.5f },
        { "plug-ins off bypass the fader", [] (auto& p) { p.usePlugins = false; }, 0.75f, 0.75f },
        { "only the second track", [&] (auto& p) { p.tracksToDo.setBit (getAllTracks (*edit).indexOf (tracks[1])); },
          0.25f, 0.25f },
        { "only the first clip",
          [&] (auto& p)
          {
              p.tracksToDo.setBit (getAllTracks (*edit).indexOf (tracks[0]));
              p.allowedClips.add (ca);
          },
          0.25f, 0.0f },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto p = paramsFor (dest, 0.0, 1.0);
        p.bitDepth = 32;
        row.set (p);
        ASSERT_EQ (render (p), "");
        auto b = readBack (dest);
        EXPECT_NEAR (b.getSample (0, 12000), row.early, 1.0e-5f);
        EXPECT_NEAR (b.getSample (0, 36000), row.late, 1.0e-5f);
    }
}

// A file of more channels than the stereo track plays is mixed down by the standard downmix, never
// cut to its first two: each channel holds its own constant, the render shows what reached left and right.
TEST_F (RenderTest, FilesOfMoreThanTwoChannelsPlayMixedDownToStereo)
{
    // The square root of one half, -3 dB, at which centre and surround channels join left and
    // right.
    constexpr float g = 0.70710678f;
    struct Row
    {
        const char* layout;
        std::vector<float> channels;
        float left, right;
    };
    // The channels of a row differ in value, so a swapped or dropped one changes the sums. For
    // 5.1, left is 0.1 + 0.7071 * 0.35 = 0.3475 and right is 0.2 + 0.7071 * 0.36 = 0.4546; any
    // share of the LFE's 0.4 would show.
    const Row rows[] {
        { "L R C", { 0.1f, 0.2f, 0.3f }, 0.1f + g * 0.3f, 0.2f + g * 0.3f },
        { "quad: L R Ls Rs", { 0.1f, 0.2f, 0.05f, 0.06f }, 0.1f + g * 0.05f, 0.2f + g * 0.06f },
        { "5.1: L R C LFE Ls Rs, LFE left out",
          { 0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.06f },
          0.1f + g * (0.3f + 0.05f),
          0.2f + g * (0.3f + 0.06f) },
        { "7.1: L R C LFE Lb Rb Ls Rs",
          { 0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.06f, 0.01f, 0.02f },
          0.1f + g * (0.3f + 0.05f + 0.01f),
          0.2f + g * (0.3f + 0.06f + 0.02f) },
    };
    auto* track = getAudioTracks (*edit).getFirst();
    int n = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.layout);
        const auto file = folder.getChildFile ("surround" + juce::String (n++) + ".wav");
        {
            // The inner block ends the writer's life before the clip is added: its destructor
            // completes the WAV header and closes the stream it owns.
            const int count = (int)row.channels.size();
            juce::AudioBuffer<float> buffer (count, 24000);
            for (int ch = 0; ch < count; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), row.channels[(size_t)ch],
                                                   buffer.getNumSamples());
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned)count, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
        }
        // The track must hold this row's file alone, or the constants of two layouts would add up.
        for (auto* clip : track->getClips())
            clip->removeFromParent();
        addClip (*track, file, 0.0, 0.5);
        const auto dest = folder.getChildFile ("mixdown.wav");
        auto p = paramsFor (dest, 0.0, 0.5);
        p.bitDepth = 32;
        ASSERT_EQ (render (p), "");
        const auto b = readBack (dest);
        EXPECT_NEAR (b.getSample (0, 12000), row.left, 1.0e-5f);
        EXPECT_NEAR (b.getSample (1, 12000), row.right, 1.0e-5f);
    }
}

TEST_F (RenderTest, RateTailDitherAndProgress)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 0.5);
    auto dest = folder.getChildFile ("hi.wav");

    auto p = paramsFor (dest, 0.0, 0.5);
    p.sampleRateForAudio = 96000.0;
    p.bitDepth = 32;
    // The task is made here instead of through render because its progress is still needed after
    // the run.
    auto task = render_utils::createRenderTask (p, "Render", nullptr, nullptr);
    std::vector<float> progress;
    ASSERT_EQ (runToEnd (*task, &progress), "");
    EXPECT_FLOAT_EQ (task->getCurrentTaskProgress(), 1.0f);
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    double fileRate = 0;
    auto b = readBack (dest, &fileRate);
    EXPECT_EQ (fileRate, 96000.0);
    // The length follows the render rate, not the clip's: 0.5 s * 96000 = 48000 samples. The value
    // gets a wider tolerance, as the clip has to be resampled.
    EXPECT_EQ (b.getNumSamples(), 48000);
    EXPECT_NEAR (b.getSample (0, 24000), 0.5f, 1.0e-3f);

    // the tail ends after half a second of silence
    p = paramsFor (dest, 0.0, 0.5);
    p.renderTail = true;
    ASSERT_EQ (render (p), "");
    b = readBack (dest);
    // The clip ends with the range at 24000 samples, and the silence that ends the tail takes
    // 24000 more. The stop can come up to a block late, hence less than 512 on top.
    EXPECT_GE (b.getNumSamples(), 24000 + 24000);
    EXPECT_LT (b.getNumSamples(), 24000 + 24000 + 512);

    // dither: silence turns into noise of about one step, a constant stays centred on its value
    p = paramsFor (dest, 0.0, 1.0);
    p.bitDepth = 16;
    p.ditheringEnabled = true;
    ASSERT_EQ (render (p), "");
    b = readBack (dest);
    double sum = 0.0;
    // 0.5 is exactly 16384 steps of 16 bits, so only dither can move the samples. The mean of
    // these 19000 samples has to stay on the value.
    for (int i = 1000; i < 20000; ++i)
        sum += b.getSample (0, i);
    EXPECT_NEAR (sum / 19000.0, 0.5, 1.0e-4);
    // The clip ends at sample 24000, so samples 30000 to 39999 hold dither alone: it must be
    // there, yet stay within two 16-bit steps.
    float noise = b.getMagnitude (0, 30000, 10000);
    EXPECT_GT (noise, 0.0f);
    EXPECT_LE (noise, 2.0f / 32768.0f + 1.0e-7f);
}

TEST_F (RenderTest, AFailedOrStoppedRenderKeepsTheOldFile)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    auto dest = folder.getChildFile ("keep.wav");
    // Plain text stands in for an earlier render, so even a partly written WAV would be noticed.
    ASSERT_TRUE (dest.replaceWithText ("old"));

    auto p = paramsFor (dest, 0.0, 1.0);
    p.bitDepth = 12; // WAV cannot write it
    EXPECT_NE (render (p), "");
    EXPECT_EQ (dest.loadFileAsString(), "old");

    p.bitDepth = 24;
    auto task = render_utils::createRenderTask (p, "Render", nullptr, nullptr);
    ASSERT_NE (task, nullptr);
    // The parameters are valid now, so the stop is the only reason to fail. It is signalled before
    // the first runJob, and the task must still report an error text rather than end as if it had
    // succeeded.
    task->signalJobShouldExit();
    EXPECT_NE (runToEnd (*task), "");
    EXPECT_EQ (dest.loadFileAsString(), "old");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file left";

    // what cannot make a task
    EXPECT_EQ (render_utils::createRenderTask (paramsFor (dest, 1.0, 1.0), "Render", nullptr, nullptr), nullptr);
    // An empty range or a missing destination gives no task at all, unlike the 12-bit case, which
    // shows up as an error text.
    EXPECT_EQ (render_utils::createRenderTask (paramsFor ({}, 0.0, 1.0), "Render", nullptr, nullptr), nullptr);
}
} // namespace
} // namespace nq::te
