/*
 * Tests the file preview at two levels, together with the waveform thumbnails. PreviewServiceTest
 * checks the reported file, length, position and playing state, and what happens with files that
 * hold no audio. PreviewOnDeviceTest puts a recording device at 44100 Hz under the engine, runs
 * its blocks by hand and measures pitch and position from what was recorded. The thumbnail test
 * needs the project of the base fixture and closes it at the end.
 */
#include "ServicesFixture.h"
#include "TestAudioDevice.h"

#include "nq/services/clips/PreviewService.h"
#include "nq/services/clips/WaveformService.h"

#include <cmath>

#include <sys/stat.h>

using nq::services::PreviewService;

class PreviewServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        preview = std::make_unique<PreviewService> (*context);
    }
    // The preview is built on the context, so it goes before the base fixture is torn down.
    void TearDown() override
    {
        preview.reset();
        ServicesTest::TearDown();
    }

    std::unique_ptr<PreviewService> preview;
};

TEST_F (PreviewServiceTest, FilesAreMeasuredStartedStoppedAndReplaced)
{
    const auto first = folder / "first.wav";
    const auto second = folder / "second.wav";
    nq::test::writeWav (first, 2.0, 48000.0); // 96000 samples
    nq::test::writeWav (second, 1.0, 44100.0);
    EXPECT_DOUBLE_EQ (preview->getFileLengthSeconds (first), 2.0);
    EXPECT_EQ (preview->getLengthSeconds(), 0.0) << "nothing played yet";

    ASSERT_TRUE (preview->play (first, -1.0));
    EXPECT_EQ (preview->getCurrentFile(), first);
    EXPECT_TRUE (preview->isPlaying());
    EXPECT_LT (preview->getPositionSeconds(), 0.5) << "a start before 0 starts at 0";
    EXPECT_DOUBLE_EQ (preview->getLengthSeconds(), 2.0);

    const auto text = folder / "notes.wav";
    text.replaceWithText ("no audio in here");
    // The name ends in .wav but the content is text. The refusal has to come before the running
    // preview is touched, which the checks below confirm.
    auto refused = preview->play (text, 0.0);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, nq::core::ErrorCode::unsupportedContent);
    EXPECT_EQ (nq::test::messageOf (refused), "Could not read the file: " + text.getFullPathName());
    EXPECT_TRUE (preview->isPlaying()) << "a running preview is left alone";
    EXPECT_EQ (preview->getCurrentFile(), first);
    EXPECT_EQ (preview->getFileLengthSeconds (text), 0.0);

    ASSERT_TRUE (preview->play (second, 0.5));
    EXPECT_EQ (preview->getCurrentFile(), second);
    EXPECT_NEAR (preview->getPositionSeconds(), 0.5, 0.1);
    EXPECT_DOUBLE_EQ (preview->getLengthSeconds(), 1.0);

    preview->stop();
    EXPECT_FALSE (preview->isPlaying());
    // Stopping puts the position back to 0 but keeps the file as the current one.
    EXPECT_EQ (preview->getPositionSeconds(), 0.0);
    EXPECT_EQ (preview->getCurrentFile(), second);
}

TEST_F (PreviewServiceTest, AFifoNamedLikeAudioIsRefusedWithoutBlocking)
{
    // Opening a FIFO for reading normally waits for a writer, and there is none here. A service
    // that simply opened the file would hang the test.
    const auto fifo = folder / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (nq::test::messageOf (preview->play (fifo, 0.0)), "Could not read the file: " + fifo.getFullPathName());
    EXPECT_EQ (preview->getFileLengthSeconds (fifo), 0.0);
    EXPECT_EQ (preview->getFileLengthSeconds (folder / "missing.wav"), 0.0);
}

namespace
{
/** Cycles per second of a sine in the recording: rising zero crossings, placed between
    samples, over the longest stretch without a gap of silence (the read-ahead may start late). */
double measuredFrequency (const std::vector<float>& samples, double rate)
{
    // Fewer zero samples in a row than this still belong to the signal, such as a single sample
    // that falls exactly on a crossing.
    constexpr int gap = 8;
    size_t bestStart = 0, bestEnd = 0, runStart = 0;
    int zeros = 0;
    // Keeps the stretch from runStart up to but not including end if it is longer than the best so
    // far. Silence at the very start gives an empty stretch and is ignored.
    auto consider = [&] (size_t end)
    {
        if (end > runStart && end - runStart > bestEnd - bestStart)
            bestStart = runStart, bestEnd = end;
    };
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (samples[i] == 0.0f)
        {
            // True once per silence, at its eighth zero. With zeros from sample 100 on, this
            // happens at i = 107, and i + 1 - gap gives 100, the end of the sound before it.
            if (++zeros == gap)
                consider (i + 1 - gap);
            continue;
        }
        // Only the first sound after a real gap starts a new stretch. After a shorter run of zeros
        // the current one goes on.
        if (zeros >= gap)
            runStart = i;
        zeros = 0;
    }
    // A recording that does not end in silence still has its last stretch open.
    if (zeros < gap)
        consider (samples.size());

