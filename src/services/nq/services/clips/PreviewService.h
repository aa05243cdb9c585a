#pragma once

#include "nq/core/Error.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
/** Plays one audio file at a time straight to the engine's audio device, beside the engine
    and whatever its transport does (media browser, sample editor). Reads ahead on its own
    thread "NQ Vorschau"; the device thread only pulls from the buffer. Message thread only. */
class PreviewService
{
public:
    explicit PreviewService (engine::EngineContext& context);
    ~PreviewService();

    PreviewService (const PreviewService&) = delete;
    PreviewService& operator= (const PreviewService&) = delete;

    /** Replaces what plays; a file that cannot be read changes nothing. A start before 0 is 0. */
    core::Result<void> play (const juce::File& file, double startSeconds);
    /** Stops and rewinds to 0; the current file stays. */
    void stop();
    bool isPlaying() const;
    juce::File getCurrentFile() const { return currentFile; }
    double getPositionSeconds() const;
    double getLengthSeconds() const;
    /** Samples over sample rate; 0 for anything unreadable (also anything but a regular file). */
    double getFileLengthSeconds (const juce::File& file) const;

private:
    std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file) const;

    engine::EngineContext& engineContext;
    juce::TimeSliceThread readAhead { "NQ Vorschau" };
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    juce::AudioTransportSource transport;
    juce::AudioSourcePlayer player;
    juce::File currentFile;
    // After stop the transport still plays one fading block from where it was set; a stopped
    // preview reads 0 whatever that block did.
    bool stoppedByUser = false;
};
} // namespace nq::services
