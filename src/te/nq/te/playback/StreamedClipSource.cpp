/*
 * Plays a long source from fixed-size chunks and makes the raw float file such a source can read
 * from. load fills a fresh buffer through readInto and readFrames and publishes it through an
 * atomic pointer; unload swaps the pointer out and passes ownership to the caller. These two share
 * one mutex, while getChunk touches only the atomic. writeConvertedCacheFile comes before all
 * this: it pulls a reader through one converter per channel and writes interleaved frames in the
 * layout readFrames expects.
 */
#include "nq/te/playback/StreamedClipSource.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace nq::te
{
namespace
{
int chunksFor (juce::int64 length)
{
    // Rounds up, so a length of 65537 gives two chunks and a length of 0 gives none.
    return (int)((length + StreamedClipSource::chunkFrames - 1) / StreamedClipSource::chunkFrames);
}
} // namespace

StreamedClipSource::StreamedClipSource (std::unique_ptr<juce::AudioFormatReader> r, int channels, juce::int64 len,
                                        bool backwards)
    : numChannels (channels), length (len), numChunks (chunksFor (len)), reversed (backwards), reader (std::move (r)),
      chunks (new std::atomic<float*>[(size_t)numChunks]), failed ((size_t)numChunks, 0)
{
    // Null means not resident, which is what isLoaded tests.
    for (int i = 0; i < numChunks; ++i)
        chunks[(size_t)i].store (nullptr);
}

StreamedClipSource::StreamedClipSource (const juce::File& file, int channels, juce::int64 len, bool backwards)
    : numChannels (channels), length (len), numChunks (chunksFor (len)), reversed (backwards), cacheFile (file),
      chunks (new std::atomic<float*>[(size_t)numChunks]), failed ((size_t)numChunks, 0)
{
    for (int i = 0; i < numChunks; ++i)
        chunks[(size_t)i].store (nullptr);
    // Whether the file opened is checked in readFrames, so a file that did not open shows up as
    // chunks marked failed.
    cacheStream = std::make_unique<juce::FileInputStream> (cacheFile);
}

StreamedClipSource::~StreamedClipSource()
{
    // nothing plays the source any more: the plans holding it are gone
    for (int i = 0; i < numChunks; ++i)
        freeChunk (chunks[(size_t)i].exchange (nullptr));
    cacheStream.reset();
    reader.reset();
    // Only the constructor that takes a cache file sets this, so a source played from its original
    // leaves that file alone. The stream is closed above because some platforms refuse to delete
    // an open file.
    if (cacheFile != juce::File())
        cacheFile.deleteFile();
}

void StreamedClipSource::freeChunk (float* chunk) noexcept { delete[] chunk; }

bool StreamedClipSource::load (int index)
{
    if (!juce::isPositiveAndBelow (index, numChunks))
        return false;
    if (isLoaded (index))
        return true; // no waiting behind another chunk's read
    std::lock_guard lock (loading);
    // Asked again under the lock, since another thread may have filled or failed this chunk during
    // the wait. Without it the store below would overwrite a live pointer and leak its buffer.
    if (isLoaded (index) || failed[(size_t)index] != 0)
        return true;
    auto start = (juce::int64)index * chunkFrames;
    // With a length of 100000, chunk 1 starts at 65536 and holds 34464 frames.
    auto frames = (int)juce::jmin<juce::int64> (chunkFrames, length - start);
    // Even a short last chunk gets the full size, so channel c begins at c * chunkFrames in every
    // chunk.
    std::unique_ptr<float[]> chunk (new float[(size_t)(numChannels * chunkFrames)]);
    if (frames < chunkFrames) // the last chunk: nothing plays past the source's end, but keep it clean
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (chunk.get() + ch * chunkFrames + frames, chunk.get() + (ch + 1) * chunkFrames, 0.0f);
    if (!readInto (index, chunk.get(), frames))
    {
        failed[(size_t)index] = 1;
        return true;
    }
    // The release store pairs with the acquire load in getChunk: a thread that sees the pointer
    // also sees the finished samples.
    chunks[(size_t)index].store (chunk.release(), std::memory_order_release);
    resident.fetch_add (1);
    return true;
}

float* StreamedClipSource::unload (int index) noexcept
{
    std::lock_guard lock (loading);
    // A chunk that is not resident gives null and leaves the count alone. A chunk taken out can be
    // loaded again later.
    auto* chunk = chunks[(size_t)index].exchange (nullptr);
    if (chunk != nullptr)
        resident.fetch_sub (1);
    return chunk;
}

bool StreamedClipSource::readInto (int index, float* chunk, int frames)
{
    // For a reversed source of 100000 frames, chunk 0 reads the file from 100000 - 0 - 65536 =
    // 34464, and chunk 1 reads the first 34464 frames from 0.
    auto start = (juce::int64)index * chunkFrames;
    if (reversed)
    {
        // the chunk's frames, front to back in the file; turned round once read
        if (!readFrames (length - start - frames, chunk, frames))
            return false;
        // Only the frames read are turned round, so the zeros that pad a short chunk stay at its
        // end.
        for (int ch = 0; ch < numChannels; ++ch)
            std::reverse (chunk + ch * chunkFrames, chunk + ch * chunkFrames + frames);
        return true;
    }
    return readFrames (start, chunk, frames);
}

bool StreamedClipSource::readFrames (juce::int64 start, float* chunk, int frames)
{
    if (reader != nullptr)
    {
        // The view lies directly over the chunk, so the reader fills it without a copy. There are
        // two pointers, so this path takes at most two channels.
        float* channels[2] = { chunk, chunk + chunkFrames };
        juce::AudioBuffer<float> view (channels, numChannels, frames);
        return reader->read (&view, 0, frames, start, true, numChannels > 1);
    }
    if (cacheStream == nullptr || cacheStream->failedToOpen())
        return false;
    std::vector<float> interleaved ((size_t)(frames * numChannels));
    auto bytes = (int)(interleaved.size() * sizeof (float));
    // The position is in bytes: frame 65536 of a stereo file lies at 65536 * 2 * 4 = 524288. A
    // short read counts as a failure.
    if (!cacheStream->setPosition (start * numChannels * (juce::int64)sizeof (float)) ||
        cacheStream->read (interleaved.data(), bytes) != bytes)
        return false;
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < frames; ++i)
            chunk[ch * chunkFrames + i] = interleaved[(size_t)(i * numChannels + ch)];
    return true;
}

