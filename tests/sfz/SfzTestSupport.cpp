/*
 * Writes the audio and text files the tests load, and drives the player to get samples back. Files
 * are complete when writeAudio or writeText returns, so a test can load them at once. playNote is
 * built on render and leaves the player quiet for the next note, while controller and keyswitch
 * state carries over.
 */
#include "SfzTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace nq::sfz::test
{
// The text must lie within a single captured line; a match across two lines is not found.
bool LogCapture::contains (const std::string& text) const
{
    return std::any_of (lines.begin(), lines.end(),
                        [&text] (const std::string& line) { return line.find (text) != std::string::npos; });
}

// Needs at least one channel, with all of them as long as the first, which sizes the buffer. A
// failed ASSERT here returns to the calling test, which carries on with the failure recorded.
void writeAudio (const std::filesystem::path& file, const Channels& channels, double sampleRate, WavLoop loop,
                 int wavBits)
{
    std::filesystem::create_directories (file.parent_path());
    // FileOutputStream appends to an existing file, so a rewritten name has to start from nothing.
    std::filesystem::remove (file);
    const bool flac = file.extension() == ".flac";
    std::unique_ptr<juce::AudioFormat> format;
    if (flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    juce::StringPairArray meta;
    // A negative start means no loop is stored.
    if (loop.start >= 0)
    {
        meta.set ("NumSampleLoops", "1");
        meta.set ("Loop0Start", juce::String (loop.start));
        meta.set ("Loop0End", juce::String (loop.end));
        meta.set ("Loop0Type", "0");
    }
    auto stream = std::make_unique<juce::FileOutputStream> (juce::File (file.string()));
    ASSERT_TRUE (stream->openedOk());
    // FLAC is written at 24 bits whatever wavBits says.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned> (channels.size()), flac ? 24 : wavBits, meta, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it exists. Releasing before the null check would leak the
    // stream when no writer is made.
    stream.release();
    juce::AudioBuffer<float> buffer (static_cast<int> (channels.size()), static_cast<int> (channels.front().size()));
    for (std::size_t c = 0; c < channels.size(); ++c)
        buffer.copyFrom (static_cast<int> (c), 0, channels[c].data(), static_cast<int> (channels[c].size()));
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

void writeText (const std::filesystem::path& file, const std::string& text)
{
    if (file.has_parent_path())
        std::filesystem::create_directories (file.parent_path());
    // Binary mode keeps line ends and zero bytes as given, which the hand-made headers need.
    std::ofstream out (file, std::ios::binary);
    out << text;
}

std::vector<float> constant (int frames, float value)
{
    return std::vector<float> (static_cast<std::size_t> (frames), value);
}

std::vector<float> ramp (int frames, float step)
{
    std::vector<float> v (static_cast<std::size_t> (frames));
    // Multiplying rather than adding up keeps rounding errors from growing: with a step of 0.001,
    // frame 500 is 0.5.
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t> (i)] = static_cast<float> (i) * step;
    return v;
}

Channels render (Sfizz& player, int frames, int numOutputs)
{
    // Two channels per output, prefilled with 99 so that frames the player does not write stand
    // out.
    Channels out (static_cast<std::size_t> (2 * numOutputs),
                  std::vector<float> (static_cast<std::size_t> (frames), 99.0f));
    std::vector<float*> pointers;
    for (auto& c : out)
        pointers.push_back (c.data());
    player.renderBlock (pointers.data(), static_cast<std::size_t> (frames), numOutputs);
    return out;
}

std::vector<float> playNote (Sfizz& player, int note, int velocity, int frames)
{
    player.noteOn (0, note, velocity);
    auto out = render (player, frames);
    player.noteOff (0, note, 0);
    // The note is held for all the returned frames, then cut. The 256 frames rendered after that
    // are thrown away, so its ending does not reach the next render.
    player.allSoundOff();
    render (player, 256);
    return out[0];
}
} // namespace nq::sfz::test
