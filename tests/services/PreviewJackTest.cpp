#include "JackServicesTest.h"

#include "nq/services/clips/PreviewService.h"
#include "nq/test/WaitUntil.h"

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
    using nq::test::waitUntil;
    ASSERT_TRUE (waitUntil ([&] { return preview.getPositionSeconds() > 1.0; }));
    // the position is read between two blocks, so that a busy machine cannot skew it
    const auto read = [&]
    {
        for (;;)
        {
            const auto samples = devices.getSamplesStreamed();
            const double position = preview.getPositionSeconds();
            if (devices.getSamplesStreamed() == samples)
                return std::pair { samples, position };
        }
    };
    const auto [startSamples, startPosition] = read();
    ASSERT_TRUE (waitUntil ([&] { return devices.getSamplesStreamed() - startSamples >= 2 * 48000; }));
    const auto [endSamples, endPosition] = read();
    EXPECT_NEAR (endPosition - startPosition, (double)(endSamples - startSamples) / 48000.0, 0.1);
    EXPECT_TRUE (preview.isPlaying());
    preview.stop();
}
