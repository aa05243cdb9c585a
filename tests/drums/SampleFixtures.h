#pragma once

#include "nq/test/ScopedEnvironment.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nq::drums::test
{
using nq::test::ScopedEnvironment;

using nq::test::ScratchFolder;

/** A ZIP archive in memory holding the given text entries. */
inline juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, name,
                          juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** The value a fixture recording holds at one frame of one channel. */
inline float fixtureSample (int channel, int frame) noexcept
{
    return 0.25f * static_cast<float> (channel + 1) * static_cast<float> ((frame % 64) - 32) / 32.0f;
}

/** Writes a 24-bit FLAC file of fixtureSample values. */
inline bool writeFlac (const juce::File& file, int channels, int frames, double rate = 48000.0)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, fixtureSample (c, i));
    juce::FlacAudioFormat format;
    auto* stream = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream, rate, static_cast<unsigned int> (channels), 24, {}, 0));
    if (writer == nullptr)
        return false; // the failed writer may already have taken the stream
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}
} // namespace nq::drums::test
