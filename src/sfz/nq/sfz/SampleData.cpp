/*
 * Loads the parts of a sample file that are to be in memory before it plays. loadHeads opens the
 * file, has openAudio check it and pick a reader, gathers the format once, fits the wanted spans
 * to the file's length and fills one SampleData per span through readHead. For plain PCM files it
 * also asks the system to cache the bytes that follow each head. The counters in SampleStatistics
 * are shared by the whole process: readHead adds a head's memory and the destructor takes it off
 * again.
 */
#include "nq/sfz/SampleData.h"

#include "nq/audioread/AudioFileOpener.h"
#include "nq/audioread/ChunkLengths.h"
#include "nq/sfz/RegularFile.h"
#include "nq/core/GuardedRead.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>

namespace nq::sfz
{
std::atomic<std::int64_t> SampleStatistics::headBytes { 0 };
std::atomic<std::int64_t> SampleStatistics::bytesReadByLoads { 0 };
std::atomic<std::int64_t> SampleStatistics::framesStreamed { 0 };

namespace
{
juce::AudioFormatManager& formats()
{
    // Formats are registered once; after that the manager is only read, from any thread. MP3 is not
    // among them: the framework's MP3 decoder reads past its arrays on a damaged frame, so an MP3
    // goes through the program's checked reader (libsndfile) instead.
    static juce::AudioFormatManager* manager = []
    {
        auto* m = new juce::AudioFormatManager();
        m->registerFormat (new juce::WavAudioFormat(), true);
        m->registerFormat (new juce::AiffAudioFormat(), false);
        m->registerFormat (new juce::FlacAudioFormat(), false);
        m->registerFormat (new juce::OggVorbisAudioFormat(), false);
        return m;
    }();
    return *manager;
}

/** A reader of the checked file; the format is chosen by the file's extension, as JUCE does for a path. */
std::unique_ptr<juce::AudioFormatReader> openAudio (const RegularFile& file, const std::filesystem::path& path,
                                                    std::string& error)
{
    const auto name = path.string();
    if (!core::isValidUtf8 (name))
    {
        error = "the file name is not UTF-8";
        return nullptr;
    }
    // The framework's WAV and AIFF readers allocate what a chunk claims before reading it.
    if (const auto damage =
            audioread::checkChunkLengths ([&file] (std::int64_t offset, void* dest, std::size_t count)
                                          { return file.readAt (offset, dest, count) == (std::int64_t)count; },
                                          file.size());
        damage.isNotEmpty())
    {
        error = "damaged audio file: " + damage.toStdString();
        return nullptr;
    }
    const juce::File named (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size())));
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool handled = false;
    for (int i = 0; i < formats().getNumKnownFormats() && reader == nullptr; ++i)
        if (auto* format = formats().getKnownFormat (i); format->canHandleFile (named))
        {
            handled = true;
            // createReaderFor is told to delete the stream when it fails, so releasing it here
            // leaks nothing; the loop then goes on to the next format.
            if (auto stream = file.createStream())
                reader.reset (format->createReaderFor (stream.release(), true));
        }
    if (!handled && named.hasFileExtension ("mp3"))
        if (auto opened = audioread::openAudioFile (named))
            reader = std::move (*opened);
    if (reader == nullptr)
    {
        error = "not a readable audio file";
        return nullptr;
    }
    // The framework's AIFF and WAV readers copy through a 5,760-byte buffer a whole frame at a time: a
    // frame larger than that (a damaged sample size) makes them loop for ever.
    const auto bits = reader->bitsPerSample;
    // The largest frame let through is 64 channels of 64 bits, 512 bytes, well under that buffer.
    // isfinite is needed because NaN would pass both rate comparisons. The minimum length of 1
    // keeps the clamps in loadHeads valid.
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64) || reader->numChannels < 1 ||
        reader->numChannels > 64 || !std::isfinite (reader->sampleRate) || reader->sampleRate < 1000.0 ||
        reader->sampleRate > 768000.0 || reader->lengthInSamples < 1 ||
        reader->lengthInSamples > (std::int64_t (1) << 40))
    {
        error = "unsupported audio format";
        return nullptr;
    }
    return reader;
}

std::int64_t bytesHeld (const SampleData& s)
{
    return static_cast<std::int64_t> ((s.head[0].capacity() + s.head[1].capacity()) * sizeof (float));
}
} // namespace

// Takes off what readHead added. The two agree only while the head vectors keep their capacity in
// between, so a loaded head must not be resized.
SampleData::~SampleData() { SampleStatistics::headBytes -= bytesHeld (*this); }

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const std::filesystem::path& file, std::string& error)
{
    // opened closes on return; a reader made from its stream goes on through the duplicate
    // descriptor.
    const auto opened = RegularFile::open (file, error);
    return opened.isOpen() ? openAudio (opened, file, error) : nullptr;
}

SampleData::ByteRange SampleData::bytesAfterHead() const noexcept
{
    if (whole || !pcm)
        return {};
    // For 10,000 frames of 4 bytes and a head of frames 0..4095, first is 4096 and last is 10,000
    // rather than 20,480: 23,616 bytes from dataOffset + 16,384.
    const auto first = std::min (headStart + headLength, pcm->frames);
    const auto last = std::min (first + prefetchFrames, pcm->frames);
    return { pcm->dataOffset + first * pcm->bytesPerFrame(), (last - first) * pcm->bytesPerFrame() };
}

