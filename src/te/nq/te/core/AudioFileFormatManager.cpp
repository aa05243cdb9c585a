/*
 * Holds one list of formats for reading and one for writing, and finds a format by file extension.
 * Opening a file does not use these lists but goes through audioread::openAudioFile.
 */
#include "nq/te/core/AudioFileFormatManager.h"

#include "nq/audioread/AudioFileOpener.h"

namespace nq::te
{
AudioFileFormatManager::AudioFileFormatManager()
{
    // The order is fixed: the header's getters fetch formats by index, FLAC being number 2, so a
    // new format belongs at the end.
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
    auto reader = openReader (file);
    return reader ? std::move (*reader) : nullptr;
}

core::Result<std::unique_ptr<juce::AudioFormatReader>> AudioFileFormatManager::openReader (const juce::File& file)
{
    // Freeze files are WAVs under their own extension; the kind is read from the content anyway.
    return audioread::openAudioFile (file);
}

juce::AudioFormat* AudioFileFormatManager::getFormatFromFileName (const juce::File& file) const
{
    return formats.findFormatForFileExtension (file.getFileExtension());
}
void AudioFileFormatManager::setLameFormat (std::function<std::unique_ptr<juce::AudioFormat>()> create, bool available)
{
    std::lock_guard lock (lameLock);
    // Once a writer exists, create is not called again; if it returned null, the next call with
    // available set tries again.
    if (available && lameFormat == nullptr)
        lameFormat = create();
    // Set after the pointer, so getLameFormat(), which takes no lock, sees the finished writer
    // whenever it reads true.
    lameAvailable.store (available && lameFormat != nullptr);
}
} // namespace nq::te
