/*
 * Feeds the convolution reverb with response files written to a scratch folder and checks loading,
 * audio, saved state and allocations. A loaded response is not heard at once: loading succeeds
 * first, and the engine switches over while blocks are processed. Tests that listen to a response
 * therefore prepare, load and then call settle before they measure. Tests about names, status or
 * tail length skip that and need no preparation. The state helpers edit the saved XML to imitate
 * sessions whose file is absent, empty or missing.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/OfflineAudio.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <thread>

using namespace nq::test::effects;
using nq::plugins::ConvolutionReverbProcessor;

namespace
{
constexpr double rate = 48000.0;

/** Writes a stereo response: a unit impulse at sample 0 followed by a quiet tail that is never trimmed as silence. */
juce::File writeResponse (const juce::File& folder, const juce::String& name, juce::AudioFormat& format, int length,
                          double fileRate)
{
    juce::AudioBuffer<float> response (2, length);
    response.clear();
    for (int c = 0; c < 2; ++c)
    {
        response.setSample (c, 0, 1.0f);
        // 7919 is odd, so the sign flips with every sample, and adding c gives the channels
        // opposite signs. The longest response here, 103194 samples, keeps the product near 8.2e8,
        // within int.
        for (int i = 1; i < length; ++i)
            response.setSample (c, i, (i * 7919 + c) % 2 == 0 ? 0.01f : -0.01f);
    }

    auto file = folder.getChildFile (name);
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), fileRate, 2, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    // Without a writer the stream is still owned here and is deleted on return; callers get an
    // empty File.
    if (writer == nullptr)
        return {};
    // The writer has owned the stream since it was created, so keeping it here too would delete it
    // twice. The writer's destructor completes the file on return, before the caller opens it.
    stream.release();
    writer->writeFromAudioSampleBuffer (response, 0, length);
    return file;
}

/** Processes silence until the convolution has switched to a response of that many samples; no waiting on a clock. */
void settle (ConvolutionReverbProcessor& reverb, int responseSamples)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 256);
    // Each round processes a block, which lets the engine pick up a finished response, and then
    // yields so that other threads can work. The attempt limit turns a response that never arrives
    // into a failure instead of a hang.
    for (int attempt = 0; attempt < 1000000 && reverb.getPlayingResponseSamples() != responseSamples; ++attempt)
    {
        block.clear();
        reverb.processBlock (block, midi);
        std::this_thread::yield();
    }
    // A failure leaves just this helper; the calling test goes on.
    ASSERT_EQ (reverb.getPlayingResponseSamples(), responseSamples);
    // Past the engine's cross-fade.
    juce::AudioBuffer<float> silence (2, static_cast<int> (rate));
    silence.clear();
    runInBlocks (reverb, silence, 256);
}

// Collects log lines while it lives by making itself JUCE's current logger. The destructor sets no
// logger rather than the previous one, so two captures must not overlap.
struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::MemoryBlock stateWithoutFile (ConvolutionReverbProcessor& reverb)
{
    // Both temporary blocks live until the end of this full expression, so the data pointer stays
    // valid while the XML is parsed.
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (reverb).getData(),
                                                       static_cast<int> (stateOf (reverb).getSize()));
    xml->removeAttribute ("impulseFile");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

// An empty path keeps the property but names no file, which differs from removing the property as
// above.
juce::MemoryBlock stateNaming (ConvolutionReverbProcessor& reverb, const juce::String& path)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (reverb).getData(),
                                                       static_cast<int> (stateOf (reverb).getSize()));
    xml->setAttribute ("impulseFile", path);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

// True only when every sample comes out bit for bit. It also pushes 2048 samples of noise through
// the reverb, so a caller that measures afterwards has to flush the tail first.
bool passesDry (ConvolutionReverbProcessor& reverb)
{
    const auto in = noise (2, 2048, 0.5f, 61);
    auto out = in;
    runInBlocks (reverb, out, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            if (out.getSample (c, i) != in.getSample (c, i))
                return false;
    return true;
}
}

