// Records 32 mono inputs to 24-bit WAV files through the engine's capture path (the
// audio thread's FIFOs and the writer thread) and prints the writer's throughput and how
// full the fullest FIFO got: once at the device's pace, once as fast as the writer keeps up.

#include "nq/te/playback/InputDevicePlan.h"
#include "nq/te/devices/RecordingCapture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr int numInputs = 32;
constexpr int blockSize = 256;
constexpr double rate = 48000.0;
// Four seconds of audio, 4.0 * 48000 = 192000 samples. The paced run reports its peak fill against
// this figure.
constexpr int fifoSamples = (int)(4.0 * rate);

struct Run
{
    double seconds = 0.0;
    double wallSeconds = 0.0;
    // Highest fill in samples reached by one FIFO, taken as the maximum over the inputs and not as
    // their sum.
    int fullest = 0;
    bool overflowed = false;
};

Run record (const juce::File& folder, double audioSeconds, bool realTimePace)
{
    nq::te::RecordingCapture capture;
    capture.sampleRate = rate;
    juce::WavAudioFormat wav;
    for (int i = 0; i < numInputs; ++i)
    {
        auto a = std::make_unique<nq::te::AudioCapture>();
        a->channels = { i, i };
        a->numChannels = 1;
        a->file = folder.getChildFile ("input" + juce::String (i) + ".wav");
        // FileOutputStream appends to a file that exists, and both runs use the same names, so the
        // earlier take has to go first.
        a->file.deleteFile();
        a->writer.reset (wav.createWriterFor (new juce::FileOutputStream (a->file), rate, 1, 24, {}, 0));
        capture.audio.push_back (std::move (a));
    }
    capture.start (fifoSamples);

    juce::AudioBuffer<float> input (numInputs, blockSize);
    // The fixed seed gives both runs the same noise, between -0.5 and 0.5. This one block is sent
    // again on each pass, so generating signal costs nothing inside the timed loop.
    juce::Random random (1);
    for (int ch = 0; ch < numInputs; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);

    std::vector<nq::te::LiveMidiSource> noMidi;
    // Whole blocks only: 10 s gives 10 * 48000 / 256 = 1875 blocks and 60 s gives 11250. A
    // remainder would be cut off.
    auto blocks = (int)(audioSeconds * rate / blockSize);
    auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        // Each deadline is counted from the start and not from the last wake-up, so a late wake-up
        // does not shift the blocks after it. Block 3 is due at 3 * 256 / 48000 s = 16 ms.
        if (realTimePace)
            std::this_thread::sleep_until (start +
                                           std::chrono::microseconds ((long long)(b * blockSize * 1.0e6 / rate)));
        else
            for (auto& a : capture.audio)
                while (a->audioFifo.getFreeSpace() < blockSize * 2)
                    std::this_thread::yield(); // wait for the writer: this run measures its speed
        // The position is the block's first sample. The cast comes before the multiplication, so
        // the product is formed in 64 bits.
        capture.capture (&input, 0, blockSize, (juce::int64)b * blockSize, true, true, noMidi);
    }
    // The clock is read after finish() returns, so the time spent in it counts towards the wall
    // time, and the FIFO figures are collected after that.
    capture.finish();
    Run run;
    run.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    run.seconds = audioSeconds;
    for (auto& a : capture.audio)
    {
        run.fullest = std::max (run.fullest, a->fullest.load());
        run.overflowed = run.overflowed || a->overflowed.load();
    }
    return run;
}
} // namespace

int main()
{
    juce::TemporaryFile temp;
    auto folder = temp.getFile();
    folder.createDirectory();

    auto paced = record (folder, 10.0, true);
    std::printf (
        "32 inputs, 24-bit WAV, device pace: %.1f s recorded, fullest FIFO %d samples (%.1f ms of %.0f ms), %s\n",
        paced.seconds, paced.fullest, paced.fullest * 1000.0 / rate, fifoSamples * 1000.0 / rate,
        paced.overflowed ? "OVERFLOW" : "no overflow");

    auto fast = record (folder, 60.0, false);
    // Three bytes per 24-bit sample: 60 * 48000 * 3 * 32 = 276.48 million bytes. A wall time of 2
    // s would print as 30x real time and 138.2 MB/s.
    auto bytes = fast.seconds * rate * 3.0 * numInputs;
    std::printf ("32 inputs, 24-bit WAV, as fast as the writer goes: %.1f s of audio in "
                 "%.2f s (%.1fx real time, %.1f MB/s), %s\n",
                 fast.seconds, fast.wallSeconds, fast.seconds / fast.wallSeconds, bytes / fast.wallSeconds / 1.0e6,
                 fast.overflowed ? "OVERFLOW" : "no overflow");
    folder.deleteRecursively();
    return 0;
}
