/*
 * Keeps two format lists, one for opening files and one for writing them. Reading goes through a
 * check of the path first, then lets the registered formats try the file; lookup by name touches
 * no file content.
 */
#include "nq/te/AudioFileFormatManager.h"

#include <nq/core/GuardedRead.h>

namespace nq::te
{
AudioFileFormatManager::AudioFileFormatManager()
{
    // The list takes ownership of each format; true marks the default one.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new juce::MP3AudioFormat(), false);

    // New instances, since each list deletes its own formats. MP3 is in the reading list only.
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
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

juce::AudioFormat* AudioFileFormatManager::getFormatFromFileName (const juce::File& file) const
{
    // Goes by extension alone, and the returned format still belongs to the list.
    return formats.findFormatForFileExtension (file.getFileExtension());
}
} // namespace nq::te
