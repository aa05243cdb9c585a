/*
 * Loads impulse responses into a CabModule and checks what its microphones then play, what is
 * refused and what the panel says. A response arrives either through setUserImpulseResponse, which
 * can refuse it at once, or through the state property that a saved project would set. A render
 * follows in the background, so the tests call waitUntilRendered before they listen. The sound is
 * judged by sending one impulse through the cabinet and comparing the output with an earlier one.
 * The files live in a scratch folder made for each test.
 */
#include "ModuleTestHost.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/cab/CabPanel.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

using nq::ampsim::CabModule;
using namespace nq::ampsim::test;

namespace
{
juce::File writeWav (const juce::File& file, int length)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    // The writer takes over the stream only if it could be created, so the stream is released just
    // in that case. Releasing it earlier would leak it on failure, not releasing it would delete
    // it twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
    if (writer != nullptr)
        stream.release();
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    // Two spikes of different size and sign make a response that is easily told from the recipe.
    buffer.setSample (0, 5, 0.8f);
    buffer.setSample (0, 40, -0.3f);
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    // The writer is destroyed on return, which completes the file before the caller opens it.
    return file;
}

// Gives the cabinet's answer to a single impulse on the left. The reset clears what earlier
// signals left in the filters; without it two calls with the same response would differ, and the
// tests compare exactly. The callers set cab.mix to 0, so that the left channel carries microphone
// 1 alone, and prepare for the 256 samples used here.
std::vector<float> mic1Output (CabModule& cab)
{
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    left[0] = 1.0f;
    cab.reset();
    run (cab, left, &right);
    return left;
}
} // namespace