    double first = -1.0, last = -1.0;
    // Starts at -1 because the first crossing only opens the measurement: 11 crossings enclose 10
    // cycles.
    int cycles = -1;
    for (size_t i = bestStart + 1; i < bestEnd; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            // Places the crossing on the straight line between the two samples. From -0.1 to 0.3
            // it lies a quarter of a sample after the first one.
            const double at = (double)(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++cycles;
        }
    // Fewer than two crossings enclose no full cycle, so the result is 0 and there is no division
    // by zero.
    return cycles > 0 ? cycles * rate / (last - first) : 0.0;
}
} // namespace

// Runs the preview on a recording device that is installed once for the whole suite. Each test
// gets a preview of its own and an emptied recording, because the device keeps its samples from
// one test to the next.
class PreviewOnDeviceTest : public nq::test::ServicesTest
{
protected:
    static void SetUpTestSuite()
    {
        ServicesTest::SetUpTestSuite();
        device = nq::test::useRecordingAudioDevice (*context, 44100.0);
    }
    void SetUp() override
    {
        ServicesTest::SetUp();
        ASSERT_NE (device, nullptr);
        preview = std::make_unique<PreviewService> (*context);
        device->clearRecording();
    }
    void TearDown() override
    {
        preview.reset();
        ServicesTest::TearDown();
    }

    static inline nq::test::FakeAudioDevice* device = nullptr;
    std::unique_ptr<PreviewService> preview;
};

TEST_F (PreviewOnDeviceTest, AFileOfAnotherRateKeepsItsPitchAndPlaysInTime)
{
    const auto sine = folder / "sine.wav";
    nq::test::writeWav (
        sine, 2.0, 48000.0, 1,
        [] (int, int i)
        { return 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0 + 0.3); });
    ASSERT_TRUE (preview->play (sine, 0.0));
    // Faster than real time, a device may only take what the read-ahead filled before the
    // start (a quarter second of the file): a fifth of a second stays inside it.
    const int blocks = (int)(0.2 * 44100.0 / nq::test::FakeAudioDevice::block);
    device->runBlocks (blocks);

    // Played without resampling, the 48000 Hz file would come out at 1000 * 44100 / 48000 = 918.75
    // Hz, far outside the tolerance.
    EXPECT_NEAR (measuredFrequency (device->getRecording(), 44100.0), 1000.0, 2.0) << "resampled to the device's rate";
    EXPECT_NEAR (preview->getPositionSeconds(), blocks * nq::test::FakeAudioDevice::block / 44100.0, 0.002)
        << "the position follows the device";

    preview->stop();
    device->clearRecording();
    device->runBlocks (4);
    // The default range runs from 0 to 0, so both the lowest and the highest sample of the last
    // block must be zero.
    EXPECT_EQ (device->lastBlockRange(), juce::Range<float>()) << "silent once stopped";
    EXPECT_EQ (preview->getPositionSeconds(), 0.0);
}

TEST_F (PreviewServiceTest, ThumbnailsNeedAProjectAndMeasureTheFile)
{
    nq::services::WaveformService waveforms (*projectService);
    const auto file = folder / "two seconds.wav";
    nq::test::writeWav (file, 2.0, 48000.0, 1, [] (int, int i) { return (i % 100) < 50 ? 0.5f : -0.5f; });
    juce::Component view;

    auto thumbnail = waveforms.createThumbnail (file, view);
    ASSERT_NE (thumbnail, nullptr);
    EXPECT_EQ (thumbnail->getEdit(), &edit());
    // Waits for at most 3000 rounds of 10 ms, about 30 seconds, and keeps the message loop running
    // meanwhile.
    for (int i = 0; i < 3000 && !thumbnail->isFullyLoaded(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_TRUE (thumbnail->isFullyLoaded());
    EXPECT_DOUBLE_EQ (thumbnail->getTotalLength(), 2.0);
    // The thumbnail refers to the project's edit, so it is released before the project is closed.
    thumbnail.reset();

    closeProject();
    EXPECT_EQ (waveforms.createThumbnail (file, view), nullptr);
}