TEST (ConvolutionReverb, WithoutAResponseTheAudioPassesWhateverTheMix)
{
    ConvolutionReverbProcessor reverb;
    // At full mix a missing response could easily mean silence; the test wants the input instead.
    setPlain (reverb, "mix", 100.0f);
    prepare (reverb, rate, 256);
    EXPECT_TRUE (passesDry (reverb));
    EXPECT_EQ (reverb.getStatusText(), "No impulse response loaded");
    EXPECT_EQ (reverb.getTailLengthSeconds(), 0.0);
}

TEST (ConvolutionReverb, FilesOfEveryFormatLoadAndNameTheirLength)
{
    const nq::test::ScratchFolder scratch ("impulses");
    const auto folder = scratch.get();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    struct Case
    {
        juce::AudioFormat& format;
        const char* name;
        int length;
        double fileRate;
        const char* status;
    };
    // The length shown is samples over the file's own rate, to one decimal: 103194 / 44100 = 2.34,
    // shown as 2.3.
    const Case cases[] = {
        { wav, "Hall A.wav", 96000, 48000.0, "Hall A  2.0 s" },
        { aiff, "Plate.aiff", 103194, 44100.0, "Plate  2.3 s" },
        { flac, "Room.flac", 28800, 96000.0, "Room  0.3 s" },
    };

    for (const auto& c : cases)
    {
        ConvolutionReverbProcessor reverb;
        setPlain (reverb, "predelay", 20.0f);
        const auto file = writeResponse (folder, c.name, c.format, c.length, c.fileRate);
        ASSERT_TRUE (reverb.loadImpulseResponse (file)) << c.name;
        EXPECT_TRUE (reverb.isLoaded());
        EXPECT_EQ (reverb.getStatusText(), c.status);
        EXPECT_EQ (reverb.getImpulseResponseFile(), file);
        // The pre-delay counts towards the tail but not towards the status text: the plate gives
        // 0.02 + 2.34 = 2.36 s.
        EXPECT_NEAR (reverb.getTailLengthSeconds(), 0.02 + c.length / c.fileRate, 1.0e-6);
    }
}

TEST (ConvolutionReverb, UnreadableFilesChangeNothing)
{
    const nq::test::ScratchFolder scratch ("impulses");
    const auto folder = scratch.get();
    juce::WavAudioFormat wav;
    const auto good = writeResponse (folder, "Good.wav", wav, 4800, rate);

    // Each of these files fails for a different reason: no bytes, no audio header, or a header
    // without samples.
    auto empty = folder.getChildFile ("Empty.wav");
    empty.create();
    auto text = folder.getChildFile ("Text.wav");
    text.replaceWithText ("not a sound");
    auto silentLength = writeResponse (folder, "Nothing.wav", wav, 0, rate);
    const auto pipe = folder.getChildFile ("Pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600),
               0); // opening it for reading would wait for a writer

    // a rate no response has, and samples that are no numbers: either would silence the plug-in
    using namespace nq::test::wavbytes;
    // The response itself has a clear peak, so the rate is all that is left to reject.
    std::vector<float> impulse (480, 0.0f);
    impulse[3] = 0.9f;
    const auto fast = folder.getChildFile ("Fast.wav");
    ASSERT_TRUE (write (fast, monoWav (impulse, 2000000000u)));
    const auto broken = folder.getChildFile ("Broken.wav");
    // Float samples are needed here, since integer ones cannot hold a NaN.
    ASSERT_TRUE (write (broken, riffWave ({ { "fmt ", fmtBody (3, 1, 48000, 32) },
                                            { "data", float32 (std::vector<float> (480, std::nanf (""))) } })));

    ConvolutionReverbProcessor reverb;
    // A good response comes first, so each refusal has something to preserve: file, status and
    // loaded flag all have to stay as they were.
    ASSERT_TRUE (reverb.loadImpulseResponse (good));
    for (const auto& bad :
         { empty, text, silentLength, pipe, folder, folder.getChildFile ("missing.wav"), fast, broken })
    {
        EXPECT_FALSE (reverb.loadImpulseResponse (bad)) << bad.getFullPathName();
        EXPECT_TRUE (reverb.isLoaded());
        EXPECT_EQ (reverb.getImpulseResponseFile(), good);
        EXPECT_EQ (reverb.getStatusText(), "Good  0.1 s");
    }
}

