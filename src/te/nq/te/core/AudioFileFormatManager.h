#pragma once

#include "nq/core/Error.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace nq::te
{
/** The audio file formats the engine reads and writes: WAV, AIFF, FLAC, Ogg Vorbis
    and (reading only) MP3. */
class AudioFileFormatManager
{
public:
    AudioFileFormatManager();

    /** Every format, WAV first. */
    juce::AudioFormatManager& readFormatManager() noexcept { return formats; }

    /** The formats that can write (MP3 left out: it only reads). */
    juce::AudioFormatManager& writeFormatManager() noexcept { return writableFormats; }

    /** A reader for the file, or null when it cannot be read (see openReader). Any thread. */
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (const juce::File& file);
    /** A reader for the file, or the reason it cannot be read (translated, without the file's
        name). Every file is read through audioread::openAudioFile: regular files only, the header
        checked against the file first, foreign encodings decoded by libsndfile, samples finite
        and bounded. Any thread. */
    core::Result<std::unique_ptr<juce::AudioFormatReader>> openReader (const juce::File& file);

    /** The format that reads files with this name's extension, or null. */
    juce::AudioFormat* getFormatFromFileName (const juce::File& file) const;

    /** True when a format knows the file's extension. */
    bool canOpen (const juce::File& file) const { return getFormatFromFileName (file) != nullptr; }

    juce::AudioFormat* getWavFormat() const noexcept { return formats.getKnownFormat (0); }
    juce::AudioFormat* getAiffFormat() const noexcept { return formats.getKnownFormat (1); }
    juce::AudioFormat* getFlacFormat() const noexcept { return formats.getKnownFormat (2); }
    juce::AudioFormat* getOggFormat() const noexcept { return formats.getKnownFormat (3); }
    juce::AudioFormat* getMp3Format() const noexcept { return formats.getKnownFormat (4); }

    /** The MP3 writer, or null while LAME is not available (see LAMEManager). */
    juce::AudioFormat* getLameFormat() const noexcept { return lameAvailable.load() ? lameFormat.get() : nullptr; }
    /** Installs the writer once (it is kept, so a job holding it stays safe) and switches it on or off. */
    void setLameFormat (std::function<std::unique_ptr<juce::AudioFormat>()> create, bool available);

private:
    juce::AudioFormatManager formats, writableFormats;
    std::unique_ptr<juce::AudioFormat> lameFormat;
    std::atomic<bool> lameAvailable { false };
    std::mutex lameLock;

    JUCE_DECLARE_NON_COPYABLE (AudioFileFormatManager)
};
} // namespace nq::te