TEST (CabImpulseResponses, ErrorsAndTheEmptyFile)
{
    nq::test::ScratchFolder folder;
    // A module outside a host has no state to store the path in, so even clearing the response is
    // an error.
    CabModule lone (0);
    const auto unconnected = lone.setUserImpulseResponse (0, juce::File());
    ASSERT_FALSE (unconnected.has_value());
    EXPECT_EQ (unconnected.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (unconnected.error().message, "Module not connected");

    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    const auto missing = folder.get().getChildFile ("gone.wav");
    const auto notFound = cab.setUserImpulseResponse (0, missing);
    ASSERT_FALSE (notFound.has_value());
    EXPECT_EQ (notFound.error().code, nq::core::ErrorCode::notFound);
    EXPECT_EQ (notFound.error().message, "File not found: " + missing.getFullPathName().toStdString());

    const auto text = folder.get().getChildFile ("words.wav");
    text.replaceWithText ("not audio at all");
    const auto fifo = folder.get().getChildFile ("pipe.wav");
    // Opening a pipe for reading blocks until something writes to it, so it has to be refused by
    // its kind, before any reader opens it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& file : { text, fifo })
    {
        const auto refused = cab.setUserImpulseResponse (1, file);
        ASSERT_FALSE (refused.has_value());
        EXPECT_EQ (refused.error().code, nq::core::ErrorCode::unsupportedContent);
        EXPECT_EQ (refused.error().message, "Unreadable audio format: " + file.getFileName().toStdString());
    }
    EXPECT_EQ (cab.getUserImpulseResponseName (1), "");

    const auto wav = writeWav (folder.get().getChildFile ("room one.wav"), 400);
    ASSERT_TRUE (cab.setUserImpulseResponse (1, wav).has_value());
    // Microphones count from 0 in the calls but from 1 in the property names and the panel: index
    // 1 is irFile2 and "Mic 2".
    EXPECT_EQ (host.tree().state.getProperty ("cab.irFile2").toString(), wav.getFullPathName());
    EXPECT_EQ (cab.getUserImpulseResponseName (1), "room one.wav");
    EXPECT_EQ (nq::ampsim::impulseResponseStatus (1, cab.getUserImpulseResponseName (1)), "Mic 2: room one.wav");
    EXPECT_EQ (cab.currentRequest().mics[1].irFile, wav.getFullPathName());

    // An empty file clears the choice, which leaves an empty property and an empty path in the
    // render request.
    ASSERT_TRUE (cab.setUserImpulseResponse (1, juce::File()).has_value());
    EXPECT_EQ (host.tree().state.getProperty ("cab.irFile2").toString(), "");
    EXPECT_EQ (cab.currentRequest().mics[1].irFile, "");
}

TEST (CabImpulseResponses, UserFilesPlayAPipeKeepsTheSoundAVanishedFilePlaysTheRecipe)
{
    nq::test::ScratchFolder folder;
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("cab.mix") = 0.0f;
    host.raw ("cab.lowCut") = 20.0f;
    cab.prepare (48000.0, 256);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    // The reference for the end of the test, taken before any user file is set.
    const auto recipe = mic1Output (cab);

    const auto wav = writeWav (folder.get().getChildFile ("ir.wav"), 20000);
    ASSERT_TRUE (cab.setUserImpulseResponse (0, wav).has_value());
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    const auto user = mic1Output (cab);
    EXPECT_NE (user, recipe);

    // A pipe stored in a project is never opened: refused within the wait, the sound stays.
    const auto fifo = folder.get().getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Writing the property directly goes round setUserImpulseResponse, as loading a project does,
    // so the renderer has to refuse the pipe itself.
    host.tree().state.setProperty ("cab.irFile1", fifo.getFullPathName(), nullptr);
    // The limit is a tenth of the usual one: a renderer stuck on opening the pipe would run into
    // it.
    ASSERT_TRUE (cab.waitUntilRendered (2000));
    EXPECT_EQ (mic1Output (cab), user);
    EXPECT_EQ (cab.getUserImpulseResponseName (0), "pipe.wav"); // the property is kept
    EXPECT_EQ (cab.getUserImpulseResponseStatus (0), "Mic 1: pipe.wav cannot be used: it is not a regular file");

    // A file that vanished plays the recipe too.
    host.tree().state.setProperty ("cab.irFile1", folder.get().getChildFile ("vanished.wav").getFullPathName(),
                                   nullptr);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    // The user response was playing until now, so equality shows that it was dropped and that the
    // recipe renders to exactly the same samples again.
    EXPECT_EQ (mic1Output (cab), recipe);
}

// One thread plays without pause while this one changes the microphones 200 times and waits for
// each render. The test passes if each wait succeeds and no output sample is infinite or not a
// number.
TEST (CabImpulseResponses, AudioKeepsRunningWhileTheMessageThreadWaitsForRenders)
{
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("amp.quality") = 0.0f;
    cab.prepare (48000.0, 128);
    ASSERT_TRUE (cab.waitUntilRendered (20000));

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            std::vector<float> left (128), right (128);
            while (!stop.load())
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = 0.5f * std::sin (0.05f * (float)(i + (size_t)blocks.load() * 128));
                run (cab, left, &right);
                for (size_t i = 0; i < left.size(); ++i)
                    if (!std::isfinite (left[i]) || !std::isfinite (right[i]))
                        finite.store (false);
                ++blocks;
            }
        });
    int completed = 0;
    for (int i = 0; i < 200; ++i)
    {
        // The axis steps from -1 to 0.9 and the distance from 0 to 30. Their periods of 20 and 7
        // differ, so a pair of values comes back only after 140 rounds.
        host.raw ("cab.mic1Axis") = (float)(i % 20) / 10.0f - 1.0f;
        host.raw ("cab.mic2Distance") = (float)(i % 7) * 5.0f;
        // Failures are counted rather than asserted here: an ASSERT would return while the audio
        // thread is still running, and destroying a thread that was not joined ends the program.
        completed += cab.waitUntilRendered (20000) ? 1 : 0;
    }
    stop.store (true);
    audio.join();
    EXPECT_EQ (completed, 200);
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 0);
}