TEST (ConvolutionReverb, MixZeroIsTheInputAndFullMixIsTheFilteredResponseAfterThePreDelay)
{
    const nq::test::ScratchFolder scratch ("impulses");
    const auto folder = scratch.get();
    juce::WavAudioFormat wav;
    ConvolutionReverbProcessor reverb;
    prepare (reverb, rate, 256);
    ASSERT_TRUE (reverb.loadImpulseResponse (writeResponse (folder, "Short.wav", wav, 2400, rate)));
    settle (reverb, 2400);

    setPlain (reverb, "mix", 0.0f);
    EXPECT_TRUE (passesDry (reverb));

    setPlain (reverb, "mix", 100.0f);
    setPlain (reverb, "predelay", 250.0f);
    setPlain (reverb, "lowcut", 20.0f);
    // Half a second, 24000 samples, outlasts the 12000 of pre-delay plus the 2400 of response, so
    // the noise from the dry check is gone before the impulse goes in.
    juce::AudioBuffer<float> silence (2, 24000);
    silence.clear();
    runInBlocks (reverb, silence, 256);

    // Long enough for the whole delayed response, which ends near 12000 + 2400 = 14400.
    auto audio = nq::test::impulse (2, 16384);
    runInBlocks (reverb, audio, 256);
    // The response starts with its unit impulse and the tail is a hundred times smaller, so the
    // largest sample marks where the response begins.
    int peakAt = 0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, peakAt)))
            peakAt = i;
    EXPECT_GE (peakAt, 12000) << "250 ms at 48 kHz";
    // Leaves up to three samples for the filters to shift the peak.
    EXPECT_LE (peakAt, 12003);
    EXPECT_LT (std::abs (audio.getSample (0, 0)), 1.0e-3f) << "no dry part at full mix";
}

TEST (ConvolutionReverb, TheHighCutStaysBelowNyquist)
{
    // The limit is 0.45 of the sample rate: 44100 x 0.45 = 19845. At 96 kHz it would be 43200, so
    // the requested 20000 stands.
    EXPECT_EQ (ConvolutionReverbProcessor::effectiveHighCutHz (20000.0f, 44100.0), 19845.0f);
    EXPECT_EQ (ConvolutionReverbProcessor::effectiveHighCutHz (20000.0f, 96000.0), 20000.0f);
    EXPECT_EQ (ConvolutionReverbProcessor::effectiveHighCutHz (5000.0f, 22050.0), 5000.0f);
}

TEST (ConvolutionReverb, TheFileTravelsWithTheStateAndReloads)
{
    const nq::test::ScratchFolder scratch ("impulses");
    const auto folder = scratch.get();
    juce::WavAudioFormat wav;
    ConvolutionReverbProcessor source;
    const auto file = writeResponse (folder, "Travel.wav", wav, 9600, rate);
    ASSERT_TRUE (source.loadImpulseResponse (file));

    ConvolutionReverbProcessor target;
    const auto state = stateOf (source);
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // The target was never prepared, and the file is loaded by the time the restore returns.
    EXPECT_TRUE (target.isLoaded());
    EXPECT_EQ (target.getImpulseResponseFile(), file);
    EXPECT_EQ (target.getStatusText(), "Travel  0.2 s");

    // A factory program changes parameters only.
    target.setCurrentProgram (1);
    EXPECT_TRUE (target.isLoaded());
    EXPECT_EQ (target.getImpulseResponseFile(), file);
}

