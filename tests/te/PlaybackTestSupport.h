#pragma once

#include "ModelTestSupport.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/model/LevelMeterPlugin.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/te/model/WaveAudioClip.h"

#include <functional>

namespace nq::te::test
{
/** An edit test that writes source files and renders the edit offline through a playback context. */
class PlaybackTest : public ModelTest
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    /** A mono or stereo 32-bit WAV of `samples` samples whose sample i is f(i). */
    juce::File writeWav (const juce::String& name, int samples, std::function<float (int)> f, int channels = 1,
                         double fileRate = rate)
    {
        auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), fileRate, (unsigned)channels, 32, {}, 0));
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, f (i));
        writer->writeFromAudioSampleBuffer (buffer, 0, samples);
        return file;
    }

    juce::File constantWav (float value, int samples = 48000)
    {
        return writeWav ("const" + juce::String (value) + ".wav", samples, [value] (int) { return value; });
    }

    WaveAudioClip* addClip (AudioTrack& track, const juce::File& file, double start, double end, double offset = 0.0)
    {
        return track.insertWaveClip ("clip", file, ClipPosition { { start, end }, offset }, false);
    }

    static VolumeAndPanPlugin& volumeOf (Track& track)
    {
        auto state =
            track.getPluginList().getPluginState (track.getPluginList().indexOfType (PluginList::volumeAndPanType));
        return dynamic_cast<VolumeAndPanPlugin&> (*track.edit.getPluginCache().getPluginFor (state));
    }

    static LevelMeterPlugin& meterOf (AudioTrack& track) { return *track.getLevelMeterPlugin(); }

    /** Plays the edit from `from` seconds for `samples` samples in blocks; stereo (or more channels). */
    juce::AudioBuffer<float> play (int samples, double from = 0.0, int channels = 2)
    {
        EditPlaybackContext context (*edit, rate, blockSize);
        // stretched clips are made in the background: the generous bound is only a safety net
        EXPECT_TRUE (context.waitForStretchedClips (120000));
        context.setPosition (from);
        context.play();
        return run (context, samples, channels);
    }

    static juce::AudioBuffer<float> run (EditPlaybackContext& context, int samples, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, samples);
        juce::AudioBuffer<float> block (channels, blockSize);
        for (int pos = 0; pos < samples; pos += blockSize)
        {
            auto n = juce::jmin (blockSize, samples - pos);
            context.process (block, 0, n);
            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, pos, block, ch, 0, n);
        }
        return out;
    }

    /** Fails unless both buffers hold the same samples, bit for bit, and `a` is not silent. */
    static void expectIdenticalAndAudible (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        EXPECT_GT (a.getRMSLevel (0, 0, a.getNumSamples()), 0.05f);
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }

    /** Renders [from, to) seconds through the renderer into a 32-bit WAV at `rate` in blocks of
        `renderBlock` and reads it back; empty when the render fails (which is a failure too). */
    juce::AudioBuffer<float> renderToBuffer (double from, double to, int renderBlock = 512)
    {
        auto dest = folder.getChildFile ("render.wav");
        Renderer::Parameters p (*edit);
        p.destFile = dest;
        p.audioFormat = engine->getAudioFileFormatManager().getFormatFromFileName (dest);
        p.bitDepth = 32;
        p.sampleRateForAudio = rate;
        p.blockSizeForAudio = renderBlock;
        p.time = { from, to };
        auto task = render_utils::createRenderTask (p, "Render", nullptr, nullptr);
        EXPECT_NE (task, nullptr);
        if (task == nullptr)
            return {};
        while (task->runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
        {
        }
        EXPECT_EQ (task->getErrorMessage(), "");
        task.reset();
        auto reader = engine->getAudioFileFormatManager().createReaderFor (dest);
        EXPECT_NE (reader, nullptr);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }
};
} // namespace nq::te::test
