/*
 * Decodes audio through libsndfile, which reaches the file's bytes only by callbacks into a
 * GuardedFileStream, and delivers it as a JUCE AudioFormatReader. Opening can also decode the
 * whole file once to learn its length. A read first brings the handle to the wanted frame, by
 * seeking or by decoding up to it, then splits interleaved floats into the channel buffers. Both
 * steps rely on nextFrame, the frame the handle decodes next; a failed or short decode sets it to
 * -1, so that the next read positions afresh.
 */
#include "nq/audioread/SndfileReader.h"

#include "nq/audioread/Refusal.h"

#include <sndfile.h>

namespace nq::audioread
{
namespace
{
sf_count_t lengthOf (void* user) { return static_cast<GuardedFileStream*> (user)->getTotalLength(); }

sf_count_t seekIn (sf_count_t offset, int whence, void* user)
{
    auto& stream = *static_cast<GuardedFileStream*> (user);
    // With SEEK_END the offset is usually negative: -128 in a stream of 1000 bytes gives 872.
    const auto base = whence == SEEK_CUR ? stream.getPosition() : (whence == SEEK_END ? stream.getTotalLength() : 0);
    stream.setPosition (base + offset);
    return stream.getPosition();
}

sf_count_t readFrom (void* dest, sf_count_t count, void* user)
{
    // The stream counts in int, so a larger request is cut to 1 GiB before the cast could wrap it.
    return static_cast<GuardedFileStream*> (user)->read (dest, (int)std::min<sf_count_t> (count, 1 << 30));
}

sf_count_t refuseWrite (const void*, sf_count_t, void*) { return 0; }

sf_count_t positionOf (void* user) { return static_cast<GuardedFileStream*> (user)->getPosition(); }

// The functions stand in the order of SF_VIRTUAL_IO's fields. The table holds no state, so all
// handles share it; each passes its own stream as the user pointer.
SF_VIRTUAL_IO virtualIo { lengthOf, seekIn, readFrom, refuseWrite, positionOf };

int bitsOf (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return 8;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 32;
        case SF_FORMAT_DOUBLE: return 64;
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM: return 4;
        default: return 16;
    }
}

juce::String nameOf (int format)
{
    SF_FORMAT_INFO info {};
    info.format = format & SF_FORMAT_TYPEMASK;
    sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info));
    return juce::String (info.name != nullptr ? info.name : "audio") + " (libsndfile)";
}

/** Opens the file from its start; null when libsndfile refuses it. */
SNDFILE* openHandle (GuardedFileStream& stream, SF_INFO& info)
{
    // libsndfile wants format to be zero when it opens a file for reading.
    info = {};
    stream.setPosition (0);
    return sf_open_virtual (&virtualIo, SFM_READ, &info, &stream);
}
} // namespace

core::Result<std::unique_ptr<SndfileReader>> SndfileReader::open (std::unique_ptr<GuardedFileStream> stream,
                                                                  bool countFrames)
{
    SF_INFO info {};
    auto* handle = openHandle (*stream, info);
    if (handle == nullptr)
        return refuse (TRANS ("its encoding cannot be decoded"));
    // The handle keeps the raw stream pointer given to it above. Moving the unique_ptr leaves the
    // stream at its address, and the reader now owns both, so the refusal below closes the handle
    // too.
    std::unique_ptr<SndfileReader> reader (
        new SndfileReader (std::move (stream), handle, nameOf (info.format), info.seekable != 0));
    reader->sampleRate = info.samplerate;
    reader->numChannels = (unsigned int)std::max (0, info.channels);
    reader->lengthInSamples = std::max<sf_count_t> (0, info.frames);
    // An Ogg stream whose last page is missing has no length the decoder can tell (it says SF_COUNT_MAX).
    if ((countFrames || info.frames == SF_COUNT_MAX) && info.channels > 0)
    {
        std::vector<float> scratch ((size_t)(4096 * info.channels));
        sf_count_t decoded = 0;
        for (sf_count_t got; (got = sf_readf_float (handle, scratch.data(), 4096)) > 0;)
            decoded += got;
        // The handle stands at the end now; -1 keeps moveTo from taking its shortcut. Without
        // seeking, moveTo closes this handle and opens another, so the local one must not be used
        // after it.
        reader->nextFrame = -1;
        if (!reader->moveTo (0))
            return refuse (TRANS ("its encoding cannot be decoded"));
        // Counting can only shorten the length: 48000 frames in the header and 47000 decoded give
        // 47000, and SF_COUNT_MAX gives way to the count.
        reader->lengthInSamples = std::min<sf_count_t> (reader->lengthInSamples, decoded);
    }
    reader->bitsPerSample = (unsigned int)bitsOf (info.format);
    reader->usesFloatingPointData = true;
    return reader;
}