TEST (ConvolutionReverb, ARestoreThatLoadsNothingLeavesTheEarlierResponsePlaying)
{
    const nq::test::ScratchFolder scratch ("impulses");
    const auto folder = scratch.get();
    juce::WavAudioFormat wav;
    ConvolutionReverbProcessor reverb;
    setPlain (reverb, "mix", 100.0f);
    prepare (reverb, rate, 256);
    const auto file = writeResponse (folder, "Earlier.wav", wav, 4800, rate);
    ASSERT_TRUE (reverb.loadImpulseResponse (file));
    settle (reverb, 4800);
    // Shows that the response is audible to begin with; otherwise the later checks would prove
    // nothing.
    ASSERT_FALSE (passesDry (reverb));

    // Without the property and with an empty one: nothing loads, nothing is logged, the response plays on.
    const auto withoutFile = stateWithoutFile (reverb);
    const auto emptyFile = stateNaming (reverb, {});
    for (const auto* state : { &withoutFile, &emptyFile })
    {
        // Scoped to one round, so it is gone before the capture further down installs itself.
        LogCapture quiet;
        reverb.setStateInformation (state->getData(), static_cast<int> (state->getSize()));
        EXPECT_TRUE (quiet.lines.isEmpty());
        EXPECT_TRUE (reverb.isLoaded());
        // The getter reports what the state names, not what is playing, so it can be empty while a
        // response is still loaded.
        EXPECT_EQ (reverb.getImpulseResponseFile(), juce::File()) << "reads the restored property";
        // 4800 samples at 48 kHz, taken from the response still in use.
        EXPECT_EQ (reverb.getTailLengthSeconds(), 0.1);
        EXPECT_EQ (reverb.getPlayingResponseSamples(), 4800);
        EXPECT_FALSE (passesDry (reverb));
    }

    // A state naming a missing file: one log line, the name kept for the next save, the response plays on.
    const auto missing = folder.getChildFile ("Gone.wav").getFullPathName();
    const auto naming = stateNaming (reverb, missing);
    LogCapture log;
    reverb.setStateInformation (naming.getData(), static_cast<int> (naming.getSize()));
    // The whole list is compared, so a second line would fail as well.
    EXPECT_EQ (log.lines, juce::StringArray ("NQ Convolution Reverb: " + missing));
    EXPECT_TRUE (reverb.isLoaded());
    EXPECT_EQ (reverb.getImpulseResponseFile().getFullPathName(), missing);
    EXPECT_FALSE (passesDry (reverb));

    // Bytes that are no state change nothing.
    ASSERT_TRUE (reverb.loadImpulseResponse (file));
    const char junk[] = "not a state at all";
    reverb.setStateInformation (junk, sizeof (junk));
    EXPECT_TRUE (reverb.isLoaded());
    EXPECT_EQ (reverb.getImpulseResponseFile(), file);
}

TEST (ConvolutionReverb, ProcessingWithAResponseLoadedAllocatesNothing)
{
    const nq::test::ScratchFolder scratch ("impulses");
    const auto folder = scratch.get();
    juce::WavAudioFormat wav;
    ConvolutionReverbProcessor reverb;
    setPlain (reverb, "mix", 60.0f);
    prepare (reverb, rate, 512);
    ASSERT_TRUE (reverb.loadImpulseResponse (writeResponse (folder, "Alloc.wav", wav, 48000, rate)));
    settle (reverb, 48000);

    auto audio = noise (2, 1536, 0.5f, 63);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;
    // Prepared for 512, the reverb also gets a single sample, an empty block and one three times
    // the prepared size.
    for (const int size : { 1, 64, 512, 0, 1536 })
    {
        // New cut-off values each round make the filters change inside the counted call. Setting
        // them comes before the counter, so its own allocations do not count.
        setPlain (reverb, "lowcut", 100.0f + static_cast<float> (size));
        setPlain (reverb, "highcut", 9000.0f + static_cast<float> (size));
        // Refers to the samples of audio instead of copying them, so each round processes the
        // start of the same buffer again.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, size);
        nq::test::AllocationCounter counter;
        reverb.processBlock (block, midi);
        // Summed up and checked after the loop, which keeps the test framework's own allocations
        // out of the count.
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (allFinite (audio));
}
