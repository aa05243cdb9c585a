#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace nq::test
{
/** Stores a mono render as a 32-bit float WAV, replacing the file. */
inline bool writeMonoWav (const juce::File& file, const std::vector<float>& samples, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    (void)stream.release(); // the writer owns it now
    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
}

/** Reads a stored mono render back; empty unless it holds exactly `length` samples. */
inline std::vector<float> readMonoWav (const juce::File& file, int length)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples != length)
        return {};
    juce::AudioBuffer<float> buffer (1, length);
    reader->read (&buffer, 0, length, 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}
} // namespace nq::test