SndfileReader::SndfileReader (std::unique_ptr<GuardedFileStream> stream, void* sndfile, const juce::String& name,
                              bool canSeek)
    : juce::AudioFormatReader (nullptr, name), file (std::move (stream)), handle (sndfile), seekable (canSeek)
{
}

// The body runs before the members are destroyed, so the stream still exists while libsndfile
// closes.
SndfileReader::~SndfileReader()
{
    if (handle != nullptr) // none after a start again that failed
        sf_close (static_cast<SNDFILE*> (handle));
}

bool SndfileReader::moveTo (juce::int64 frame)
{
    // Reads that follow on from each other need no seek.
    if (nextFrame == frame)
        return true;
    if (seekable)
    {
        nextFrame = sf_seek (static_cast<SNDFILE*> (handle), frame, SEEK_SET) < 0 ? -1 : frame;
        return nextFrame == frame;
    }
    if (nextFrame < 0 || nextFrame > frame)
    {
        // An encoding that cannot seek is decoded again from the start.
        sf_close (static_cast<SNDFILE*> (handle));
        SF_INFO info {};
        handle = openHandle (*file, info);
        nextFrame = handle != nullptr ? 0 : -1;
        if (handle == nullptr)
            return false;
    }
    // From frame 10000, a move to 12000 decodes 2000 frames on, while a move to 4000 starts again
    // and decodes 4000.
    return skipTo (frame);
}

bool SndfileReader::skipTo (juce::int64 frame)
{
    const int channels = (int)numChannels;
    constexpr int framesPerPass = 4096;
    // The buffer is shared with readSamples; what is decoded here is dropped.
    interleaved.resize ((size_t)(framesPerPass * channels));
    while (nextFrame < frame)
    {
        const auto wanted = (sf_count_t)std::min<juce::int64> (framesPerPass, frame - nextFrame);
        const auto got = sf_readf_float (static_cast<SNDFILE*> (handle), interleaved.data(), wanted);
        if (got <= 0)
        {
            nextFrame = -1;
            return false;
        }
        nextFrame += got;
    }
    return true;
}

bool SndfileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                 juce::int64 startSampleInFile, int numSamples)
{
    // This also lowers numSamples: with 1000 frames in the file, 300 wanted from 900 become 100,
    // and the other 200 are zeroed. A request wholly past the end thus succeeds as silence.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;
    const bool there = handle != nullptr && moveTo (startSampleInFile);
    const int channels = (int)numChannels;
    constexpr int framesPerPass = 4096;
    interleaved.resize ((size_t)(framesPerPass * channels));
    int done = 0;
    while (there && done < numSamples)
    {
        const int wanted = std::min (framesPerPass, numSamples - done);
        const auto got =
            (int)std::max<sf_count_t> (0, sf_readf_float (static_cast<SNDFILE*> (handle), interleaved.data(), wanted));
        nextFrame += got;
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
            {
                // The int pointers really point to floats, as usesFloatingPointData tells the
                // caller.
                auto* dest = reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done;
                for (int i = 0; i < got; ++i)
                    dest[i] = ch < channels ? interleaved[(size_t)(i * channels + ch)] : 0.0f;
            }
        done += got;
        if (got < wanted)
        {
            nextFrame = -1;
            break;
        }
    }
    // What the decoder did not deliver is silence, never stale data, and the read has failed.
    for (int ch = 0; ch < numDestChannels; ++ch)
        if (destChannels[ch] != nullptr)
            std::fill (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done,
                       reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + numSamples, 0.0f);
    return done == numSamples;
}
} // namespace nq::audioread