juce::int64 writeConvertedCacheFile (juce::AudioFormatReader& reader, double ratio, const juce::File& destination,
                                     const std::function<bool (double done)>& keepGoing)
{
    auto numChannels = (int)juce::jmin (reader.numChannels, 2u);
    auto inLength = reader.lengthInSamples;
    if (numChannels <= 0 || inLength <= 0 || !std::isfinite (ratio) || ratio <= 0.0)
        return 0;
    // A ratio this close to 1 is copied without a converter. Otherwise the length rounds up: 1001
    // frames at a ratio of 1.5 give 1502.
    auto resampling = std::abs (ratio - 1.0) >= 1.0e-12;
    // the same length the whole-file conversion gives
    auto outLength =
        resampling ? juce::jmax<juce::int64> (1, (juce::int64)std::ceil ((double)inLength * ratio)) : inLength;

    // FileOutputStream adds to the end of an existing file, so any old content must go first.
    destination.deleteFile();
    std::unique_ptr<juce::FileOutputStream> out;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (destination);
        if (stream->failedToOpen())
            return 0;
        out = std::move (stream);
    }
    auto fail = [&]
    {
        out.reset();
        destination.deleteFile();
        return (juce::int64)0;
    };

    // Frees the converter state on every way out. The vector is sized once and must not be copied,
    // since a copied Converter would delete the same state twice.
    struct Converter
    {
        SRC_STATE* state = nullptr;
        ~Converter()
        {
            if (state != nullptr)
                src_delete (state);
        }
    };
    std::vector<Converter> converters ((size_t)numChannels);
    if (resampling)
        for (auto& c : converters)
        {
            int error = 0;
            // One mono converter per channel, kept for the whole file so that its filter history
            // carries across the pieces.
            c.state = src_new (SRC_SINC_MEDIUM_QUALITY, 1, &error);
            if (c.state == nullptr)
                return fail();
        }

    constexpr int piece = StreamedClipSource::chunkFrames;
    juce::AudioBuffer<float> input (numChannels, piece);
    auto outCapacity = (int)std::ceil (piece * ratio) + 64;
    juce::AudioBuffer<float> output (numChannels, outCapacity);
    std::vector<float> interleaved;
    juce::int64 written = 0;
    bool convertFailed = false;

    // Cuts the frames to what is still missing from outLength, so the file never grows longer than
    // the promised length. False means a failed write; having nothing to write is fine.
    auto writeFrames = [&] (int frames)
    {
        frames = (int)juce::jmin<juce::int64> (frames, outLength - written);
        if (frames <= 0)
            return true;
        interleaved.resize ((size_t)(frames * numChannels));
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                interleaved[(size_t)(i * numChannels + ch)] = output.getSample (ch, i);
        written += frames;
        return out->write (interleaved.data(), interleaved.size() * sizeof (float));
    };

    for (juce::int64 pos = 0; pos < inLength && written < outLength; pos += piece)
    {
        if (keepGoing && !keepGoing ((double)written / (double)outLength))
            return fail();
        auto n = (int)juce::jmin<juce::int64> (piece, inLength - pos);
        if (!reader.read (&input, 0, n, pos, true, numChannels > 1))
            return fail();
        if (!resampling)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                output.copyFrom (ch, 0, input, ch, 0, n);
            if (!writeFrames (n))
                return fail();
            continue;
        }
        auto last = pos + n >= inLength;
        int used = 0;
        // One piece may need several calls, because the converter can leave input unread or still
        // hold output. After the last piece the calls go on with no input to draw out its tail.
        for (;;)
        {
            int generated = 0, consumed = 0;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                SRC_DATA data {};
                data.data_in = input.getReadPointer (ch) + used;
                data.input_frames = n - used;
                data.data_out = output.getWritePointer (ch);
                data.output_frames = (long)juce::jmin<juce::int64> (outCapacity, outLength - written);
                data.src_ratio = ratio;
                data.end_of_input = last ? 1 : 0;
                if (src_process (converters[(size_t)ch].state, &data) != 0)
                    convertFailed = true;
                // The channels get equal frame counts and the same ratio, so the last channel's
                // numbers stand for all.
                generated = (int)data.output_frames_gen;
                consumed = (int)data.input_frames_used;
            }
            if (convertFailed)
                break;
            used += consumed;
            if (!writeFrames (generated))
                return fail();
            // Ends when the file is full, or when nothing came out and the piece is used up or no
            // input was taken. The last case keeps a stalled converter from looping forever.
            if (written >= outLength || (generated == 0 && (used >= n || consumed == 0)))
                break;
        }
        if (convertFailed)
            break;
    }

    // what the converter did not fill stays silent, as in the whole-file conversion
    output.clear();
    while (written < outLength)
        if (!writeFrames (outCapacity))
            return fail();
    if (convertFailed)
    {
        // the whole-file conversion gives silence when the converter fails
        out.reset();
        return fail();
    }
    // Flushing sends buffered bytes to disk now, so that a full disk shows in the status while the
    // file can still be removed.
    out->flush();
    if (out->getStatus().failed())
        return fail();
    return outLength;
}
} // namespace nq::te
