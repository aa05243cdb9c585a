/*
 * Decodes a FLAC file through libFLAC's callbacks into one float list. decodeFlac drives the
 * decoder, while onMetadata, onFrame and onError report back through a shared Decoding, whose
 * bounds must be set before the decoder starts. The callbacks cannot return a reason, so they
 * raise flags there, and the driving loop looks at these between steps. Samples gather in one
 * plane per channel and are joined at the end.
 */
#include "nq/drums/content/FlacDecode.h"

#include "nq/core/GuardedRead.h"

#include <FLAC/stream_decoder.h>

#include <array>
#include <memory>

namespace nq::drums
{
namespace
{
// State shared by the callbacks of one decode: the caller's bounds, the flags and the samples so
// far. The eight planes match FLAC's limit of eight channels, which decodeFlac checks before any
// callback can index them.
struct Decoding
{
    int channels = 0;
    std::int64_t maxFrames = 0;
    std::int64_t maxBytes = 0;
    bool sawInfo = false;
    bool failed = false;
    bool overBytes = false;
    std::array<std::vector<float>, 8> planes;
    std::int64_t frames = 0;
};

FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* client)
{
    auto& d = *static_cast<Decoding*> (client);
    const auto blockFrames = static_cast<std::int64_t> (frame->header.blocksize);
    const int bits = static_cast<int> (frame->header.bits_per_sample);
    const auto total = d.frames + blockFrames;
    // Counts the block before storing it, so the planes never outgrow the bound. Two channels of
    // 1000 frames come to 1000 * 2 * 4 = 8000 bytes.
    if (total * d.channels * static_cast<std::int64_t> (sizeof (float)) > d.maxBytes)
        d.overBytes = true;
    // The frame's own values are tested again because the header may leave the length unknown (0)
    // or disagree with the frames. The limits on bits also keep the shift below within range.
    if (!d.sawInfo || static_cast<int> (frame->header.channels) != d.channels || bits < 4 || bits > 32 ||
        total > d.maxFrames || d.overBytes)
    {
        d.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // At 16 bits the scale is 1/32768, so -32768 becomes -1.0 and 32767 just under 1.0. The 64-bit
    // one keeps the shift for 32 bits from overflowing.
    const float scale = 1.0f / static_cast<float> (std::int64_t { 1 } << (bits - 1));
    for (int c = 0; c < d.channels; ++c)
    {
        auto& plane = d.planes[static_cast<std::size_t> (c)];
        for (std::int64_t i = 0; i < blockFrames; ++i)
            plane.push_back (static_cast<float> (buffer[c][i]) * scale);
    }
    d.frames = total;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    auto& d = *static_cast<Decoding*> (client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const auto& info = metadata->data.stream_info;
    d.sawInfo = true;
    // A header claiming more than the bounds allow is refused before anything is decoded.
    const auto claimed = static_cast<std::int64_t> (info.total_samples);
    // A claimed length of 0 means "unknown" in FLAC and passes here; onFrame then enforces the
    // bounds block by block.
    if (static_cast<int> (info.channels) != d.channels || claimed > d.maxFrames)
        d.failed = true;
    else if (claimed * d.channels * static_cast<std::int64_t> (sizeof (float)) > d.maxBytes)
        d.failed = d.overBytes = true;
}

void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
{
    // One reported error refuses the whole file, even where libFLAC could find the next frame and
    // go on.
    static_cast<Decoding*> (client)->failed = true;
}

struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const noexcept
    {
        // Finishing closes the file that the init call opened; it must come before the delete.
        FLAC__stream_decoder_finish (decoder);
        FLAC__stream_decoder_delete (decoder);
    }
};
} // namespace

std::optional<DecodedFlac> decodeFlac (const std::filesystem::path& file, int channels, std::int64_t maxFrames,
                                       std::int64_t maxBytes, bool* exceededBytes)
{
    if (exceededBytes != nullptr)
        *exceededBytes = false;
    // A named pipe would block the opening thread; a device would never end.
    if (channels < 1 || channels > 8 || !core::isRegularFile (file.string()))
        return std::nullopt;

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    if (decoder == nullptr)
        return std::nullopt;

    Decoding d;
    d.channels = channels;
    d.maxFrames = maxFrames;
    d.maxBytes = maxBytes;
    if (FLAC__stream_decoder_init_file (decoder.get(), file.c_str(), onFrame, onMetadata, onError, &d) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;

    // Shared exit once decoding has begun: it tells the caller whether the byte bound was the
    // cause, so that a full budget can be told from a bad file.
    const auto refuse = [&d, exceededBytes]() -> std::optional<DecodedFlac>
    {
        if (exceededBytes != nullptr)
            *exceededBytes = d.overBytes;
        return std::nullopt;
    };
    // libFLAC can report success here although onMetadata has raised a flag, hence the look at the
    // flags as well.
    if (!FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || !d.sawInfo || d.failed)
        return refuse();
    while (!d.failed)
    {
        if (!FLAC__stream_decoder_process_single (decoder.get()))
            return refuse();
        const auto state = FLAC__stream_decoder_get_state (decoder.get());
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM)
            break;
        // These two states mean that more frames may follow; another one, such as an aborted
        // decode, ends in refusal.
        if (state != FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC && state != FLAC__STREAM_DECODER_READ_FRAME)
            return refuse();
    }
    // The break at the end of the stream skips the loop's own test, so an error raised in the last
    // step is caught here.
    if (d.failed || d.frames <= 0)
        return refuse();

    DecodedFlac result;
    result.channels = channels;
    result.frames = d.frames;
    // Three frames of two channels end up as indices 0 to 2 for the first channel and 3 to 5 for
    // the second.
    result.samples.reserve (static_cast<std::size_t> (d.frames * channels));
    for (int c = 0; c < channels; ++c)
    {
        auto& plane = d.planes[static_cast<std::size_t> (c)];
        result.samples.insert (result.samples.end(), plane.begin(), plane.end());
        // Swapping with an empty vector gives the memory back at once, where clear() would keep
        // the capacity until the end.
        std::vector<float>().swap (plane);
    }
    return result;
}
} // namespace nq::drums
