#include "JackServicesTest.h"

#include <nq/services/PreviewService.h>

using nq::services::PreviewService;

/** The file preview on an audio device that runs in real time. */
using PreviewJackTest = nq::test::JackServicesTest;

TEST_F (PreviewJackTest, ThePositionAdvancesInRealTime)
{
    PreviewService preview (*context);
    const auto file = folder / "long.wav";
    nq::test::writeWav (file, 10.0, 48000.0);
    ASSERT_TRUE (preview.play (file, 1.0));

    // Measured against the samples the device has run since the read-ahead first moved the position.
    auto& devices = context->getDeviceManager();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0; // a safety net only
    auto waitUntil = [&] (auto condition)
    {
        while (!condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    };
    ASSERT_TRUE (waitUntil ([&]
                            { return preview.getPositionSeconds() > 1.0; }));
    const double startPosition = preview.getPositionSeconds();
    const auto startSamples = devices.getSamplesStreamed();
    ASSERT_TRUE (waitUntil ([&]
                            { return devices.getSamplesStreamed() - startSamples >= 2 * 48000; }));
    const double streamed = (double)(devices.getSamplesStreamed() - startSamples) / 48000.0;
    const double advanced = preview.getPositionSeconds() - startPosition;
    EXPECT_NEAR (advanced, streamed, 0.1);
    EXPECT_TRUE (preview.isPlaying());
    preview.stop();
}
