#include "nq/te/render/AudioFileFormatManager.h"

#include "nq/core/GuardedRead.h"

#include <cmath>

namespace nq::te
{
AudioFileFormatManager::AudioFileFormatManager()
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new juce::MP3AudioFormat(), false);

    writableFormats.registerFormat (new juce::WavAudioFormat(), true);
    writableFormats.registerFormat (new juce::AiffAudioFormat(), false);
    writableFormats.registerFormat (new juce::FlacAudioFormat(), false);
    writableFormats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

namespace
{
/** A header the framework took whatever it said: a channel count past what a signed int holds made its
    reads index channel pointers before the first, so only a sane format is handed out. */
std::unique_ptr<juce::AudioFormatReader> saneOnly (juce::AudioFormatReader* made)
{
    std::unique_ptr<juce::AudioFormatReader> reader (made);
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 64 || !std::isfinite (reader->sampleRate) || reader->sampleRate < 1000.0 || reader->sampleRate > 768000.0 || reader->lengthInSamples < 0)
        return nullptr;
    return reader;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> AudioFileFormatManager::createReaderFor (const juce::File& file)
{
    // A FIFO or a device would block the reader or never end.
    if (!core::isRegularFile (file.getFullPathName().toStdString()))
        return nullptr;
    // a freeze file is WAV under its own extension
    if (file.hasFileExtension (".freeze"))
        if (auto stream = file.createInputStream())
            return saneOnly (getWavFormat()->createReaderFor (stream.release(), true));
    return saneOnly (formats.createReaderFor (file));
}

juce::AudioFormat* AudioFileFormatManager::getFormatFromFileName (const juce::File& file) const
{
    return formats.findFormatForFileExtension (file.getFileExtension());
}
void AudioFileFormatManager::setLameFormat (std::function<std::unique_ptr<juce::AudioFormat>()> create, bool available)
{
    std::lock_guard lock (lameLock);
    if (available && lameFormat == nullptr)
        lameFormat = create();
    lameAvailable.store (available && lameFormat != nullptr);
}
} // namespace nq::te
