// What sample playback costs at and away from a sample's own pitch and rate: 64 looping stereo
// voices of a short 24-bit sample (held in memory whole, so no stream is waited for) rendered at
// 48 kHz in blocks of 256, as seconds of sound per second of the render thread's CPU time, for a
// sample at 48 kHz played at its pitch (frames copied), a 44.1 kHz sample at its pitch (rate
// conversion), and 48 kHz samples a whole tone, a fifth, an octave and two octaves up and an octave
// down. Usage: nq_sfz_voices_bench [seconds rendered per case = 10].
#include "nq/sfz/Sfizz.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double outputRate = 48000.0;
constexpr int block = 256;
constexpr int voices = 64;

double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

bool writeSample (const std::filesystem::path& file, double rate)
{
    const int frames = 4000; // within one head: the sample is held whole
    juce::AudioBuffer<float> noise (2, frames);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            noise.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (juce::File (file.string()));
    if (!stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (noise, 0, frames);
}

void renderCase (const char* what, const std::filesystem::path& folder, const char* sample, int transpose, int seconds)
{
    nq::sfz::Sfizz player;
    player.setSampleRate (static_cast<float> (outputRate));
    player.setSamplesPerBlock (block);
    const std::string text =
        "<region> sample=" + std::string (sample) +
        " loop_mode=loop_continuous pitch_keytrack=0 amp_veltrack=0 transpose=" + std::to_string (transpose);
    if (!player.loadSfzString ((folder / "bench.sfz").string(), text))
    {
        std::printf ("  %s: the sample did not load\n", what);
        return;
    }
    for (int v = 0; v < voices; ++v)
        player.noteOn (0, 30 + v, 100);
    std::vector<float> left (block), right (block);
    float* outputs[] = { left.data(), right.data() };
    player.renderBlock (outputs, block, 1);
    const int blocks = static_cast<int> (seconds * outputRate) / block;
    const double cpuStart = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b)
        player.renderBlock (outputs, block, 1);
    const double cpu = threadCpuSeconds() - cpuStart;
    std::printf ("  %-38s %2d voices: %7.1fx real time on the render thread's CPU time (%d voices sounding)\n", what,
                 voices, seconds / cpu, player.getNumActiveVoices());
}
} // namespace

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 10;
    const auto folder = std::filesystem::temp_directory_path() / ("nq-sfz-voices-" + std::to_string (::getpid()));
    std::filesystem::create_directories (folder);
    if (!writeSample (folder / "48k.wav", 48000.0) || !writeSample (folder / "44k.wav", 44100.0))
    {
        std::printf ("Could not write the samples in %s\n", folder.c_str());
        return 1;
    }
    std::printf ("Stereo voices at 48 kHz, blocks of %d:\n", block);
    renderCase ("48 kHz sample at its pitch", folder, "48k.wav", 0, seconds);
    renderCase ("44.1 kHz sample at its pitch", folder, "44k.wav", 0, seconds);
    renderCase ("48 kHz sample a whole tone up", folder, "48k.wav", 2, seconds);
    renderCase ("48 kHz sample a fifth up", folder, "48k.wav", 7, seconds);
    renderCase ("48 kHz sample an octave up", folder, "48k.wav", 12, seconds);
    renderCase ("48 kHz sample two octaves up", folder, "48k.wav", 24, seconds);
    renderCase ("48 kHz sample an octave down", folder, "48k.wav", -12, seconds);
    std::filesystem::remove_all (folder);
    return 0;
}
