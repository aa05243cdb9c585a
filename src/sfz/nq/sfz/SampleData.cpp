#include "SampleData.h"

#include "Utf8.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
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
    // Formats are registered once; after that the manager is only read, from any thread.
    static juce::AudioFormatManager* manager = []
    {
        auto* m = new juce::AudioFormatManager();
        m->registerBasicFormats();
        return m;
    }();
    return *manager;
}

/** JUCE's WAV reader allocates and reads whatever size a metadata chunk
    claims, so a corrupt size can ask for gigabytes or read into nothing.
    A RIFF file whose chunks (other than the audio data) claim more than the
    file holds is refused before JUCE sees it. Other formats pass. */
bool riffChunksFit (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    char header[12] = {};
    if (!in.read (header, 12) || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
        return true;
    std::error_code ec;
    const auto size = static_cast<std::int64_t> (std::filesystem::file_size (file, ec));
    std::int64_t position = 12;
    for (int chunks = 0; chunks < 10000 && position + 8 <= size; ++chunks)
    {
        unsigned char chunk[8] = {};
        in.seekg (position);
        if (!in.read (reinterpret_cast<char*> (chunk), 8))
            return false;
        const std::int64_t length = chunk[4] | (chunk[5] << 8) | (chunk[6] << 16) | (static_cast<std::int64_t> (chunk[7]) << 24);
        const bool audioData = std::memcmp (chunk, "data", 4) == 0;
        if (position + 8 + length > size)
            return audioData; // a data chunk cut short still plays what it holds
        position += 8 + length + (length & 1);
    }
    return true;
}

std::int64_t bytesHeld (const SampleData& s)
{
    return static_cast<std::int64_t> ((s.head[0].capacity() + s.head[1].capacity()) * sizeof (float));
}
} // namespace

SampleData::~SampleData() { SampleStatistics::headBytes -= bytesHeld (*this); }

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const std::filesystem::path& file, std::string& error)
{
    std::error_code ec;
    const auto name = file.string();
    if (!isValidUtf8 (name))
    {
        error = "the file name is not UTF-8";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file (file, ec))
    {
        error = "not a regular file";
        return nullptr;
    }
    if (!riffChunksFit (file))
    {
        error = "damaged WAV file";
        return nullptr;
    }
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats().createReaderFor (juce::File (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size())))));
    if (reader == nullptr)
    {
        error = "not a readable audio file";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 64 || !std::isfinite (reader->sampleRate) || reader->sampleRate < 1000.0 || reader->sampleRate > 768000.0 || reader->lengthInSamples < 1 || reader->lengthInSamples > (std::int64_t (1) << 40))
    {
        error = "unsupported audio format";
        return nullptr;
    }
    return reader;
}

SampleData::ByteRange SampleData::bytesAfterHead() const noexcept
{
    if (whole || !pcm)
        return {};
    const auto first = std::min (headStart + headLength, pcm->frames);
    const auto last = std::min (first + prefetchFrames, pcm->frames);
    return { pcm->dataOffset + first * pcm->bytesPerFrame(), (last - first) * pcm->bytesPerFrame() };
}

namespace
{
/** Starts reading the range into the page cache and returns at once. */
void prefetch (const std::filesystem::path& file, SampleData::ByteRange range)
{
    if (range.length <= 0)
        return;
    // Only regular files: opening a FIFO put in the file's place would block the load.
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
        ::posix_fadvise (fd, static_cast<off_t> (range.offset), static_cast<off_t> (range.length), POSIX_FADV_WILLNEED);
    ::close (fd);
}
} // namespace

std::unique_ptr<SampleData> SampleData::load (const std::filesystem::path& file, std::int64_t offset, std::string& error)
{
    auto reader = openAudioFile (file, error);
    if (reader == nullptr)
        return nullptr;

    auto data = std::make_unique<SampleData>();
    data->file = file;
    data->fileFrames = reader->lengthInSamples;
    data->channels = reader->numChannels >= 2 ? 2 : 1;
    data->sampleRate = reader->sampleRate;
    data->whole = data->fileFrames <= 2 * headFrames;
    data->headStart = data->whole ? 0 : std::clamp<std::int64_t> (offset, 0, data->fileFrames - 1);
    data->headLength = data->whole ? data->fileFrames : std::min (headFrames, data->fileFrames - data->headStart);

    const auto& meta = reader->metadataValues;
    if (meta.getValue ("NumSampleLoops", "0").getIntValue() > 0)
    {
        const auto start = meta.getValue ("Loop0Start", "-1").getLargeIntValue();
        const auto end = meta.getValue ("Loop0End", "-1").getLargeIntValue();
        if (start >= 0 && end > start && end < data->fileFrames)
        {
            data->fileLoopStart = start;
            data->fileLoopEnd = end;
        }
    }

    // The direct path is taken only where it sees the file exactly as JUCE does.
    if (auto layout = findPcmLayout (file); layout && !reader->usesFloatingPointData && layout->frames == reader->lengthInSamples && layout->fileChannels == static_cast<int> (reader->numChannels) && layout->bytesPerSample * 8 == static_cast<int> (reader->bitsPerSample))
        data->pcm = layout;

    for (int c = 0; c < data->channels; ++c)
        data->head[static_cast<std::size_t> (c)].assign (static_cast<std::size_t> (data->headLength), 0.0f);
    SampleStatistics::headBytes += bytesHeld (*data);
    float* channels[2] = { data->head[0].data(), data->channels > 1 ? data->head[1].data() : nullptr };
    if (!reader->read (channels, data->channels, data->headStart, static_cast<int> (data->headLength)))
    {
        error = "cannot read the audio data";
        return nullptr;
    }
    for (auto& channel : data->head)
        for (auto& x : channel)
            if (!std::isfinite (x))
                x = 0.0f;

    prefetch (file, data->bytesAfterHead());
    SampleStatistics::bytesReadByLoads += data->headLength * static_cast<std::int64_t> (reader->numChannels) * std::max (1, static_cast<int> (reader->bitsPerSample) / 8);
    return data;
}
} // namespace nq::sfz
