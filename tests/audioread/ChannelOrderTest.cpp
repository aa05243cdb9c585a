#include "nq/audioread/AudioFileOpener.h"
#include "SndfileFiles.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
using nq::audioread::openAudioFile;

constexpr int surroundRate = 48000;

/** The power of the frequency in the samples (Goertzel). */
double powerAt (const float* samples, int count, double frequency)
{
    const double coefficient = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * frequency / surroundRate);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double s = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

struct Layout
{
    const char* name;
    int format;
    std::vector<juce::String> fileOrder; // the channels as the container numbers them
};

// Channels the order WAV gives them: the reader delivers every file's channels so.
const juce::StringArray wavOrder[] {
    {},
    {},
    {},
    { "L", "R", "C" },
    {},
    { "L", "R", "C", "Ls", "Rs" },
    { "L", "R", "C", "LFE", "Ls", "Rs" },
    { "L", "R", "C", "LFE", "Cs", "Ls", "Rs" },
    { "L", "R", "C", "LFE", "Lb", "Rb", "Ls", "Rs" },
};

// Each channel of a Vorbis-order file holds a tone of its own; read back, each tone is on the
// channel of its name in WAV order, so the downmix puts the centre in the middle, leaves the
// LFE out and keeps every surround.
TEST (ContainerChannelOrder, VorbisAndOpusSurroundComeInWavOrder)
{
    const auto vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS, opus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    const std::vector<juce::String> vorbis51 { "L", "C", "R", "Ls", "Rs", "LFE" };
    const std::vector<juce::String> vorbis71 { "L", "C", "R", "Ls", "Rs", "Lb", "Rb", "LFE" };
    const Layout layouts[] {
        { "Vorbis 3.0", vorbis, { "L", "C", "R" } },
        { "Vorbis 5.0", vorbis, { "L", "C", "R", "Ls", "Rs" } },
        { "Vorbis 5.1", vorbis, vorbis51 },
        { "Vorbis 6.1", vorbis, { "L", "C", "R", "Ls", "Rs", "Cs", "LFE" } },
        { "Vorbis 7.1", vorbis, vorbis71 },
        { "Opus 5.1", opus, vorbis51 },
        { "Opus 7.1", opus, vorbis71 },
    };
    nq::test::ScratchFolder folder;
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        const int channels = (int)layout.fileOrder.size();
        // the LFE's tone low, as an encoder keeps only the bottom of that channel
        const auto frequencyOf = [&layout] (int index)
        { return layout.fileOrder[(size_t)index] == "LFE" ? 90.0 : 300.0 + 150.0 * index; };
        std::vector<float> interleaved ((size_t)(surroundRate * channels));
        for (int i = 0; i < surroundRate; ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleaved[(size_t)(i * channels + ch)] =
                    0.3f *
                    (float)std::sin (2.0 * juce::MathConstants<double>::pi * frequencyOf (ch) * i / surroundRate);
        const auto file = folder / "surround.ogg";
        ASSERT_TRUE (nq::test::writeWithSndfile (file, layout.format, surroundRate, interleaved, channels));

        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        ASSERT_EQ ((int)(*reader)->numChannels, channels);
        juce::AudioBuffer<float> buffer (channels, surroundRate / 2);
        ASSERT_TRUE ((*reader)->read (&buffer, 0, surroundRate / 2, surroundRate / 4, true, true));
        for (int ch = 0; ch < channels; ++ch)
        {
            // the loudest tone on the channel, and by how much it stands above the next
            std::vector<double> powers;
            for (int written = 0; written < channels; ++written)
                powers.push_back (powerAt (buffer.getReadPointer (ch), surroundRate / 2, frequencyOf (written)));
            const auto loudest = std::max_element (powers.begin(), powers.end()) - powers.begin();
            EXPECT_EQ (layout.fileOrder[(size_t)loudest], wavOrder[channels][ch]) << "on channel " << ch;
            std::sort (powers.begin(), powers.end());
            EXPECT_GT (powers[powers.size() - 1], 100.0 * powers[powers.size() - 2]) << "on channel " << ch;
        }
    }
}
} // namespace