// A user response plays as the framework's convolution played it: silent ends trimmed, resampled to the
// playing rate and brought to a fixed energy. The cabinet is linear, so its output for an impulse is the
// response convolved with what its filters make of the impulse, which a cabinet without responses plays.
TEST (CabImpulseResponses, AUserResponsePlaysTrimmedResampledAndNormalisedAsTheFrameworkPlayedIt)
{
    nq::test::ScratchFolder folder;
    const auto file = folder.get().getChildFile ("ir44.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> buffer (1, 6000);
        buffer.clear();
        // A small integer generator makes the noise the same on each run. The top 24 bits divided
        // by 2^23, less 1, give values from -1 to just below 1, and the exponential makes them die
        // away like a room.
        std::uint32_t state = 5u;
        for (int i = 30; i < 3000; ++i) // silence before and after
        {
            state = state * 1664525u + 1013904223u;
            buffer.setSample (0, i, 0.6f * std::exp (-(float)i / 600.0f) * ((float)(state >> 8) / 8388608.0f - 1.0f));
        }
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    // The length is 32 whole blocks. The response ends at sample 3000 at 44.1 kHz, about 3265 at
    // 48 kHz, so it fits with room for the filters to ring out.
    constexpr int length = 8192, block = 256;
    // Sends an impulse through any in-place block process and collects the output, so the cabinet
    // and the framework are measured in the same way.
    const auto impulseThrough = [&] (auto&& process)
    {
        std::vector<float> out (length, 0.0f);
        out[0] = 1.0f;
        for (int start = 0; start < length; start += block)
            process (out.data() + start);
        return out;
    };
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("cab.mix") = 0.0f; // the left channel is microphone 1 alone
    cab.prepare (48000.0, block);
    ASSERT_TRUE (cab.setUserImpulseResponse (0, file).has_value());
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    // Clears the signal history, so that the impulse meets the new response from rest.
    cab.reset();
    const auto played = impulseThrough (
        [&] (float* x)
        {
            std::vector<float> left (x, x + block), right (block);
            run (cab, left, &right);
            std::copy (left.begin(), left.end(), x);
        });

    // Without responses both microphones play dry: 0.7 + 0.5 x 0.3 of the input at the default mix and width.
    CabModule lone (0);
    lone.prepare (48000.0, block);
    auto filtered = impulseThrough (
        [&] (float* x)
        {
            std::vector<float> left (x, x + block), right (block);
            run (lone, left, &right);
            std::copy (left.begin(), left.end(), x);
        });
    // Taking out the gain of 0.85 leaves the filters' own answer to an impulse, as one microphone
    // at full level would pass it on.
    for (auto& v : filtered)
        v /= 0.85f;

    juce::dsp::Convolution framework;
    // The 0 asks for the whole response, with no cut to a given length.
    framework.loadImpulseResponse (file, juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::yes, 0,
                                   juce::dsp::Convolution::Normalise::yes);
    framework.prepare ({ 48000.0, (juce::uint32)block, 1 });
    std::vector<float> silence (block, 0.0f);
    const auto processFramework = [&] (float* x)
    {
        float* channels[] { x };
        juce::dsp::AudioBlock<float> audio (channels, 1, (size_t)block);
        framework.process (juce::dsp::ProcessContextReplacing<float> (audio));
    };
    // It builds on its own thread and fades in over 50 ms: wait for the response, then past the fade.
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            // The silent blocks are needed: the convolution takes up a finished response while it
            // processes. A size above 1 shows that the file has replaced the initial response.
            processFramework (silence.data());
            return framework.getCurrentIRSize() > 1;
        }));
    // Twenty blocks of 256 samples are about 107 ms, well past the fade.
    for (int b = 0; b < 20; ++b)
        processFramework (silence.data());
    // The filtered impulse has to start from an empty history as well.
    framework.reset();
    // The buffer is convolved in place, so from here on filtered holds the expected output.
    for (int start = 0; start < length; start += block)
        processFramework (filtered.data() + start);

    double power = 0.0, difference = 0.0;
    for (int i = 0; i < length; ++i)
    {
        power += (double)filtered[(size_t)i] * filtered[(size_t)i];
        difference +=
            ((double)played[(size_t)i] - filtered[(size_t)i]) * ((double)played[(size_t)i] - filtered[(size_t)i]);
    }
    // Two silent outputs would agree without proving anything, and the power is the divisor below.
    ASSERT_GT (power, 1e-6);
    // The energy of the difference must be less than a millionth of the signal's. The floor of
    // 1e-30 keeps the logarithm finite if both outputs are identical.
    EXPECT_LT (10.0 * std::log10 (std::max (difference, 1e-30) / power), -60.0);
}

namespace
{
// One file that must not be used, with the texts expected for it. The flag picks the wording of
// the error from setUserImpulseResponse; the panel gives the reason in either case.
struct UnusableResponse
{
    const char* name;
    nq::test::wavbytes::Bytes bytes;
    const char* reason; // what the panel gives after the file's name
    bool unreadable; // no reader opens it: refused with the text for an unreadable format
};

std::vector<UnusableResponse> unusableResponses()
{
    using namespace nq::test::wavbytes;
    std::vector<float> impulse (400, 0.0f);
    impulse[5] = 0.8f;
    std::vector<float> broken (impulse);
    // Each third sample from 0 on is not a number and sample 1 is infinite, but the spike at 5
    // stays, so the file is not silent as well.
    for (size_t i = 0; i < broken.size(); i += 3)
        broken[i] = std::nanf ("");
    broken[1] = std::numeric_limits<float>::infinity();
    return {
        { "1 Hz", monoWav (impulse, 1), "the sample rate of 1 Hz is outside 8 kHz to 384 kHz", true },
        { "100 Hz", monoWav (impulse, 100), "the sample rate of 100 Hz is outside 8 kHz to 384 kHz", true },
        { "2 GHz", monoWav (impulse, 2000000000u), "the sample rate of 2000000000 Hz is outside 8 kHz to 384 kHz",
          true },
        { "NaN and infinity", riffWave ({ { "fmt ", fmtBody (3, 1, 48000, 32) }, { "data", float32 (broken) } }),
          "it holds samples that are not numbers", false },
        { "all zero", monoWav (std::vector<float> (400, 0.0f), 48000), "it is silent", false },
        { "no samples", monoWav ({}, 48000), "the file holds no audio data", true },
        { "text", Bytes (100, 't'), "it is not an audio file of a known kind", true },
    };
}
} // namespace

