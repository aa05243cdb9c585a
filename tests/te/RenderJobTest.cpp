/*
 * Checks the road from a render specification to a file on disk: refusals and their texts,
 * normalisation, one stem per track, MP3 through LAME, and the playback context during a render.
 * The tests fill a specification with specFor, change what they are about, and mostly hand it to
 * run, which validates, plans and drives the task to its end on the calling thread. The result is
 * judged from the file itself, decoded by readBack and compared by sample, peak, loudness or
 * correlation. The LAME paths are static settings, so the fixture saves and restores them around
 * each test.
 */
#include "TestPlugins.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/render/LAMEManager.h"
#include "nq/te/render/RenderSpecification.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/render/RenderStatus.h"

#include <ebur128.h>

#include <cmath>

namespace nq::te
{
namespace
{
/** LAME as the machine has it, put back after each test. */
struct LameSettings
{
    // The initialisers read the paths when the fixture is built, before a test body can change
    // them; the destructor writes these two strings back, also when an ASSERT has left the test
    // early.
    juce::String library = LAMEManager::getLibraryPath(), program = LAMEManager::getProgramPath();
    ~LameSettings()
    {
        LAMEManager::setLibraryPath (library);
        LAMEManager::setProgramPath (program);
    }
};

class RenderJobTest : public test::PluginGraphTest
{
protected:
    LameSettings lame;

    // A valid WAV specification, of which a test changes as little as one field. Its 32 bits mean
    // float, so switching only the format to FLAC or AIFF is already an error. Without a tail the
    // length is exact: an end of 6.0 gives 6 * 48000 = 288000 samples.
    RenderSpecification specFor (const juce::File& dest, double end)
    {
        RenderSpecification s;
        s.range = { 0.0, end };
        s.destinationFile = dest;
        s.sampleRate = rate;
        s.bitDepth = 32;
        s.renderTail = false;
        return s;
    }

