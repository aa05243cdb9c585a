#include "nq/te/render/AudioFileFormatManager.h"

#include "nq/core/GuardedRead.h"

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

std::unique_ptr<juce::AudioFormatReader> AudioFileFormatManager::createReaderFor (const juce::File& file)
{
    // A FIFO or a device would block the reader or never end.
    if (!core::isRegularFile (file.getFullPathName().toStdString()))
        return nullptr;
    // a freeze file is WAV under its own extension
    if (file.hasFileExtension (".freeze"))
        if (auto stream = file.createInputStream())
            return std::unique_ptr<juce::AudioFormatReader> (getWavFormat()->createReaderFor (stream.release(), true));
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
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
