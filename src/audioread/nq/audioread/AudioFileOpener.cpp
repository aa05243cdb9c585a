#include "nq/audioread/AudioFileOpener.h"

#include "nq/audioread/BoundedSampleReader.h"
#include "nq/audioread/ChannelOrder.h"
#include "nq/audioread/ChunkLengths.h"
#include "nq/audioread/GuardedFileStream.h"
#include "nq/audioread/HeaderCheck.h"
#include "nq/audioread/SndfileReader.h"

namespace nq::audioread
{
namespace
{
/** The framework's reader for a checked file; null when it refuses. Deletes the stream then. */
std::unique_ptr<juce::AudioFormatReader> frameworkReader (HeaderFacts::Decoder decoder,
                                                          std::unique_ptr<GuardedFileStream> stream)
{
    // The formats keep no state while reading, so one of each serves every thread.
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
    static juce::FlacAudioFormat flac;
    static juce::OggVorbisAudioFormat ogg;
    juce::AudioFormat* format = &wav;
    if (decoder == HeaderFacts::Decoder::aiff)
        format = &aiff;
    else if (decoder == HeaderFacts::Decoder::flac)
        format = &flac;
    else if (decoder == HeaderFacts::Decoder::oggVorbis)
        format = &ogg;
    return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (stream.release(), true));
}
} // namespace

core::Result<std::unique_ptr<juce::AudioFormatReader>> openAudioFile (const juce::File& file)
{
    auto stream = GuardedFileStream::open (file);
    if (!stream)
        return std::unexpected (stream.error());
    auto facts = checkHeader (**stream);
    if (!facts)
        return std::unexpected (facts.error());
    // The framework's WAV and AIFF readers allocate what a chunk claims; a file whose chunks do not fit is
    // read without their metadata parsing instead, so its audio still plays.
    if ((facts->decoder == HeaderFacts::Decoder::wav || facts->decoder == HeaderFacts::Decoder::aiff) &&
        checkChunkLengths ([&file = **stream] (std::int64_t offset, void* dest, std::size_t count)
                           { return file.readAt (offset, dest, count); },
                           (*stream)->fileSize())
            .isNotEmpty())
        facts->decoder = HeaderFacts::Decoder::sndfile;

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (facts->dataSizeFieldAt >= 0)
        (*stream)->replaceSizeField (facts->dataSizeFieldAt, facts->dataSize);
    (*stream)->startAt (facts->decoderStart);
    if (facts->decoder == HeaderFacts::Decoder::sndfile)
    {
        auto opened = SndfileReader::open (std::move (*stream), facts->cutShort || facts->lengthUnknown);
        if (!opened)
            return std::unexpected (opened.error());
        reader = std::move (*opened);
    }
    else
        reader = frameworkReader (facts->decoder, std::move (*stream));
    if (reader == nullptr)
        return refuse (TRANS ("its encoding cannot be decoded"));
    // What the decoder made of the header is checked too: it may read fields the check did not.
    if (auto problem = checkRateAndChannels (reader->sampleRate, (int)reader->numChannels); problem.isNotEmpty())
        return refuse (problem);
    // The programs number channels as WAV does (the downmix relies on it); other containers are mapped to it.
    if (facts->channelOrder == HeaderFacts::ChannelOrder::vorbis)
    {
        // the order is read before the reader is handed on: arguments are evaluated in no fixed order
        auto order = wavOrderFromVorbisOrder ((int)reader->numChannels);
        reader = reorderChannels (std::move (reader), std::move (order));
    }
    auto bounded = std::make_unique<BoundedSampleReader> (std::move (reader), facts->maxFrames, facts->cutShort);
    if (bounded->lengthInSamples <= 0)
        return refuse (TRANS ("the file holds no audio data"));
    return bounded;
}
} // namespace nq::audioread