namespace
{
/** Starts reading the range into the page cache and returns at once. */
void prefetch (const RegularFile& file, SampleData::ByteRange range)
{
    // To posix_fadvise a length of 0 means up to the end of the file, so an empty range must not
    // reach it. The call is a hint: if it fails, later reads may wait for the disk but return the
    // same bytes.
    if (range.length > 0)
        ::posix_fadvise (file.descriptor(), static_cast<off_t> (range.offset), static_cast<off_t> (range.length),
                         POSIX_FADV_WILLNEED);
}

/** Reads frames [start, start + frames) into the head; false when the file cannot be read. */
bool readHead (juce::AudioFormatReader& reader, SampleData& data)
{
    for (int c = 0; c < data.channels; ++c)
        data.head[static_cast<std::size_t> (c)].assign (static_cast<std::size_t> (data.headLength), 0.0f);
    // Counted before reading, so the destructor balances it even when the read fails and the head
    // is dropped.
    SampleStatistics::headBytes += bytesHeld (data);
    // JUCE reads an int of frames at a time.
    constexpr std::int64_t step = 1 << 20;
    for (std::int64_t done = 0; done < data.headLength; done += step)
    {
        const auto at = static_cast<std::size_t> (done);
        float* channels[2] = { data.head[0].data() + at, data.channels > 1 ? data.head[1].data() + at : nullptr };
        if (!reader.read (channels, data.channels, data.headStart + done,
                          static_cast<int> (std::min (step, data.headLength - done))))
            return false;
    }
    // Float files can hold NaN or infinity, and a NaN would persist through later arithmetic.
    for (auto& channel : data.head)
        for (auto& x : channel)
            if (!std::isfinite (x))
                x = 0.0f;
    return true;
}
} // namespace

std::vector<std::unique_ptr<SampleData>> SampleData::loadHeads (const std::filesystem::path& path,
                                                                const std::vector<HeadSpan>& spans, std::string& error)
{
    const auto file = RegularFile::open (path, error);
    if (!file.isOpen())
        return {};
    auto reader = openAudio (file, path, error);
    if (reader == nullptr)
        return {};

    // Holds the fields common to all heads. SampleData cannot be copied, so they are set one by
    // one below; with no head of its own, this one subtracts 0 from the statistics.
    SampleData format;
    format.file = path;
    format.fileFrames = reader->lengthInSamples;
    format.channels = reader->numChannels >= 2 ? 2 : 1;
    format.sampleRate = reader->sampleRate;
    const auto& meta = reader->metadataValues;
    if (meta.getValue ("NumSampleLoops", "0").getIntValue() > 0)
    {
        const auto start = meta.getValue ("Loop0Start", "-1").getLargeIntValue();
        const auto end = meta.getValue ("Loop0End", "-1").getLargeIntValue();
        // The end is inclusive: a file of 1000 frames accepts a loop of 0..999 but not 0..1000. A
        // refused loop leaves both fields at -1.
        if (start >= 0 && end > start && end < format.fileFrames)
        {
            format.fileLoopStart = start;
            format.fileLoopEnd = end;
        }
    }
    // The direct path is taken only where it sees the file exactly as JUCE does.
    if (auto layout = findPcmLayout (file); layout && !reader->usesFloatingPointData &&
                                            layout->frames == reader->lengthInSamples &&
                                            layout->fileChannels == static_cast<int> (reader->numChannels) &&
                                            layout->bytesPerSample * 8 == static_cast<int> (reader->bitsPerSample))
        format.pcm = layout;

    const auto frames = format.fileFrames;
    std::vector<HeadSpan> fitted;
    std::int64_t heldFrames = 0;
    for (const auto& span : spans)
    {
        // In a file of 10,000 frames, a span of 4096 from 9000 becomes 1000 frames, and one from
        // 20,000 becomes the last frame alone. No head is ever empty.
        const auto start = std::clamp<std::int64_t> (span.start, 0, frames - 1);
        fitted.push_back ({ start, std::clamp<std::int64_t> (span.frames, 1, frames - start) });
        heldFrames += fitted.back().frames;
    }
    // Overlaps count twice: three spans of 4096 hold 12,288 frames, so a file of 10,000 is held
    // whole even if they start close together. The result then has one head, whatever the number
    // of spans, and a caller cannot match heads to spans by index.
    const bool whole = frames <= 2 * headFrames || heldFrames >= frames;
    if (whole)
        fitted = { { 0, frames } };

    std::vector<std::unique_ptr<SampleData>> heads;
    for (const auto& span : fitted)
    {
        auto data = std::make_unique<SampleData>();
        data->file = format.file;
        data->fileFrames = frames;
        data->channels = format.channels;
        data->sampleRate = format.sampleRate;
        data->fileLoopStart = format.fileLoopStart;
        data->fileLoopEnd = format.fileLoopEnd;
        data->pcm = format.pcm;
        data->whole = whole;
        data->headStart = span.start;
        data->headLength = span.frames;
        // One failed head fails the whole load; the heads already read are freed with the vector.
        if (!readHead (*reader, *data))
        {
            error = "cannot read the audio data";
            return {};
        }
        prefetch (file, data->bytesAfterHead());
        // Counts every channel of the file, not just the two kept: 4096 frames of 6 channels at 24
        // bits are 73,728 bytes.
        SampleStatistics::bytesReadByLoads += data->headLength * static_cast<std::int64_t> (reader->numChannels) *
                                              std::max (1, static_cast<int> (reader->bitsPerSample) / 8);
        heads.push_back (std::move (data));
    }
    return heads;
}

std::unique_ptr<SampleData> SampleData::load (const std::filesystem::path& file, std::int64_t offset,
                                              std::string& error)
{
    // A file held whole gives a head that starts at frame 0, not at offset, so positions in it
    // must be worked out from headStart.
    auto heads = loadHeads (file, { { offset, headFrames } }, error);
    return heads.empty() ? nullptr : std::move (heads.front());
}
} // namespace nq::sfz
