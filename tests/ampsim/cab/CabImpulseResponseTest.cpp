#include "ModuleTestHost.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/cab/CabPanel.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <thread>

using nq::ampsim::CabModule;
using namespace nq::ampsim::test;

namespace
{
juce::File writeWav (const juce::File& file, int length)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
    if (writer != nullptr)
        stream.release();
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    buffer.setSample (0, 5, 0.8f);
    buffer.setSample (0, 40, -0.3f);
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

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
    EXPECT_EQ (host.tree().state.getProperty ("cab.irFile2").toString(), wav.getFullPathName());
    EXPECT_EQ (cab.getUserImpulseResponseName (1), "room one.wav");
    EXPECT_EQ (nq::ampsim::impulseResponseStatus (1, cab.getUserImpulseResponseName (1)), "Mic 2: room one.wav");
    EXPECT_EQ (cab.currentRequest().mics[1].irFile, wav.getFullPathName());

    ASSERT_TRUE (cab.setUserImpulseResponse (1, juce::File()).has_value());
    EXPECT_EQ (host.tree().state.getProperty ("cab.irFile2").toString(), "");
    EXPECT_EQ (cab.currentRequest().mics[1].irFile, "");
}

TEST (CabImpulseResponses, UserFilesPlayAndAnythingElsePlaysTheRecipe)
{
    nq::test::ScratchFolder folder;
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("cab.mix") = 0.0f;
    host.raw ("cab.lowCut") = 20.0f;
    cab.prepare (48000.0, 256);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    const auto recipe = mic1Output (cab);

    const auto wav = writeWav (folder.get().getChildFile ("ir.wav"), 20000);
    ASSERT_TRUE (cab.setUserImpulseResponse (0, wav).has_value());
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    const auto user = mic1Output (cab);
    EXPECT_NE (user, recipe);

    // A pipe stored in a project is never opened: the recipe plays within the wait.
    const auto fifo = folder.get().getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    host.tree().state.setProperty ("cab.irFile1", fifo.getFullPathName(), nullptr);
    ASSERT_TRUE (cab.waitUntilRendered (2000));
    EXPECT_EQ (mic1Output (cab), recipe);
    EXPECT_EQ (cab.getUserImpulseResponseName (0), "pipe.wav"); // the property is kept

    // A file that vanished plays the recipe too.
    host.tree().state.setProperty ("cab.irFile1", folder.get().getChildFile ("vanished.wav").getFullPathName(), nullptr);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    EXPECT_EQ (mic1Output (cab), recipe);
}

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
    std::thread audio ([&]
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
        } });
    int completed = 0;
    for (int i = 0; i < 200; ++i)
    {
        host.raw ("cab.mic1Axis") = (float)(i % 20) / 10.0f - 1.0f;
        host.raw ("cab.mic2Distance") = (float)(i % 7) * 5.0f;
        completed += cab.waitUntilRendered (20000) ? 1 : 0;
    }
    stop.store (true);
    audio.join();
    EXPECT_EQ (completed, 200);
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 0);
}