    /** Validates, plans and runs; returns the first error text. */
    juce::String run (const RenderSpecification& s)
    {
        // Validation comes first so that its own text is returned; createRenderJob answers the
        // same fault with a bare null.
        if (auto valid = validateRenderSpecification (*edit, s); !valid)
            return juce::String::fromUTF8 (valid.error().message.c_str());
        auto job = createRenderJob (*edit, s);
        if (job == nullptr)
            return "no job";
        auto task = render_utils::createRenderTask (job->parameters, job->description, nullptr, nullptr);
        // runJob does part of the work and asks to be called again, so this loop renders without a
        // thread pool. The error text is empty on success, which is what the tests compare with.
        while (task->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
        {
        }
        return task->getErrorMessage();
    }

    juce::AudioBuffer<float> readBack (const juce::File& file)
    {
        // A file that cannot be opened gives an empty buffer, which the tests' checks of the
        // sample count then report.
        auto reader = engine->getAudioFileFormatManager().createReaderFor (file);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    juce::File sineWav (const juce::String& name, float amplitude, double seconds, double hz = 1000.0,
                        std::function<float (int)> envelope = {})
    {
        // The phase is computed in double from the sample index, not summed up, so no error builds
        // up over several seconds. The envelope is optional and scales sample i; without one the
        // factor is 1.
        return writeWav (name, (int)(seconds * rate),
                         [=] (int i)
                         {
                             return amplitude * (envelope ? envelope (i) : 1.0f) *
                                    (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
                         });
    }

    struct Loudness
    {
        double integrated = -200.0, truePeakDb = -200.0;
    };

    static Loudness measure (const juce::AudioBuffer<float>& b, double fileRate)
    {
        // Two channels are fixed here and in the loops, so the buffer must be stereo. Both modes
        // are asked for at once because the library gives a true peak only from a state opened
        // with that mode.
        auto* state = ebur128_init (2, (unsigned long)fileRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        // libebur128 takes interleaved frames while JUCE keeps one array per channel: sample i of
        // channel ch goes to i * 2 + ch, so the right sample of frame 3 lands at index 7.
        std::vector<float> interleaved ((size_t)b.getNumSamples() * 2);
        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                interleaved[(size_t)i * 2 + (size_t)ch] = b.getSample (ch, i);
        ebur128_add_frames_float (state, interleaved.data(), (size_t)b.getNumSamples());
        Loudness l;
        ebur128_loudness_global (state, &l.integrated);
        double left = 0, right = 0;
        ebur128_true_peak (state, 0, &left);
        ebur128_true_peak (state, 1, &right);
        // The louder channel counts. The floor of 1.0e-10 keeps silence away from log10(0) and
        // reads as 20 * log10(1.0e-10) = -200 dB, the value Loudness starts with.
        l.truePeakDb = 20.0 * std::log10 (std::max ({ left, right, 1.0e-10 }));
        ebur128_destroy (&state);
        return l;
    }
};

TEST_F (RenderJobTest, ValidationRefusesWithItsTexts)
{
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    auto dest = folder.getChildFile ("out").getChildFile ("mix.wav");
    struct Row
    {
        const char* name;
        std::function<void (RenderSpecification&)> change;
        const char* error;
    };
    const Row rows[] = {
        { "empty range",
          [] (auto& s) {
              s.range = { 1.0, 1.0 };
          },
          "The range to render is empty." },
        { "no destination", [] (auto& s) { s.destinationFile = juce::File(); }, "No destination file was given." },
        { "32-bit FLAC", [] (auto& s) { s.format = RenderFormat::flac; }, "32-bit float is only available for WAV." },
        { "32-bit AIFF", [] (auto& s) { s.format = RenderFormat::aiff; }, "32-bit float is only available for WAV." },
        { "20-bit WAV", [] (auto& s) { s.bitDepth = 20; }, "The bit depth must be 16, 24 or 32." },
        { "MP3 at 96 kHz",
          [] (auto& s)
          {
              s.format = RenderFormat::mp3;
              s.sampleRate = 96000.0;
          },
          "MP3 can be written at 32000, 44100 or 48000 Hz." },
        { "MP3 at 88.2 kHz",
          [] (auto& s)
          {
              s.format = RenderFormat::mp3;
              s.sampleRate = 88200.0;
          },
          "MP3 can be written at 32000, 44100 or 48000 Hz." },
        { "no rate", [] (auto& s) { s.sampleRate = 0.0; }, "The sample rate must be between 8000 and 384000 Hz." },
        { "unknown track", [] (auto& s) { s.tracks.add (EditItemID::fromRawID (987654)); },
          "A track to render is not in the project." },
        { "MP3 without LAME",
          [] (auto& s)
          {
              // These setters change static settings, not s, and stay in force for the rest of the
              // test. Standing last, the row cannot disturb the MP3 rows above, which are to be
              // refused for their rate.
              LAMEManager::setLibraryPath ({});
              LAMEManager::setProgramPath ({});
              s.format = RenderFormat::mp3;
          },
          "MP3 is not available: the LAME encoder was not found." },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto s = specFor (dest, 1.0);
        row.change (s);
        const auto valid = validateRenderSpecification (*edit, s);
        // Stops the test when a bad specification passes, since error() has a meaning only without
        // a value.
        ASSERT_FALSE (valid.has_value());
        EXPECT_EQ (valid.error().message, row.error);
        EXPECT_EQ (createRenderJob (*edit, s), nullptr);
        // The parent folder is checked rather than the file: neither validation nor planning may
        // create even the directory.
        EXPECT_FALSE (dest.getParentDirectory().exists()) << "nothing written";
    }

    // lossy formats take no bit depth, so a 32 left over from WAV does not refuse them
    auto s = specFor (dest.withFileExtension (".ogg"), 1.0);
    s.format = RenderFormat::ogg;
    EXPECT_TRUE (validateRenderSpecification (*edit, s).has_value());
}

TEST_F (RenderJobTest, PeakAndLoudnessNormalisation)
{
    auto* track = getAudioTracks (*edit).getFirst();
    // steady: the loudness target decides; bursts: the true-peak ceiling decides
    auto steady = sineWav ("steady.wav", 0.05f, 6.0);
    // At 48000 Hz this is a 10 ms burst at the start of each second, 480 samples of 48000, with a
    // thousandth of the level in between. The peak is high, 20 * log10(0.9) = -0.9 dB, while the
    // loudness stays low.
    auto bursts = sineWav ("bursts.wav", 0.9f, 6.0, 1000.0, [] (int i) { return (i % 48000) < 480 ? 1.0f : 0.001f; });
    struct Row
    {
        const char* name;
        juce::File source;
        bool loudness;
        float level;
    };
    // The steady sine peaks at 20 * log10(0.05) = -26 dB and, heard in both channels, measures
    // about -26 LUFS. Raising it to -14 takes 12 dB and puts the peak near -14 dB, far below the
    // ceiling, so the target can be met.
    const Row rows[] = { { "peak to -1 dBFS", steady, false, -1.0f },
                         { "peak to 0 dBFS", bursts, false, 0.0f },
                         { "steady to -14 LUFS", steady, true, -14.0f },
                         { "steady to -23 LUFS", steady, true, -23.0f },
                         { "bursts held at -1 dBTP", bursts, true, -14.0f } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Clips on a track add up, so the previous row's source has to go before the next is
        // placed.
        for (auto* c : track->getClips())
            c->removeFromParent();
        addClip (*track, row.source, 0.0, 6.0);
        auto dest = folder.getChildFile ("norm.wav");
        auto s = specFor (dest, 6.0);
        s.bitDepth = 24;
        s.normalisePeak = !row.loudness;
        s.normaliseLoudness = row.loudness;
        s.normaliseLevel = row.level;
        ASSERT_EQ (run (s), "");
        auto b = readBack (dest);
        ASSERT_EQ (b.getNumSamples(), 6 * 48000);
        if (!row.loudness)
        {
            EXPECT_NEAR (juce::Decibels::gainToDecibels (b.getMagnitude (0, b.getNumSamples())), row.level, 0.01f);
            continue;
        }
        auto l = measure (b, rate);
        // The ceiling of -1 dBTP holds for the loudness rows whatever their target; normaliseLevel
        // is -14 or -23 here.
        EXPECT_LE (l.truePeakDb, -1.0);
        if (row.source == steady)
            EXPECT_NEAR (l.integrated, row.level, 0.2);
        else
        {
            // A 10 ms burst fills a fortieth of a 400 ms measuring block, which costs 16 dB, so
            // the bursts measure near -17 LUFS. Reaching -14 would take about 3 dB more, but the
            // peak of -0.9 dB is already over the ceiling. The render therefore stays below -15
            // LUFS, with its peak between -1.3 and -1.0.
            EXPECT_LT (l.integrated, row.level - 1.0) << "the ceiling, not the target, set the gain";
            EXPECT_GT (l.truePeakDb, -1.3);
        }
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, ".*").isEmpty()) << "no measuring file left";
    }
}

TEST_F (RenderJobTest, StemsHoldTheirGroupAndRunSideChainSourcesSilently)
{
    edit->ensureNumberOfAudioTracks (6);
    auto t = getAudioTracks (*edit);
    auto &a = *t[0], &b = *t[1], &group = *t[2], &listener = *t[3], &source = *t[4], &other = *t[5];
    // Two tracks of one name force a numbered file name, and the group's name holds characters
    // that must not reach its file: "Bus: <1>" becomes "Bus 1.wav".
    a.setName ("Drums");
    b.setName ("Drums");
    group.setName ("Bus: <1>");
    listener.setName ("Duck");
    addClip (a, constantWav (0.1f), 0.0, 1.0);
    addClip (b, constantWav (0.2f), 0.0, 1.0);
    addClip (group, constantWav (0.05f), 0.0, 1.0);
    addClip (source, constantWav (0.3f), 0.0, 1.0);
    // Neither listed nor feeding a listed track, so its 0.4 must not show up in a stem.
    addClip (other, constantWav (0.4f), 0.0, 1.0);
    a.getOutput().setOutputToTrack (&group);
    b.getOutput().setOutputToTrack (&group);
    auto& sc = addTestPlugin (listener, test::SidechainListeningPlugin::xmlTypeName, 0);
    sc.setSidechainSourceID (source.getItemID());
    sc.guessSidechainRouting();

    auto spec = specFor ({}, 1.0);
    spec.useMasterPlugins = false;
    spec.includeTracksFeedingListed = true;
    for (auto* tr : { &a, &b, &group, &listener })
        spec.tracks.add (tr->getItemID());
    auto stemsFolder = folder.getChildFile ("Stems");
    auto stems = createPerTrackSpecifications (*edit, spec, stemsFolder);
    ASSERT_EQ (stems.size(), 4u);

    struct Expect
    {
        const char* file;
        float level;
    };
    // a member plays through its group without the group's own clip; the group holds both members
    const Expect expected[] = {
        { "Drums.wav", 0.1f }, { "Drums 2.wav", 0.2f }, { "Bus 1.wav", 0.35f }, { "Duck.wav", 0.3f }
    };
    // The stems come in the order of spec.tracks, which the table follows. Bus 1 is 0.1 + 0.2 +
    // its own 0.05 = 0.35; Duck has no clip, so its 0.3 is the source's level arriving through the
    // side chain.
    for (size_t i = 0; i < stems.size(); ++i)
    {
        SCOPED_TRACE (expected[i].file);
        EXPECT_EQ (stems[i].destinationFile.getFileName(), expected[i].file);
        auto job = createRenderJob (*edit, stems[i]);
        ASSERT_NE (job, nullptr);
        // Only the Duck stem, index 3, needs the source track: it has to run for the side chain
        // without being heard itself. This job is made just to look at that list; run plans its
        // own.
        EXPECT_EQ (job->tracksToMute.contains (source.getItemID()), i == 3);
        ASSERT_EQ (run (stems[i]), "");
        auto out = readBack (stems[i].destinationFile);
        EXPECT_NEAR (out.getSample (0, 24000), expected[i].level, 1.0e-5f);
    }
}

TEST_F (RenderJobTest, Mp3ThroughTheLibraryAndTheProgramReadsBack)
{
    auto* track = getAudioTracks (*edit).getFirst();
    auto source = sineWav ("sine.wav", 0.5f, 1.0, 440.0);
    addClip (*track, source, 0.0, 1.0);
    struct Row
    {
        const char* name;
        juce::String library, program;
        int quality;
    };
    const Row rows[] = { { "library, VBR 2", "libmp3lame.so.0", {}, 2 },
                         { "library, 320 kbit/s", "libmp3lame.so.0", {}, 23 },
                         { "program, 192 kbit/s", {}, "/usr/bin/lame", 20 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Both paths are set in each row, the unused one to empty, so the library of an earlier
        // row cannot do the work of the program row.
        LAMEManager::setLibraryPath (row.library);
        LAMEManager::setProgramPath (row.program);
        ASSERT_TRUE (LAMEManager::isLameAvailable()) << "the setup installs libmp3lame0 and lame";
        auto dest = folder.getChildFile ("song.mp3");
        // The rows share one file name; without this, a leftover song could pass for the next
        // row's result.
        dest.deleteFile();
        auto s = specFor (dest, 1.0);
        s.format = RenderFormat::mp3;
        s.quality = row.quality;
        ASSERT_EQ (run (s), "");
        auto b = readBack (dest);
        ASSERT_GT (b.getNumSamples(), 40000);

        // the decoder's delay: the lag with the best correlation
        double best = 0.0;
        // The sine is compared with the decoded signal at lags of 0 to 3999 samples. Dividing by
        // both energies cancels the level, so the result tells of the shape only, with 1 for a
        // perfect match. A 440 Hz period is about 109 samples, so many lags fit equally well and
        // the lag itself is not checked.
        for (int lag = 0; lag < 4000; ++lag)
        {
            double xy = 0, xx = 0, yy = 0;
            for (int i = 4000; i < 40000 && i + lag < b.getNumSamples(); i += 2)
            {
                auto x = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);
                auto y = (double)b.getSample (0, i + lag);
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            // Silent output has no energy to divide by; best then stays 0 and the test fails.
            if (xx > 0 && yy > 0)
                best = std::max (best, xy / std::sqrt (xx * yy));
        }
        EXPECT_GT (best, 0.99);
    }

    LAMEManager::setLibraryPath ({});
    LAMEManager::setProgramPath ({});
    EXPECT_EQ (getRenderFormat (*engine, RenderFormat::mp3), nullptr);
    // A path being set is not enough: the program has to be there.
    LAMEManager::setProgramPath ("/nonexistent/lame");
    EXPECT_FALSE (LAMEManager::isLameAvailable());
}

TEST_F (RenderJobTest, RenderStatusFreesAndRemakesThePlaybackContext)
{
    auto& transport = edit->getTransport();
    {
        // The status lasts as long as this object, so the braces mark the length of the render.
        ScopedRenderStatus rendering (*edit, true);
        EXPECT_TRUE (edit->isRendering());
    }
    EXPECT_FALSE (edit->isRendering());
    EXPECT_FALSE (transport.isPlayContextActive()) << "no context made where there was none";

    transport.ensureContextAllocated();
    auto* before = transport.getCurrentPlaybackContext();
    ASSERT_NE (before, nullptr);
    {
        // Rendering frees the context that was just made. The inner status ends first and must not
        // bring it back; only the end of the outer one does.
        ScopedRenderStatus outer (*edit, true);
        EXPECT_FALSE (transport.isPlayContextActive());
        {
            ScopedRenderStatus inner (*edit, true);
        }
        EXPECT_FALSE (transport.isPlayContextActive()) << "still rendering";
    }
    EXPECT_TRUE (transport.isPlayContextActive());
    transport.freePlaybackContext();
}
} // namespace
} // namespace nq::te
