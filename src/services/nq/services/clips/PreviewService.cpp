/*
 * Plays a file through a chain of reader source, transport and player, which the audio device
 * calls back for samples. play opens the new file before it takes the old chain apart, so a failed
 * open leaves the current preview running. The chain holds plain pointers, so each link is
 * detached before the object behind it is destroyed.
 */
#include "nq/services/clips/PreviewService.h"

#include "nq/services/ServiceError.h"

#include "nq/audioread/AudioFileOpener.h"
#include "nq/engine/EngineContext.h"

#include <cmath>

namespace nq::services
{
PreviewService::PreviewService (engine::EngineContext& context) : engineContext (context)
{
    readAhead.startThread();
    player.setSource (&transport);
    engineContext.getAudioDeviceManager().addAudioCallback (&player);
}

PreviewService::~PreviewService()
{
    // The device callback goes first so that nothing pulls audio while the chain is taken apart;
    // the thread stops last, once the transport no longer uses it.
    engineContext.getAudioDeviceManager().removeAudioCallback (&player);
    player.setSource (nullptr);
    transport.setSource (nullptr);
    readerSource.reset();
    readAhead.stopThread (2000);
}

std::unique_ptr<juce::AudioFormatReader> PreviewService::readerFor (const juce::File& file) const
{
    // regular files only, the header checked against the file, samples bounded
    auto reader = audioread::openAudioFile (file);
    return reader ? std::move (*reader) : nullptr;
}

core::Result<void> PreviewService::play (const juce::File& file, double startSeconds)
{
    auto reader = readerFor (file);
    if (reader == nullptr)
        return serviceError (core::ErrorCode::unsupportedContent, "Could not read the file: {path}",
                             { { "path", file.getFullPathName() } });

    transport.stop();
    transport.setSource (nullptr);
    readerSource.reset();

    const auto rate = reader->sampleRate;
    // The source takes ownership of the reader, which is why the rate is read beforehand.
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    // Buffers 32768 samples ahead on the readAhead thread; passing the file's rate lets the
    // transport correct for a different device rate.
    transport.setSource (readerSource.get(), 32768, &readAhead, rate, 2);
    transport.setPosition (startSeconds > 0.0 ? startSeconds : 0.0);
    transport.start();
    stoppedByUser = false;
    currentFile = file;
    return {};
}

void PreviewService::stop()
{
    transport.stop();
    transport.setPosition (0.0);
    stoppedByUser = true;
}

bool PreviewService::isPlaying() const { return transport.isPlaying(); }
double PreviewService::getPositionSeconds() const { return stoppedByUser ? 0.0 : transport.getCurrentPosition(); }
double PreviewService::getLengthSeconds() const { return transport.getLengthInSeconds(); }

double PreviewService::getFileLengthSeconds (const juce::File& file) const
{
    auto reader = readerFor (file);
    if (reader == nullptr || !(reader->sampleRate > 0.0))
        return 0.0;
    return static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
}
} // namespace nq::services