// A response at 1 Hz or full of NaN silences the whole rig: such a file is refused where it is
// chosen, and where a saved state names it, with the reason in the panel; the microphone keeps
// the sound it had.
TEST (CabImpulseResponses, UnusableResponsesAreRefusedAndTheMicrophoneKeepsItsSound)
{
    nq::test::ScratchFolder folder;
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("cab.mix") = 0.0f;
    cab.prepare (48000.0, 256);
    const auto good = writeWav (folder.get().getChildFile ("good.wav"), 400);
    ASSERT_TRUE (cab.setUserImpulseResponse (0, good).has_value());
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    const auto user = mic1Output (cab);

    for (const auto& c : unusableResponses())
    {
        SCOPED_TRACE (c.name);
        // The same name is written again for each case, so the reason has to come from the present
        // contents and not from what was found for this path before.
        const auto bad = folder.get().getChildFile ("bad.wav");
        ASSERT_TRUE (nq::test::wavbytes::write (bad, c.bytes));
        const auto panelLine = "Mic 1: bad.wav cannot be used: " + juce::String (c.reason);

        // chosen by the user: refused, the property and the sound unchanged
        const auto refused = cab.setUserImpulseResponse (0, bad);
        ASSERT_FALSE (refused.has_value());
        EXPECT_EQ (refused.error().code, nq::core::ErrorCode::unsupportedContent);
        // A file that no reader opens gets the general text. The others get the panel's line
        // without its "Mic 1: " in front.
        EXPECT_EQ (juce::String (refused.error().message),
                   c.unreadable ? juce::String ("Unreadable audio format: bad.wav")
                                : panelLine.fromFirstOccurrenceOf ("Mic 1: ", false, false));
        // The stored choice is still the good file, while the status tells of the refused one.
        EXPECT_EQ (cab.getUserImpulseResponseName (0), "good.wav");
        EXPECT_EQ (cab.getUserImpulseResponseStatus (0), panelLine);
        ASSERT_TRUE (cab.waitUntilRendered (20000));
        EXPECT_EQ (mic1Output (cab), user);

        // named by a saved state: refused by the renderer, the sound unchanged
        host.tree().state.setProperty ("cab.irFile1", bad.getFullPathName(), nullptr);
        ASSERT_TRUE (cab.waitUntilRendered (20000));
        EXPECT_EQ (mic1Output (cab), user);
        EXPECT_EQ (cab.getUserImpulseResponseStatus (0), panelLine);

        // a good file again clears the line
        ASSERT_TRUE (cab.setUserImpulseResponse (0, good).has_value());
        EXPECT_EQ (cab.getUserImpulseResponseStatus (0), "Mic 1: good.wav");
        ASSERT_TRUE (cab.waitUntilRendered (20000));
    }
}

// A state that names an unusable file from the start has nothing to keep: the recipe plays, and the
// panel says why.
TEST (CabImpulseResponses, AnUnusableResponseInALoadedStatePlaysTheRecipeAndSaysSo)
{
    nq::test::ScratchFolder folder;
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("cab.mix") = 0.0f;
    cab.prepare (48000.0, 256);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    // A second, untouched cabinet supplies the sound to expect.
    const auto recipe = mic1Output (cab);

    // The list needs a name of its own: c refers to its first entry, which would be gone if the
    // list were a temporary.
    const auto cases = unusableResponses();
    const auto& c = cases.front();
    ModuleTestHost loaded (makeModules (std::make_unique<CabModule> (0)));
    auto& fresh = loaded.module<CabModule>();
    loaded.raw ("cab.mix") = 0.0f;
    const auto bad = folder.get().getChildFile ("slow.wav");
    ASSERT_TRUE (nq::test::wavbytes::write (bad, c.bytes));
    // Set before prepare, so the first render already meets the bad file and there is no earlier
    // sound to keep.
    loaded.tree().state.setProperty ("cab.irFile1", bad.getFullPathName(), nullptr);
    fresh.prepare (48000.0, 256);
    ASSERT_TRUE (fresh.waitUntilRendered (20000));
    EXPECT_EQ (mic1Output (fresh), recipe);
    EXPECT_EQ (fresh.getUserImpulseResponseStatus (0), "Mic 1: slow.wav cannot be used: " + juce::String (c.reason));
}
